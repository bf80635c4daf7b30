/*
 * Stores named definitions as raw text and turns them into 64-bit integers or strings on demand.
 * Looking up a name tokenizes its body and runs a parser over it; that parser comes back to the
 * same lookup for each name it meets, so the two recurse into each other. The symbol table holds
 * what this recursion shares: cached results, the set of names in progress and the count of open
 * nesting levels. Each operand is parsed by descending from the loosest operator level to unary
 * and then primary expressions.
 */
#include "symbols.h"

#include "compile_error.h"

#include "pm/base/message_text.h"

namespace pmrc {

std::string describe(const Token& t) {
    switch (t.kind) {
    case TokenKind::Name: return "'" + pm::message_text(t.text) + "'";
    case TokenKind::Number: return "number " + pm::message_text(t.text);
    case TokenKind::String: return "string \"" + pm::message_text(t.text) + "\"";
    case TokenKind::Punct: return "'" + t.text + "'";
    case TokenKind::End: break;
    }
    return "end of file";
}

void Symbols::define(const std::string& name, std::string body, std::string file, int line) {
    m_defs[name] = Definition{std::move(body), std::move(file), line};
    // Without this, a name already used would keep returning the value of its old body.
    m_values.erase(name);
}

Value Symbols::value(const Token& use, const std::string& file) {
    const std::string& name = use.text;
    if (auto it = m_values.find(name); it != m_values.end()) return it->second;
    const auto def = m_defs.find(name);
    if (def == m_defs.end()) throw CompileError(file, use.line, "unknown name " + name);
    const Definition& d = def->second;
    const std::string where = " (defined at " + d.file + ":" + std::to_string(d.line) + ")";
    // A chain too long is reported where the script uses its first name.
    if (m_evaluating.empty()) {
        // Recorded only by the outermost lookup, when no name is in progress; inner lookups leave
        // it alone.
        m_outer_file = file;
        m_outer_line = use.line;
    }
    // Tested before the insert, so this throw leaves nothing to erase. With 64 names in progress
    // the 65th is refused; cached names returned earlier and do not count.
    if (m_evaluating.size() >= size_t(kMaxDefinitionChain))
        throw NestingError(m_outer_file, m_outer_line, "names defined in terms of other names more than " +
                                               std::to_string(kMaxDefinitionChain) + " deep (at " + name + ")");
    // A failed insert means the name is already in progress: with A defined as B and B as A, the
    // second lookup of A stops here. The throw stays outside the try block because the entry
    // belongs to the outer call, which erases it.
    if (!m_evaluating.insert(name).second)
        throw CompileError(file, use.line, name + where + " is defined in terms of itself");
    Value v;
    try {
        const auto tokens = tokenize(d.body, d.line, d.file);
        if (tokens.empty()) throw CompileError(d.file, d.line, "it has no value");
        size_t pos = 0;
        v = ExpressionParser(tokens, pos, *this, d.file, true).parse();
        if (pos != tokens.size()) throw CompileError(d.file, d.line, "unexpected " + describe(tokens[pos]));
    } catch (const NestingError&) {
        m_evaluating.erase(name);
        throw;
    } catch (const CompileError& e) {
        m_evaluating.erase(name);
        if (e.file() == file && e.line() == use.line) throw;   // already reported at the use
        throw CompileError(file, use.line, "cannot use " + name + where + ": " + e.what());
    }
    m_evaluating.erase(name);
    m_values[name] = v;
    return v;
}

// Binary operators by precedence level, loosest first.
namespace {
// The index is the level: 1 | 2 + 3 << 1 adds first (5), then shifts (10), then ors, giving 11.
const std::vector<std::vector<std::string>> kLevels = {{"|"}, {"&"}, {"<<", ">>"}, {"+", "-"}};
const Token kEnd{};
}  // namespace

Value ExpressionParser::parse() { return parse_binary(0); }

const Token& ExpressionParser::peek(size_t ahead) const {
    return m_pos + ahead < m_tokens.size() ? m_tokens[m_pos + ahead] : kEnd;
}

bool ExpressionParser::at_punct(const char* p, size_t ahead) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Punct && t.text == p;
}

void ExpressionParser::fail(const Token& at, const std::string& reason) const {
    int line = at.line;
    // The end token is not in the list, so the error takes the line of the last real token.
    if (at.kind == TokenKind::End && !m_tokens.empty()) line = m_tokens.back().line;
    throw CompileError(m_file, line, reason);
}

int64_t ExpressionParser::integer(const Value& v, const Token& at, const char* what) const {
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    fail(at, std::string("a string cannot be ") + what);
}

// A cast: "(" type-name ["*"...] ")" followed by something that starts an operand, where the
// type name is not itself a defined name.
bool ExpressionParser::is_cast() const {
    // Only looks ahead and consumes nothing. With X undefined, (X) - 1 is a cast of -1; with X
    // defined it is a subtraction.
    if (!m_allow_casts || !at_punct("(") || peek(1).kind != TokenKind::Name || m_symbols.defined(peek(1).text))
        return false;
    size_t i = 2;
    while (at_punct("*", i)) ++i;
    if (!at_punct(")", i)) return false;
    const Token& next = peek(i + 1);
    return next.kind == TokenKind::Number || next.kind == TokenKind::Name ||
           next.kind == TokenKind::String || at_punct("(", i + 1) || at_punct("-", i + 1) ||
           at_punct("~", i + 1);
}

Value ExpressionParser::parse_binary(int level) {
    if (level == static_cast<int>(kLevels.size())) return parse_unary();
    // Operands come from the next tighter level and the loop folds to the left, so 10 - 3 - 2 is
    // 5. A lone string passes through, since only an operator demands integers.
    Value left = parse_binary(level + 1);
    for (;;) {
        const Token& op = peek();
        bool matched = false;
        for (const auto& p : kLevels[level]) matched = matched || at_punct(p.c_str());
        if (!matched) return left;
        ++m_pos;
        const Value right = parse_binary(level + 1);
        // Unsigned arithmetic makes overflow wrap instead of being undefined.
        const auto a = static_cast<uint64_t>(integer(left, op, ("an operand of " + op.text).c_str()));
        const auto b = static_cast<uint64_t>(integer(right, op, ("an operand of " + op.text).c_str()));
        uint64_t r = 0;
        if (op.text == "|") r = a | b;
        else if (op.text == "&") r = a & b;
        else if (op.text == "+") r = a + b;
        else if (op.text == "-") r = a - b;
        else {
            // A negative count becomes a huge unsigned number, so this one test rejects it too.
            if (b > 63) fail(op, "shift count out of range");
            // The right shift works on the signed value to keep the sign: -8 >> 1 is -4.
            r = op.text == "<<" ? a << b : static_cast<uint64_t>(static_cast<int64_t>(a) >> b);
        }
        left = static_cast<int64_t>(r);
    }
}

namespace {

// One level of nesting, held while the operand inside it is parsed.
class Level {
public:
    explicit Level(int& depth) : m_depth(depth) { ++m_depth; }
    // Runs during exception unwinding too, so a failed expression leaves the shared count
    // balanced.
    ~Level() { --m_depth; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

private:
    int& m_depth;
};

}  // namespace

void ExpressionParser::check_nesting(const Token& at) const {
    // Called before the level is opened: at 255 one more is allowed, at 256 it is refused.
    if (m_symbols.nesting() < kMaxExpressionNesting) return;
    int line = at.line;
    if (at.kind == TokenKind::End && !m_tokens.empty()) line = m_tokens.back().line;
    throw NestingError(m_file, line, "the expression nests parentheses, signs and casts more than " +
                                         std::to_string(kMaxExpressionNesting) + " deep");
}

Value ExpressionParser::parse_unary() {
    const Token& t = peek();
    if (at_punct("-") || at_punct("~") || at_punct("+")) {
        check_nesting(t);
        ++m_pos;
        Value operand;
        {
            const Level level(m_symbols.nesting());
            operand = parse_unary();
        }
        const auto v = static_cast<uint64_t>(integer(operand, t, ("an operand of " + t.text).c_str()));
        // Subtracting from unsigned zero keeps negation of the smallest integer defined; it yields
        // itself.
        return static_cast<int64_t>(t.text == "-" ? 0 - v : t.text == "~" ? ~v : v);
    }
    if (is_cast()) {
        // is_cast has already found the closing parenthesis, so this loop ends. The type is
        // dropped and the operand returned unconverted, which lets a string be cast.
        check_nesting(t);
        while (!at_punct(")")) ++m_pos;
        ++m_pos;
        const Level level(m_symbols.nesting());
        return parse_unary();
    }
    return parse_primary();
}

Value ExpressionParser::parse_primary() {
    const Token& t = peek();
    switch (t.kind) {
    case TokenKind::Number: ++m_pos; return t.value;
    case TokenKind::String: ++m_pos; return t.text;
    // A nested definition is parsed with its own tokens and position, so this parser's place is
    // undisturbed.
    case TokenKind::Name: ++m_pos; return m_symbols.value(t, m_file);
    case TokenKind::Punct:
        if (t.text == "(") {
            check_nesting(t);
            ++m_pos;
            Value v;
            {
                const Level level(m_symbols.nesting());
                v = parse_binary(0);
            }
            if (!at_punct(")")) fail(peek(), "expected ')' but found " + describe(peek()));
            ++m_pos;
            return v;
        }
        break;
    case TokenKind::End: break;
    }
    fail(t, "expected a value but found " + describe(t));
}

}  // namespace pmrc
