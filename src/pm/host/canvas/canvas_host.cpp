// The canvas host: the program in a web page. The page's canvas is the desktop (desktop mode),
// sized to the page and resized with it.
//
// What it implements of the seam (host.h), beside the other hosts':
//   modes      desktop only (the page is one canvas)
//   drags      none (no window manager)
//   icons      the page's icon, from the program's
//   clipboard  the browser's (navigator.clipboard), else the page's own last copy
//   scale      devicePixelRatio rounded, at least 1, fixed at start (no settings in a page)
//   cursor     the pointer's own pixels as a CSS cursor; alarm: the page's signal
//
// Implementation notes:
// - The browser side is canvas_host.js, linked in as an Emscripten library: it owns the canvas,
//   turns the browser's events into a queue of small records, and draws what this file hands it.
//   This side is thin: it reads the records, translates keys (canvas_keys.cpp) and flips
//   positions to PM's lower-left origin; the page knows nothing of the window system.
// - Pixels: the scene is flattened into one desktop image (DesktopImage, scene.h); each damaged
//   rectangle is converted from the image's bottom-up XRGB rows into top-down RGBA bytes in one
//   reused buffer and drawn with putImageData, so the canvas shows exactly the desktop's pixels.
// - Size and scale: the canvas has the page's size in device pixels (CSS pixels times
//   devicePixelRatio), so one desktop pixel is one device pixel; the device scale is
//   devicePixelRatio rounded to a whole number (at least 1), fixed at start.
// - Waiting: wait() must not block the page, yet the modal loops (dialogs, moving and sizing a
//   frame) call it from deep inside the program. With Asyncify the program's stack is unwound
//   while it waits and rewound when an event arrives (pm_canvas_wait in canvas_host.js), so the
//   browser runs its event loop in between and the program's code stays as it is natively.
// - The clipboard is the browser's (navigator.clipboard), which answers only through a promise
//   and asks the user's leave the first time a page reads it. clipboard_text() never waits for
//   it: the read starts and is pending, the program goes on, and the answer comes through the
//   page's queue, as an event does, to the next wait() or poll(), which tells the window system
//   (clipboard_arrived); the next clipboard_text() gives it. The browser has a second to answer
//   (the other hosts' deadline); one that lets it pass gives no text and is not asked again while
//   that read is unsettled, for at most 30 s. A read while one is pending asks nothing more.
//   Where the browser gives no clipboard (a page not served from a secure origin) or refuses it,
//   the page keeps the program's own last copy, so copy and paste still work inside the program.
// - Requests from the page's own script (the window dump, for tests; a click on a button of the
//   document's mirror of the accessible tree, a11y/aria/aria_mirror.js) arrive in the same queue
//   and are answered when the program fetches them, never from inside the program's work.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pm/base/limits.h"
#include "pm/host/canvas/canvas_keys.h"
#include "pm/host/host.h"
#include "pm/host/scene.h"
#include "pm/host/settings.h"

extern "C" {
// canvas_host.js
void pm_canvas_open(int32_t* size);
void pm_canvas_close();
void pm_canvas_resize(int32_t width, int32_t height);
void pm_canvas_put(const uint8_t* rgba, int32_t x, int32_t y, int32_t width, int32_t height);
void pm_canvas_presented();
int pm_canvas_next_event(int32_t* record, char* code, int32_t code_size, char* key, int32_t key_size);
void pm_canvas_wait();
void pm_canvas_make_cursor(uint32_t key, const uint8_t* rgba, int32_t width, int32_t height, int32_t hot_x,
                           int32_t hot_y, int32_t scale);
void pm_canvas_use_cursor(uint32_t key);
void pm_canvas_hide_cursor();
void pm_canvas_set_icon(const uint8_t* rgba, int32_t width, int32_t height);
int pm_canvas_clipboard_read();     // 1: pending (a kClipboard record ends it), 0: answered at once
char* pm_canvas_clipboard_take();  // the answer: malloc'ed UTF-8, null for none
int pm_canvas_clipboard_set(const char* text);
void pm_canvas_alarm();
void pm_canvas_answer_dump(const char* text);
}

namespace pm {

namespace {

// The kinds of the page's event records; the record is {kind, x, y, button, modifiers, repeat,
// time}. Positions are device pixels from the canvas's top-left corner.
enum EventKind : int32_t {
    kMove = 1,
    kDown = 2,
    kUp = 3,
    kKeyDown = 4,
    kKeyUp = 5,
    kResize = 6,  // x, y: the new size
    kDump = 7,    // the page's script asks for the window dump
    kClick = 8,   // x: a window handle; the page's mirror of the accessible tree asks for "click"
    kClipboard = 9,  // the pending clipboard read has ended: its answer is for pm_canvas_clipboard_take
};
constexpr size_t kRecordFields = 7;

// The answer of the page's last clipboard read.
std::optional<std::string> take_clipboard();

class CanvasHost final : public Host {
public:
    CanvasHost() {
        std::array<int32_t, 3> size{};
        pm_canvas_open(size.data());
        m_width = std::clamp(size[0], 1, kMaxDesktopExtent);
        m_height = std::clamp(size[1], 1, kMaxDesktopExtent);
        m_scale = std::clamp(size[2], 1, kMaxDeviceScale);
        pm_canvas_resize(m_width, m_height);
    }
    ~CanvasHost() override { pm_canvas_close(); }
    CanvasHost(const CanvasHost&) = delete;
    CanvasHost& operator=(const CanvasHost&) = delete;

    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    int32_t scale() const override { return m_scale; }
    void present(const Scene& scene) override;
    void wait(HostClient& client) override;
    void poll(HostClient& client) override { drain(client); }
    uint32_t now() override { return uint32_t(int64_t(emscripten_get_now())); }
    void set_pointer(uint32_t key, const PointerImage* image) override;
    void set_icon(std::span<const PointerImage> sizes) override;
    std::optional<std::string> clipboard_text() override;
    bool clipboard_pending() const override { return m_clipboard_pending; }
    bool set_clipboard_text(const std::string& text) override { return pm_canvas_clipboard_set(text.c_str()) != 0; }
    void alarm() override { pm_canvas_alarm(); }

private:
    // Hands over every waiting record; true when one gave the client something to do.
    bool drain(HostClient& client);
    bool handle(const int32_t* r, const char* code, const char* key, HostClient& client);
    void put(const Surface& frame, const Rect& r);
    Point to_desktop(int32_t x, int32_t y) const { return {x, m_height - 1 - y}; }

    int32_t m_width = 1;
    int32_t m_height = 1;
    int32_t m_scale = 1;
    DesktopImage m_image;
    // The RGBA rows handed to the page, reused; every pixel of a rectangle is written before it
    // goes, so a larger block is never cleared first.
    static constexpr size_t kBandPixels = 128 * 1024;
    std::unique_ptr<uint32_t[]> m_rgba;
    size_t m_rgba_size = 0;
    std::set<uint32_t> m_cursors;  // the pointer shapes the page has made cursors of
    bool m_clipboard_pending = false;
    bool m_clipboard_answered = false;              // m_clipboard_answer is for the next read
    std::optional<std::string> m_clipboard_answer;
};

void CanvasHost::put(const Surface& frame, const Rect& r) {
    const Rect c = r.intersect(frame.bounds()).intersect({0, 0, m_width, m_height});
    if (c.empty()) return;
    const int32_t w = c.width();
    // In bands of at most kBandPixels: the buffer stays small, and a first frame of the whole
    // desktop does not touch megabytes of fresh memory (each page of which the system first
    // has to find) only to hand them to the canvas.
    const int32_t band = std::max<int32_t>(1, int32_t(kBandPixels / size_t(w)));
    const size_t n = size_t(w) * size_t(std::min(band, c.height()));
    if (n > m_rgba_size) {
        m_rgba.reset(new uint32_t[n]);
        m_rgba_size = n;
    }
    for (int32_t top = c.y1; top > c.y0; top -= band) {
        const int32_t h = std::min(band, top - c.y0);
        // Top-down rows of R, G, B, A bytes; a little-endian word 0xAABBGGRR.
        for (int32_t i = 0; i < h; ++i) {
            const uint32_t* src = frame.row(top - 1 - i) + c.x0;
            uint32_t* dst = m_rgba.get() + size_t(i) * size_t(w);
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = src[x];
                dst[x] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
            }
        }
        pm_canvas_put(reinterpret_cast<const uint8_t*>(m_rgba.get()), c.x0, m_height - top, w, h);
    }
}

void CanvasHost::present(const Scene& scene) {
    m_image.apply(scene);
    if (scene.damage.empty()) return;
    for (const Rect& r : scene.damage) put(m_image.surface(), r);
    pm_canvas_presented();
}

void CanvasHost::wait(HostClient& client) {
    for (;;) {
        if (drain(client)) return;
        pm_canvas_wait();  // the program sleeps here; the page runs until an event comes
    }
}

bool CanvasHost::drain(HostClient& client) {
    bool gave = false;
    std::array<int32_t, kRecordFields> r{};
    char code[32];
    char key[32];
    while (pm_canvas_next_event(r.data(), code, sizeof code, key, sizeof key))
        gave |= handle(r.data(), code, key, client);
    return gave;
}

bool CanvasHost::handle(const int32_t* r, const char* code, const char* key, HostClient& client) {
    InputEvent ev;
    ev.time = uint32_t(r[6]);
    switch (r[0]) {
    case kMove:
    case kDown:
    case kUp:
        ev.kind = r[0] == kMove ? InputEvent::Kind::MouseMove
                  : r[0] == kDown ? InputEvent::Kind::ButtonDown
                                  : InputEvent::Kind::ButtonUp;
        ev.pos = to_desktop(r[1], r[2]);
        ev.button = uint8_t(std::clamp(r[3], 0, 3));
        client.push_input(ev);
        return true;
    case kKeyDown:
    case kKeyUp: {
        const canvas::KeyMeaning m = canvas::translate_key(code, key, uint32_t(r[4]));
        if (m.vk == 0 && m.ch == 0 && m.scan == 0) return false;
        ev.kind = r[0] == kKeyDown ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        ev.vk = m.vk;
        ev.ch = m.ch;
        ev.scan = m.scan;
        ev.modifiers = m.modifiers;
        ev.repeat = r[0] == kKeyDown && r[5] != 0;
        client.push_input(ev);
        return true;
    }
    case kResize: {
        const int32_t w = std::clamp(r[1], 1, kMaxDesktopExtent), h = std::clamp(r[2], 1, kMaxDesktopExtent);
        if (w == m_width && h == m_height) return false;
        m_width = w;
        m_height = h;
        client.resize_desktop(w, h);
        // A canvas that changes size loses its pixels; the compositor damages the whole of a
        // resized desktop, so the present puts all of it back at once.
        pm_canvas_resize(w, h);
        client.present_now();
        return true;
    }
    case kDump:
        pm_canvas_answer_dump(client.dump_windows().c_str());
        return false;
    case kClick:
        client.click_accessible(uint32_t(r[1]));
        return true;
    case kClipboard:
        if (!m_clipboard_pending) return false;
        m_clipboard_pending = false;
        m_clipboard_answer = take_clipboard();
        m_clipboard_answered = true;
        client.clipboard_arrived();
        return true;
    default:
        return false;
    }
}

std::optional<std::string> take_clipboard() {
    std::unique_ptr<char, decltype(&std::free)> text(pm_canvas_clipboard_take(), &std::free);
    if (!text) return std::nullopt;
    return std::string(text.get());
}

std::optional<std::string> CanvasHost::clipboard_text() {
    if (m_clipboard_answered) {
        m_clipboard_answered = false;
        return std::exchange(m_clipboard_answer, std::nullopt);
    }
    if (m_clipboard_pending) return std::nullopt;
    if (pm_canvas_clipboard_read() == 0) return take_clipboard();
    m_clipboard_pending = true;
    return std::nullopt;
}

// Top-down RGBA bytes (little-endian words 0xAABBGGRR) of a bottom-up 0xAARRGGBB image.
std::vector<uint32_t> to_rgba(const PointerImage& image) {
    const int32_t w = image.width, h = image.height;
    std::vector<uint32_t> rgba(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = rgba.data() + size_t(h - 1 - y) * size_t(w);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = image.pixel(x, y);
            row[x] = (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
        }
    }
    return rgba;
}

// The program's icon is the page's icon (the tab shows it), in the size nearest 32 pixels.
void CanvasHost::set_icon(std::span<const PointerImage> sizes) {
    const PointerImage* best = nullptr;
    for (const PointerImage& s : sizes)
        if (s.width > 0 && s.height > 0 && (!best || std::abs(s.width - 32) < std::abs(best->width - 32))) best = &s;
    if (!best) return;
    const std::vector<uint32_t> rgba = to_rgba(*best);
    pm_canvas_set_icon(reinterpret_cast<const uint8_t*>(rgba.data()), best->width, best->height);
}

// The page keeps one CSS cursor per pointer shape, made from the pointer's pixels the first time
// the shape is shown.
void CanvasHost::set_pointer(uint32_t key, const PointerImage* image) {
    if (!image) {
        pm_canvas_hide_cursor();
        return;
    }
    if (m_cursors.insert(key).second) {
        const std::vector<uint32_t> rgba = to_rgba(*image);
        pm_canvas_make_cursor(key, reinterpret_cast<const uint8_t*>(rgba.data()), image->width, image->height,
                              image->hotspot.x, image->height - 1 - image->hotspot.y, m_scale);
    }
    pm_canvas_use_cursor(key);
}

}  // namespace

// In the browser the page is the only place pixels can go: no host setting applies. The page's
// environment (its own file system's HOME) still says where the colour palette's file goes.
std::unique_ptr<Host> make_host_from_environment(std::string&, Environment& env) {
    env = read_environment();
    return std::make_unique<CanvasHost>();
}

}  // namespace pm
