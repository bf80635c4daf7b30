// Tokens of a resource script and of the values of #define lines, read one at a time: nothing
// holds more than the token being looked at and the few a parser looks ahead to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pmrc {

enum class TokenKind { Name, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;    // a name, the string's contents (escapes resolved) or the punctuator
    int64_t value = 0;   // a number's value
    int line = 0;
};

// No token is longer than this (a string's contents, a name, a number's digits): nothing in a
// resource can hold a longer string (a dialog template is at most 65535 bytes), and it keeps
// every copy of a token small.
inline constexpr size_t kMaxTokenBytes = 0xFFFF;

// Names ([A-Za-z_][A-Za-z0-9_]*), numbers (decimal, 0x hex or 0 octal, with any U and L
// suffixes), strings with the escapes \" \\ \n \t and \xHH, and the punctuators , | & + - ~ ( )
// << >> and *, in text that is all one logical line (a backslash-newline in it is a space).
// Throws CompileError (file, line) on anything else.
class Lexer {
public:
    Lexer(std::string_view text, int line, const std::string& file) : m_text(text), m_line(line), m_file(file) {}
    Token next();   // End once the text is used up, and from then on

private:
    std::string_view m_text;
    size_t m_pos = 0;
    int m_line;
    const std::string& m_file;
};

// Tokens one at a time with as much lookahead as the reader asks for. After the last token it
// gives End, again and again, on the line the input ends on.
class TokenStream {
public:
    virtual ~TokenStream() = default;
    // Valid until the next call of next() or of peek() further ahead.
    const Token& peek(size_t ahead = 0);
    Token next();

protected:
    virtual Token fetch() = 0;

private:
    // Tokens fetched and not yet taken, from m_ahead[m_front]; emptied (keeping its room) when
    // all are taken, so a stream read to its end allocates nothing per token.
    std::vector<Token> m_ahead;
    size_t m_front = 0;
};

// The tokens of one logical line (a #define's value).
class LineTokens : public TokenStream {
public:
    LineTokens(std::string_view text, int line, const std::string& file) : m_lexer(text, line, file) {}

protected:
    Token fetch() override { return m_lexer.next(); }

private:
    Lexer m_lexer;
};

}  // namespace pmrc
