// Tokens of a resource script and of the values of #define lines.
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

// Names ([A-Za-z_][A-Za-z0-9_]*), numbers (decimal, 0x hex or 0 octal, with any U and L
// suffixes), strings with the escapes \" \\ \n \t and \xHH, and the punctuators , | & + - ~ ( )
// << >> and *. Throws CompileError (file, line) on anything else.
std::vector<Token> tokenize(std::string_view text, int line, const std::string& file);

}  // namespace pmrc
