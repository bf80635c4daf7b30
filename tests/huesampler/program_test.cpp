// The built program itself, run in the headless host with a script: what it shows, how its
// About dialog opens and closes, and how it ends.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "huesampler/hsapp.h"
#include "program.h"
#include "support/desktop.h"
#include "support/reference.h"

namespace {

using hstest::DumpedWindow;

const DumpedWindow* client_of(const std::vector<DumpedWindow>& ws) {
    for (const DumpedWindow& w : ws)
        if (w.cls == "HueSampler") return &w;
    return nullptr;
}

bool contains(const RECTL& outer, const RECTL& inner) {
    return outer.xLeft <= inner.xLeft && outer.yBottom <= inner.yBottom &&
           inner.xRight <= outer.xRight && inner.yTop <= outer.yTop;
}

// The frame: the smallest other window around the client.
const DumpedWindow* frame_of(const std::vector<DumpedWindow>& ws) {
    const DumpedWindow* client = client_of(ws);
    const DumpedWindow* best = nullptr;
    if (!client) return nullptr;
    for (const DumpedWindow& w : ws) {
        if (&w == client || !contains(w.rect, client->rect)) continue;
        if (!best || int64_t(w.cx()) * w.cy() < int64_t(best->cx()) * best->cy()) best = &w;
    }
    return best;
}

// Dialog items without an id of their own have id -1, 0xFFFF as an unsigned 16-bit id.
bool no_id(const DumpedWindow& w) { return w.id == 0xFFFF || w.id == -1; }

std::string at(POINTL p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// The window lines of the ten buttons of the client, by id; null where one is missing. The
// pointers point into ws.
std::vector<const DumpedWindow*> buttons_of(const std::vector<DumpedWindow>& ws) {
    std::vector<const DumpedWindow*> b(10, nullptr);
    const DumpedWindow* client = client_of(ws);
    for (const DumpedWindow& w : ws)
        if (client && w.cls == "GradButton" && w.id >= 0 && w.id < 10 && b[w.id] == nullptr &&
            contains(client->rect, w.rect))
            b[w.id] = &w;
    return b;
}

TEST(Program, StartsWithItsTenButtonsAndLooksAsInTheReference) {
    const std::string dir = hstest::work_dir("start");
    hstest::Run run = hstest::run_program(dir, {"dump start.txt", "shot start.png", "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");

    std::vector<DumpedWindow> ws = hstest::read_dump(dir + "/start.txt");
    ASSERT_NE(client_of(ws), nullptr) << "no client window in the dump";
    struct {
        ULONG style;
        const char* text;
    } const want[10] = {
        {0x80000024, "100"}, {0x80000021, "101"}, {0x80000040, "Red: 204 Green: 204 Blue: 204"},
        {0x80000004, "<"},   {0x80000001, ">"},   {0x80000004, "<"},
        {0x80000001, ">"},   {0x80000004, "<"},   {0x80000001, ">"},
        {0x8000000A, "About"},
    };
    std::vector<const DumpedWindow*> b = buttons_of(ws);
    for (int id = 0; id < 10; ++id) {
        SCOPED_TRACE(::testing::Message() << "button " << id);
        ASSERT_NE(b[id], nullptr);
        EXPECT_EQ(b[id]->style, want[id].style);
        // The dump shows the text the window system keeps, which for a GradButton is its
        // creation text; the status bar's real text is checked in the picture.
        if (id != IDB_STATUS) {
            EXPECT_EQ(b[id]->text, want[id].text);
        }
        EXPECT_TRUE(b[id]->enabled);
        EXPECT_TRUE(b[id]->visible);
    }

    // The program as it shows on the desktop, cut out at its frame, is the reference picture.
    const DumpedWindow* frame = frame_of(ws);
    ASSERT_NE(frame, nullptr);
    pm::Surface shot;
    ASSERT_TRUE(pm::test::read_png(dir + "/start.png", shot));
    pm::Surface image = pm::test::crop(
        shot, {frame->rect.xLeft, frame->rect.yBottom, frame->rect.xRight, frame->rect.yTop});
    EXPECT_TRUE(pm::test::matches_reference(image, "huesampler_start"));
}

// One user action, as a script line for the program and as input to an in-process desktop.
struct Action {
    enum { Click, Space } kind;
    POINTL at;
};

std::vector<std::string> script_of(const std::vector<Action>& actions) {
    std::vector<std::string> lines;
    for (const Action& a : actions)
        lines.push_back(a.kind == Action::Click ? "click " + at(a.at) : "key space");
    return lines;
}

// The same actions on the program started in this process; returns its client, cut out of the
// desktop at rcl, and the status text.
pm::Surface in_process(const std::vector<Action>& actions, const RECTL& rcl, std::string& status) {
    pm::test::Desktop d;
    HWND hwndClient = NULLHANDLE;
    HWND hwndMain = CreateHueSamplerWindow(d.hab(), &hwndClient);
    d.pump();
    for (const Action& a : actions) {
        if (a.kind == Action::Click) {
            d.click(a.at.x, a.at.y);
        } else {
            d.key_down(VK_SPACE, ' ');
            d.key_up(VK_SPACE, ' ');
            d.pump();
            d.advance(1000);
        }
    }
    char sz[64] = {};
    WinQueryWindowText(WinWindowFromID(hwndClient, IDB_STATUS), sizeof sz, sz);
    status = sz;
    pm::Surface image = pm::test::crop(d.frame(), {rcl.xLeft, rcl.yBottom, rcl.xRight, rcl.yTop});
    WinDestroyWindow(hwndMain);
    return image;
}

pm::Surface cut(const std::string& png, const RECTL& rcl) {
    pm::Surface shot;
    EXPECT_TRUE(pm::test::read_png(png, shot)) << png;
    return pm::test::crop(shot, {rcl.xLeft, rcl.yBottom, rcl.xRight, rcl.yTop});
}

// How many pixels differ; every pixel when the sizes differ.
long differing(const pm::Surface& a, const pm::Surface& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return long(std::max(a.width() * a.height(), b.width() * b.height())) + 1;
    long n = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Where the program's windows are at start: a first run that only looks.
std::vector<DumpedWindow> start_dump(const std::string& dir) {
    hstest::Run run = hstest::run_program(dir, {"dump start.txt", "shot start.png", "quit"});
    EXPECT_EQ(run.status, 0) << run.output;
    return hstest::read_dump(dir + "/start.txt");
}

TEST(Program, StepsTheColourFromRealClicksAndKeys) {
    const std::string dir = hstest::work_dir("steps");
    std::vector<DumpedWindow> start = start_dump(dir);
    std::vector<const DumpedWindow*> b = buttons_of(start);
    for (const DumpedWindow* w : b) ASSERT_NE(w, nullptr);
    const DumpedWindow* client = client_of(start);

    // Three clicks on red ">", the space bar on it (it has the focus), two clicks on green "<"
    // and one on the status bar.
    const std::vector<Action> actions = {
        {Action::Click, b[4]->centre()}, {Action::Click, b[4]->centre()},
        {Action::Click, b[4]->centre()}, {Action::Space, {}},
        {Action::Click, b[5]->centre()}, {Action::Click, b[5]->centre()},
        {Action::Click, b[2]->centre()},
    };
    std::vector<std::string> script = script_of(actions);
    script.insert(script.end(), {"shot after.png", "dump after.txt", "quit"});
    hstest::Run run = hstest::run_program(dir, script);
    ASSERT_EQ(run.status, 0) << run.output;

    // Nothing moved.
    const std::vector<DumpedWindow> after = hstest::read_dump(dir + "/after.txt");
    std::vector<const DumpedWindow*> a = buttons_of(after);
    for (int id = 0; id < 10; ++id) {
        ASSERT_NE(a[id], nullptr);
        EXPECT_EQ(a[id]->rect.xLeft, b[id]->rect.xLeft) << "button " << id;
        EXPECT_EQ(a[id]->rect.yBottom, b[id]->rect.yBottom) << "button " << id;
    }

    // The program shows exactly what the same input gives in process, where the status bar
    // can be asked for its text; and that is not what it showed at start.
    std::string status;
    pm::Surface want = in_process(actions, client->rect, status);
    EXPECT_EQ(status, "Red: 208 Green: 202 Blue: 204");
    pm::Surface got = cut(dir + "/after.png", client->rect);
    EXPECT_EQ(differing(got, want), 0);
    EXPECT_GT(differing(got, cut(dir + "/start.png", client->rect)), 0);
}

TEST(Program, AboutOpensTheDialogAndOkOrTheSpaceBarCloseIt) {
    const std::string dir = hstest::work_dir("about");
    std::vector<DumpedWindow> start = start_dump(dir);
    std::vector<const DumpedWindow*> b = buttons_of(start);
    ASSERT_NE(b[9], nullptr);
    const DumpedWindow* client = client_of(start);
    const std::string about = at(b[9]->centre());

    // Open it and look; the end of the script then closes everything.
    hstest::Run open = hstest::run_program(dir, {"click " + about, "dump open.txt"});
    EXPECT_EQ(open.status, 0) << open.output;
    std::vector<DumpedWindow> ws = hstest::read_dump(dir + "/open.txt");
    const DumpedWindow* ok = hstest::find(ws, "GradButton", 1, "OK");
    ASSERT_NE(ok, nullptr) << "no OK button: the dialog did not open";
    EXPECT_EQ(ok->style, 0x8003000Au);
    for (const char* t : {"HueSampler", "Test for Shaded Buttons"}) {
        bool found = false;
        for (const DumpedWindow& w : ws) found = found || (w.text == t && no_id(w));
        EXPECT_TRUE(found) << "no static \"" << t << "\"";
    }
    int icons = 0;
    for (const DumpedWindow& w : ws) icons += no_id(w) && (w.style & 0xFFFF) == 3;
    EXPECT_EQ(icons, 2);

    // OK closes it; About again and the space bar close it too.
    hstest::Run run = hstest::run_program(
        dir, {"click " + about, "click " + at(ok->centre()), "dump closed1.txt", "shot closed1.png",
              "click " + about, "dump open2.txt", "key space", "dump closed2.txt",
              "shot closed2.png", "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(hstest::find(hstest::read_dump(dir + "/open2.txt"), "GradButton", 1, "OK"), nullptr);
    const pm::Surface before = cut(dir + "/start.png", client->rect);
    for (const char* name : {"closed1", "closed2"}) {
        SCOPED_TRACE(name);
        std::vector<DumpedWindow> cw = hstest::read_dump(dir + "/" + name + ".txt");
        ASSERT_FALSE(cw.empty());
        EXPECT_EQ(hstest::find(cw, "GradButton", 1, "OK"), nullptr) << "the dialog is still up";
        // The main window is where it was and shows just what it showed before.
        const DumpedWindow *f0 = frame_of(start), *f1 = frame_of(cw);
        ASSERT_TRUE(f0 && f1);
        EXPECT_EQ(f0->rect.xLeft, f1->rect.xLeft);
        EXPECT_EQ(f0->rect.yBottom, f1->rect.yBottom);
        EXPECT_EQ(f0->rect.xRight, f1->rect.xRight);
        EXPECT_EQ(f0->rect.yTop, f1->rect.yTop);
        EXPECT_EQ(differing(cut(dir + "/" + name + ".png", client->rect), before), 0);
    }
}

TEST(Program, CloseFromTheSystemMenuEndsItBeforeTheNextLine) {
    const std::string dir = hstest::work_dir("close");
    std::vector<DumpedWindow> start = start_dump(dir);
    // The system-menu button of the frame: FID_SYSMENU, the menu inside the frame.
    const DumpedWindow* frame = frame_of(start);
    ASSERT_NE(frame, nullptr);
    const DumpedWindow* sysmenu = nullptr;
    for (const DumpedWindow& w : start)
        if (w.id == 0x8002 && w.visible && contains(frame->rect, w.rect)) sysmenu = &w;
    ASSERT_NE(sysmenu, nullptr) << "no system menu on the frame";

    // Open the menu with the mouse, look, and choose Close by its mnemonic. The program must
    // end there: the script's last line is never reached, and the run says so (status 4).
    hstest::Run run = hstest::run_program(
        dir, {"click " + at(sysmenu->centre()), "dump menu.txt", "key c", "dump late.txt"});
    EXPECT_EQ(run.status, 4) << run.output;
    EXPECT_EQ(run.output, "huesampler: " + dir + "/script:4: not run: the program ended before this line\n");
    std::vector<DumpedWindow> menu = hstest::read_dump(dir + "/menu.txt");
    bool popup = false;
    for (const DumpedWindow& w : menu)
        popup = popup || (w.id == 0x8002 && w.visible && !contains(sysmenu->rect, w.rect));
    EXPECT_TRUE(popup) << "the system menu did not open";
    EXPECT_TRUE(hstest::read_dump(dir + "/late.txt").empty()) << "the program outlived Close";
}

TEST(Program, KeysAndTheClipboardOfTheScript) {
    const std::string dir = hstest::work_dir("clipboard");
    // A colour from the clipboard, a step by the keyboard, and the colour back to the clipboard.
    hstest::Run run = hstest::run_program(
        dir, {"clipboard-set  rgb(18, 52, 255) ", "key shift+insert", "clipboard pasted.txt", "key tab",
              "key tab", "key space", "key ctrl+c", "clipboard copied.txt", "dump after.txt", "clipboard-set",
              "clipboard empty.txt", "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    auto slurp = [&](const std::string& name) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        EXPECT_TRUE(in) << name;
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(slurp("pasted.txt"), " rgb(18, 52, 255) ");
    EXPECT_EQ(slurp("copied.txt"), "#1334FF");
    EXPECT_EQ(slurp("empty.txt"), "");
    // Blue came in at 255: its ">" is disabled; the rest are enabled.
    const std::vector<DumpedWindow> after = hstest::read_dump(dir + "/after.txt");
    std::vector<const DumpedWindow*> b = buttons_of(after);
    for (int id = 0; id < 10; ++id) {
        ASSERT_NE(b[id], nullptr) << id;
        EXPECT_EQ(b[id]->enabled, id != IDB_BLUEUP) << id;
    }
}

}  // namespace

namespace {

// The window system's palettes driven by a script, as a user drags with mouse button 2: a
// colour onto red ">" and a font onto "About". The program then looks as in the reference.
TEST(Program, ColoursAndFontsDroppedFromThePalettesShowAsInTheReference) {
    const std::string dir = hstest::work_dir("palette");
    std::vector<DumpedWindow> start = start_dump(dir);
    std::vector<const DumpedWindow*> b = buttons_of(start);
    ASSERT_NE(b[IDB_REDUP], nullptr);
    ASSERT_NE(b[IDB_ABOUT], nullptr);

    // Where the palettes put their swatches and entries.
    hstest::Run look = hstest::run_program(dir, {"key alt+space", "key p", "key alt+space", "key f", "dump palettes.txt"});
    ASSERT_EQ(look.status, 0) << look.output;
    const std::vector<DumpedWindow> pal = hstest::read_dump(dir + "/palettes.txt");
    const DumpedWindow *red = nullptr, *bold = nullptr, *white = nullptr;
    for (const DumpedWindow& w : pal) {
        if (w.cls == "#ColourSwatch" && w.text == "#FF0000" && !red) red = &w;
        if (w.cls == "#ColourSwatch" && w.text == "#FFFFFF" && !white) white = &w;
        if (w.cls == "#FontEntry" && w.text == "12.DejaVu Sans Bold") bold = &w;
    }
    ASSERT_TRUE(red && bold && white) << "the palettes did not open with their swatches and entries";

    hstest::Run run = hstest::run_program(
        dir, {"key alt+space", "key p",
              // A click of button 2 on a swatch is a drag that ends where it began: nothing.
              "click2 " + at(white->centre()),
              "down2 " + at(red->centre()), "move 500 500", "up2 " + at(b[IDB_REDUP]->centre()),
              "key alt+space", "key f",
              "down2 " + at(bold->centre()), "move 500 400", "up2 " + at(b[IDB_ABOUT]->centre()),
              "key alt+f4", "key alt+f4", "dump after.txt", "shot after.png", "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    const std::vector<DumpedWindow> after = hstest::read_dump(dir + "/after.txt");
    for (const DumpedWindow& w : after) EXPECT_NE(w.text, "Colour palette") << "Alt+F4 put the palettes away";
    const DumpedWindow* frame = frame_of(after);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(pm::test::matches_reference(cut(dir + "/after.png", frame->rect), "huesampler_palette_drops"));
}

}  // namespace
