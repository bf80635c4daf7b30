// The keyboard of an X display through xkbcommon.
//
// Implementation notes:
// - Nothing is asked of the server before open(): the host calls it once the first frame is on
//   the screen (or at the first key, whichever is first), so the layout costs the start nothing.
// - Each key event is looked up with the modifiers and group that X gives with the event itself
//   (its state: the real modifiers in bits 0 to 7, the group in bits 13 and 14 for a client that
//   uses XKB), so the result never depends on events that this client did not see, such as keys
//   pressed while another window had the focus.
// - Compose sequences come from the compose table of the user's locale (LC_ALL, LC_CTYPE, LANG);
//   a locale without one simply composes nothing.
#include "pm/host/x11/x11_keyboard.h"

#include <cstdlib>
#include <string>

// xcb's XKB header names a member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>

#include "pm/host/x11/x11_keys.h"

namespace pm::x11 {

struct Keyboard::Impl {
    xcb_connection_t* c = nullptr;
    bool tried = false;
    bool ok = false;
    uint8_t first_event = 0;
    int32_t device = -1;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    xkb_compose_table* compose_table = nullptr;
    xkb_compose_state* compose = nullptr;

    ~Impl() {
        xkb_compose_state_unref(compose);
        xkb_compose_table_unref(compose_table);
        xkb_state_unref(state);
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }

    bool load_keymap() {
        xkb_keymap* km = xkb_x11_keymap_new_from_device(context, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!km) return false;
        xkb_state* st = xkb_state_new(km);
        if (!st) {
            xkb_keymap_unref(km);
            return false;
        }
        xkb_state_unref(state);
        xkb_keymap_unref(keymap);
        keymap = km;
        state = st;
        return true;
    }
};

Keyboard::Keyboard(xcb_connection_t* c) : m(std::make_unique<Impl>()) {
    m->c = c;
}

Keyboard::~Keyboard() = default;

bool Keyboard::open() {
    if (m->tried) return m->ok;
    m->tried = true;
    uint8_t first_error = 0;
    if (!xkb_x11_setup_xkb_extension(m->c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &m->first_event,
                                     &first_error))
        return false;
    m->device = xkb_x11_get_core_keyboard_device_id(m->c);
    if (m->device < 0) return false;
    m->context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    if (!m->context || !m->load_keymap()) return false;

    // Held keys repeat as presses alone, so a repeat can be told from a new press.
    const uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_discard_reply(m->c, xcb_xkb_per_client_flags(m->c, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0)
                                .sequence);
    // A new keyboard or a changed layout is loaded again.
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const uint16_t map_parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                               XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                               XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                               XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events(m->c, uint16_t(m->device), events, 0, events, map_parts, map_parts, nullptr);
    xcb_flush(m->c);

    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    m->compose_table =
        xkb_compose_table_new_from_locale(m->context, locale ? locale : "C", XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (m->compose_table) m->compose = xkb_compose_state_new(m->compose_table, XKB_COMPOSE_STATE_NO_FLAGS);
    m->ok = true;
    return true;
}

Keyboard::Symbol Keyboard::key(uint8_t keycode, uint16_t state, bool down) {
    Symbol s;
    if (!open()) return s;
    const xkb_mod_mask_t mods = state & 0xFF;
    const xkb_layout_index_t group = (state >> 13) & 3;
    xkb_state_update_mask(m->state, mods, 0, 0, 0, 0, group);
    s.sym = xkb_state_key_get_one_sym(m->state, keycode);
    if (!down || !m->compose || s.sym == XKB_KEY_NoSymbol) return s;
    // Modifier keys pass through a sequence without ending it.
    if (xkb_compose_state_feed(m->compose, s.sym) == XKB_COMPOSE_FEED_IGNORED)
        return s;
    switch (xkb_compose_state_get_status(m->compose)) {
    case XKB_COMPOSE_NOTHING:
        break;
    case XKB_COMPOSE_COMPOSING:
        s.compose = Compose::Composing;
        break;
    case XKB_COMPOSE_COMPOSED: {
        s.compose = Compose::Composed;
        const xkb_keysym_t result = xkb_compose_state_get_one_sym(m->compose);
        if (result != XKB_KEY_NoSymbol) {
            s.ch = char_from_keysym(result);
        } else {
            char utf8[8] = "";
            xkb_compose_state_get_utf8(m->compose, utf8, sizeof utf8);
            const auto b0 = static_cast<unsigned char>(utf8[0]);
            const auto b1 = static_cast<unsigned char>(utf8[1]);
            // Only one-byte character codes: ASCII, or Latin-1 in two UTF-8 bytes.
            if (b0 >= 0x20 && b0 < 0x80 && utf8[1] == 0) s.ch = b0;
            else if ((b0 == 0xC2 || b0 == 0xC3) && (b1 & 0xC0) == 0x80 && utf8[2] == 0)
                s.ch = uint16_t(((b0 & 0x1F) << 6) | (b1 & 0x3F));
        }
        xkb_compose_state_reset(m->compose);
        break;
    }
    case XKB_COMPOSE_CANCELLED:
        s.compose = Compose::Composing;
        xkb_compose_state_reset(m->compose);
        break;
    }
    return s;
}

bool Keyboard::handle(const xcb_generic_event_t* ev) {
    if (!m->ok || ev->response_type != m->first_event) return false;
    // Every XKB event carries its own type in the second byte.
    const uint8_t xkb_type = reinterpret_cast<const uint8_t*>(ev)[1];
    if (xkb_type == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkb_type == XCB_XKB_MAP_NOTIFY) m->load_keymap();
    return true;
}

}  // namespace pm::x11
