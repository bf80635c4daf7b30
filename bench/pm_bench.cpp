// Window-manager benchmarks. BM_FillBaseline is the floor of a repaint: every pixel written once
// by the fastest plain fill this machine has for that size. Later benchmarks are read against it by
// name.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "support/desktop.h"
#include "pm/win/testing.h"

namespace {

// A pixel buffer on a 64-byte boundary, every page faulted in before it is timed.
struct Pixels {
    explicit Pixels(size_t n) : count(n) {
        data = static_cast<uint32_t*>(std::aligned_alloc(64, (n * 4 + 63) & ~size_t(63)));
        std::memset(data, 0x55, n * 4);
    }
    ~Pixels() { std::free(data); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    uint32_t* data;
    size_t count;
};

// The C library's memset: what it picks for the size (vector stores, or the string instruction
// for large blocks). A byte repeated makes the pixel.
void fill_memset(uint32_t* p, size_t n, uint32_t c) { std::memset(p, int(c & 0xFF), n * 4); }

#if defined(__x86_64__)
// Plain 32-byte stores, as a compiler makes of a fill loop for this processor: they go through
// the caches, which keep what fits for the next fill.
__attribute__((target("avx2"))) void fill_vector(uint32_t* p, size_t n, uint32_t c) {
    const __m256i v = _mm256_set1_epi32(int(c));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + i), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + i + 8), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + i + 16), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + i + 24), v);
    }
    for (; i < n; ++i) p[i] = c;
}

// Streaming stores of 32 bytes: written around the caches, straight to memory.
__attribute__((target("avx2"))) void fill_stream(uint32_t* p, size_t n, uint32_t c) {
    const __m256i v = _mm256_set1_epi32(int(c));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p + i), v);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p + i + 8), v);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p + i + 16), v);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p + i + 24), v);
    }
    for (; i < n; ++i) p[i] = c;
    _mm_sfence();
}
bool have_stream() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#else
void fill_vector(uint32_t* p, size_t n, uint32_t c) { std::fill_n(p, n, c); }
void fill_stream(uint32_t* p, size_t n, uint32_t c) { fill_memset(p, n, c); }
bool have_stream() { return false; }
#endif

using Fill = void (*)(uint32_t*, size_t, uint32_t);

double time_fill(Fill f, Pixels& px, uint32_t c) {
    const auto t0 = std::chrono::steady_clock::now();
    f(px.data, px.count, c);
    benchmark::DoNotOptimize(px.data);
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One way of filling, alone: which of them wins at a size is a property of the machine (the
// caches' sizes above all, and where the C library's memset turns to streaming stores itself), so
// each is shown.
template <size_t w, size_t h, int way>
void BM_Fill(benchmark::State& state) {
    if (way != 0 && !have_stream()) {
        state.SkipWithError("no 32-byte streaming stores on this processor");
        return;
    }
    Pixels px(w * h);
    uint32_t c = 0;
    for (auto _ : state) {
        (way == 0 ? fill_memset : way == 1 ? fill_vector : fill_stream)(px.data, px.count, ++c);
        benchmark::DoNotOptimize(px.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w * h * 4));
}

// The floor: every iteration fills the buffer each way, in turn, and counts the fastest. Each way
// is timed on its second fill in a row, as a repaint finds the caches after the last one (a
// streaming fill leaves none of the buffer in the caches, a plain one leaves what fits), and all
// run at the same moment, so a busy machine slows them alike.
template <size_t w, size_t h>
void BM_FillBaseline(benchmark::State& state) {
    Pixels px(w * h);
    const Fill ways[] = {fill_memset, fill_vector, fill_stream};
    const size_t n_ways = have_stream() ? 3 : 1;
    uint32_t c = 0;
    int64_t won[3] = {};
    for (auto _ : state) {
        double best = 0;
        size_t best_way = 0;
        for (size_t k = 0; k < n_ways; ++k) {
            ways[k](px.data, px.count, ++c);
            const double t = time_fill(ways[k], px, ++c);
            if (k == 0 || t < best) best = t, best_way = k;
        }
        ++won[best_way];
        state.SetIterationTime(best);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w * h * 4));
    // The share of iterations each way was the fastest in.
    const double n = double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["memset_won"] = benchmark::Counter(double(won[0]) / n);
    state.counters["vector_won"] = benchmark::Counter(double(won[1]) / n);
    state.counters["stream_won"] = benchmark::Counter(double(won[2]) / n);
}

#define PM_FILL_SIZE(w, h)                                                                                         \
    BENCHMARK(BM_FillBaseline<w, h>)->Name("BM_FillBaseline/" #w "x" #h)->UseManualTime();                        \
    BENCHMARK(BM_Fill<w, h, 0>)->Name("BM_FillMemset/" #w "x" #h);                                                 \
    BENCHMARK(BM_Fill<w, h, 1>)->Name("BM_FillVector/" #w "x" #h);                                                 \
    BENCHMARK(BM_Fill<w, h, 2>)->Name("BM_FillStream/" #w "x" #h)
PM_FILL_SIZE(300, 200);
PM_FILL_SIZE(1000, 500);
PM_FILL_SIZE(1920, 1080);
PM_FILL_SIZE(2560, 1440);
PM_FILL_SIZE(3840, 2160);
#undef PM_FILL_SIZE

// Answers WM_USER with its own first parameter, which keeps default processing out of the message
// timings.
MRESULT EXPENTRY NullProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) return mp1;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void BM_WinFillRect(benchmark::State& state) {
    pm::test::Desktop desk(1920, 1080);
    WinRegisterClass(desk.hab(), "Null", NullProc, 0, 0);
    HWND w = WinCreateWindow(HWND_DESKTOP, "Null", "", WS_VISIBLE, 0, 0, 1920, 1080, NULLHANDLE, HWND_TOP, 1,
                             nullptr, nullptr);
    // One presentation space serves the whole loop, so getting and releasing it is not timed.
    HPS hps = WinGetPS(w);
    RECTL r{0, 0, 1920, 1080};
    LONG c = 0;
    for (auto _ : state) {
        // Cycles through colours 1 to 8: c = 7 gives 8, and c = 8 gives 1 again.
        WinFillRect(hps, &r, (c++ & 7) + 1);
        benchmark::ClobberMemory();
    }
    WinReleasePS(hps);
    state.SetItemsProcessed(int64_t(state.iterations()) * 1920 * 1080);
}
BENCHMARK(BM_WinFillRect)->Name("BM_WinFillRect/1920x1080");

void BM_SendMsg(benchmark::State& state) {
    pm::test::Desktop desk(64, 64);
    WinRegisterClass(desk.hab(), "Null", NullProc, 0, 0);
    HWND w = WinCreateWindow(HWND_DESKTOP, "Null", "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    uintptr_t i = 0;
    // NullProc hands the counter back, so each send has a different result for DoNotOptimize to
    // keep.
    for (auto _ : state) benchmark::DoNotOptimize(WinSendMsg(w, WM_USER, MPFROMLONG(++i), 0));
}
BENCHMARK(BM_SendMsg);

void BM_PostAndDispatch(benchmark::State& state) {
    pm::test::Desktop desk(64, 64);
    WinRegisterClass(desk.hab(), "Null", NullProc, 0, 0);
    HWND w = WinCreateWindow(HWND_DESKTOP, "Null", "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    QMSG q;
    // Each iteration posts one message and removes one, so the queue does not grow with the
    // iteration count.
    for (auto _ : state) {
        WinPostMsg(w, WM_USER, 0, 0);
        WinPeekMsg(desk.hab(), &q, NULLHANDLE, 0, 0, PM_REMOVE);
        benchmark::DoNotOptimize(WinDispatchMsg(desk.hab(), &q));
    }
}
BENCHMARK(BM_PostAndDispatch);

// WinBeginPaint stores the rectangle to repaint in r and validates the window; without it WM_PAINT
// would keep coming and a pump would not run dry.
MRESULT EXPENTRY PaintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
        WinFillRect(hps, &r, CLR_PALEGRAY);
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Invalidates n sibling windows in one top-level window and pumps until every one is painted
// and the desktop composited; per_window is the time of one window's paint. Side by side (tiles):
// a 40-wide grid of 24 x 16 windows (BM_PaintCycle/100 of the older tables was a 10-wide grid of
// 30 x 20). Overlapping (cascade): 40 x 30 windows 20 x 15 apart, each covering parts of its
// neighbours, so that every visible region is a few rectangles, whatever n is.
template <bool overlap>
void BM_PaintSiblings(benchmark::State& state) {
    const int n = int(state.range(0));
    const int cols = std::min(n, 40), rows = (n + 39) / 40;
    const int dx = overlap ? 20 : 24, dy = overlap ? 15 : 16;
    const int cx = overlap ? 40 : 24, cy = overlap ? 30 : 16;
    pm::test::Desktop desk(1024, 768);
    WinRegisterClass(desk.hab(), "Paint", PaintProc, 0, 0);
    HWND top = WinCreateWindow(HWND_DESKTOP, "Paint", "", WS_VISIBLE, 0, 0, (cols - 1) * dx + cx,
                               (rows - 1) * dy + cy, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    std::vector<HWND> kids;
    for (int i = 0; i < n; ++i)
        kids.push_back(WinCreateWindow(top, "Paint", "", WS_VISIBLE, (i % cols) * dx, (i / cols) * dy, cx, cy, top,
                                       HWND_BOTTOM, ULONG(i), nullptr, nullptr));
    desk.pump();
    desk.frame();
    for (auto _ : state) {
        for (HWND k : kids) WinInvalidateRect(k, nullptr, FALSE);
        desk.pump();
        desk.frame();
    }
    state.counters["per_window"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintSiblings<false>)->Name("BM_PaintCycle")->Arg(10)->Arg(100)->Arg(400)->Arg(1600);
BENCHMARK(BM_PaintSiblings<true>)->Name("BM_PaintCascade")->Arg(10)->Arg(100)->Arg(400)->Arg(1600);

}  // namespace
