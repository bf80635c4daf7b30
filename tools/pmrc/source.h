// Reading a script or header as logical lines: comments removed, backslash continuations joined,
// each line knowing the physical line it started on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pmrc {

struct LogicalLine {
    int line;           // 1-based physical line where it starts
    std::string text;
};

// Throws CompileError when the file cannot be read or a comment or string is not closed.
std::vector<LogicalLine> read_logical_lines(const std::filesystem::path& file);

// The same on text already in memory; file names it in errors.
std::vector<LogicalLine> split_logical_lines(const std::string& text, const std::string& file);

// At most this much is read of any one file (a script, a header, pointer art).
inline constexpr size_t kMaxInputBytes = size_t(16) << 20;

// The whole of a regular file or a pipe, at most kMaxInputBytes; throws CompileError for
// anything else (a directory, a device) and for a read that fails.
std::string read_file(const std::filesystem::path& file);

}  // namespace pmrc
