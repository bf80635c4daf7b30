// The system pointers (SPTR_*), drawn in code on a 32 x 32 grid.
//
// Implementation notes
// - Each shape is a list of layers, each a set of polygons filled in one colour, the later layers
//   over the earlier ones; then every transparent pixel that touches a filled one (8-connected)
//   becomes the outline colour, so each pointer shows on light and dark backgrounds alike.
// - Polygon vertices are in grid units with y growing downwards, as the shapes are drawn on paper;
//   a pixel is inside when its centre is (even-odd rule). The grid's rows are flipped to PM's
//   bottom-up order at the end, and the hot spot is given in the same top-down grid.
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include <pm/pmwin.h>

#include "pm/res/color_pointer.h"
#include "pm/gpi/pointer.h"

namespace pm::gpi {

namespace {

constexpr int32_t kGrid = 32;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kTitleBlue = 0x000080;

struct Vertex {
    double x, y;
};
using Polygon = std::vector<Vertex>;

struct Layer {
    std::vector<Polygon> polygons;
    uint32_t color;
};

struct Shape {
    std::vector<Layer> layers;
    uint32_t outline;
    int32_t hot_x, hot_y;  // top-down grid
};

bool inside(const Polygon& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vertex& a = poly[i];
        const Vertex& b = poly[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

Polygon rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

Polygon rotated(const Polygon& p, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
    Polygon out;
    for (const Vertex& v : p) {
        const double dx = v.x - 16.0, dy = v.y - 16.0;
        out.push_back({16.0 + dx * c - dy * s, 16.0 + dx * s + dy * c});
    }
    return out;
}

// A horizontal double-headed arrow through the grid's centre.
Polygon double_arrow() {
    return {{3, 16}, {9, 10}, {9, 14}, {23, 14}, {23, 10}, {29, 16}, {23, 22}, {23, 18}, {9, 18}, {9, 22}};
}

Shape shape_of(LONG sptr) {
    switch (sptr) {
    case SPTR_ARROW:
        return {{{{{{1, 1}, {1, 19}, {5.5, 14.5}, {9, 22}, {12, 20.5}, {8.5, 13.5}, {14.5, 13.5}}}, kWhite}},
                kBlack, 1, 1};
    case SPTR_TEXT:
        return {{{{rect(11, 4, 15, 6), rect(17, 4, 21, 6), rect(15, 5, 17, 27), rect(11, 26, 15, 28),
                   rect(17, 26, 21, 28)},
                  kBlack}},
                kWhite, 16, 16};
    case SPTR_WAIT:
        return {{{{rect(7, 3, 25, 6), rect(7, 26, 25, 29), {{9, 6}, {23, 6}, {16.5, 16}, {23, 26}, {9, 26}, {15.5, 16}}},
                  kWhite},
                 {{rect(7, 3, 25, 6), rect(7, 26, 25, 29), {{12, 25}, {20, 25}, {16, 20}}, {{13, 9}, {19, 9}, {16, 13}}},
                  kBlack}},
                kBlack, 16, 16};
    case SPTR_SIZEWE: return {{{{double_arrow()}, kWhite}}, kBlack, 16, 16};
    case SPTR_SIZENS: return {{{{rotated(double_arrow(), 90)}, kWhite}}, kBlack, 16, 16};
    case SPTR_SIZENWSE: return {{{{rotated(double_arrow(), 45)}, kWhite}}, kBlack, 16, 16};
    case SPTR_SIZENESW: return {{{{rotated(double_arrow(), -45)}, kWhite}}, kBlack, 16, 16};
    case SPTR_SIZE:
    case SPTR_MOVE: return {{{{double_arrow()}, kWhite}, {{rotated(double_arrow(), 90)}, kWhite}}, kBlack, 16, 16};
    case SPTR_APPICON:
        return {{{{rect(3, 5, 29, 27)}, kWhite}, {{rect(3, 5, 29, 10)}, kTitleBlue}}, kBlack, 16, 16};
    default: return {{}, 0, 0, 0};
    }
}

}  // namespace

std::unique_ptr<Pointer> make_system_pointer(LONG sptr, int32_t scale) {
    const Shape shape = shape_of(sptr);
    if (shape.layers.empty()) return nullptr;
    // Top-down grid: 0 transparent, 1 filled.
    std::vector<uint8_t> filled(kGrid * kGrid, 0);
    std::vector<uint32_t> color(kGrid * kGrid, 0);
    for (const Layer& layer : shape.layers)
        for (int32_t y = 0; y < kGrid; ++y)
            for (int32_t x = 0; x < kGrid; ++x)
                for (const Polygon& poly : layer.polygons)
                    if (inside(poly, x + 0.5, y + 0.5)) {
                        filled[size_t(y * kGrid + x)] = 1;
                        color[size_t(y * kGrid + x)] = layer.color;
                    }
    res::ColorPointer image;
    image.width = image.height = kGrid;
    image.hotspot_x = shape.hot_x;
    image.hotspot_y = kGrid - 1 - shape.hot_y;
    image.and_mask.assign(kGrid * kGrid, 1);
    image.xor_mask.assign(kGrid * kGrid, 0);
    image.color.assign(kGrid * kGrid, 0);
    for (int32_t y = 0; y < kGrid; ++y)
        for (int32_t x = 0; x < kGrid; ++x) {
            const size_t src = size_t(y * kGrid + x);
            const size_t dst = size_t((kGrid - 1 - y) * kGrid + x);
            bool edge = false;
            for (int32_t dy = -1; dy <= 1 && !edge; ++dy)
                for (int32_t dx = -1; dx <= 1 && !edge; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    edge = nx >= 0 && nx < kGrid && ny >= 0 && ny < kGrid && filled[size_t(ny * kGrid + nx)];
                }
            if (filled[src]) {
                image.and_mask[dst] = 0;
                image.color[dst] = color[src];
            } else if (edge) {
                image.and_mask[dst] = 0;
                image.color[dst] = shape.outline;
            }
        }
    return Pointer::from_image(image, scale);
}

}  // namespace pm::gpi
