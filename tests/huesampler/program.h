// Running the built program in the headless host with a script, and reading back the window
// dumps and screenshots it writes.
#pragma once

#include <string>
#include <vector>

#include <pm/pm.h>

namespace hstest {

// One line of the headless host's `dump`: a window, its rectangle in desktop coordinates.
struct DumpedWindow {
    ULONG hwnd = 0;
    std::string cls;
    LONG id = 0;
    std::string text;
    RECTL rect{};
    ULONG style = 0;
    bool enabled = false;
    bool visible = false;

    LONG cx() const { return rect.xRight - rect.xLeft; }
    LONG cy() const { return rect.yTop - rect.yBottom; }
    // The middle of the window, in desktop coordinates.
    POINTL centre() const {
        return {(rect.xLeft + rect.xRight) / 2, (rect.yBottom + rect.yTop) / 2};
    }
};

struct Run {
    int status = -1;         // the exit status, or -1 when the program did not exit normally
    std::string output;      // what it wrote on stdout and stderr
};

// A fresh directory for one test's files, under the build's test output.
std::string work_dir(const std::string& name);

// Runs the program with PM_HOST=headless and the given script lines (written to dir/script),
// waits for it and returns how it ended.
Run run_program(const std::string& dir, const std::vector<std::string>& script);

// The windows of a dump file, in the order written; empty when the file cannot be read.
std::vector<DumpedWindow> read_dump(const std::string& path);

// The first window with this class and id (and text, when given), or null.
const DumpedWindow* find(const std::vector<DumpedWindow>& windows, const std::string& cls,
                         LONG id, const char* text = nullptr);

}  // namespace hstest
