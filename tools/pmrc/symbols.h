// Names defined by #define lines of the script and the headers it includes, and the constant
// expressions that use them: numbers, names, strings, casts such as ((PCSZ) "#1") or (-255L), and
// the operators | & << >> + - ~. Values are evaluated when first used, so a header may define
// things pmrc cannot evaluate as long as the script does not use them.
#pragma once

#include "compile_error.h"
#include "lexer.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace pmrc {

using Value = std::variant<int64_t, std::string>;

// Nesting beyond these is refused with an error where it happens, long before it could exhaust
// the stack: parentheses, signs and casts in one expression (counted together, across the
// definitions an expression uses), and names defined in terms of other names.
inline constexpr int kMaxExpressionNesting = 256;
inline constexpr int kMaxDefinitionChain = 64;

// Names a script and its headers may define: the program's own headers define some 600, the
// largest system headers a few thousand. Each takes memory however short its line.
inline constexpr size_t kMaxDefinitions = 65536;

// A nesting limit reached: reported where it was reached, as it is, by every level it unwinds.
class NestingError : public CompileError {
public:
    using CompileError::CompileError;
};

class Symbols {
public:
    // A later definition of the same name replaces the earlier one, as the preprocessor would
    // after a warning. Throws CompileError (file, line) for a name beyond kMaxDefinitions.
    void define(const std::string& name, std::string body, std::string file, int line);
    bool defined(const std::string& name) const { return m_defs.count(name) != 0; }

    // The value of name, used at (file, use.line). Throws CompileError there.
    Value value(const Token& use, const std::string& file);

    // Parentheses, signs and casts open at this moment, in all the expressions being evaluated.
    int& nesting() { return m_nesting; }

private:
    struct Definition {
        std::string body, file;
        int line = 0;
    };
    std::map<std::string, Definition> m_defs;
    std::map<std::string, Value> m_values;
    std::set<std::string> m_evaluating;
    int m_nesting = 0;
    std::string m_outer_file;   // where the name being evaluated at the outermost level is used
    int m_outer_line = 0;
};

// A recursive-descent parser of one constant expression at the front of a token stream; it
// stops at the first token that cannot continue the expression and leaves it in the stream.
class ExpressionParser {
public:
    // Casts are taken (and skipped) only where allow_casts is set: in the values of #define lines,
    // where headers write them. In a script "(NAME) - 1" with an unknown NAME is an error.
    ExpressionParser(TokenStream& tokens, Symbols& symbols, const std::string& file, bool allow_casts)
        : m_tokens(tokens), m_symbols(symbols), m_file(file), m_allow_casts(allow_casts) {}

    Value parse();

private:
    Value parse_binary(int level);
    Value parse_unary();
    Value parse_primary();
    int64_t integer(const Value& v, const Token& at, const char* what) const;
    const Token& peek(size_t ahead = 0) { return m_tokens.peek(ahead); }
    bool at_punct(const char* p, size_t ahead = 0);
    bool is_cast();
    void check_nesting(const Token& at) const;   // throws NestingError at the limit
    [[noreturn]] void fail(const Token& at, const std::string& reason) const;

    TokenStream& m_tokens;
    Symbols& m_symbols;
    const std::string& m_file;
    bool m_allow_casts;
};

std::string describe(const Token& t);   // for messages: "name FOO", "number 12", "end of file"

}  // namespace pmrc
