#include "script.h"

#include "compile_error.h"
#include "lexer.h"
#include "pointer_art.h"
#include "source.h"
#include "symbols.h"

#include "pm/res/color_pointer.h"
#include "pm/res/dialog_template.h"

#include <pm/pmwin.h>

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace pmrc {
namespace {

constexpr int kMaxIncludeDepth = 32;
// Dialog items inside one another: real dialogs nest two or three deep.
constexpr int kMaxItemDepth = 64;
// All the resources of one script together. The program's own come to a few kilobytes; the table
// source pmrc writes for them is some six times their size.
constexpr size_t kMaxTemplateBytes = 0xFFFF;
constexpr size_t kMaxResourceBytes = size_t(4) << 20;

// There is no '\r' to strip here, because split_logical_lines has already removed it from the line
// ends. The result points into the argument's storage.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Any type but RT_POINTER is called a dialog template, so a new resource type needs its own case
// here.
const char* type_name(ULONG type) { return type == RT_POINTER ? "pointer" : "dialog template"; }

// The script's tokens: its logical lines again, past the directives (read before any of this),
// each lexed as it is reached.
class ScriptTokens : public TokenStream {
public:
    ScriptTokens(std::string_view code, const std::string& file, int last_line)
        : m_lines(code), m_file(file), m_last_line(last_line) {}

protected:
    Token fetch() override {
        for (;;) {
            if (m_lexer) {
                Token t = m_lexer->next();
                if (t.kind != TokenKind::End) return t;
                m_lexer.reset();
            }
            LogicalLine l;
            if (!m_lines.next(l)) return Token{TokenKind::End, "", 0, m_last_line};
            const std::string_view text = trim(l.text);
            if (!text.empty() && !text.starts_with("#")) m_lexer.emplace(text, l.line, m_file);
        }
    }

private:
    LogicalLines m_lines;
    const std::string& m_file;
    int m_last_line;
    std::optional<Lexer> m_lexer;
};

class Compiler {
public:
    explicit Compiler(std::filesystem::path script) : m_script(std::move(script)), m_file(m_script.string()) {}

    CompiledScript run() {
        read(m_script, true, 0);
        ScriptTokens tokens(m_code, m_file, m_last_line);
        m_tokens = &tokens;
        while (peek().kind != TokenKind::End) statement();
        m_tokens = nullptr;
        return CompiledScript{std::move(m_resources), std::move(m_inputs)};
    }

private:
    // ---- files and directives ----------------------------------------------------------------

    // Reads the directives of a file; the script's own text is kept (m_code) for its tokens.
    void read(const std::filesystem::path& path, bool is_script, int depth) {
        std::error_code ec;
        const auto canonical = std::filesystem::weakly_canonical(path, ec);
        if (!m_read.insert(ec ? path : canonical).second) return;   // each file is read once
        std::string code;
        try {
            code = read_file(path);
        } catch (const CompileError& e) {
            if (e.line() != 0 || !is_script) throw;
            throw CompileError(path.string(), 0, std::string("cannot read: ") + e.what());
        }
        m_input_bytes += code.size();
        if (m_input_bytes > kMaxInputBytes)
            throw CompileError(path.string(), 0, "the script and its headers come to more than " +
                                                     std::to_string(kMaxInputBytes) + " bytes");
        remove_comments(code, path.string());
        m_inputs.push_back(path);
        if (is_script) m_code = std::move(code);
        const std::string& text_of_file = is_script ? m_code : code;
        LogicalLines lines(text_of_file);
        LogicalLine l;
        while (lines.next(l)) {
            const std::string_view text = trim(l.text);
            if (text.starts_with("#")) {
                // Directives are short; one with continuations is joined into a copy.
                if (text.find('\\') == std::string_view::npos) {
                    directive(text.substr(1), path, l.line, is_script, depth);
                } else {
                    std::string whole = joined(text);
                    directive(trim(whole).substr(1), path, l.line, is_script, depth, &whole);
                }
            } else if (is_script && !text.empty()) {
                m_last_line = l.line;
            }
        }
        if (is_script && m_last_line == 0) m_last_line = 1;
    }

    // text lies in *owner when owner is given (a joined copy), which a #define may then take over.
    void directive(std::string_view text, const std::filesystem::path& file, int line, bool is_script, int depth,
                   std::string* owner = nullptr) {
        text = trim(text);
        const std::string where = file.string();
        if (text.starts_with("include")) {
            const std::string_view arg = trim(text.substr(7));
            if (arg.starts_with("<")) return;   // a system header holds nothing a script can use
            if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"')
                throw CompileError(where, line, "expected #include \"file\"");
            if (depth >= kMaxIncludeDepth) throw CompileError(where, line, "#include nested too deeply");
            const auto target = file.parent_path() / std::string(arg.substr(1, arg.size() - 2));
            try {
                read(target, false, depth + 1);
            } catch (const CompileError& e) {
                if (e.line() != 0) throw;
                throw CompileError(where, line, "cannot include " + target.string() + ": " + e.what());
            }
            return;
        }
        if (text.starts_with("define")) {
            std::string_view rest = text.substr(6);
            if (rest.empty() || (rest.front() != ' ' && rest.front() != '\t'))
                throw CompileError(where, line, "expected #define NAME value");
            rest = trim(rest);
            size_t n = 0;
            while (n < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[n])) || rest[n] == '_')) ++n;
            if (n == 0 || std::isdigit(static_cast<unsigned char>(rest[0])))
                throw CompileError(where, line, "expected #define NAME value");
            if (n < rest.size() && rest[n] == '(') {
                if (is_script) throw CompileError(where, line, "macros with parameters are not supported");
                return;   // a function-like macro in a header: nothing a script can use
            }
            const std::string_view body = trim(rest.substr(n));
            std::string name(rest.substr(0, n));
            if (owner) {   // a value as long as the file is not copied again
                const size_t at = static_cast<size_t>(body.data() - owner->data()), size = body.size();
                owner->resize(at + size);
                owner->erase(0, at);
                m_symbols.define(name, std::move(*owner), where, line);
            } else {
                m_symbols.define(name, std::string(body), where, line);
            }
            return;
        }
        if (is_script) throw CompileError(where, line, "unsupported directive #" + std::string(text.substr(0, text.find(' '))));
        // Headers: conditionals, pragmas and the rest are skipped; pmrc takes every #define.
    }

    // ---- tokens ---------------------------------------------------------------------------------

    const Token& peek() { return m_tokens->peek(); }
    Token next() { return m_tokens->next(); }
    bool at_name(const char* name) { return peek().kind == TokenKind::Name && peek().text == name; }

    // m_file is the right name for every token, since only the script's own lines are tokenized.
    [[noreturn]] void fail(const Token& at, const std::string& reason) const { throw CompileError(m_file, at.line, reason); }

    void expect_name(const char* name) {
        if (!at_name(name)) fail(peek(), std::string("expected ") + name + " but found " + describe(peek()));
        next();
    }
    void expect_comma() {
        if (peek().kind != TokenKind::Punct || peek().text != ",") fail(peek(), "expected ',' but found " + describe(peek()));
        next();
    }

    Value value() { return ExpressionParser(*m_tokens, m_symbols, m_file, false).parse(); }

    // The range is checked on the 64-bit value, before callers cast it to a narrower type, so a
    // number that is too large is an error and is not cut short. The first token is copied
    // beforehand because peek() has moved on by the time an error is reported.
    int64_t number(const char* what, int64_t lo, int64_t hi) {
        const Token start = peek();
        const Value v = value();
        const auto* i = std::get_if<int64_t>(&v);
        if (!i) fail(start, std::string("the ") + what + " must be a number, not a string");
        if (*i < lo || *i > hi)
            fail(start, std::string("the ") + what + " " + std::to_string(*i) + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
        return *i;
    }

    // A string, or a number n standing for "#n".
    std::string text(const char* what) {
        // The number 5 gives "#5", the same text as WC_STATIC. A string is returned as it is, even
        // when empty, so a caller that needs some text must check for it.
        const Token start = peek();
        const Value v = value();
        if (const auto* s = std::get_if<std::string>(&v)) return *s;
        const int64_t n = std::get<int64_t>(v);
        if (n < 0 || n > 0xFFFF) fail(start, std::string("the ") + what + " number " + std::to_string(n) + " is outside 0 to 65535");
        return "#" + std::to_string(n);
    }

    // ---- statements -----------------------------------------------------------------------------

    void statement() {
        if (at_name("POINTER")) return pointer();
        if (at_name("DLGTEMPLATE")) return dialog_template();
        fail(peek(), "expected POINTER or DLGTEMPLATE but found " + describe(peek()));
    }

    void add(ULONG type, const Token& at, ULONG id, std::vector<uint8_t> data, std::string source) {
        const auto [it, fresh] = m_first.emplace(std::pair(type, id), at.line);
        if (!fresh)
            fail(at, std::string("second ") + type_name(type) + " " + std::to_string(id) + " (the first is at line " + std::to_string(it->second) + ")");
        m_resource_bytes += data.size();
        if (m_resource_bytes > kMaxResourceBytes)
            fail(at, "the resources come to more than " + std::to_string(kMaxResourceBytes) + " bytes");
        m_resources.push_back(Resource{type, id, std::move(data), std::move(source)});
    }

    void pointer() {
        const Token keyword = next();
        const auto id = static_cast<ULONG>(number("pointer id", 1, 0xFFFF));
        const Token name = next();
        if (name.kind != TokenKind::String) fail(name, "expected the pointer art file name in quotes but found " + describe(name));
        const auto path = m_script.parent_path() / name.text;
        std::string art;
        try {
            art = read_file(path);
        } catch (const CompileError& e) {
            // A file that cannot be read is reported at its name in the script. Mistakes in the
            // art are found by parse_pointer_art, outside this try, and keep the art file's own
            // name and line.
            fail(name, "cannot read " + path.string() + ": " + e.what());
        }
        // Listed once for each statement, so two pointers made from the same art name it twice.
        m_inputs.push_back(path);
        const pm::res::ColorPointer ptr = parse_pointer_art(art, path.string());
        add(RT_POINTER, keyword, id, pm::res::encode_color_pointer(ptr), name.text);
    }

    void dialog_template() {
        const Token keyword = next();
        pm::res::DialogTemplate t;
        t.codepage = 437;
        const auto id = static_cast<ULONG>(number("dialog template id", 1, 0xFFFF));
        if (at_name("CODEPAGE")) {
            next();
            t.codepage = static_cast<USHORT>(number("code page", 0, 0xFFFF));
        }
        expect_name("BEGIN");
        if (!at_name("DIALOG") && !at_name("CONTROL")) fail(peek(), "expected DIALOG or CONTROL but found " + describe(peek()));
        m_template_bytes = pm::res::kDialogTemplateHeaderBytes;
        t.root = item(0);
        if (!at_name("END")) fail(peek(), "a dialog template holds one DIALOG (put the controls in its BEGIN ... END); found " + describe(peek()));
        next();
        auto data = pm::res::write_dialog_template(t);
        if (data.empty()) fail(keyword, "the dialog template cannot be written");
        add(RT_DIALOG, keyword, id, std::move(data), "dialog template");
    }

    pm::res::DialogItem item(int depth) {
        if (depth >= kMaxItemDepth)
            fail(peek(), "dialog items nested more than " + std::to_string(kMaxItemDepth) + " deep");
        const Token keyword = next();
        const bool frame = keyword.text == "DIALOG";
        pm::res::DialogItem it;
        it.text = text("text");
        expect_comma();
        it.id = static_cast<USHORT>(number("id", -0x8000, 0xFFFF));
        expect_comma();
        it.x = static_cast<int16_t>(number("x position", -0x8000, 0x7FFF));
        expect_comma();
        it.y = static_cast<int16_t>(number("y position", -0x8000, 0x7FFF));
        expect_comma();
        it.cx = static_cast<int16_t>(number("width", -0x8000, 0x7FFF));
        expect_comma();
        it.cy = static_cast<int16_t>(number("height", -0x8000, 0x7FFF));
        expect_comma();
        if (frame) {
            it.class_name = WC_FRAME;
        } else {
            const Token start = peek();
            it.class_name = text("class");
            if (it.class_name.empty() || it.class_name == "#0") fail(start, "the class must not be empty or #0");
            expect_comma();
        }
        it.style = static_cast<ULONG>(number("style", -0x80000000LL, 0xFFFFFFFFLL));
        if (frame && peek().kind == TokenKind::Punct && peek().text == ",") {
            next();
            it.ctl_data = pm::res::frame_ctl_data(static_cast<ULONG>(number("frame flags", 0, 0xFFFFFFFFLL)));
        }
        // The template is counted as it is read, so the item that makes it too large is the one
        // named, and no more of it is held than can be written.
        m_template_bytes += pm::res::dialog_item_bytes(it);
        if (m_template_bytes > kMaxTemplateBytes)
            fail(keyword, "the dialog template does not fit in " + std::to_string(kMaxTemplateBytes) + " bytes");
        if (at_name("BEGIN")) {
            next();
            while (!at_name("END")) {
                if (!at_name("DIALOG") && !at_name("CONTROL"))
                    fail(peek(), "expected CONTROL, DIALOG or END but found " + describe(peek()));
                it.children.push_back(item(depth + 1));
            }
            next();
        }
        return it;
    }

    std::filesystem::path m_script;
    std::string m_file;
    Symbols m_symbols;
    std::set<std::filesystem::path> m_read;
    std::string m_code;                 // the script, comments removed
    size_t m_input_bytes = 0;           // of the script and its headers
    TokenStream* m_tokens = nullptr;    // the script's, while it is compiled
    int m_last_line = 0;
    size_t m_resource_bytes = 0;
    size_t m_template_bytes = 0;        // of the dialog template being compiled
    std::vector<Resource> m_resources;
    std::vector<std::filesystem::path> m_inputs;
    // The line of the first resource with each type and id, for add().
    std::map<std::pair<ULONG, ULONG>, int> m_first;
};

}  // namespace

CompiledScript compile_script(const std::filesystem::path& script) { return Compiler(script).run(); }

}  // namespace pmrc
