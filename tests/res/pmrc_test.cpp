// The pmrc program: its errors name file, line and reason and leave no output; it writes tables
// and PNGs that hold what the art says.
#include "pm/res/color_pointer.h"
#include "pointer_art.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same here. Tests that care about the difference ask fs::exists. Binary mode keeps PNG bytes
// as they are.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// run of pmrc reads it. An existing file is replaced whole.
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Pointer art: transparent everywhere but a red pixel at (x, y) (PM coordinates), hot spot (1, 2).
std::string art(int x = 3, int y = 30, const std::string& extra_row = "") {
    std::string s = "# test art\nhotspot 1 2\n";
    for (int row = 0; row < 32; ++row) {
        std::string line(32, '.');
        // Rows are written top first while PM counts y from the bottom, so y = 30 lands in row 1,
        // the second from the top. A y outside 0 to 31 would match no row and leave the art wholly
        // transparent; x has no such guard and must be 0 to 31.
        if (31 - row == y) line[x] = 'R';
        s += line + "\n";
    }
    // The extra row goes in unchanged, so the caller supplies its newline.
    return s + extra_row;
}

// Gives each test a directory of its own, named after the test and the process id so that tests
// running in parallel processes do not share files. Tests write inputs there, call run, then look
// at the exit status, m_stderr and the files left behind.
class Pmrc : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(::testing::TempDir()) /
                ("pmrc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                 std::to_string(::getpid()));
        // An earlier process with the same id may have left this directory behind if it ended
        // before TearDown. A path that does not exist is no error here.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs pmrc with args in the test directory; its stderr lands in m_stderr.
    int run(const std::string& args) {
        // The cd lets arguments and expected messages use bare names such as t.rc:3. The arguments
        // reach the shell unquoted, so a test can add a redirection of its own, while the quotes
        // around the two paths allow spaces in them.
        const std::string command = "cd '" + m_dir.string() + "' && '" PMRC_EXE "' " + args + " 2> stderr.txt";
        const int status = std::system(command.c_str());
        // The redirection empties stderr.txt at each start, so this holds the messages of the
        // latest run alone.
        m_stderr = read(m_dir / "stderr.txt");
        // std::system returns a wait status, not an exit code. If pmrc dies from a signal, the
        // shell reports a code above 128, or the result is -1 when the shell itself was killed;
        // neither can pass for the 0, 1 or 2 that tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_dir;
    std::string m_stderr;
};

TEST_F(Pmrc, ScriptErrorsNameFileLineAndReasonAndWriteNothing) {
    struct Case { const char* what; std::string script, art; const char* where; const char* reason; };
    const Case cases[] = {
        {"unknown name", "#define A 1\n\nPOINTER B \"a.ptr.txt\"\n", art(), "t.rc:3: error:", "unknown name B"},
        {"missing art", "POINTER 1 \"none.ptr.txt\"\n", art(), "t.rc:1: error:", "cannot read"},
        {"art with 33 rows", "POINTER 1 \"a.ptr.txt\"\n", art(3, 30, std::string(32, '.') + "\n"), "a.ptr.txt:35: error:", "more than 32 rows"},
        {"bad art letter", "POINTER 1 \"a.ptr.txt\"\n", "hotspot 0 0\nZ" + std::string(31, '.') + "\n", "a.ptr.txt:2: error:", "'Z' in column 1"},
        {"same id twice", "POINTER 1 \"a.ptr.txt\"\n// again\nPOINTER 1 \"a.ptr.txt\"\n", art(), "t.rc:3: error:", "second pointer 1"},
        {"id out of range", "POINTER 70000 \"a.ptr.txt\"\n", art(), "t.rc:1: error:", "outside 1 to 65535"},
        {"missing comma", "DLGTEMPLATE 5\nBEGIN\n  DIALOG \"\", 0, 1, 2, 3, 4, 0\n  BEGIN\n    CONTROL \"x\" 1, 2, 3, 4, 5, \"#5\", 0\n  END\nEND\n",
         art(), "t.rc:5: error:", "expected ','"},
        {"string as a number", "DLGTEMPLATE 5\nBEGIN\n  DIALOG \"\", \"id\", 1, 2, 3, 4, 0\nEND\n", art(), "t.rc:3: error:", "must be a number"},
        {"comment not closed", "POINTER 1 \"a.ptr.txt\"\n/* never closed\n", art(), "t.rc:2: error:", "comment is not closed"},
        {"unknown directive", "#pragma once\n", art(), "t.rc:1: error:", "unsupported directive #pragma"},
        {"missing header", "#include \"none.h\"\n", art(), "t.rc:1: error:", "cannot include"},
        // Bytes of the script in a message are written out, never sent to the terminal raw.
        {"a raw byte", "\n\n\xff\n", art(), "t.rc:3: error:", "unexpected character '\\xFF'"},
        {"an escape byte", "POINTER 1 \x1b\n", art(), "t.rc:1: error:", "unexpected character '\\x1B'"},
        {"an escape in a string", "POINTER 1 \"\\\x1b\"\n", art(), "t.rc:1: error:", "unknown escape \\\\x1B"},
        // A template too large is named at the item that makes it so, wherever its text comes from.
        {"a template too large", "#define BIG \"" + std::string(40000, 'x') + "\"\nDLGTEMPLATE 5\nBEGIN\n  DIALOG BIG, 1, 0, 0, 1, 1, 0\n"
         "  BEGIN\n    CONTROL BIG, 2, 0, 0, 1, 1, \"#5\", 0\n  END\nEND\n", art(), "t.rc:6: error:", "does not fit in 65535 bytes"},
        {"a template too large, on continued lines", "DLGTEMPLATE 5 \\\nBEGIN \\\n DIALOG \"\", 1, 0, 0, 1, 1, 0 BEGIN\n" +
         repeat("CONTROL \"" + std::string(30000, 'y') + "\", 2, 0, 0, 1, 1, \"#5\", 0\n", 3) + "END END\n",
         art(), "t.rc:6: error:", "does not fit in 65535 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(m_dir / "t.rc", c.script);
        write(m_dir / "a.ptr.txt", c.art);
        write(m_dir / "old.cpp", "earlier output");
        EXPECT_EQ(run("-o new.cpp t.rc"), 1);
        EXPECT_NE(m_stderr.find(c.where), std::string::npos) << m_stderr;
        EXPECT_NE(m_stderr.find(c.reason), std::string::npos) << m_stderr;
        EXPECT_FALSE(fs::exists(m_dir / "new.cpp"));
        EXPECT_EQ(run("-o old.cpp t.rc"), 1);
        EXPECT_EQ(read(m_dir / "old.cpp"), "earlier output");
        for (const auto& entry : fs::directory_iterator(m_dir))
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// Input nested deeper than any real script is refused where it happens, with a message, long
// before the compiler's stack could run out.
TEST_F(Pmrc, DeepNestingIsAnErrorNotACrash) {
    std::string defines;
    for (int i = 1; i < 5000; ++i) defines += "#define D" + std::to_string(i) + " (D" + std::to_string(i - 1) + " + 1)\n";
    std::string begins = "DLGTEMPLATE 5\nBEGIN\n" + repeat("DIALOG \"\", 1, 0, 0, 1, 1, 0\nBEGIN\n", 40000);
    struct Case { const char* what; std::string script; const char* where; const char* reason; };
    const Case cases[] = {
        {"parentheses", "POINTER " + repeat("(", 6000) + "1" + repeat(")", 6000) + " \"a.ptr.txt\"\n", "t.rc:1: error:",
         "nests parentheses, signs and casts more than 256 deep"},
        {"unary minus", "\nPOINTER " + repeat("-", 60000) + "1 \"a.ptr.txt\"\n", "t.rc:2: error:",
         "nests parentheses, signs and casts more than 256 deep"},
        {"a chain of #defines", "#define D0 1\n" + defines + "POINTER D4999 \"a.ptr.txt\"\n", "t.rc:5001: error:",
         "names defined in terms of other names more than 64 deep"},
        {"nested BEGIN", begins, "t.rc:", "dialog items nested more than 64 deep"},
    };
    write(m_dir / "a.ptr.txt", art());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(m_dir / "t.rc", c.script);
        EXPECT_EQ(run("-o new.cpp t.rc"), 1);
        EXPECT_NE(m_stderr.find(c.where), std::string::npos) << m_stderr.substr(0, 300);
        EXPECT_NE(m_stderr.find(c.reason), std::string::npos) << m_stderr.substr(0, 300);
        EXPECT_LT(m_stderr.size(), 300u) << "one short line";
        EXPECT_FALSE(fs::exists(m_dir / "new.cpp"));
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs pmrc on a script in dir; the exit status, and the peak resident memory of that one process
// in bytes.
std::pair<int, size_t> run_measured(const fs::path& dir, const char* script) {
    ::malloc_trim(0);   // what this process freed is not counted as the child's
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::dup2(err, 2) < 0) ::_exit(126);
        ::execl(PMRC_EXE, PMRC_EXE, "-o", "new.cpp", script, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return {-1, 0};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, size_t(usage.ru_maxrss) * 1024};
}

// Inputs as large as pmrc reads, made to cost it as much as they can (tokens, lines, items,
// definitions, resources): its peak memory stays within a bound that does not grow with them.
TEST_F(Pmrc, HostileInputsAsLargeAsItReadsStayWithinBoundedMemory) {
    // Just under the most pmrc reads of a file. The sanitizers make pmrc some thirty times slower
    // and add their shadow memory and quarantine: there the inputs are an eighth as large, which
    // the old compiler (113 bytes for each byte read) still took far beyond the bound to.
    const size_t limit = kAddressSanitizer ? size_t(2) << 20 : (size_t(16) << 20) - 64;
    const size_t bound = kAddressSanitizer ? size_t(160) << 20 : size_t(64) << 20;
    const std::string control = "CONTROL \"\", 1, 0, 0, 1, 1, \"#5\", 0\n";
    // A dialog's items fill 65535 bytes (14 of header, 30 a frame or a control of a predefined
    // class with no text) at the control after this many.
    const size_t fitting = (65535 - 14 - 30) / 30;
    // Each input is made only when its case runs and gone before pmrc starts: the child's peak
    // counts what this process holds when it forks.
    struct Case { const char* what; std::function<std::string()> script, header; int status; std::string message; };
    auto none = [] { return std::string(); };
    const Case cases[] = {
        {"a file of parentheses", [&] { return std::string(limit, '('); }, none, 1, "t.rc:1: error: expected POINTER or DLGTEMPLATE"},
        {"parentheses in an expression", [&] { return "POINTER " + std::string(limit - 32, '('); }, none, 1, "t.rc:1: error: the expression nests"},
        {"a #define of 8 million tokens used once",
         [&] { return "#define A " + repeat("1+", (limit - 40) / 2) + "1\nPOINTER A \"a.ptr.txt\"\n"; }, none, 1, "t.rc:2: error: the pointer id"},
        {"a #define continued over a million lines",
         [&] { return "#define A 1 \\\n" + repeat("+ 1 \\\n", (limit - 64) / 6) + "\nPOINTER A \"a.ptr.txt\"\n"; }, none, 1,
         "error: the pointer id"},
        {"a file of newlines", [&] { return std::string(limit, '\n'); }, none, 0, ""},
        {"a dialog of half a million items",
         [&] { return "DLGTEMPLATE 1\nBEGIN\nDIALOG \"\", 1, 0, 0, 1, 1, 0\nBEGIN\n" + repeat(control, (limit - 100) / control.size()); },
         none, 1, "t.rc:" + std::to_string(4 + fitting + 1) + ": error: the dialog template does not fit in 65535 bytes"},
        {"every pointer id",
         [] {
             std::string s;
             for (int id = 1; id <= 65535; ++id) s += "POINTER " + std::to_string(id) + " \"a.ptr.txt\"\n";
             return s;
         },
         none, 1, "error: the resources come to more than 4194304 bytes"},
        {"a header of a million definitions", [] { return std::string("#include \"h.h\"\n"); },
         [&] {
             std::string s;
             for (int i = 0; s.size() < limit - 64; ++i) s += "#define N" + std::to_string(i) + " 1\n";
             return s;
         },
         1, "h.h:65537: error: more than 65536 names defined"},
        {"a string as long as the file", [&] { return "POINTER 1 \"" + std::string(limit - 16, 's') + "\"\n"; }, none, 1,
         "t.rc:1: error: the string is longer than 65535 bytes"},
    };
    write(m_dir / "a.ptr.txt", art());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(m_dir / "t.rc", c.script());
        write(m_dir / "h.h", c.header());
        const auto [status, peak] = run_measured(m_dir, "t.rc");
        m_stderr = read(m_dir / "stderr.txt");
        EXPECT_EQ(status, c.status) << m_stderr.substr(0, 300);
        EXPECT_NE(m_stderr.find(c.message), std::string::npos) << m_stderr.substr(0, 300);
        EXPECT_LT(peak, bound) << "peak " << (peak >> 20) << " MiB";
    }
}

// An output that is an input (by any name), or -d naming the file of -o, is refused before
// anything is written; and no output replaces its old copy unless every output can be written.
TEST_F(Pmrc, OutputsNeverOverwriteInputsOrEachOther) {
    write(m_dir / "a.ptr.txt", art());
    write(m_dir / "ids.h", "#define ONE 1\n");
    const std::string script = "#include \"ids.h\"\nPOINTER ONE \"a.ptr.txt\"\n";
    write(m_dir / "t.rc", script);
    // The link has a different name but is the same file, so comparing path strings would not
    // catch it. The message still shows the name as given on the command line.
    fs::create_symlink("t.rc", m_dir / "link.rc");
    struct Case { const char* args; int status; const char* reason; };
    // Status 2 marks a contradiction between the options themselves, status 1 an error met in the
    // run. Two of the inputs, ids.h and a.ptr.txt, are named by the script and not on the command
    // line, so they have to be protected as well.
    const Case cases[] = {
        {"-o t.rc t.rc", 1, "t.rc: error: cannot write: it is an input of this run"},
        {"-o ./link.rc t.rc", 1, "./link.rc: error: cannot write: it is an input of this run"},
        {"-o ids.h t.rc", 1, "ids.h: error: cannot write: it is an input of this run"},
        {"-o table.cpp -d a.ptr.txt t.rc", 1, "a.ptr.txt: error: cannot write: it is an input of this run"},
        {"-o table.cpp -d ./table.cpp t.rc", 2, "pmrc: -o and -d name the same file"},
        {"--png a.ptr.txt a.ptr.txt", 1, "a.ptr.txt: error: cannot write: it is an input of this run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_NE(m_stderr.find(c.reason), std::string::npos) << m_stderr;
        // The contents are compared because a status and a message alone would not show that an
        // input had been truncated before the refusal.
        EXPECT_EQ(read(m_dir / "t.rc"), script);
        EXPECT_EQ(read(m_dir / "ids.h"), "#define ONE 1\n");
        EXPECT_EQ(read(m_dir / "a.ptr.txt"), art());
        EXPECT_FALSE(fs::exists(m_dir / "table.cpp"));
    }
    // A depfile that cannot be written leaves the earlier table as it was.
    write(m_dir / "old.cpp", "earlier output");
    // The table's path is writable and only the depfile's directory is absent, so the table would
    // be replaced if the two outputs were finished one after the other.
    EXPECT_EQ(run("-o old.cpp -d no/such/dir/old.d t.rc"), 1);
    EXPECT_NE(m_stderr.find("no/such/dir/old.d: error: cannot write: No such file or directory"), std::string::npos) << m_stderr;
    EXPECT_EQ(read(m_dir / "old.cpp"), "earlier output");
}

// What pmrc reads is bounded per file, and a directory or a device is an error, not an empty file.
TEST_F(Pmrc, InputsThatAreNotFilesOrTooLargeAreErrors) {
    write(m_dir / "a.ptr.txt", art());
    fs::create_directory(m_dir / "dir.h");
    write(m_dir / "huge.h", "");
    // 16 << 20 is 16777216, so the file is one byte over the limit. Resizing sets the length
    // without the test having to build that much text.
    fs::resize_file(m_dir / "huge.h", (16u << 20) + 1);
    struct Case { const char* what; std::string script; const char* reason; };
    const Case cases[] = {
        {"a directory", "#include \"dir.h\"\n", "t.rc:1: error: cannot include " },
        {"a device", "#include \"/dev/zero\"\n", "/dev/zero: not a regular file"},
        {"a large header", "#include \"huge.h\"\n", "huge.h: larger than 16777216 bytes"},
        {"art from a device", "POINTER 1 \"/dev/zero\"\n", "cannot read /dev/zero: not a regular file"},
        {"art from a directory", "POINTER 1 \"dir.h\"\n", "dir.h: Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(m_dir / "t.rc", c.script);
        EXPECT_EQ(run("-o new.cpp t.rc"), 1);
        EXPECT_NE(m_stderr.find(c.reason), std::string::npos) << m_stderr;
        EXPECT_FALSE(fs::exists(m_dir / "new.cpp"));
    }
    // The table above checks only the start of this message; this run checks that it also carries
    // the system's reason.
    write(m_dir / "t.rc", "#include \"dir.h\"\n");
    run("-o new.cpp t.rc");
    EXPECT_NE(m_stderr.find("Is a directory"), std::string::npos) << m_stderr;
}

// Outputs that are not regular files are written in place: a PNG to standard output.
TEST_F(Pmrc, AnOutputToStandardOutputIsWrittenThere) {
    write(m_dir / "a.ptr.txt", art());
    ASSERT_EQ(run("--png /dev/stdout a.ptr.txt > out.png"), 0) << m_stderr;
    const std::string png = read(m_dir / "out.png");
    // A PNG signature is eight bytes, so more than that must have arrived. Stopping here also
    // keeps substr from throwing on an empty string.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(Pmrc, HeadersDefineTheNamesAndTheTableHoldsThePointer) {
    // The header mixes what pmrc must evaluate with what it must pass over: an include guard, a
    // hexadecimal value, a cast to a string type, a macro with parameters and a C declaration.
    // IDP_ONE is 0x10 + 1 = 17, the id looked for in the table.
    write(m_dir / "ids.h", "#ifndef IDS_H\n#define IDS_H\n#define BASE 0x10\n#define IDP_ONE (BASE + 1)  // 17\n"
                           "#define WC_THING ((PCSZ) \"#7\")\n#define UNUSED_MACRO(x) (x)\nint declarations_are_skipped;\n#endif\n");
    write(m_dir / "a.ptr.txt", art());
    write(m_dir / "t.rc", "#include \"ids.h\"\nPOINTER IDP_ONE \"a.ptr.txt\"\n");
    ASSERT_EQ(run("-o table.cpp -d table.cpp.d t.rc"), 0) << m_stderr;
    const std::string table = read(m_dir / "table.cpp");
    EXPECT_NE(table.find("{RT_POINTER, 17, kPointer17, sizeof kPointer17}"), std::string::npos) << table;
    EXPECT_NE(table.find("pm::res::program_resources()"), std::string::npos);
    const std::string deps = read(m_dir / "table.cpp.d");
    for (const char* file : {"t.rc", "ids.h", "a.ptr.txt"}) EXPECT_NE(deps.find(file), std::string::npos) << deps;
}

TEST_F(Pmrc, PngShowsTheArtWithTransparentPixelsTransparent) {
    write(m_dir / "a.ptr.txt", art(3, 30));
    ASSERT_EQ(run("--png a.png --scale 2 a.ptr.txt"), 0) << m_stderr;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (m_dir / "a.png").c_str()));
    // The format is chosen after the header is read and before the buffer is sized, since
    // PNG_IMAGE_SIZE depends on both the dimensions and the format. RGBA gives the four bytes per
    // pixel that the index below relies on.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    ASSERT_EQ(image.width, 64u);
    ASSERT_EQ(image.height, 64u);
    // The red pixel (3, 30) is PNG pixels 6..7 across and, counting from the top, 2..3 down.
    for (uint32_t py = 0; py < 64; ++py) {
        for (uint32_t px = 0; px < 64; ++px) {
            const uint8_t* p = &rgba[(py * 64 + px) * 4];
            // Halving undoes the scale: columns 6 and 7 give 3, and rows 2 and 3 give 1, which is
            // 31 - 30 counted from the top.
            const bool red = px / 2 == 3 && py / 2 == 1;
            EXPECT_EQ(p[3], red ? 255 : 0) << px << "," << py;
            if (red) {
                EXPECT_EQ(p[0] << 16 | p[1] << 8 | p[2], 0xFF0000);
            }
        }
    }
}

TEST(PointerArt, HotSpotAndRowsAreChecked) {
    struct Case { const char* what; std::string text; const char* reason; };
    // Cuts everything through the hotspot line, leaving 32 rows of 33 characters with their
    // newlines. That is why substr(33) below drops exactly one row; the short-row case then puts a
    // 31-letter row in its place, so the row count is right and only the length is wrong.
    const std::string rows = art().substr(art().find('\n', art().find("hotspot")) + 1);
    const Case cases[] = {
        {"no hot spot", rows, "no 'hotspot X Y' line"},
        {"hot spot outside", "hotspot 32 0\n" + rows, "outside the 32 x 32 pointer"},
        {"two hot spots", "hotspot 1 1\nhotspot 2 2\n" + rows, "second hotspot line"},
        {"31 rows", "hotspot 1 1\n" + rows.substr(33), "has 31 rows"},
        {"short row", "hotspot 1 1\n" + std::string(31, '.') + "\n" + rows.substr(33), "has 31"},
    };
    for (const Case& c : cases) {
        try {
            pmrc::parse_pointer_art(c.text, "x.ptr.txt");
            // Reached only if the parser did not throw, which would otherwise let a bad case pass
            // unnoticed.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }
    const auto ptr = pmrc::parse_pointer_art(art(3, 30), "x.ptr.txt");
    EXPECT_EQ(ptr.hotspot_x, 1);
    EXPECT_EQ(ptr.hotspot_y, 2);
    // Row 0 of the arrays is the bottom row, so (3, 30) is index 30 * 32 + 3 = 963 with no flip. A
    // zero in the AND mask means the pixel is opaque.
    EXPECT_EQ(ptr.and_mask[30 * 32 + 3], 0);
    EXPECT_EQ(ptr.color[30 * 32 + 3], 0xFF0000u);
}

}  // namespace
