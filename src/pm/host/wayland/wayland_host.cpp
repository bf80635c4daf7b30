// The Wayland host: on a Wayland compositor, spoken to directly through libwayland-client, a
// window of its own for each top-level PM window (windows mode, the default), or the whole PM
// desktop in one xdg toplevel window (PM_MODE=desktop).
//
// Implementation notes:
// - Windows mode runs on the shared model (native_windows.h): frames, dialogs and other windows
//   are xdg toplevels (a dialog the child of its owner's, set_parent), menus xdg popups of their
//   owner placed by a positioner at the corner the window system gave them (and taken back
//   where the compositor slid them), without a grab: the keyboard stays with the frame and a
//   press outside reaches the window system, which closes the menu. Wayland lets no client
//   place its toplevels or know where they are: the compositor places them, a move of the
//   window system's is its own, and a pointer position in a window is that point of the
//   rectangle the window system drew it for. A title-bar or border drag is handed to the
//   compositor (xdg_toplevel.move, resize); a configure with a size in such a drag, or the
//   maximised state, goes to the window system; minimising is set_minimized (Wayland says
//   nothing when the window comes back but that it has the keyboard again). A shown window's
//   Wayland objects exist while it is shown; hiding unmaps and destroys them, so that the
//   compositor hands the keyboard on. Raising is not a client's to do on Wayland: the
//   compositor raises a window as it activates it.
// - Globals: wl_compositor (4: damage in buffer pixels), wl_shm, xdg_wm_base, wl_seat (pointer
//   and keyboard), wl_output (2: its scale and size) and wl_data_device_manager (the clipboard).
//   Without the first three the host cannot show anything and says so.
// - The window is an xdg toplevel with the program's name as its title and "huesampler" (the
//   desktop entry's name) as its app id. No server-side decoration is asked for: a compositor
//   that draws them does so by its own choice, one that does not leaves the window bare, as
//   every plain xdg client is.
// - Pixels: the scene is composed straight into a wl_shm buffer (XRGB8888 is our pixel format,
//   rows top-down), damaged rectangles only, or in windows mode each surface's damaged
//   rectangles copied into its window's buffer; see wl_buffers.cpp for the buffers, their
//   release and the pacing of commits by frame callbacks.
// - A configure is acknowledged just before the commit of the first frame drawn after the window
//   system has taken it in, so that the commit the compositor takes for the answer shows the
//   configured size (see PendingAck): during an interactive resize a frame drawn at the old size
//   may still wait for its frame callback when the next configure comes, and it goes out first,
//   unacknowledged. This is what X11's _NET_WM_SYNC_REQUEST counter does there.
// - Scale: the buffer scale is the largest wl_output.scale the compositor announces at start;
//   the device scale is PM_SCALE when set, else that same scale. The desktop is PM_DESKTOP real
//   pixels, or 1024x768 logical pixels times the device scale, and never larger than the
//   largest output. A configure with a size sizes the desktop to it (in buffer pixels).
// - Pointer: positions are the surface's, times the buffer scale, flipped to the lower-left
//   origin. Wayland grabs the pointer for the surface while a button is held, so the release
//   arrives even outside the window. The buttons left, right and middle are PM's 1, 2 and 3.
//   Wheel turns (axis) have no PM input here and are dropped. The pointer's shape is the PM
//   pointer image itself, on a cursor surface of its own.
// - Keys: the compositor's keymap (a memory file it hands over) through xkbcommon (../xkb/), the
//   modifiers and group it sends; a key-up carries the virtual key and character of its
//   key-down. Wayland leaves repeating to the client: a held key repeats at the rate and after
//   the delay the compositor gives (repeat_info), for keys the keymap says repeat.
// - Clipboard: wl_clipboard.cpp, with the serial of the user's last key or button.
// - Closing the window is a close request to every top-level window. A lost connection or a
//   protocol error ends the process with one line on stderr and status 1.
// - wait() blocks in poll on the connection (and the repeat's deadline, and the clipboard's pipes
//   and their deadlines): an idle program uses no CPU. Events are read into a queue of their own and handed to the window system from there,
//   so events that arrive while the host waits elsewhere (a buffer's release, the clipboard)
//   keep their order. PM_EXIT_AFTER_FIRST_FRAME=1 posts a quit once the compositor has shown
//   the first frame (its frame callback).
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "xdg-shell-client-protocol.h"

#include <pm/pmwin.h>

#include "pm/base/limits.h"
#include "pm/host/host.h"
#include "pm/host/messages.h"
#include "pm/host/native_windows.h"
#include "pm/host/settings.h"
#include "pm/host/wayland/wl_buffers.h"
#include "pm/host/wayland/wl_clipboard.h"
#include "pm/host/xkb/xkb_keys.h"
#include "pm/host/xkb/xkb_layout.h"
#include "pm/host/xkb/xkb_library.h"

namespace pm {

namespace {

constexpr int32_t k_min_width = 160;
constexpr int32_t k_min_height = 120;
constexpr const char* k_app_id = "huesampler";

uint32_t monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000);
}

struct Output {
    wl_output* output = nullptr;
    uint32_t name = 0;
    int32_t scale = 1;
    int32_t width = 0;  // its current mode, in pixels
    int32_t height = 0;
};

// What a key-down gave, kept for its key-up and its repeats.
struct HeldKey {
    USHORT vk = 0;
    USHORT ch = 0;
    UCHAR scan = 0;
    USHORT modifiers = 0;
    bool down = false;
};

// The last configure of an xdg surface, until it is acknowledged. xdg-shell takes the first
// commit after an ack_configure for the surface's answer to that configure, so the ack goes just
// before the commit of the first frame drawn once the window system has taken the configure in
// (a frame drawn before that, still waiting for the compositor's frame callback, goes out
// unacknowledged); one that needed no drawing is acknowledged, with a commit of its own, once the
// program is idle (settle_acks). The very first configure is acknowledged before the first frame
// whatever happens, as the protocol wants.
struct PendingAck {
    enum class State : uint8_t { None, Received, Handled, Drawn };
    State state = State::None;
    uint32_t serial = 0;
    bool acked_once = false;

    void received(uint32_t s) {
        serial = s;
        state = State::Received;
    }
    // The window system has it (it sized the window, or there was nothing to tell).
    void handled() {
        if (state == State::Received) state = State::Handled;
    }
    // A frame is about to be drawn after that.
    void drawing() {
        if (state == State::Handled) state = State::Drawn;
    }
    void before_commit(xdg_surface* xdg) {
        if (state == State::Drawn || (!acked_once && state != State::None)) ack(xdg);
    }
    void ack(xdg_surface* xdg) {
        xdg_surface_ack_configure(xdg, serial);
        state = State::None;
        acked_once = true;
    }
};

class WaylandHost;

// Windows mode: what the host keeps of one native window. Its Wayland objects exist while it is
// shown: a hidden window has no surface, so that the compositor hands the keyboard on from it.
struct WlWindow final : NativeHandle {
    WaylandHost* host = nullptr;
    uint32_t id = 0;
    wl_surface* surface = nullptr;
    xdg_surface* xdg = nullptr;
    xdg_toplevel* toplevel = nullptr;
    xdg_popup* popup = nullptr;
    std::unique_ptr<wl::SurfacePixels> pixels;
    int32_t scale = 1;          // of its buffers
    bool configured = false;    // the compositor has let it be drawn
    int32_t cfg_w = 0, cfg_h = 0;  // the size of the configure being received, logical
    bool cfg_maximized = false;
    bool maximized = false;     // as the compositor last said
    Point popup_at;             // a popup's place relative to its parent, logical, as configured
    bool popup_moved = false;
    PendingAck ack;

    void unmap() {
        // Unmapped first (a commit without a buffer), which is when a compositor hands the
        // keyboard on to the window below; a surface merely destroyed may take it along.
        if (surface && configured) {
            wl_surface_attach(surface, nullptr, 0, 0);
            wl_surface_commit(surface);
        }
        if (popup) xdg_popup_destroy(popup);
        if (toplevel) xdg_toplevel_destroy(toplevel);
        if (xdg) xdg_surface_destroy(xdg);
        if (surface) wl_surface_destroy(surface);
        pixels.reset();
        popup = nullptr;
        toplevel = nullptr;
        xdg = nullptr;
        surface = nullptr;
        configured = false;
        ack = PendingAck{};
    }
    ~WlWindow() override { unmap(); }
};

class WaylandHost final : public Host, private NativeWindowHost {
public:
    WaylandHost() = default;
    ~WaylandHost() override;
    WaylandHost(const WaylandHost&) = delete;
    WaylandHost& operator=(const WaylandHost&) = delete;

    static std::unique_ptr<Host> open(const HostSettings& settings, std::string& error);

    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    int32_t scale() const override { return m_scale; }
    void present(const Scene& scene) override;
    void wait(HostClient& client) override;
    void poll(HostClient& client) override;
    uint32_t now() override { return monotonic_ms(); }
    void set_pointer(uint32_t key, const PointerImage* image) override;
    HostMode mode() const override { return m_windows_mode ? HostMode::Windows : HostMode::Desktop; }
    // The bridge to screen readers wakes the wait from its thread: an eventfd polled with the
    // compositor's connection.
    bool enable_wake() override {
        if (m_wake_fd < 0) m_wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        return m_wake_fd >= 0;
    }
    void wake() override {
        const uint64_t one = 1;
        if (m_wake_fd >= 0 && ::write(m_wake_fd, &one, sizeof one) < 0) { /* a wake is pending already */ }
    }
    bool begin_window_drag(uint32_t id, uint8_t edges, Point pos) override {
        return m_windows_mode && m_windows.begin_drag(id, edges, pos);
    }
    std::optional<std::string> clipboard_text() override;
    bool clipboard_pending() const override { return m_clipboard && m_clipboard->pending(); }
    bool set_clipboard_text(const std::string& text) override;

private:
    bool connect(std::string& error);
    bool open_window(const HostSettings& settings, std::string& error);
    void open_screen(const HostSettings& settings);

    // Windows mode: the primitives of the shared model (native_windows.h).
    bool create_window(NativeWindow& w) override;
    void destroy_window(NativeWindow& w) override { w.handle.reset(); }
    void set_title(NativeWindow& w) override;
    void set_min_size(NativeWindow& w) override;
    void set_owner(NativeWindow& w, const NativeWindow* owner) override;
    void place_window(NativeWindow& w, const Rect& to, bool moved, bool sized) override;
    void upload(NativeWindow& w, const SceneSurface& s, std::span<const Rect> rects) override;
    void show_window(NativeWindow& w) override;
    void hide_window(NativeWindow& w) override;
    void minimize_window(NativeWindow& w) override;
    void restore_window(NativeWindow& w) override { (void)w; }
    void unmaximize_window(NativeWindow& w) override;
    void raise_window(NativeWindow& w) override { (void)w; }
    bool hand_drag(NativeWindow& w, uint8_t edges, Point pos) override;
    void window_configured(WlWindow& ww, uint32_t serial);
    NativeWindow* window_of(const wl_surface* surface);
    // Windows mode: later(f) for a window that may be gone by then.
    void later_for(uint32_t id, std::function<void(NativeWindow&, HostClient&)> f) {
        later([this, id, f = std::move(f)](HostClient& c) {
            if (NativeWindow* w = m_windows.find(id)) f(*w, c);
        });
    }
    // Reads what the compositor sent, without blocking past timeout_ms (-1: until something
    // comes); ends the process when the connection is lost.
    void read_events(int timeout_ms);
    // A pending clipboard read ended (with text or without): the client is told; true then.
    bool clipboard_arrival(HostClient& client);
    void dispatch_pending();
    [[noreturn]] void lost();
    // Hands the queued events to the client; true when there were any.
    bool hand_over(HostClient& client);
    void later(std::function<void(HostClient&)> f) { m_later.push_back(std::move(f)); }
    // The pointer is now at m_pointer_pos over m_pointer_window: a move for the window system.
    void push_motion() {
        InputEvent ev;
        ev.kind = InputEvent::Kind::MouseMove;
        ev.pos = m_pointer_pos;
        ev.window = m_pointer_window;
        ev.time = monotonic_ms();
        later([ev](HostClient& c) { c.push_input(ev); });
    }

    // Registry and globals.
    static void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void on_global_remove(void* data, wl_registry* registry, uint32_t name);
    void bind_seat(uint32_t name, uint32_t version);
    void seat_capabilities(uint32_t caps);

    // The window.
    void configure_toplevel(int32_t w, int32_t h);
    void configure_surface(uint32_t serial);
    // The program is idle: configures it has taken in that needed no new frame are acknowledged.
    void settle_acks();

    // Input.
    Point to_desktop(wl_fixed_t x, wl_fixed_t y) const;
    void pointer_button(uint32_t serial, uint32_t button, uint32_t state);
    void keymap(uint32_t format, int32_t fd, uint32_t size);
    void compile_keymap();
    void key(uint32_t serial, uint32_t key, uint32_t state);
    void push_key(const HeldKey& k, bool repeat);
    void show_cursor();
    // The repeat of a held key is due: one more press of it.
    void repeat_due();
    int repeat_timeout() const;

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    xdg_wm_base* m_wm_base = nullptr;
    wl_seat* m_seat = nullptr;
    wl_pointer* m_pointer = nullptr;
    wl_keyboard* m_keyboard = nullptr;
    wl_data_device_manager* m_data_manager = nullptr;
    std::vector<Output> m_outputs;

    wl_surface* m_surface = nullptr;
    xdg_surface* m_xdg_surface = nullptr;
    xdg_toplevel* m_toplevel = nullptr;
    std::unique_ptr<wl::SurfacePixels> m_pixels;
    bool m_configured = false;
    PendingAck m_ack;
    int32_t m_pending_w = 0;  // the size of the configure being received, logical
    int32_t m_pending_h = 0;

    bool m_windows_mode = false;
    int m_wake_fd = -1;    // see enable_wake
    bool m_woken = false;  // a wake came in read_events: the wait under way returns
    NativeWindows m_windows{*this};
    uint32_t m_keyboard_window = 0;  // windows mode: the window with the keyboard, 0 for none
    uint32_t m_pointer_window = 0;   // and the one the pointer is in
    uint32_t m_button_serial = 0;    // of the last button press, for a drag handed over

    int32_t m_width = 0;  // desktop, in real pixels
    int32_t m_height = 0;
    int32_t m_scale = 1;         // the window system's device scale
    int32_t m_buffer_scale = 1;  // the compositor's, of our buffers

    std::deque<std::function<void(HostClient&)>> m_later;
    bool m_exit_after_first_frame = false;
    std::string m_locale;  // whose compose sequences the keyboard follows

    // Pointer.
    uint32_t m_pointer_serial = 0;  // of the pointer's entry, for set_cursor
    bool m_pointer_in = false;
    Point m_pointer_pos;
    wl_surface* m_cursor_surface = nullptr;
    std::map<uint32_t, std::unique_ptr<wl::ShmBuffer>> m_cursors;  // by pointer key
    uint32_t m_cursor_key = 0;
    bool m_cursor_hidden = false;
    int32_t m_cursor_hot_x = 0, m_cursor_hot_y = 0;
    int32_t m_cursor_scale = 1;
    bool m_have_cursor = false;

    // Keyboard.
    xkb::Layout m_layout;
    xkb_keymap* m_keymap = nullptr;  // the layout's, for which keys repeat
    std::string m_keymap_text;       // the compositor's keymap, until it is compiled
    bool m_shown = false;            // a first frame has been shown
    uint32_t m_mods = 0;   // real modifiers in effect
    uint32_t m_group = 0;
    std::map<uint32_t, HeldKey> m_keys;  // by key code
    int32_t m_repeat_rate = 25;     // per second; 0: no repeat
    int32_t m_repeat_delay = 600;   // ms
    uint32_t m_repeat_key = 0;      // the key that repeats, 0 for none
    uint32_t m_repeat_next = 0;     // when it next repeats (monotonic_ms)
    uint32_t m_input_serial = 0;    // of the last key or button, for the clipboard

    std::unique_ptr<wl::Clipboard> m_clipboard;
    std::vector<pollfd> m_pollfds;  // read_events', kept for its capacity
};

// ---- connection and globals ----

std::unique_ptr<Host> WaylandHost::open(const HostSettings& settings, std::string& error) {
    auto host = std::make_unique<WaylandHost>();
    host->m_locale = settings.locale;  // before the keymap comes
    if (!host->connect(error)) return nullptr;
    if (settings.desktop_mode) {
        if (!host->open_window(settings, error)) return nullptr;
    } else {
        host->open_screen(settings);
    }
    host->m_exit_after_first_frame = settings.exit_after_first_frame;
    return host;
}

WaylandHost::~WaylandHost() {
    if (m_wake_fd >= 0) ::close(m_wake_fd);
    if (!m_display) return;
    if (m_keymap) xkb::xkbcommon()->xkb_keymap_unref(m_keymap);
    m_windows.destroy_all();
    m_clipboard.reset();
    m_cursors.clear();
    m_pixels.reset();
    if (m_cursor_surface) wl_surface_destroy(m_cursor_surface);
    if (m_toplevel) xdg_toplevel_destroy(m_toplevel);
    if (m_xdg_surface) xdg_surface_destroy(m_xdg_surface);
    if (m_surface) wl_surface_destroy(m_surface);
    if (m_pointer) wl_pointer_release(m_pointer);
    if (m_keyboard) wl_keyboard_release(m_keyboard);
    if (m_seat) wl_seat_release(m_seat);
    for (Output& o : m_outputs) wl_output_release(o.output);
    if (m_data_manager) wl_data_device_manager_destroy(m_data_manager);
    if (m_wm_base) xdg_wm_base_destroy(m_wm_base);
    if (m_shm) wl_shm_destroy(m_shm);
    if (m_compositor) wl_compositor_destroy(m_compositor);
    if (m_registry) wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

bool WaylandHost::connect(std::string& error) {
    m_display = wl_display_connect(nullptr);
    if (!m_display) {
        error = std::string(program_name()) + ": cannot reach the Wayland compositor" + display_name() + " (" +
                std::strerror(errno) + ")";
        return false;
    }
    static const wl_registry_listener listener = {&WaylandHost::on_global, &WaylandHost::on_global_remove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, this);
    // The globals, then what binding them brought (the outputs' scales, the seat's devices).
    if (wl_display_roundtrip(m_display) < 0 || wl_display_roundtrip(m_display) < 0) {
        error = std::string(program_name()) + ": cannot talk to the Wayland compositor" + display_name();
        return false;
    }
    const char* missing = !m_compositor ? "wl_compositor 4" : !m_shm ? "wl_shm" : !m_wm_base ? "xdg_wm_base" : nullptr;
    if (missing) {
        error = std::string(program_name()) + ": the Wayland compositor" + display_name() + " offers no " + missing +
                " (the host needs it to show a window)";
        return false;
    }
    if (m_data_manager && m_seat) m_clipboard = std::make_unique<wl::Clipboard>(m_display, m_data_manager, m_seat);
    return true;
}

void WaylandHost::on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* self = static_cast<WaylandHost*>(data);
    const std::string_view iface(interface);
    if (iface == wl_compositor_interface.name && version >= 4) {
        self->m_compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (iface == wl_shm_interface.name) {
        self->m_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (iface == xdg_wm_base_interface.name) {
        self->m_wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        static const xdg_wm_base_listener listener = {
            .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
        };
        xdg_wm_base_add_listener(self->m_wm_base, &listener, self);
    } else if (iface == wl_seat_interface.name && !self->m_seat) {
        self->bind_seat(name, version);
    } else if (iface == wl_output_interface.name && version >= 2) {
        Output o;
        o.name = name;
        o.output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 3u)));
        self->m_outputs.push_back(o);
        static const wl_output_listener listener = {
            .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                           int32_t) {},
            .mode =
                [](void* d, wl_output* out, uint32_t flags, int32_t w, int32_t h, int32_t) {
                    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
                    for (Output& o : static_cast<WaylandHost*>(d)->m_outputs)
                        if (o.output == out) {
                            o.width = w;
                            o.height = h;
                        }
                },
            .done = [](void*, wl_output*) {},
            .scale =
                [](void* d, wl_output* out, int32_t factor) {
                    for (Output& o : static_cast<WaylandHost*>(d)->m_outputs)
                        if (o.output == out) o.scale = std::clamp(factor, 1, kMaxDeviceScale);
                },
            .name = [](void*, wl_output*, const char*) {},
            .description = [](void*, wl_output*, const char*) {},
        };
        wl_output_add_listener(o.output, &listener, self);
    } else if (iface == wl_data_device_manager_interface.name && version >= 3) {
        self->m_data_manager = static_cast<wl_data_device_manager*>(
            wl_registry_bind(registry, name, &wl_data_device_manager_interface, 3));
    }
}

void WaylandHost::on_global_remove(void* data, wl_registry*, uint32_t name) {
    auto* self = static_cast<WaylandHost*>(data);
    std::erase_if(self->m_outputs, [&](const Output& o) {
        if (o.name != name) return false;
        wl_output_release(o.output);
        return true;
    });
}

void WaylandHost::bind_seat(uint32_t name, uint32_t version) {
    m_seat = static_cast<wl_seat*>(wl_registry_bind(m_registry, name, &wl_seat_interface, std::min(version, 5u)));
    static const wl_seat_listener listener = {
        .capabilities = [](void* d, wl_seat*, uint32_t caps) { static_cast<WaylandHost*>(d)->seat_capabilities(caps); },
        .name = [](void*, wl_seat*, const char*) {},
    };
    wl_seat_add_listener(m_seat, &listener, this);
}

void WaylandHost::seat_capabilities(uint32_t caps) {
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !m_pointer) {
        m_pointer = wl_seat_get_pointer(m_seat);
        static const wl_pointer_listener listener = {
            .enter =
                [](void* d, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
                    auto* self = static_cast<WaylandHost*>(d);
                    self->m_pointer_serial = serial;
                    self->m_pointer_in = true;
                    const NativeWindow* w = self->m_windows_mode ? self->window_of(surface) : nullptr;
                    self->m_pointer_window = w ? w->id : 0;
                    self->show_cursor();
                    self->m_pointer_pos = self->to_desktop(x, y);
                    self->push_motion();
                },
            .leave = [](void* d, wl_pointer*, uint32_t, wl_surface*) { static_cast<WaylandHost*>(d)->m_pointer_in = false; },
            .motion =
                [](void* d, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
                    auto* self = static_cast<WaylandHost*>(d);
                    self->m_pointer_pos = self->to_desktop(x, y);
                    self->push_motion();
                },
            .button =
                [](void* d, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state) {
                    static_cast<WaylandHost*>(d)->pointer_button(serial, button, state);
                },
            .axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
            .frame = [](void*, wl_pointer*) {},
            .axis_source = [](void*, wl_pointer*, uint32_t) {},
            .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
            .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
            .axis_value120 = [](void*, wl_pointer*, uint32_t, int32_t) {},
        };
        wl_pointer_add_listener(m_pointer, &listener, this);
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !m_keyboard) {
        m_keyboard = wl_seat_get_keyboard(m_seat);
        static const wl_keyboard_listener listener = {
            .keymap = [](void* d, wl_keyboard*, uint32_t format, int32_t fd,
                         uint32_t size) { static_cast<WaylandHost*>(d)->keymap(format, fd, size); },
            .enter =
                [](void* d, wl_keyboard*, uint32_t serial, wl_surface* surface, wl_array*) {
                    auto* self = static_cast<WaylandHost*>(d);
                    self->m_input_serial = serial;
                    if (!self->m_windows_mode) return;
                    const NativeWindow* w = self->window_of(surface);
                    self->m_keyboard_window = w ? w->id : 0;
                    if (w) self->later_for(w->id, [self](NativeWindow& n, HostClient& c) { self->m_windows.focus_in(n, c); });
                },
            .leave =
                [](void* d, wl_keyboard*, uint32_t, wl_surface*) {
                    // Keys still held go up where we can no longer see them: none repeats.
                    auto* self = static_cast<WaylandHost*>(d);
                    self->m_repeat_key = 0;
                    self->m_keys.clear();
                    if (self->m_windows_mode) {
                        self->m_keyboard_window = 0;
                        self->later([self](HostClient&) { self->m_windows.focus_out(); });
                    }
                },
            .key = [](void* d, wl_keyboard*, uint32_t serial, uint32_t, uint32_t key,
                      uint32_t state) { static_cast<WaylandHost*>(d)->key(serial, key, state); },
            .modifiers =
                [](void* d, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                   uint32_t group) {
                    auto* self = static_cast<WaylandHost*>(d);
                    self->m_mods = (depressed | latched | locked) & 0xff;
                    self->m_group = group;
                },
            .repeat_info =
                [](void* d, wl_keyboard*, int32_t rate, int32_t delay) {
                    auto* self = static_cast<WaylandHost*>(d);
                    self->m_repeat_rate = std::clamp(rate, 0, 1000);
                    self->m_repeat_delay = std::clamp(delay, 0, 10000);
                },
        };
        wl_keyboard_add_listener(m_keyboard, &listener, this);
    }
}

// ---- the window ----

bool WaylandHost::open_window(const HostSettings& settings, std::string& error) {
    for (const Output& o : m_outputs) m_buffer_scale = std::max(m_buffer_scale, o.scale);
    // PM_SCALE, then GDK_SCALE, as for every host; else the compositor's own scale.
    m_scale = needs_density(settings) ? m_buffer_scale : device_scale(settings, 0, 0);
    int32_t w = settings.width.value_or(kDefaultDesktopWidth * m_scale);
    int32_t h = settings.height.value_or(kDefaultDesktopHeight * m_scale);
    int32_t out_w = 0, out_h = 0;
    for (const Output& o : m_outputs) {
        out_w = std::max(out_w, o.width);
        out_h = std::max(out_h, o.height);
    }
    if (out_w > 0 && out_h > 0) {
        w = std::min(w, out_w);
        h = std::min(h, out_h);
    }
    // Whole logical pixels: the buffer must be a multiple of its scale.
    m_width = std::clamp(w / m_buffer_scale * m_buffer_scale, m_buffer_scale, kMaxDesktopExtent);
    m_height = std::clamp(h / m_buffer_scale * m_buffer_scale, m_buffer_scale, kMaxDesktopExtent);

    m_surface = wl_compositor_create_surface(m_compositor);
    m_xdg_surface = xdg_wm_base_get_xdg_surface(m_wm_base, m_surface);
    static const xdg_surface_listener surface_listener = {
        .configure = [](void* d, xdg_surface*, uint32_t serial) { static_cast<WaylandHost*>(d)->configure_surface(serial); },
    };
    xdg_surface_add_listener(m_xdg_surface, &surface_listener, this);
    m_toplevel = xdg_surface_get_toplevel(m_xdg_surface);
    static const xdg_toplevel_listener toplevel_listener = {
        .configure =
            [](void* d, xdg_toplevel*, int32_t w, int32_t h, wl_array*) {
                static_cast<WaylandHost*>(d)->configure_toplevel(w, h);
            },
        .close = [](void* d, xdg_toplevel*) { static_cast<WaylandHost*>(d)->later([](HostClient& c) { c.close_all(); }); },
        .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
        .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
    };
    xdg_toplevel_add_listener(m_toplevel, &toplevel_listener, this);
    xdg_toplevel_set_title(m_toplevel, program_name());
    xdg_toplevel_set_app_id(m_toplevel, k_app_id);
    xdg_toplevel_set_min_size(m_toplevel, k_min_width / m_buffer_scale, k_min_height / m_buffer_scale);
    xdg_toplevel_set_max_size(m_toplevel, kMaxDesktopExtent / m_buffer_scale, kMaxDesktopExtent / m_buffer_scale);
    wl_surface_set_buffer_scale(m_surface, m_buffer_scale);
    wl_surface_commit(m_surface);
    m_pixels = std::make_unique<wl::SurfacePixels>(m_surface, m_shm, [this] { read_events(-1); });
    m_pixels->on_commit([this] { m_ack.before_commit(m_xdg_surface); });
    m_pixels->on_frame([this] {
        m_pixels->frame_done();
        m_shown = true;
        if (m_exit_after_first_frame) {
            m_exit_after_first_frame = false;
            later([](HostClient& c) { c.quit(); });
        }
    });
    // The first configure says the window may be drawn.
    while (!m_configured)
        if (wl_display_dispatch(m_display) < 0) {
            error = std::string(program_name()) + ": the Wayland compositor" + display_name() +
                    " did not let the window show";
            return false;
        }
    return true;
}

void WaylandHost::configure_toplevel(int32_t w, int32_t h) {
    m_pending_w = w;
    m_pending_h = h;
}

void WaylandHost::configure_surface(uint32_t serial) {
    m_ack.received(serial);
    const bool first = !m_configured;
    m_configured = true;
    // 0 x 0: ours to choose; we keep the size we have.
    const int32_t w = std::clamp(m_pending_w * m_buffer_scale, 1, kMaxDesktopExtent);
    const int32_t h = std::clamp(m_pending_h * m_buffer_scale, 1, kMaxDesktopExtent);
    if (m_pending_w <= 0 || m_pending_h <= 0 || (w == m_width && h == m_height) || first) {
        if (m_pending_w > 0 && m_pending_h > 0) {
            m_width = w;
            m_height = h;
        }
        m_ack.handled();
        return;
    }
    m_width = w;
    m_height = h;
    later([this, w, h](HostClient& c) {
        m_ack.handled();
        c.resize_desktop(w, h);
        c.present_all();
    });
}

void WaylandHost::settle_acks() {
    auto settle = [](PendingAck& a, xdg_surface* xdg, wl_surface* surface, const wl::SurfacePixels* pixels) {
        if (a.state != PendingAck::State::Handled || !xdg || (pixels && pixels->pending())) return;
        a.ack(xdg);
        wl_surface_commit(surface);
    };
    if (!m_windows_mode) {
        settle(m_ack, m_xdg_surface, m_surface, m_pixels.get());
    } else {
        for (const auto& n : m_windows.windows())
            if (n->handle) {
                WlWindow& ww = n->as<WlWindow>();
                settle(ww.ack, ww.xdg, ww.surface, ww.pixels.get());
            }
    }
}

void WaylandHost::present(const Scene& scene) {
    if (m_windows_mode) {
        m_windows.present(scene);
        if (wl_display_flush(m_display) < 0 && errno != EAGAIN) lost();
        return;
    }
    if (scene.damage.empty()) return;
    const bool whole = scene.width != m_width || scene.height != m_height;
    const Rect all{0, 0, scene.width, scene.height};
    m_ack.drawing();
    const bool ok = m_pixels->draw(scene.width, scene.height, whole ? std::span<const Rect>(&all, 1) : scene.damage,
                                   [&](const PixelRows& rows, const Rect& r) { compose_scene(scene, r, rows); });
    if (!ok) {
        std::fprintf(stderr, "%s: cannot make the pixels of a window of %dx%d on the display%s\n", program_name(),
                     scene.width, scene.height, display_name().c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN) lost();
}

// ---- windows mode ----

// The desktop is the largest output; the compositor places every window on it.
void WaylandHost::open_screen(const HostSettings& settings) {
    m_windows_mode = true;
    int32_t w = 0, h = 0;
    for (const Output& o : m_outputs) {
        m_buffer_scale = std::max(m_buffer_scale, o.scale);
        w = std::max(w, o.width);
        h = std::max(h, o.height);
    }
    m_scale = needs_density(settings) ? m_buffer_scale : device_scale(settings, 0, 0);
    m_width = std::clamp(w > 0 ? w : kDefaultDesktopWidth * m_scale, 1, kMaxDesktopExtent);
    m_height = std::clamp(h > 0 ? h : kDefaultDesktopHeight * m_scale, 1, kMaxDesktopExtent);
}

NativeWindow* WaylandHost::window_of(const wl_surface* surface) {
    if (!surface) return nullptr;
    return m_windows.find_if([surface](const NativeWindow& w) { return w.as<WlWindow>().surface == surface; });
}

bool WaylandHost::create_window(NativeWindow& w) {
    auto handle = std::make_unique<WlWindow>();
    handle->host = this;
    handle->id = w.id;
    w.handle = std::move(handle);
    return true;
}

void WaylandHost::set_title(NativeWindow& w) {
    if (WlWindow& ww = w.as<WlWindow>(); ww.toplevel) xdg_toplevel_set_title(ww.toplevel, w.title.c_str());
}

void WaylandHost::set_owner(NativeWindow& w, const NativeWindow* owner) {
    // A dialog is its owner's child: the compositor keeps it above and with it. (A menu's owner
    // is its popup's parent, fixed when it shows.)
    WlWindow& ww = w.as<WlWindow>();
    if (!ww.toplevel || w.kind != SurfaceKind::Dialog) return;
    const WlWindow* o = owner ? &owner->as<WlWindow>() : nullptr;
    xdg_toplevel_set_parent(ww.toplevel, o && o->toplevel ? o->toplevel : nullptr);
}

void WaylandHost::place_window(NativeWindow& w, const Rect& to, bool moved, bool sized) {
    // Wayland lets no client place its windows: a move is the window system's own (its pointer
    // positions follow the rectangle); a new size comes with the next pixels.
    (void)moved;
    if (sized) w.stale = true;
    (void)to;
}

void WaylandHost::upload(NativeWindow& w, const SceneSurface& s, std::span<const Rect> rects) {
    WlWindow& ww = w.as<WlWindow>();
    if (!ww.pixels || !ww.configured) return;
    const int32_t width = std::max(1, w.rect.width()), height = std::max(1, w.rect.height());
    // Window pixel (x, y) is surface pixel (x + origin.x, y + origin.y).
    const Point o = s.surface_origin;
    std::vector<Rect> damage;
    damage.reserve(rects.size());
    for (const Rect& r : rects) damage.push_back(r.offset(-o.x, -o.y));
    const bool whole = rects.size() == 1 && rects[0] == s.surface->bounds();
    const Rect all{0, 0, width, height};
    ww.ack.drawing();
    const bool ok = ww.pixels->draw(width, height, whole ? std::span<const Rect>(&all, 1) : std::span<const Rect>(damage),
                                    [&](const PixelRows& rows, const Rect& r) {
                                        copy_rows(*s.surface, r.offset(o.x, o.y), -o.x, -o.y, rows);
                                    });
    if (!ok) {
        std::fprintf(stderr, "%s: cannot make the pixels of a window of %dx%d on the display%s\n", program_name(),
                     width, height, display_name().c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
}

void WaylandHost::show_window(NativeWindow& w) {
    WlWindow& ww = w.as<WlWindow>();
    if (ww.surface) return;
    // Whole logical pixels: a buffer must be a multiple of its scale.
    ww.scale = w.rect.width() % m_buffer_scale == 0 && w.rect.height() % m_buffer_scale == 0 ? m_buffer_scale : 1;
    ww.surface = wl_compositor_create_surface(m_compositor);
    ww.xdg = xdg_wm_base_get_xdg_surface(m_wm_base, ww.surface);
    static const xdg_surface_listener surface_listener = {
        .configure =
            [](void* d, xdg_surface*, uint32_t serial) {
                auto* ww = static_cast<WlWindow*>(d);
                ww->host->window_configured(*ww, serial);
            },
    };
    xdg_surface_add_listener(ww.xdg, &surface_listener, &ww);
    NativeWindow* owner = w.owner ? m_windows.find(w.owner) : nullptr;
    WlWindow* parent = owner ? &owner->as<WlWindow>() : nullptr;
    if (w.kind == SurfaceKind::Menu && parent && parent->xdg && parent->configured) {
        // A menu is a popup of its owner, placed where the window system put it: its top-left
        // corner at the same place relative to the owner's, slid back onto the output if the
        // compositor must. It takes no grab, so the keyboard stays with the frame (the window
        // system routes keys itself) and a press outside it reaches the window system, which
        // closes it.
        const int32_t s = parent->scale;
        const Rect& pr = owner->rect;
        const int32_t ax = std::clamp((w.rect.x0 - pr.x0) / s, 0, std::max(0, pr.width() / s - 1));
        const int32_t ay = std::clamp((pr.y1 - w.rect.y1) / s, 0, std::max(0, pr.height() / s - 1));
        xdg_positioner* pos = xdg_wm_base_create_positioner(m_wm_base);
        xdg_positioner_set_size(pos, std::max(1, w.rect.width() / ww.scale), std::max(1, w.rect.height() / ww.scale));
        xdg_positioner_set_anchor_rect(pos, ax, ay, 1, 1);
        xdg_positioner_set_anchor(pos, XDG_POSITIONER_ANCHOR_TOP_LEFT);
        xdg_positioner_set_gravity(pos, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
        xdg_positioner_set_constraint_adjustment(pos, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                          XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y |
                                                          XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y);
        ww.popup = xdg_surface_get_popup(ww.xdg, parent->xdg, pos);
        xdg_positioner_destroy(pos);
        static const xdg_popup_listener popup_listener = {
            .configure =
                [](void* d, xdg_popup*, int32_t x, int32_t y, int32_t, int32_t) {
                    auto* ww = static_cast<WlWindow*>(d);
                    ww->popup_at = {x, y};
                    ww->popup_moved = true;
                },
            .popup_done = [](void*, xdg_popup*) {},
            .repositioned = [](void*, xdg_popup*, uint32_t) {},
        };
        xdg_popup_add_listener(ww.popup, &popup_listener, &ww);
    } else {
        ww.toplevel = xdg_surface_get_toplevel(ww.xdg);
        static const xdg_toplevel_listener toplevel_listener = {
            .configure =
                [](void* d, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
                    auto* ww = static_cast<WlWindow*>(d);
                    ww->cfg_w = width;
                    ww->cfg_h = height;
                    ww->cfg_maximized = false;
                    const auto* st = static_cast<const uint32_t*>(states->data);
                    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
                        if (st[i] == XDG_TOPLEVEL_STATE_MAXIMIZED) ww->cfg_maximized = true;
                },
            .close =
                [](void* d, xdg_toplevel*) {
                    auto* ww = static_cast<WlWindow*>(d);
                    ww->host->later_for(ww->id, [h = ww->host](NativeWindow& n, HostClient& c) {
                        h->m_windows.close_requested(n, c);
                    });
                },
            .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
            .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
        };
        xdg_toplevel_add_listener(ww.toplevel, &toplevel_listener, &ww);
        xdg_toplevel_set_title(ww.toplevel, w.title.c_str());
        xdg_toplevel_set_app_id(ww.toplevel, k_app_id);
        if (w.kind == SurfaceKind::Dialog && parent && parent->toplevel) xdg_toplevel_set_parent(ww.toplevel, parent->toplevel);
        set_min_size(w);
    }
    wl_surface_set_buffer_scale(ww.surface, ww.scale);
    ww.pixels = std::make_unique<wl::SurfacePixels>(ww.surface, m_shm, [this] { read_events(-1); });
    ww.pixels->on_commit([&ww] { ww.ack.before_commit(ww.xdg); });
    ww.pixels->on_frame([this, p = ww.pixels.get()] {
        p->frame_done();
        m_shown = true;
        if (m_exit_after_first_frame) {
            m_exit_after_first_frame = false;
            later([](HostClient& c) { c.quit(); });
        }
    });
    // Mapped at its first buffer, which may go once the compositor has configured it.
    wl_surface_commit(ww.surface);
    w.viewable = false;
}

void WaylandHost::window_configured(WlWindow& ww, uint32_t serial) {
    ww.ack.received(serial);
    const bool first = !ww.configured;
    ww.configured = true;
    const int32_t w = ww.cfg_w * ww.scale, h = ww.cfg_h * ww.scale;
    const bool maximized = ww.cfg_maximized;
    const bool popup_moved = std::exchange(ww.popup_moved, false);
    const Point popup_at = ww.popup_at;
    later_for(ww.id, [this, first, w, h, maximized, popup_moved, popup_at](NativeWindow& n, HostClient& c) {
        WlWindow& me = n.as<WlWindow>();
        me.ack.handled();
        if (first) {
            // It may be drawn now: all of it, at once.
            m_windows.exposed(n);
            c.present_all();
        }
        if (maximized != me.maximized) {
            me.maximized = maximized;
            m_windows.maximized(n, maximized, c);
        }
        if (w > 0 && h > 0 && m_windows.configure_matters(n, w, h))
            m_windows.configured(n, Rect{n.rect.x0, n.rect.y1 - h, n.rect.x0 + w, n.rect.y1}, c);
        if (popup_moved) {
            // Where the compositor put the popup, relative to its parent's rectangle.
            if (const NativeWindow* o = m_windows.find(n.owner)) {
                const int32_t s = o->as<WlWindow>().scale;
                const int32_t x0 = o->rect.x0 + popup_at.x * s, y1 = o->rect.y1 - popup_at.y * s;
                m_windows.configured(n, Rect{x0, y1 - n.rect.height(), x0 + n.rect.width(), y1}, c);
            }
        }
    });
}

void WaylandHost::hide_window(NativeWindow& w) {
    WlWindow& ww = w.as<WlWindow>();
    if (m_pointer_window == w.id) m_pointer_window = 0;
    // Popups of this window go first: a popup may not outlive its parent.
    for (const auto& o : m_windows.windows())
        if (o->owner == w.id && o->as<WlWindow>().popup) hide_window(*o);
    ww.unmap();
    w.viewable = false;
}

void WaylandHost::set_min_size(NativeWindow& w) {
    // In the surface's own units, rounded up: the compositor's sizes are those times the scale.
    // Applied with the next commit, which the next pixels make.
    WlWindow& ww = w.as<WlWindow>();
    if (!ww.toplevel) return;
    const int32_t s = std::max(1, ww.scale);
    xdg_toplevel_set_min_size(ww.toplevel, (std::max(0, w.min_size.x) + s - 1) / s, (std::max(0, w.min_size.y) + s - 1) / s);
}

void WaylandHost::minimize_window(NativeWindow& w) {
    if (WlWindow& ww = w.as<WlWindow>(); ww.toplevel) xdg_toplevel_set_minimized(ww.toplevel);
}

void WaylandHost::unmaximize_window(NativeWindow& w) {
    if (WlWindow& ww = w.as<WlWindow>(); ww.toplevel) xdg_toplevel_unset_maximized(ww.toplevel);
}

bool WaylandHost::hand_drag(NativeWindow& w, uint8_t edges, Point pos) {
    (void)pos;
    WlWindow& ww = w.as<WlWindow>();
    if (!ww.toplevel || !m_seat || !m_button_serial) return false;
    constexpr uint8_t all = kDragLeft | kDragTop | kDragRight | kDragBottom;
    if (edges == all) {
        xdg_toplevel_move(ww.toplevel, m_seat, m_button_serial);
    } else {
        // xdg-shell's edges are bits too: top 1, bottom 2, left 4, right 8.
        const uint32_t e = ((edges & kDragTop) ? 1u : 0u) | ((edges & kDragBottom) ? 2u : 0u) |
                           ((edges & kDragLeft) ? 4u : 0u) | ((edges & kDragRight) ? 8u : 0u);
        xdg_toplevel_resize(ww.toplevel, m_seat, m_button_serial, e);
    }
    wl_display_flush(m_display);
    return true;
}

// ---- events ----

[[noreturn]] void WaylandHost::lost() {
    const int err = wl_display_get_error(m_display);
    if (err == EPROTO) {
        const wl_interface* iface = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(m_display, &iface, &id);
        char why[160];
        std::snprintf(why, sizeof why, "protocol error %u on %s@%u", code, iface ? iface->name : "?", id);
        display_lost(why);
    }
    display_lost(err ? std::strerror(err) : "the compositor closed the connection");
}

void WaylandHost::dispatch_pending() {
    if (wl_display_dispatch_pending(m_display) < 0) lost();
}

void WaylandHost::read_events(int timeout_ms) {
    while (wl_display_prepare_read(m_display) != 0) dispatch_pending();
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(m_display);
        lost();
    }
    // The connection, the wake, and the clipboard's pipes (a read under way, readers being
    // served), whose deadlines bound the wait.
    m_pollfds.assign({{wl_display_get_fd(m_display), POLLIN, 0}, {m_wake_fd, POLLIN, 0}});
    if (m_clipboard) {
        m_clipboard->watch(m_pollfds);
        const int clip = m_clipboard->timeout_ms();
        if (clip >= 0 && (timeout_ms < 0 || clip < timeout_ms)) timeout_ms = clip;
    }
    const int r = ::poll(m_pollfds.data(), m_pollfds.size(), timeout_ms);
    pollfd* fds = m_pollfds.data();
    const pollfd& p = fds[0];
    if (r > 0 && m_clipboard) m_clipboard->handle(fds + 2, m_pollfds.size() - 2);
    if (m_clipboard) m_clipboard->expire();
    if (r > 0 && m_wake_fd >= 0 && (fds[1].revents & POLLIN)) {
        uint64_t n;
        if (::read(m_wake_fd, &n, sizeof n) < 0) { /* already drained */ }
        m_woken = true;
    }
    if (r > 0 && (p.revents & (POLLERR | POLLHUP)) && !(p.revents & POLLIN)) {
        wl_display_cancel_read(m_display);
        lost();
    }
    if (r > 0 && (p.revents & POLLIN)) {
        if (wl_display_read_events(m_display) < 0) lost();
    } else {
        wl_display_cancel_read(m_display);
    }
    dispatch_pending();
}

bool WaylandHost::hand_over(HostClient& client) {
    bool gave = false;
    while (!m_later.empty()) {
        auto f = std::move(m_later.front());
        m_later.pop_front();
        f(client);
        gave = true;
    }
    if (m_windows_mode) gave |= m_windows.settle(client, m_keyboard_window != 0, m_pointer_pos);
    return gave;
}

void WaylandHost::wait(HostClient& client) {
    // Everything is drawn and presented now (the contract of wait()).
    settle_acks();
    for (;;) {
        dispatch_pending();
        if (m_repeat_key && int32_t(monotonic_ms() - m_repeat_next) >= 0) repeat_due();
        if (hand_over(client)) return;
        if (clipboard_arrival(client)) return;
        // What was handled gave the program nothing to draw.
        settle_acks();
        if (m_shown) compile_keymap();
        read_events(repeat_timeout());
        if (m_woken) {
            m_woken = false;
            return;
        }
    }
}

void WaylandHost::poll(HostClient& client) {
    read_events(0);
    if (m_repeat_key && int32_t(monotonic_ms() - m_repeat_next) >= 0) repeat_due();
    hand_over(client);
    clipboard_arrival(client);
}

bool WaylandHost::clipboard_arrival(HostClient& client) {
    if (!m_clipboard || !m_clipboard->take_arrival()) return false;
    client.clipboard_arrived();
    return true;
}

// ---- pointer ----

Point WaylandHost::to_desktop(wl_fixed_t x, wl_fixed_t y) const {
    int64_t scale = m_buffer_scale, left = 0, top = m_height;
    if (m_windows_mode) {
        // A point in a window is that point of the rectangle the window system drew it for: the
        // compositor tells no client where its windows are.
        const NativeWindow* w = const_cast<NativeWindows&>(m_windows).find(m_pointer_window);
        if (w) {
            scale = w->as<WlWindow>().scale;
            left = w->rect.x0;
            top = w->rect.y1;
        }
    }
    const int64_t px = left + int64_t(wl_fixed_to_int(x)) * scale;
    const int64_t py = top - 1 - int64_t(wl_fixed_to_int(y)) * scale;
    return {int32_t(std::clamp<int64_t>(px, -kMaxDesktopExtent, 2 * kMaxDesktopExtent)),
            int32_t(std::clamp<int64_t>(py, -kMaxDesktopExtent, 2 * kMaxDesktopExtent))};
}

void WaylandHost::pointer_button(uint32_t serial, uint32_t button, uint32_t state) {
    uint8_t pm_button = 0;
    switch (button) {
    case BTN_LEFT: pm_button = 1; break;
    case BTN_RIGHT: pm_button = 2; break;
    case BTN_MIDDLE: pm_button = 3; break;
    default: return;
    }
    m_input_serial = serial;
    const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    if (down) m_button_serial = serial;
    InputEvent ev;
    ev.kind = down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
    ev.pos = m_pointer_pos;
    ev.window = m_pointer_window;
    if (!down && m_windows_mode) later([this](HostClient&) { m_windows.buttons_released(); });
    ev.button = pm_button;
    ev.time = monotonic_ms();
    later([ev](HostClient& c) { c.push_input(ev); });
}

// The window system's pointer shapes become the cursor, made once per shape from the pointer's
// own pixels (premultiplied ARGB, as wl_shm's ARGB8888 is).
void WaylandHost::set_pointer(uint32_t key, const PointerImage* image) {
    m_cursor_hidden = !image;
    if (image && image->width > 0 && image->height > 0) {
        auto it = m_cursors.find(key);
        if (it == m_cursors.end()) {
            auto b = wl::ShmBuffer::make(m_shm, image->width, image->height, WL_SHM_FORMAT_ARGB8888);
            if (!b) return;
            uint32_t* px = b->pixels();
            for (int32_t y = 0; y < image->height; ++y)
                for (int32_t x = 0; x < image->width; ++x) {
                    const uint32_t p = image->pixel(x, image->height - 1 - y);
                    const uint32_t a = p >> 24;
                    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
                    px[size_t(y) * size_t(image->width) + size_t(x)] =
                        (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
                }
            it = m_cursors.emplace(key, std::move(b)).first;
        }
        m_cursor_key = key;
        // The image is drawn at the device scale; at the buffer scale when its size allows.
        m_cursor_scale = image->width % m_buffer_scale == 0 && image->height % m_buffer_scale == 0 ? m_buffer_scale : 1;
        m_cursor_hot_x = image->hotspot.x / m_cursor_scale;
        m_cursor_hot_y = (image->height - 1 - image->hotspot.y) / m_cursor_scale;
        m_have_cursor = true;
    }
    show_cursor();
}

void WaylandHost::show_cursor() {
    if (!m_pointer || !m_pointer_in) return;
    if (m_cursor_hidden || !m_have_cursor) {
        // Until the window system names a shape, the compositor's own stays.
        if (m_cursor_hidden) wl_pointer_set_cursor(m_pointer, m_pointer_serial, nullptr, 0, 0);
        return;
    }
    auto it = m_cursors.find(m_cursor_key);
    if (it == m_cursors.end()) return;
    if (!m_cursor_surface) m_cursor_surface = wl_compositor_create_surface(m_compositor);
    wl_surface_set_buffer_scale(m_cursor_surface, m_cursor_scale);
    wl_surface_attach(m_cursor_surface, it->second->buffer(), 0, 0);
    wl_surface_damage_buffer(m_cursor_surface, 0, 0, it->second->width(), it->second->height());
    wl_surface_commit(m_cursor_surface);
    wl_pointer_set_cursor(m_pointer, m_pointer_serial, m_cursor_surface, m_cursor_hot_x, m_cursor_hot_y);
}

// ---- keyboard ----

void WaylandHost::keymap(uint32_t format, int32_t fd, uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    // The text ends with its NUL, inside size. It is compiled when it is first needed (a key,
    // or the program idle after its first frame), as the X11 host loads its layout: compiling
    // costs time and memory the first frame does not need.
    m_keymap_text.assign(static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size));
    munmap(text, size);
}

void WaylandHost::compile_keymap() {
    if (m_keymap_text.empty()) return;
    const std::string text = std::move(m_keymap_text);
    m_keymap_text.clear();
    xkb_context* context = m_layout.context();
    xkb_keymap* km = context ? xkb::xkbcommon()->xkb_keymap_new_from_buffer(context, text.data(), text.size(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                          XKB_KEYMAP_COMPILE_NO_FLAGS)
                             : nullptr;
    if (km) xkb::xkbcommon()->xkb_keymap_ref(km);
    if (km && m_layout.set_keymap(km)) {
        if (m_keymap) xkb::xkbcommon()->xkb_keymap_unref(m_keymap);
        m_keymap = km;
        m_layout.load_compose(m_locale.c_str());
    } else if (km) {
        xkb::xkbcommon()->xkb_keymap_unref(km);
    }
}

void WaylandHost::key(uint32_t serial, uint32_t key, uint32_t state) {
    m_input_serial = serial;
    const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    const uint32_t code = key + 8;  // evdev to xkb
    compile_keymap();
    const xkb::Layout::Symbol s = m_layout.key(code, m_mods, m_group, down);
    const xkb::KeyMeaning m = xkb::translate_key(s.sym, code, uint16_t(m_mods), down);
    HeldKey& held = m_keys[code];
    if (!down) {
        HeldKey up = held.down ? held : HeldKey{m.vk, m.ch, m.scan, m.modifiers, false};
        up.scan = m.scan;
        up.modifiers = m.modifiers;
        m_keys.erase(code);
        if (m_repeat_key == code) m_repeat_key = 0;
        InputEvent ev;
        ev.kind = InputEvent::Kind::KeyUp;
        ev.vk = up.vk;
        ev.ch = up.ch;
        ev.scan = up.scan;
        ev.modifiers = up.modifiers;
        ev.time = monotonic_ms();
        later([ev](HostClient& c) { c.push_input(ev); });
        return;
    }
    USHORT ch = m.ch;
    // A key inside a compose sequence types nothing; the key that ends it types the result.
    if (s.compose == xkb::Layout::Compose::Composed) ch = s.ch;
    else if (s.compose == xkb::Layout::Compose::Composing && m.vk == 0) ch = 0;
    held = {m.vk, ch, m.scan, m.modifiers, true};
    push_key(held, false);
    // Wayland sends a held key once; it repeats here, if the keymap says it does.
    if (m_repeat_rate > 0 && m_keymap && xkb::xkbcommon()->xkb_keymap_key_repeats(m_keymap, code)) {
        m_repeat_key = code;
        m_repeat_next = monotonic_ms() + uint32_t(m_repeat_delay);
    } else if (m_repeat_key == code) {
        m_repeat_key = 0;
    }
}

void WaylandHost::push_key(const HeldKey& k, bool repeat) {
    InputEvent ev;
    ev.kind = InputEvent::Kind::KeyDown;
    ev.vk = k.vk;
    ev.ch = k.ch;
    ev.scan = k.scan;
    ev.modifiers = k.modifiers;
    ev.repeat = repeat;
    ev.time = monotonic_ms();
    later([ev](HostClient& c) { c.push_input(ev); });
}

void WaylandHost::repeat_due() {
    auto it = m_keys.find(m_repeat_key);
    if (it == m_keys.end() || !it->second.down || m_repeat_rate <= 0) {
        m_repeat_key = 0;
        return;
    }
    push_key(it->second, true);
    m_repeat_next += uint32_t(std::max(1, 1000 / m_repeat_rate));
    // A program that fell behind does not get the repeats it missed all at once.
    if (int32_t(monotonic_ms() - m_repeat_next) > 0) m_repeat_next = monotonic_ms() + uint32_t(std::max(1, 1000 / m_repeat_rate));
}

int WaylandHost::repeat_timeout() const {
    if (!m_repeat_key) return -1;
    const int32_t left = int32_t(m_repeat_next - monotonic_ms());
    return std::max(0, left);
}

// ---- clipboard ----

std::optional<std::string> WaylandHost::clipboard_text() {
    if (!m_clipboard) return std::nullopt;
    // The selection's offer may be on its way: what the compositor has sent is read first.
    read_events(0);
    return m_clipboard->text();
}

bool WaylandHost::set_clipboard_text(const std::string& text) {
    return m_clipboard && m_clipboard->set_text(text, m_input_serial);
}

}  // namespace

std::unique_ptr<Host> make_wayland_host(const HostSettings& settings, std::string& error) {
    remember_display(settings);
    return WaylandHost::open(settings, error);
}

}  // namespace pm
