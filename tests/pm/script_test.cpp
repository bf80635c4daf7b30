// The headless host's script: parsing, and a real program run by one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "pm/host/png.h"
#include "pm/host/headless/script.h"
#include "support/colour.h"

#include <pm/pmwin.h>

namespace pm {
namespace {

// Checks the script parser on text held in memory, then the whole path through a demo program
// started as a child process. parse_script gives back either the commands or nothing and an error
// that names the script and, for a bad line, its number. A command refers to its file name or text
// through the parsed script, so it is read with file() or text() on that script. The process tests
// first make a directory of their own, then judge the run by exit status, stderr and the files
// left there.
TEST(Script, ParsesEveryCommand) {
    std::string error;
    auto s = parse_script("s", "# a comment\n\nmove 1 2\ndown\nup 3 4\nclick 5 6\ndblclick 7 8\nkey alt+f4\n"
                               "keydown space\nkeyup space\nrepeat space 3\nidle\nshot a.png\ndump t.txt\nclose\nquit\n",
                          error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->commands.size(), 14u);
    EXPECT_EQ(s->commands[0].op, ScriptCommand::Op::Move);
    EXPECT_EQ(s->commands[0].line, 3);
    // A press without coordinates is valid, and has_pos is what tells it apart from a press at
    // 0,0.
    EXPECT_FALSE(s->commands[1].has_pos);
    EXPECT_TRUE(s->commands[2].has_pos);
    EXPECT_EQ(s->commands[5].key.vk, VK_F4);
    EXPECT_EQ(s->commands[5].key.modifiers, KC_ALT);
    EXPECT_EQ(s->commands[8].count, 3);
    EXPECT_STREQ(s->file(s->commands[10]), "a.png");
    EXPECT_STREQ(s->file(s->commands[11]), "t.txt");
}

TEST(Script, TheSecondButtonsCommandsAreDownUpAndClickWithButtonTwo) {
    std::string error;
    auto s = parse_script("s", "down2\nup2 3 4\nclick2 5 6\ndown 1 1\nclick 2 2\n", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->commands.size(), 5u);
    // The button is a field of the command, not an operation of its own, so down2 and down share
    // Op::Down and differ only in 2 against 1.
    const struct {
        ScriptCommand::Op op;
        bool has_pos;
        uint8_t button;
    } want[] = {{ScriptCommand::Op::Down, false, 2}, {ScriptCommand::Op::Up, true, 2}, {ScriptCommand::Op::Click, true, 2},
                {ScriptCommand::Op::Down, true, 1}, {ScriptCommand::Op::Click, true, 1}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(s->commands[i].op, want[i].op) << i;
        EXPECT_EQ(s->commands[i].has_pos, want[i].has_pos) << i;
        EXPECT_EQ(s->commands[i].button, want[i].button) << i;
    }
    EXPECT_EQ(s->commands[2].x, 5);
    // down2 and up2 take no coordinates or exactly two, while click2 cannot do without them.
    for (const char* bad : {"click2\n", "click2 1\n", "down2 1\n", "up2 a b\n", "down2 1 2 3\n"})
        EXPECT_FALSE(parse_script("s", bad, error)) << bad;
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
    // The message is compared whole, so a change of wording in the parser has to be made here too.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_script("s", c.text, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(Script, ClipboardSetKeepsTheRestOfTheLineAsItStands) {
    // The text starts after exactly one space or tab and runs to the end of the line, less a
    // carriage return. In the second case two blanks follow the name, so one stays in front, and
    // the two before the \r stay at the end. Blanks before the command are skipped, and # starts
    // no comment once the command has been read.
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
        EXPECT_EQ(s->text(s->commands[0]), c.text) << c.line;
    }
    std::string error;
    auto s = parse_script("s", "clipboard out.txt\n", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->commands[0].op, ScriptCommand::Op::Clipboard);
    EXPECT_STREQ(s->file(s->commands[0]), "out.txt");
    EXPECT_FALSE(parse_script("s", "clipboard\n", error));
    EXPECT_EQ(error, "s:1: 'clipboard' wants one file name");
    EXPECT_FALSE(parse_script("s", "clipboard a b\n", error));
}

// Coordinates are checked against the range without being negated: INT_MIN is no exception.
TEST(Script, CoordinatesOutsideTheRangeAreRefusedAtEitherEnd) {
    // Both ends of the range are included: -1048576 passes and -1048577 does not. The last case,
    // -2147483649, does not even fit a 32-bit integer and must be refused rather than wrapped into
    // range.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"move -1048576 1048576\n", true},  {"move -1048577 0\n", false},      {"move 0 1048577\n", false},
        {"move -2147483648 0\n", false},    {"click 0 -2147483648\n", false},  {"up -2147483648 -2147483648\n", false},
        {"move 2147483647 0\n", false},     {"move -2147483649 0\n", false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(parse_script("s", c.text, error).has_value(), c.ok) << c.text << error;
    }
}

// A line is echoed in a message at most some 80 bytes long, with what a terminal would act on
// written out, and a NUL byte does not end the message.
TEST(Script, BadLinesAreEchoedShortAndEscaped) {
    // The text is a std::string because one case holds a NUL, which would end a C string early.
    // Its length is given for the same reason: 9 bytes, the newline included.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"\x1b]0;owned\x07\n", "s:1: unknown command '\\x1B]0;owned\\x07'"},
        {std::string("bad\0tail\n", 9), "s:1: unknown command 'bad\\x00tail'"},
        {"key \x1b[2J\n", "s:1: unknown key '\\x1B[2J'"},
        {std::string(300, 'z') + "\n", "s:1: unknown command '" + std::string(80, 'z') + "...'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_script("s", c.text, error));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // The bytes C2 9B are the UTF-8 form of the control U+009B, and E2 82 AC is a printable
    // character. The literal is split after \x9b because the digits 31 would otherwise be read as
    // part of the hex escape.
    EXPECT_FALSE(parse_script("s", "shot \xc2\x9b" "31m\xe2\x82\xac extra\n", error));
    EXPECT_EQ(error, "s:1: 'shot' wants one file name");
    EXPECT_FALSE(parse_script("s", "\xc2\x9b" "31m\xe2\x82\xac\n", error));
    EXPECT_EQ(error, "s:1: unknown command '\\xC2\\x9B31m\xe2\x82\xac'") << "a C1 control escaped, UTF-8 kept";
    EXPECT_FALSE(parse_script("s", std::string("shot a\0b\n", 9), error));
    EXPECT_EQ(error, "s:1: 'shot' wants a file name without NUL bytes");
}

// A script is bounded: its size, and each line's length.
TEST(Script, SizeAndLineLengthAreLimited) {
    std::string error;
    // "shot " is 5 bytes, so this line is exactly at the limit and the next one is a single byte
    // over. The newline is not counted.
    EXPECT_TRUE(parse_script("s", "idle\nshot " + std::string(kScriptMaxLineBytes - 5, 'f') + "\n", error)) << error;
    EXPECT_FALSE(parse_script("s", "idle\nshot " + std::string(kScriptMaxLineBytes - 4, 'f') + "\n", error));
    EXPECT_EQ(error, "s:2: the line is longer than 4096 bytes");
    std::string big;
    while (big.size() <= kScriptMaxBytes) big += "idle\n";
    // The loop stops at 8388610 bytes, two over the limit. The error has no line number because it
    // concerns the script as a whole.
    EXPECT_FALSE(parse_script("s", big, error));
    EXPECT_EQ(error, "s: the script is larger than 8388608 bytes");
}

// A parsed script is a few bytes a command: fixed records and one block of file names, not a
// string per line.
TEST(Script, AParsedScriptIsCompact) {
    static_assert(sizeof(ScriptCommand) <= 28, "a command is a small fixed record");
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "idle\nshot f" + std::to_string(i) + ".png\n";
    std::string error;
    const auto s = parse_script("s", text, error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->commands.size(), 2000u);
    EXPECT_STREQ(s->file(s->commands[1999]), "f999.png");
    // The names need 8890 bytes with a NUL after each: 10 of 7 bytes, 90 of 8 and 900 of 9.
    // Checking the capacity instead of the size also limits what growth leaves unused.
    EXPECT_LE(s->names.capacity(), 10000u);
}

// Modifiers are taken off a key name in one pass: a name of millions of them is parsed at once.
TEST(Script, LongKeyNamesParseInLinearTime) {
    std::string name;
    for (int i = 0; i < 2000000; ++i) name += "alt+";
    // The name is 8000001 bytes long, so copying the rest after each modifier would take far too
    // long. Repeating a modifier sets the same flag again and changes nothing.
    const auto k = parse_key(name + "a");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->modifiers, KC_ALT);
    EXPECT_EQ(k->ch, 'a');
    // The unknown word comes last, after two million good modifiers, and still makes the whole
    // name invalid.
    EXPECT_FALSE(parse_key(name + "hyper+a"));
}

TEST(Script, KeyNames) {
    // Shift can change the key itself: with tab it gives a virtual key of its own, and with a
    // letter it gives the capital.
    EXPECT_EQ(parse_key("shift+tab")->vk, VK_BACKTAB);
    EXPECT_EQ(parse_key("space")->ch, ' ');
    EXPECT_EQ(parse_key("shift+a")->ch, 'A');
    EXPECT_EQ(parse_key("ctrl+esc")->modifiers, KC_CTRL);
    EXPECT_FALSE(parse_key("f13"));
}

// Runs the demo program headless with a script; returns its exit status and stderr.
int run_demo(const std::string& script, std::string& err, const std::string& dir) {
    const std::string path = dir + "/script.txt";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the program starts.
    std::ofstream(path) << script;
    // The program runs inside dir, so relative names in the script land there and messages show
    // them as written. The paths stand in single quotes for the shell and must not contain one
    // themselves.
    const std::string cmd = "cd '" + dir + "' && PM_HOST=headless PM_DESKTOP=160x90 PM_SCRIPT=script.txt '" +
                            PM_FILL_DEMO + "' 2>stderr.txt";
    const int status = std::system(cmd.c_str());
    std::ifstream e(dir + "/stderr.txt");
    std::stringstream ss;
    ss << e.rdbuf();
    err = ss.str();
    // Exit statuses run from 0 to 255, so -1 cannot be mistaken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process id keeps test runs side by side apart, and the name keeps the tests of one run
// apart. Clearing the directory first matters to the tests that check that a file was not written.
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
    EXPECT_EQ(test::Rgb(shot.pixel(10, 20)), 0x000080u) << "the window's lower-left pixel, PM orientation";
    // The window covers 10,20 to 110,70 with its right and top edges excluded, so 109,69 is its
    // last pixel and 110,70 is already desktop.
    EXPECT_EQ(test::Rgb(shot.pixel(109, 69)), 0x000080u);
    EXPECT_EQ(test::Rgb(shot.pixel(15, 25)), 0xFFFF00u) << "the child";
    EXPECT_NE(test::Rgb(shot.pixel(110, 70)), 0x000080u) << "outside the window: the desktop";
    std::ifstream t(dir + "/tree.txt");
    std::stringstream tree;
    tree << t.rdbuf();
    const std::string text = tree.str();
    const std::string first = text.substr(0, text.find('\n'));
    EXPECT_NE(first.find("class=\"Fill\" id=1 text=\"Fill \\\"demo\\\"\" rect=10,20,110,70 style=0x80000000 enabled=1 visible=1"),
              std::string::npos)
        << text;
    // The handle's value is not fixed, so only the start of the line is checked: rfind from
    // position 0 can match nowhere else.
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
    // A file that cannot be written gives the same status as a bad line, and the message names the
    // script line that asked for it.
    EXPECT_EQ(run_demo("shot no/such/dir/out.png\n", err, dir), 2);
    EXPECT_NE(err.find("script.txt:1: cannot write no/such/dir/out.png"), std::string::npos) << err;
}

// What cannot be read as a script is an error with status 2, never an empty script.
TEST(Script, ADirectoryOrASpecialFileIsNotAScript) {
    const std::string dir = temp_dir("special");
    // Each path fails at a different point. A directory can be opened but not read. /proc/self/mem
    // passes for a regular file, yet reading from its start fails. /dev/zero would never end, so
    // its type has to rule it out. The last path does not exist. The reasons are mostly the
    // system's own error texts, as Linux words them.
    struct Case {
        const char* path;
        const char* reason;
    } cases[] = {
        {".", "cannot read the script: Is a directory"},
        {"/proc/self/mem", "cannot read the script: Input/output error"},
        {"/dev/zero", "cannot read the script: not a regular file"},
        {"none.txt", "cannot read the script: No such file or directory"},
    };
    for (const Case& c : cases) {
        // The command is built here and not by run_demo, which always writes and names script.txt.
        const std::string cmd = "cd '" + dir + "' && PM_HOST=headless PM_DESKTOP=160x90 PM_SCRIPT=" + c.path + " '" +
                                PM_FILL_DEMO + "' 2>stderr.txt";
        const int status = std::system(cmd.c_str());
        std::ifstream e(dir + "/stderr.txt");
        std::stringstream err;
        err << e.rdbuf();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.path << ": " << err.str();
        // Comparing all of stderr also proves that nothing else was printed.
        EXPECT_EQ(err.str(), std::string("pm_fill_demo: ") + c.path + ": " + c.reason + "\n");
    }
}

// Lines after the one that ended the program never ran: the run says which was first and fails.
TEST(Script, LinesThatNeverRanFailTheRun) {
    const std::string dir = temp_dir("late");
    std::string err;
    EXPECT_EQ(run_demo("idle\nquit\nshot late.png\nidle\n", err, dir), 4);
    EXPECT_EQ(err, "pm_fill_demo: script.txt:3: not run: the program ended before this line\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/late.png"));
    // A quit on the last line leaves nothing behind it, so the run succeeds and prints nothing.
    EXPECT_EQ(run_demo("shot a.png\nquit\n", err, dir), 0) << err;
    EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace pm
