// The SDL2 host: the desktop in one window on the user's screen.
//
// Implementation notes:
// - Desktop mode: the scene is flattened into one desktop image (DesktopImage), whose damaged
//   rectangles are copied into the window. Pixels go through SDL's software window surface (SDL_GetWindowSurface). SDL's default path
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
//   area; the window system lays everything out in real pixels. The scale is PM_SCALE when set,
//   else the display density in steps of 96 dpi (rounded, at least 1; 1 where the display gives
//   none, as Xvfb does). Where SDL's window sizes are points rather than pixels (Wayland with a
//   scaled output), the window is sized in points so that its surface has the pixels. Resizing
//   the host window resizes the desktop.
// - Mouse: SDL's left, right and middle buttons are PM's buttons 1, 2 and 3. While any button is
//   held the mouse is captured, so the release arrives even outside the window.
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
//   no CPU. PM_EXIT_AFTER_FIRST_FRAME=1 posts a quit once the first present has reached the
//   screen (SDL's X11 update ends with XSync), for start-up measurements.
#include <dlfcn.h>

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
#include <string_view>
#include <vector>

#include <pm/pmwin.h>

#include "pm/base/limits.h"
#include "pm/host/host.h"
#include "pm/host/sdl_keys.h"
#include "pm/host/settings.h"

namespace pm {

namespace {

constexpr int32_t k_default_width = 1024;
constexpr int32_t k_default_height = 768;
constexpr int32_t k_max_dpi_scale = 4;
constexpr int k_min_window_width = 160;
constexpr int k_min_window_height = 120;

const char* program_name() {
    return program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name
                                                                            : "pm";
}

// " :0" for the display the environment names, "" when it names none.
std::string display_name() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) return std::string(" ") + d;
    if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) return std::string(" ") + w;
    return "";
}

[[noreturn]] void display_lost(std::string_view why) {
    std::fprintf(stderr, "%s: lost the display%s (%.*s)\n", program_name(), display_name().c_str(),
                 int(why.size()), why.data());
    std::fflush(stdout);
    // Nothing may touch the display again: no destructors, no atexit handlers.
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

// Xlib's handler for protocol errors. The default one prints several lines and exits; an error
// that SDL does not trap itself means our window is gone (destroyed by another client), so the
// program ends the same way, in one line.
// Set while SDL takes its windows down: an X error is no news then (SDL 2.26 can still send its
// wake-up event to the window it has just destroyed), and must not end a program that is
// closing normally.
bool g_x_closing = false;

int on_x_error(void* display, void* event) {
    if (g_x_closing) return 0;
    const auto* e = static_cast<const XErrorEventLayout*>(event);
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
    // SDL loads libX11 itself; take the copy it loaded rather than linking our own.
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return;
    g_x_error_text = reinterpret_cast<GetErrorText>(dlsym(lib, "XGetErrorText"));
    if (auto set = reinterpret_cast<SetIoHandler>(dlsym(lib, "XSetIOErrorHandler"))) set(&on_x_io_error);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "XSetErrorHandler"))) set(&on_x_error);
    // The library stays loaded for SDL; our handle to it can go.
    dlclose(lib);
}

// The owner of SDL's video subsystem for one host; SDL counts the users.
class SdlVideo {
public:
    SdlVideo() {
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
        if (!std::getenv("SDL_VIDEODRIVER")) {
            const char* x = std::getenv("DISPLAY");
            const char* w = std::getenv("WAYLAND_DISPLAY");
            const bool have_x = x && *x;
            const bool have_wayland = w && *w;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, have_x == have_wayland ? "x11,wayland" : have_x ? "x11" : "wayland");
        }
        // Our X handlers go in before SDL starts: SDL keeps the handlers it finds and puts them
        // back when it quits, so they are the ones in place while it closes its connections.
        install_x_handlers();
        m_ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    ~SdlVideo() {
        if (!m_ok) return;
        g_x_closing = true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_x_closing = false;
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

// What a key-down gave, kept for its key-up.
struct HeldKey {
    USHORT vk = 0;
    USHORT ch = 0;
    bool down = false;
};

class SdlHost final : public Host {
public:
    SdlHost() = default;
    static std::unique_ptr<Host> open(const HostSettings& settings, std::string& error);

    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    int32_t scale() const override { return m_scale; }
    void present(const Scene& scene) override;
    void wait(HostClient& client) override;
    void poll(HostClient& client) override;
    uint32_t now() override { return SDL_GetTicks(); }
    void set_pointer(uint32_t key, const PointerImage* image) override;

private:
    // desktop_w and desktop_h are real pixels, or 0 for the default size at the scale.
    bool open_window(int32_t scale, bool scale_from_env, int32_t desktop_w, int32_t desktop_h,
                     std::string& error);
    // Handles one SDL event; true when it gave the client something to do.
    bool handle(const SDL_Event& e, HostClient& client);
    bool drain(HostClient& client);
    bool take_pending_quit(HostClient& client);
    void key(const SDL_KeyboardEvent& k, HostClient& client);
    void text(std::string_view utf8, uint32_t time, HostClient& client);
    bool mouse_button(const SDL_MouseButtonEvent& b, HostClient& client);
    bool window_event(const SDL_WindowEvent& w, HostClient& client);
    Point to_desktop(int32_t x, int32_t y) const;
    SDL_Surface* surface();
    // Copies r (desktop coordinates, cut to frame and surface) into the window surface; returns
    // the surface rectangle it filled, empty when nothing was left.
    SDL_Rect copy(const Surface& frame, const Rect& r, SDL_Surface* s);

    SdlVideo m_video;
    DesktopImage m_image;  // the scene, flattened
    std::unique_ptr<SDL_Window, WindowDeleter> m_window;
    SDL_Surface* m_surface = nullptr;  // owned by the window; null when it must be fetched again
    int32_t m_width = 0;               // desktop, in real pixels
    int32_t m_height = 0;
    int32_t m_scale = 1;
    int m_points_w = 1;  // window size in SDL's window coordinates (pointer positions)
    int m_points_h = 1;
    uint32_t m_buttons = 0;  // bit per PM button held
    bool m_shown_once = false;
    bool m_exit_after_first_frame = false;
    bool m_quit_pending = false;
    std::array<HeldKey, SDL_NUM_SCANCODES> m_keys{};
    std::vector<SDL_Rect> m_rects;
    struct CursorDeleter {
        void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
    };
    std::map<uint32_t, std::unique_ptr<SDL_Cursor, CursorDeleter>> m_cursors;  // by pointer handle
};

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
    const int32_t scale = settings.scale.value_or(0);  // 0: from the display's density
    const int32_t desktop_w = settings.width.value_or(0);  // 0: the default size at the device scale
    const int32_t desktop_h = settings.height.value_or(0);

    auto host = std::make_unique<SdlHost>();
    if (!host->m_video.ok()) {
        error = std::string(program_name()) + ": cannot open the display" + display_name() + " (" +
                SDL_GetError() + ")";
        return nullptr;
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "x11") install_x_handlers();
    // Wayland has no window framebuffer of its own; there SDL's texture framebuffer is the only
    // way to the screen. SDL reads the hint when the first window surface is made.
    if (driver == "wayland") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    if (!host->open_window(scale, scale != 0, desktop_w, desktop_h, error)) return nullptr;
    host->m_exit_after_first_frame = settings.exit_after_first_frame;
    return host;
}

bool SdlHost::open_window(int32_t scale, bool scale_from_env, int32_t desktop_w, int32_t desktop_h,
                          std::string& error) {
    if (!scale_from_env) {
        float ddpi = 0;
        scale = 1;
        if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
            scale = std::clamp(int32_t(std::lround(ddpi / 96.0f)), 1, k_max_dpi_scale);
    }
    m_scale = scale;
    const int want_w = desktop_w > 0 ? desktop_w : k_default_width * scale;
    const int want_h = desktop_h > 0 ? desktop_h : k_default_height * scale;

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
    SDL_ShowWindow(m_window.get());
    SDL_StartTextInput();

    m_surface = SDL_GetWindowSurface(m_window.get());
    if (!m_surface) {
        error = std::string(program_name()) + ": cannot draw into a window on the display" + display_name() +
                " (" + SDL_GetError() + ")";
        return false;
    }
    SDL_GetWindowSize(m_window.get(), &m_points_w, &m_points_h);
    m_width = m_surface->w;
    m_height = m_surface->h;
    return true;
}

SDL_Surface* SdlHost::surface() {
    if (!m_surface) m_surface = SDL_GetWindowSurface(m_window.get());
    return m_surface;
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

void SdlHost::present(const Scene& scene) {
    m_image.apply(scene);
    const Surface& frame = m_image.surface();
    const std::span<const Rect> damage = scene.damage;
    if (damage.empty()) return;
    SDL_Surface* s = surface();
    if (!s) display_lost(SDL_GetError());
    m_rects.clear();
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (const Rect& r : damage) {
        SDL_Rect d = copy(frame, r, s);
        if (d.w > 0 && d.h > 0) m_rects.push_back(d);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (m_rects.empty()) return;
    if (SDL_UpdateWindowSurfaceRects(m_window.get(), m_rects.data(), int(m_rects.size())) != 0) {
        // The surface may have gone stale under us (a resize not yet seen); one fresh try with
        // the whole frame, then give up.
        m_surface = nullptr;
        s = surface();
        if (!s) display_lost(SDL_GetError());
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        copy(frame, frame.bounds(), s);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (SDL_UpdateWindowSurface(m_window.get()) != 0) display_lost(SDL_GetError());
    }
    m_shown_once = true;
    if (m_exit_after_first_frame) {
        m_exit_after_first_frame = false;
        m_quit_pending = true;
    }
}

bool SdlHost::take_pending_quit(HostClient& client) {
    if (!m_quit_pending) return false;
    m_quit_pending = false;
    client.quit();
    return true;
}

void SdlHost::wait(HostClient& client) {
    if (take_pending_quit(client)) return;
    for (;;) {
        SDL_Event e;
        if (!SDL_WaitEvent(&e)) display_lost(SDL_GetError());
        const bool gave = handle(e, client);
        if (drain(client) || gave) return;
    }
}

void SdlHost::poll(HostClient& client) {
    take_pending_quit(client);
    drain(client);
}

bool SdlHost::drain(HostClient& client) {
    bool gave = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) gave |= handle(e, client);
    return gave;
}

Point SdlHost::to_desktop(int32_t x, int32_t y) const {
    // Window coordinates to pixels (they differ only where SDL works in points), then flip.
    const int64_t px = m_points_w > 0 ? int64_t(x) * m_width / m_points_w : x;
    const int64_t py = m_points_h > 0 ? int64_t(y) * m_height / m_points_h : y;
    return {int32_t(px), int32_t(m_height - 1 - py)};
}

bool SdlHost::handle(const SDL_Event& e, HostClient& client) {
    switch (e.type) {
    case SDL_QUIT:
        display_lost("the display closed the connection");
    case SDL_WINDOWEVENT:
        return window_event(e.window, client);
    case SDL_MOUSEMOTION: {
        InputEvent ev;
        ev.kind = InputEvent::Kind::MouseMove;
        ev.pos = to_desktop(e.motion.x, e.motion.y);
        ev.time = e.motion.timestamp;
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
        SDL_GetWindowSize(m_window.get(), &m_points_w, &m_points_h);
        SDL_Surface* s = surface();
        if (!s) display_lost(SDL_GetError());
        if (s->w == m_width && s->h == m_height) return false;
        m_width = s->w;
        m_height = s->h;
        client.resize_desktop(m_width, m_height);
        client.present_now();
        const Surface& frame = m_image.surface();
        SDL_FillRect(s, nullptr, 0);
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        copy(frame, frame.bounds(), s);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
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
    if (b.type == SDL_MOUSEBUTTONDOWN) {
        if (m_buttons == 0) SDL_CaptureMouse(SDL_TRUE);
        m_buttons |= bit;
    } else {
        m_buttons &= ~bit;
        if (m_buttons == 0) SDL_CaptureMouse(SDL_FALSE);
    }
    InputEvent ev;
    ev.kind = b.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
    ev.pos = to_desktop(b.x, b.y);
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
    HeldKey* held = code >= 0 && code < SDL_NUM_SCANCODES ? &m_keys[size_t(code)] : nullptr;

    if (k.type == SDL_KEYUP) {
        ev.kind = InputEvent::Kind::KeyUp;
        ev.vk = held && held->down ? held->vk : m.vk;
        ev.ch = held && held->down ? held->ch : m.ch;
        if (held) *held = {};
        client.push_input(ev);
        return;
    }

    ev.kind = InputEvent::Kind::KeyDown;
    ev.vk = m.vk;
    ev.ch = m.ch;
    ev.repeat = k.repeat != 0;
    // The text of this key, if any, is the very next event in the queue.
    std::string rest;
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT &&
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
        std::string_view t(next.text.text);
        size_t used = 0;
        const uint32_t cp = sdl::decode_utf8(t, used);
        if (ev.ch == 0) ev.ch = sdl::char_from_code_point(cp);
        rest.assign(t.substr(used));
    }
    if (ev.ch == 0 && ev.vk == 0) ev.ch = sdl::fallback_char(k.keysym.sym, k.keysym.mod);
    if (held) *held = {ev.vk, ev.ch, true};
    client.push_input(ev);
    if (!rest.empty()) text(rest, k.timestamp, client);
}

void SdlHost::text(std::string_view utf8, uint32_t time, HostClient& client) {
    while (!utf8.empty()) {
        size_t used = 0;
        const USHORT ch = sdl::char_from_code_point(sdl::decode_utf8(utf8, used));
        utf8.remove_prefix(std::max<size_t>(used, 1));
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
    return SdlHost::open(settings, error);
}

}  // namespace pm
