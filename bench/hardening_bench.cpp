// The whole program's repaint, click and start-up costs, against BM_FillBaseline (pm_bench.cpp)
// of the same size:
//
//   BM_PaintClient/WxH           the client of W x H invalidated with its ten buttons and
//                                repainted, until the queue is idle; aim within 1.5x of
//                                BM_FillBaseline/WxH at 1920x1080
//   BM_PaintClientShown/WxH      the same and the desktop composited, as the host shows it
//   BM_ClickRoundTrip            press and release on red ">", until every repaint it causes is
//                                done and shown; aim under 30x BM_FillBaseline/300x200
//   BM_ShrinkGrow                the Shrink and Grow commands in turn: the frame sized, the
//                                ten buttons laid out again and repainted, until it is shown
//   BM_StartupHeadless           WinInitialize to the program's first complete frame
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "buttons.h"
#include "hsapp.h"
#include "pm/host/headless/headless.h"
#include "pm/win/testing.h"
#include "support/desktop.h"

namespace {

// The main window with a client of exactly cx x cy, on a desktop with room for it.
struct SizedProgram {
    SizedProgram(LONG cx, LONG cy) : desk(cx + 128, cy + 200) {
        frame = CreateHueSamplerWindow(desk.hab(), &client);
        desk.pump();
        RECTL rcl{32, 64, 32 + cx, 64 + cy};
        WinCalcFrameRect(frame, &rcl, FALSE);
        WinSetWindowPos(frame, NULLHANDLE, rcl.xLeft, rcl.yBottom, rcl.xRight - rcl.xLeft, rcl.yTop - rcl.yBottom,
                        SWP_MOVE | SWP_SIZE);
        desk.pump();
        desk.frame();
        SWP swp{};
        WinQueryWindowPos(client, &swp);
        ok = frame && swp.cx == cx && swp.cy == cy;
    }
    ~SizedProgram() {
        if (frame) WinDestroyWindow(frame);
    }

    pm::test::Desktop desk;
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    bool ok = false;
};

template <LONG cx, LONG cy, bool shown>
void BM_PaintClient(benchmark::State& state) {
    SizedProgram p(cx, cy);
    if (!p.ok) {
        state.SkipWithError("the client cannot be given that size");
        return;
    }
    for (auto _ : state) {
        WinInvalidateRect(p.client, nullptr, TRUE);
        p.desk.pump();
        if (shown) benchmark::DoNotOptimize(p.desk.frame().pixel(40, 70));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * cx * cy);
}
BENCHMARK(BM_PaintClient<300, 200, false>)->Name("BM_PaintClient/300x200");
BENCHMARK(BM_PaintClient<1920, 1080, false>)->Name("BM_PaintClient/1920x1080");
BENCHMARK(BM_PaintClient<2560, 1440, false>)->Name("BM_PaintClient/2560x1440");
BENCHMARK(BM_PaintClient<3840, 2160, false>)->Name("BM_PaintClient/3840x2160");
BENCHMARK(BM_PaintClient<300, 200, true>)->Name("BM_PaintClientShown/300x200");
BENCHMARK(BM_PaintClient<1920, 1080, true>)->Name("BM_PaintClientShown/1920x1080");
BENCHMARK(BM_PaintClient<3840, 2160, true>)->Name("BM_PaintClientShown/3840x2160");

void BM_ClickRoundTrip(benchmark::State& state) {
    SizedProgram p(300, 200);
    if (!p.ok) {
        state.SkipWithError("the client cannot be given its size");
        return;
    }
    const HWND up = WinWindowFromID(p.client, IDB_REDUP);
    RECTL rcl;
    WinQueryWindowRect(up, &rcl);
    POINTL at{rcl.xRight / 2, rcl.yTop / 2};
    WinMapWindowPoints(up, HWND_DESKTOP, &at, 1);
    const ULONG start = rgbCurrent;
    int64_t clicks = 0;
    for (auto _ : state) {
        if (((rgbCurrent >> 16) & 0xFF) == 0xFF) {
            // Red is at the top and its ">" disabled: back down, untimed, as "<" would take it.
            state.PauseTiming();
            while (((rgbCurrent >> 16) & 0xFF) > ((start >> 16) & 0xFF))
                WinSendMsg(p.client, WM_COMMAND, MPFROMSHORT(IDB_REDDOWN), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
            p.desk.pump();
            p.desk.frame();
            state.ResumeTiming();
        }
        const ULONG before = rgbCurrent;
        p.desk.click(at.x, at.y);
        benchmark::DoNotOptimize(p.desk.frame().pixel(at.x, at.y));
        if (rgbCurrent == before) {
            state.SkipWithError("a click on red \">\" did not step the colour");
            break;
        }
        ++clicks;
    }
    state.counters["clicks"] = double(clicks);
}
BENCHMARK(BM_ClickRoundTrip);

void BM_ShrinkGrow(benchmark::State& state) {
    SizedProgram p(300, 200);
    if (!p.ok) {
        state.SkipWithError("the client cannot be given its size");
        return;
    }
    SWP home{};
    WinQueryWindowPos(p.frame, &home);
    bool shrink = true;
    for (auto _ : state) {
        WinSendMsg(p.client, WM_COMMAND, MPFROMSHORT(shrink ? IDB_SHRINK : IDB_GROW),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        p.desk.pump();
        benchmark::DoNotOptimize(p.desk.frame().pixel(40, 70));
        shrink = !shrink;
        if (shrink) {
            // Grow after shrink need not come back to the pixel: back to where it started, untimed.
            state.PauseTiming();
            WinSetWindowPos(p.frame, NULLHANDLE, home.x, home.y, home.cx, home.cy, SWP_MOVE | SWP_SIZE);
            p.desk.pump();
            p.desk.frame();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ShrinkGrow);

void BM_StartupHeadless(benchmark::State& state) {
    setenv("PM_HOST", "headless", 1);
    setenv("PM_DESKTOP", "1024x768", 1);
    if (pm::testing::has_world()) pm::testing::end_world();
    for (auto _ : state) {
        const HAB hab = WinInitialize(0);
        const HMQ hmq = WinCreateMsgQueue(hab, 0);
        HWND client = NULLHANDLE;
        const HWND frame = CreateHueSamplerWindow(hab, &client);
        QMSG qmsg;
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
        pm::testing::client().present_now();
        benchmark::DoNotOptimize(static_cast<pm::HeadlessHost&>(pm::testing::host()).desktop().pixel(512, 400));
        state.PauseTiming();
        if (!frame) state.SkipWithError("the program did not start");
        WinDestroyWindow(frame);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupHeadless)->Unit(benchmark::kMillisecond);

// The whole program started as a process of its own and ended after its first frame, headless
// (a script of one "quit"): the loader and the libraries, fontconfig's set-up and the system
// font's look-up, everything that BM_StartupHeadless finds done already in this process.
void BM_StartupProcess(benchmark::State& state) {
    char dir[] = "/tmp/pm-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string script = std::string(dir) + "/quit.pmscript";
    if (FILE* f = std::fopen(script.c_str(), "w")) {
        std::fputs("quit\n", f);
        std::fclose(f);
    }
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PM_", 3) != 0) env_strings.emplace_back(*e);
    env_strings.push_back("PM_HOST=headless");
    env_strings.push_back("PM_SCRIPT=" + script);
    std::vector<char*> envp;
    for (std::string& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    char prog[] = PM_HUESAMPLER_PATH;
    char* argv[] = {prog, nullptr};
    for (auto _ : state) {
        pid_t pid = -1;
        int status = 0;
        if (posix_spawn(&pid, prog, nullptr, nullptr, argv, envp.data()) != 0 || waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not start and end cleanly");
            break;
        }
    }
    std::remove(script.c_str());
    rmdir(dir);
}
BENCHMARK(BM_StartupProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
