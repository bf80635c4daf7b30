// Window-manager benchmarks. BM_FillBaseline is the physical limit of a repaint (a plain fill of
// every pixel once); later benchmarks are compared with it by name.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "support/desktop.h"
#include "pm/win/testing.h"

namespace {

// The size is a template parameter, so each registered size is its own instantiation and its
// buffer is allocated before timing starts.
template <size_t w, size_t h>
void BM_FillBaseline(benchmark::State& state) {
    std::vector<uint32_t> pixels(w * h);
    uint32_t c = 0;
    for (auto _ : state) {
        // The colour changes with each pass so that no fill repeats the previous one. The two
        // calls below make the compiler treat the pixels as read, or it could drop the stores.
        std::fill_n(pixels.data(), pixels.size(), ++c);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    // Items are pixels, 60,000 per iteration at 300x200, so rates compare across sizes.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(w * h));
}
BENCHMARK(BM_FillBaseline<300, 200>)->Name("BM_FillBaseline/300x200");
BENCHMARK(BM_FillBaseline<1000, 500>)->Name("BM_FillBaseline/1000x500");
BENCHMARK(BM_FillBaseline<1920, 1080>)->Name("BM_FillBaseline/1920x1080");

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

// Invalidates n sibling windows (a 10-wide grid of 30x20 windows in one top-level window) and
// pumps until every one is painted and the desktop composited.
void BM_PaintCycle(benchmark::State& state) {
    const int n = int(state.range(0));
    pm::test::Desktop desk(1024, 768);
    WinRegisterClass(desk.hab(), "Paint", PaintProc, 0, 0);
    // The height rounds up to whole rows: n = 100 gives 10 rows, 200 pixels, and n = 101 would
    // give 11. Child 37 lands at x = 210, y = 60.
    HWND top = WinCreateWindow(HWND_DESKTOP, "Paint", "", WS_VISIBLE, 0, 0, 300, 20 * ((n + 9) / 10), NULLHANDLE,
                               HWND_TOP, 1, nullptr, nullptr);
    std::vector<HWND> kids;
    for (int i = 0; i < n; ++i)
        kids.push_back(WinCreateWindow(top, "Paint", "", WS_VISIBLE, (i % 10) * 30, (i / 10) * 20, 30, 20, top,
                                       HWND_BOTTOM, ULONG(i), nullptr, nullptr));
    // Gets the paints caused by creation done before timing starts.
    desk.pump();
    for (auto _ : state) {
        // All the windows are invalidated before the one pump, so it finds n paints pending
        // together. The reported time covers all n, not one window.
        for (HWND k : kids) WinInvalidateRect(k, nullptr, FALSE);
        desk.pump();
        desk.frame();
    }
}
BENCHMARK(BM_PaintCycle)->Arg(100);

}  // namespace
