// wl_shm buffers and the pacing of a surface's commits.
//
// Implementation notes:
// - Each buffer is a memory file (memfd) of its own, mapped once, in a pool of its own: a buffer
//   of another size is a new buffer, and the old one goes when it is next free.
// - A surface has at most three buffers: one the compositor shows, one it may still read, one to
//   draw. When all are held, drawing waits for a release (a compositor releases a buffer once it
//   has read it; for shared memory that is soon after the commit that replaces it).
// - The damage of a commit is what changed since the last commit, in buffer pixels
//   (wl_surface.damage_buffer), not what was drawn to bring the buffer up to date.
#include "pm/host/wayland/wl_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include <wayland-client.h>

namespace pm::wl {

namespace {

constexpr size_t k_max_buffers = 3;

void add_rect(std::vector<Rect>& list, const Rect& r, size_t limit) {
    if (r.empty()) return;
    for (const Rect& have : list)
        if (have.contains(r)) return;
    list.push_back(r);
    if (list.size() > limit) {
        Rect all = list.front();
        for (const Rect& x : list) all = all.unite(x);
        list.assign(1, all);
    }
}

const wl_buffer_listener k_buffer_listener = {
    .release = [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; },
};

}  // namespace

void StaleRects::add(const Rect& r) { add_rect(m_rects, r, kMaxRects); }

std::unique_ptr<ShmBuffer> ShmBuffer::make(wl_shm* shm, int32_t width, int32_t height, uint32_t format) {
    if (width <= 0 || height <= 0) return nullptr;
    const size_t size = size_t(width) * size_t(height) * 4;
    const int fd = memfd_create("pm-wayland-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, off_t(size)) != 0) {
        close(fd);
        return nullptr;
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(size));
    close(fd);
    std::unique_ptr<ShmBuffer> b(new ShmBuffer);
    b->m_data = data;
    b->m_size = size;
    b->m_width = width;
    b->m_height = height;
    b->m_buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, format);
    // The buffer keeps what it needs of the pool.
    wl_shm_pool_destroy(pool);
    if (!b->m_buffer) return nullptr;
    wl_buffer_add_listener(b->m_buffer, &k_buffer_listener, b.get());
    b->stale.all({0, 0, width, height});
    return b;
}

ShmBuffer::~ShmBuffer() {
    if (m_buffer) wl_buffer_destroy(m_buffer);
    if (m_data) munmap(m_data, m_size);
}

SurfacePixels::~SurfacePixels() {
    if (m_callback) wl_callback_destroy(m_callback);
}

ShmBuffer* SurfacePixels::acquire(int32_t width, int32_t height) {
    if (m_pending) {
        if (m_pending->width() == width && m_pending->height() == height) return m_pending;
        m_pending = nullptr;
        m_pending_damage.clear();
    }
    // Buffers of another size are of no more use; the compositor copes with one destroyed while
    // it still holds it.
    std::erase_if(m_buffers, [&](const auto& b) { return b->width() != width || b->height() != height; });
    for (;;) {
        for (auto& b : m_buffers)
            if (!b->busy) return b.get();
        if (m_buffers.size() < k_max_buffers) {
            auto b = ShmBuffer::make(m_shm, width, height, WL_SHM_FORMAT_XRGB8888);
            if (!b) return nullptr;
            m_buffers.push_back(std::move(b));
            return m_buffers.back().get();
        }
        m_wait();
    }
}

bool SurfacePixels::draw(int32_t width, int32_t height, std::span<const Rect> damage, const Fill& fill) {
    const bool resized = m_buffers.empty() || m_buffers.front()->width() != width || m_buffers.front()->height() != height;
    ShmBuffer* b = acquire(width, height);
    if (!b) return false;
    const Rect bounds{0, 0, width, height};
    const PixelRows rows = b->rows();
    if (b != m_pending) {
        // Brought up to date with what the other buffers got since it was last drawn.
        for (const Rect& r : b->stale.rects())
            if (const Rect c = r.intersect(bounds); !c.empty()) fill(rows, c);
        b->stale.clear();
        m_pending = b;
    }
    if (resized) add_rect(m_pending_damage, bounds, StaleRects::kMaxRects);
    for (const Rect& r0 : damage) {
        const Rect r = r0.intersect(bounds);
        if (r.empty()) continue;
        fill(rows, r);
        for (auto& o : m_buffers)
            if (o.get() != b) o->stale.add(r);
        add_rect(m_pending_damage, r, StaleRects::kMaxRects);
    }
    if (!m_callback) commit();
    return true;
}

void SurfacePixels::commit() {
    ShmBuffer* b = m_pending;
    if (!b) return;
    wl_surface_attach(m_surface, b->buffer(), 0, 0);
    for (const Rect& r : m_pending_damage)
        wl_surface_damage_buffer(m_surface, r.x0, b->height() - r.y1, r.width(), r.height());
    static const wl_callback_listener listener = {
        .done =
            [](void* data, wl_callback* cb, uint32_t) {
                auto* self = static_cast<SurfacePixels*>(data);
                wl_callback_destroy(cb);
                self->m_callback = nullptr;
                if (self->m_on_frame) self->m_on_frame();
                else self->frame_done();
            },
    };
    m_callback = wl_surface_frame(m_surface);
    wl_callback_add_listener(m_callback, &listener, this);
    if (m_on_commit) m_on_commit();
    wl_surface_commit(m_surface);
    b->busy = true;
    m_pending = nullptr;
    m_pending_damage.clear();
    ++m_commits;
}

bool SurfacePixels::frame_done() {
    if (!m_pending || m_callback) return false;
    commit();
    return true;
}

void SurfacePixels::invalidate() {
    for (auto& b : m_buffers) b->stale.all({0, 0, b->width(), b->height()});
}

}  // namespace pm::wl
