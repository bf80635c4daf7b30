// A surface filled with a guard colour and a presentation space on it: what the drawing tests
// draw on. Any pixel a test did not mean to touch keeps the guard colour.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pm/base/surface.h"
#include "pm/gpi/font.h"
#include "pm/gpi/ps.h"
#include "support/colour.h"

namespace pm::gpi::test {

inline constexpr uint32_t kGuard = 0xFF00FF;

struct Canvas {
    Surface surface;
    PresentationSpace ps;

    Canvas(int32_t w, int32_t h, Point origin = {}, const Font* font = nullptr)
        : surface(w, h, kGuard), ps(&surface, origin, Region(surface.bounds()), font) {}
    Canvas(int32_t w, int32_t h, Region clip, Point origin = {}, const Font* font = nullptr)
        : surface(w, h, kGuard), ps(&surface, origin, std::move(clip), font) {}

    pm::test::Rgb at(int32_t x, int32_t y) const { return pm::test::Rgb(surface.pixel(x, y)); }

    // Every pixel that is not the guard colour (surface coordinates).
    std::set<std::pair<int32_t, int32_t>> drawn() const {
        std::set<std::pair<int32_t, int32_t>> out;
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x)
                if (surface.pixel(x, y) != kGuard) out.insert({x, y});
        return out;
    }

    // The surface as text, top row first ('.' guard, '#' anything else), for failure messages.
    std::string picture() const {
        std::string s;
        for (int32_t y = surface.height() - 1; y >= 0; --y) {
            for (int32_t x = 0; x < surface.width(); ++x) s += surface.pixel(x, y) == kGuard ? '.' : '#';
            s += '\n';
        }
        return s;
    }
};

// The fonts the text tests share: made once, as the window system makes them once.
inline FontCache& test_fonts() {
    static std::unique_ptr<FontCache> cache = [] {
        std::string error;
        std::unique_ptr<FontCache> c = FontCache::create(1, error);
        if (!c) throw std::runtime_error(error);
        return c;
    }();
    return *cache;
}

}  // namespace pm::gpi::test
