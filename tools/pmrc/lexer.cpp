#include "lexer.h"

#include "compile_error.h"
#include "source.h"
#include "pm/base/message_text.h"

#include <cctype>
#include <limits>

namespace pmrc {
namespace {

// The cast matters for bytes from 0x80 up: where char is signed they are negative, which isalpha
// and isalnum must not be given.
bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Larger than any base used here, so a comparison with the base also rejects characters that
    // are no digit at all.
    return 99;
}

}  // namespace

Token Lexer::next() {
    const std::string_view text = m_text;
    size_t& i = m_pos;
    const int line = m_line;
    auto too_long = [&](const char* what) {
        throw CompileError(m_file, line, std::string(what) + " is longer than " + std::to_string(kMaxTokenBytes) + " bytes");
    };
    while (i < text.size()) {
        const char c = text[i];
        if (const size_t n = continuation_at(text, i)) {
            i += n;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (is_name_start(c)) {
            const size_t start = i;
            while (i < text.size() && is_name_char(text[i])) ++i;
            if (i - start > kMaxTokenBytes) too_long("the name");
            return {TokenKind::Name, std::string(text.substr(start, i - start)), 0, line};
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            const size_t start = i;
            int base = 10;
            if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                base = 16;
                i += 2;
            } else if (c == '0') {
                base = 8;
            }
            uint64_t value = 0;
            size_t digits = 0;
            while (i < text.size() && is_name_char(text[i]) && digit_value(text[i]) < base) {
                value = value * base + digit_value(text[i]);
                if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                    throw CompileError(m_file, line, "number is too large: " + pm::message_text(text.substr(start, i - start + 1)));
                ++i;
                ++digits;
            }
            while (i < text.size() && (text[i] == 'u' || text[i] == 'U' || text[i] == 'l' || text[i] == 'L')) ++i;
            if ((base == 16 && digits == 0) || (i < text.size() && is_name_char(text[i]))) {
                while (i < text.size() && is_name_char(text[i])) ++i;
                throw CompileError(m_file, line, "malformed number: " + pm::message_text(text.substr(start, i - start)));
            }
            if (i - start > kMaxTokenBytes) too_long("the number");
            return {TokenKind::Number, std::string(text.substr(start, i - start)), static_cast<int64_t>(value), line};
        } else if (c == '"') {
            std::string s;
            ++i;
            for (;;) {
                if (i >= text.size()) throw CompileError(m_file, line, "string is not closed");
                if (s.size() == kMaxTokenBytes) too_long("the string");
                const char d = text[i++];
                if (d == '"') break;
                if (d != '\\') {
                    s += d;
                    continue;
                }
                if (i >= text.size()) throw CompileError(m_file, line, "string is not closed");
                const char e = text[i++];
                switch (e) {
                case '"': case '\\': case '\'': s += e; break;
                case 'n': s += '\n'; break;
                case 't': s += '\t'; break;
                case 'x': {
                    int v = 0, n = 0;
                    while (n < 2 && i < text.size() && digit_value(text[i]) < 16) {
                        v = v * 16 + digit_value(text[i++]);
                        ++n;
                    }
                    if (n == 0) throw CompileError(m_file, line, "\\x needs hex digits");
                    s += static_cast<char>(v);
                    break;
                }
                default:
                    throw CompileError(m_file, line, "unknown escape \\" + pm::message_text(std::string_view(&e, 1)));
                }
            }
            return {TokenKind::String, std::move(s), 0, line};
        } else if ((c == '<' || c == '>') && i + 1 < text.size() && text[i + 1] == c) {
            i += 2;
            return {TokenKind::Punct, std::string(2, c), 0, line};
        } else if (std::string_view(",|&+-~()*").find(c) != std::string_view::npos) {
            ++i;
            return {TokenKind::Punct, std::string(1, c), 0, line};
        } else {
            throw CompileError(m_file, line, "unexpected character '" + pm::message_text(std::string_view(&c, 1)) + "'");
        }
    }
    return {TokenKind::End, "", 0, line};
}

const Token& TokenStream::peek(size_t ahead) {
    while (m_ahead.size() - m_front <= ahead) m_ahead.push_back(fetch());
    return m_ahead[m_front + ahead];
}

Token TokenStream::next() {
    peek();
    Token t = std::move(m_ahead[m_front++]);
    if (m_front == m_ahead.size()) {
        m_ahead.clear();
        m_front = 0;
    }
    return t;
}

}  // namespace pmrc
