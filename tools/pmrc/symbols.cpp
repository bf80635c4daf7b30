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
    auto it = m_defs.find(name);
    if (it == m_defs.end()) {
        if (m_defs.size() >= kMaxDefinitions)
            throw CompileError(file, line, "more than " + std::to_string(kMaxDefinitions) + " names defined");
        it = m_defs.emplace(name, Definition{}).first;
    }
    it->second = Definition{std::move(body), std::move(file), line};
    m_values.erase(name);
}

Value Symbols::value(const Token& use, const std::string& file) {
    const std::string& name = use.text;
    if (auto it = m_values.find(name); it != m_values.end()) return it->second;
    const auto def = m_defs.find(name);
    if (def == m_defs.end()) throw CompileError(file, use.line, "unknown name " + pm::message_text(name));
    const Definition& d = def->second;
    const std::string where = " (defined at " + d.file + ":" + std::to_string(d.line) + ")";
    // A chain too long is reported where the script uses its first name.
    if (m_evaluating.empty()) {
        m_outer_file = file;
        m_outer_line = use.line;
    }
    if (m_evaluating.size() >= size_t(kMaxDefinitionChain))
        throw NestingError(m_outer_file, m_outer_line, "names defined in terms of other names more than " +
                                               std::to_string(kMaxDefinitionChain) + " deep (at " + name + ")");
    if (!m_evaluating.insert(name).second)
        throw CompileError(file, use.line, name + where + " is defined in terms of itself");
    Value v;
    try {
        LineTokens tokens(d.body, d.line, d.file);
        if (tokens.peek().kind == TokenKind::End) throw CompileError(d.file, d.line, "it has no value");
        v = ExpressionParser(tokens, *this, d.file, true).parse();
        if (tokens.peek().kind != TokenKind::End) throw CompileError(d.file, d.line, "unexpected " + describe(tokens.peek()));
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
const std::vector<std::vector<std::string>> kLevels = {{"|"}, {"&"}, {"<<", ">>"}, {"+", "-"}};
}  // namespace

Value ExpressionParser::parse() { return parse_binary(0); }

bool ExpressionParser::at_punct(const char* p, size_t ahead) {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Punct && t.text == p;
}

void ExpressionParser::fail(const Token& at, const std::string& reason) const { throw CompileError(m_file, at.line, reason); }

int64_t ExpressionParser::integer(const Value& v, const Token& at, const char* what) const {
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    fail(at, std::string("a string cannot be ") + what);
}

// A cast: "(" type-name ["*"...] ")" followed by something that starts an operand, where the
// type name is not itself a defined name.
bool ExpressionParser::is_cast() {
    if (!m_allow_casts || !at_punct("(") || peek(1).kind != TokenKind::Name || m_symbols.defined(peek(1).text))
        return false;
    // Types are pointers a few levels deep at most; the lookahead is held to that.
    constexpr size_t kMaxStars = 8;
    size_t i = 2;
    while (i < 2 + kMaxStars && at_punct("*", i)) ++i;
    if (!at_punct(")", i)) return false;
    const Token& next = peek(i + 1);
    return next.kind == TokenKind::Number || next.kind == TokenKind::Name ||
           next.kind == TokenKind::String || at_punct("(", i + 1) || at_punct("-", i + 1) ||
           at_punct("~", i + 1);
}

Value ExpressionParser::parse_binary(int level) {
    if (level == static_cast<int>(kLevels.size())) return parse_unary();
    Value left = parse_binary(level + 1);
    for (;;) {
        bool matched = false;
        for (const auto& p : kLevels[level]) matched = matched || at_punct(p.c_str());
        if (!matched) return left;
        const Token op = m_tokens.next();
        const Value right = parse_binary(level + 1);
        const auto a = static_cast<uint64_t>(integer(left, op, ("an operand of " + op.text).c_str()));
        const auto b = static_cast<uint64_t>(integer(right, op, ("an operand of " + op.text).c_str()));
        uint64_t r = 0;
        if (op.text == "|") r = a | b;
        else if (op.text == "&") r = a & b;
        else if (op.text == "+") r = a + b;
        else if (op.text == "-") r = a - b;
        else {
            if (b > 63) fail(op, "shift count out of range");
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
    if (m_symbols.nesting() < kMaxExpressionNesting) return;
    throw NestingError(m_file, at.line, "the expression nests parentheses, signs and casts more than " +
                                            std::to_string(kMaxExpressionNesting) + " deep");
}

Value ExpressionParser::parse_unary() {
    if (at_punct("-") || at_punct("~") || at_punct("+")) {
        check_nesting(peek());
        const Token t = m_tokens.next();
        Value operand;
        {
            const Level level(m_symbols.nesting());
            operand = parse_unary();
        }
        const auto v = static_cast<uint64_t>(integer(operand, t, ("an operand of " + t.text).c_str()));
        return static_cast<int64_t>(t.text == "-" ? 0 - v : t.text == "~" ? ~v : v);
    }
    if (is_cast()) {
        check_nesting(peek());
        while (!at_punct(")")) m_tokens.next();
        m_tokens.next();
        const Level level(m_symbols.nesting());
        return parse_unary();
    }
    return parse_primary();
}

Value ExpressionParser::parse_primary() {
    switch (peek().kind) {
    case TokenKind::Number: return m_tokens.next().value;
    case TokenKind::String: return m_tokens.next().text;
    case TokenKind::Name: {
        const Token t = m_tokens.next();
        return m_symbols.value(t, m_file);
    }
    case TokenKind::Punct:
        if (at_punct("(")) {
            check_nesting(peek());
            m_tokens.next();
            Value v;
            {
                const Level level(m_symbols.nesting());
                v = parse_binary(0);
            }
            if (!at_punct(")")) fail(peek(), "expected ')' but found " + describe(peek()));
            m_tokens.next();
            return v;
        }
        break;
    case TokenKind::End: break;
    }
    fail(peek(), "expected a value but found " + describe(peek()));
}

}  // namespace pmrc
