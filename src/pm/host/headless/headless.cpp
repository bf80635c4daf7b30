// The headless host: a desktop in memory, played by a script or driven by a test.
//
// What it implements of the seam (host.h), beside the other hosts':
//   modes      desktop; windows mode only for the window system's own tests (set_windows_mode)
//   drags      taken only when a test asks (set_takes_window_drags)
//   icons      none (no window of its own)
//   clipboard  its own, in memory; a test can make a read wait for its answer
//   scale      PM_SCALE, else 1: it has no screen whose density could say more
//   cursor     the shape's key is kept for tests, nothing is drawn; alarm: counted
#include "pm/host/headless/headless.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <pm/pmwin.h>

#include "pm/base/message_text.h"
#include "pm/base/output_file.h"
#include "pm/host/png.h"

namespace pm {

namespace {

// Script commands are a second apart on the host's clock, so that two clicks on two lines are
// two clicks; the presses of a dblclick are 20 ms apart.
constexpr uint32_t kStepMs = 1000;
constexpr uint32_t kDblClickGapMs = 20;

[[noreturn]] void script_failure(const std::string& path, uint32_t line, const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s:%u: %s\n", program_invocation_short_name, message_text(path, 4096).c_str(),
                 unsigned(line), what.c_str());
    std::fflush(stderr);
    std::_Exit(kExitBadScript);
}

}  // namespace

HeadlessHost::HeadlessHost(int32_t width, int32_t height, int32_t scale)
    : m_width(width), m_height(height), m_scale(scale) {}

HeadlessHost::~HeadlessHost() {
    // The program ended (a quit, a close, a key that closed it) with lines still to come: what
    // they were to do never happened, and the run must not pass for a whole one.
    if (m_script && m_next < m_script->commands.size()) {
        const ScriptCommand& first = m_script->commands[m_next];
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s:%u: not run: the program ended before this line\n",
                     program_invocation_short_name, message_text(m_script->path, 4096).c_str(),
                     unsigned(first.line));
        std::fflush(stderr);
        std::_Exit(kExitLinesNotRun);
    }
    // The signals stay blocked: one that comes while the program ends must not kill a program
    // that is ending cleanly, and the process's exit discards it.
    if (m_signal_fd >= 0) ::close(m_signal_fd);
}

bool HeadlessHost::close_on_signals(std::string& error) {
    if (m_signal_fd >= 0) return true;
    sigset_t mine;
    sigemptyset(&mine);
    sigaddset(&mine, SIGINT);
    sigaddset(&mine, SIGTERM);
    sigaddset(&mine, SIGHUP);
    // Blocked first, so that a signal from now on waits in the fd instead of ending the process.
    sigset_t old;
    if (sigprocmask(SIG_BLOCK, &mine, &old) != 0) {
        error = std::string("cannot block SIGINT, SIGTERM and SIGHUP: ") + std::strerror(errno);
        return false;
    }
    m_signal_fd = signalfd(-1, &mine, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_signal_fd < 0) {
        error = std::string("cannot read signals: ") + std::strerror(errno);
        sigprocmask(SIG_SETMASK, &old, nullptr);
        return false;
    }
    return true;
}

bool HeadlessHost::give_drag_release(HostClient& client) {
    if (!m_drag_release) return false;
    m_drag_release = false;
    InputEvent up;
    up.kind = InputEvent::Kind::ButtonUp;
    up.button = 1;
    up.pos = m_drags.back().pos;
    up.window = m_drags.back().id;
    up.time = m_clock;
    client.push_input(up);
    return true;
}

std::optional<std::string> HeadlessHost::ask_elsewhere() {
    if (m_answered) {
        m_answered = false;
        return std::exchange(m_answer, std::nullopt);
    }
    if (!m_asked) {
        m_asked = true;
        ++m_requests;
    }
    return std::nullopt;
}

bool HeadlessHost::give_clipboard_answer(HostClient& client) {
    if (!m_answer_due) return false;
    m_answer_due = m_asked = false;
    m_answered = true;
    client.clipboard_arrived();
    return true;
}

bool HeadlessHost::take_signal(bool block) {
    if (m_signal_fd < 0) return false;
    for (;;) {
        signalfd_siginfo info;
        const ssize_t n = ::read(m_signal_fd, &info, sizeof info);
        if (n == ssize_t(sizeof info)) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && block) {
            pollfd p{m_signal_fd, POLLIN, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        // Nothing waiting; or the descriptor failed, which only a quit can answer when blocking.
        return block;
    }
}

void HeadlessHost::on_signal(HostClient& client) {
    // The first signal closes the program as its user would; one after that, while it is still
    // running (a window that refused to close, say), ends the message loop. A script's lines
    // still to come are not run: the run was ended, as its user may.
    if (m_script) {
        m_next = m_script->commands.size();
        m_after_end = std::max(m_after_end, 1);
    }
    if (m_signals++ > 0) client.quit();
    else client.close_all();
}

bool HeadlessHost::end_after_first_frame(HostClient& client) {
    if (!m_first_frame_done) return false;
    m_first_frame_done = m_exit_after_first_frame = false;
    if (m_script) {
        m_next = m_script->commands.size();
        m_after_end = std::max(m_after_end, 1);
    }
    client.quit();
    return true;
}

void HeadlessHost::wait(HostClient& client) {
    if (end_after_first_frame(client)) return;
    if (give_drag_release(client)) return;
    if (give_clipboard_answer(client)) return;
    if (m_idle) {
        if (!m_idle(client)) client.quit();
        return;
    }
    if (m_script && take_signal(false)) {
        on_signal(client);
        return;
    }
    if (!m_script && m_signal_fd >= 0) {
        if (!m_announced) {
            m_announced = true;
            std::fprintf(stderr,
                         "%s: running on a headless desktop of %dx%d pixels, with no window on the screen; "
                         "press Ctrl+C or send SIGTERM to close it\n",
                         program_invocation_short_name, int(m_width), int(m_height));
            std::fflush(stderr);
        }
        take_signal(true);
        on_signal(client);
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
                               cmd.op != ScriptCommand::Op::Dump && cmd.op != ScriptCommand::Op::Accessible &&
                               cmd.op != ScriptCommand::Op::ClipboardSet &&
                               cmd.op != ScriptCommand::Op::Clipboard;
        if (gave_work) return;
    }
    // After the last line: a close request to every top-level window, as if the user closed
    // the program; if it is still waiting after that, a quit.
    switch (m_after_end++) {
    case 0: client.close_all(); return;
    case 1: client.quit(); return;
    default:
        std::fprintf(stderr, "%s: %s: the program did not end after the last line of its script\n",
                     program_invocation_short_name, message_text(m_script->path, 4096).c_str());
        std::_Exit(kExitDidNotEnd);
    }
}

void HeadlessHost::run_step(HostClient& client, const ScriptCommand& cmd) {
    using Op = ScriptCommand::Op;
    auto mouse = [&](InputEvent::Kind kind, Point p) {
        InputEvent ev;
        ev.kind = kind;
        ev.pos = p;
        ev.button = cmd.button;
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
        const char* file = m_script->file(cmd);
        client.present_now();
        if (!write_png(m_image.surface(), file, error))
            script_failure(m_script->path, cmd.line, "cannot write " + message_text(file, 4096) + ": " + error);
        break;
    }
    case Op::Dump: {
        std::string error;
        const char* file = m_script->file(cmd);
        if (!write_file_atomic(file, client.dump_windows(), error))
            script_failure(m_script->path, cmd.line, "cannot write " + message_text(file, 4096) + ": " + error);
        break;
    }
    case Op::Accessible: {
        std::string error;
        const char* file = m_script->file(cmd);
        if (!write_file_atomic(file, client.dump_accessible(), error))
            script_failure(m_script->path, cmd.line, "cannot write " + message_text(file, 4096) + ": " + error);
        break;
    }
    case Op::ClipboardSet:
        m_clipboard = std::string(m_script->text(cmd));
        break;
    case Op::Clipboard: {
        std::string error;
        const char* file = m_script->file(cmd);
        if (!write_file_atomic(file, m_clipboard, error))
            script_failure(m_script->path, cmd.line, "cannot write " + message_text(file, 4096) + ": " + error);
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
