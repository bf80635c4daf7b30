#include "pm/host/xkb/xkb_library.h"

#include "pm/base/shared_library.h"

namespace pm::xkb {

namespace {

SharedLibrary& library() {
    static SharedLibrary lib("libxkbcommon.so.0");
    return lib;
}

}  // namespace

const Xkbcommon* xkbcommon() {
    static const Xkbcommon* loaded = []() -> const Xkbcommon* {
        static Xkbcommon x;
        SharedLibrary& lib = library();
        const bool all =
            lib.load() && lib.bind(x.xkb_context_new, "xkb_context_new") &&
            lib.bind(x.xkb_context_unref, "xkb_context_unref") &&
            lib.bind(x.xkb_keymap_new_from_buffer, "xkb_keymap_new_from_buffer") &&
            lib.bind(x.xkb_keymap_ref, "xkb_keymap_ref") && lib.bind(x.xkb_keymap_unref, "xkb_keymap_unref") &&
            lib.bind(x.xkb_keymap_key_repeats, "xkb_keymap_key_repeats") &&
            lib.bind(x.xkb_state_new, "xkb_state_new") && lib.bind(x.xkb_state_unref, "xkb_state_unref") &&
            lib.bind(x.xkb_state_update_mask, "xkb_state_update_mask") &&
            lib.bind(x.xkb_state_key_get_one_sym, "xkb_state_key_get_one_sym") &&
            lib.bind(x.xkb_keysym_to_utf32, "xkb_keysym_to_utf32") &&
            lib.bind(x.xkb_compose_table_new_from_locale, "xkb_compose_table_new_from_locale") &&
            lib.bind(x.xkb_compose_table_unref, "xkb_compose_table_unref") &&
            lib.bind(x.xkb_compose_state_new, "xkb_compose_state_new") &&
            lib.bind(x.xkb_compose_state_unref, "xkb_compose_state_unref") &&
            lib.bind(x.xkb_compose_state_feed, "xkb_compose_state_feed") &&
            lib.bind(x.xkb_compose_state_get_status, "xkb_compose_state_get_status") &&
            lib.bind(x.xkb_compose_state_get_utf8, "xkb_compose_state_get_utf8") &&
            lib.bind(x.xkb_compose_state_get_one_sym, "xkb_compose_state_get_one_sym") &&
            lib.bind(x.xkb_compose_state_reset, "xkb_compose_state_reset");
        return all ? &x : nullptr;
    }();
    return loaded;
}

std::string xkbcommon_error() { return library().error(); }

}  // namespace pm::xkb
