// Pixels for a Wayland surface: wl_shm buffers of XRGB rows, each of which the compositor may
// read from its commit until it releases it, and what each buffer still lacks of what the
// surface shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "pm/base/geometry.h"
#include "pm/host/scene.h"

struct wl_buffer;
struct wl_callback;
struct wl_shm;
struct wl_surface;

namespace pm::wl {

// What a buffer misses of what its surface shows: the rectangles drawn into the other buffers
// since it was last drawn into. A buffer that comes back from the compositor is brought up to
// date with these before the new damage goes on top, so every buffer is drawn only where it is
// out of date. Past kMaxRects rectangles the list becomes its bounds. Pure bookkeeping, so it is
// tested without a compositor.
class StaleRects {
public:
    static constexpr size_t kMaxRects = 32;
    // Everything is out of date (a new buffer, one of another size).
    void all(const Rect& bounds) {
        m_rects.assign(1, bounds);
    }
    void add(const Rect& r);
    void clear() { m_rects.clear(); }
    std::span<const Rect> rects() const { return m_rects; }
    bool empty() const { return m_rects.empty(); }

private:
    std::vector<Rect> m_rects;
};

// One wl_shm buffer: width x height pixels of XRGB8888 (our 0x00RRGGBB), rows top-down, in a
// memory file of its own.
class ShmBuffer {
public:
    // Null when the memory or the buffer cannot be had.
    static std::unique_ptr<ShmBuffer> make(wl_shm* shm, int32_t width, int32_t height, uint32_t format);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return m_buffer; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    // The rows, in PM's order of y (row 0 the bottom one).
    PixelRows rows() const { return {static_cast<uint8_t*>(m_data), ptrdiff_t(m_width) * 4, m_width, m_height, true}; }
    uint32_t* pixels() const { return static_cast<uint32_t*>(m_data); }
    // The compositor holds it (from the commit that attached it to its release).
    bool busy = false;
    StaleRects stale;

private:
    ShmBuffer() = default;
    wl_buffer* m_buffer = nullptr;
    void* m_data = nullptr;
    size_t m_size = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// The pixels of one wl_surface: its buffers, and the pacing of its commits by frame callbacks.
// A frame is drawn at once into a buffer the compositor does not hold; it is committed at once
// when the compositor has shown the one before (its frame callback has come), else when it
// does. Frames drawn meanwhile go into the same buffer, their damage added up.
class SurfacePixels {
public:
    // wait_for_release: blocks until the compositor has answered (dispatching its events), for
    // when every buffer is held and no more may be made.
    SurfacePixels(wl_surface* surface, wl_shm* shm, std::function<void()> wait_for_release)
        : m_surface(surface), m_shm(shm), m_wait(std::move(wait_for_release)) {}
    ~SurfacePixels();
    SurfacePixels(const SurfacePixels&) = delete;
    SurfacePixels& operator=(const SurfacePixels&) = delete;

    // Draws a frame of width x height pixels whose rectangles damage (PM coordinates of the
    // buffer, lower-left origin) changed: fill(rows, r) must put the surface's pixels of r into
    // rows. False when no buffer can be had (out of memory).
    using Fill = std::function<void(const PixelRows& rows, const Rect& r)>;
    bool draw(int32_t width, int32_t height, std::span<const Rect> damage, const Fill& fill);
    // The frame callback of the last commit came: a frame drawn meanwhile is committed now.
    // True when a frame was committed.
    bool frame_done();
    // Whether a frame has been committed that the compositor has not yet shown.
    bool waiting() const { return m_callback != nullptr; }
    // Forgets every buffer's contents: the next frame is drawn whole.
    void invalidate();
    // How many commits have carried a buffer.
    uint64_t commits() const { return m_commits; }
    // Sets what happens when the frame callback comes (the host's own handler: it calls
    // frame_done and whatever else it needs).
    void on_frame(std::function<void()> f) { m_on_frame = std::move(f); }
    // Sets what is sent just before each commit of a frame (the host acknowledges a configure
    // that the frame answers).
    void on_commit(std::function<void()> f) { m_on_commit = std::move(f); }
    // Whether a frame is drawn and waits for the compositor to show the one before.
    bool pending() const { return m_pending != nullptr; }

private:
    ShmBuffer* acquire(int32_t width, int32_t height);
    void commit();

    wl_surface* m_surface;
    wl_shm* m_shm;
    std::function<void()> m_wait;
    std::function<void()> m_on_frame;
    std::function<void()> m_on_commit;
    std::vector<std::unique_ptr<ShmBuffer>> m_buffers;
    ShmBuffer* m_pending = nullptr;      // drawn, not yet committed
    std::vector<Rect> m_pending_damage;  // its damage since the last commit (buffer coordinates)
    wl_callback* m_callback = nullptr;   // the frame callback of the last commit, until it comes
    uint64_t m_commits = 0;
};

}  // namespace pm::wl
