// The keyboard of an X display through xkbcommon.
//
// Implementation notes:
// - Nothing is asked of the server before open(): the host calls it once the first frame is on
//   the screen (or at the first key, whichever is first), so the layout costs the start nothing.
// - Each key event is looked up with the modifiers and group that X gives with the event itself
//   (its state: the real modifiers in bits 0 to 7, the group in bits 13 and 14 for a client that
//   uses XKB), so the result never depends on events that this client did not see, such as keys
//   pressed while another window had the focus.
// - Compose sequences come from the compose table of the user's locale (LC_ALL, LC_CTYPE, LANG,
//   as the settings read them); a locale without one simply composes nothing. The lookup itself is xkb::Layout's, which the
//   X11 and Wayland hosts share; this file only brings the server's keymap and its changes.
#include "pm/host/x11/x11_keyboard.h"

#include <cstdio>
#include <string>

// xcb's XKB header names a member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include "pm/base/shared_library.h"
#include "pm/host/messages.h"
#include "pm/host/xkb/xkb_layout.h"
#include "pm/host/xkb/xkb_library.h"

namespace pm::x11 {

namespace {

// The X side of the keyboard, loaded with xkbcommon when the keyboard is opened (libxcb-xkb
// comes with libxkbcommon-x11, which links it).
struct X11Xkb {
    decltype(&::xkb_x11_setup_xkb_extension) xkb_x11_setup_xkb_extension;
    decltype(&::xkb_x11_get_core_keyboard_device_id) xkb_x11_get_core_keyboard_device_id;
    decltype(&::xkb_x11_keymap_new_from_device) xkb_x11_keymap_new_from_device;
    decltype(&::xcb_xkb_per_client_flags) xcb_xkb_per_client_flags;
    decltype(&::xcb_xkb_select_events) xcb_xkb_select_events;
};

// Null, after one line on stderr, when a library is missing: keys then do nothing.
const X11Xkb* x11_xkb() {
    static const X11Xkb* loaded = []() -> const X11Xkb* {
        static X11Xkb x;
        static SharedLibrary x11("libxkbcommon-x11.so.0"), xcb("libxcb-xkb.so.1");
        const bool all = xkb::xkbcommon() && x11.load() &&
                         x11.bind(x.xkb_x11_setup_xkb_extension, "xkb_x11_setup_xkb_extension") &&
                         x11.bind(x.xkb_x11_get_core_keyboard_device_id, "xkb_x11_get_core_keyboard_device_id") &&
                         x11.bind(x.xkb_x11_keymap_new_from_device, "xkb_x11_keymap_new_from_device") && xcb.load() &&
                         xcb.bind(x.xcb_xkb_per_client_flags, "xcb_xkb_per_client_flags") &&
                         xcb.bind(x.xcb_xkb_select_events, "xcb_xkb_select_events");
        if (all) return &x;
        const std::string why = !xkb::xkbcommon() ? xkb::xkbcommon_error() : !x11.error().empty() ? x11.error() : xcb.error();
        std::fprintf(stderr, "%s: %s: the keyboard is not read (install libxkbcommon-x11-0)\n", program_name(), why.c_str());
        return nullptr;
    }();
    return loaded;
}

}  // namespace

struct Keyboard::Impl {
    xcb_connection_t* c = nullptr;
    bool tried = false;
    bool ok = false;
    uint8_t first_event = 0;
    int32_t device = -1;
    std::string locale;
    xkb::Layout layout;

    bool load_keymap() {
        xkb_context* context = layout.context();
        return context &&
               layout.set_keymap(x11_xkb()->xkb_x11_keymap_new_from_device(context, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
};

Keyboard::Keyboard(xcb_connection_t* c, std::string locale) : m(std::make_unique<Impl>()) {
    m->c = c;
    m->locale = std::move(locale);
}

Keyboard::~Keyboard() = default;

bool Keyboard::open() {
    if (m->tried) return m->ok;
    m->tried = true;
    const X11Xkb* x = x11_xkb();
    if (!x) return false;
    uint8_t first_error = 0;
    if (!x->xkb_x11_setup_xkb_extension(m->c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &m->first_event,
                                     &first_error))
        return false;
    m->device = x->xkb_x11_get_core_keyboard_device_id(m->c);
    if (m->device < 0) return false;
    if (!m->load_keymap()) return false;

    // Held keys repeat as presses alone, so a repeat can be told from a new press.
    const uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_discard_reply(m->c, x->xcb_xkb_per_client_flags(m->c, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0)
                                .sequence);
    // A new keyboard or a changed layout is loaded again.
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const uint16_t map_parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                               XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                               XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                               XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    x->xcb_xkb_select_events(m->c, uint16_t(m->device), events, 0, events, map_parts, map_parts, nullptr);
    xcb_flush(m->c);

    m->layout.load_compose(m->locale.c_str());
    m->ok = true;
    return true;
}

Keyboard::Symbol Keyboard::key(uint8_t keycode, uint16_t state, bool down) {
    if (!open()) return {};
    // The real modifiers are bits 0 to 7 of the state, the group bits 13 and 14.
    return m->layout.key(keycode, state & 0xFF, (state >> 13) & 3, down);
}

bool Keyboard::handle(const xcb_generic_event_t* ev) {
    if (!m->ok || ev->response_type != m->first_event) return false;
    // Every XKB event carries its own type in the second byte.
    const uint8_t xkb_type = reinterpret_cast<const uint8_t*>(ev)[1];
    if (xkb_type == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkb_type == XCB_XKB_MAP_NOTIFY) m->load_keymap();
    return true;
}

}  // namespace pm::x11
