// The pixels of one host window on an X server.
//
// Implementation notes:
// - Shared images use MIT-SHM 1.2: the memory is a memfd that is handed to the server over the
//   connection's socket (so only for a local server, and no System V segment can be left behind
//   by a crash). The server reads the pixels when it runs the put, so before the image is
//   written again one round trip makes sure it has (the server runs requests in order). The
//   host makes that round trip at the end of every present, so a present is on the screen when
//   it returns (as with SDL's update) and the server never holds more than one frame of ours.
// - The memory is a fresh mapping, not a zeroed buffer: its pages cost nothing until the first
//   frame writes them, and that frame writes every one of them.
// - Over the connection, a put of a rectangle narrower than the image packs its rows first, and
//   a large one goes in several requests, each within the server's maximum request length.
// - The window's visual is 24-bit TrueColor at 32 bits a pixel (the host checks that), whose
//   pixel is 0x00RRGGBB: the window system's own pixels, byte-swapped for a server that wants
//   the most significant byte first.
#include "pm/host/x11/x11_image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <xcb/shm.h>

#include "pm/base/limits.h"

namespace pm::x11 {

namespace {

constexpr uint8_t k_depth = 24;

// When a put may not have run yet: one round trip, after which the server has run every request
// before it (it runs them in order).
void wait_for_puts(xcb_connection_t* c, bool& pending) {
    if (!pending) return;
    pending = false;
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Memory of bytes shared with the server: a memfd mapped here and attached there as segment.
// Null when it cannot be had (the caller sends its pixels over the connection instead).
uint32_t* share_memory(xcb_connection_t* c, size_t bytes, const char* name, uint32_t& segment) {
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    void* p = MAP_FAILED;
    if (ftruncate(fd, off_t(bytes)) == 0) p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    segment = xcb_generate_id(c);
    // The connection takes the descriptor and closes it once it is sent.
    xcb_shm_attach_fd(c, segment, fd, 0);
    return static_cast<uint32_t*>(p);
}

// n pixels, byte-swapped for a server that wants the most significant byte first.
void store_row(uint32_t* to, const uint32_t* from, size_t n, bool swap) {
    if (!swap) {
        std::memcpy(to, from, n * 4);
        return;
    }
    for (size_t x = 0; x < n; ++x) to[x] = __builtin_bswap32(from[x]);
}

// How many rows of row_bytes one put request over the connection may carry: requests are
// limited in length (in 4-byte units), and a put request has 24 bytes before its data.
uint64_t rows_per_request(xcb_connection_t* c, uint64_t row_bytes) {
    const uint64_t max_bytes = uint64_t(xcb_get_maximum_request_length(c)) * 4;
    return std::max<uint64_t>(1, (max_bytes - 24) / row_bytes);
}

}  // namespace

WindowImage::WindowImage(xcb_connection_t* c, Transport transport, bool swap)
    : m_c(c), m_transport(transport), m_swap(swap) {}

WindowImage::~WindowImage() {
    release();
}

void WindowImage::release() {
    if (m_segment) {
        xcb_shm_detach(m_c, m_segment);
        m_segment = 0;
    }
    if (m_pixels) munmap(m_pixels, m_bytes);
    m_pixels = nullptr;
    m_bytes = 0;
    m_width = m_height = 0;
    m_read_pending = false;
}

bool WindowImage::resize(int32_t width, int32_t height) {
    if (width == m_width && height == m_height && m_pixels) return true;
    release();
    if (width <= 0 || height <= 0) return true;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (m_transport == Transport::Shm) {
        m_pixels = share_memory(m_c, bytes, "pm-window-image", m_segment);
        if (!m_pixels) m_transport = Transport::Put;
    }
    if (!m_pixels) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return false;
        m_pixels = static_cast<uint32_t*>(p);
    }
    m_bytes = bytes;
    m_width = width;
    m_height = height;
    return true;
}

void WindowImage::stop_sharing() {
    // The segment was never attached; there is nothing to detach on the server.
    m_segment = 0;
    m_transport = Transport::Put;
    m_read_pending = false;
}

void WindowImage::wait_until_read() { wait_for_puts(m_c, m_read_pending); }

PixelRows WindowImage::rows(int32_t desktop_height) {
    wait_until_read();
    // The server copies the pixels at the put that follows, from the cache if they are still there.
    return {reinterpret_cast<uint8_t*>(m_pixels), ptrdiff_t(m_width) * 4, m_width, desktop_height, true, m_swap, true};
}

void WindowImage::put(xcb_drawable_t window, xcb_gcontext_t gc, const Rect& r) {
    const Rect c = r.intersect({0, 0, m_width, m_height});
    if (c.empty()) return;
    if (m_transport == Transport::Shm) {
        xcb_shm_put_image(m_c, window, gc, uint16_t(m_width), uint16_t(m_height), uint16_t(c.x0), uint16_t(c.y0),
                          uint16_t(c.width()), uint16_t(c.height()), int16_t(c.x0), int16_t(c.y0), k_depth,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
        m_read_pending = true;
        return;
    }
    const uint64_t row_bytes = uint64_t(c.width()) * 4;
    const int32_t rows_per_put = int32_t(std::min<uint64_t>(rows_per_request(m_c, row_bytes), uint64_t(c.height())));
    const bool whole_rows = c.x0 == 0 && c.x1 == m_width;
    for (int32_t y = c.y0; y < c.y1; y += rows_per_put) {
        const int32_t rows = std::min(rows_per_put, c.y1 - y);
        const uint32_t* data = m_pixels + size_t(y) * size_t(m_width);
        if (!whole_rows) {
            m_packed.resize(size_t(rows) * size_t(c.width()));
            for (int32_t i = 0; i < rows; ++i)
                std::memcpy(m_packed.data() + size_t(i) * size_t(c.width()),
                            m_pixels + size_t(y + i) * size_t(m_width) + size_t(c.x0), size_t(row_bytes));
            data = m_packed.data();
        }
        xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, uint16_t(c.width()), uint16_t(rows), int16_t(c.x0),
                      int16_t(y), 0, k_depth, uint32_t(uint64_t(rows) * row_bytes), reinterpret_cast<const uint8_t*>(data));
    }
    m_read_pending = true;
}

}  // namespace pm::x11

namespace pm::x11 {

// Implementation notes (the uploader):
// - A rectangle goes in chunks of whole rows from its top down, packed into the staging buffer
//   (flipped from the surface's bottom-up rows on the way, byte-swapped for a server that wants
//   it), each chunk one put. Over the connection the request carries the pixels, so the buffer
//   is free as soon as the request is written, and a chunk also stays within the server's
//   maximum request length.
// - Shared, the buffer is two halves used in turn: a chunk's put goes out at once, followed by
//   a GetInputFocus whose reply is not waited for yet; the next chunk is packed into the other
//   half meanwhile, so the server copies one half while we fill the other. A half is written
//   again only once the reply that followed its last put has come (the server runs requests in
//   order, so its put has run by then). A whole window costs the round trip of its last chunk,
//   not one round trip a chunk.
// - 128 KiB of staging: a 768x614 window is 30 puts of 21 rows, where an image of the window's
//   size would hold 1.8 MiB more for the window's life (and the server's first read of fresh
//   shared pages costs it a fault a page, where the halves' pages are faulted once). Measured on
//   Xvfb, the server's copy of a half takes longer than ours, so a larger buffer gains nothing.

Uploader::Uploader(xcb_connection_t* c, Transport transport, bool swap) : m_c(c), m_transport(transport), m_swap(swap) {}

Uploader::~Uploader() {
    for (Half& h : m_halves)
        if (h.pending) xcb_discard_reply(m_c, h.read.sequence);
    if (m_segment) xcb_shm_detach(m_c, m_segment);
    if (m_staging) munmap(m_staging, k_capacity * 4);
}

void Uploader::stop_sharing() {
    // The segment was never attached; there is nothing to detach on the server. The mapping
    // stays, as the buffer for the connection. The replies still come, and are not wanted.
    m_segment = 0;
    m_transport = Transport::Put;
    for (Half& h : m_halves)
        if (h.pending) xcb_discard_reply(m_c, h.read.sequence);
    m_halves = {};
    m_read_pending = false;
}

void Uploader::wait_for(Half& h) {
    if (!h.pending) return;
    h.pending = false;
    free(xcb_get_input_focus_reply(m_c, h.read, nullptr));
}

void Uploader::wait_until_read() {
    // The server runs requests in order: the later half's reply says the earlier's put has run
    // too, and that one's reply is only taken off the queue.
    Half& later = m_halves[m_next ^ 1];
    Half& earlier = m_halves[m_next];
    wait_for(later);
    wait_for(earlier);
    wait_for_puts(m_c, m_read_pending);
}

void Uploader::put(xcb_window_t window, xcb_gcontext_t gc, const Surface& src, const Rect& r, int32_t dx, int32_t dy,
                   int32_t width, int32_t height) {
    // The part of the window (bottom-up) the rectangle covers.
    const Rect w = r.intersect(src.bounds()).offset(dx, dy).intersect({0, 0, width, height});
    if (w.empty()) return;
    if (!m_staging) {
        if (m_transport == Transport::Shm) m_staging = share_memory(m_c, k_capacity * 4, "pm-window-staging", m_segment);
        if (!m_staging) m_transport = Transport::Put;
        if (!m_staging) {
            void* p = mmap(nullptr, k_capacity * 4, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) return;
            m_staging = static_cast<uint32_t*>(p);
        }
    }
    const bool shared = m_transport == Transport::Shm;
    const size_t n = size_t(w.width());
    // Shared, a chunk fills one half.
    static_assert(k_capacity / 2 >= size_t(kMaxDesktopExtent), "a half holds a row of the widest window");
    size_t rows_per_put = (shared ? k_capacity / 2 : k_capacity) / n;
    if (!shared) rows_per_put = std::min<size_t>(rows_per_put, rows_per_request(m_c, n * 4));
    // Window rows from the top: window row t is bottom-up row height-1-t, src row that minus dy.
    const int32_t top = height - w.y1, bottom = height - w.y0;
    for (int32_t t = top; t < bottom; t += int32_t(rows_per_put)) {
        const int32_t rows = std::min(int32_t(rows_per_put), bottom - t);
        uint32_t offset = 0;  // pixels into the buffer
        if (shared) {
            wait_for(m_halves[m_next]);
            offset = uint32_t(m_next * (k_capacity / 2));
        }
        uint32_t* staging = m_staging + offset;
        for (int32_t i = 0; i < rows; ++i) {
            const uint32_t* from = src.row(height - 1 - (t + i) - dy) + (w.x0 - dx);
            store_row(staging + size_t(i) * n, from, n, m_swap);
        }
        if (!shared) {
            xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, uint16_t(n), uint16_t(rows), int16_t(w.x0),
                          int16_t(t), 0, k_depth, uint32_t(size_t(rows) * n * 4),
                          reinterpret_cast<const uint8_t*>(m_staging));
            m_read_pending = true;
            continue;
        }
        xcb_shm_put_image(m_c, window, gc, uint16_t(n), uint16_t(rows), 0, 0, uint16_t(n), uint16_t(rows),
                          int16_t(w.x0), int16_t(t), k_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, offset * 4);
        Half& h = m_halves[m_next];
        h.read = xcb_get_input_focus(m_c);
        h.pending = true;
        m_next ^= 1;
        // Out now, so that the server copies this half while the other is filled.
        xcb_flush(m_c);
    }
}

}  // namespace pm::x11
