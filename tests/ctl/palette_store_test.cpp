// The colour palette's file: the text format, where it lives, reading damaged files and the
// atomic write. Every test works in a fresh directory of its own, never in the user's settings.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pm/ctl/palette_store.h"

namespace {

namespace fs = std::filesystem;
using namespace pm::ctl;

// A fresh directory under the build's test output.
fs::path fresh_dir(const std::string& name) {
    // Removing the directory first clears what an earlier run left behind; the name keeps the
    // tests apart from one another.
    const fs::path dir = fs::path(PM_TEST_OUTPUT_DIR) / "palette_store" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The bytes come back unchanged. A file that cannot be opened gives an empty string, not an error.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Any earlier content is replaced, and the stream closes on return, so the text is in the file
// before the test loads it.
void write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

PaletteColours sample() {
    PaletteColours c{};
    // Each swatch gets a colour of its own, so one stored at the wrong index is noticed: swatch 0
    // is 0x010203, swatch 1 is 0x020406 and swatch 23 is 0x183048.
    for (size_t i = 0; i < c.size(); ++i) c[i] = uint32_t(0x010203 * (i + 1)) & 0xFFFFFF;
    return c;
}

TEST(PaletteStore, DefaultsAreTheStandardColoursThenEightGreys) {
    const PaletteColours c = default_palette_colours();
    EXPECT_EQ(c[0], 0xFFFFFFu);   // CLR_WHITE as index 0, the background
    EXPECT_EQ(c[1], 0x0000FFu);   // CLR_BLUE
    EXPECT_EQ(c[2], 0xFF0000u);   // CLR_RED
    EXPECT_EQ(c[15], 0xCCCCCCu);  // CLR_PALEGRAY
    // The greys are i * 255 / 7 rounded down: for i = 2 that is 72, or 0x48. They fill swatches 16
    // to 23, the last of the 24.
    const uint32_t greys[8] = {0x000000, 0x242424, 0x484848, 0x6D6D6D, 0x919191, 0xB6B6B6, 0xDADADA, 0xFFFFFF};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(c[16 + i], greys[i]) << "grey " << i;
}

TEST(PaletteStore, ColourTextBothWays) {
    EXPECT_EQ(colour_text(0x00A1B2C3), "#A1B2C3");
    EXPECT_EQ(colour_text(0xFF000001), "#000001") << "the top byte is no part of the colour";
    struct {
        const char* text;
        std::optional<uint32_t> rgb;
    } const cases[] = {
        {"#A1B2C3", 0xA1B2C3}, {"#a1b2c3", 0xA1B2C3}, {"#000000", 0}, {"#FFFFFF", 0xFFFFFF},
        {"A1B2C3", std::nullopt}, {"#A1B2C", std::nullopt}, {"#A1B2C3D", std::nullopt}, {"#A1B2CG", std::nullopt},
        {"", std::nullopt},       {"# 1B2C3", std::nullopt}, {"#-1B2C3", std::nullopt},
    };
    // Either case is read, but the text must be a # and exactly six hex digits. The cases with a
    // space or a minus sign have the right length, so each character has to be checked; a plain
    // number conversion such as strtoul would accept them.
    for (const auto& c : cases) EXPECT_EQ(parse_colour_text(c.text), c.rgb) << '"' << c.text << '"';
}

TEST(PaletteStore, AFileReadsBackAsItWasWritten) {
    const fs::path path = fresh_dir("round") / "pm" / "palette.ini";
    std::string error;
    ASSERT_TRUE(save_palette(path.string(), sample(), error)) << error;
    EXPECT_EQ(load_palette(path.string()), sample());
    EXPECT_EQ(read(path), format_palette(sample()));
    EXPECT_EQ(read(path).substr(0, 22), "[colours]\n0=#010203\n1=");
    // The directory was made for the user alone, and nothing but the lock is left beside the file.
    struct stat st{};
    ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path.parent_path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"palette.ini", "palette.ini.lock"}));
    // A second save replaces the first whole.
    PaletteColours other = sample();
    other[5] = 0x123456;
    ASSERT_TRUE(save_palette(path.string(), other, error)) << error;
    EXPECT_EQ(load_palette(path.string()), other);
}

// One bad line costs that line only: the good ones keep their colours, the bad are counted.
TEST(PaletteStore, BadLinesAreIgnoredAndTheGoodOnesKept) {
    const PaletteColours d = default_palette_colours();
    struct {
        const char* name;
        std::string text;
        int bad;
        uint32_t swatch0;  // what swatch 0 comes out as
    } const cases[] = {
        {"whole", format_palette(sample()), 0, sample()[0]},
        {"comments, blanks, CR LF and spaces", "; mine\r\n\n[colours]\r\n# two\n 0 = #102030 \n23=#405060\n", 0, 0x102030},
        {"empty", "", 0, d[0]},
        {"no section", "0=#102030\n", 1, d[0]},
        {"another section", "[fonts]\n0=#102030\n[colours]\n1=#405060\n", 2, d[0]},
        {"section twice", "[colours]\n0=#102030\n[colours]\n", 0, 0x102030},
        {"cut in a colour", "[colours]\n0=#102030\n1=#10", 1, 0x102030},
        {"garbage", "\x7f" "ELF\x02\x01\x01", 1, d[0]},
        {"index out of range", "[colours]\n24=#102030\n0=#102030\n", 1, 0x102030},
        {"index given again: the first counts", "[colours]\n0=#102030\n0=#405060\n", 1, 0x102030},
        {"negative index", "[colours]\n-1=#102030\n", 1, d[0]},
        {"no equals sign", "[colours]\n0 #102030\n", 1, d[0]},
        {"a word for a colour, among good lines", "[colours]\n1=#405060\n0=red\n2=#000001\n", 1, d[0]},
        {"a NUL", std::string("[colours]\n0=#102030\0\n1=#405060\n", 31), 1, d[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedPalette got = parse_palette(c.text, d);
        EXPECT_EQ(got.bad_lines, c.bad);
        EXPECT_EQ(got.colours[0], c.swatch0);
    }
    const ParsedPalette two = parse_palette("[colours]\n0=#102030\nxx\n23=#405060\n", d);
    PaletteColours want = d;
    want[0] = 0x102030;
    want[23] = 0x405060;
    EXPECT_EQ(two.colours, want) << "unnamed swatches keep their defaults";
    EXPECT_TRUE(two.named[0] && two.named[23] && !two.named[1]);
}

// Two programs share the file: each keeps only the swatch it changed, over what the file holds
// then, so neither reverts the other's; the last writer of a swatch wins. While another holds
// the lock beside the file, nothing is written.
TEST(PaletteStore, ProgramsSharingTheFileKeepEachOthersChanges) {
    const fs::path dir = fresh_dir("shared");
    const std::string path = (dir / "palette.ini").string();
    std::string error;
    ASSERT_TRUE(save_palette(path, default_palette_colours(), error)) << error;
    // Both programs loaded the defaults; A changes swatch 3, then B swatch 5, then B swatch 3.
    PaletteColours merged{};
    const PaletteChange a{3, 0x111111}, b{5, 0x222222}, b_again{3, 0x333333};
    ASSERT_TRUE(keep_palette_changes(path, std::span(&a, 1), merged, error)) << error;
    ASSERT_TRUE(keep_palette_changes(path, std::span(&b, 1), merged, error)) << error;
    EXPECT_EQ(merged[3], 0x111111u) << "B sees A's change";
    EXPECT_EQ(load_palette(path)[3], 0x111111u);
    EXPECT_EQ(load_palette(path)[5], 0x222222u);
    ASSERT_TRUE(keep_palette_changes(path, std::span(&b_again, 1), merged, error)) << error;
    EXPECT_EQ(load_palette(path)[3], 0x333333u);
    EXPECT_EQ(load_palette(path)[5], 0x222222u);

    const int held = ::open((path + ".lock").c_str(), O_RDWR);
    ASSERT_GE(held, 0) << "no lock file beside the palette's";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another program holds the lock: an flock of another open file description.
        const int fd = ::open((path + ".lock").c_str(), O_RDWR);
        ::flock(fd, LOCK_EX);
        ::pause();
        ::_exit(0);
    }
    for (int i = 0; i < 500 && ::flock(held, LOCK_EX | LOCK_NB) == 0; ++i) {
        ::flock(held, LOCK_UN);
        ::usleep(2000);
    }
    const PaletteChange c{5, 0x444444};
    EXPECT_FALSE(keep_palette_changes(path, std::span(&c, 1), merged, error));
    EXPECT_NE(error.find("cannot lock"), std::string::npos) << error;
    EXPECT_EQ(load_palette(path)[5], 0x222222u);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(held);
    EXPECT_TRUE(keep_palette_changes(path, std::span(&c, 1), merged, error)) << error;
}

// A program killed while it saves (by the signals that end a program) leaves the file, old or
// new and whole, its lock and nothing else: no temporary piles up.
TEST(PaletteStore, KillsDuringSavesLeaveNoTemporaryAndAWholeFile) {
    const fs::path dir = fresh_dir("killed");
    const std::string path = (dir / "palette.ini").string();
    std::string error;
    ASSERT_TRUE(save_palette(path, sample(), error)) << error;
    const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int round = 0; round < 30; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (uint32_t i = 0;; ++i) {
                PaletteColours merged{};
                const PaletteChange c{int(i % kPaletteColours), i & 0xFFFFFF};
                std::string e;
                keep_palette_changes(path, std::span(&c, 1), merged, e);
            }
        }
        ::usleep(useconds_t(1000 + round * 300));
        ::kill(child, kSignals[round % 3]);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"palette.ini", "palette.ini.lock"}));
    EXPECT_TRUE(read_palette_file(path).whole);
}

// A save never writes over a file it could not read whole without keeping it as
// palette.ini.bak; a whole one is replaced with no copy.
TEST(PaletteStore, AFileNotReadWholeIsKeptAsABackupBeforeItIsReplaced) {
    const fs::path dir = fresh_dir("backup");
    const fs::path path = dir / "palette.ini";
    const std::string damaged = "[colours]\n0=#102030\n1=oops\n";
    write(path, damaged);
    EXPECT_EQ(load_palette(path.string())[0], 0x102030u);
    std::string error;
    ASSERT_TRUE(save_palette(path.string(), sample(), error)) << error;
    EXPECT_EQ(read(dir / "palette.ini.bak"), damaged);
    EXPECT_EQ(load_palette(path.string()), sample());
    PaletteColours other = sample();
    other[3] = 0xABCDEF;
    ASSERT_TRUE(save_palette(path.string(), other, error)) << error;
    EXPECT_EQ(read(dir / "palette.ini.bak"), damaged) << "a whole file needs no copy";
    EXPECT_EQ(load_palette(path.string()), other);
}

TEST(PaletteStore, MissingTruncatedAndGarbageFilesGiveWhatTheyCan) {
    const fs::path dir = fresh_dir("damaged");
    const PaletteColours d = default_palette_colours();
    EXPECT_EQ(load_palette((dir / "missing.ini").string()), d);
    EXPECT_EQ(load_palette(""), d);

    // Cut short: the lines before the cut keep their colours, the rest their defaults.
    const std::string whole = format_palette(sample());
    write(dir / "truncated.ini", whole.substr(0, whole.size() / 2 + 3));
    const PaletteColours cut = load_palette((dir / "truncated.ini").string());
    EXPECT_EQ(cut[0], sample()[0]);
    EXPECT_EQ(cut[23], d[23]);

    std::string garbage;
    for (int i = 0; i < 4096; ++i) garbage += char((i * 131 + 7) & 0xFF);
    write(dir / "garbage.ini", garbage);
    EXPECT_EQ(load_palette((dir / "garbage.ini").string()), d);

    // Far too large to be a palette, though it starts as one.
    write(dir / "huge.ini", whole + std::string(200 * 1024, ';'));
    EXPECT_EQ(load_palette((dir / "huge.ini").string()), d);

    // A directory and a FIFO at the name: the defaults, at once (the FIFO is not waited on).
    fs::create_directory(dir / "dir.ini");
    EXPECT_EQ(load_palette((dir / "dir.ini").string()), d);
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    EXPECT_EQ(load_palette((dir / "fifo.ini").string()), d);
}

TEST(PaletteStore, AnUnwritablePlaceFailsWithItsReasonAndLeavesTheOldFile) {
    const fs::path dir = fresh_dir("unwritable");
    std::string error;
    // The configuration directory's place is taken by a file.
    write(dir / "pm", "not a directory");
    EXPECT_FALSE(save_palette((dir / "pm" / "palette.ini").string(), sample(), error));
    EXPECT_NE(error.find("palette.ini"), std::string::npos) << error;
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    EXPECT_EQ(read(dir / "pm"), "not a directory");

    // A directory the process may not write: the old file stays as it was, and no temporary
    // file is left. (Root writes anywhere; there the case does not arise.)
    const fs::path ro = dir / "ro";
    fs::create_directory(ro);
    ASSERT_TRUE(save_palette((ro / "palette.ini").string(), sample(), error)) << error;
    ::chmod(ro.c_str(), 0500);
    if (::geteuid() != 0) {
        PaletteColours other = sample();
        other[0] = 0xABCDEF;
        error.clear();
        EXPECT_FALSE(save_palette((ro / "palette.ini").string(), other, error));
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
        EXPECT_EQ(load_palette((ro / "palette.ini").string()), sample());
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(ro)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"palette.ini", "palette.ini.lock"})) << "a temporary was left";
    }
    ::chmod(ro.c_str(), 0700);

    error.clear();
    EXPECT_FALSE(save_palette("", sample(), error));
    EXPECT_FALSE(error.empty());
}

// The file lives in the configuration directory the settings hand down (which of XDG_CONFIG_HOME
// and HOME gives it is the settings' table); only an absolute one counts.
TEST(PaletteStore, TheFileLivesInTheConfigurationDirectoryHandedDown) {
    const struct {
        const char* config_home;
        const char* want;
    } cases[] = {
        {"/x/cfg", "/x/cfg/pm/palette.ini"},
        {"/home/u/.config", "/home/u/.config/pm/palette.ini"},
        {"", ""},
        {"relative/cfg", ""},
    };
    for (const auto& c : cases) {
        set_palette_config_home(c.config_home);
        EXPECT_EQ(palette_file_path(), c.want) << c.config_home;
    }
}

}  // namespace
