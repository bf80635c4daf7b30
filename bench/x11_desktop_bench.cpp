// The X11 and SDL hosts' repaint in desktop mode, on the X server of $DISPLAY (an Xvfb of one's
// own: Xvfb -displayfd 3 ... 3>file, then DISPLAY=:N build/bin/pm_bench --benchmark_filter=Desktop):
//
//   BM_X11DesktopPresent/full     the whole 1024x768 desktop damaged (a frame over the desktop)
//                                 and presented: composed into the window's image and put, until
//                                 the server has read it
//   BM_X11DesktopPresent/window   a 300x200 rectangle inside the frame, as a click's repaint is
//   BM_SdlDesktopPresent/...      the same through the SDL host (SDL's X11 window surface)
//
// Without a display each is skipped with a message.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "pm/base/surface.h"
#include "pm/host/host.h"
#include "pm/host/scene.h"
#include "pm/host/settings.h"

namespace {

template <pm::HostSettings::Kind kind, bool full>
void BM_DesktopPresent(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display (set DISPLAY to an Xvfb of one's own)");
        return;
    }
    pm::HostSettings settings;
    settings.host = kind;
    settings.width = 1024;
    settings.height = 768;
    settings.scale = 1;
    settings.desktop_mode = true;
    settings.display = settings.x_display = true;
    std::string error;
    const std::unique_ptr<pm::Host> host = pm::make_host(settings, error);
    if (!host) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int32_t w = host->width(), h = host->height();
    pm::Surface desktop(w, h, 0x008080);
    pm::Surface frame(640, 480, 0xC0C0C0);
    for (int32_t y = 0; y < 480; y += 2) frame.fill({0, y, 640, y + 1}, 0x1F3F7F);
    pm::Scene scene;
    scene.width = w;
    scene.height = h;
    pm::SceneSurface d;
    d.id = 1;
    d.rect = {0, 0, w, h};
    d.surface = &desktop;
    d.visible = true;
    d.kind = pm::SurfaceKind::Desktop;
    pm::SceneSurface f;
    f.id = 2;
    f.rect = {100, 120, 740, 600};
    f.surface = &frame;
    f.visible = true;
    f.kind = pm::SurfaceKind::Frame;
    scene.surfaces = {d, f};
    const pm::Rect damage = full ? pm::Rect{0, 0, w, h} : pm::Rect{200, 200, 500, 400};
    scene.damage = {damage};
    for (auto _ : state) host->present(scene);
    state.SetItemsProcessed(state.iterations() * int64_t(damage.width()) * damage.height());
}

using Kind = pm::HostSettings::Kind;
BENCHMARK(BM_DesktopPresent<Kind::X11, true>)->Name("BM_X11DesktopPresent/full");
BENCHMARK(BM_DesktopPresent<Kind::X11, false>)->Name("BM_X11DesktopPresent/window");
BENCHMARK(BM_DesktopPresent<Kind::Sdl, true>)->Name("BM_SdlDesktopPresent/full");
BENCHMARK(BM_DesktopPresent<Kind::Sdl, false>)->Name("BM_SdlDesktopPresent/window");

}  // namespace
