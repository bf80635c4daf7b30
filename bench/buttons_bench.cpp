// GradButton painting: one whole WM_PAINT of one text button (background fill, a gradient row
// per pixel row, the outline and the label), through the window manager's paint cycle. The
// 1000x500 case is meant to be read against BM_FillBaseline/1000x500, one plain fill of the same
// area: the paint writes almost every pixel once (the rows, and the background beside the rounded
// ends), and the outline and the label over them.
#include <benchmark/benchmark.h>

#include "buttons.h"
#include "support/desktop.h"

namespace {

MRESULT EXPENTRY HolderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void BM_PaintButton(benchmark::State& state, LONG cx, LONG cy) {
    pm::test::Desktop desk(1024, 768);
    RegisterShadedButtonClass();
    WinRegisterClass(desk.hab(), "Holder", HolderProc, 0, 0);
    HWND hwndTop = WinCreateWindow(HWND_DESKTOP, "Holder", "", WS_VISIBLE, 0, 0, cx, cy, NULLHANDLE, HWND_TOP, 1,
                                   nullptr, nullptr);
    HWND hwnd = WinCreateWindow(hwndTop, WC_GRADBUTTON, "About", WS_VISIBLE | GBS_ROUNDLEFT | GBS_ROUNDRIGHT, 0, 0,
                                cx, cy, hwndTop, HWND_TOP, 9, nullptr, nullptr);
    if (!hwnd) {
        state.SkipWithError("cannot create the button");
        return;
    }
    WinSendMsg(hwnd, GBM_SETCOLOR, MPFROMLONG(0x8080FF), 0);
    desk.pump();
    for (auto _ : state) {
        WinInvalidateRect(hwnd, nullptr, FALSE);
        desk.pump();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * cx * cy);
}
BENCHMARK_CAPTURE(BM_PaintButton, 72x20, 72, 20)->Name("BM_PaintButton/72x20");
BENCHMARK_CAPTURE(BM_PaintButton, 100x36, 100, 36)->Name("BM_PaintButton/100x36");
BENCHMARK_CAPTURE(BM_PaintButton, 1000x500, 1000, 500)->Name("BM_PaintButton/1000x500");

}  // namespace
