// Running the built program in the headless host; see program.h.
#include "program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace hstest {

namespace {

// The program sits beside this test program unless the build says where it is.
std::string program_path() {
#ifdef HUESAMPLER_EXE
    return HUESAMPLER_EXE;
#else
    // Following the link to the running test binary finds the program whatever the current
    // directory is.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "huesampler").string();
#endif
}

// Inside single quotes the shell treats only the quote itself as special, so each one closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// The dump writes \" \\ and \xNN for bytes outside printable ASCII.
std::string unescaped(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
        } else if (s[i + 1] == 'x' && i + 3 < s.size()) {
            // Two hex digits make one byte: \x41 gives A. Adding 3 here and 1 in the loop passes
            // all four characters.
            out += char(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += s[++i];
        }
    }
    return out;
}

}  // namespace

// Wipes what was there, so tests must not share a name, and a test that compares several runs
// calls this only once.
std::string work_dir(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(PM_TEST_OUTPUT_DIR) / "huesampler" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

Run run_program(const std::string& dir, const std::vector<std::string>& script) {
    const std::string script_path = dir + "/script";
    {
        // The inner block closes the stream, so the script is fully written before the program
        // starts.
        std::ofstream out(script_path);
        for (const std::string& line : script)
            out << line << '\n';
    }
    // The shell changes to dir first, so relative file names in the script land there. dir itself
    // should be absolute, since these paths are used after the change.
    const std::string output_path = dir + "/output";
    // A stuck program (a modal loop that never ends) must not hang the test run.
    const std::string cmd = "cd " + quoted(dir) +
                            " && PM_HOST=headless PM_DESKTOP=1024x768 PM_SCALE=1 XDG_CONFIG_HOME=" +
                            quoted(dir + "/config") + " PM_SCRIPT=" +
                            quoted(script_path) + " timeout 60 " + quoted(program_path()) + " >" +
                            quoted(output_path) + " 2>&1";
    Run run;
    // When the 60 seconds run out, timeout exits with 124, which ends up in status like any other
    // exit code.
    int raw = std::system(cmd.c_str());
    if (raw != -1 && WIFEXITED(raw))
        run.status = WEXITSTATUS(raw);
    std::ifstream in(output_path);
    std::stringstream ss;
    ss << in.rdbuf();
    run.output = ss.str();
    return run;
}

std::vector<DumpedWindow> read_dump(const std::string& path) {
    // hwnd=0x0001002a class="GradButton" id=4 text=">" rect=264,330,300,350 style=0x80000001
    // enabled=1 visible=1
    static const std::regex line_re(
        R"re(hwnd=0x([0-9a-fA-F]+) class="([^"]*)" id=(-?\d+) text="((?:[^"\\]|\\.)*)" )re"
        R"re(rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+) style=0x([0-9a-fA-F]+) )re"
        R"re(enabled=([01]) visible=([01]))re");
    std::vector<DumpedWindow> windows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, line_re))
            continue;
        DumpedWindow w;
        w.hwnd = ULONG(std::stoul(m[1], nullptr, 16));
        w.cls = m[2];
        w.id = LONG(std::stol(m[3]));
        w.text = unescaped(m[4]);
        w.rect = {LONG(std::stol(m[5])), LONG(std::stol(m[6])), LONG(std::stol(m[7])),
                  LONG(std::stol(m[8]))};
        // A style such as 0x80000001 does not fit a signed 32-bit number, hence the unsigned
        // parse; an id can be -1 and is parsed signed.
        w.style = ULONG(std::stoul(m[9], nullptr, 16));
        w.enabled = m[10] == "1";
        w.visible = m[11] == "1";
        windows.push_back(w);
    }
    return windows;
}

const DumpedWindow* find(const std::vector<DumpedWindow>& windows, const std::string& cls,
                         LONG id, const char* text) {
    // The result points into the caller's vector and is valid only while that lives unchanged; for
    // a temporary vector it can only be compared with null.
    for (const DumpedWindow& w : windows)
        if (w.cls == cls && w.id == id && (!text || w.text == text))
            return &w;
    return nullptr;
}

}  // namespace hstest
