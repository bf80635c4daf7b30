// Presentation-space drawing: spans (the hot path of every button paint), the button's gradient
// rows against a plain fill of the same area, its rounded outline, and text from cached glyphs.
#include <algorithm>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "pm/base/surface.h"
#include "pm/gpi/font.h"
#include "pm/gpi/ps.h"

namespace {

using pm::Point;
using pm::Rect;
using pm::Region;
using pm::Surface;
using pm::gpi::FontCache;
using pm::gpi::PresentationSpace;

uint32_t row_color(int32_t y, int32_t h) {
    const uint32_t k = uint32_t(204 * (h + y) / 2 / h);
    return k * 0x010101;
}

// One horizontal line across a full-HD row.
void BM_HLine(benchmark::State& state) {
    const int32_t w = int32_t(state.range(0));
    Surface s(w, 4);
    PresentationSpace ps(&s, {}, Region(s.bounds()), nullptr);
    ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {});
    ps.set_color(0x336699);
    for (auto _ : state) {
        ps.move({0, 1});
        ps.line({w - 1, 1});
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w);
    state.SetBytesProcessed(state.iterations() * w * 4);
}
BENCHMARK(BM_HLine)->Arg(1920);

// What the button does per pixel row: set the row's colour, move, line to one past the right
// edge (the window's clip cuts it).
void BM_GradientRows(benchmark::State& state, int32_t w, int32_t h) {
    Surface s(w, h);
    PresentationSpace ps(&s, {}, Region(s.bounds()), nullptr);
    ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {});
    for (auto _ : state) {
        for (int32_t y = 0; y < h; ++y) {
            ps.set_color(LONG(row_color(y, h)));
            ps.move({0, y});
            ps.line({w, y});
        }
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}

// The floor for the same work: std::fill_n over each row with its colour.
void BM_GradientRowsFillN(benchmark::State& state, int32_t w, int32_t h) {
    Surface s(w, h);
    for (auto _ : state) {
        for (int32_t y = 0; y < h; ++y) std::fill_n(s.row(y), w, row_color(y, h));
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}

const auto* const kGradientRows = benchmark::RegisterBenchmark("BM_GradientRows/1000x500", BM_GradientRows, 1000, 500);
const auto* const kGradientRowsFillN =
    benchmark::RegisterBenchmark("BM_GradientRowsFillN/1000x500", BM_GradientRowsFillN, 1000, 500);

// The outline of a 100 x 36 button with both ends rounded: four lines and six arcs.
void BM_RoundOutline(benchmark::State& state) {
    const int32_t W = 100, H = int32_t(state.range(0));
    const LONG r = H / 2, R = W - 1, T = H - 1, cu = H % 2 == 0 ? r - 1 : r;
    Surface s(W, H);
    PresentationSpace ps(&s, {}, Region(s.bounds()), nullptr);
    auto arc = [&ps](LONG cx, LONG cy, int start, int sweep) {
        ps.partial_arc({cx, cy}, 0x10000, FIXED(start) << 16, FIXED(sweep) << 16);
    };
    for (auto _ : state) {
        ps.create_log_color_table(LCOL_RESET, LCOLF_RGB, 0, {});
        ps.move({r, 0});
        ps.set_color(0x888888);
        ps.line({R - r, 0});
        ps.set_arc_params({r, r, 0, 0});
        arc(R - r, r, 270, 90);
        arc(R - r, cu, 0, 45);
        ps.set_color(0xFFFFFF);
        arc(R - r, cu, 45, 45);
        ps.move({R - r, T});
        ps.line({r, T});
        arc(r, cu, 90, 90);
        arc(r, r, 180, 45);
        ps.set_color(0x888888);
        arc(r, r, 225, 45);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_RoundOutline)->Arg(36);

// A string of state.range(0) characters from glyphs already rendered.
void BM_CharStringAt(benchmark::State& state) {
    static std::unique_ptr<FontCache> fonts = [] {
        std::string error;
        return FontCache::create(1, error);
    }();
    if (!fonts) {
        state.SkipWithError("no font");
        return;
    }
    const std::string text = std::string("HueSampler Red: 204").substr(0, size_t(state.range(0)));
    Surface s(200, 30, 0xCCCCCC);
    PresentationSpace ps(&s, {}, Region(s.bounds()), &fonts->system_font());
    ps.char_string_at({4, 10}, text);  // renders the glyphs once
    for (auto _ : state) {
        ps.char_string_at({4, 10}, text);
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_CharStringAt)->Arg(10);

}  // namespace
