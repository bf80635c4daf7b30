// xkbcommon, loaded by its soname when a keyboard is first wanted (shared_library.h): the X11
// host opens its keyboard once the first frame is on the screen, so a start maps none of it
// before then. Every call into it goes through these pointers.
#pragma once

#include <string>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

namespace pm::xkb {

struct Xkbcommon {
    decltype(&::xkb_context_new) xkb_context_new;
    decltype(&::xkb_context_unref) xkb_context_unref;
    decltype(&::xkb_keymap_new_from_buffer) xkb_keymap_new_from_buffer;
    decltype(&::xkb_keymap_ref) xkb_keymap_ref;
    decltype(&::xkb_keymap_unref) xkb_keymap_unref;
    decltype(&::xkb_keymap_key_repeats) xkb_keymap_key_repeats;
    decltype(&::xkb_state_new) xkb_state_new;
    decltype(&::xkb_state_unref) xkb_state_unref;
    decltype(&::xkb_state_update_mask) xkb_state_update_mask;
    decltype(&::xkb_state_key_get_one_sym) xkb_state_key_get_one_sym;
    decltype(&::xkb_keysym_to_utf32) xkb_keysym_to_utf32;
    decltype(&::xkb_compose_table_new_from_locale) xkb_compose_table_new_from_locale;
    decltype(&::xkb_compose_table_unref) xkb_compose_table_unref;
    decltype(&::xkb_compose_state_new) xkb_compose_state_new;
    decltype(&::xkb_compose_state_unref) xkb_compose_state_unref;
    decltype(&::xkb_compose_state_feed) xkb_compose_state_feed;
    decltype(&::xkb_compose_state_get_status) xkb_compose_state_get_status;
    decltype(&::xkb_compose_state_get_utf8) xkb_compose_state_get_utf8;
    decltype(&::xkb_compose_state_get_one_sym) xkb_compose_state_get_one_sym;
    decltype(&::xkb_compose_state_reset) xkb_compose_state_reset;
};

// The library's functions, loaded the first time they are wanted; null when it cannot be had
// (why: xkbcommon_error()).
const Xkbcommon* xkbcommon();
std::string xkbcommon_error();

}  // namespace pm::xkb
