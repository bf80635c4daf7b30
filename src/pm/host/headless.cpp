// The headless host: a desktop in memory, played by a script or driven by a test.
#include "pm/host/headless.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <pm/pmwin.h>

#include "pm/host/png.h"

namespace pm {

namespace {

// Script commands are a second apart on the host's clock, so that two clicks on two lines are
// two clicks; the presses of a dblclick are 20 ms apart.
constexpr uint32_t kStepMs = 1000;
constexpr uint32_t kDblClickGapMs = 20;

[[noreturn]] void script_failure(const std::string& path, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, what.c_str());
    std::fflush(stderr);
    std::_Exit(2);
}

}  // namespace

HeadlessHost::HeadlessHost(int32_t width, int32_t height, int32_t scale)
    : m_width(width), m_height(height), m_scale(scale) {}

void HeadlessHost::wait(HostClient& client) {
    if (m_idle) {
        if (!m_idle(client)) client.quit();
        return;
    }
    if (!m_script) {
        // Nothing will ever come: sleep until a signal ends the process.
        for (;;) ::pause();
    }
    while (m_next < m_script->commands.size()) {
        const ScriptCommand& cmd = m_script->commands[m_next++];
        m_clock += kStepMs;
        run_step(client, cmd);
        const bool gave_work = cmd.op != ScriptCommand::Op::Idle && cmd.op != ScriptCommand::Op::Shot &&
                               cmd.op != ScriptCommand::Op::Dump && cmd.op != ScriptCommand::Op::ClipboardSet &&
                               cmd.op != ScriptCommand::Op::Clipboard;
        if (gave_work) return;
    }
    // After the last line: a close request to every top-level window, as if the user closed
    // the program; if it is still waiting after that, a quit.
    switch (m_after_end++) {
    case 0: client.close_all(); return;
    case 1: client.quit(); return;
    default:
        std::fprintf(stderr, "%s: the program did not end after the last line of its script\n",
                     m_script->path.c_str());
        std::_Exit(3);
    }
}

void HeadlessHost::run_step(HostClient& client, const ScriptCommand& cmd) {
    using Op = ScriptCommand::Op;
    auto mouse = [&](InputEvent::Kind kind, Point p) {
        InputEvent ev;
        ev.kind = kind;
        ev.pos = p;
        ev.button = 1;
        ev.time = m_clock;
        client.push_input(ev);
    };
    auto key = [&](InputEvent::Kind kind, const KeySpec& k, USHORT modifiers, bool repeat) {
        InputEvent ev;
        ev.kind = kind;
        ev.vk = k.vk;
        ev.ch = k.ch;
        ev.scan = k.scan;
        ev.modifiers = modifiers;
        ev.repeat = repeat;
        ev.time = m_clock;
        client.push_input(ev);
    };
    // Modifier keys go down before the key and up after it, as a keyboard sends them.
    struct Mod {
        USHORT flag;
        const char* name;
    };
    static constexpr Mod kMods[] = {{KC_CTRL, "ctrl"}, {KC_ALT, "alt"}, {KC_SHIFT, "shift"}};
    auto mods_down = [&](const KeySpec& k) {
        USHORT held = 0;
        for (const Mod& m : kMods)
            if (k.modifiers & m.flag) {
                held |= m.flag;
                key(InputEvent::Kind::KeyDown, *parse_key(m.name), held, false);
            }
    };
    auto mods_up = [&](const KeySpec& k) {
        USHORT held = k.modifiers;
        for (int i = 2; i >= 0; --i)
            if (k.modifiers & kMods[i].flag) {
                held &= USHORT(~kMods[i].flag);
                key(InputEvent::Kind::KeyUp, *parse_key(kMods[i].name), held, false);
            }
    };
    const Point at{cmd.x, cmd.y};
    switch (cmd.op) {
    case Op::Move:
        m_pointer = at;
        mouse(InputEvent::Kind::MouseMove, at);
        break;
    case Op::Down:
    case Op::Up:
        if (cmd.has_pos) {
            m_pointer = at;
            mouse(InputEvent::Kind::MouseMove, at);
        }
        mouse(cmd.op == Op::Down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp, m_pointer);
        break;
    case Op::Click:
    case Op::DblClick:
        m_pointer = at;
        mouse(InputEvent::Kind::MouseMove, at);
        for (int i = 0; i < (cmd.op == Op::DblClick ? 2 : 1); ++i) {
            if (i) m_clock += kDblClickGapMs;
            mouse(InputEvent::Kind::ButtonDown, at);
            m_clock += kDblClickGapMs / 2;
            mouse(InputEvent::Kind::ButtonUp, at);
        }
        break;
    case Op::Key:
        mods_down(cmd.key);
        key(InputEvent::Kind::KeyDown, cmd.key, cmd.key.modifiers, false);
        key(InputEvent::Kind::KeyUp, cmd.key, cmd.key.modifiers, false);
        mods_up(cmd.key);
        break;
    case Op::KeyDown:
        mods_down(cmd.key);
        key(InputEvent::Kind::KeyDown, cmd.key, cmd.key.modifiers, false);
        break;
    case Op::KeyUp:
        key(InputEvent::Kind::KeyUp, cmd.key, cmd.key.modifiers, false);
        mods_up(cmd.key);
        break;
    case Op::Repeat:
        for (int32_t i = 0; i < cmd.count; ++i) key(InputEvent::Kind::KeyDown, cmd.key, cmd.key.modifiers, true);
        break;
    case Op::Idle:
        break;
    case Op::Shot: {
        std::string error;
        client.present_now();
        if (!write_png(m_image.surface(), cmd.file, error))
            script_failure(m_script->path, cmd.line, "cannot write " + cmd.file + ": " + error);
        break;
    }
    case Op::Dump: {
        std::string error;
        if (!write_file_atomic(cmd.file, client.dump_windows(), error))
            script_failure(m_script->path, cmd.line, "cannot write " + cmd.file + ": " + error);
        break;
    }
    case Op::ClipboardSet:
        m_clipboard = cmd.text;
        break;
    case Op::Clipboard: {
        std::string error;
        if (!write_file_atomic(cmd.file, m_clipboard, error))
            script_failure(m_script->path, cmd.line, "cannot write " + cmd.file + ": " + error);
        break;
    }
    case Op::Close:
        client.close_active();
        break;
    case Op::Quit:
        client.quit();
        break;
    }
}

std::unique_ptr<Host> make_headless_host(int32_t width, int32_t height, int32_t scale) {
    return std::make_unique<HeadlessHost>(width, height, scale);
}

}  // namespace pm
