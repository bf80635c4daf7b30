// The host: a driver that shows what the window system composes and hands it the user's input.
// The window system talks to it through Host; the host talks back through HostClient.
// Coordinates are desktop pixels with PM's lower-left origin; only a host flips them to a
// screen's top-left origin.
//
// The contract (docs/ARCHITECTURE.md draws the whole path):
// - One thread. The window system calls the host only from the thread of its anchor block, and
//   the host calls its HostClient only from inside wait() or poll() (and from present() for
//   nothing but quit()): never from a thread or a signal handler of its own.
// - present(scene) comes when the queue has gone idle and something changed, and from
//   HostClient::present_now(). The scene and the surfaces it points at are valid only during
//   the call: a host copies what it needs. A host that shows one desktop flattens the scene with
//   DesktopImage (scene.h); one that gives each top-level window a native window maps the
//   scene's surfaces by id (a new id is a new window, an id gone from the scene a window to
//   destroy) and copies each surface's damaged rectangles.
// - announce(scene) comes before the window system paints a top-level window that shows for the
//   first time: the same scene as a present's, without damage and with that window's surface
//   not painted yet. A host may make and show native windows then (one a window manager must
//   frame first appears sooner); the pixels come with the present that follows.
// - wait(client) comes when the queue is idle and everything has been presented. It blocks until
//   it has given the client something to do (input, a resize, a close request, a quit) and then
//   returns. It is entered again from inside nested message loops: the modal loop of a dialog
//   (WinDlgBox, WinProcessDlg) and the pointer tracking of a frame being moved or sized both pump
//   the queue themselves, so a host keeps no state across wait() that a nested wait() would
//   break, and must not assume that the outermost WinGetMsg is the one waiting.
// - poll(client) hands over whatever input is waiting and never blocks (WinPeekMsg).
// - A resize of what the host shows (the user sizes its window): the host calls
//   client.resize_desktop(w, h) with its new size in real pixels, then client.present_now() (or
//   client.present_all() when its image lost its pixels) and shows the whole new scene;
//   width() and height() answer the new size from then on.
// - A close request (the user closes the host window): client.close_all() in desktop mode (a
//   close request to every frame, as a shutdown would be); client.close_window(id) in windows
//   mode, for that window alone. The program decides whether to end.
// - Windows mode (mode() == HostMode::Windows): the desktop is the user's screen, width() and
//   height() are the screen's, and every visible top-level surface of the scene is a native
//   window of its own at its place on the screen (undecorated: the window system draws the
//   frame). The desktop surface is empty and never shown. What the user's window manager does to
//   a native window comes back as window_moved, window_activated and window_state; input is in
//   desktop coordinates whichever native window it arrived in.
// - The clipboard: clipboard_text() and set_clipboard_text() come from the program's clipboard
//   calls (WinQueryClipbrdData, WinCloseClipbrd), outside wait(). Neither waits for another
//   program: a host whose text must first be asked of the program that holds it returns nullopt
//   with clipboard_pending() true, and calls client.clipboard_arrived() from a later wait() or
//   poll() once the answer (or the end of waiting for one) is in; the next clipboard_text()
//   gives it. The text is UTF-8, as desktops hold it.
// - A lost display (the connection breaks, the window is destroyed under us, a surface cannot be
//   had): nothing may touch the display again, so the host ends the process at once with one line
//   on stderr and status 1 (std::_Exit: no destructors, no atexit handlers).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <pm/pmdef.h>

#include "pm/base/geometry.h"
#include "pm/base/pointer_image.h"
#include "pm/base/surface.h"
#include "pm/host/scene.h"

namespace pm {

struct HostSettings;
struct Environment;

struct InputEvent {
    enum class Kind : uint8_t {
        MouseMove,   // pos
        ButtonDown,  // pos, button 1..3
        ButtonUp,    // pos, button 1..3
        KeyDown,     // vk, ch, scan, modifiers, repeat (an auto-repeated key-down)
        KeyUp,       // vk, ch, scan, modifiers
    };
    Kind kind = Kind::MouseMove;
    Point pos;
    uint8_t button = 0;
    USHORT vk = 0;          // VK_* virtual key, 0 for a key that has none
    USHORT ch = 0;          // character code, 0 for a key that gives none
    UCHAR scan = 0;         // scan code
    USHORT modifiers = 0;   // KC_SHIFT | KC_CTRL | KC_ALT held at the time of the event
    bool repeat = false;
    uint32_t time = 0;      // milliseconds, from the host's clock
    // Windows mode: the scene id of the native window the pointer event arrived in, 0 when the
    // host shows one desktop. The user's window manager stacks native windows as it likes, so
    // a pointer event belongs to the window the user saw under the pointer, not to the one PM's
    // own z-order would pick.
    uint32_t window = 0;
};

// What a host may ask of the window system.
class HostClient {
public:
    virtual ~HostClient() = default;
    // Queues input; it is routed to a window when the program fetches it.
    virtual void push_input(const InputEvent& ev) = 0;
    // Composes what changed and presents it now: the host's present() runs before this returns
    // when anything changed.
    virtual void present_now() = 0;
    // Presents the whole desktop now, changed or not: for a host whose image lost its pixels.
    virtual void present_all() = 0;
    // The window tree below the desktop, one line per window (see the script's `dump`).
    virtual std::string dump_windows() = 0;
    // The accessible tree, one line per object (see the script's `a11y`); empty from a client
    // that keeps none.
    virtual std::string dump_accessible() { return {}; }
    // A bridge that lives in the host (the page's mirror of the tree for the browser's screen
    // readers) asks for the action "click" on the object of window handle id; ignored when that
    // names no push button that can take it.
    virtual void click_accessible(uint32_t id) { (void)id; }
    virtual void close_active() = 0;   // a close request to the active frame window
    virtual void close_all() = 0;      // a close request to every top-level window
    virtual void quit() = 0;           // posts WM_QUIT
    // The desktop is now width x height real pixels; windows are moved and repainted to suit.
    virtual void resize_desktop(int32_t width, int32_t height) = 0;

    // Windows mode: what the user did to a native window through their window manager or task
    // bar. id is the scene surface's; an id that names no window is ignored.
    // The native window now has its lower-left corner at pos (desktop coordinates).
    virtual void window_moved(uint32_t id, Point pos) = 0;
    // A close request for that window alone (WM_CLOSE to it).
    virtual void close_window(uint32_t id) = 0;
    // The window manager moved and sized the native window to rect (desktop coordinates), in a
    // drag handed to it with Host::begin_window_drag.
    virtual void window_sized(uint32_t id, const Rect& rect) = 0;
    // The window manager gave that window the input focus; 0 when it went to another program.
    virtual void window_activated(uint32_t id) = 0;
    // The user minimised, maximised or restored the window from outside (its task-bar entry).
    enum class WindowState : uint8_t { Minimized, Maximized, Restored };
    virtual void window_state(uint32_t id, WindowState state) = 0;

    // The answer to a clipboard_text() that was left pending is in: the next clipboard_text()
    // gives it.
    virtual void clipboard_arrived() {}
};

// How a host shows the scene: the whole desktop in one place, or a native window for each
// top-level window on the user's own desktop.
enum class HostMode : uint8_t { Desktop, Windows };

class Host {
public:
    virtual ~Host() = default;
    // The desktop the host shows, in real pixels, and the device scale (1 to kMaxDeviceScale).
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    virtual int32_t scale() const = 0;
    // Shows the scene; see the contract above.
    virtual void present(const Scene& scene) = 0;
    // The scene before the window system paints windows shown for the first time: their
    // surfaces have no pixels yet and the scene no damage. A host whose windows take a while to
    // appear (a window manager frames and maps them) may make and show them now, so that this
    // happens while they are painted; their pixels come with the next present, which follows.
    virtual void announce(const Scene& scene) { (void)scene; }
    // Called when the queue is idle: blocks until it has given the client something to do.
    virtual void wait(HostClient& client) = 0;
    // Hands over whatever input is waiting, without blocking.
    virtual void poll(HostClient& client) = 0;
    // The host's clock, in milliseconds; message times come from it.
    virtual uint32_t now() = 0;
    // Shows the mouse pointer in this shape, or hides it when image is null. key names the shape
    // (its handle) and stays the same for the same shape, so a host may keep what it made of it.
    virtual void set_pointer(uint32_t key, const PointerImage* image) {
        (void)key;
        (void)image;
    }
    // The host's own image of the desktop, for a host that shows each scene by composing it into
    // one image of our pixel format (compose_scene): after each present it shows the whole
    // scene, and it changes only at a present. The window system may then make top-level
    // surfaces views of it (Surface::view_of), so that their pixels are drawn where they are
    // shown and never copied; composing a view onto itself copies nothing. Null (the default)
    // for a host that keeps no such image.
    virtual Surface* desktop_image() { return nullptr; }
    virtual HostMode mode() const { return HostMode::Desktop; }
    // Windows mode: hands a pointer drag of top-level window id, begun with button 1 pressed at
    // pos (desktop coordinates), to the user's window manager, which then moves the native
    // window (edges: all four) or sizes it by the given edges (kDragLeft and the rest) as it
    // does its own windows, until the button comes up; what it does comes back as window_moved
    // and window_sized. The button's release goes to the window manager, so the host gives the
    // window system one of its own at its next wait or poll. False where no window manager
    // offers this: the window system then tracks the drag itself.
    static constexpr uint8_t kDragLeft = 1, kDragTop = 2, kDragRight = 4, kDragBottom = 8;
    virtual bool begin_window_drag(uint32_t id, uint8_t edges, Point pos) {
        (void)id;
        (void)edges;
        (void)pos;
        return false;
    }
    // Where maximised windows go, in desktop coordinates: in windows mode the screen less the
    // user's panels and task bars. Desktop mode leaves the window list's strip to the window
    // system, so there it is the whole desktop.
    virtual Rect work_area() const { return {0, 0, width(), height()}; }
    // Windows mode: whether a window manager runs on the user's screen now. Without one nothing
    // keeps a minimised window within the user's reach (no icon, no task bar), so the window
    // system shows its own window list then. A host that cannot tell says one runs.
    virtual bool window_manager_running() { return true; }
    // The text on the host's clipboard (the desktop's, shared with the user's other programs), or
    // nullopt when it holds none; and putting text there, false when the host could not. A host
    // without a clipboard has neither. Reading never waits for another program: when the text
    // must be asked of one, clipboard_text() gives nullopt and clipboard_pending() is true until
    // client.clipboard_arrived(); a read while one is pending asks nothing more.
    virtual std::optional<std::string> clipboard_text() { return std::nullopt; }
    virtual bool clipboard_pending() const { return false; }
    virtual bool set_clipboard_text(const std::string& text) {
        (void)text;
        return false;
    }
    // A short signal to the user (WinAlarm), where the host has a way to give one.
    virtual void alarm() {}
    // Where the top-left corner of what the host shows lies on the user's screen (top-left
    // origin), for assistive technologies, which speak screen coordinates. (0, 0) in windows
    // mode, where the desktop is the screen, and from a host with no screen.
    virtual Point screen_origin() const { return {}; }
    // Being woken from another thread. The bridge to assistive technologies answers them on a
    // thread of its own and must never block the window system's loop; when it has work for
    // that loop it calls wake(), which makes the wait() under way (or the next one) return soon,
    // whether or not it gave the client anything. enable_wake() readies the host for it, once,
    // on the window system's thread, before any wake(); false from a host that cannot be woken.
    // wake() is the one call a host takes from any thread, at any time until it is destroyed.
    virtual bool enable_wake() { return false; }
    virtual void wake() {}
    // The program's icon, in one or more sizes, for the task bar and the window manager's
    // lists; a host without windows of its own has no use for it. Given once, at start-up.
    virtual void set_icon(std::span<const PointerImage> sizes) { (void)sizes; }
};

// The host that settings ask for (see settings.h); null with error set when it cannot be had.
std::unique_ptr<Host> make_host(const HostSettings& settings, std::string& error);
// The host the environment asks for: parse_host_settings, then make_host; env is what else the
// environment says (HostSettings::env), for the composition root to hand down.
std::unique_ptr<Host> make_host_from_environment(std::string& error, Environment& env);

std::unique_ptr<Host> make_headless_host(int32_t width, int32_t height, int32_t scale);
// Null when SDL cannot open a window; error says why. Built unless PM_WITH_SDL2 is OFF.
std::unique_ptr<Host> make_sdl_host(const HostSettings& settings, std::string& error);
// Null when the X server named by DISPLAY cannot be reached or cannot show the window; error
// says why.
std::unique_ptr<Host> make_x11_host(const HostSettings& settings, std::string& error);
// Null when the Wayland compositor named by WAYLAND_DISPLAY cannot be reached or lacks what a
// window needs; error says why. Built unless PM_WITH_WAYLAND is OFF.
std::unique_ptr<Host> make_wayland_host(const HostSettings& settings, std::string& error);

}  // namespace pm
