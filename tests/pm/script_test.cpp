// The headless host's script: parsing, and a real program run by one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "pm/host/png.h"
#include "pm/host/script.h"

#include <pm/pmwin.h>

namespace pm {
namespace {

TEST(Script, ParsesEveryCommand) {
    std::string error;
    auto s = parse_script("s", "# a comment\n\nmove 1 2\ndown\nup 3 4\nclick 5 6\ndblclick 7 8\nkey alt+f4\n"
                               "keydown space\nkeyup space\nrepeat space 3\nidle\nshot a.png\ndump t.txt\nclose\nquit\n",
                          error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->commands.size(), 14u);
    EXPECT_EQ(s->commands[0].op, ScriptCommand::Op::Move);
    EXPECT_EQ(s->commands[0].line, 3);
    EXPECT_FALSE(s->commands[1].has_pos);
    EXPECT_TRUE(s->commands[2].has_pos);
    EXPECT_EQ(s->commands[5].key.vk, VK_F4);
    EXPECT_EQ(s->commands[5].key.modifiers, KC_ALT);
    EXPECT_EQ(s->commands[8].count, 3);
    EXPECT_EQ(s->commands[10].file, "a.png");
}

TEST(Script, BadLinesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"move 1\n", "s:1: 'move' wants two integer coordinates X Y, each from -1048576 to 1048576"},
        {"idle\nclick a b\n", "s:2: 'click' wants two integer coordinates X Y, each from -1048576 to 1048576"},
        {"click 5 2000000\n", "s:1: 'click' wants two integer coordinates X Y, each from -1048576 to 1048576"},
        {"key hyper+f4\n", "s:1: unknown key 'hyper+f4'"},
        {"frobnicate\n", "s:1: unknown command 'frobnicate'"},
        {"shot\n", "s:1: 'shot' wants one file name"},
        {"repeat space -1\n", "s:1: 'repeat' wants a count from 0 to 100000"},
        {"quit now\n", "s:1: 'quit' takes no arguments"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_script("s", c.text, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(Script, ClipboardSetKeepsTheRestOfTheLineAsItStands) {
    struct Case {
        const char* line;
        const char* text;
    } cases[] = {
        {"clipboard-set #FF8000", "#FF8000"},
        {"clipboard-set  rgb(1,  2, 3)  \r", " rgb(1,  2, 3)  "},  // one blank ends the name
        {"  clipboard-set\ta b", "a b"},
        {"clipboard-set", ""},
        {"clipboard-set # not a comment", "# not a comment"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto s = parse_script("s", std::string(c.line) + "\n", error);
        ASSERT_TRUE(s) << c.line << ": " << error;
        ASSERT_EQ(s->commands.size(), 1u);
        EXPECT_EQ(s->commands[0].op, ScriptCommand::Op::ClipboardSet);
        EXPECT_EQ(s->commands[0].text, c.text) << c.line;
    }
    std::string error;
    auto s = parse_script("s", "clipboard out.txt\n", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->commands[0].op, ScriptCommand::Op::Clipboard);
    EXPECT_EQ(s->commands[0].file, "out.txt");
    EXPECT_FALSE(parse_script("s", "clipboard\n", error));
    EXPECT_EQ(error, "s:1: 'clipboard' wants one file name");
    EXPECT_FALSE(parse_script("s", "clipboard a b\n", error));
}

TEST(Script, KeyNames) {
    EXPECT_EQ(parse_key("shift+tab")->vk, VK_BACKTAB);
    EXPECT_EQ(parse_key("space")->ch, ' ');
    EXPECT_EQ(parse_key("shift+a")->ch, 'A');
    EXPECT_EQ(parse_key("ctrl+esc")->modifiers, KC_CTRL);
    EXPECT_FALSE(parse_key("f13"));
}

// Runs the demo program headless with a script; returns its exit status and stderr.
int run_demo(const std::string& script, std::string& err, const std::string& dir) {
    const std::string path = dir + "/script.txt";
    std::ofstream(path) << script;
    const std::string cmd = "cd '" + dir + "' && PM_HOST=headless PM_DESKTOP=160x90 PM_SCRIPT=script.txt '" +
                            PM_FILL_DEMO + "' 2>stderr.txt";
    const int status = std::system(cmd.c_str());
    std::ifstream e(dir + "/stderr.txt");
    std::stringstream ss;
    ss << e.rdbuf();
    err = ss.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string temp_dir(const char* name) {
    auto d = std::filesystem::temp_directory_path() / (std::string("pm-script-") + name + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
}

TEST(Script, ShotAndDumpOfARealProgram) {
    const std::string dir = temp_dir("good");
    std::string err;
    ASSERT_EQ(run_demo("shot out.png\ndump tree.txt\n", err, dir), 0) << err;
    Surface shot;
    ASSERT_TRUE(read_png(dir + "/out.png", shot, err)) << err;
    ASSERT_EQ(shot.width(), 160);
    ASSERT_EQ(shot.height(), 90);
    EXPECT_EQ(shot.pixel(10, 20), 0x000080u) << "the window's lower-left pixel, PM orientation";
    EXPECT_EQ(shot.pixel(109, 69), 0x000080u);
    EXPECT_EQ(shot.pixel(15, 25), 0xFFFF00u) << "the child";
    EXPECT_NE(shot.pixel(110, 70), 0x000080u) << "outside the window: the desktop";
    std::ifstream t(dir + "/tree.txt");
    std::stringstream tree;
    tree << t.rdbuf();
    const std::string text = tree.str();
    const std::string first = text.substr(0, text.find('\n'));
    EXPECT_NE(first.find("class=\"Fill\" id=1 text=\"Fill \\\"demo\\\"\" rect=10,20,110,70 style=0x80000000 enabled=1 visible=1"),
              std::string::npos)
        << text;
    EXPECT_EQ(first.rfind("hwnd=0x", 0), 0u);
    EXPECT_NE(text.find("\n  hwnd="), std::string::npos) << "the child, indented";
    EXPECT_NE(text.find("id=2 text=\"inner\" rect=15,25,35,35"), std::string::npos) << text;
}

TEST(Script, BadLineFailsWithStatusTwoAndNoOutput) {
    const std::string dir = temp_dir("bad");
    std::string err;
    EXPECT_EQ(run_demo("shot out.png\nwiggle 3\n", err, dir), 2);
    EXPECT_NE(err.find("script.txt:2: unknown command 'wiggle'"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.png")) << "the script is checked before anything runs";
    EXPECT_EQ(run_demo("shot no/such/dir/out.png\n", err, dir), 2);
    EXPECT_NE(err.find("script.txt:1: cannot write no/such/dir/out.png"), std::string::npos) << err;
}

}  // namespace
}  // namespace pm
