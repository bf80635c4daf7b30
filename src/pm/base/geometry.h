// Points, rectangles and regions in PM's coordinates: pixels, origin lower-left, y up, right and
// top excluded. A Region is a set of pixels kept as disjoint rectangles; it is small in practice
// (a window's update area, a clip area cut by a handful of overlapping siblings), so the plain
// list beats banded structures here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace pm {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int32_t x0 = 0;  // left, included
    int32_t y0 = 0;  // bottom, included
    int32_t x1 = 0;  // right, excluded
    int32_t y1 = 0;  // top, excluded

    static Rect from_size(int32_t x, int32_t y, int32_t cx, int32_t cy) { return {x, y, x + cx, y + cy}; }

    int32_t width() const { return x1 - x0; }
    int32_t height() const { return y1 - y0; }
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool contains(Point p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
    bool contains(const Rect& r) const { return r.empty() || (r.x0 >= x0 && r.x1 <= x1 && r.y0 >= y0 && r.y1 <= y1); }
    // Four comparisons, no rectangle made: visible_region asks it of every sibling above a
    // window. Always inlined: under link-time optimisation GCC 12 left it a call there, a tenth
    // of a paint of a hundred siblings.
    [[gnu::always_inline]] bool intersects(const Rect& r) const {
        return std::max(x0, r.x0) < std::min(x1, r.x1) && std::max(y0, r.y0) < std::min(y1, r.y1);
    }

    Rect intersect(const Rect& r) const {
        Rect o{std::max(x0, r.x0), std::max(y0, r.y0), std::min(x1, r.x1), std::min(y1, r.y1)};
        return o.empty() ? Rect{} : o;
    }
    // The smallest rectangle that holds both; an empty operand does not count.
    Rect unite(const Rect& r) const {
        if (empty()) return r.empty() ? Rect{} : r;
        if (r.empty()) return *this;
        return {std::min(x0, r.x0), std::min(y0, r.y0), std::max(x1, r.x1), std::max(y1, r.y1)};
    }
    Rect offset(int32_t dx, int32_t dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// The rectangles of a region. The first few are kept in place: a region is made, cut and dropped
// on every invalidation and every paint, and almost all of them hold one to a handful of
// rectangles, which then cost no allocation.
class RectList {
public:
    static constexpr size_t kInline = 6;

    RectList() = default;
    RectList(const RectList& o) { append(o.data(), o.size()); }
    RectList(RectList&& o) noexcept { take(o); }
    RectList& operator=(const RectList& o) {
        if (this != &o) {
            m_size = 0;
            append(o.data(), o.size());
        }
        return *this;
    }
    RectList& operator=(RectList&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    ~RectList() { release(); }

    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    const Rect* data() const { return m_data; }
    const Rect* begin() const { return m_data; }
    const Rect* end() const { return m_data + m_size; }
    Rect* begin() { return m_data; }
    Rect* end() { return m_data + m_size; }
    const Rect& operator[](size_t i) const { return m_data[i]; }
    Rect& operator[](size_t i) { return m_data[i]; }

    void clear() { m_size = 0; }
    // Keeps the first n rectangles (n <= size()).
    void truncate(size_t n) { m_size = std::min(n, m_size); }
    void reserve(size_t n) {
        if (n > m_capacity) grow(n);
    }
    void push_back(const Rect& r) {
        if (m_size == m_capacity) grow(m_size + 1);
        m_data[m_size++] = r;
    }
    void append(const Rect* p, size_t n) {
        reserve(m_size + n);
        if (n) std::memcpy(static_cast<void*>(m_data + m_size), p, n * sizeof(Rect));
        m_size += n;
    }

private:
    bool on_heap() const { return m_data != m_inline; }
    void grow(size_t n) {
        const size_t capacity = std::max(n, 2 * m_capacity);
        Rect* p = static_cast<Rect*>(::operator new(capacity * sizeof(Rect)));
        std::memcpy(static_cast<void*>(p), m_data, m_size * sizeof(Rect));
        if (on_heap()) ::operator delete(m_data);
        m_data = p;
        m_capacity = capacity;
    }
    void release() {
        if (on_heap()) ::operator delete(m_data);
        m_data = m_inline;
        m_capacity = kInline;
        m_size = 0;
    }
    // Takes o's rectangles and leaves o empty (with its own place).
    void take(RectList& o) {
        if (o.on_heap()) {
            m_data = o.m_data;
            m_capacity = o.m_capacity;
            o.m_data = o.m_inline;
            o.m_capacity = kInline;
        } else {
            std::memcpy(static_cast<void*>(m_inline), o.m_inline, o.m_size * sizeof(Rect));
        }
        m_size = o.m_size;
        o.m_size = 0;
    }

    Rect m_inline[kInline];
    Rect* m_data = m_inline;
    size_t m_size = 0;
    size_t m_capacity = kInline;
};

class Region {
public:
    Region() = default;
    explicit Region(const Rect& r) { add(r); }

    bool empty() const { return m_rects.empty(); }
    std::span<const Rect> rects() const { return {m_rects.data(), m_rects.size()}; }
    void clear() { m_rects.clear(); }

    Rect bounds() const {
        Rect b;
        for (const Rect& r : m_rects) b = b.unite(r);
        return b;
    }

    // Adds the pixels of r that are not in the region yet.
    void add(const Rect& r) {
        if (r.empty()) return;
        RectList pieces;
        pieces.push_back(r);
        for (const Rect& have : m_rects) {
            if (!have.intersects(r)) continue;
            RectList next;
            for (const Rect& p : pieces) cut(p, have, next);
            pieces = std::move(next);
            if (pieces.empty()) return;
        }
        m_rects.append(pieces.data(), pieces.size());
    }
    void add(const Region& o) {
        for (const Rect& r : o.m_rects) add(r);
    }

    void subtract(const Rect& r) {
        if (r.empty() || m_rects.empty()) return;
        if (std::none_of(m_rects.begin(), m_rects.end(), [&](const Rect& h) { return h.intersects(r); })) return;
        RectList out;
        out.reserve(m_rects.size() + 4);
        for (const Rect& have : m_rects) cut(have, r, out);
        m_rects = std::move(out);
    }
    void subtract(const Region& o) {
        for (const Rect& r : o.m_rects) subtract(r);
    }

    void intersect(const Rect& r) {
        // In place: each rectangle is cut to r, and the empty ones dropped.
        size_t n = 0;
        for (const Rect& have : m_rects) {
            const Rect i = have.intersect(r);
            if (!i.empty()) m_rects[n++] = i;
        }
        m_rects.truncate(n);
    }
    void intersect(const Region& o) {
        RectList out;
        for (const Rect& a : m_rects)
            for (const Rect& b : o.m_rects) {
                Rect i = a.intersect(b);
                if (!i.empty()) out.push_back(i);
            }
        m_rects = std::move(out);
    }

    void offset(int32_t dx, int32_t dy) {
        for (Rect& r : m_rects) r = r.offset(dx, dy);
    }

    bool contains(Point p) const {
        return std::any_of(m_rects.begin(), m_rects.end(), [&](const Rect& r) { return r.contains(p); });
    }

    int64_t area() const {
        int64_t a = 0;
        for (const Rect& r : m_rects) a += int64_t(r.width()) * r.height();
        return a;
    }

private:
    // Appends to out the parts of a that lie outside b (at most four rectangles).
    static void cut(const Rect& a, const Rect& b, RectList& out) {
        Rect i = a.intersect(b);
        if (i.empty()) {
            out.push_back(a);
            return;
        }
        if (a.y0 < i.y0) out.push_back({a.x0, a.y0, a.x1, i.y0});
        if (i.y1 < a.y1) out.push_back({a.x0, i.y1, a.x1, a.y1});
        if (a.x0 < i.x0) out.push_back({a.x0, i.y0, i.x0, i.y1});
        if (i.x1 < a.x1) out.push_back({i.x1, i.y0, a.x1, i.y1});
    }

    RectList m_rects;
};

}  // namespace pm
