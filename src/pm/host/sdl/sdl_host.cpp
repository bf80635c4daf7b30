// The SDL2 host: a window of its own on the user's screen for each top-level PM window (windows
// mode, the default), or the whole PM desktop in one window (PM_MODE=desktop).
//
// What it implements of the seam (host.h), beside the other hosts':
//   modes      windows (the default) and desktop
//   drags      on X11, handed to a running window manager that offers _NET_WM_MOVERESIZE
//              (begin_window_drag, through the Xlib SDL loaded); elsewhere, and without one,
//              the window system tracks a drag itself and moves the window
//   icons      one, the largest size the program gives (SDL_SetWindowIcon)
//   clipboard  the desktop's: on X11 the CLIPBOARD selection, read beneath SDL without waiting
//              for its owner (sdl_clipboard.h), copied through SDL, and what we hold at the end
//              handed to a clipboard manager; elsewhere SDL's own
//   scale      device_scale from Xft.dpi and the X screen's density, else SDL's display density
//   cursor     the pointer's own pixels as an SDL colour cursor; alarm: a brief window flash
//
// Implementation notes:
// - Windows mode: the PM desktop is the screen (SDL's display 0), y up from its bottom edge, and
//   the desktop itself is never drawn. The record of each window, the reconcile of a scene and
//   what the window manager's reports mean are NativeWindows' (native_windows.h), shared with
//   every display host; this file holds the primitives it calls and turns SDL's events into
//   reports. Each visible top-level surface of the scene gets an
//   undecorated SDL window of its size at its place (the window system draws the frame); menus
//   are pop-up windows (override-redirect on X11) that stay out of the task bar; a dialog is
//   modal for (transient for) its owner's window. Each window's pixels are copied once, from its
//   surface into its window surface, damaged rectangles only. Pointer positions become desktop
//   positions through the window's place on the screen (while a button is held, the pointer's
//   place on the screen itself: the window may be moving under it). What the window manager does
//   to a window (moves it, closes it, focuses it, iconifies or restores it from the task bar)
//   goes to the window system as the same act would inside PM. On X11, SDL also hands on the
//   raw X events it reads (SDL_SYSWMEVENT), for what SDL itself makes nothing of: a window given
//   back to the screen from a window manager's frame (the window manager ended), and the window
//   manager's own window going (it owns WM_Sn; a new one says so with ICCCM's MANAGER message).
//   Then the server is asked where each window really is, and SDL is told too, since the
//   pointer's positions go by SDL's idea of the window's place. A size that is not ours is
//   checked with the server: SDL takes a ConfigureNotify that another client sent as it stands.
// - Desktop mode: the scene's damaged rectangles are composed straight into SDL's software
//   window surface (SDL_GetWindowSurface) when it holds XRGB pixels of the desktop's size, as it
//   does on X11 and Wayland: each changed pixel is copied once, from the top-level surface that
//   shows it, with the rows flipped on the way. A surface of any other format or size takes the
//   scene through a desktop image of our own (DesktopImage) and a conversion. SDL's default path
//   for that surface on X11 goes through OpenGL, which costs about 120 ms and 90 MiB at start for
//   nothing we use, so the framebuffer-acceleration hint is off before the video subsystem starts
//   (X11 has a framebuffer of its own: shared-memory images). Wayland has none, so there the hint
//   is turned back on and SDL draws the surface as a texture.
//   Only the damaged rectangles are copied and pushed (SDL_UpdateWindowSurfaceRects). The
//   surface keeps its pixels, so an Expose is answered from it without asking the window system.
// - The desktop is bottom-up (row y is PM's y); the window surface is top-down. Desktop row y is
//   surface row height-1-y, and a pointer at window row r is desktop row height-1-r.
// - Size and scale: the desktop is 1024x768 logical pixels times the device scale, or
//   PM_DESKTOP=WxH real pixels (as for the headless host), never larger than the screen's usable
//   area: once the window manager has framed the window (its borders known), a window that
//   frame and all would reach past that area is sized and placed to fit, once, as a window
//   manager that fits new windows does for the X11 host; the window system lays everything out
//   in real pixels. The scale is device_scale's
//   (settings.h), the rule of every host, from Xft.dpi and the X screen's density (else what SDL
//   knows of the display), asked only when PM_SCALE and GDK_SCALE say nothing (choose_scale).
//   Where SDL's window sizes are points rather than pixels (Wayland with a scaled output), the window is sized in points so that its surface has the pixels. Resizing
//   the host window resizes the desktop. The desktop is at most the X screen each way (on X11;
//   elsewhere, and never more than, kMaxDesktopExtent pixels), and so is the window: it is given
//   that as its largest size, and a window made larger from outside is sized back. A size that
//   SDL heard from a ConfigureNotify another client sent (SDL takes those as they stand) is
//   checked with the server and SDL given the real one. Until it is, the desktop fills the window from its top-left corner,
//   as it is drawn, and pointer positions are mapped the same way: window row r is desktop row
//   desktop height-1-r, whatever the window's height.
// - A window surface that cannot be had while the display is there is a failed allocation, and
//   is reported as one (with the size that failed), not as a lost display.
// - Mouse: SDL's left, right and middle buttons are PM's buttons 1, 2 and 3. While any button is
//   held the mouse is captured, so the release arrives even outside the window. A drag handed to
//   the window manager lets go of the capture and of the button (sdl_x11.h: SDL is sent the
//   release it would otherwise never see), and the release SDL then reports is not passed on.
// - Keys: the virtual key and scan code come from sdl_keys.cpp; the character from SDL's text
//   input, which follows its key-down in SDL's queue (both come from the same X key event), so a
//   key-down takes the text event right behind it. Text that arrives on its own (an input method
//   composing a character) is a key-down and key-up of that character with no virtual key. A
//   key-up carries the virtual key and character of its key-down.
// - Closing the host window is a close request to every top-level window. SDL's own quit event
//   therefore means only one thing here (its signal handlers and its quit-on-last-window-close
//   are off): the display went away. A lost display, or a window surface that cannot be had,
//   ends the process with one line on stderr and status 1; on X11 our handlers replace Xlib's
//   fatal-I/O and protocol-error ones (which print several lines and exit) for the same end.
// - wait() blocks in SDL_WaitEvent, which sleeps on the display connection: an idle program uses
//   no CPU. While a clipboard read is pending it waits in short steps (SDL_WaitEventTimeout) and
//   looks for the answer on the clipboard's own connection between them, until the owner's time
//   is up. PM_EXIT_AFTER_FIRST_FRAME=1 posts a quit once the first present has reached the
//   screen (SDL's X11 update ends with XSync), for start-up measurements.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pm/pmwin.h>

#include "pm/base/limits.h"
#include "pm/host/ewmh.h"
#include "pm/host/host.h"
#include "pm/host/messages.h"
#include "pm/host/host_state.h"
#include "pm/host/native_windows.h"
#include "pm/host/sdl/sdl_clipboard.h"
#include "pm/host/sdl/sdl_keys.h"
#include "pm/host/sdl/sdl_x11.h"
#include "pm/host/settings.h"

namespace pm {

namespace {

constexpr int k_min_window_width = 160;
constexpr int k_min_window_height = 120;

[[noreturn]] void surface_failed(int w, int h) {
    std::fprintf(stderr, "%s: cannot make the pixels of a window of %dx%d on the display%s (%s)\n", program_name(), w,
                 h, display_name().c_str(), SDL_GetError());
    std::fflush(stdout);
    std::_Exit(1);
}

// Xlib's fatal-I/O handler: called when the X connection breaks; it must not return.
int on_x_io_error(void*) {
    display_lost("the X server closed the connection");
}

// Xlib's XErrorEvent, whose layout has not changed since X11R1.
struct XErrorEventLayout {
    int type;
    void* display;
    unsigned long resourceid;
    unsigned long serial;
    unsigned char error_code;
    unsigned char request_code;
    unsigned char minor_code;
};
using GetErrorText = int (*)(void*, int, char*, int);
GetErrorText g_x_error_text = nullptr;

// Windows mode: the X windows of our native windows, and those of them that another client
// destroyed (xdotool windowclose, a task bar's "close" that destroys rather than asks). Xlib
// reports such a loss only as an error on the next request that names the window.
std::vector<unsigned long> g_native_xids;
std::vector<unsigned long> g_gone_xids;
bool g_closing = false;  // SDL's video is being shut down
// The window manager's window whose destruction we asked for, and whether it was gone already
// (the ask met a BadWindow error).
unsigned long g_wm_owner = 0;
bool g_wm_owner_gone = false;

bool names_native_window(const XErrorEventLayout& e) {
    constexpr unsigned char k_bad_window = 3, k_bad_drawable = 9;
    if (e.error_code != k_bad_window && e.error_code != k_bad_drawable) return false;
    return std::find(g_native_xids.begin(), g_native_xids.end(), e.resourceid) != g_native_xids.end();
}

// Xlib's handler for protocol errors. The default one prints several lines and exits. In windows
// mode an error on one of our native windows means another client destroyed it: that is a close
// request for its PM window, handled once the request that met the error has returned. Any other
// error that SDL does not trap itself means the display is no longer ours, so the program ends
// as for a lost display, in one line.
int on_x_error(void* display, void* event) {
    const auto* e = static_cast<const XErrorEventLayout*>(event);
    // While SDL takes its windows and connections down, an error for a request that met a window
    // already gone (a wake-up SDL sent it from its second connection) says nothing of ours.
    if (g_closing) return 0;
    if (names_native_window(*e)) {
        if (std::find(g_gone_xids.begin(), g_gone_xids.end(), e->resourceid) == g_gone_xids.end())
            g_gone_xids.push_back(e->resourceid);
        return 0;
    }
    if (g_wm_owner && e->resourceid == g_wm_owner && e->error_code == 3 /* BadWindow */) {
        g_wm_owner_gone = true;
        return 0;
    }
    char text[128] = "";
    if (g_x_error_text) g_x_error_text(display, e->error_code, text, sizeof text);
    char why[200];
    std::snprintf(why, sizeof why, "X error %s on request %d", text[0] ? text : "(unknown)", int(e->request_code));
    display_lost(why);
}

void install_x_handlers() {
    using IoHandler = int (*)(void*);
    using SetIoHandler = IoHandler (*)(IoHandler);
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    // The same libX11 that SDL loads (it opens it by this name), rather than linking our own.
    // Installed before SDL starts, our handler is the one SDL's own handlers hand errors on to,
    // and the one SDL puts back when it closes its display connections at the end, when the
    // last errors of a window destroyed from outside may still be on their way. The library
    // stays loaded for the life of the process, as SDL keeps it.
    void* lib = dlopen("libX11.so.6", RTLD_LAZY);
    if (!lib) return;
    g_x_error_text = reinterpret_cast<GetErrorText>(dlsym(lib, "XGetErrorText"));
    if (auto set = reinterpret_cast<SetIoHandler>(dlsym(lib, "XSetIOErrorHandler"))) set(&on_x_io_error);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "XSetErrorHandler"))) set(&on_x_error);
}

// The lines libdecor writes when it has no plugin to draw decorations with.
bool libdecor_line(std::string_view line) {
    return line.starts_with("Couldn't open plugin directory") || line.starts_with("No plugins found, falling back");
}

// libdecor, which SDL's Wayland driver uses to draw window decorations, tells stderr when it
// finds no plugin to draw them with; that is no news to a user. Runs start with stderr sent to
// a file of its own, then hands on what was written there except libdecor's lines.
template <class F>
auto without_libdecor_lines(F&& start) {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int capture = memfd_create("stderr", MFD_CLOEXEC);
    const bool redirected = saved >= 0 && capture >= 0 && dup2(capture, STDERR_FILENO) >= 0;
    auto result = start();
    if (!redirected) {
        if (saved >= 0) close(saved);
        if (capture >= 0) close(capture);
        return result;
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    char buf[4096];
    for (off_t at = 0;;) {
        const ssize_t n = pread(capture, buf, sizeof buf, at);
        if (n <= 0) break;
        text.append(buf, size_t(n));
        at += n;
    }
    close(capture);
    std::string kept;
    for (size_t begin = 0; begin < text.size();) {
        size_t end = text.find('\n', begin);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + begin, end - begin);
        if (!libdecor_line(line)) kept.append(line);
        begin = end;
    }
    if (!kept.empty()) {
        std::fwrite(kept.data(), 1, kept.size(), stderr);
        std::fflush(stderr);
    }
    return result;
}

// The owner of SDL's video subsystem for one host; SDL counts the users.
class SdlVideo {
public:
    // decorated: the host's windows want the desktop's decorations (desktop mode); windows mode
    // draws its own frames on undecorated windows.
    SdlVideo(bool decorated, const Environment& env) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // A desktop program: it lets the screen saver run and the compositor compose it.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // SDL drops a click that comes within moments of the window getting the focus; the window
        // system decides itself what a click on an inactive window does.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // This host shows a window on a desktop session; without one it must fail rather than
        // take over the console through KMS. A driver that the user names is theirs to choose.
        // Only the session that the environment names is tried: a failing X server is not a
        // reason to go looking for a Wayland one.
        if (env.sdl_video_driver.empty()) {
            const bool have_x = !env.x_display.empty();
            const bool have_wayland = !env.wayland_display.empty();
            SDL_SetHint(SDL_HINT_VIDEODRIVER, have_x == have_wayland ? "x11,wayland" : have_x ? "x11" : "wayland");
        }
        if (!env.x_display.empty()) install_x_handlers();
        // Undecorated windows need no decoration library: SDL then loads none.
        if (!decorated) SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
        m_ok = without_libdecor_lines([] { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; });
    }
    ~SdlVideo() {
        if (!m_ok) return;
        g_closing = true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// Windows mode: the SDL window of one top-level PM window.
struct SdlWindow final : NativeHandle {
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    SDL_Surface* surface = nullptr;  // owned by the window; null when it must be fetched again
    unsigned long xid = 0;           // its X window, on X11
    // A place that another client's ConfigureNotify claimed and the server denied: SDL's move
    // to it is not taken.
    std::optional<std::pair<int, int>> claimed_place;
};

SDL_Window* window_of(const NativeWindow& n) {
    return n.as<SdlWindow>().window.get();
}

// One row of XRGB pixels into a window surface row, in the surface's own format.
void store_row(SDL_Surface* s, int row, int x, const uint32_t* src, int n) {
    uint8_t* dst = static_cast<uint8_t*>(s->pixels) + size_t(row) * size_t(s->pitch) + size_t(x) * s->format->BytesPerPixel;
    const uint32_t fmt = s->format->format;
    if (fmt == SDL_PIXELFORMAT_RGB888) {
        std::memcpy(dst, src, size_t(n) * 4);
    } else if (fmt == SDL_PIXELFORMAT_ARGB8888) {
        auto* d = reinterpret_cast<uint32_t*>(dst);
        for (int i = 0; i < n; ++i) d[i] = src[i] | 0xFF000000u;
    } else {
        SDL_ConvertPixels(n, 1, SDL_PIXELFORMAT_RGB888, src, n * 4, fmt, dst, s->pitch);
    }
}

// The device scale by the rule of every host; the display is asked for its densities only when
// the settings leave the scale to them.
int32_t choose_scale(const HostSettings& settings) {
    if (!needs_density(settings)) return device_scale(settings, 0, 0);
    const sdl::X11Density x = sdl::x11_density();
    double screen_dpi = x.screen_dpi;
    float ddpi = 0;
    if (!(screen_dpi > 0) && SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0) screen_dpi = ddpi;
    return device_scale(settings, x.xft_dpi, screen_dpi);
}

class SdlHost final : public Host, private NativeWindowHost {
public:
    SdlHost(bool windows_mode, const Environment& env) : m_video(!windows_mode, env), m_windows_mode(windows_mode) {}
    ~SdlHost() override;
    static std::unique_ptr<Host> open(const HostSettings& settings, std::string& error);

    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    int32_t scale() const override { return m_scale; }
    void present(const Scene& scene) override;
    void wait(HostClient& client) override;
    void poll(HostClient& client) override;
    uint32_t now() override { return SDL_GetTicks(); }
    void set_pointer(uint32_t key, const PointerImage* image) override;
    HostMode mode() const override { return m_windows_mode ? HostMode::Windows : HostMode::Desktop; }
    Rect work_area() const override { return m_work_area; }
    void set_icon(std::span<const PointerImage> sizes) override;
    std::optional<std::string> clipboard_text() override { return m_clipboard->text(); }
    bool clipboard_pending() const override { return m_clipboard->pending(); }
    bool set_clipboard_text(const std::string& text) override;
    void alarm() override;
    bool begin_window_drag(uint32_t id, uint8_t edges, Point pos) override {
        return m_windows_mode && m_windows.begin_drag(id, edges, pos);
    }
    Point screen_origin() const override {
        int x = 0, y = 0;
        if (!m_windows_mode && m_window) SDL_GetWindowPosition(m_window.get(), &x, &y);
        return {x, y};
    }
    // SDL_PushEvent may be called from any thread; the event ends the wait it wakes.
    bool enable_wake() override {
        if (m_wake_event == 0) m_wake_event = SDL_RegisterEvents(1);
        if (m_wake_event == Uint32(-1)) m_wake_event = 0;
        return m_wake_event != 0;
    }
    void wake() override {
        if (m_wake_event == 0) return;
        SDL_Event e{};
        e.type = m_wake_event;
        SDL_PushEvent(&e);
    }

private:
    // desktop_w and desktop_h are real pixels, or 0 for the default size at the scale.
    bool open_window(int32_t scale, int32_t desktop_w, int32_t desktop_h,
                     std::string& error);
    // Handles one SDL event; true when it gave the client something to do.
    bool handle(const SDL_Event& e, HostClient& client);
    bool drain(HostClient& client);
    void key(const SDL_KeyboardEvent& k, HostClient& client);
    void text(std::string_view utf8, uint32_t time, HostClient& client);
    bool mouse_button(const SDL_MouseButtonEvent& b, HostClient& client);
    bool window_event(const SDL_WindowEvent& w, HostClient& client);
    Point to_desktop(int32_t x, int32_t y) const;
    // The window surface; ends the process when it cannot be had.
    SDL_Surface* surface();
    // Takes the surface's size: the desktop is that, cut to the limit (m_limit_w, m_limit_h).
    void take_size(const SDL_Surface* s);
    // Where SDL's idea of the window's size is not the X server's (a sent ConfigureNotify), gives
    // SDL the real one; true when it did.
    bool take_real_size();
    // Gives a window larger than the desktop may be its largest size again; true when it did.
    bool keep_within_limit();
    // Once the window manager has framed the window: a window that, frame and all, would reach
    // past the screen's usable area is sized and placed to fit in it.
    void fit_to_screen();
    // Copies r (desktop coordinates, cut to frame and surface) into the window surface; returns
    // the surface rectangle it filled, empty when nothing was left.
    SDL_Rect copy(const Surface& frame, const Rect& r, SDL_Surface* s);
    // The window surface as rows the scene can be composed into, when it takes our pixels as
    // they are: XRGB, four bytes each, the size of the desktop.
    static std::optional<PixelRows> direct_rows(SDL_Surface* s, const Scene& scene);
    // Puts the scene's rectangles rects (desktop coordinates) on the window surface s: composed
    // straight into it, or through m_image. Adds the surface rectangles it changed to m_rects.
    void put(const Scene& scene, std::span<const Rect> rects, SDL_Surface* s);

    // Windows mode.
    bool open_screen(int32_t scale, std::string& error);
    void present_windows(const Scene& scene);
    // The primitives of NativeWindows.
    bool create_window(NativeWindow& n) override;
    void destroy_window(NativeWindow& n) override;
    void set_title(NativeWindow& n) override;
    void set_min_size(NativeWindow& n) override;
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
    void focus_window(NativeWindow& n) override;
    bool hand_drag(NativeWindow& n, uint8_t edges, Point pos) override;
    std::optional<Rect> real_rect(NativeWindow& n) override;
    // On X11: what SDL hands on of the X events it reads (SDL_SYSWMEVENT), for what SDL itself
    // makes nothing of: our windows given back to the screen, the window manager going.
    bool x11_event(const SDL_SysWMmsg* msg, HostClient& client);
    // Watches the window manager that owns the screen now, if any (x11_window_manager_owner).
    void watch_window_manager(void* display);
    bool window_manager_gone(HostClient& client);
    NativeWindow* native_of(Uint32 sdl_window_id);
    // The window's surface; ends the process when it cannot be had.
    SDL_Surface* native_surface(NativeWindow& n);
    // Copies r (surface coordinates) of s into n's window surface; returns the window rectangle.
    SDL_Rect copy_native(NativeWindow& n, const SceneSurface& s, const Rect& r);
    bool native_window_event(const SDL_WindowEvent& w, HostClient& client);
    bool take_gone_windows(HostClient& client);
    void probe_window(const NativeWindow& n);
    Point to_desktop_from(const SDL_Window* window, int32_t x, int32_t y) const;
    Point pointer_on_screen() const;
    // A pointer event at (x, y) in n's window, in desktop coordinates; held: a button was
    // already down before it.
    Point pointer_in(const NativeWindow& n, int32_t x, int32_t y, bool held) const;
    SDL_Window* make_window(const NativeWindow& n);

    // SDL's X display, when SDL is on X11 and has a window to tell it by; else null.
    void* x_display() const;

    SdlVideo m_video;
    std::unique_ptr<sdl::SdlClipboard> m_clipboard;  // made once SDL's video driver is known
    DesktopImage m_image;  // the scene, flattened, when the window surface cannot take it as it is
    bool m_image_current = false;  // m_image holds the whole of the last scene presented
    std::unique_ptr<SDL_Window, WindowDeleter> m_window;
    Uint32 m_wake_event = 0;  // the event type wake() pushes, once enable_wake() registered it
    SDL_Surface* m_surface = nullptr;  // owned by the window; null when it must be fetched again
    int32_t m_width = 0;               // desktop, in real pixels
    int32_t m_height = 0;
    // Desktop mode: the largest the desktop (and the window) may be, each way: the X screen's
    // size where SDL is on X11, never more than kMaxDesktopExtent.
    int32_t m_limit_w = kMaxDesktopExtent, m_limit_h = kMaxDesktopExtent;
    int m_surface_w = 1;               // window surface, in real pixels (at least the desktop)
    int m_surface_h = 1;
    int32_t m_scale = 1;
    int m_points_w = 1;  // window size in SDL's window coordinates (pointer positions)
    int m_points_h = 1;
    uint32_t m_buttons = 0;  // bit per PM button held
    uint32_t m_handed_ups = 0;  // the same, of buttons held in a drag handed to the window manager
    bool m_shown_once = false;
    bool m_fitted = false;  // fit_to_screen has done its one check
    bool m_exit_after_first_frame = false;
    PendingQuit m_quit;
    HeldKeys m_keys;
    std::vector<SDL_Rect> m_rects;
    struct CursorDeleter {
        void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
    };
    std::map<uint32_t, std::unique_ptr<SDL_Cursor, CursorDeleter>> m_cursors;  // by pointer handle

    bool m_windows_mode = false;
    bool m_wayland = false;                         // SDL's Wayland driver
    uint32_t m_press_window = 0;                    // where the first held button went down
    Rect m_press_rect;                              // and that window's rectangle then
    Rect m_work_area;                               // desktop coordinates
    NativeWindows m_windows{*this};
    Point m_last_pos;                               // the pointer as last reported
    bool m_wm_watched = false;                      // on X11, the window manager is watched
    std::unique_ptr<SDL_Surface, SurfaceDeleter> m_icon;
};

SdlHost::~SdlHost() {
    if (!m_clipboard) return;
    // The windows go at once; what we copied may then be handed to a clipboard manager (bounded).
    m_windows.destroy_all();
    m_surface = nullptr;
    m_window.reset();
    m_clipboard->hand_over();
}

void* SdlHost::x_display() const {
    if (m_window) return sdl::x11_display(m_window.get());
    const auto& all = m_windows.windows();
    return all.empty() ? nullptr : sdl::x11_display(window_of(*all.front()));
}

bool SdlHost::set_clipboard_text(const std::string& text) { return m_clipboard->set_text(text, x_display()); }

// SDL has no bell; a brief flash of the window (the task bar entry, under most window managers)
// is the signal it can give.
void SdlHost::alarm() {
    // The window the user types into: the desktop's, or in windows mode the native one in front.
    SDL_Window* w = SDL_GetKeyboardFocus();
    if (!w) w = m_window.get();
    if (w) SDL_FlashWindow(w, SDL_FLASH_BRIEFLY);
}

// The window system's pointer shapes become the host window's cursor, made once per shape from
// the pointer's own pixels.
void SdlHost::set_pointer(uint32_t key, const PointerImage* ptr) {
    if (!ptr) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    auto it = m_cursors.find(key);
    if (it == m_cursors.end()) {
        const int w = ptr->width, h = ptr->height;
        SDL_Surface* img = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!img) return;
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(img->pixels) + size_t(h - 1 - y) * size_t(img->pitch));
            for (int x = 0; x < w; ++x) row[x] = ptr->pixel(x, y);
        }
        SDL_Cursor* c = SDL_CreateColorCursor(img, ptr->hotspot.x, h - 1 - ptr->hotspot.y);
        SDL_FreeSurface(img);
        if (!c) return;
        it = m_cursors.emplace(key, std::unique_ptr<SDL_Cursor, CursorDeleter>(c)).first;
    }
    SDL_SetCursor(it->second.get());
    SDL_ShowCursor(SDL_ENABLE);
}

std::unique_ptr<Host> SdlHost::open(const HostSettings& settings, std::string& error) {
    const int32_t desktop_w = settings.width.value_or(0);  // 0: the default size at the device scale
    const int32_t desktop_h = settings.height.value_or(0);

    auto host = std::make_unique<SdlHost>(!settings.desktop_mode, settings.env);
    if (!host->m_video.ok()) {
        error = std::string(program_name()) + ": cannot open the display" + display_name() + " (" +
                SDL_GetError() + ")";
        return nullptr;
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // Wayland has no window framebuffer of its own; there SDL's texture framebuffer is the only
    // way to the screen. SDL reads the hint when the first window surface is made.
    host->m_wayland = driver == "wayland";
    host->m_clipboard = std::make_unique<sdl::SdlClipboard>(driver == "x11" ? settings.env.x_display : std::string());
    if (host->m_wayland) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    const int32_t scale = choose_scale(settings);
    if (host->m_windows_mode ? !host->open_screen(scale, error)
                             : !host->open_window(scale, desktop_w, desktop_h, error))
        return nullptr;
    host->m_exit_after_first_frame = settings.exit_after_first_frame;
    return host;
}

// Windows mode: the desktop is display 0's rectangle in real pixels; windows come with the scene.
bool SdlHost::open_screen(int32_t scale, std::string& error) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        error = std::string(program_name()) + ": cannot find the screen of the display" + display_name() + " (" +
                SDL_GetError() + ")";
        return false;
    }
    m_scale = scale;
    m_width = std::min(bounds.w, kMaxDesktopExtent);
    m_height = std::min(bounds.h, kMaxDesktopExtent);
    SDL_Rect usable = bounds;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) usable = bounds;
    // Screen rows count down from the top; the desktop's count up from the bottom.
    m_work_area = Rect{usable.x - bounds.x, m_height - (usable.y - bounds.y + usable.h), usable.x - bounds.x + usable.w,
                       m_height - (usable.y - bounds.y)}
                      .intersect({0, 0, m_width, m_height});
    if (m_work_area.empty()) m_work_area = {0, 0, m_width, m_height};
    SDL_StartTextInput();
    return true;
}

void SdlHost::set_icon(std::span<const PointerImage> sizes) {
    // SDL takes one image: the largest, which window managers scale down best.
    const PointerImage* icon = nullptr;
    for (const PointerImage& p : sizes)
        if (!icon || p.width > icon->width) icon = &p;
    if (!icon || icon->width <= 0 || icon->height <= 0) return;
    const int w = icon->width, h = icon->height;
    m_icon.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!m_icon) return;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(m_icon->pixels) + size_t(h - 1 - y) * size_t(m_icon->pitch));
        for (int x = 0; x < w; ++x) row[x] = icon->pixel(x, y);
    }
    if (m_window) SDL_SetWindowIcon(m_window.get(), m_icon.get());
}

// ---- Windows mode: the primitives of NativeWindows ----

NativeWindow* SdlHost::native_of(Uint32 sdl_window_id) {
    SDL_Window* w = SDL_GetWindowFromID(sdl_window_id);
    if (!w) return nullptr;
    return m_windows.find_if([w](const NativeWindow& n) { return n.as<SdlWindow>().window.get() == w; });
}

SDL_Window* SdlHost::make_window(const NativeWindow& n) {
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI;
    // A frame can be maximised from outside (a task bar's menu), which a window of one fixed
    // size cannot.
    if (n.kind == SurfaceKind::Frame) flags |= SDL_WINDOW_RESIZABLE;
    // A menu is a pop-up: the window manager neither decorates, places nor focuses it. SDL's
    // Wayland driver makes such a window an xdg popup that the compositor refuses (a protocol
    // error that takes every window with it) or that crashes SDL itself, so there a menu is a
    // plain undecorated window, kept above its frame as a dialog is.
    if (n.kind == SurfaceKind::Menu && !m_wayland) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    else if (n.kind == SurfaceKind::Menu || n.kind == SurfaceKind::Other) flags |= SDL_WINDOW_SKIP_TASKBAR;
    const int w = std::max(1, n.rect.width()), h = std::max(1, n.rect.height());
    SDL_Window* window = SDL_CreateWindow(n.title.c_str(), n.rect.x0, m_height - n.rect.y1, w, h, flags);
    if (!window) display_lost(SDL_GetError());
    if (m_icon) SDL_SetWindowIcon(window, m_icon.get());
    if (n.min_size.x > 0 || n.min_size.y > 0)
        SDL_SetWindowMinimumSize(window, std::max(1, n.min_size.x), std::max(1, n.min_size.y));
    return window;
}

bool SdlHost::create_window(NativeWindow& n) {
    auto handle = std::make_unique<SdlWindow>();
    handle->window.reset(make_window(n));
    if ((handle->xid = sdl::x11_window(handle->window.get()))) g_native_xids.push_back(handle->xid);
    if (handle->xid && !m_wm_watched) {
        // SDL's X connection exists once it has a window: the watch starts with the first.
        m_wm_watched = true;
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        watch_window_manager(sdl::x11_display(handle->window.get()));
    }
    n.handle = std::move(handle);
    return true;
}

void SdlHost::watch_window_manager(void* display) {
    g_wm_owner_gone = false;
    g_wm_owner = sdl::x11_window_manager_owner(display);
    sdl::x11_watch_destroy(display, g_wm_owner);
}

std::optional<Rect> SdlHost::real_rect(NativeWindow& n) {
    int x = 0, y = 0, width = 0, height = 0;
    if (!window_of(n) || !sdl::x11_window_geometry(sdl::x11_display(window_of(n)), n.as<SdlWindow>().xid, x, y, width, height))
        return std::nullopt;
    return Rect::from_size(x, m_height - (y + height), width, height);
}

bool SdlHost::x11_event(const SDL_SysWMmsg* msg, HostClient& client) {
    const sdl::X11Event e = sdl::x11_event(msg);
    switch (e.kind) {
    case sdl::X11Event::Kind::Reparented: {
        NativeWindow* n = m_windows.find_if([&](const NativeWindow& w) { return w.as<SdlWindow>().xid == e.window; });
        if (!n) return false;
        if (!e.to_root || !n->framed) {
            m_windows.reparented(*n, !e.to_root);
            return false;
        }
        // Back to the screen from a window manager's frame: the window manager ended, and the
        // server gave the window back where the frame had it. SDL hears nothing of that, and
        // keeps the place it last heard of, which the window system and the pointer's
        // positions go by: both are told where the window really is.
        const std::optional<Rect> r = real_rect(*n);
        if (!r) return false;
        sdl::x11_tell_geometry(sdl::x11_display(window_of(*n)), n->as<SdlWindow>().xid);
        return m_windows.released_by_window_manager(*n, *r, client);
    }
    case sdl::X11Event::Kind::Sent: {
        // SDL takes the place a sent ConfigureNotify gives as it stands. A window manager sends
        // one to say where a window it framed is, but any client can send one: the server says
        // where the window is, and where that is not the place claimed, SDL's move there is
        // not taken and SDL is told the real place.
        NativeWindow* n = m_windows.find_if([&](const NativeWindow& w) { return w.as<SdlWindow>().xid == e.window; });
        if (!n || !window_of(*n)) return false;
        SdlWindow& sw = n->as<SdlWindow>();
        void* display = sdl::x11_display(sw.window.get());
        int x = 0, y = 0, width = 0, height = 0;
        if (!sdl::x11_window_geometry(display, sw.xid, x, y, width, height)) return false;
        if (x == e.x && y == e.y) {
            sw.claimed_place.reset();  // the real place, ours or the window manager's
            return false;
        }
        sw.claimed_place = std::pair{e.x, e.y};
        sdl::x11_tell_geometry(display, sw.xid);
        return false;
    }
    case sdl::X11Event::Kind::Destroyed:
        if (!g_wm_owner || e.window != g_wm_owner) return false;
        return window_manager_gone(client);
    case sdl::X11Event::Kind::Manager: {
        // A window manager took the screen: it is the one watched from now on.
        const auto& all = m_windows.windows();
        if (!all.empty()) watch_window_manager(sdl::x11_display(window_of(*all.front())));
        return false;
    }
    default:
        return false;
    }
}

bool SdlHost::window_manager_gone(HostClient& client) {
    g_wm_owner = 0;
    g_wm_owner_gone = false;
    // SDL's idea of each window's place is what the window manager last told it.
    for (const auto& n : m_windows.windows())
        if (window_of(*n)) sdl::x11_tell_geometry(sdl::x11_display(window_of(*n)), n->as<SdlWindow>().xid);
    return m_windows.window_manager_gone(client);
}

void SdlHost::destroy_window(NativeWindow& n) {
    n.handle.reset();
}

void SdlHost::set_title(NativeWindow& n) {
    SDL_SetWindowTitle(window_of(n), n.title.c_str());
}

void SdlHost::set_min_size(NativeWindow& n) {
    // SDL has no "none": the least it takes is 1 x 1.
    if (SDL_Window* w = window_of(n)) SDL_SetWindowMinimumSize(w, std::max(1, n.min_size.x), std::max(1, n.min_size.y));
}

void SdlHost::set_owner(NativeWindow& n, const NativeWindow* owner) {
    // A dialog is modal for its owner's window; on Wayland a menu is its child as well.
    const bool child = n.kind == SurfaceKind::Dialog || (m_wayland && n.kind == SurfaceKind::Menu);
    if (owner && child && window_of(n) && window_of(*owner)) SDL_SetWindowModalFor(window_of(n), window_of(*owner));
}

void SdlHost::place_window(NativeWindow& n, const Rect& rect, bool moved, bool sized) {
    if (sized) {
        SDL_SetWindowSize(window_of(n), std::max(1, rect.width()), std::max(1, rect.height()));
        n.as<SdlWindow>().surface = nullptr;
    }
    if (moved) SDL_SetWindowPosition(window_of(n), rect.x0, m_height - rect.y1);
}

SDL_Surface* SdlHost::native_surface(NativeWindow& n) {
    SdlWindow& w = n.as<SdlWindow>();
    if (!w.surface) w.surface = SDL_GetWindowSurface(w.window.get());
    if (!w.surface) display_lost(SDL_GetError());
    return w.surface;
}

void SdlHost::upload(NativeWindow& n, const SceneSurface& s, std::span<const Rect> rects) {
    SDL_Surface* dst = native_surface(n);
    m_rects.clear();
    if (SDL_MUSTLOCK(dst)) SDL_LockSurface(dst);
    for (const Rect& r : rects)
        if (SDL_Rect d = copy_native(n, s, r); d.w > 0 && d.h > 0) m_rects.push_back(d);
    if (SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
    SdlWindow& w = n.as<SdlWindow>();
    if (!m_rects.empty() && SDL_UpdateWindowSurfaceRects(w.window.get(), m_rects.data(), int(m_rects.size())) != 0) {
        // The surface may have gone stale under us (a size SDL has just taken): all of it, once
        // more, on a fresh one.
        w.surface = nullptr;
        dst = native_surface(n);
        if (SDL_MUSTLOCK(dst)) SDL_LockSurface(dst);
        copy_native(n, s, s.surface->bounds());
        if (SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
        if (SDL_UpdateWindowSurface(w.window.get()) != 0) display_lost(SDL_GetError());
    }
}

void SdlHost::show_window(NativeWindow& n) {
    // SDL shows a window once the server has mapped it; its surface may be made again as it
    // maps, so all of it is put on a fresh one.
    if (!window_of(n)) {
        // Hidden on Wayland, and so destroyed (see hide_window): made anew.
        n.as<SdlWindow>().window.reset(make_window(n));
        if (NativeWindow* o = m_windows.find(n.owner)) set_owner(n, o);
    }
    SDL_ShowWindow(window_of(n));
    n.as<SdlWindow>().surface = nullptr;
    n.viewable = true;
}

void SdlHost::hide_window(NativeWindow& n) {
    if (m_wayland) {
        // A compositor hands the keyboard on from a window that goes away, but not from one
        // that SDL merely unmaps (a hidden window keeps its Wayland surface): a window hidden
        // there is destroyed, and made again when it shows.
        n.as<SdlWindow>().window.reset();
        n.as<SdlWindow>().surface = nullptr;
        n.viewable = false;
        return;
    }
    SDL_HideWindow(window_of(n));
}

void SdlHost::minimize_window(NativeWindow& n) {
    SDL_MinimizeWindow(window_of(n));
}

void SdlHost::restore_window(NativeWindow& n) {
    SDL_RestoreWindow(window_of(n));
}

void SdlHost::unmaximize_window(NativeWindow& n) {
    SDL_RestoreWindow(window_of(n));
}

void SdlHost::raise_window(NativeWindow& n) {
    SDL_RaiseWindow(window_of(n));
}

bool SdlHost::window_manager_running() {
    // On X11 the window manager owns WM_Sn while it runs; elsewhere (Wayland) the compositor is
    // the window manager and always there.
    const auto& all = m_windows.windows();
    void* display = all.empty() ? nullptr : sdl::x11_display(window_of(*all.front()));
    return !display || sdl::x11_window_manager(display);
}

bool SdlHost::hand_drag(NativeWindow& n, uint8_t edges, Point pos) {
    // Only SDL on X11 can hand a drag under way to a window manager (SDL's Wayland driver offers
    // a compositor's move only from its own hit test, decided before the press is ours); else
    // the window system tracks the drag itself.
    void* display = sdl::x11_display(window_of(n));
    const uint32_t direction = moveresize_direction(edges);
    if (!display || direction == kNoMoveResize || m_buttons == 0) return false;
    // The drag's button: the first held, as X numbers it (PM's 2 is the right button, X's 3).
    const unsigned button = (m_buttons & (1u << 1)) ? 1 : (m_buttons & (1u << 2)) ? 3 : 2;
    // Our capture (and SDL's own, while it sees a button down) lets go for the window manager's.
    SDL_CaptureMouse(SDL_FALSE);
    if (!sdl::x11_hand_drag(display, sdl::x11_window(window_of(n)), pos.x, m_height - 1 - pos.y, direction, button)) {
        SDL_CaptureMouse(SDL_TRUE);
        return false;
    }
    // The buttons are the window manager's now: the releases SDL reports for them are not the
    // user's (the window system has its release from NativeWindows::settle).
    m_handed_ups |= m_buttons;
    m_buttons = 0;
    return true;
}

void SdlHost::focus_window(NativeWindow& n) {
    if (n.mapped) SDL_SetWindowInputFocus(window_of(n));
}

void SdlHost::probe_window(const NativeWindow& n) {
    // Any request that names the window will do; the title is one SDL makes without side effects.
    SDL_SetWindowTitle(window_of(n), n.title.c_str());
    sdl::x11_sync(sdl::x11_display(window_of(n)));
}

// Native windows that another client destroyed: each is forgotten (what SDL still sends about it
// fails harmlessly) and its PM window gets a close request. A window that the program keeps is
// made anew at the next present.
bool SdlHost::take_gone_windows(HostClient& client) {
    if (g_gone_xids.empty()) return false;
    void* display = nullptr;
    bool gave = false;
    while (NativeWindow* n = m_windows.find_if([](const NativeWindow& w) {
               const unsigned long xid = w.as<SdlWindow>().xid;
               return xid && std::find(g_gone_xids.begin(), g_gone_xids.end(), xid) != g_gone_xids.end();
           })) {
        display = sdl::x11_display(window_of(*n));
        gave |= m_windows.destroyed(*n, client);
    }
    // SDL destroys what is already gone; the errors that earns must come while our handler is in
    // place to take them, not when SDL closes the display with Xlib's own.
    sdl::x11_sync(display);
    g_gone_xids.clear();
    return gave;
}

SDL_Rect SdlHost::copy_native(NativeWindow& n, const SceneSurface& s, const Rect& r) {
    SDL_Surface* dst = n.as<SdlWindow>().surface;
    // Surface pixel (x, y) is window pixel (x - origin.x, y - origin.y); window row y is row
    // height-1-y of the SDL surface.
    // A window whose new size has not reached its surface yet (SDL sizes it when the server
    // says so) keeps the rows from its top that the surface holds: row height-1-y must lie
    // inside the surface.
    const int h = n.rect.height();
    Rect c = r.intersect(s.surface->bounds()).offset(-s.surface_origin.x, -s.surface_origin.y);
    c = c.intersect({0, std::max(0, h - dst->h), std::min(dst->w, n.rect.width()), h});
    if (c.empty()) return {0, 0, 0, 0};
    for (int32_t y = c.y0; y < c.y1; ++y)
        store_row(dst, h - 1 - y, c.x0, s.surface->row(y + s.surface_origin.y) + (c.x0 + s.surface_origin.x), c.width());
    return {c.x0, h - c.y1, c.width(), c.height()};
}

void SdlHost::present_windows(const Scene& scene) {
    const NativeWindows::Presented done = m_windows.present(scene);
    if (done.any_shown) {
        m_shown_once = true;
        if (m_exit_after_first_frame) {
            m_exit_after_first_frame = false;
            m_quit.post();
        }
    }
}

bool SdlHost::open_window(int32_t scale, int32_t desktop_w, int32_t desktop_h,
                          std::string& error) {
    m_scale = scale;
    const int want_w = desktop_w > 0 ? desktop_w : kDefaultDesktopWidth * scale;
    const int want_h = desktop_h > 0 ? desktop_h : kDefaultDesktopHeight * scale;

    SDL_Rect usable{0, 0, want_w, want_h};
    const bool have_usable = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    auto fit = [&](int w, int h) {
        if (have_usable) {
            w = std::min(w, usable.w);
            h = std::min(h, usable.h);
        }
        return std::pair{std::max(w, k_min_window_width), std::max(h, k_min_window_height)};
    };

    const std::string title = program_name();
    auto [w, h] = fit(want_w, want_h);
    m_window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!m_window) {
        error = std::string(program_name()) + ": cannot open a window on the display" + display_name() + " (" +
                SDL_GetError() + ")";
        return false;
    }
    // Where window coordinates are points, size the window so that its pixels are what we want.
    int px_w = w, px_h = h;
    SDL_GetWindowSizeInPixels(m_window.get(), &px_w, &px_h);
    if (px_w > w && w > 0) {
        const int ratio = (px_w + w - 1) / w;
        auto [pw, ph] = fit(want_w / ratio, want_h / ratio);
        SDL_SetWindowSize(m_window.get(), pw, ph);
        SDL_SetWindowPosition(m_window.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_SetWindowMinimumSize(m_window.get(), k_min_window_width, k_min_window_height);
    {
        int pw = w, ph = h, points_w = w, points_h = h;
        SDL_GetWindowSizeInPixels(m_window.get(), &pw, &ph);
        SDL_GetWindowSize(m_window.get(), &points_w, &points_h);
        const int ratio = points_w > 0 && pw > points_w ? (pw + points_w - 1) / points_w : 1;
        int screen_w = 0, screen_h = 0;
        if (sdl::x11_screen_size(sdl::x11_display(m_window.get()), screen_w, screen_h)) {
            m_limit_w = std::min(screen_w, kMaxDesktopExtent);
            m_limit_h = std::min(screen_h, kMaxDesktopExtent);
        }
        SDL_SetWindowMaximumSize(m_window.get(), m_limit_w / ratio, m_limit_h / ratio);
    }
    SDL_ShowWindow(m_window.get());
    SDL_StartTextInput();

    m_surface = SDL_GetWindowSurface(m_window.get());
    if (!m_surface) {
        error = std::string(program_name()) + ": cannot draw into a window on the display" + display_name() +
                " (" + SDL_GetError() + ")";
        return false;
    }
    SDL_GetWindowSize(m_window.get(), &m_points_w, &m_points_h);
    take_size(m_surface);
    return true;
}

SDL_Surface* SdlHost::surface() {
    if (!m_surface) {
        m_surface = SDL_GetWindowSurface(m_window.get());
        if (!m_surface) {
            int w = 0, h = 0;
            SDL_GetWindowSizeInPixels(m_window.get(), &w, &h);
            surface_failed(w, h);
        }
    }
    return m_surface;
}

void SdlHost::take_size(const SDL_Surface* s) {
    m_surface_w = std::max(s->w, 1);
    m_surface_h = std::max(s->h, 1);
    m_width = std::clamp(s->w, 1, m_limit_w);
    m_height = std::clamp(s->h, 1, m_limit_h);
}

bool SdlHost::take_real_size() {
    // SDL takes a ConfigureNotify's size as it stands, and another client can send one saying
    // anything (SendEvent): where the X server can be asked, the window's real size is what counts.
    void* display = sdl::x11_display(m_window.get());
    int real_w = 0, real_h = 0, pw = 0, ph = 0, w = 0, h = 0;
    if (!sdl::x11_window_size(display, sdl::x11_window(m_window.get()), real_w, real_h)) return false;
    SDL_GetWindowSizeInPixels(m_window.get(), &pw, &ph);
    if (pw == real_w && ph == real_h) return false;
    SDL_GetWindowSize(m_window.get(), &w, &h);
    const int ratio = w > 0 && pw > w ? (pw + w - 1) / w : 1;
    SDL_SetWindowSize(m_window.get(), std::max(real_w / ratio, 1), std::max(real_h / ratio, 1));
    return true;
}

bool SdlHost::keep_within_limit() {
    int pw = 0, ph = 0, w = 0, h = 0;
    SDL_GetWindowSizeInPixels(m_window.get(), &pw, &ph);
    SDL_GetWindowSize(m_window.get(), &w, &h);
    if (pw <= m_limit_w && ph <= m_limit_h) return false;
    // In window coordinates, which are points where SDL works in points.
    const int64_t fw = pw > m_limit_w ? int64_t(w) * m_limit_w / pw : w;
    const int64_t fh = ph > m_limit_h ? int64_t(h) * m_limit_h / ph : h;
    SDL_SetWindowSize(m_window.get(), int(std::max<int64_t>(fw, 1)), int(std::max<int64_t>(fh, 1)));
    return true;
}

void SdlHost::fit_to_screen() {
    if (m_fitted || m_windows_mode || !m_window) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(m_window.get(), &top, &left, &bottom, &right) != 0) {
        m_fitted = true;  // a platform that never tells (Wayland), or no window manager
        return;
    }
    if (top == 0 && left == 0 && bottom == 0 && right == 0) return;  // not framed yet
    m_fitted = true;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m_window.get(), &x, &y);
    SDL_GetWindowSize(m_window.get(), &w, &h);
    // The room for the window itself inside the frame; the window's place is its own corner's.
    const int room_w = std::max(usable.w - left - right, k_min_window_width);
    const int room_h = std::max(usable.h - top - bottom, k_min_window_height);
    const int fit_w = std::min(w, room_w), fit_h = std::min(h, room_h);
    const int fit_x = std::clamp(x, usable.x + left, usable.x + left + room_w - fit_w);
    const int fit_y = std::clamp(y, usable.y + top, usable.y + top + room_h - fit_h);
    if (fit_w != w || fit_h != h) SDL_SetWindowSize(m_window.get(), fit_w, fit_h);
    if (fit_x != x || fit_y != y) SDL_SetWindowPosition(m_window.get(), fit_x, fit_y);
}

SDL_Rect SdlHost::copy(const Surface& frame, const Rect& r, SDL_Surface* s) {
    // Surface row of desktop row y: frame.height()-1-y. Cut r so that every row and column
    // exists in both.
    Rect c = r.intersect(frame.bounds());
    c = c.intersect({0, frame.height() - s->h, s->w, frame.height()});
    if (c.empty()) return {0, 0, 0, 0};
    const int top = frame.height() - c.y1;
    const int rows = c.height();
    const size_t bytes = size_t(c.width()) * 4;
    const uint32_t fmt = s->format->format;
    auto* base = static_cast<uint8_t*>(s->pixels);
    for (int i = 0; i < rows; ++i) {
        const uint32_t* src = frame.row(c.y1 - 1 - i) + c.x0;
        uint8_t* dst = base + size_t(top + i) * size_t(s->pitch) + size_t(c.x0) * s->format->BytesPerPixel;
        if (fmt == SDL_PIXELFORMAT_RGB888) {
            std::memcpy(dst, src, bytes);
        } else if (fmt == SDL_PIXELFORMAT_ARGB8888) {
            auto* d = reinterpret_cast<uint32_t*>(dst);
            for (int x = 0; x < c.width(); ++x) d[x] = src[x] | 0xFF000000u;
        } else {
            SDL_ConvertPixels(c.width(), 1, SDL_PIXELFORMAT_RGB888, src, int(bytes), fmt, dst, s->pitch);
        }
    }
    return {c.x0, top, c.width(), rows};
}

std::optional<PixelRows> SdlHost::direct_rows(SDL_Surface* s, const Scene& scene) {
    if (s->format->format != SDL_PIXELFORMAT_RGB888 || s->format->BytesPerPixel != 4) return std::nullopt;
    if (s->w != scene.width || s->h != scene.height) return std::nullopt;
    // SDL's update reads the surface right after (on X11 the server copies its shared image).
    return PixelRows{static_cast<uint8_t*>(s->pixels), s->pitch, s->w, s->h, true, false, true};
}

void SdlHost::put(const Scene& scene, std::span<const Rect> rects, SDL_Surface* s) {
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    if (const std::optional<PixelRows> rows = direct_rows(s, scene)) {
        for (const Rect& r0 : rects) {
            const Rect r = r0.intersect(rows->bounds());
            if (r.empty()) continue;
            compose_scene(scene, r, *rows);
            m_rects.push_back({r.x0, s->h - r.y1, r.width(), r.height()});
        }
        // The image no longer follows what the window shows.
        m_image_current = false;
    } else {
        const Rect all{0, 0, scene.width, scene.height};
        const std::span<const Rect> todo = m_image_current ? rects : std::span<const Rect>(&all, 1);
        if (m_image_current) {
            m_image.apply(scene);
        } else {
            // Coming from the direct path (or the first present): the image is brought up to date
            // as a whole, once.
            m_image.apply(Scene{scene.width, scene.height, {}, {}});
            m_image.compose(scene, all);
            m_image_current = true;
        }
        for (const Rect& r : todo) {
            SDL_Rect d = copy(m_image.surface(), r, s);
            if (d.w > 0 && d.h > 0) m_rects.push_back(d);
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

void SdlHost::present(const Scene& scene) {
    if (m_windows_mode) {
        present_windows(scene);
        return;
    }
    const std::span<const Rect> damage = scene.damage;
    if (damage.empty()) return;
    SDL_Surface* s = surface();
    m_rects.clear();
    put(scene, damage, s);
    if (m_rects.empty()) return;
    if (SDL_UpdateWindowSurfaceRects(m_window.get(), m_rects.data(), int(m_rects.size())) != 0) {
        // The surface may have gone stale under us (a resize not yet seen); one fresh try with
        // the whole scene, then give up.
        m_surface = nullptr;
        s = surface();
        const Rect all{0, 0, scene.width, scene.height};
        m_rects.clear();
        put(scene, std::span<const Rect>(&all, 1), s);
        if (SDL_UpdateWindowSurface(m_window.get()) != 0) display_lost(SDL_GetError());
    }
    m_shown_once = true;
    if (m_exit_after_first_frame) {
        m_exit_after_first_frame = false;
        m_quit.post();
    }
}

void SdlHost::wait(HostClient& client) {
    if (m_quit.take(client)) return;
    for (;;) {
        SDL_Event e;
        if (m_clipboard->pending()) {
            if (m_clipboard->arrived()) {
                client.clipboard_arrived();
                return;
            }
            // SDL's wait ends at its timeout as on an error: either way the answer is looked
            // for again, and a display that is gone is reported by the X error handlers.
            if (!SDL_WaitEventTimeout(&e, m_clipboard->wait_step())) continue;
        } else if (!SDL_WaitEvent(&e)) {
            display_lost(SDL_GetError());
        }
        const bool gave = handle(e, client);
        if (drain(client) || gave) return;
    }
}

Point SdlHost::to_desktop_from(const SDL_Window* window, int32_t x, int32_t y) const {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(const_cast<SDL_Window*>(window), &wx, &wy);
    return {wx + x, m_height - 1 - (wy + y)};
}

Point SdlHost::pointer_in(const NativeWindow& n, int32_t x, int32_t y, bool held) const {
    if (!m_wayland) return held ? pointer_on_screen() : to_desktop_from(window_of(n), x, y);
    // Wayland tells a client neither where its windows are nor where the pointer is on the
    // screen, and SDL answers both with made-up places. A window shows the pixels the window
    // system drew for its rectangle, so a point in the window is that point of the rectangle.
    // While a button is held the pointer stays with the window it was pressed in; its
    // rectangle then is the one it had at the press, for the window itself never moves
    // (Wayland does not let a client place it), even when the window system moves the
    // rectangle under the drag.
    const Rect& r = held && n.id == m_press_window ? m_press_rect : n.rect;
    return {r.x0 + x, r.y1 - 1 - y};
}

Point SdlHost::pointer_on_screen() const {
    // SDL's own answer can be a motion behind on X11 (a pointer that jumped off a window and
    // back would seem still off it), so the X server is asked where there is one.
    int x = 0, y = 0;
    const auto& all = m_windows.windows();
    void* display = all.empty() ? nullptr : sdl::x11_display(window_of(*all.front()));
    if (!sdl::x11_pointer(display, x, y)) SDL_GetGlobalMouseState(&x, &y);
    return {x, m_height - 1 - y};
}

bool SdlHost::native_window_event(const SDL_WindowEvent& w, HostClient& client) {
    NativeWindow* n = native_of(w.windowID);
    if (!n) return false;
    SdlWindow& sw = n->as<SdlWindow>();
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
        return m_windows.close_requested(*n, client);
    case SDL_WINDOWEVENT_EXPOSED:
        // The window surface still holds the last pixels.
        if (n->mapped && SDL_UpdateWindowSurface(sw.window.get()) != 0) sw.surface = nullptr;
        return false;
    case SDL_WINDOWEVENT_HIDDEN:
        // Unmapped, and not by us: perhaps destroyed by another client. A round trip that names
        // the window tells (see on_x_error), rather than the next time we draw on it.
        if (n->mapped && !n->minimized) probe_window(*n);
        return false;
    case SDL_WINDOWEVENT_MOVED: {
        // A Wayland compositor never tells where a window is: what SDL reports is made up.
        if (m_wayland) return false;
        if (sw.claimed_place && *sw.claimed_place == std::pair{w.data1, w.data2}) {
            sw.claimed_place.reset();
            return false;
        }
        int width = 0, height = 0;
        SDL_GetWindowSize(sw.window.get(), &width, &height);
        return m_windows.configured(*n, Rect::from_size(w.data1, m_height - (w.data2 + height), width, height), client);
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // Sized: by us (an echo the reconciler knows), or by the window manager or another
        // client. The window's surface is SDL's to make anew at the new size.
        sw.surface = nullptr;
        if (m_windows.configure_matters(*n, w.data1, w.data2)) {
            // SDL takes the size of a ConfigureNotify as it stands, and another client may send
            // one saying anything: a size not ours is checked with the server. Where SDL's is
            // not the real one, SDL is told the real one (which comes back as a size of its own),
            // and the claim is not taken.
            void* display = sdl::x11_display(sw.window.get());
            int real_w = 0, real_h = 0;
            if (sdl::x11_window_size(display, sw.xid, real_w, real_h) && (real_w != w.data1 || real_h != w.data2)) {
                sdl::x11_tell_geometry(display, sw.xid);
                return false;
            }
        }
        int x = 0, y = 0;
        SDL_GetWindowPosition(sw.window.get(), &x, &y);
        return m_windows.configured(*n, Rect::from_size(x, m_height - (y + w.data2), w.data1, w.data2), client);
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        return m_windows.focus_in(*n, client);
    case SDL_WINDOWEVENT_FOCUS_LOST:
        m_windows.focus_out();
        return false;
    case SDL_WINDOWEVENT_MINIMIZED:
        return m_windows.minimized(*n, true, client);
    case SDL_WINDOWEVENT_MAXIMIZED:
        return m_windows.maximized(*n, true, client);
    case SDL_WINDOWEVENT_RESTORED:
        // SDL's restored is neither minimised nor maximised: the one it was leaves.
        if (n->minimized) return m_windows.minimized(*n, false, client);
        return m_windows.maximized(*n, false, client);
    default:
        return false;
    }
}

void SdlHost::poll(HostClient& client) {
    m_quit.take(client);
    drain(client);
    if (m_clipboard->arrived()) client.clipboard_arrived();
}

bool SdlHost::drain(HostClient& client) {
    bool gave = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) gave |= handle(e, client);
    fit_to_screen();
    gave |= take_gone_windows(client);
    // The window manager ended before its window could be watched.
    if (g_wm_owner_gone) gave |= window_manager_gone(client);
    // A focus that left a window of ours for none of ours is another program's.
    if (m_windows_mode) gave |= m_windows.settle(client, SDL_GetKeyboardFocus() != nullptr, m_last_pos);
    return gave;
}

Point SdlHost::to_desktop(int32_t x, int32_t y) const {
    // Window coordinates to surface pixels (they differ only where SDL works in points), then
    // flipped as the desktop is drawn: from the surface's top row down, the desktop's height.
    const int64_t px = m_points_w > 0 ? int64_t(x) * m_surface_w / m_points_w : x;
    const int64_t py = m_points_h > 0 ? int64_t(y) * m_surface_h / m_points_h : y;
    return {int32_t(std::clamp<int64_t>(px, -kMaxDesktopExtent, 2 * kMaxDesktopExtent)),
            int32_t(std::clamp<int64_t>(m_height - 1 - py, -kMaxDesktopExtent, 2 * kMaxDesktopExtent))};
}

bool SdlHost::handle(const SDL_Event& e, HostClient& client) {
    // A wake gives the client nothing, but ends the wait that met it.
    if (m_wake_event != 0 && e.type == m_wake_event) return true;
    switch (e.type) {
    case SDL_QUIT:
        display_lost("the display closed the connection");
    case SDL_WINDOWEVENT:
        return m_windows_mode ? native_window_event(e.window, client) : window_event(e.window, client);
    case SDL_SYSWMEVENT:
        return m_windows_mode && x11_event(e.syswm.msg, client);
    case SDL_MOUSEMOTION: {
        InputEvent ev;
        ev.kind = InputEvent::Kind::MouseMove;
        ev.time = e.motion.timestamp;
        if (!m_windows_mode) {
            ev.pos = to_desktop(e.motion.x, e.motion.y);
        } else {
            const NativeWindow* n = native_of(e.motion.windowID);
            if (!n) return false;
            ev.window = n->id;
            ev.pos = pointer_in(*n, e.motion.x, e.motion.y, m_buttons != 0);
            m_last_pos = ev.pos;
        }
        client.push_input(ev);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return mouse_button(e.button, client);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        key(e.key, client);
        return true;
    case SDL_TEXTINPUT:
        // Text that no key-down took: an input method's result.
        text(e.text.text, e.text.timestamp, client);
        return true;
    default:
        return false;
    }
}

bool SdlHost::window_event(const SDL_WindowEvent& w, HostClient& client) {
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
        client.close_all();
        return true;
    case SDL_WINDOWEVENT_EXPOSED:
        // The surface still holds the last frame.
        if (m_shown_once && SDL_UpdateWindowSurface(m_window.get()) != 0) m_surface = nullptr;
        return false;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        m_surface = nullptr;
        // A size another client only claimed is not taken; a window made larger than the
        // desktop may be (by a window manager that ignores the largest size, or another client)
        // is sized back before its pixels are asked for.
        take_real_size();
        keep_within_limit();
        SDL_GetWindowSize(m_window.get(), &m_points_w, &m_points_h);
        SDL_Surface* s = surface();
        const int32_t old_w = m_width, old_h = m_height;
        const bool same_surface = s->w == m_surface_w && s->h == m_surface_h;
        take_size(s);
        const bool same_desktop = m_width == old_w && m_height == old_h;
        if (same_surface && same_desktop) return false;
        if (!same_desktop) client.resize_desktop(m_width, m_height);
        // The new surface has none of the old pixels: black where the desktop does not reach,
        // and the whole desktop presented into it.
        SDL_FillRect(s, nullptr, 0);
        client.present_all();
        if (SDL_UpdateWindowSurface(m_window.get()) != 0) display_lost(SDL_GetError());
        m_shown_once = true;
        return true;
    }
    default:
        return false;
    }
}

bool SdlHost::mouse_button(const SDL_MouseButtonEvent& b, HostClient& client) {
    uint8_t button = 0;
    switch (b.button) {
    case SDL_BUTTON_LEFT: button = 1; break;
    case SDL_BUTTON_RIGHT: button = 2; break;
    case SDL_BUTTON_MIDDLE: button = 3; break;
    default: return false;
    }
    const uint32_t bit = 1u << button;
    // While a button is held the window under the pointer may be moving (a frame dragged by its
    // title bar): its place on the screen is then no guide, the pointer's own is.
    const bool held = m_buttons != 0;
    NativeWindow* in = m_windows_mode ? native_of(b.windowID) : nullptr;
    if (m_handed_ups & bit) {
        // A button held in a drag handed to the window manager: its release (sent at the
        // hand-over, or the user's own if it came first) is no act of the user's on us. A press
        // means SDL has seen the button up already: from here on it is ours again.
        m_handed_ups &= ~bit;
        if (b.type == SDL_MOUSEBUTTONUP) return false;
    }
    if (b.type == SDL_MOUSEBUTTONDOWN) {
        if (m_buttons == 0) SDL_CaptureMouse(SDL_TRUE);
        if (m_buttons == 0 && in) {
            m_press_window = in->id;
            m_press_rect = in->rect;
        }
        m_buttons |= bit;
    } else {
        m_buttons &= ~bit;
        if (m_buttons == 0) {
            SDL_CaptureMouse(SDL_FALSE);
            m_windows.buttons_released();
        }
    }
    InputEvent ev;
    ev.kind = b.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
    if (!m_windows_mode) {
        ev.pos = to_desktop(b.x, b.y);
    } else if (in) {
        ev.window = in->id;
        ev.pos = pointer_in(*in, b.x, b.y, held);
        if (b.type == SDL_MOUSEBUTTONDOWN) m_windows.pressed(*in);
    } else {
        ev.pos = pointer_on_screen();
    }
    // X may fold the last motion of a fast drag into the release: the window system sees the
    // pointer arrive where the button comes up before it comes up.
    if (m_windows_mode && ev.pos != m_last_pos) {
        InputEvent move;
        move.kind = InputEvent::Kind::MouseMove;
        move.pos = ev.pos;
        move.window = ev.window;
        move.time = b.timestamp;
        client.push_input(move);
    }
    m_last_pos = ev.pos;
    ev.button = button;
    ev.time = b.timestamp;
    client.push_input(ev);
    return true;
}

void SdlHost::key(const SDL_KeyboardEvent& k, HostClient& client) {
    const SDL_Scancode code = k.keysym.scancode;
    const sdl::KeyMeaning m = sdl::translate_key(k.keysym.sym, code, k.keysym.mod);
    InputEvent ev;
    ev.scan = m.scan;
    ev.modifiers = m.modifiers;
    ev.time = k.timestamp;
    ev.vk = m.vk;
    ev.ch = m.ch;
    if (k.type == SDL_KEYUP) {
        ev.kind = InputEvent::Kind::KeyUp;
        m_keys.up(size_t(code), ev);
        client.push_input(ev);
        return;
    }

    ev.kind = InputEvent::Kind::KeyDown;
    // The text of this key, if any, is the very next event in the queue.
    std::string rest;
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT &&
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
        std::string_view t(next.text.text);
        const USHORT ch = sdl::take_text_char(t);
        if (ev.ch == 0) ev.ch = ch;
        rest.assign(t);
    }
    if (ev.ch == 0 && ev.vk == 0) ev.ch = sdl::fallback_char(k.keysym.sym, k.keysym.mod);
    m_keys.down(size_t(code), ev, k.repeat != 0);
    client.push_input(ev);
    if (!rest.empty()) text(rest, k.timestamp, client);
}

void SdlHost::text(std::string_view utf8, uint32_t time, HostClient& client) {
    while (!utf8.empty()) {
        const USHORT ch = sdl::take_text_char(utf8);
        if (ch == 0) continue;
        InputEvent ev;
        ev.kind = InputEvent::Kind::KeyDown;
        ev.ch = ch;
        ev.modifiers = USHORT((SDL_GetModState() & KMOD_SHIFT) ? KC_SHIFT : 0);
        ev.time = time;
        client.push_input(ev);
        ev.kind = InputEvent::Kind::KeyUp;
        client.push_input(ev);
    }
}

}  // namespace

std::unique_ptr<Host> make_sdl_host(const HostSettings& settings, std::string& error) {
    remember_display(settings);
    return SdlHost::open(settings, error);
}

}  // namespace pm
