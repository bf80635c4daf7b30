// The X11 host: on an X server, spoken to directly through XCB, a window of its own for each
// top-level PM window (windows mode, the default), or the whole PM desktop in one window
// (PM_MODE=desktop).
//
// What it implements of the seam (host.h), beside the other hosts':
//   modes      windows (the default) and desktop
//   drags      handed to a window manager that offers _NET_WM_MOVERESIZE (begin_window_drag)
//   icons      every size the program gives (_NET_WM_ICON), once the first frame is shown
//   clipboard  the CLIPBOARD selection, UTF8_STRING or STRING (../xclipboard/x11_clipboard.cpp)
//   scale      device_scale from Xft.dpi and the screen's density
//   cursor     the pointer's own pixels as a RENDER cursor (x11_cursor.cpp); alarm: the bell
//
// Implementation notes:
// - Start-up asks only what the first frame needs, and asks it all at once: the extensions
//   (MIT-SHM, RENDER), the atoms and the desktop's settings are requested together and their
//   answers read when they are used, so the questions cost about one round trip between them.
//   The keyboard layout and the window's icon are loaded once the first frame is on the screen,
//   or at the first key, whichever comes first (see Keyboard). There is no X input method:
//   characters and compose sequences come from xkbcommon.
// - Windows mode: the PM desktop is the X screen, y up from its bottom edge, and the desktop
//   itself is never drawn. The record of each window, the reconcile of a scene and what the
//   window manager's reports mean are NativeWindows' (native_windows.h), shared with every
//   display host; this file holds the primitives it calls and turns X's events into reports. Each visible top-level surface of the scene gets an X window of its
//   size at its place; the surface's damaged rectangles go to it through one small staging
//   buffer (x11::Uploader), so no copy of a window's pixels is kept beside its surface, and an
//   Expose is answered by presenting the exposed windows again. A frame or dialog that shows
//   for the first time is made and mapped when the window system announces it, before it is
//   painted: a window manager takes some milliseconds to frame and map it, and the Expose that
//   lets its pixels in comes after that, so both happen while it is painted. The window manager is
//   asked for no decoration (the window system draws the frame); menus are override-redirect
//   pop-ups, and while one is shown the pointer is grabbed, so a press anywhere on the screen
//   comes to the menu and closes it; a dialog is transient for its owner's window and modal for
//   it. Pointer positions are the event's root position, so they need no window's place and
//   stay right while a window moves under the pointer. What the window manager does to a
//   window (moves it, closes it, focuses it, iconifies, maximises or restores it) goes to the
//   window system as the same act would inside PM; the echoes of our own moves are told from
//   the user's by the positions we asked for. A pointer drag of a frame's title bar or border
//   is handed to a window manager that offers _NET_WM_MOVERESIZE (begin_window_drag), and what
//   it then does to the window comes back as moves and sizes. A window that another client
//   destroys is a close request for its PM window. A ConfigureNotify that was sent
//   (SendEvent) gives a window's place, never its size. Once the first frame is shown, the window
//   manager's own window (the owner of WM_Sn) is watched, and a new one's MANAGER message heard:
//   when it goes, and when a window comes back to the root from a frame, the server says where
//   each window is (NativeWindows::window_manager_gone, released_by_window_manager). All
//   windows are one group, led by an unmapped window of ours that also holds the clipboard.
// - Desktop mode: the scene is flattened straight into the window's image by compose_scene, as
//   every host composes (each damaged pixel copied once, from the topmost surface that holds it,
//   in the server's byte order), so the only desktop-sized memory is
//   the image the server reads. The image is shared memory for a local server and goes over the
//   connection otherwise (see WindowImage). Only the damaged rectangles are copied and put. The
//   image keeps the last frame, so an Expose is answered from it without asking the window
//   system.
// - The desktop is bottom-up (row y is PM's y); the window is top-down. Desktop row y is window
//   row height-1-y, and a pointer at window row r is desktop row height-1-r.
// - Size and scale: the desktop is 1024x768 logical pixels times the device scale, or
//   PM_DESKTOP=WxH real pixels (as for the headless host), never larger than the screen's work
//   area; the window system lays everything out in real pixels. The scale is device_scale's
//   (settings.h), the rule of every host, from Xft.dpi in the X resource database and the
//   screen's density; the server is asked for them only when PM_SCALE and GDK_SCALE say
//   nothing. Resizing the host window resizes the desktop, never beyond the screen (a larger
//   window is sized back); a ConfigureNotify that another client sent (SendEvent) says nothing
//   of the size.
// - Clipboard: the CLIPBOARD selection (../xclipboard/x11_clipboard.cpp), taken and asked with the time of
//   the user's last key or button; the alarm is the server's bell.
// - The window is a good citizen of the window manager: its name and class are the program's,
//   it carries its process id and machine, the program's icon (set_icon), a minimum size and a
//   centred place, and takes part in WM_DELETE_WINDOW and _NET_WM_PING.
// - Synchronised resizes (EWMH's _NET_WM_SYNC_REQUEST, when the server has SYNC): each window
//   the window manager sizes names a counter of ours. A request's value is remembered, and set
//   once the ConfigureNotify that follows has been handled and the program has gone idle: wait()
//   is entered only when everything is drawn and presented, and the counter goes after the puts
//   on the connection, so by the time the window manager sees it the server has run them. A
//   window manager that sizes a window step by step waits for each step to be drawn rather than
//   piling sizes on a program that is still drawing.
// - Mouse: X's buttons 1, 3 and 2 (left, right, middle) are PM's buttons 1, 2 and 3. While a
//   button is held X grabs the pointer for the window by itself, so the release arrives even
//   outside the window, at its true position.
// - Keys: see x11_keyboard.cpp, and ../xkb/ for the layout and the translation. Held keys
//   repeat as presses (XKB's detectable auto-repeat); a press of a key that is already down is
//   a repeat. A key-up carries the virtual key and character of its key-down.
// - Closing the host window is a close request to every top-level window (in windows mode, to
//   that window's). A lost connection, an X error on our own requests, or the desktop window
//   destroyed by another client ends the process with one line on stderr and status 1. In
//   windows mode the group's hidden leader, which holds the clipboard, is only made again when
//   another client destroys it: a copy meanwhile finds no clipboard (the alarm), the next works.
//   At the end, what the program still holds on the clipboard is handed to a clipboard manager
//   that runs (../xclipboard/x11_clipboard.cpp), after its windows are gone.
// - wait() blocks in xcb_wait_for_event, which sleeps on the connection: an idle program uses no
//   CPU. While a clipboard read is pending it sleeps no longer than its owner has to answer. A present returns once the server has run its puts (one round trip).
//   PM_EXIT_AFTER_FIRST_FRAME=1 posts a quit once the first frame has reached the screen: the
//   window is viewable (its first Expose), the frame is put, and the server has run the put.
#include <poll.h>
#include <sys/eventfd.h>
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
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <pm/pmwin.h>

#include "pm/base/latin1.h"
#include "pm/base/limits.h"
#include "pm/host/ewmh.h"
#include "pm/host/host.h"
#include "pm/host/messages.h"
#include "pm/host/host_state.h"
#include "pm/host/native_windows.h"
#include "pm/host/scene.h"
#include "pm/host/settings.h"
#include "pm/host/xclipboard/x11_clipboard.h"
#include "pm/host/x11/x11_cursor.h"
#include "pm/host/x11/x11_image.h"
#include "pm/host/x11/x11_keyboard.h"
#include "pm/host/xkb/xkb_keys.h"

namespace pm {

namespace {

constexpr int32_t k_min_window_width = 160;
constexpr int32_t k_min_window_height = 120;

// The core protocol's error names, by code.
const char* error_name(uint8_t code) {
    static const char* const names[] = {"",          "BadRequest", "BadValue",  "BadWindow",   "BadPixmap",
                                        "BadAtom",   "BadCursor",  "BadFont",   "BadMatch",    "BadDrawable",
                                        "BadAccess", "BadAlloc",   "BadColor",  "BadGC",       "BadIDChoice",
                                        "BadName",   "BadLength",  "BadImplementation"};
    return code < std::size(names) && code > 0 ? names[code] : nullptr;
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
    WM_STATE,
    WM_CHANGE_STATE,
    WM_CLIENT_LEADER,
    NET_WM_STATE,
    NET_WM_STATE_MODAL,
    NET_WM_STATE_SKIP_TASKBAR,
    NET_WM_STATE_MAXIMIZED_VERT,
    NET_WM_STATE_MAXIMIZED_HORZ,
    NET_WM_WINDOW_TYPE_DIALOG,
    NET_WM_WINDOW_TYPE_POPUP_MENU,
    NET_ACTIVE_WINDOW,
    NET_SUPPORTING_WM_CHECK,
    MOTIF_WM_HINTS,
    NET_SUPPORTED,
    NET_WM_MOVERESIZE,
    WM_TAKE_FOCUS,
    NET_WM_USER_TIME,
    NET_WM_USER_TIME_WINDOW,
    NET_WM_SYNC_REQUEST,
    NET_WM_SYNC_REQUEST_COUNTER,
    MANAGER,
    ATOM_COUNT
};
constexpr const char* k_atom_names[ATOM_COUNT] = {
    "WM_PROTOCOLS",  "WM_DELETE_WINDOW",   "_NET_WM_PING",        "_NET_WM_PID",
    "_NET_WM_NAME",  "_NET_WM_ICON_NAME",  "_NET_WM_ICON",        "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WORKAREA", "UTF8_STRING",
    "WM_STATE", "WM_CHANGE_STATE", "WM_CLIENT_LEADER", "_NET_WM_STATE", "_NET_WM_STATE_MODAL",
    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTING_WM_CHECK", "_MOTIF_WM_HINTS", "_NET_SUPPORTED", "_NET_WM_MOVERESIZE",
    "WM_TAKE_FOCUS", "_NET_WM_USER_TIME", "_NET_WM_USER_TIME_WINDOW",
    "_NET_WM_SYNC_REQUEST", "_NET_WM_SYNC_REQUEST_COUNTER", "MANAGER"};

// ICCCM's window states (WM_STATE, WM_CHANGE_STATE).
constexpr uint32_t k_normal_state = 1;
constexpr uint32_t k_iconic_state = 3;

// The size of the X window that shows a desktop rectangle: at least a pixel, at most the
// desktop's limit.
int32_t native_extent(int32_t e) {
    return std::clamp(e, 1, int32_t(kMaxDesktopExtent));
}

// A window's part in the window manager's synchronised resizes (EWMH's _NET_WM_SYNC_REQUEST):
// the counter it names in _NET_WM_SYNC_REQUEST_COUNTER, and the value the window manager last
// asked it to reach once the window is drawn at the size that follows.
struct SyncCounter {
    xcb_sync_counter_t counter = XCB_NONE;
    bool asked = false;       // a value waits to be set
    bool configured = false;  // the ConfigureNotify after the request has been handled
    uint64_t value = 0;
};

// Windows mode: the X window of one top-level PM window.
struct X11Window final : NativeHandle {
    xcb_window_t xid = XCB_NONE;
    xcb_window_t parent = XCB_NONE;  // the root until a window manager reparents it
    SyncCounter sync;                // none for a menu, which no window manager sizes
};

xcb_window_t xid_of(const NativeWindow& n) {
    return n.handle ? n.as<X11Window>().xid : XCB_NONE;
}

class X11Host final : public Host, private NativeWindowHost {
public:
    X11Host() = default;
    ~X11Host() override;
    static std::unique_ptr<Host> open(const HostSettings& settings, std::string& error);

    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    int32_t scale() const override { return m_scale; }
    void present(const Scene& scene) override;
    void announce(const Scene& scene) override;
    void wait(HostClient& client) override;
    void poll(HostClient& client) override;
    uint32_t now() override;
    void set_pointer(uint32_t key, const PointerImage* image) override;
    void set_icon(std::span<const PointerImage> sizes) override;
    HostMode mode() const override { return m_windows_mode ? HostMode::Windows : HostMode::Desktop; }
    Rect work_area() const override { return m_windows_mode ? m_work_area : Host::work_area(); }
    bool begin_window_drag(uint32_t id, uint8_t edges, Point pos) override;
    std::optional<std::string> clipboard_text() override;
    bool clipboard_pending() const override { return m_clipboard->pending(); }
    bool set_clipboard_text(const std::string& text) override;
    void alarm() override;
    Point screen_origin() const override { return m_windows_mode ? Point{} : m_origin; }
    bool enable_wake() override;
    void wake() override;

private:
    // Asks the server what both modes need and opens the keyboard, the pointers and the
    // clipboard; then one of the next two. The usable area is in X's coordinates.
    bool start(const HostSettings& settings, Rect& usable, std::string& error);
    // desktop_w and desktop_h are real pixels, or 0 for the default size at the scale.
    bool open_window(const Rect& usable, int32_t desktop_w, int32_t desktop_h, std::string& error);
    bool open_screen(const Rect& usable, std::string& error);
    bool finish_start(xcb_window_t clipboard_window, std::string& error);
    // Windows mode: the group's leader, made at the start and again when another client
    // destroys it.
    void make_leader();
    // A key or button press: the user's act, and its time for the window manager.
    void user_acted(xcb_timestamp_t time);
    void leader_destroyed();
    bool find_visual(std::string& error);
    int32_t scale_from_desktop(const HostSettings& settings, xcb_get_property_cookie_t resources);
    Rect work_area(xcb_get_property_cookie_t cookie) const;
    void set_properties();
    // What every window of ours says of the program: class, protocols, process and machine;
    // sync: a counter the window manager's resizes wait on.
    void set_identity(xcb_window_t window, const SyncCounter* sync = nullptr);
    // Makes the counter of a window the window manager sizes (when the server has SYNC).
    void make_counter(SyncCounter& sync);
    void destroy_counter(SyncCounter& sync);
    // The window of ours whose counter it is (desktop mode: the one window), or null.
    SyncCounter* sync_of(xcb_window_t window);
    // The program is idle and all it drew is on the server: every window that has handled the
    // configure its window manager asked a counter value for says it is drawn.
    void answer_syncs();
    void set_name(xcb_window_t window, std::string_view name);
    std::string shown_title(const NativeWindow& n) const;
    void show_icon();
    void after_first_frame();
    // Handles one event; true when it gave the client something to do.
    bool handle(xcb_generic_event_t* ev, HostClient& client);
    bool drain(HostClient& client);
    // The next event; null when a pending clipboard read's owner let its time pass first, or
    // when wake() came first (woken; only once enable_wake() made m_wake_fd).
    xcb_generic_event_t* next_event(bool& woken);
    bool take_pending_quit(HostClient& client);
    void error(const xcb_generic_error_t& e);
    void key(const xcb_key_press_event_t& k, bool down, HostClient& client);
    bool button(const xcb_button_press_event_t& b, bool down, HostClient& client);
    bool configure(const xcb_configure_notify_event_t& c, HostClient& client);
    // Desktop mode: the largest the window and its desktop are made, the screen's size (and
    // never beyond the desktop's limit).
    int32_t largest_width() const { return std::min<int32_t>(m_screen->width_in_pixels, kMaxDesktopExtent); }
    int32_t largest_height() const { return std::min<int32_t>(m_screen->height_in_pixels, kMaxDesktopExtent); }
    bool client_message(const xcb_client_message_event_t& m, HostClient& client);
    void expose(xcb_window_t window, const Rect& r);
    void compose(const Scene& scene, const Rect& r);
    void frame_shown();
    void check_connection();
    Point to_desktop(int32_t x, int32_t y) const { return {x, m_height - 1 - y}; }

    // Windows mode: the primitives of NativeWindows, then what the window manager reports.
    bool create_window(NativeWindow& n) override;
    void destroy_window(NativeWindow& n) override;
    void set_title(NativeWindow& n) override;
    void set_min_size(NativeWindow& n) override { set_size_hints(n); }
    void set_size_hints(const NativeWindow& n);
    void set_owner(NativeWindow& n, const NativeWindow* owner) override;
    void place_window(NativeWindow& n, const Rect& to, bool moved, bool sized) override;
    void upload(NativeWindow& n, const SceneSurface& s, std::span<const Rect> rects) override;
    void show_window(NativeWindow& n) override;
    void hide_window(NativeWindow& n) override;
    void minimize_window(NativeWindow& n) override;
    void restore_window(NativeWindow& n) override;
    void unmaximize_window(NativeWindow& n) override;
    void raise_window(NativeWindow& n) override;
    bool window_manager_running() override;
    std::optional<Rect> real_rect(NativeWindow& n) override;
    bool keyboard_free() override;
    std::optional<bool> really_mapped(NativeWindow& n) override;
    // WM_Sn, interned once.
    xcb_atom_t wm_selection();
    // The window manager's EWMH check window, when it names one that exists; none otherwise.
    xcb_window_t ewmh_check_window();
    // The window manager's own window: the owner of WM_Sn, else its EWMH check window; none
    // when no window manager runs.
    xcb_window_t window_manager_window();
    // Watches the window manager that owns the screen now, if any: its window's destruction is
    // asked for (it goes with the window manager, however that ends), and the root's MANAGER
    // message of one that takes the screen later.
    void watch_window_manager();
    bool window_manager_gone(HostClient& client);
    void focus_window(NativeWindow& n) override;
    bool hand_drag(NativeWindow& n, uint8_t edges, Point pos) override;
    void present_windows(const Scene& scene);
    NativeWindow* native_of(xcb_window_t xid);
    void set_native_properties(NativeWindow& n);
    void ask_window_manager(xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data);
    void grab_for_menus(bool menu_shown);
    void sync_images();
    bool native_configure(NativeWindow& n, const xcb_configure_notify_event_t& e, HostClient& client);
    bool native_property(NativeWindow& n, xcb_atom_t atom, HostClient& client);
    // The window manager's _NET_WM_STATE of the window says maximised both ways.
    bool holds_maximized(const NativeWindow& n);
    bool forget_destroyed(xcb_window_t xid, HostClient& client);
    bool focus(const xcb_generic_event_t* ev, bool in, HostClient& client);
    bool pointer(xcb_window_t event, int16_t root_x, int16_t root_y, uint16_t state, InputEvent& e);

    std::unique_ptr<xcb_connection_t, ConnectionDeleter> m_c;
    xcb_screen_t* m_screen = nullptr;
    xcb_visualid_t m_visual = 0;
    xcb_colormap_t m_colormap = XCB_NONE;  // ours, when the root's visual is not the one we use
    bool m_swap = false;
    std::array<xcb_atom_t, ATOM_COUNT> m_atoms{};
    uint8_t m_shm_opcode = 0;
    uint8_t m_render_opcode = 0;
    xcb_sync_initialize_cookie_t m_sync_init{};  // asked at the start, read at the first counter
    bool m_sync_asked = false;
    bool m_sync_ok = false;  // the server has SYNC 3.0 or later
    SyncCounter m_sync;      // desktop mode: the window's
    xcb_window_t m_window = XCB_NONE;
    Point m_origin;         // desktop mode: the window's top-left corner on the screen
    int m_wake_fd = -1;     // an eventfd that wake() writes, polled with the connection
    xcb_gcontext_t m_gc = XCB_NONE;
    std::unique_ptr<x11::WindowImage> m_image;
    std::unique_ptr<x11::Cursors> m_cursors;
    std::unique_ptr<x11::Keyboard> m_keyboard;
    std::unique_ptr<x11::Clipboard> m_clipboard;
    xcb_timestamp_t m_last_time = XCB_CURRENT_TIME;  // of the last key or button: the user's act
    int32_t m_width = 0;  // desktop, in real pixels: the window's size
    int32_t m_height = 0;
    int32_t m_scale = 1;
    bool m_shown_once = false;     // a frame has been put
    bool m_viewable = false;       // the window has had its first Expose
    bool m_first_frame_done = false;
    bool m_exit_after_first_frame = false;
    PendingQuit m_quit;
    bool m_ending = false;  // the quit after the first frame is on its way
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    HeldKeys m_keys;
    std::vector<Rect> m_puts;
    std::vector<uint32_t> m_icon;  // _NET_WM_ICON's value, set once the first frame is shown
    x11::WindowImage::Transport m_transport = x11::WindowImage::Transport::Put;
    xcb_cursor_t m_cursor = XCB_NONE;  // the pointer shape of every window of ours

    // Windows mode.
    bool m_windows_mode = false;
    Rect m_work_area;                  // desktop coordinates
    xcb_window_t m_leader = XCB_NONE;  // the group's leader and the clipboard's window
    // Where _NET_WM_USER_TIME is kept for every window (_NET_WM_USER_TIME_WINDOW), so that the
    // window manager hears of each user's act without the windows' own properties changing.
    xcb_window_t m_user_time = XCB_NONE;
    int m_screen_number = 0;
    xcb_atom_t m_wm_selection = XCB_NONE;  // WM_Sn: the window manager of our screen owns it
    xcb_window_t m_wm_owner = XCB_NONE;    // its window, watched; none when no one owns it
    bool m_wm_owner_gone = false;          // it was gone before the watch began
    NativeWindows m_windows{*this};
    std::unique_ptr<x11::Uploader> m_uploader;
    bool m_repaint = false;            // an Expose asks for the windows to be presented again
    std::vector<xcb_window_t> m_gone;  // windows of ours that no longer exist on the server
    bool m_grabbed = false;            // the pointer, for a menu
    Point m_last_pos{INT32_MIN, INT32_MIN};
};

X11Host::~X11Host() {
    if (!m_c) return;
    if (m_grabbed) xcb_ungrab_pointer(m_c.get(), XCB_CURRENT_TIME);
    // The windows go at once; the clipboard's window stays while a clipboard manager takes a
    // copy of what we hold (bounded, see Clipboard::hand_over).
    m_windows.destroy_all();
    if (m_window) xcb_unmap_window(m_c.get(), m_window);
    if (m_clipboard) m_clipboard->hand_over(m_last_time);
    m_clipboard.reset();
    m_cursors.reset();
    m_image.reset();
    destroy_counter(m_sync);
    if (m_gc) xcb_free_gc(m_c.get(), m_gc);
    if (m_window) xcb_destroy_window(m_c.get(), m_window);
    if (m_leader) xcb_destroy_window(m_c.get(), m_leader);
    if (m_colormap) xcb_free_colormap(m_c.get(), m_colormap);
    xcb_flush(m_c.get());
    if (m_wake_fd >= 0) ::close(m_wake_fd);
}

uint32_t X11Host::now() {
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count());
}

std::unique_ptr<Host> X11Host::open(const HostSettings& settings, std::string& error) {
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
    host->m_screen_number = screen_number;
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
    Rect usable;
    if (!host->start(settings, usable, error)) return nullptr;
    host->m_windows_mode = !settings.desktop_mode;
    if (host->m_windows_mode ? !host->open_screen(usable, error)
                             : !host->open_window(usable, desktop_w, desktop_h, error))
        return nullptr;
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

int32_t X11Host::scale_from_desktop(const HostSettings& settings, xcb_get_property_cookie_t resources) {
    if (!needs_density(settings)) return device_scale(settings, 0, 0);
    double desktop_dpi = 0;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(m_c.get(), resources, nullptr));
    if (r && r->format == 8)
        desktop_dpi = xft_dpi(std::string_view(static_cast<const char*>(xcb_get_property_value(r.get())),
                                               size_t(xcb_get_property_value_length(r.get()))));
    const double screen_dpi = m_screen->width_in_millimeters > 0
                                  ? m_screen->width_in_pixels * 25.4 / m_screen->width_in_millimeters
                                  : 0;
    return device_scale(settings, desktop_dpi, screen_dpi);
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

bool X11Host::start(const HostSettings& settings, Rect& usable, std::string& error) {
    xcb_connection_t* c = m_c.get();
    // Every question of the start, at once.
    xcb_prefetch_extension_data(c, &xcb_shm_id);
    xcb_prefetch_extension_data(c, &xcb_render_id);
    xcb_prefetch_extension_data(c, &xcb_sync_id);
    std::array<xcb_intern_atom_cookie_t, ATOM_COUNT> atom_cookies;
    for (size_t i = 0; i < ATOM_COUNT; ++i)
        atom_cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(k_atom_names[i])), k_atom_names[i]);
    xcb_get_property_cookie_t resources{};
    if (needs_density(settings))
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
    m_scale = scale_from_desktop(settings, resources);
    usable = work_area(workarea);

    // Shared memory needs a server on this machine: the connection must be a local socket,
    // over which the segment's descriptor is passed.
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const bool local = getsockname(xcb_get_file_descriptor(c), reinterpret_cast<sockaddr*>(&addr), &len) == 0 &&
                       addr.ss_family == AF_UNIX;
    if (shm && shm->present && local) {
        Reply<xcb_shm_query_version_reply_t> v(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
        if (v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 2))) {
            m_transport = x11::WindowImage::Transport::Shm;
            m_shm_opcode = shm->major_opcode;
        }
    }
    if (m_transport == x11::WindowImage::Transport::Put) xcb_prefetch_maximum_request_length(c);
    if (const xcb_query_extension_reply_t* render = xcb_get_extension_data(c, &xcb_render_id); render && render->present)
        m_render_opcode = render->major_opcode;
    // SYNC's counters for the window manager's resizes; its version is read when the first
    // window is made, so the start waits for nothing more.
    if (const xcb_query_extension_reply_t* sync = xcb_get_extension_data(c, &xcb_sync_id); sync && sync->present) {
        m_sync_init = xcb_sync_initialize(c, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION);
        m_sync_asked = true;
    }
    m_cursors = std::make_unique<x11::Cursors>(c, m_screen->root, m_swap);
    m_cursors->ask();
    m_keyboard = std::make_unique<x11::Keyboard>(c, settings.locale);
    return true;
}

bool X11Host::finish_start(xcb_window_t clipboard_window, std::string& error) {
    xcb_connection_t* c = m_c.get();
    m_clipboard = std::make_unique<x11::Clipboard>(c, clipboard_window);
    xcb_flush(c);
    if (xcb_connection_has_error(c)) {
        error = std::string(program_name()) + ": cannot open a window on the display" + display_name() +
                " (it closed the connection)";
        return false;
    }
    return true;
}

bool X11Host::open_window(const Rect& usable, int32_t desktop_w, int32_t desktop_h, std::string& error) {
    xcb_connection_t* c = m_c.get();
    const int32_t want_w = desktop_w > 0 ? desktop_w : kDefaultDesktopWidth * m_scale;
    const int32_t want_h = desktop_h > 0 ? desktop_h : kDefaultDesktopHeight * m_scale;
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
    m_origin = {x, y};
    xcb_create_window(c, 24, m_window, m_screen->root, int16_t(x), int16_t(y), uint16_t(m_width), uint16_t(m_height),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_visual, mask, values.data());
    make_counter(m_sync);
    set_properties();
    m_gc = xcb_generate_id(c);
    xcb_create_gc(c, m_gc, m_window, 0, nullptr);
    xcb_map_window(c, m_window);
    m_image = std::make_unique<x11::WindowImage>(c, m_transport, m_swap);
    if (!m_image->resize(m_width, m_height)) {
        error = std::string(program_name()) + ": no memory for a window of " + std::to_string(m_width) + "x" +
                std::to_string(m_height);
        return false;
    }
    return finish_start(m_window, error);
}

bool X11Host::open_screen(const Rect& usable, std::string& error) {
    xcb_connection_t* c = m_c.get();
    // The desktop is the screen; the work area turns from X's rows, counted down from the top,
    // into the desktop's, counted up from the bottom.
    m_width = std::min<int32_t>(m_screen->width_in_pixels, kMaxDesktopExtent);
    m_height = std::min<int32_t>(m_screen->height_in_pixels, kMaxDesktopExtent);
    const int32_t h = m_screen->height_in_pixels;
    m_work_area = Rect{usable.x0, h - usable.y1, usable.x1, h - usable.y0}.intersect({0, 0, m_width, m_height});
    if (m_work_area.empty()) m_work_area = {0, 0, m_width, m_height};
    if (m_visual != m_screen->root_visual) {
        m_colormap = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, m_colormap, m_screen->root, m_visual);
    }
    make_leader();
    m_uploader = std::make_unique<x11::Uploader>(c, m_transport, m_swap);
    return finish_start(m_leader, error);
}

void X11Host::make_leader() {
    // The group's leader: never shown, it names the program to the window manager and session
    // and holds the clipboard. Its destruction is heard (StructureNotify), so that another one
    // can take its place.
    xcb_connection_t* c = m_c.get();
    m_leader = xcb_generate_id(c);
    const uint32_t leader_events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_leader, m_screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &leader_events);
    set_identity(m_leader);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_leader, m_atoms[WM_CLIENT_LEADER], XCB_ATOM_WINDOW, 32, 1, &m_leader);
    if (m_user_time == XCB_NONE) {
        m_user_time = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_user_time, m_screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
}

void X11Host::user_acted(xcb_timestamp_t time) {
    // A press is the user's act (focus-stealing prevention compares these times); releases and
    // moves are not.
    m_last_time = time;
    if (m_user_time != XCB_NONE && time != XCB_CURRENT_TIME)
        xcb_change_property(m_c.get(), XCB_PROP_MODE_REPLACE, m_user_time, m_atoms[NET_WM_USER_TIME], XCB_ATOM_CARDINAL,
                            32, 1, &time);
}

void X11Host::leader_destroyed() {
    // Another client destroyed it: the clipboard went with it (the server gives up a selection
    // whose owner is destroyed). A new leader takes its place and the clipboard's; our windows
    // name the new one as their client leader and, in WM_HINTS, as their group (the rest of
    // their hints as they stand: only the group is changed).
    xcb_connection_t* c = m_c.get();
    m_gone.push_back(m_leader);
    make_leader();
    m_clipboard->set_window(m_leader);
    std::vector<std::pair<xcb_window_t, xcb_get_property_cookie_t>> hints;
    for (const auto& w : m_windows.windows()) {
        const xcb_window_t xid = xid_of(*w);
        if (!xid) continue;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xid, m_atoms[WM_CLIENT_LEADER], XCB_ATOM_WINDOW, 32, 1, &m_leader);
        hints.emplace_back(xid, xcb_get_property(c, 0, xid, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9));
    }
    for (const auto& [xid, cookie] : hints) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr);
        uint32_t h[9] = {};
        if (r && r->format == 32 && r->type == XCB_ATOM_WM_HINTS) {
            const int n = std::min(xcb_get_property_value_length(r) / 4, 9);
            std::memcpy(h, xcb_get_property_value(r), size_t(std::max(n, 0)) * 4);
        }
        free(r);
        h[0] |= 1u << 6;   // WindowGroupHint
        h[8] = m_leader;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, h);
    }
    xcb_flush(c);
}

void X11Host::make_counter(SyncCounter& sync) {
    if (m_sync_asked) {
        m_sync_asked = false;
        Reply<xcb_sync_initialize_reply_t> v(xcb_sync_initialize_reply(m_c.get(), m_sync_init, nullptr));
        m_sync_ok = v && v->major_version >= 3;
    }
    if (!m_sync_ok || sync.counter != XCB_NONE) return;
    sync.counter = xcb_generate_id(m_c.get());
    xcb_sync_create_counter(m_c.get(), sync.counter, xcb_sync_int64_t{0, 0});
}

void X11Host::destroy_counter(SyncCounter& sync) {
    if (sync.counter == XCB_NONE) return;
    xcb_sync_destroy_counter(m_c.get(), sync.counter);
    sync = SyncCounter{};
}

SyncCounter* X11Host::sync_of(xcb_window_t window) {
    if (!m_windows_mode) return window == m_window && m_sync.counter ? &m_sync : nullptr;
    NativeWindow* n = native_of(window);
    return n && n->as<X11Window>().sync.counter ? &n->as<X11Window>().sync : nullptr;
}

void X11Host::answer_syncs() {
    // The counter goes after the puts on the same connection, so the server has run them by
    // the time the window manager sees the value (EWMH: set once the ConfigureNotify that
    // followed the request is handled and the window redrawn).
    bool set = false;
    auto answer = [&](SyncCounter& s) {
        if (!s.asked || !s.configured) return;
        s.asked = s.configured = false;
        xcb_sync_set_counter(m_c.get(), s.counter, xcb_sync_int64_t{int32_t(s.value >> 32), uint32_t(s.value)});
        set = true;
    };
    if (m_sync.counter) answer(m_sync);
    for (const auto& n : m_windows.windows())
        if (n->handle && n->as<X11Window>().sync.counter) answer(n->as<X11Window>().sync);
    if (set) xcb_flush(m_c.get());
}

void X11Host::set_identity(xcb_window_t window, const SyncCounter* sync) {
    xcb_connection_t* c = m_c.get();
    auto set = [&](xcb_atom_t property, xcb_atom_t type, uint8_t format, uint32_t count, const void* data) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, format, count, data);
    };
    // Instance and class: both the program's name, which is what its desktop entry names.
    const std::string name = program_name();
    const std::string wm_class = name + '\0' + name + '\0';
    set(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(wm_class.size()), wm_class.data());
    // WM_TAKE_FOCUS with the input hint: the window manager offers the focus and the program
    // takes it with the window manager's time (ICCCM's locally active model).
    // _NET_WM_SYNC_REQUEST with a counter: the window manager's interactive resizes wait for
    // each size to be drawn before the next.
    const bool synced = sync && sync->counter != XCB_NONE;
    const xcb_atom_t protocols[] = {m_atoms[WM_DELETE_WINDOW], m_atoms[NET_WM_PING], m_atoms[WM_TAKE_FOCUS],
                                    m_atoms[NET_WM_SYNC_REQUEST]};
    set(m_atoms[WM_PROTOCOLS], XCB_ATOM_ATOM, 32, synced ? 4 : 3, protocols);
    if (synced) set(m_atoms[NET_WM_SYNC_REQUEST_COUNTER], XCB_ATOM_CARDINAL, 32, 1, &sync->counter);
    if (m_user_time != XCB_NONE && window != m_leader)
        set(m_atoms[NET_WM_USER_TIME_WINDOW], XCB_ATOM_WINDOW, 32, 1, &m_user_time);
    const uint32_t pid = uint32_t(getpid());
    set(m_atoms[NET_WM_PID], XCB_ATOM_CARDINAL, 32, 1, &pid);
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0)
        set(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, uint32_t(std::strlen(host)), host);
}

void X11Host::set_name(xcb_window_t window, std::string_view name) {
    // name is in the window system's Latin-1, which is what ICCCM's STRING is: WM_NAME takes it
    // as it stands, and _NET_WM_NAME its UTF-8.
    xcb_connection_t* c = m_c.get();
    const auto n = uint32_t(name.size());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, n, name.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8, n, name.data());
    const std::string utf8 = utf8_of_latin1(name);
    const auto u = uint32_t(utf8.size());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, m_atoms[NET_WM_NAME], m_atoms[UTF8_STRING], 8, u, utf8.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, m_atoms[NET_WM_ICON_NAME], m_atoms[UTF8_STRING], 8, u,
                        utf8.data());
}

std::string X11Host::shown_title(const NativeWindow& n) const {
    // A dialog without a title of its own is named after its owner, so that a task bar or a
    // window switcher shows what it belongs to rather than a blank.
    if (!n.title.empty() || n.kind != SurfaceKind::Dialog || !n.owner) return n.title;
    for (const auto& w : m_windows.windows())
        if (w->id == n.owner) return w->title;
    return n.title;
}

void X11Host::set_properties() {
    xcb_connection_t* c = m_c.get();
    auto set = [&](xcb_atom_t property, xcb_atom_t type, uint8_t format, uint32_t count, const void* data) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, property, type, format, count, data);
    };
    set_name(m_window, latin1_of_utf8(program_name()));
    set_identity(m_window, &m_sync);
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
    size_hints[7] = uint32_t(largest_width());
    size_hints[8] = uint32_t(largest_height());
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
    auto show = [&](xcb_window_t w) {
        xcb_change_property(m_c.get(), XCB_PROP_MODE_REPLACE, w, m_atoms[NET_WM_ICON], XCB_ATOM_CARDINAL, 32,
                            uint32_t(m_icon.size()), m_icon.data());
    };
    if (m_window) show(m_window);
    for (const auto& n : m_windows.windows())
        if (n->kind != SurfaceKind::Menu) show(xid_of(*n));
    xcb_flush(m_c.get());
}

void X11Host::after_first_frame() {
    // What the first frame did not need: the keyboard, and the icon that task bars show.
    if (m_first_frame_done) return;
    m_first_frame_done = true;
    m_keyboard->open();
    show_icon();
    if (m_windows_mode) watch_window_manager();
    xcb_flush(m_c.get());
}

std::optional<std::string> X11Host::clipboard_text() {
    std::optional<std::string> text = m_clipboard->text(m_last_time);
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
    m_cursor = m_cursors->get(key, image);
    if (m_window) xcb_change_window_attributes(m_c.get(), m_window, XCB_CW_CURSOR, &m_cursor);
    for (const auto& n : m_windows.windows())
        xcb_change_window_attributes(m_c.get(), xid_of(*n), XCB_CW_CURSOR, &m_cursor);
}

void X11Host::check_connection() {
    if (xcb_connection_has_error(m_c.get())) display_lost("the X server closed the connection");
}

void X11Host::compose(const Scene& scene, const Rect& r) {
    // Straight into the window's image, as the server reads it.
    compose_scene(scene, r.intersect(m_image->held(scene.height)), m_image->rows(scene.height));
}

void X11Host::present(const Scene& scene) {
    if (m_windows_mode) {
        present_windows(scene);
        return;
    }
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

void X11Host::announce(const Scene& scene) {
    // A window manager takes some milliseconds to frame and map a new window (and the Expose
    // that lets its pixels in comes after): it does so while the window system paints it.
    if (!m_windows_mode) return;
    m_windows.announce(scene);
    xcb_flush(m_c.get());
}

void X11Host::frame_shown() {
    // The first frame is on the screen once the window is viewable and the server has run the
    // put that drew it.
    if (!m_exit_after_first_frame || !m_shown_once || !m_viewable) return;
    m_exit_after_first_frame = false;
    if (m_image) m_image->wait_until_read();
    sync_images();
    m_quit.post();
    m_ending = true;
}

// ---- Windows mode: the primitives of NativeWindows ----

NativeWindow* X11Host::native_of(xcb_window_t xid) {
    if (!xid) return nullptr;
    return m_windows.find_if([xid](const NativeWindow& w) { return xid_of(w) == xid; });
}

bool X11Host::create_window(NativeWindow& n) {
    xcb_connection_t* c = m_c.get();
    auto handle = std::make_unique<X11Window>();
    handle->parent = m_screen->root;
    // As the desktop's window: no background, and the event mask of a window that takes input;
    // a menu is override-redirect (the window manager neither decorates, places nor focuses it).
    const bool popup = n.kind == SurfaceKind::Menu;
    uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_EVENT_MASK;
    std::vector<uint32_t> values = {
        XCB_BACK_PIXMAP_NONE, 0, XCB_GRAVITY_NORTH_WEST};
    if (popup) {
        mask |= XCB_CW_OVERRIDE_REDIRECT;
        values.push_back(1);
    }
    values.push_back(XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
                     XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                     XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE);
    if (m_colormap) {
        mask |= XCB_CW_COLORMAP;
        values.push_back(m_colormap);
    }
    if (m_cursor) {
        mask |= XCB_CW_CURSOR;
        values.push_back(m_cursor);
    }
    handle->xid = xcb_generate_id(c);
    const int32_t w = native_extent(n.rect.width()), h = native_extent(n.rect.height());
    xcb_create_window(c, 24, handle->xid, m_screen->root, int16_t(std::clamp(n.rect.x0, -32768, 32767)),
                      int16_t(std::clamp(m_height - n.rect.y1, -32768, 32767)), uint16_t(w), uint16_t(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_visual, mask, values.data());
    if (!m_gc) {
        m_gc = xcb_generate_id(c);
        xcb_create_gc(c, m_gc, handle->xid, 0, nullptr);
    }
    n.handle = std::move(handle);
    set_native_properties(n);
    return true;
}

void X11Host::set_native_properties(NativeWindow& n) {
    xcb_connection_t* c = m_c.get();
    const xcb_window_t xid = xid_of(n);
    auto set = [&](xcb_atom_t property, xcb_atom_t type, uint8_t format, uint32_t count, const void* data) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xid, property, type, format, count, data);
    };
    set_name(xid, shown_title(n));
    X11Window& x = n.as<X11Window>();
    if (n.kind != SurfaceKind::Menu) make_counter(x.sync);
    set_identity(xid, &x.sync);
    set(m_atoms[WM_CLIENT_LEADER], XCB_ATOM_WINDOW, 32, 1, &m_leader);
    const xcb_atom_t type = n.kind == SurfaceKind::Menu     ? m_atoms[NET_WM_WINDOW_TYPE_POPUP_MENU]
                            : n.kind == SurfaceKind::Dialog ? m_atoms[NET_WM_WINDOW_TYPE_DIALOG]
                                                            : m_atoms[NET_WM_WINDOW_TYPE_NORMAL];
    set(m_atoms[NET_WM_WINDOW_TYPE], XCB_ATOM_ATOM, 32, 1, &type);
    // WM_HINTS: it takes the keyboard focus (InputHint), starts in the normal state (StateHint)
    // and belongs to the program's group (WindowGroupHint).
    const uint32_t hints[9] = {1u | 2u | (1u << 6), 1, k_normal_state, 0, 0, 0, 0, 0, m_leader};
    set(XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    set_size_hints(n);
    // No decoration: the window system draws the frame (the Motif hints' decorations field).
    const uint32_t motif[5] = {2, 0, 0, 0, 0};
    set(m_atoms[MOTIF_WM_HINTS], m_atoms[MOTIF_WM_HINTS], 32, 5, motif);
    std::vector<xcb_atom_t> state;
    if (n.kind == SurfaceKind::Other) state.push_back(m_atoms[NET_WM_STATE_SKIP_TASKBAR]);
    if (n.kind == SurfaceKind::Dialog && n.owner) state.push_back(m_atoms[NET_WM_STATE_MODAL]);
    if (!state.empty()) set(m_atoms[NET_WM_STATE], XCB_ATOM_ATOM, 32, uint32_t(state.size()), state.data());
    if (m_first_frame_done && !m_icon.empty() && n.kind != SurfaceKind::Menu)
        set(m_atoms[NET_WM_ICON], XCB_ATOM_CARDINAL, 32, uint32_t(m_icon.size()), m_icon.data());
}

void X11Host::set_size_hints(const NativeWindow& n) {
    // WM_NORMAL_HINTS: the place and size are the window system's (USPosition, USSize, and the
    // program's own, PPosition and PSize), which a window manager keeps; the smallest size is
    // the frame's (PMinSize), which a window manager never goes below.
    uint32_t size_hints[18] = {};
    size_hints[0] = 1u | 2u | 4u | 8u;
    size_hints[1] = uint32_t(n.rect.x0);
    size_hints[2] = uint32_t(m_height - n.rect.y1);
    size_hints[3] = uint32_t(std::max(1, n.rect.width()));
    size_hints[4] = uint32_t(std::max(1, n.rect.height()));
    if (n.min_size.x > 0 || n.min_size.y > 0) {
        size_hints[0] |= 16u;
        size_hints[5] = uint32_t(std::max(1, n.min_size.x));
        size_hints[6] = uint32_t(std::max(1, n.min_size.y));
    }
    xcb_change_property(m_c.get(), XCB_PROP_MODE_REPLACE, xid_of(n), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, 18, size_hints);
}

void X11Host::set_title(NativeWindow& n) {
    set_name(xid_of(n), shown_title(n));
    // Dialogs named after this window follow its new title.
    for (const auto& w : m_windows.windows())
        if (w.get() != &n && w->owner == n.id && w->title.empty() && xid_of(*w)) set_name(xid_of(*w), shown_title(*w));
}

void X11Host::set_owner(NativeWindow& n, const NativeWindow* owner) {
    // A dialog or menu stays above its owner's window (and a dialog is modal for it).
    if (owner && n.kind != SurfaceKind::Frame) {
        const xcb_window_t o = xid_of(*owner);
        xcb_change_property(m_c.get(), XCB_PROP_MODE_REPLACE, xid_of(n), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                            32, 1, &o);
    } else {
        xcb_delete_property(m_c.get(), xid_of(n), XCB_ATOM_WM_TRANSIENT_FOR);
    }
}

void X11Host::place_window(NativeWindow& n, const Rect& rect, bool moved, bool sized) {
    uint16_t mask = 0;
    uint32_t values[4];
    int k = 0;
    if (moved) {
        mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        values[k++] = uint32_t(std::clamp(rect.x0, -32768, 32767));
        values[k++] = uint32_t(std::clamp(m_height - rect.y1, -32768, 32767));
    }
    if (sized) {
        mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        values[k++] = uint32_t(native_extent(rect.width()));
        values[k++] = uint32_t(native_extent(rect.height()));
    }
    xcb_configure_window(m_c.get(), xid_of(n), mask, values);
}

void X11Host::upload(NativeWindow& n, const SceneSurface& s, std::span<const Rect> rects) {
    // Surface pixel (x, y) is window pixel (x - origin.x, y - origin.y).
    for (const Rect& r : rects)
        m_uploader->put(xid_of(n), m_gc, *s.surface, r, -s.surface_origin.x, -s.surface_origin.y,
                        native_extent(n.rect.width()), native_extent(n.rect.height()));
}

void X11Host::show_window(NativeWindow& n) {
    // Viewable once its Expose comes (exposed).
    xcb_map_window(m_c.get(), xid_of(n));
}

void X11Host::hide_window(NativeWindow& n) {
    xcb_unmap_window(m_c.get(), xid_of(n));
}

void X11Host::minimize_window(NativeWindow& n) {
    // Iconified by the window manager, asked as ICCCM says.
    ask_window_manager(xid_of(n), m_atoms[WM_CHANGE_STATE], {k_iconic_state});
}

void X11Host::restore_window(NativeWindow& n) {
    // ICCCM's way back from the icon to the normal state is a map.
    xcb_map_window(m_c.get(), xid_of(n));
}

void X11Host::unmaximize_window(NativeWindow& n) {
    ask_window_manager(xid_of(n), m_atoms[NET_WM_STATE],
                       {0 /* remove */, m_atoms[NET_WM_STATE_MAXIMIZED_VERT], m_atoms[NET_WM_STATE_MAXIMIZED_HORZ],
                        1 /* from an application */});
}

void X11Host::destroy_window(NativeWindow& n) {
    if (!n.handle) return;
    X11Window& x = n.as<X11Window>();
    if (!x.xid) return;
    xcb_destroy_window(m_c.get(), x.xid);
    destroy_counter(x.sync);
    m_gone.push_back(x.xid);
    if (m_gone.size() > 256) m_gone.erase(m_gone.begin(), m_gone.begin() + 128);
    x.xid = XCB_NONE;
}

void X11Host::ask_window_manager(xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data) {
    // A client message to the root, which the window manager selects (ICCCM, EWMH).
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = type;
    std::copy(data.begin(), data.end(), m.data.data32);
    xcb_send_event(m_c.get(), 0, m_screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&m));
}

void X11Host::raise_window(NativeWindow& n) {
    // A window manager is asked to activate the window (as a request of the program's own,
    // with the time of the user's act that led to it); without one, the window is raised and
    // takes the keyboard itself.
    if (window_manager_running()) {
        ask_window_manager(xid_of(n), m_atoms[NET_ACTIVE_WINDOW], {1 /* from an application */, m_last_time});
        return;
    }
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(m_c.get(), xid_of(n), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    focus_window(n);
}

xcb_atom_t X11Host::wm_selection() {
    if (!m_wm_selection) {
        xcb_connection_t* c = m_c.get();
        const std::string name = "WM_S" + std::to_string(m_screen_number);
        Reply<xcb_intern_atom_reply_t> a(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr));
        if (a) m_wm_selection = a->atom;
    }
    return m_wm_selection;
}

void X11Host::watch_window_manager() {
    xcb_connection_t* c = m_c.get();
    const uint32_t root_events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;  // for MANAGER
    xcb_change_window_attributes(c, m_screen->root, XCB_CW_EVENT_MASK, &root_events);
    m_wm_owner_gone = false;
    m_wm_owner = window_manager_window();
    if (m_wm_owner == XCB_NONE) return;
    // Another client's window: only its destruction is asked for. One gone already meets a
    // BadWindow (see error).
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, m_wm_owner, XCB_CW_EVENT_MASK, &events);
    xcb_flush(c);
}

bool X11Host::window_manager_gone(HostClient& client) {
    m_wm_owner = XCB_NONE;
    m_wm_owner_gone = false;
    return m_windows.window_manager_gone(client);
}

std::optional<bool> X11Host::really_mapped(NativeWindow& n) {
    if (xid_of(n) == XCB_NONE) return std::nullopt;
    xcb_generic_error_t* err = nullptr;
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(m_c.get(), xcb_get_window_attributes(m_c.get(), xid_of(n)), &err));
    std::free(err);
    if (!a) return std::nullopt;
    return a->map_state != XCB_MAP_STATE_UNMAPPED;
}

bool X11Host::keyboard_free() {
    Reply<xcb_get_input_focus_reply_t> f(xcb_get_input_focus_reply(m_c.get(), xcb_get_input_focus(m_c.get()), nullptr));
    if (!f) return true;
    const xcb_window_t w = f->focus;
    return w == XCB_NONE || w == XCB_INPUT_FOCUS_POINTER_ROOT || w == m_screen->root || w == m_leader ||
           native_of(w) != nullptr;
}

std::optional<Rect> X11Host::real_rect(NativeWindow& n) {
    if (xid_of(n) == XCB_NONE) return std::nullopt;
    xcb_connection_t* c = m_c.get();
    const auto geometry = xcb_get_geometry(c, xid_of(n));
    const auto place = xcb_translate_coordinates(c, xid_of(n), m_screen->root, 0, 0);
    xcb_generic_error_t* err = nullptr;
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometry, &err));
    std::free(err);
    err = nullptr;
    Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(c, place, &err));
    std::free(err);
    if (!g || !t) return std::nullopt;
    return Rect::from_size(t->dst_x, m_height - (t->dst_y + g->height), g->width, g->height);
}

xcb_window_t X11Host::ewmh_check_window() {
    // EWMH: a window manager names a window of its own on the root while it runs; one that
    // ended may leave the name behind, so the window must still exist.
    xcb_connection_t* c = m_c.get();
    Reply<xcb_get_property_reply_t> wm(xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_screen->root, m_atoms[NET_SUPPORTING_WM_CHECK], XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!wm || wm->format != 32 || xcb_get_property_value_length(wm.get()) < 4) return XCB_NONE;
    const xcb_window_t check = *static_cast<const xcb_window_t*>(xcb_get_property_value(wm.get()));
    xcb_generic_error_t* err = nullptr;
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, check), &err));
    std::free(err);
    return g ? check : XCB_NONE;
}

xcb_window_t X11Host::window_manager_window() {
    // ICCCM: the window manager of a screen owns the selection WM_Sn for as long as it runs (it
    // goes with the client, however that ends). One that only says so through EWMH counts while
    // its check window exists.
    xcb_connection_t* c = m_c.get();
    if (wm_selection()) {
        Reply<xcb_get_selection_owner_reply_t> o(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_wm_selection), nullptr));
        if (o && o->owner != XCB_NONE) return o->owner;
    }
    return ewmh_check_window();
}

bool X11Host::window_manager_running() { return window_manager_window() != XCB_NONE; }

void X11Host::focus_window(NativeWindow& n) {
    // Should the window go, the keyboard follows the pointer rather than going nowhere. With no
    // window manager there is no one to race, and a focus that reverted when a window went is
    // later than the key that closed it: now is the time that holds.
    if (n.viewable) xcb_set_input_focus(m_c.get(), XCB_INPUT_FOCUS_POINTER_ROOT, xid_of(n), XCB_CURRENT_TIME);
}

void X11Host::grab_for_menus(bool menu_shown) {
    // While a menu is shown a press anywhere comes to us (and closes it); presses in our own
    // windows still come to the window they are in.
    if (menu_shown == m_grabbed) return;
    if (!menu_shown) {
        xcb_ungrab_pointer(m_c.get(), XCB_CURRENT_TIME);
        m_grabbed = false;
        return;
    }
    const NativeWindow* menu = nullptr;
    for (const auto& n : m_windows.windows())
        if (n->kind == SurfaceKind::Menu && n->mapped) menu = n.get();
    if (!menu) return;
    Reply<xcb_grab_pointer_reply_t> r(xcb_grab_pointer_reply(
        m_c.get(),
        xcb_grab_pointer(m_c.get(), 1, xid_of(*menu),
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    // Another client's grab (the window manager's own menu) leaves the menu to close by focus.
    m_grabbed = r && r->status == XCB_GRAB_STATUS_SUCCESS;
}

void X11Host::sync_images() {
    if (m_image) m_image->wait_until_read();
    if (m_uploader) m_uploader->wait_until_read();
}

void X11Host::present_windows(const Scene& scene) {
    const NativeWindows::Presented done = m_windows.present(scene);
    if (done.uploaded) m_shown_once = true;
    grab_for_menus(done.menu_shown);
    xcb_flush(m_c.get());
    sync_images();
    check_connection();
    frame_shown();
}

bool X11Host::begin_window_drag(uint32_t id, uint8_t edges, Point pos) {
    return m_windows_mode && m_windows.begin_drag(id, edges, pos);
}

bool X11Host::hand_drag(NativeWindow& n, uint8_t edges, Point pos) {
    // Only a window manager that says it does this is asked (EWMH's _NET_SUPPORTED).
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        m_c.get(), xcb_get_property(m_c.get(), 0, m_screen->root, m_atoms[NET_SUPPORTED], XCB_ATOM_ATOM, 0, 1024),
        nullptr));
    if (!r || r->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
    const auto count = size_t(xcb_get_property_value_length(r.get())) / 4;
    if (std::find(atoms, atoms + count, m_atoms[NET_WM_MOVERESIZE]) == atoms + count) return false;
    const uint32_t direction = moveresize_direction(edges);
    if (direction == kNoMoveResize) return false;
    // The window manager takes the pointer: ours (the press's own grab) is let go first.
    xcb_ungrab_pointer(m_c.get(), m_last_time);
    ask_window_manager(xid_of(n), m_atoms[NET_WM_MOVERESIZE],
                       {uint32_t(pos.x), uint32_t(m_height - 1 - pos.y), direction, 1 /* button */, 1 /* application */});
    xcb_flush(m_c.get());
    return true;
}

bool X11Host::forget_destroyed(xcb_window_t xid, HostClient& client) {
    // Destroyed by another client: nothing of it is ours to destroy any more.
    NativeWindow* n = native_of(xid);
    if (!n) return false;
    m_gone.push_back(xid);
    n->as<X11Window>().xid = XCB_NONE;
    destroy_counter(n->as<X11Window>().sync);
    return m_windows.destroyed(*n, client);
}

bool X11Host::native_configure(NativeWindow& n, const xcb_configure_notify_event_t& e, HostClient& client) {
    // One that was sent (SendEvent: the window manager's, as ICCCM asks, or any other client's)
    // says where the window is, never its size: the server's own events say that.
    const bool sent = e.response_type & 0x80;
    const int32_t width = sent ? n.rect.width() : e.width;
    const int32_t height = sent ? n.rect.height() : e.height;
    if (!m_windows.configure_matters(n, width, height)) return false;
    // Where the window is on the screen: the server's own event for a window that is still the
    // root's child says it. A reparented window's own is relative to its frame, and a sent one
    // (the window manager's, as ICCCM asks, but any client can send one) is only a claim: the
    // server is asked.
    int32_t x = e.x, y = e.y;
    if (sent || n.as<X11Window>().parent != m_screen->root) {
        Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
            m_c.get(), xcb_translate_coordinates(m_c.get(), xid_of(n), m_screen->root, 0, 0), nullptr));
        if (!t) return false;
        x = t->dst_x;
        y = t->dst_y;
    }
    // A size that comes with the window manager's maximised state is where the window maximises
    // to: the state goes first, whichever order the window manager told them in.
    bool gave = false;
    if ((width != n.rect.width() || height != n.rect.height()) && !n.wm_maximized && holds_maximized(n))
        gave = m_windows.maximized(n, true, client);
    return m_windows.configured(n, Rect::from_size(x, m_height - (y + height), width, height), client) || gave;
}

bool X11Host::holds_maximized(const NativeWindow& n) {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        m_c.get(), xcb_get_property(m_c.get(), 0, xid_of(n), m_atoms[NET_WM_STATE], XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!r || r->format != 32) return false;
    const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
    const auto count = size_t(xcb_get_property_value_length(r.get())) / 4;
    bool vert = false, horz = false;
    for (size_t i = 0; i < count; ++i) {
        vert |= v[i] == m_atoms[NET_WM_STATE_MAXIMIZED_VERT];
        horz |= v[i] == m_atoms[NET_WM_STATE_MAXIMIZED_HORZ];
    }
    return vert && horz;
}

bool X11Host::native_property(NativeWindow& n, xcb_atom_t atom, HostClient& client) {
    // What the window manager did to the window from outside: iconified or restored it
    // (WM_STATE), maximised it or let it go (_NET_WM_STATE).
    if (atom != m_atoms[WM_STATE] && atom != m_atoms[NET_WM_STATE]) return false;
    const bool wm_state = atom == m_atoms[WM_STATE];
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        m_c.get(), xcb_get_property(m_c.get(), 0, xid_of(n), atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr));
    if (!r || r->format != 32) return false;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    const size_t count = size_t(xcb_get_property_value_length(r.get())) / 4;
    if (wm_state) {
        if (count < 1) return false;
        if (v[0] == k_iconic_state) {
            // An icon is unmapped: it takes pixels again once it is exposed.
            m_windows.unmapped(n);
            return m_windows.minimized(n, true, client);
        }
        return v[0] == k_normal_state && m_windows.minimized(n, false, client);
    }
    bool vert = false, horz = false;
    for (size_t i = 0; i < count; ++i) {
        vert |= v[i] == m_atoms[NET_WM_STATE_MAXIMIZED_VERT];
        horz |= v[i] == m_atoms[NET_WM_STATE_MAXIMIZED_HORZ];
    }
    return m_windows.maximized(n, vert && horz, client);
}

bool X11Host::focus(const xcb_generic_event_t* ev, bool in, HostClient& client) {
    const auto& f = *reinterpret_cast<const xcb_focus_in_event_t*>(ev);
    // The keyboard grabbed and let go (a window manager's Alt+Tab on its way) moves no focus;
    // nor do the pointer's own notices.
    if (f.mode == XCB_NOTIFY_MODE_GRAB || f.mode == XCB_NOTIFY_MODE_UNGRAB) return false;
    if (f.detail == XCB_NOTIFY_DETAIL_POINTER || f.detail == XCB_NOTIFY_DETAIL_POINTER_ROOT ||
        f.detail == XCB_NOTIFY_DETAIL_NONE || f.detail == XCB_NOTIFY_DETAIL_INFERIOR)
        return false;
    NativeWindow* n = native_of(f.event);
    if (!in) {
        m_windows.focus_out();
        return false;
    }
    return n && m_windows.focus_in(*n, client);
}

bool X11Host::pointer(xcb_window_t event, int16_t root_x, int16_t root_y, uint16_t state, InputEvent& e) {
    // The root position needs no window's place, and stays right while the window moves.
    const NativeWindow* n = native_of(event);
    if (!n) return false;
    // Pointer events come to us again with no button held once the window manager has let go
    // of a drag we handed it.
    if (!(state & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3))) m_windows.buttons_released();
    e.window = n->id;
    e.pos = {root_x, m_height - 1 - root_y};
    return true;
}

void X11Host::wait(HostClient& client) {
    if (m_quit.take(client)) return;
    // What the first frame did not need comes once that frame is on the screen (put, and the
    // window viewable), and not in a run that ends there.
    auto settle = [this] {
        if (m_shown_once && m_viewable && !m_ending) after_first_frame();
    };
    settle();
    // Everything is drawn and presented now (the contract of wait()).
    answer_syncs();
    for (;;) {
        bool woken = false;
        xcb_generic_event_t* ev = next_event(woken);
        if (!ev) {
            if (woken) return;
            // The clipboard's owner kept us waiting too long: the paste gets no text.
            m_clipboard->give_up();
            m_clipboard->take_arrival();
            client.clipboard_arrived();
            return;
        }
        const bool gave = handle(ev, client);
        std::free(ev);
        const bool more = drain(client);
        // The window's first Expose may be what completes the first frame.
        settle();
        if (more || gave) return;
        // What was handled gave the program nothing to draw.
        answer_syncs();
    }
}

bool X11Host::enable_wake() {
    if (m_wake_fd < 0) m_wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return m_wake_fd >= 0;
}

void X11Host::wake() {
    const uint64_t one = 1;
    if (m_wake_fd >= 0 && ::write(m_wake_fd, &one, sizeof one) < 0) { /* a wake is pending already */ }
}

void X11Host::poll(HostClient& client) {
    m_quit.take(client);
    drain(client);
    check_connection();
    if (m_clipboard->pending() && x11::Clipboard::Clock::now() >= m_clipboard->deadline()) {
        m_clipboard->give_up();
        m_clipboard->take_arrival();
        client.clipboard_arrived();
    }
}

xcb_generic_event_t* X11Host::next_event(bool& woken) {
    woken = false;
    if (!m_clipboard->pending() && m_wake_fd < 0) {
        xcb_generic_event_t* ev = xcb_wait_for_event(m_c.get());
        if (!ev) display_lost("the X server closed the connection");
        return ev;
    }
    for (;;) {
        // What xcb already read comes first; only with nothing left is the socket polled.
        if (xcb_generic_event_t* ev = xcb_poll_for_event(m_c.get())) return ev;
        check_connection();
        int timeout = -1;
        if (m_clipboard->pending()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_clipboard->deadline() -
                                                                                    x11::Clipboard::Clock::now());
            if (left.count() <= 0) return nullptr;
            timeout = int(left.count()) + 1;
        }
        xcb_flush(m_c.get());
        pollfd fds[2] = {{xcb_get_file_descriptor(m_c.get()), POLLIN, 0}, {m_wake_fd, POLLIN, 0}};
        ::poll(fds, m_wake_fd >= 0 ? 2 : 1, timeout);
        if (m_wake_fd >= 0 && (fds[1].revents & POLLIN)) {
            uint64_t n;
            if (::read(m_wake_fd, &n, sizeof n) < 0) { /* already drained */ }
            woken = true;
            return nullptr;
        }
    }
}

bool X11Host::drain(HostClient& client) {
    bool gave = false;
    while (xcb_generic_event_t* ev = xcb_poll_for_event(m_c.get())) {
        gave |= handle(ev, client);
        std::free(ev);
    }
    // A focus that left a window of ours for none of ours (a focus-in would have come first);
    // the release of a drag the window manager took.
    if (m_windows_mode) gave |= m_windows.settle(client, false, m_last_pos);
    // The window manager ended before its window could be watched.
    if (m_wm_owner_gone) gave |= window_manager_gone(client);
    if (m_repaint) {
        m_repaint = false;
        m_viewable = true;
        client.present_all();
    }
    return gave || m_quit.take(client);
}

void X11Host::error(const xcb_generic_error_t& e) {
    // The server could not map our shared segment (it is not on this machine after all): the
    // pixels go over the connection from now on, and the whole window is put again.
    if (m_shm_opcode && e.major_code == m_shm_opcode && m_transport == x11::WindowImage::Transport::Shm) {
        m_transport = x11::WindowImage::Transport::Put;
        if (m_image) {
            m_image->stop_sharing();
            if (m_shown_once) m_image->put(m_window, m_gc, {0, 0, m_width, m_height});
        }
        if (m_uploader) {
            m_uploader->stop_sharing();
            for (const auto& n : m_windows.windows()) n->stale = true;
            m_repaint = true;
        }
        return;
    }
    // A cursor the server would not make leaves the pointer as it was.
    if (m_render_opcode && e.major_code == m_render_opcode) return;
    // The window manager's window was gone before we could watch it: so is the window manager.
    if (m_wm_owner != XCB_NONE && e.resource_id == m_wm_owner && e.error_code == 3 /* BadWindow */) {
        m_wm_owner_gone = true;
        return;
    }
    // A request that met a window of ours another client destroyed meanwhile: its destruction
    // is on its way as an event, and is handled there.
    if (m_windows_mode && (e.error_code == 3 || e.error_code == 9 || e.error_code == 8) &&
        (native_of(e.resource_id) || std::find(m_gone.begin(), m_gone.end(), e.resource_id) != m_gone.end()))
        return;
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
        expose(e.window, {e.x, e.y, e.x + e.width, e.y + e.height});
        return false;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& e = *reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
        if (SyncCounter* s = sync_of(e.window); s && s->asked) s->configured = true;
        if (!m_windows_mode) return configure(e, client);
        NativeWindow* n = native_of(e.window);
        return n && native_configure(*n, e, client);
    }
    case XCB_CLIENT_MESSAGE:
        return client_message(*reinterpret_cast<const xcb_client_message_event_t*>(ev), client);
    case XCB_DESTROY_NOTIFY: {
        const xcb_window_t w = reinterpret_cast<const xcb_destroy_notify_event_t*>(ev)->window;
        if (m_windows_mode && w == m_leader) {
            leader_destroyed();
            return false;
        }
        if (m_windows_mode && w != XCB_NONE && w == m_wm_owner) return window_manager_gone(client);
        if (m_windows_mode) return forget_destroyed(w, client);
        if (w == m_window) display_lost("another client destroyed the window");
        return false;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto& e = *reinterpret_cast<const xcb_reparent_notify_event_t*>(ev);
        NativeWindow* n = native_of(e.window);
        if (!n) return false;
        const bool was_framed = n->as<X11Window>().parent != m_screen->root;
        n->as<X11Window>().parent = e.parent;
        if (e.parent != m_screen->root || !was_framed) {
            m_windows.reparented(*n, e.parent != m_screen->root);
            return false;
        }
        // Back to the root from a window manager's frame: the window manager ended (the save-set
        // gave the window back where its frame had it). Where it really is, the server says.
        xcb_generic_error_t* err = nullptr;
        Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(m_c.get(), xcb_get_geometry(m_c.get(), e.window), &err));
        std::free(err);
        if (!g) return false;
        return m_windows.released_by_window_manager(
            *n, Rect::from_size(g->x, m_height - (g->y + g->height), g->width, g->height), client);
    }
    case XCB_UNMAP_NOTIFY:
        if (NativeWindow* n = native_of(reinterpret_cast<const xcb_unmap_notify_event_t*>(ev)->window))
            m_windows.unmapped(*n);
        return false;
    case XCB_PROPERTY_NOTIFY: {
        const auto& e = *reinterpret_cast<const xcb_property_notify_event_t*>(ev);
        NativeWindow* n = native_of(e.window);
        return n && native_property(*n, e.atom, client);
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
        return focus(ev, type == XCB_FOCUS_IN, client);
    case XCB_MOTION_NOTIFY: {
        const auto& m = *reinterpret_cast<const xcb_motion_notify_event_t*>(ev);
        InputEvent e;
        e.kind = InputEvent::Kind::MouseMove;
        if (!m_windows_mode) e.pos = to_desktop(m.event_x, m.event_y);
        else if (!pointer(m.event, m.root_x, m.root_y, m.state, e)) return false;
        m_last_pos = e.pos;
        e.time = now();
        client.push_input(e);
        return true;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        if (type == XCB_BUTTON_PRESS) user_acted(reinterpret_cast<const xcb_button_press_event_t*>(ev)->time);
        else m_last_time = reinterpret_cast<const xcb_button_press_event_t*>(ev)->time;
        return button(*reinterpret_cast<const xcb_button_press_event_t*>(ev), type == XCB_BUTTON_PRESS, client);
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        if (type == XCB_KEY_PRESS) user_acted(reinterpret_cast<const xcb_key_press_event_t*>(ev)->time);
        else m_last_time = reinterpret_cast<const xcb_key_press_event_t*>(ev)->time;
        key(*reinterpret_cast<const xcb_key_press_event_t*>(ev), type == XCB_KEY_PRESS, client);
        return true;
    case XCB_SELECTION_REQUEST:
    case XCB_SELECTION_CLEAR:
    case XCB_SELECTION_NOTIFY:  // the answer to a read of the clipboard
        m_clipboard->handle(ev);
        if (!m_clipboard->take_arrival()) return false;
        client.clipboard_arrived();
        return true;
    default:
        m_keyboard->handle(ev);
        return false;
    }
}

void X11Host::expose(xcb_window_t window, const Rect& r) {
    bool first = false;
    if (!m_windows_mode) {
        if (window != m_window) return;
        first = !m_viewable;
        // The image still holds the last frame.
        if (m_shown_once) m_image->put(m_window, m_gc, r);
    } else if (NativeWindow* n = native_of(window)) {
        // What we put before the window was shown is gone: all of it goes again, once the
        // events at hand are handled.
        (void)r;
        m_windows.exposed(*n);
        m_repaint = true;
        return;
    } else {
        return;
    }
    xcb_flush(m_c.get());
    m_viewable = true;
    if (first) frame_shown();
}

bool X11Host::configure(const xcb_configure_notify_event_t& e, HostClient& client) {
    if (e.window != m_window) return false;
    // One that another client sent (SendEvent) is a claim, not the window's size: a window
    // manager sends one to say where the window is on the screen (a real one names the place in
    // the frame it made around it), and anyone can send one. The place is only told to
    // assistive technologies; nothing else follows from it.
    if (e.response_type & 0x80) {
        m_origin = {e.x, e.y};
        return false;
    }
    // A window made larger than the screen (by a window manager that ignores the largest size,
    // or by another client) is sized back; until then the desktop, cut to the screen, fills it
    // from the top-left corner, which is where positions are counted from too.
    const int32_t width = std::min<int32_t>(e.width, largest_width());
    const int32_t height = std::min<int32_t>(e.height, largest_height());
    if (e.width > width || e.height > height) {
        const uint32_t size[] = {uint32_t(width), uint32_t(height)};
        xcb_configure_window(m_c.get(), m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(m_c.get());
    }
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

bool X11Host::client_message(const xcb_client_message_event_t& m, HostClient& client) {
    // ICCCM: a window manager that took the screen says so on the root, WM_Sn second.
    if (m_windows_mode && m.type == m_atoms[MANAGER] && m.format == 32 && m.window == m_screen->root &&
        m.data.data32[1] == wm_selection()) {
        watch_window_manager();
        return false;
    }
    if (m.type != m_atoms[WM_PROTOCOLS] || m.format != 32) return false;
    if (m.data.data32[0] == m_atoms[WM_DELETE_WINDOW]) {
        if (!m_windows_mode) {
            client.close_all();
        } else if (NativeWindow* n = native_of(m.window)) {
            m_windows.close_requested(*n, client);
        } else {
            return false;
        }
        return true;
    } else if (m.data.data32[0] == m_atoms[WM_TAKE_FOCUS]) {
        // The window manager offers the focus to one of our windows: take it, with its time.
        const NativeWindow* n = m_windows_mode ? native_of(m.window) : nullptr;
        if ((m_windows_mode && n && n->viewable) || (!m_windows_mode && m.window == m_window)) {
            xcb_set_input_focus(m_c.get(), XCB_INPUT_FOCUS_PARENT, m.window, m.data.data32[1]);
            xcb_flush(m_c.get());
        }
    } else if (m.data.data32[0] == m_atoms[NET_WM_SYNC_REQUEST]) {
        // The value to set once the size that comes next is drawn (the latest request counts).
        if (SyncCounter* s = sync_of(m.window)) {
            s->asked = true;
            s->configured = false;
            s->value = uint64_t(m.data.data32[3]) << 32 | m.data.data32[2];
        }
    } else if (m.data.data32[0] == m_atoms[NET_WM_PING]) {
        // Answered to the root window, so the window manager knows the program is alive.
        xcb_client_message_event_t pong = m;
        pong.window = m_screen->root;
        xcb_send_event(m_c.get(), 0, m_screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&pong));
        xcb_flush(m_c.get());
    }
    return false;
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
    ev.time = now();
    if (!m_windows_mode) {
        ev.pos = to_desktop(b.event_x, b.event_y);
    } else {
        if (!pointer(b.event, b.root_x, b.root_y, down ? 0 : b.state, ev)) return false;
        if (NativeWindow* n = down ? native_of(b.event) : nullptr) m_windows.pressed(*n);
        // The window system sees the pointer arrive where the button goes down or up (a press
        // in a window the pointer entered from outside ours, a release after a fast drag).
        if (ev.pos != m_last_pos) {
            InputEvent move = ev;
            move.kind = InputEvent::Kind::MouseMove;
            client.push_input(move);
        }
        m_last_pos = ev.pos;
    }
    ev.button = pm_button;
    client.push_input(ev);
    return true;
}

void X11Host::key(const xcb_key_press_event_t& k, bool down, HostClient& client) {
    const x11::Keyboard::Symbol s = m_keyboard->key(k.detail, k.state, down);
    const xkb::KeyMeaning m = xkb::translate_key(s.sym, k.detail, k.state, down);
    InputEvent ev;
    ev.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    ev.scan = m.scan;
    ev.modifiers = m.modifiers;
    ev.time = now();
    ev.vk = m.vk;
    ev.ch = m.ch;
    if (!down) {
        m_keys.up(k.detail, ev);
        client.push_input(ev);
        return;
    }
    // A key inside a compose sequence types nothing; the key that ends it types the result.
    if (s.compose == x11::Keyboard::Compose::Composed) ev.ch = s.ch;
    else if (s.compose == x11::Keyboard::Compose::Composing && ev.vk == 0) ev.ch = 0;
    m_keys.down(k.detail, ev);
    client.push_input(ev);
}

}  // namespace

std::unique_ptr<Host> make_x11_host(const HostSettings& settings, std::string& error) {
    remember_display(settings);
    return X11Host::open(settings, error);
}

}  // namespace pm
