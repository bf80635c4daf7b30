// The compositor's scene: which surfaces a host is handed, in what order, with which facts and
// damage; and DesktopImage, which flattens a scene into one desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pm/host/scene.h"
#include "support/desktop.h"

namespace pm::test {
namespace {

// What a host saw of one surface at one present.
struct Seen {
    uint32_t id;
    SurfaceKind kind;
    Rect rect;
    bool visible;
    std::string title;
    std::vector<Rect> damage;
    bool pixels = false;  // the surface has any
};

MRESULT EXPENTRY FillProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
        WinFillRect(hps, &r, CLR_RED);
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct CompositorTest : ::testing::Test {
    Desktop desk{300, 200};
    std::vector<std::vector<Seen>> presents;
    void SetUp() override {
        WinRegisterClass(desk.hab(), "Fill", FillProc, 0, 0);
        desk.on_present([this](const Scene& scene) {
            std::vector<Seen> seen;
            for (const SceneSurface& s : scene.surfaces)
                seen.push_back({s.id, s.kind, s.rect, s.visible, std::string(s.title),
                                std::vector<Rect>(s.damage.begin(), s.damage.end()), s.surface && !s.surface->empty()});
            presents.push_back(std::move(seen));
        });
    }
    const Seen* find(HWND hwnd) const {
        for (const Seen& s : presents.back())
            if (s.id == hwnd) return &s;
        return nullptr;
    }
};

// A top-level window made hidden takes no pixels until it first shows, whichever way it is
// shown; then it is painted whole.
TEST_F(CompositorTest, AHiddenWindowHasNoPixelsUntilItFirstShows) {
    for (bool by_style : {false, true}) {
        SCOPED_TRACE(by_style ? "shown by its style bits" : "shown by WinShowWindow");
        const HWND w = WinCreateWindow(HWND_DESKTOP, "Fill", "", 0, 10, 10, 40, 30, NULLHANDLE, HWND_TOP, 1, nullptr,
                                       nullptr);
        desk.pump();
        desk.frame();
        ASSERT_TRUE(find(w));
        EXPECT_FALSE(find(w)->pixels) << "no pixels while it never showed";
        if (by_style)
            WinSetWindowULong(w, QWL_STYLE, WinQueryWindowULong(w, QWL_STYLE) | WS_VISIBLE);
        else
            WinShowWindow(w, TRUE);
        desk.pump();
        desk.frame();
        ASSERT_TRUE(find(w));
        EXPECT_TRUE(find(w)->pixels);
        EXPECT_EQ(desk.pixel(w, 5, 5), 0xFF0000u) << "painted when it first showed";
        WinDestroyWindow(w);
    }
}

int g_paints = 0;

MRESULT EXPENTRY CountProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) ++g_paints;
    return FillProc(hwnd, msg, mp1, mp2);
}

// Before a top-level window's first paint the host is handed the scene with it (so that a
// display host can make its native window meanwhile), with no damage; once for each window that
// shows for the first time, not again when it shows once more.
TEST_F(CompositorTest, AWindowShowingForTheFirstTimeIsAnnouncedBeforeItsFirstPaint) {
    WinRegisterClass(desk.hab(), "Count", CountProc, 0, 0);
    struct Announced {
        int paints_before;
        std::vector<uint32_t> visible;
        bool damage;
    };
    std::vector<Announced> announced;
    desk.host().set_announce_observer([&](const Scene& scene) {
        Announced a{g_paints, {}, !scene.damage.empty()};
        for (size_t i = 0; i < scene.surfaces.size(); ++i) {
            const SceneSurface& s = scene.surfaces[i];
            a.damage |= !s.damage.empty();
            if (i > 0 && s.visible && s.surface && !s.surface->empty()) a.visible.push_back(s.id);
        }
        announced.push_back(std::move(a));
    });
    g_paints = 0;
    const HWND w = WinCreateWindow(HWND_DESKTOP, "Count", "", 0, 10, 10, 40, 30, NULLHANDLE, HWND_TOP, 1, nullptr,
                                   nullptr);
    desk.pump();
    EXPECT_TRUE(announced.empty()) << "a window that never showed is not announced";
    WinShowWindow(w, TRUE);
    desk.pump();
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].paints_before, 0) << "announced after its paint";
    EXPECT_EQ(announced[0].visible, std::vector<uint32_t>{w});
    EXPECT_FALSE(announced[0].damage) << "an announced scene carries no damage";
    EXPECT_GT(g_paints, 0);
    desk.frame();
    EXPECT_EQ(desk.pixel(w, 5, 5), 0xFF0000u) << "its pixels come with the present";
    WinShowWindow(w, FALSE);
    desk.pump();
    WinShowWindow(w, TRUE);
    desk.pump();
    EXPECT_EQ(announced.size(), 1u) << "shown again, it is known already";
    const int paints = g_paints;
    const HWND other = WinCreateWindow(HWND_DESKTOP, "Count", "", WS_VISIBLE, 60, 10, 40, 30, NULLHANDLE, HWND_TOP, 2,
                                       nullptr, nullptr);
    desk.pump();
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[1].paints_before, paints);
    EXPECT_EQ(announced[1].visible, (std::vector<uint32_t>{w, other}));
    desk.host().set_announce_observer(nullptr);
    WinDestroyWindow(other);
    WinDestroyWindow(w);
}

TEST_F(CompositorTest, TheSceneIsTheDesktopThenItsWindowsFromTheBottomUp) {
    HWND client = NULLHANDLE;
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Fill", "Scene", 0, NULLHANDLE, 0, &client);
    ASSERT_TRUE(frame);
    WinSetWindowPos(frame, HWND_TOP, 10, 20, 150, 100, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    const HWND above = WinCreateWindow(HWND_DESKTOP, "Fill", "", WS_VISIBLE, 100, 50, 60, 40, NULLHANDLE, HWND_TOP,
                                       1, nullptr, nullptr);
    const HWND hidden = WinCreateWindow(HWND_DESKTOP, "Fill", "", 0, 0, 0, 30, 30, NULLHANDLE, HWND_BOTTOM, 2,
                                        nullptr, nullptr);
    desk.pump();
    desk.frame();
    ASSERT_FALSE(presents.empty());
    const std::vector<Seen>& scene = presents.back();
    ASSERT_GE(scene.size(), 4u);
    EXPECT_EQ(scene.front().kind, SurfaceKind::Desktop);
    EXPECT_EQ(scene.front().rect, (Rect{0, 0, 300, 200}));
    // Bottom to top: the hidden window was put at the bottom, the frame came next, then the
    // window made last on top.
    std::vector<uint32_t> order;
    for (size_t i = 1; i < scene.size(); ++i) order.push_back(scene[i].id);
    auto at = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
    EXPECT_LT(at(hidden), at(frame));
    EXPECT_LT(at(frame), at(above));
    EXPECT_EQ(order.back(), above);
    const Seen* f = find(frame);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, SurfaceKind::Frame);
    EXPECT_EQ(f->title, "Scene");
    EXPECT_EQ(f->rect, (Rect{10, 20, 160, 120}));
    EXPECT_TRUE(f->visible);
    EXPECT_FALSE(find(hidden)->visible);
}

TEST_F(CompositorTest, EachSurfaceCarriesWhatWasDrawnOnIt) {
    const HWND a = WinCreateWindow(HWND_DESKTOP, "Fill", "", WS_VISIBLE, 10, 10, 50, 50, NULLHANDLE, HWND_TOP, 1,
                                   nullptr, nullptr);
    const HWND b = WinCreateWindow(HWND_DESKTOP, "Fill", "", WS_VISIBLE, 100, 10, 50, 50, NULLHANDLE, HWND_TOP, 2,
                                   nullptr, nullptr);
    desk.pump();
    desk.frame();
    presents.clear();
    const RECTL r{5, 6, 15, 20};
    WinInvalidateRect(b, &r, FALSE);
    desk.pump();
    desk.frame();
    ASSERT_EQ(presents.size(), 1u);
    ASSERT_TRUE(find(b));
    EXPECT_EQ(find(b)->damage, (std::vector<Rect>{{5, 6, 15, 20}})) << "surface coordinates, the painted area";
    EXPECT_TRUE(find(a)->damage.empty()) << "nothing was drawn on a";
    desk.frame();
    EXPECT_EQ(presents.size(), 1u) << "nothing changed, so nothing is presented";
}

// A window filled with the RGB colour in its first window word.
MRESULT EXPENTRY TintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
        GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(hps, &r, LONG(WinQueryWindowULong(hwnd, 0)));
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A window that nothing covers is drawn straight into the host's image (its surface is a view
// of it); covered, moved, hidden or with the desktop resized it keeps its own pixels.
TEST_F(CompositorTest, AWindowNothingCoversIsDrawnWhereItShowsAndKeepsItsPixels) {
    WinRegisterClass(desk.hab(), "Tint", TintProc, 0, 4);
    auto make = [&](LONG x, LONG y, ULONG rgb, ULONG id) {
        const HWND h = WinCreateWindow(HWND_DESKTOP, "Tint", "", 0, x, y, 100, 80, NULLHANDLE, HWND_TOP, id,
                                       nullptr, nullptr);
        WinSetWindowULong(h, 0, rgb);
        WinShowWindow(h, TRUE);
        return h;
    };
    std::vector<std::pair<uint32_t, bool>> views;  // at each present: each window, a view or not
    desk.on_present([&](const Scene& scene) {
        views.clear();
        for (size_t i = 1; i < scene.surfaces.size(); ++i)
            views.emplace_back(scene.surfaces[i].id, scene.surfaces[i].surface && scene.surfaces[i].surface->is_view());
    });
    auto is_view = [&](HWND h) {
        // Views are made after a present: the next one shows what became of them.
        desk.frame();
        WinInvalidateRect(HWND_DESKTOP, nullptr, FALSE);
        desk.pump();
        desk.frame();
        for (const auto& [id, view] : views)
            if (id == h) return view;
        ADD_FAILURE() << "no such window in the scene";
        return false;
    };
    auto at = [&](int32_t x, int32_t y) { return Rgb(desk.frame().pixel(x, y)); };

    const HWND a = make(10, 10, 0xAA0000, 1);
    desk.pump();
    EXPECT_EQ(at(20, 20), 0xAA0000u);
    EXPECT_TRUE(is_view(a));
    // Drawn on while it is a view: the host shows the new pixels.
    WinSetWindowULong(a, 0, 0xCC0000);
    WinInvalidateRect(a, nullptr, FALSE);
    desk.pump();
    EXPECT_EQ(at(20, 20), 0xCC0000u);

    // Covered in part by a window above it: a keeps its pixels, b shows over them.
    const HWND b = make(60, 40, 0x0000BB, 2);
    desk.pump();
    EXPECT_EQ(at(80, 60), 0x0000BBu);
    EXPECT_EQ(at(20, 20), 0xCC0000u);
    EXPECT_FALSE(is_view(a));
    EXPECT_TRUE(is_view(b));
    // b goes away: what it covered of a is a's again, without a repaint of a.
    WinSetWindowPos(b, NULLHANDLE, 190, 110, 0, 0, SWP_MOVE);
    desk.pump();
    EXPECT_EQ(at(80, 60), 0xCC0000u);
    EXPECT_EQ(at(200, 120), 0x0000BBu);
    EXPECT_TRUE(is_view(a));
    EXPECT_TRUE(is_view(b));

    // A view moved: it shows at its new place, and what it left is the desktop's again.
    const Rgb desktop_colour = at(150, 5);
    WinSetWindowPos(a, NULLHANDLE, 20, 100, 0, 0, SWP_MOVE);
    desk.pump();
    EXPECT_EQ(at(30, 110), 0xCC0000u);
    EXPECT_EQ(at(15, 15), desktop_colour);
    // b moved onto a while both were views: a's pixels under b come back when b leaves.
    WinSetWindowPos(b, NULLHANDLE, 50, 90, 0, 0, SWP_MOVE);
    desk.pump();
    EXPECT_EQ(at(60, 120), 0x0000BBu);
    WinSetWindowPos(b, NULLHANDLE, 190, 10, 0, 0, SWP_MOVE);
    desk.pump();
    EXPECT_EQ(at(60, 120), 0xCC0000u);

    // Hidden and shown again.
    WinShowWindow(a, FALSE);
    desk.pump();
    EXPECT_EQ(at(30, 110), desktop_colour);
    WinShowWindow(a, TRUE);
    desk.pump();
    EXPECT_EQ(at(30, 110), 0xCC0000u);

    // The host's image changes size with the desktop: the views' pixels go with their windows.
    ASSERT_TRUE(is_view(a));
    desk.client().resize_desktop(320, 230);
    desk.pump();
    POINTL p{10, 10};
    WinMapWindowPoints(a, HWND_DESKTOP, &p, 1);
    EXPECT_EQ(at(p.x, p.y), 0xCC0000u);
    p = {10, 10};
    WinMapWindowPoints(b, HWND_DESKTOP, &p, 1);
    EXPECT_EQ(at(p.x, p.y), 0x0000BBu);
    WinDestroyWindow(a);
    WinDestroyWindow(b);
    desk.pump();
    EXPECT_EQ(at(p.x, p.y), desktop_colour);
}

// A window that paints nothing at all.
MRESULT EXPENTRY BlankProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, nullptr));
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The pixels of a window that went are never seen again: a window made after it (which may be
// given the block the other one had) is black wherever it has not drawn.
TEST_F(CompositorTest, ANewWindowShowsNothingOfOneThatWent) {
    WinRegisterClass(desk.hab(), "Tint", TintProc, 0, 4);
    WinRegisterClass(desk.hab(), "Blank", BlankProc, 0, 0);
    auto at = [&](int32_t x, int32_t y) { return Rgb(desk.frame().pixel(x, y)); };
    for (const SIZEL size : {SIZEL{100, 80}, SIZEL{90, 70}, SIZEL{120, 90}}) {
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        const HWND red = WinCreateWindow(HWND_DESKTOP, "Tint", "", 0, 10, 10, 100, 80, NULLHANDLE, HWND_TOP, 1,
                                         nullptr, nullptr);
        WinSetWindowULong(red, 0, 0xEE0000);
        WinShowWindow(red, TRUE);
        desk.pump();
        ASSERT_EQ(at(20, 20), 0xEE0000u);
        WinDestroyWindow(red);
        const HWND blank = WinCreateWindow(HWND_DESKTOP, "Blank", "", WS_VISIBLE, 10, 10, size.cx, size.cy,
                                           NULLHANDLE, HWND_TOP, 2, nullptr, nullptr);
        desk.pump();
        for (const POINTL p : {POINTL{10, 10}, POINTL{20, 20}, POINTL{60, 50}, POINTL{10 + size.cx - 1, 10 + size.cy - 1}})
            EXPECT_EQ(at(p.x, p.y), 0x000000u) << p.x << "," << p.y;
        WinDestroyWindow(blank);
        desk.pump();
    }
}

// Flattening: a hand-made scene of a desktop and three windows.
TEST(DesktopImageTest, EachPixelComesFromTheTopmostVisibleSurface) {
    Surface desktop(8, 6, 0xD);
    Surface low(4, 4, 0x1), high(3, 3, 0x2), gone(8, 6, 0x3);
    Scene scene;
    scene.width = 8;
    scene.height = 6;
    auto add = [&](const Surface& s, Rect rect, Point origin, bool visible) {
        SceneSurface e;
        e.rect = rect;
        e.surface = &s;
        e.surface_origin = origin;
        e.visible = visible;
        scene.surfaces.push_back(e);
    };
    add(desktop, {0, 0, 8, 6}, {0, 0}, true);
    add(low, {1, 1, 5, 5}, {0, 0}, true);
    // Reaches past the desktop's left edge: its surface keeps columns 1 and 2 of the window.
    add(high, {-1, 0, 3, 3}, {-1, 0}, true);
    add(gone, {0, 0, 8, 6}, {0, 0}, false);
    scene.damage = {{0, 0, 8, 6}};
    DesktopImage image;
    image.apply(scene);
    const char* want[] = {
        // top row first
        "DDDDDDDD",
        "D1111DDD",
        "D1111DDD",
        "22211DDD",
        "22211DDD",
        "222DDDDD",
    };
    std::string got;
    for (int y = 5; y >= 0; --y) {
        for (int x = 0; x < 8; ++x) got += "0123456789ABCDEF"[image.surface().pixel(x, y) & 0xF];
        got += '\n';
    }
    std::string expect;
    for (const char* row : want) expect += std::string(row) + '\n';
    EXPECT_EQ(got, expect);

    // Only damaged pixels are composed again.
    low.fill(low.bounds(), 0x5);
    scene.damage = {{3, 3, 4, 4}};
    image.apply(scene);
    EXPECT_EQ(Rgb(image.surface().pixel(3, 3)), 0x5u);
    EXPECT_EQ(Rgb(image.surface().pixel(4, 4)), 0x1u);
}

// A host's own image: top-down rows with room to spare at the end of each, as a window's
// framebuffer has; the scene is composed into it with the rows flipped and the spare bytes left.
TEST(DesktopImageTest, ComposesStraightIntoTopDownRows) {
    Surface desktop(8, 6, 0xD);
    Surface win(4, 3, 0x1);
    win.set_pixel(0, 0, 0x7);  // the window's bottom-left pixel
    Scene scene;
    scene.width = 8;
    scene.height = 6;
    SceneSurface d;
    d.rect = {0, 0, 8, 6};
    d.surface = &desktop;
    d.visible = true;
    scene.surfaces.push_back(d);
    SceneSurface w;
    w.rect = {2, 1, 6, 4};
    w.surface = &win;
    w.visible = true;
    scene.surfaces.push_back(w);
    constexpr int kPitch = 10;  // pixels per row in memory
    std::vector<uint32_t> rows(size_t(kPitch) * 6, 0xEEEEEEEE);
    const PixelRows dst{reinterpret_cast<uint8_t*>(rows.data()), kPitch * 4, 8, 6, true};
    compose_scene(scene, {0, 0, 8, 6}, dst);
    const char* want[] = {"DDDDDDDD", "DDDDDDDD", "DD1111DD", "DD1111DD", "DD7111DD", "DDDDDDDD"};  // top row first
    for (int r = 0; r < 6; ++r) {
        std::string got;
        for (int x = 0; x < 8; ++x) got += "0123456789ABCDEF"[rows[size_t(r * kPitch + x)] & 0xF];
        EXPECT_EQ(got, want[r]) << "memory row " << r;
        EXPECT_EQ(rows[size_t(r * kPitch + 8)], 0xEEEEEEEEu) << "the spare pixels of row " << r;
        EXPECT_EQ(rows[size_t(r * kPitch + 9)], 0xEEEEEEEEu);
    }
    // Damage inside the window alone, and damage that straddles its edge.
    win.fill(win.bounds(), 0x2);
    compose_scene(scene, {3, 2, 5, 3}, dst);
    EXPECT_EQ(rows[size_t(3 * kPitch + 3)], 0x2u);
    EXPECT_EQ(rows[size_t(3 * kPitch + 2)], 0x1u) << "outside the damage";
    desktop.fill(desktop.bounds(), 0xC);
    compose_scene(scene, {0, 3, 8, 4}, dst);
    EXPECT_EQ(rows[size_t(2 * kPitch + 1)], 0xCu);
    EXPECT_EQ(rows[size_t(2 * kPitch + 2)], 0x2u);
    EXPECT_EQ(rows[size_t(2 * kPitch + 6)], 0xCu);
}

// Rows for a display that reads pixels most significant byte first: each pixel composed is the
// same pixel with its bytes the other way round, in small areas and in large ones (which are
// copied another way), and nothing outside the area is written.
TEST(DesktopImageTest, SwappedRowsTakeEachPixelWithItsBytesTheOtherWayRound) {
    Surface desktop(700, 500);
    for (int32_t y = 0; y < 500; ++y)
        for (int32_t x = 0; x < 700; ++x) desktop.set_pixel(x, y, uint32_t(x * 7919 + y * 104729) & 0xFFFFFF);
    Surface win(300, 200, 0x123456);
    Scene scene;
    scene.width = 700;
    scene.height = 500;
    SceneSurface d;
    d.rect = {0, 0, 700, 500};
    d.surface = &desktop;
    d.visible = true;
    scene.surfaces.push_back(d);
    SceneSurface w;
    w.rect = {100, 50, 400, 250};
    w.surface = &win;
    w.visible = true;
    scene.surfaces.push_back(w);
    for (const Rect r : {Rect{0, 0, 700, 500}, Rect{150, 100, 170, 110}, Rect{90, 40, 110, 60}}) {
        std::vector<uint32_t> plain(700 * 500, 0xEEEEEEEE), swapped(700 * 500, 0xEEEEEEEE);
        compose_scene(scene, r, {reinterpret_cast<uint8_t*>(plain.data()), 700 * 4, 700, 500, true});
        compose_scene(scene, r, {reinterpret_cast<uint8_t*>(swapped.data()), 700 * 4, 700, 500, true, true});
        int bad = 0;
        for (size_t i = 0; i < plain.size(); ++i)
            bad += swapped[i] != (plain[i] == 0xEEEEEEEE ? 0xEEEEEEEE : __builtin_bswap32(plain[i]));
        EXPECT_EQ(bad, 0) << r.x0 << "," << r.y0 << " " << r.width() << "x" << r.height();
        if (r.contains(Point{250, 150})) {
            EXPECT_EQ(swapped[size_t(499 - 150) * 700 + 250], 0x56341200u) << "the window";
        }
    }
}

// Large areas are copied with streaming stores: the same pixels, every start and width.
TEST(DesktopImageTest, LargeCopiesGiveTheSamePixels) {
    Surface src(700, 500);
    for (int32_t y = 0; y < 500; ++y)
        for (int32_t x = 0; x < 700; ++x) src.set_pixel(x, y, uint32_t(x * 7919 + y * 104729) & 0xFFFFFF);
    // Rows read at once are written through the cache instead, with the same pixels.
    for (const bool read_at_once : {false, true}) {
        for (const Rect r : {Rect{0, 0, 700, 500}, Rect{1, 3, 600, 490}, Rect{3, 0, 590, 500}}) {
            Surface dst(720, 520, 0x123456);
            PixelRows rows = PixelRows::of(dst);
            rows.read_at_once = read_at_once;
            copy_rows(src, r, 5, 7, rows);
            int bad = 0;
            for (int32_t y = 0; y < 520; ++y)
                for (int32_t x = 0; x < 720; ++x) {
                    const bool in = r.contains(Point{x - 5, y - 7});
                    bad += dst.pixel(x, y) != (in ? src.pixel(x - 5, y - 7) : 0x123456u);
                }
            EXPECT_EQ(bad, 0) << r.x0 << "," << r.y0 << " " << r.width() << "x" << r.height() << " read at once "
                              << read_at_once;
        }
    }
}

}  // namespace
}  // namespace pm::test
