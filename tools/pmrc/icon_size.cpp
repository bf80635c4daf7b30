// Icon sizes from the pointer art; see icon_size.h.
//
// Implementation notes: sizes are compared in units of 1/(w * size) of the art's width, where an
// art pixel x spans [x * size, (x + 1) * size) and an icon pixel i spans [i * w, (i + 1) * w), so
// the overlaps that weigh each art colour in a smaller icon are whole numbers.
#include "icon_size.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pmrc {

namespace {

struct Pixel {
    uint32_t color = 0;
    uint8_t and_bit = 0;
    uint8_t xor_bit = 0;
    bool operator==(const Pixel&) const = default;
};

Pixel at(const pm::res::ColorPointer& p, int x, int y) {
    const size_t i = size_t(y) * size_t(p.width) + size_t(x);
    return {p.color[i], p.and_mask[i], p.xor_mask[i]};
}

int brightness(uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); }

// True when a is the better choice than b at equal weight.
bool preferred(const Pixel& a, const Pixel& b) {
    const bool a_opaque = !a.and_bit, b_opaque = !b.and_bit;
    if (a_opaque != b_opaque) return a_opaque;
    return brightness(a.color) < brightness(b.color);
}

}  // namespace

pm::res::ColorPointer pointer_at_size(const pm::res::ColorPointer& ptr, int size) {
    size = std::clamp(size, 1, 1024);
    const int w = ptr.width, h = ptr.height;
    pm::res::ColorPointer out;
    out.width = out.height = size;
    out.hotspot_x = w > 0 ? ptr.hotspot_x * size / w : 0;
    out.hotspot_y = h > 0 ? ptr.hotspot_y * size / h : 0;
    const size_t n = size_t(size) * size_t(size);
    out.color.assign(n, 0);
    out.and_mask.assign(n, 1);
    out.xor_mask.assign(n, 0);
    if (w <= 0 || h <= 0) return out;

    auto put = [&](int x, int y, const Pixel& p) {
        const size_t i = size_t(y) * size_t(size) + size_t(x);
        out.color[i] = p.color;
        out.and_mask[i] = p.and_bit;
        out.xor_mask[i] = p.xor_bit;
    };
    if (size >= w) {
        // Whole multiples come out as repeats of each pixel; in between, the pixel under the
        // centre: art x = floor((i + 1/2) * w / size).
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                put(x, y, at(ptr, int((int64_t(2 * x + 1) * w) / (2 * size)), int((int64_t(2 * y + 1) * h) / (2 * size))));
        return out;
    }
    std::vector<std::pair<Pixel, int64_t>> weights;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            weights.clear();
            // Icon pixel (x, y) covers art columns [x * w, (x + 1) * w) / size, rows likewise.
            const int64_t x0 = int64_t(x) * w, x1 = x0 + w, y0 = int64_t(y) * h, y1 = y0 + h;
            for (int sy = int(y0 / size); sy < h && int64_t(sy) * size < y1; ++sy)
                for (int sx = int(x0 / size); sx < w && int64_t(sx) * size < x1; ++sx) {
                    const int64_t ox = std::min<int64_t>(x1, int64_t(sx + 1) * size) - std::max<int64_t>(x0, int64_t(sx) * size);
                    const int64_t oy = std::min<int64_t>(y1, int64_t(sy + 1) * size) - std::max<int64_t>(y0, int64_t(sy) * size);
                    if (ox <= 0 || oy <= 0) continue;
                    const Pixel p = at(ptr, sx, sy);
                    auto it = std::find_if(weights.begin(), weights.end(), [&](const auto& e) { return e.first == p; });
                    if (it == weights.end())
                        weights.emplace_back(p, ox * oy);
                    else
                        it->second += ox * oy;
                }
            const auto best = std::max_element(weights.begin(), weights.end(), [](const auto& a, const auto& b) {
                return a.second != b.second ? a.second < b.second : preferred(b.first, a.first);
            });
            if (best != weights.end()) put(x, y, best->first);
        }
    return out;
}

}  // namespace pmrc
