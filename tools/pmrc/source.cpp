#include "source.h"

#include "compile_error.h"

#include "pm/base/input_file.h"

namespace pmrc {

std::string read_file(const std::filesystem::path& file, size_t limit) {
    std::string text, error;
    if (!pm::read_file_limited(file.string(), limit, text, error)) throw CompileError(file.string(), 0, error);
    return text;
}

void remove_comments(std::string& text, const std::string& file) {
    // What is kept is never longer than what was read, so it is written over the text as it goes.
    size_t out = 0;
    int line = 1;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            text[out++] = c;
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const int start = line;
            const size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) throw CompileError(file, start, "comment is not closed");
            for (size_t j = i; j < end; ++j) {
                if (text[j] == '\n') {
                    ++line;
                    text[out++] = '\n';
                }
            }
            text[out++] = ' ';
            i = end + 2;
        } else if (c == '"' || c == '\'') {
            text[out++] = c;
            ++i;
            for (;;) {
                if (i >= text.size() || text[i] == '\n')
                    throw CompileError(file, line, c == '"' ? "string is not closed" : "character literal is not closed");
                const char d = text[i];
                text[out++] = d;
                if (d == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
                    text[out++] = text[i + 1];
                    i += 2;
                    continue;
                }
                ++i;
                if (d == c) break;
            }
        } else {
            text[out++] = c;
            ++i;
        }
    }
    text.resize(out);
}

size_t continuation_at(std::string_view text, size_t i) {
    if (i >= text.size() || text[i] != '\\') return 0;
    if (i + 1 < text.size() && text[i + 1] == '\n') return 2;
    if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') return 3;
    return 0;
}

bool LogicalLines::next(LogicalLine& out) {
    if (m_pos >= m_text.size()) return false;
    out.line = ++m_line;
    const size_t start = m_pos;
    for (;;) {
        const size_t newline = m_text.find('\n', m_pos);
        size_t end = newline == std::string_view::npos ? m_text.size() : newline;
        m_pos = newline == std::string_view::npos ? m_text.size() : newline + 1;
        if (end > start && m_text[end - 1] == '\r') --end;
        const bool continues = end > start && m_text[end - 1] == '\\';
        if (!continues) {
            out.text = m_text.substr(start, end - start);
            return true;
        }
        if (m_pos >= m_text.size()) {   // a backslash on the last line continues into nothing
            out.text = m_text.substr(start, end - 1 - start);
            return true;
        }
        ++m_line;
    }
}

std::string joined(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (const size_t n = continuation_at(text, i)) {
            s += ' ';
            i += n;
        } else {
            s += text[i++];
        }
    }
    return s;
}

}  // namespace pmrc
