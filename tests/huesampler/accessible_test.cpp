// What screen readers are told of the program, read from the headless host's `a11y` file: the
// named buttons, the status bar, the pressed state and the About dialog.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program.h"

namespace {

// One line of an `a11y` file.
struct Line {
    int depth = 0;
    std::string role;
    std::string name;
    std::string states;  // as written: comma-separated
    int x = 0, y = 0, cx = 0, cy = 0;
    bool click = false;
    std::string text;

    bool has(const std::string& state) const {
        return ("," + states + ",").find("," + state + ",") != std::string::npos;
    }
    // The middle, in the desktop coordinates the script speaks (lower-left origin).
    std::string centre(int desktop_height) const {
        return std::to_string(x + cx / 2) + " " + std::to_string(desktop_height - 1 - (y + cy / 2));
    }
};

// The quoted string at s[i] (i at the opening quote); i ends past the closing one.
std::string quoted(const std::string& s, size_t& i) {
    std::string out;
    for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    ++i;
    return out;
}

std::vector<Line> read_a11y(const std::string& path) {
    std::vector<Line> out;
    std::ifstream in(path);
    std::string s;
    while (std::getline(in, s)) {
        Line l;
        size_t i = s.find_first_not_of(' ');
        l.depth = int(i / 2);
        const size_t q = s.find('"', i);
        l.role = s.substr(i, q - i - 1);
        i = q;
        l.name = quoted(s, i);
        const size_t st = s.find(" states=", i);
        const size_t ex = s.find(" extents=", i);
        l.states = s.substr(st + 8, ex - st - 8);
        std::sscanf(s.c_str() + ex + 9, "%d,%d,%d,%d", &l.x, &l.y, &l.cx, &l.cy);
        l.click = s.find(" actions=click", ex) != std::string::npos;
        if (size_t t = s.find(" text=\"", ex); t != std::string::npos) {
            t += 6;
            l.text = quoted(s, t);
        }
        out.push_back(l);
    }
    return out;
}

const Line* find(const std::vector<Line>& lines, const std::string& role, const std::string& name) {
    for (const Line& l : lines)
        if (l.role == role && l.name == name) return &l;
    return nullptr;
}

constexpr int kDesktopHeight = 768;  // the headless host's

const char* const kButtonNames[] = {"Shrink window", "Grow window", "Less red",  "More red",        "Less green",
                                    "More green",    "Less blue",   "More blue", "About HueSampler"};

TEST(Accessible, NinePushButtonsByNameAndTheStatusBarByItsText) {
    const std::string dir = hstest::work_dir("a11y-start");
    const hstest::Run run = hstest::run_program(dir, {"a11y start.txt", "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<Line> lines = read_a11y(dir + "/start.txt");
    std::vector<std::string> pushed;
    for (const Line& l : lines)
        if (l.role == "push button") pushed.push_back(l.name);
    EXPECT_EQ(pushed, std::vector<std::string>(std::begin(kButtonNames), std::end(kButtonNames)));
    for (const char* name : kButtonNames) {
        SCOPED_TRACE(name);
        const Line* b = find(lines, "push button", name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->states, "enabled,focusable,sensitive,showing,visible");
        EXPECT_TRUE(b->click);
        EXPECT_EQ(b->depth, 2);  // frame, client, button
    }
    const Line* status = find(lines, "status bar", "Red: 204 Green: 204 Blue: 204");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text, status->name);
    EXPECT_FALSE(status->click);
    const Line* frame = find(lines, "frame", "HueSampler");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->has("active"));
}

TEST(Accessible, PressedWhileDrawnPressedAndTheColourHeard) {
    const std::string dir = hstest::work_dir("a11y-press");
    ASSERT_EQ(hstest::run_program(dir, {"a11y start.txt", "quit"}).status, 0);
    const std::vector<Line> start = read_a11y(dir + "/start.txt");
    const Line* more = find(start, "push button", "More red");
    ASSERT_NE(more, nullptr);
    const std::string at = more->centre(kDesktopHeight);
    const hstest::Run run =
        hstest::run_program(dir, {"down " + at, "a11y down.txt", "up " + at, "a11y up.txt", "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<Line> down = read_a11y(dir + "/down.txt");
    const std::vector<Line> up = read_a11y(dir + "/up.txt");
    ASSERT_NE(find(down, "push button", "More red"), nullptr);
    EXPECT_TRUE(find(down, "push button", "More red")->has("pressed"));
    EXPECT_TRUE(find(down, "push button", "More red")->has("focused"));
    ASSERT_NE(find(up, "push button", "More red"), nullptr);
    EXPECT_FALSE(find(up, "push button", "More red")->has("pressed"));
    EXPECT_NE(find(up, "status bar", "Red: 205 Green: 204 Blue: 204"), nullptr);
}

TEST(Accessible, AboutIsAModalDialogWithItsDefaultOK) {
    const std::string dir = hstest::work_dir("a11y-about");
    ASSERT_EQ(hstest::run_program(dir, {"a11y start.txt", "quit"}).status, 0);
    const std::vector<Line> start = read_a11y(dir + "/start.txt");
    const Line* about = find(start, "push button", "About HueSampler");
    ASSERT_NE(about, nullptr);
    const hstest::Run run = hstest::run_program(
        dir, {"click " + about->centre(kDesktopHeight), "a11y open.txt", "key space", "a11y closed.txt", "quit"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<Line> open = read_a11y(dir + "/open.txt");
    const Line* dialog = find(open, "dialog", "About HueSampler");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->has("active") && dialog->has("modal"));
    const Line* ok = find(open, "push button", "OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->has("default") && ok->has("focused") && ok->has("enabled"));
    EXPECT_NE(find(open, "label", "Test for Shaded Buttons"), nullptr);
    EXPECT_NE(find(open, "image", ""), nullptr);
    // The owner frame takes no input while the dialog runs.
    ASSERT_NE(find(open, "push button", "More red"), nullptr);
    EXPECT_FALSE(find(open, "push button", "More red")->has("enabled"));

    const std::vector<Line> closed = read_a11y(dir + "/closed.txt");
    EXPECT_EQ(find(closed, "dialog", "About HueSampler"), nullptr);
    ASSERT_NE(find(closed, "push button", "More red"), nullptr);
    EXPECT_TRUE(find(closed, "push button", "More red")->has("enabled"));
}

}  // namespace
