// The X11 host: the desktop in one window on an X server, spoken to directly through XCB.
//
// Implementation notes:
// - Start-up asks only what the first frame needs, and asks it all at once: the extensions
//   (MIT-SHM, RENDER), the atoms and the desktop's settings are requested together and their
//   answers read when they are used, so the questions cost about one round trip between them.
//   The keyboard layout and the window's icon are loaded once the first frame is on the screen,
//   or at the first key, whichever comes first (see Keyboard). There is no X input method:
//   characters and compose sequences come from xkbcommon.
// - Desktop mode: the scene is flattened straight into the window's image (each damaged pixel
//   copied once, from the topmost surface that holds it), so the only desktop-sized memory is
//   the image the server reads. The image is shared memory for a local server and goes over the
//   connection otherwise (see WindowImage). Only the damaged rectangles are copied and put. The
//   image keeps the last frame, so an Expose is answered from it without asking the window
//   system.
// - The desktop is bottom-up (row y is PM's y); the window is top-down. Desktop row y is window
//   row height-1-y, and a pointer at window row r is desktop row height-1-r.
// - Size and scale: the desktop is 1024x768 logical pixels times the device scale, or
//   PM_DESKTOP=WxH real pixels (as for the headless host), never larger than the screen's work
//   area; the window system lays everything out in real pixels. The scale is PM_SCALE when set,
//   else the desktop's own setting (Xft.dpi in the X resource database, then GDK_SCALE), else the
//   display's density, each in steps of 96 dpi (rounded, 1 to 4). Resizing the host window
//   resizes the desktop.
// - Clipboard: the CLIPBOARD selection (x11_clipboard.cpp), taken and asked with the time of
//   the user's last key or button; the alarm is the server's bell.
// - The window is a good citizen of the window manager: its name and class are the program's,
//   it carries its process id and machine, the program's icon (set_icon), a minimum size and a
//   centred place, and takes part in WM_DELETE_WINDOW and _NET_WM_PING.
// - Mouse: X's buttons 1, 3 and 2 (left, right, middle) are PM's buttons 1, 2 and 3. While a
//   button is held X grabs the pointer for the window by itself, so the release arrives even
//   outside the window, at its true position.
// - Keys: see x11_keys.cpp and x11_keyboard.cpp. Held keys repeat as presses (XKB's detectable
//   auto-repeat); a press of a key that is already down is a repeat. A key-up carries the
//   virtual key and character of its key-down.
// - Closing the host window is a close request to every top-level window. A lost connection, an
//   X error on our own requests, or our window destroyed by another client ends the process with
//   one line on stderr and status 1.
// - wait() blocks in xcb_wait_for_event, which sleeps on the connection: an idle program uses no
//   CPU. A present returns once the server has run its puts (one round trip).
//   PM_EXIT_AFTER_FIRST_FRAME=1 posts a quit once the first frame has reached the screen: the
//   window is viewable (its first Expose), the frame is put, and the server has run the put.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <pm/pmwin.h>

#include "pm/base/limits.h"
#include "pm/host/host.h"
#include "pm/host/scene.h"
#include "pm/host/settings.h"
#include "pm/host/x11/x11_clipboard.h"
#include "pm/host/x11/x11_cursor.h"
#include "pm/host/x11/x11_image.h"
#include "pm/host/x11/x11_keyboard.h"
#include "pm/host/x11/x11_keys.h"

namespace pm {

namespace {

constexpr int32_t k_default_width = 1024;
constexpr int32_t k_default_height = 768;
constexpr int32_t k_max_density_scale = 4;
constexpr int32_t k_min_window_width = 160;
constexpr int32_t k_min_window_height = 120;

const char* program_name() {
    return program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name
                                                                            : "pm";
}

// " :0" for the display the environment names, "" when it names none.
std::string display_name() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) return std::string(" ") + d;
    return "";
}

[[noreturn]] void display_lost(std::string_view why) {
    std::fprintf(stderr, "%s: lost the display%s (%.*s)\n", program_name(), display_name().c_str(),
                 int(why.size()), why.data());
    std::fflush(stdout);
    // Nothing may touch the display again: no destructors, no atexit handlers.
    std::_Exit(1);
}

// The core protocol's error names, by code.
const char* error_name(uint8_t code) {
    static const char* const names[] = {"",          "BadRequest", "BadValue",  "BadWindow",   "BadPixmap",
                                        "BadAtom",   "BadCursor",  "BadFont",   "BadMatch",    "BadDrawable",
                                        "BadAccess", "BadAlloc",   "BadColor",  "BadGC",       "BadIDChoice",
                                        "BadName",   "BadLength",  "BadImplementation"};
    return code < std::size(names) && code > 0 ? names[code] : nullptr;
}

// A positive whole number from text, or 0 when the text is not one (or is above limit).
int32_t parse_count(std::string_view s, int32_t limit) {
    if (s.empty() || s.size() > 6) return 0;
    int32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v >= 1 && v <= limit ? v : 0;
}

// The scale of a density in dots per inch: steps of 96, rounded, 1 to the density limit.
int32_t scale_of_dpi(double dpi) {
    if (!(dpi > 0)) return 0;
    return std::clamp(int32_t(std::lround(dpi / 96.0)), 1, k_max_density_scale);
}

// Xft.dpi from the text of the X resource database (lines "name:\tvalue"), 0 when absent.
double xft_dpi(std::string_view db) {
    while (!db.empty()) {
        const size_t end = db.find('\n');
        std::string_view line = db.substr(0, end);
        db = end == std::string_view::npos ? std::string_view() : db.substr(end + 1);
        constexpr std::string_view key = "Xft.dpi:";
        if (line.substr(0, key.size()) != key) continue;
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        const std::string v(line);
        char* stop = nullptr;
        const double dpi = std::strtod(v.c_str(), &stop);
        return stop != v.c_str() ? dpi : 0;
    }
    return 0;
}

template <class T>
struct FreeReply {
    void operator()(T* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

struct ConnectionDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// The atoms the host names, interned together.
enum Atom : uint8_t {
    WM_PROTOCOLS,
    WM_DELETE_WINDOW,
    NET_WM_PING,
    NET_WM_PID,
    NET_WM_NAME,
    NET_WM_ICON_NAME,
    NET_WM_ICON,
    NET_WM_WINDOW_TYPE,
    NET_WM_WINDOW_TYPE_NORMAL,
    NET_WORKAREA,
    UTF8_STRING,
    ATOM_COUNT
};
constexpr const char* k_atom_names[ATOM_COUNT] = {
    "WM_PROTOCOLS",  "WM_DELETE_WINDOW",   "_NET_WM_PING",        "_NET_WM_PID",
    "_NET_WM_NAME",  "_NET_WM_ICON_NAME",  "_NET_WM_ICON",        "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WORKAREA", "UTF8_STRING"};

// What a key-down gave, kept for its key-up.
struct HeldKey {
    USHORT vk = 0;
    USHORT ch = 0;
    bool down = false;
};

class X11Host final : public Host {
public:
    X11Host() = default;
    ~X11Host() override;
    static std::unique_ptr<Host> open(const HostSettings& settings, std::string& error);

    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    int32_t scale() const override { return m_scale; }
    void present(const Scene& scene) override;
    void wait(HostClient& client) override;
    void poll(HostClient& client) override;
    uint32_t now() override;
    void set_pointer(uint32_t key, const PointerImage* image) override;
    void set_icon(std::span<const PointerImage> sizes) override;
    std::optional<std::string> clipboard_text() override;
    bool set_clipboard_text(const std::string& text) override;
    void alarm() override;

private:
    // desktop_w and desktop_h are real pixels, or 0 for the default size at the scale.
    bool open_window(int32_t scale, int32_t desktop_w, int32_t desktop_h, std::string& error);
    bool find_visual(std::string& error);
    int32_t scale_from_desktop(xcb_get_property_cookie_t resources);
    Rect work_area(xcb_get_property_cookie_t cookie) const;
    void set_properties();
    void show_icon();
    void after_first_frame();
    // Handles one event; true when it gave the client something to do.
    bool handle(xcb_generic_event_t* ev, HostClient& client);
    bool drain(HostClient& client);
    // Handles the events the clipboard met while it waited for an answer.
    bool handle_later(HostClient& client);
    bool take_pending_quit(HostClient& client);
    void error(const xcb_generic_error_t& e);
    void key(const xcb_key_press_event_t& k, bool down, HostClient& client);
    bool button(const xcb_button_press_event_t& b, bool down, HostClient& client);
    bool configure(const xcb_configure_notify_event_t& c, HostClient& client);
    void client_message(const xcb_client_message_event_t& m, HostClient& client);
    void expose(const Rect& r);
    void compose(const Scene& scene, const Rect& r);
    void frame_shown();
    void check_connection();
    Point to_desktop(int32_t x, int32_t y) const { return {x, m_height - 1 - y}; }

    std::unique_ptr<xcb_connection_t, ConnectionDeleter> m_c;
    xcb_screen_t* m_screen = nullptr;
    xcb_visualid_t m_visual = 0;
    xcb_colormap_t m_colormap = XCB_NONE;  // ours, when the root's visual is not the one we use
    bool m_swap = false;
    std::array<xcb_atom_t, ATOM_COUNT> m_atoms{};
    uint8_t m_shm_opcode = 0;
    uint8_t m_render_opcode = 0;
    xcb_window_t m_window = XCB_NONE;
    xcb_gcontext_t m_gc = XCB_NONE;
    std::unique_ptr<x11::WindowImage> m_image;
    std::unique_ptr<x11::Cursors> m_cursors;
    std::unique_ptr<x11::Keyboard> m_keyboard;
    std::unique_ptr<x11::Clipboard> m_clipboard;
    std::deque<xcb_generic_event_t*> m_later;     // events met while the clipboard waited
    xcb_timestamp_t m_last_time = XCB_CURRENT_TIME;  // of the last key or button: the user's act
    int32_t m_width = 0;  // desktop, in real pixels: the window's size
    int32_t m_height = 0;
    int32_t m_scale = 1;
    bool m_shown_once = false;     // a frame has been put
    bool m_viewable = false;       // the window has had its first Expose
    bool m_first_frame_done = false;
    bool m_exit_after_first_frame = false;
    bool m_quit_pending = false;
    bool m_ending = false;  // the quit after the first frame is on its way
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::array<HeldKey, 256> m_keys{};
    std::vector<Rect> m_puts;
    std::vector<uint32_t> m_icon;  // _NET_WM_ICON's value, set once the first frame is shown
};

X11Host::~X11Host() {
    for (xcb_generic_event_t* ev : m_later) std::free(ev);
    if (!m_c) return;
    m_clipboard.reset();
    m_cursors.reset();
    m_image.reset();
    if (m_gc) xcb_free_gc(m_c.get(), m_gc);
    if (m_window) xcb_destroy_window(m_c.get(), m_window);
    if (m_colormap) xcb_free_colormap(m_c.get(), m_colormap);
    xcb_flush(m_c.get());
}

uint32_t X11Host::now() {
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count());
}

std::unique_ptr<Host> X11Host::open(const HostSettings& settings, std::string& error) {
    const int32_t scale = settings.scale.value_or(0);      // 0: from the desktop or the display
    const int32_t desktop_w = settings.width.value_or(0);  // 0: the default size at the device scale
    const int32_t desktop_h = settings.height.value_or(0);

    auto host = std::make_unique<X11Host>();
    int screen_number = 0;
    host->m_c.reset(xcb_connect(nullptr, &screen_number));
    if (const int why = xcb_connection_has_error(host->m_c.get())) {
        const char* text = why == XCB_CONN_CLOSED_PARSE_ERR ? "the display name is not one X understands"
                           : why == XCB_CONN_ERROR          ? "no X server answers there"
                                                            : "the X server refused the connection";
        error = std::string(program_name()) + ": cannot open the display" + display_name() + " (" + text + ")";
        return nullptr;
    }
    xcb_connection_t* c = host->m_c.get();
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; --screen_number, xcb_screen_next(&it)) {
        if (screen_number == 0) {
            host->m_screen = it.data;
            break;
        }
    }
    if (!host->m_screen) {
        error = std::string(program_name()) + ": the display" + display_name() + " has no such screen";
        return nullptr;
    }
    if (!host->find_visual(error)) return nullptr;
    if (!host->open_window(scale, desktop_w, desktop_h, error)) return nullptr;
    host->m_exit_after_first_frame = settings.exit_after_first_frame;
    return host;
}

bool X11Host::find_visual(std::string& error) {
    // A 24-bit TrueColor visual at 32 bits a pixel holds the window system's pixels as they are.
    const xcb_setup_t* setup = xcb_get_setup(m_c.get());
    bool bpp32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24 && f.data->bits_per_pixel == 32) bpp32 = true;
    m_swap = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (auto d = xcb_screen_allowed_depths_iterator(m_screen); bpp32 && d.rem; xcb_depth_next(&d)) {
        if (d.data->depth != 24) continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            const xcb_visualtype_t& t = *v.data;
            if (t._class != XCB_VISUAL_CLASS_TRUE_COLOR || t.red_mask != 0xFF0000 || t.green_mask != 0xFF00 ||
                t.blue_mask != 0xFF)
                continue;
            // The root's own visual needs no colour map of its own; take it when it is one.
            if (!m_visual || t.visual_id == m_screen->root_visual) m_visual = t.visual_id;
        }
    }
    if (!m_visual) {
        error = std::string(program_name()) + ": the display" + display_name() +
                " has no 24-bit true-colour visual (run the X server at depth 24)";
        return false;
    }
    return true;
}

int32_t X11Host::scale_from_desktop(xcb_get_property_cookie_t resources) {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(m_c.get(), resources, nullptr));
    if (r && r->format == 8) {
        const std::string_view db(static_cast<const char*>(xcb_get_property_value(r.get())),
                                  size_t(xcb_get_property_value_length(r.get())));
        if (const int32_t s = scale_of_dpi(xft_dpi(db))) return s;
    }
    if (const char* g = std::getenv("GDK_SCALE"); g && *g)
        if (const int32_t s = parse_count(g, k_max_density_scale)) return s;
    if (m_screen->width_in_millimeters > 0)
        if (const int32_t s = scale_of_dpi(m_screen->width_in_pixels * 25.4 / m_screen->width_in_millimeters))
            return s;
    return 1;
}

Rect X11Host::work_area(xcb_get_property_cookie_t cookie) const {
    // X's coordinates, top-down: the first desktop's work area, else the whole screen.
    Rect screen{0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels};
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(m_c.get(), cookie, nullptr));
    if (r && r->format == 32 && xcb_get_property_value_length(r.get()) >= 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
        const Rect area = Rect{int32_t(v[0]), int32_t(v[1]), int32_t(v[0] + v[2]), int32_t(v[1] + v[3])}.intersect(screen);
        if (!area.empty()) return area;
    }
    return screen;
}

bool X11Host::open_window(int32_t scale, int32_t desktop_w, int32_t desktop_h, std::string& error) {
    xcb_connection_t* c = m_c.get();
    // Every question of the start, at once.
    xcb_prefetch_extension_data(c, &xcb_shm_id);
    xcb_prefetch_extension_data(c, &xcb_render_id);
    std::array<xcb_intern_atom_cookie_t, ATOM_COUNT> atom_cookies;
    for (size_t i = 0; i < ATOM_COUNT; ++i)
        atom_cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(k_atom_names[i])), k_atom_names[i]);
    xcb_get_property_cookie_t resources{};
    if (!scale)
        resources = xcb_get_property(c, 0, m_screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16);
    for (size_t i = 0; i < ATOM_COUNT; ++i) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, atom_cookies[i], nullptr));
        if (!r) {
            error = std::string(program_name()) + ": cannot talk to the display" + display_name() +
                    " (it closed the connection)";
            return false;
        }
        m_atoms[i] = r->atom;
    }
    const xcb_get_property_cookie_t workarea =
        xcb_get_property(c, 0, m_screen->root, m_atoms[NET_WORKAREA], XCB_ATOM_CARDINAL, 0, 4);
    m_scale = scale ? scale : scale_from_desktop(resources);
    const Rect usable = work_area(workarea);

    const int32_t want_w = desktop_w > 0 ? desktop_w : k_default_width * m_scale;
    const int32_t want_h = desktop_h > 0 ? desktop_h : k_default_height * m_scale;
    m_width = std::max(std::min(want_w, usable.width()), k_min_window_width);
    m_height = std::max(std::min(want_h, usable.height()), k_min_window_height);
    const int32_t x = usable.x0 + (usable.width() - m_width) / 2;
    const int32_t y = usable.y0 + (usable.height() - m_height) / 2;

    // No background: the server never clears what the next frame paints anyway; the gravity
    // keeps the pixels at the top left while the window is resized, as the desktop keeps its
    // windows' places from the top.
    uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_EVENT_MASK;
    std::vector<uint32_t> values = {
        XCB_BACK_PIXMAP_NONE, 0, XCB_GRAVITY_NORTH_WEST,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
            XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
            XCB_EVENT_MASK_POINTER_MOTION};
    if (m_visual != m_screen->root_visual) {
        m_colormap = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, m_colormap, m_screen->root, m_visual);
        mask |= XCB_CW_COLORMAP;
        values.push_back(m_colormap);
    }
    m_window = xcb_generate_id(c);
    xcb_create_window(c, 24, m_window, m_screen->root, int16_t(x), int16_t(y), uint16_t(m_width), uint16_t(m_height),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_visual, mask, values.data());
    set_properties();
    m_gc = xcb_generate_id(c);
    xcb_create_gc(c, m_gc, m_window, 0, nullptr);
    xcb_map_window(c, m_window);

    // Shared memory needs a server on this machine: the connection must be a local socket,
    // over which the segment's descriptor is passed.
    x11::WindowImage::Transport transport = x11::WindowImage::Transport::Put;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const bool local = getsockname(xcb_get_file_descriptor(c), reinterpret_cast<sockaddr*>(&addr), &len) == 0 &&
                       addr.ss_family == AF_UNIX;
    if (shm && shm->present && local) {
        Reply<xcb_shm_query_version_reply_t> v(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
        if (v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 2))) {
            transport = x11::WindowImage::Transport::Shm;
            m_shm_opcode = shm->major_opcode;
        }
    }
    if (transport == x11::WindowImage::Transport::Put) xcb_prefetch_maximum_request_length(c);
    m_image = std::make_unique<x11::WindowImage>(c, transport, m_swap);
    if (!m_image->resize(m_width, m_height)) {
        error = std::string(program_name()) + ": no memory for a window of " + std::to_string(m_width) + "x" +
                std::to_string(m_height);
        return false;
    }
    if (const xcb_query_extension_reply_t* render = xcb_get_extension_data(c, &xcb_render_id); render && render->present)
        m_render_opcode = render->major_opcode;
    m_cursors = std::make_unique<x11::Cursors>(c, m_screen->root, m_swap);
    m_cursors->ask();
    m_keyboard = std::make_unique<x11::Keyboard>(c);
    m_clipboard = std::make_unique<x11::Clipboard>(c, m_window);
    xcb_flush(c);
    if (xcb_connection_has_error(c)) {
        error = std::string(program_name()) + ": cannot open a window on the display" + display_name() +
                " (it closed the connection)";
        return false;
    }
    return true;
}

void X11Host::set_properties() {
    xcb_connection_t* c = m_c.get();
    auto set = [&](xcb_atom_t property, xcb_atom_t type, uint8_t format, uint32_t count, const void* data) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, property, type, format, count, data);
    };
    const std::string name = program_name();
    set(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(name.size()), name.data());
    set(XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8, uint32_t(name.size()), name.data());
    set(m_atoms[NET_WM_NAME], m_atoms[UTF8_STRING], 8, uint32_t(name.size()), name.data());
    set(m_atoms[NET_WM_ICON_NAME], m_atoms[UTF8_STRING], 8, uint32_t(name.size()), name.data());
    // Instance and class: both the program's name, which is what its desktop entry names.
    const std::string wm_class = name + '\0' + name + '\0';
    set(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(wm_class.size()), wm_class.data());
    const xcb_atom_t protocols[] = {m_atoms[WM_DELETE_WINDOW], m_atoms[NET_WM_PING]};
    set(m_atoms[WM_PROTOCOLS], XCB_ATOM_ATOM, 32, 2, protocols);
    const uint32_t pid = uint32_t(getpid());
    set(m_atoms[NET_WM_PID], XCB_ATOM_CARDINAL, 32, 1, &pid);
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0)
        set(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, uint32_t(std::strlen(host)), host);
    const xcb_atom_t type = m_atoms[NET_WM_WINDOW_TYPE_NORMAL];
    set(m_atoms[NET_WM_WINDOW_TYPE], XCB_ATOM_ATOM, 32, 1, &type);
    // WM_HINTS: it takes the keyboard focus (InputHint) and starts in the normal state (StateHint).
    const uint32_t hints[9] = {1u | 2u, 1, 1, 0, 0, 0, 0, 0, 0};
    set(XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    // WM_NORMAL_HINTS: the program's own place and size (PPosition, PSize), its minimum size and
    // its largest, the desktop's limit.
    uint32_t size_hints[18] = {};
    size_hints[0] = (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5);
    size_hints[5] = uint32_t(k_min_window_width);
    size_hints[6] = uint32_t(k_min_window_height);
    size_hints[7] = uint32_t(kMaxDesktopExtent);
    size_hints[8] = uint32_t(kMaxDesktopExtent);
    set(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, size_hints);
}

void X11Host::set_icon(std::span<const PointerImage> sizes) {
    // Each size as its width and height, then 32-bit ARGB rows from the top.
    m_icon.clear();
    for (const PointerImage& image : sizes) {
        if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * size_t(image.height))
            continue;
        m_icon.push_back(uint32_t(image.width));
        m_icon.push_back(uint32_t(image.height));
        for (int32_t y = image.height - 1; y >= 0; --y)
            for (int32_t x = 0; x < image.width; ++x) m_icon.push_back(image.pixel(x, y));
    }
    if (m_first_frame_done) show_icon();
}

void X11Host::show_icon() {
    if (m_icon.empty()) return;
    xcb_change_property(m_c.get(), XCB_PROP_MODE_REPLACE, m_window, m_atoms[NET_WM_ICON], XCB_ATOM_CARDINAL, 32,
                        uint32_t(m_icon.size()), m_icon.data());
    xcb_flush(m_c.get());
}

void X11Host::after_first_frame() {
    // What the first frame did not need: the keyboard, and the icon that task bars show.
    if (m_first_frame_done) return;
    m_first_frame_done = true;
    m_keyboard->open();
    show_icon();
    xcb_flush(m_c.get());
}

std::optional<std::string> X11Host::clipboard_text() {
    std::optional<std::string> text = m_clipboard->text(m_last_time, m_later);
    check_connection();
    return text;
}

bool X11Host::set_clipboard_text(const std::string& text) {
    const bool ok = m_clipboard->set_text(text, m_last_time);
    check_connection();
    return ok;
}

void X11Host::alarm() {
    xcb_bell(m_c.get(), 0);
    xcb_flush(m_c.get());
}

void X11Host::set_pointer(uint32_t key, const PointerImage* image) {
    const xcb_cursor_t cursor = m_cursors->get(key, image);
    xcb_change_window_attributes(m_c.get(), m_window, XCB_CW_CURSOR, &cursor);
}

void X11Host::check_connection() {
    if (xcb_connection_has_error(m_c.get())) display_lost("the X server closed the connection");
}

void X11Host::compose(const Scene& scene, const Rect& r) {
    // Each pixel of r is copied once, from the topmost surface that holds it; the desktop (the
    // first surface) fills what none of them covers.
    Region need(r);
    for (size_t i = scene.surfaces.size(); i-- > 1;) {
        if (need.empty()) return;
        const SceneSurface& t = scene.surfaces[i];
        if (!t.visible || !t.surface || t.surface->empty()) continue;
        const int32_t dx = t.rect.x0 - t.surface_origin.x;
        const int32_t dy = t.rect.y0 - t.surface_origin.y;
        const Rect shown = t.shown();
        if (!shown.intersects(r)) continue;
        for (const Rect& n : need.rects())
            m_image->copy(*t.surface, n.intersect(shown).offset(-dx, -dy), dx, dy, scene.height);
        need.subtract(shown);
    }
    const SceneSurface& desk = scene.surfaces.front();
    if (desk.surface)
        for (const Rect& n : need.rects()) m_image->copy(*desk.surface, n, 0, 0, scene.height);
}

void X11Host::present(const Scene& scene) {
    if (scene.damage.empty() || scene.surfaces.empty()) return;
    m_puts.clear();
    const Rect desktop{0, 0, scene.width, scene.height};
    const Rect image{0, 0, m_image->width(), m_image->height()};
    for (const Rect& r : scene.damage) {
        const Rect d = r.intersect(desktop);
        if (d.empty()) continue;
        compose(scene, d);
        // The same pixels in the window, whose rows count from the top.
        const Rect w = Rect{d.x0, scene.height - d.y1, d.x1, scene.height - d.y0}.intersect(image);
        if (!w.empty()) m_puts.push_back(w);
    }
    if (m_puts.empty()) return;
    for (const Rect& r : m_puts) m_image->put(m_window, m_gc, r);
    m_image->wait_until_read();
    check_connection();
    m_shown_once = true;
    frame_shown();
}

void X11Host::frame_shown() {
    // The first frame is on the screen once the window is viewable and the server has run the
    // put that drew it.
    if (!m_exit_after_first_frame || !m_shown_once || !m_viewable) return;
    m_exit_after_first_frame = false;
    m_image->wait_until_read();
    m_quit_pending = true;
    m_ending = true;
}

bool X11Host::take_pending_quit(HostClient& client) {
    if (!m_quit_pending) return false;
    m_quit_pending = false;
    client.quit();
    return true;
}

void X11Host::wait(HostClient& client) {
    if (take_pending_quit(client)) return;
    // What the first frame did not need comes once that frame is on the screen (put, and the
    // window viewable), and not in a run that ends there.
    auto settle = [this] {
        if (m_shown_once && m_viewable && !m_ending) after_first_frame();
    };
    settle();
    if (handle_later(client)) return;
    for (;;) {
        xcb_generic_event_t* ev = xcb_wait_for_event(m_c.get());
        if (!ev) display_lost("the X server closed the connection");
        const bool gave = handle(ev, client);
        std::free(ev);
        if (drain(client) || gave) {
            settle();
            return;
        }
    }
}

void X11Host::poll(HostClient& client) {
    take_pending_quit(client);
    drain(client);
    check_connection();
}

bool X11Host::handle_later(HostClient& client) {
    bool gave = false;
    while (!m_later.empty()) {
        xcb_generic_event_t* ev = m_later.front();
        m_later.pop_front();
        gave |= handle(ev, client);
        std::free(ev);
    }
    return gave;
}

bool X11Host::drain(HostClient& client) {
    bool gave = handle_later(client);
    while (xcb_generic_event_t* ev = xcb_poll_for_event(m_c.get())) {
        gave |= handle(ev, client);
        std::free(ev);
    }
    return gave || take_pending_quit(client);
}

void X11Host::error(const xcb_generic_error_t& e) {
    // The server could not map our shared segment (it is not on this machine after all): the
    // pixels go over the connection from now on, and the whole window is put again.
    if (m_shm_opcode && e.major_code == m_shm_opcode && m_image->transport() == x11::WindowImage::Transport::Shm) {
        m_image->stop_sharing();
        if (m_shown_once) m_image->put(m_window, m_gc, {0, 0, m_width, m_height});
        return;
    }
    // A cursor the server would not make leaves the pointer as it was.
    if (m_render_opcode && e.major_code == m_render_opcode) return;
    char why[128];
    const char* name = error_name(e.error_code);
    if (name)
        std::snprintf(why, sizeof why, "X error %s on request %d", name, int(e.major_code));
    else
        std::snprintf(why, sizeof why, "X error %d on request %d", int(e.error_code), int(e.major_code));
    display_lost(why);
}

bool X11Host::handle(xcb_generic_event_t* ev, HostClient& client) {
    const uint8_t type = ev->response_type & 0x7F;
    switch (type) {
    case 0:
        error(*reinterpret_cast<const xcb_generic_error_t*>(ev));
        return false;
    case XCB_EXPOSE: {
        const auto& e = *reinterpret_cast<const xcb_expose_event_t*>(ev);
        expose({e.x, e.y, e.x + e.width, e.y + e.height});
        return false;
    }
    case XCB_CONFIGURE_NOTIFY:
        return configure(*reinterpret_cast<const xcb_configure_notify_event_t*>(ev), client);
    case XCB_CLIENT_MESSAGE:
        client_message(*reinterpret_cast<const xcb_client_message_event_t*>(ev), client);
        return true;
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(ev)->window == m_window)
            display_lost("another client destroyed the window");
        return false;
    case XCB_MOTION_NOTIFY: {
        const auto& m = *reinterpret_cast<const xcb_motion_notify_event_t*>(ev);
        InputEvent e;
        e.kind = InputEvent::Kind::MouseMove;
        e.pos = to_desktop(m.event_x, m.event_y);
        e.time = now();
        client.push_input(e);
        return true;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        m_last_time = reinterpret_cast<const xcb_button_press_event_t*>(ev)->time;
        return button(*reinterpret_cast<const xcb_button_press_event_t*>(ev), type == XCB_BUTTON_PRESS, client);
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        m_last_time = reinterpret_cast<const xcb_key_press_event_t*>(ev)->time;
        key(*reinterpret_cast<const xcb_key_press_event_t*>(ev), type == XCB_KEY_PRESS, client);
        return true;
    case XCB_SELECTION_REQUEST:
    case XCB_SELECTION_CLEAR:
    case XCB_SELECTION_NOTIFY:  // an answer that came after its wait
        m_clipboard->handle(ev);
        return false;
    default:
        m_keyboard->handle(ev);
        return false;
    }
}

void X11Host::expose(const Rect& r) {
    const bool first = !m_viewable;
    m_viewable = true;
    // The image still holds the last frame.
    if (m_shown_once) {
        m_image->put(m_window, m_gc, r);
        xcb_flush(m_c.get());
    }
    if (first) frame_shown();
}

bool X11Host::configure(const xcb_configure_notify_event_t& e, HostClient& client) {
    if (e.window != m_window) return false;
    // A window made larger than the desktop may be (by a window manager that ignores the largest
    // size, or another client) is sized back; until then the desktop, cut to the limit, fills it
    // from the top-left corner, which is where positions are counted from too.
    if (e.width > kMaxDesktopExtent || e.height > kMaxDesktopExtent) {
        const uint32_t size[] = {uint32_t(std::min<int>(e.width, kMaxDesktopExtent)),
                                 uint32_t(std::min<int>(e.height, kMaxDesktopExtent))};
        xcb_configure_window(m_c.get(), m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(m_c.get());
    }
    const int32_t width = std::min<int32_t>(e.width, kMaxDesktopExtent);
    const int32_t height = std::min<int32_t>(e.height, kMaxDesktopExtent);
    if (width == m_width && height == m_height) return false;
    m_width = width;
    m_height = height;
    if (!m_image->resize(m_width, m_height)) {
        // Memory, not the display, is what failed.
        std::fprintf(stderr, "%s: cannot make the pixels of a window of %dx%d on the display%s (%s)\n",
                     program_name(), int(m_width), int(m_height), display_name().c_str(), std::strerror(ENOMEM));
        std::fflush(stdout);
        std::_Exit(1);
    }
    client.resize_desktop(m_width, m_height);
    // The whole new scene: the image is fresh memory, black until written, so what the scene
    // might not cover stays black.
    client.present_now();
    m_image->put(m_window, m_gc, {0, 0, m_width, m_height});
    xcb_flush(m_c.get());
    m_shown_once = true;
    return true;
}

void X11Host::client_message(const xcb_client_message_event_t& m, HostClient& client) {
    if (m.type != m_atoms[WM_PROTOCOLS] || m.format != 32) return;
    if (m.data.data32[0] == m_atoms[WM_DELETE_WINDOW]) {
        client.close_all();
    } else if (m.data.data32[0] == m_atoms[NET_WM_PING]) {
        // Answered to the root window, so the window manager knows the program is alive.
        xcb_client_message_event_t pong = m;
        pong.window = m_screen->root;
        xcb_send_event(m_c.get(), 0, m_screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&pong));
        xcb_flush(m_c.get());
    }
}

bool X11Host::button(const xcb_button_press_event_t& b, bool down, HostClient& client) {
    uint8_t pm_button = 0;
    switch (b.detail) {
    case 1: pm_button = 1; break;
    case 3: pm_button = 2; break;
    case 2: pm_button = 3; break;
    default: return false;  // wheels and the rest
    }
    InputEvent ev;
    ev.kind = down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
    ev.pos = to_desktop(b.event_x, b.event_y);
    ev.button = pm_button;
    ev.time = now();
    client.push_input(ev);
    return true;
}

void X11Host::key(const xcb_key_press_event_t& k, bool down, HostClient& client) {
    const x11::Keyboard::Symbol s = m_keyboard->key(k.detail, k.state, down);
    const x11::KeyMeaning m = x11::translate_key(s.sym, k.detail, k.state, down);
    HeldKey& held = m_keys[k.detail];
    InputEvent ev;
    ev.scan = m.scan;
    ev.modifiers = m.modifiers;
    ev.time = now();
    if (!down) {
        ev.kind = InputEvent::Kind::KeyUp;
        ev.vk = held.down ? held.vk : m.vk;
        ev.ch = held.down ? held.ch : m.ch;
        held = {};
        client.push_input(ev);
        return;
    }
    ev.kind = InputEvent::Kind::KeyDown;
    ev.vk = m.vk;
    ev.ch = m.ch;
    // A key inside a compose sequence types nothing; the key that ends it types the result.
    if (s.compose == x11::Keyboard::Compose::Composed) ev.ch = s.ch;
    else if (s.compose == x11::Keyboard::Compose::Composing && ev.vk == 0) ev.ch = 0;
    ev.repeat = held.down;
    if (held.down) {
        // A repeat types what the first press typed.
        ev.ch = held.ch;
    }
    held = {ev.vk, ev.ch, true};
    client.push_input(ev);
}

}  // namespace

std::unique_ptr<Host> make_x11_host(const HostSettings& settings, std::string& error) {
    return X11Host::open(settings, error);
}

}  // namespace pm
