// The user's keyboard layout as xkbcommon keeps it.
//
// Implementation notes:
// - Each key is looked up with the modifiers and group the host gives with the event itself, so
//   the result never depends on events this client did not see, such as keys pressed while
//   another window had the focus.
// - A compose sequence ends in one symbol or in a text; either becomes a character by the window
//   system's one rule for typed code points (base/utf8.h), as a key's symbol does.
#include "pm/host/xkb/xkb_layout.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include "pm/host/xkb/xkb_keys.h"
#include "pm/host/xkb/xkb_library.h"

namespace pm::xkb {

struct Layout::Impl {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    xkb_compose_table* compose_table = nullptr;
    xkb_compose_state* compose = nullptr;

    // Everything here comes from the context, which only a loaded library makes.
    ~Impl() {
        if (!context) return;
        xkbcommon()->xkb_compose_state_unref(compose);
        xkbcommon()->xkb_compose_table_unref(compose_table);
        xkbcommon()->xkb_state_unref(state);
        xkbcommon()->xkb_keymap_unref(keymap);
        xkbcommon()->xkb_context_unref(context);
    }
};

Layout::Layout() : m(std::make_unique<Impl>()) {}

Layout::~Layout() = default;

xkb_context* Layout::context() {
    if (!m->context && xkbcommon()) m->context = xkbcommon()->xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    return m->context;
}

bool Layout::set_keymap(xkb_keymap* keymap) {
    if (!keymap) return false;
    xkb_state* st = xkbcommon()->xkb_state_new(keymap);
    if (!st) {
        xkbcommon()->xkb_keymap_unref(keymap);
        return false;
    }
    xkbcommon()->xkb_state_unref(m->state);
    xkbcommon()->xkb_keymap_unref(m->keymap);
    m->keymap = keymap;
    m->state = st;
    return true;
}

bool Layout::has_keymap() const {
    return m->state != nullptr;
}

void Layout::load_compose(const char* locale) {
    if (!context()) return;
    xkbcommon()->xkb_compose_state_unref(m->compose);
    xkbcommon()->xkb_compose_table_unref(m->compose_table);
    m->compose = nullptr;
    m->compose_table =
        xkbcommon()->xkb_compose_table_new_from_locale(m->context, locale && *locale ? locale : "C", XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (m->compose_table) m->compose = xkbcommon()->xkb_compose_state_new(m->compose_table, XKB_COMPOSE_STATE_NO_FLAGS);
}

Layout::Symbol Layout::key(uint32_t keycode, uint32_t mods, uint32_t group, bool down) {
    Symbol s;
    if (!m->state) return s;
    xkbcommon()->xkb_state_update_mask(m->state, mods & 0xFF, 0, 0, 0, 0, group);
    s.sym = xkbcommon()->xkb_state_key_get_one_sym(m->state, keycode);
    if (!down || !m->compose || s.sym == XKB_KEY_NoSymbol) return s;
    // Modifier keys pass through a sequence without ending it.
    if (xkbcommon()->xkb_compose_state_feed(m->compose, s.sym) == XKB_COMPOSE_FEED_IGNORED)
        return s;
    switch (xkbcommon()->xkb_compose_state_get_status(m->compose)) {
    case XKB_COMPOSE_NOTHING:
        break;
    case XKB_COMPOSE_COMPOSING:
        s.compose = Compose::Composing;
        break;
    case XKB_COMPOSE_COMPOSED: {
        s.compose = Compose::Composed;
        // A text too long for the buffer is more than one character, so it types none.
        char utf8[8] = "";
        const int n = xkbcommon()->xkb_compose_state_get_utf8(m->compose, utf8, sizeof utf8);
        const std::string_view text(utf8, n > 0 && size_t(n) < sizeof utf8 ? size_t(n) : 0);
        s.ch = char_from_composed(xkbcommon()->xkb_compose_state_get_one_sym(m->compose), text);
        xkbcommon()->xkb_compose_state_reset(m->compose);
        break;
    }
    case XKB_COMPOSE_CANCELLED:
        s.compose = Compose::Composing;
        xkbcommon()->xkb_compose_state_reset(m->compose);
        break;
    }
    return s;
}

}  // namespace pm::xkb
