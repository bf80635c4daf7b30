#include "source.h"

#include "compile_error.h"

#include "pm/base/input_file.h"

#include <sstream>

namespace pmrc {

std::string read_file(const std::filesystem::path& file) {
    std::string text, error;
    if (!pm::read_file_limited(file.string(), kMaxInputBytes, text, error))
        throw CompileError(file.string(), 0, error);
    return text;
}

std::vector<LogicalLine> read_logical_lines(const std::filesystem::path& file) {
    return split_logical_lines(read_file(file), file.string());
}

std::vector<LogicalLine> split_logical_lines(const std::string& text, const std::string& file) {
    // First pass: drop comments (a block comment keeps its newlines, so line numbers stay right)
    // while leaving string and character literals untouched.
    std::string code;
    // Removing comments never makes the text longer, so this is enough room.
    code.reserve(text.size());
    int line = 1;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            code += c;
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            // Kept because an unclosed comment is reported where it opens, not at the end of the
            // file.
            const int start = line;
            const size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) throw CompileError(file, start, "comment is not closed");
            for (size_t j = i; j < end; ++j) {
                if (text[j] == '\n') {
                    ++line;
                    code += '\n';
                }
            }
            code += ' ';
            i = end + 2;
        } else if (c == '"' || c == '\'') {
            code += c;
            ++i;
            for (;;) {
                if (i >= text.size() || text[i] == '\n')
                    throw CompileError(file, line, c == '"' ? "string is not closed" : "character literal is not closed");
                code += text[i];
                // An escaped character is copied together with its backslash, so \" does not end
                // the string. A backslash right before a newline is not taken as an escape, and
                // the literal is then reported as not closed.
                if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
                    code += text[i + 1];
                    i += 2;
                    continue;
                }
                if (text[i++] == c) break;
            }
        } else {
            code += c;
            ++i;
        }
    }

    // Second pass: physical lines, joined where one ends with a backslash.
    std::vector<LogicalLine> lines;
    std::istringstream in(code);
    std::string physical;
    int number = 0;
    bool continued = false;
    while (std::getline(in, physical)) {
        ++number;
        if (!physical.empty() && physical.back() == '\r') physical.pop_back();
        const bool continues = !physical.empty() && physical.back() == '\\';
        // A blank replaces the backslash so that words on either side of the join stay separate.
        if (continues) physical.back() = ' ';
        if (continued) {
            // The joined line keeps the number of its first part. lines cannot be empty here,
            // since the line before was stored.
            lines.back().text += physical;
        } else {
            lines.push_back({number, physical});
        }
        continued = continues;
    }
    return lines;
}

}  // namespace pmrc
