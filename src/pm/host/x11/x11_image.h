// The pixels of one host window on an X server: top-down rows of 32-bit pixels that the server
// reads from memory it shares with us (MIT-SHM), or, where it cannot share memory with this
// client (a remote display), that are sent to it over the connection.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <xcb/xcb.h>

#include "pm/base/geometry.h"
#include "pm/base/surface.h"
#include "pm/host/scene.h"

namespace pm::x11 {

class WindowImage {
public:
    enum class Transport : uint8_t { Shm, Put };

    // swap: the server wants the other byte order (ours is least significant byte first).
    WindowImage(xcb_connection_t* c, Transport transport, bool swap);
    ~WindowImage();
    WindowImage(const WindowImage&) = delete;
    WindowImage& operator=(const WindowImage&) = delete;

    // Sizes the image to width x height. Its pixels are undefined until written: whoever sizes
    // it paints all of it. False when the memory cannot be had.
    bool resize(int32_t width, int32_t height);
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    Transport transport() const { return m_transport; }
    // The shared segment's id on the server, 0 when there is none.
    uint32_t segment() const { return m_segment; }

    // The image as rows to compose a desktop of desktop_height rows into (compose_scene): top-down
    // from the image's top row, so that desktop row y is image row desktop_height-1-y, in the
    // server's byte order. Rows of a desktop taller than the image that it does not hold are
    // in bounds() all the same: whoever writes cuts to held(desktop_height). Waits first until
    // the server has read what was put before.
    PixelRows rows(int32_t desktop_height);
    // The desktop rectangle whose pixels the image holds.
    Rect held(int32_t desktop_height) const { return {0, desktop_height - m_height, m_width, desktop_height}; }
    // Sends the image rectangle r (top-down) to the window.
    void put(xcb_drawable_t window, xcb_gcontext_t gc, const Rect& r);
    // Waits until the server has run every put so far (one round trip when one is pending).
    void wait_until_read();
    // The server refused the shared segment: from now on pixels go over the connection. The
    // image keeps its pixels.
    void stop_sharing();

private:
    void release();

    xcb_connection_t* m_c;
    Transport m_transport;
    bool m_swap;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t* m_pixels = nullptr;  // m_width * m_height, a shared or private mapping
    size_t m_bytes = 0;
    uint32_t m_segment = 0;
    bool m_read_pending = false;  // a put the server may not have run yet
    std::vector<uint32_t> m_packed;  // rows of one rectangle, for the connection
};

}  // namespace pm::x11

namespace pm::x11 {

// The pixels of top-level windows on their way to their X windows, when nothing on our side
// keeps a copy of what a window shows: rectangles of the window system's own surfaces go
// through one small staging buffer, which the server reads from memory it shares with us
// (MIT-SHM) or which goes over the connection. An Expose is answered by the window system
// presenting the window again.
class Uploader {
public:
    using Transport = WindowImage::Transport;
    Uploader(xcb_connection_t* c, Transport transport, bool swap);
    ~Uploader();
    Uploader(const Uploader&) = delete;
    Uploader& operator=(const Uploader&) = delete;

    // Puts the pixels of src inside r (src coordinates, rows bottom-up) into a window of
    // width x height: src pixel (x, y) is window pixel (x + dx, height-1-(y + dy)). Cut to src
    // and to the window.
    void put(xcb_window_t window, xcb_gcontext_t gc, const Surface& src, const Rect& r, int32_t dx, int32_t dy,
             int32_t width, int32_t height);
    // Waits until the server has run every put so far (one round trip when one is pending).
    void wait_until_read();
    // The server refused the shared segment: from now on pixels go over the connection.
    void stop_sharing();
    Transport transport() const { return m_transport; }
    // Pixels the staging buffer holds: shared, a rectangle larger than half of this goes in
    // several puts.
    static constexpr size_t k_capacity = 32 * 1024;

private:
    // A half of the shared buffer, and the reply that says the server has read it.
    struct Half {
        xcb_get_input_focus_cookie_t read{};
        bool pending = false;
    };
    void wait_for(Half& h);

    xcb_connection_t* m_c;
    Transport m_transport;
    bool m_swap;
    uint32_t* m_staging = nullptr;  // k_capacity pixels: shared, or private for the connection
    uint32_t m_segment = 0;
    std::array<Half, 2> m_halves{};
    unsigned m_next = 0;  // the half the next chunk goes to
    bool m_read_pending = false;  // a put over the connection the server may not have run yet
};

}  // namespace pm::x11
