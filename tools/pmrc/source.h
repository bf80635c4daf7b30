// Reading a script or header: the file read whole (within a bound), its comments removed in place,
// then walked as logical lines (a line ending in a backslash continues on the next), each knowing
// the physical line where it starts. Nothing is copied per line: a logical line is a view into the
// text, and a continuation inside it is left as backslash-newline, which the lexer reads as a space
// (joined() makes the copy that directives want).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pmrc {

struct LogicalLine {
    int line = 0;             // 1-based physical line where it starts
    std::string_view text;    // without its newline; may hold "\\\n" (or "\\\r\n") continuations
};

// Removes // and /* */ comments from text in place (a block comment keeps its newlines, so line
// numbers stay right), leaving string and character literals untouched. Throws CompileError
// (file, line) when a comment, string or character literal is not closed.
void remove_comments(std::string& text, const std::string& file);

// The logical lines of text (comments already removed), one at a time.
class LogicalLines {
public:
    explicit LogicalLines(std::string_view text) : m_text(text) {}
    bool next(LogicalLine& out);

private:
    std::string_view m_text;
    size_t m_pos = 0;
    int m_line = 0;
};

// Whether c, at text[i], starts a continuation: a backslash before a newline (or "\r\n").
// Returns the length of the continuation (2 or 3), 0 when there is none.
size_t continuation_at(std::string_view text, size_t i);

// A logical line with each continuation made a single space, as the preprocessor joins them.
std::string joined(std::string_view text);

// At most this much is read of any one file (a script, a header, pointer art), and of the script
// and its headers together.
inline constexpr size_t kMaxInputBytes = size_t(16) << 20;

// The whole of a regular file or a pipe, at most limit bytes; throws CompileError for anything
// else (a directory, a device) and for a read that fails.
std::string read_file(const std::filesystem::path& file, size_t limit = kMaxInputBytes);

}  // namespace pmrc
