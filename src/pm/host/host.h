// The host: where the desktop's pixels go and where input comes from. The window system talks to
// it through Host; the host talks back through HostClient. Coordinates are desktop pixels with
// PM's lower-left origin; only a host flips them to a screen's top-left origin.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <pm/pmdef.h>

#include "../base/geometry.h"
#include "../base/surface.h"

namespace pm {

namespace gpi {
class Pointer;
}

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
};

// What a host may ask of the window system.
class HostClient {
public:
    virtual ~HostClient() = default;
    virtual void push_input(const InputEvent& ev) = 0;
    // The composited desktop, brought up to date first.
    virtual const Surface& frame() = 0;
    // The window tree below the desktop, one line per window (see the script's `dump`).
    virtual std::string dump_windows() = 0;
    virtual void close_active() = 0;   // a close request to the active frame window
    virtual void close_all() = 0;      // a close request to every top-level window
    virtual void quit() = 0;           // posts WM_QUIT
    virtual void resize_desktop(int32_t width, int32_t height) = 0;
};

class Host {
public:
    virtual ~Host() = default;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    virtual int32_t scale() const = 0;
    // Shows the composited desktop; damage lists the rectangles that changed since the last call.
    virtual void present(const Surface& frame, std::span<const Rect> damage) = 0;
    // Called when the queue is idle: blocks until it has given the client something to do.
    virtual void wait(HostClient& client) = 0;
    // Hands over whatever input is waiting, without blocking.
    virtual void poll(HostClient& client) = 0;
    // The host's clock, in milliseconds; message times come from it.
    virtual uint32_t now() = 0;
    // Shows the mouse pointer in this shape, or hides it when ptr is null. key names the shape
    // (its handle) and stays the same for the same shape, so a host may keep what it made of it.
    virtual void set_pointer(uint32_t key, const gpi::Pointer* ptr) {
        (void)key;
        (void)ptr;
    }
    // The text on the host's clipboard (the desktop's, shared with the user's other programs), or
    // nullopt when it holds none; and putting text there, false when the host could not. A host
    // without a clipboard has neither.
    virtual std::optional<std::string> clipboard_text() { return std::nullopt; }
    virtual bool set_clipboard_text(const std::string& text) {
        (void)text;
        return false;
    }
    // A short signal to the user (WinAlarm), where the host has a way to give one.
    virtual void alarm() {}
};

// The host the environment asks for: PM_HOST=headless or sdl, else SDL when DISPLAY or
// WAYLAND_DISPLAY is set. On failure returns null and says why in error.
std::unique_ptr<Host> make_host_from_environment(std::string& error);

std::unique_ptr<Host> make_headless_host(int32_t width, int32_t height, int32_t scale);
// Null when SDL cannot open a window; error says why.
std::unique_ptr<Host> make_sdl_host(std::string& error);

}  // namespace pm
