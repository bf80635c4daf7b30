// The program as a command: its arguments, its error messages, and how it ends when nothing
// but signals drives it. Each case runs the built program as a real process.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

std::string program_path() {
#ifdef HUESAMPLER_EXE
    return HUESAMPLER_EXE;
#else
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "huesampler").string();
#endif
}

// A running program with its stdout and stderr on pipes.
class Child {
public:
    // env: NAME=VALUE settings on top of this process's environment, from which every display and
    // window-system setting is taken away first.
    Child(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, err[1], 2);
        std::vector<std::string> envs;
        // A setting given replaces the environment's own (the first of a name is the one read).
        auto given = [&](const std::string& s) {
            return std::any_of(env.begin(), env.end(),
                               [&](const std::string& g) { return s.compare(0, g.find('=') + 1, g, 0, g.find('=') + 1) == 0; });
        };
        for (char** e = environ; *e; ++e) {
            const std::string s = *e;
            if (s.starts_with("DISPLAY=") || s.starts_with("WAYLAND_DISPLAY=") || s.starts_with("PM_") ||
                s.starts_with("SDL_") || given(s))
                continue;
            envs.push_back(s);
        }
        envs.insert(envs.end(), env.begin(), env.end());
        std::vector<std::string> argv_s{program_path()};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (std::string& s : argv_s) argv.push_back(s.data());
        argv.push_back(nullptr);
        for (std::string& s : envs) envp.push_back(s.data());
        envp.push_back(nullptr);
        // The program's own signal dispositions, whatever the test runner's are.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, deflt;
        sigemptyset(&none);
        sigemptyset(&deflt);
        sigaddset(&deflt, SIGINT);
        sigaddset(&deflt, SIGTERM);
        sigaddset(&deflt, SIGHUP);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &deflt);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (posix_spawn(&m_pid, argv[0], &fa, &attr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }
    ~Child() {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
        if (m_err >= 0) ::close(m_err);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    const std::string& out() const { return m_out_text; }
    const std::string& err() const { return m_err_text; }

    // Reads both pipes until stderr holds a whole line or the program closes them; false when
    // neither came within the time.
    bool wait_for_error_line(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_err_text.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !read_some(int(left.count()))) return false;
        }
        return true;
    }

    // Reads everything and reaps the program; its exit status, or -1 when it did not exit
    // normally within the time (it is killed then) or died of a signal.
    int finish(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_out >= 0 || m_err >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ::kill(m_pid, SIGKILL);
                break;
            }
            read_some(int(left.count()));
        }
        int raw = 0;
        m_reaped = ::waitpid(m_pid, &raw, 0) == m_pid;
        return m_reaped && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

private:
    // One poll of the open pipes; false when nothing arrived in time or both are closed.
    bool read_some(int timeout_ms) {
        pollfd fds[2];
        int n = 0;
        for (int fd : {m_out, m_err})
            if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
        if (n == 0 || ::poll(fds, nfds_t(n), timeout_ms) <= 0) return false;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            char buf[4096];
            const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            int& fd = fds[i].fd == m_out ? m_out : m_err;
            std::string& text = fds[i].fd == m_out ? m_out_text : m_err_text;
            if (got > 0) {
                text.append(buf, size_t(got));
            } else {
                ::close(fd);
                fd = -1;
            }
        }
        return true;
    }

    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_out = -1;
    int m_err = -1;
    std::string m_out_text;
    std::string m_err_text;
};

constexpr std::chrono::seconds kLimit{60};

size_t lines(const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\n')); }

// ---- arguments ----------------------------------------------------------------------------

struct ArgCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<const char*> out_has;  // on stdout
    const char* err_has;               // in the one line on stderr; null: stderr stays empty
};

void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.name; }

const ArgCase kArgCases[] = {
    {"Help", {"--help"}, 0,
     {"Usage: huesampler [--help | --version]", "PM_HOST", "PM_MODE", "PM_DESKTOP", "PM_SCALE", "PM_SCRIPT", "DISPLAY",
      "XDG_CONFIG_HOME", "Alt+F4", "Space", "Exit status", "  3  ", "  4  ", "libsdl2-2.0-0"},
     nullptr},
    {"Version", {"--version"}, 0, {"huesampler " HUESAMPLER_VERSION "\n"}, nullptr},
    {"UnknownOption", {"--frobnicate"}, 2, {}, "unknown option '--frobnicate'"},
    {"ShortOption", {"-h"}, 2, {}, "unknown option '-h'"},
    {"AnArgument", {"colours.txt"}, 2, {}, "unexpected argument 'colours.txt'"},
    {"HelpAndMore", {"--help", "--version"}, 2, {}, "--help takes nothing after it, not '--version'"},
    {"VersionAndMore", {"--version", "x"}, 2, {}, "--version takes nothing after it, not 'x'"},
    // Outside text is quoted short and with its control characters written out.
    {"EscapesInAnOption", {"--\x1b]0;owned\x07"}, 2, {}, "unknown option '--\\x1B]0;owned\\x07'"},
    {"AHugeArgument", {std::string(120 * 1024, 'a')}, 2, {}, "unexpected argument 'aaaaaaaaaa"},
};

class CommandLine : public ::testing::TestWithParam<ArgCase> {};

// A message that quotes outside text is one short line, whatever the text: no control character
// reaches the terminal and some 80 bytes of the text at most.
void expect_short_and_clean(const std::string& line) {
    EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
    for (unsigned char c : line.substr(0, line.size() - 1)) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << int(c);
}

TEST_P(CommandLine, AnswersOrRefusesBeforeAnythingStarts) {
    const ArgCase& c = GetParam();
    // No display and no host: an argument that started the program would fail differently.
    Child child(c.args, {});
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(kLimit), c.status) << child.err();
    for (const char* text : c.out_has) EXPECT_NE(child.out().find(text), std::string::npos) << "want " << text;
    if (!c.err_has) {
        EXPECT_EQ(child.err(), "");
        return;
    }
    EXPECT_EQ(child.out(), "");
    EXPECT_EQ(lines(child.err()), 1u) << child.err();
    EXPECT_TRUE(child.err().starts_with("huesampler: ")) << child.err();
    EXPECT_NE(child.err().find(c.err_has), std::string::npos) << child.err();
    EXPECT_NE(child.err().find("huesampler --help"), std::string::npos) << child.err();
    expect_short_and_clean(child.err());
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::ValuesIn(kArgCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- answers and dumps that cannot be written ----------------------------------------------

// Runs the program with fd as its stdout (the caller's to close) and its stderr on a pipe; the
// exit status (-1 for a signal) and what it said.
std::pair<int, std::string> run_with_stdout(int fd, const std::vector<std::string>& args,
                                            const std::vector<std::string>& env) {
    int err[2];
    if (::pipe(err) != 0) return {-2, ""};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, 1);
        ::dup2(err[1], 2);
        ::close(err[0]);
        for (const char* n : {"DISPLAY", "WAYLAND_DISPLAY", "PM_HOST", "PM_SCRIPT", "PM_MODE"}) ::unsetenv(n);
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        ::signal(SIGPIPE, SIG_DFL);
        std::vector<std::string> argv_s{program_path()};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : argv_s) argv.push_back(s.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(err[1]);
    std::string said;
    char buf[4096];
    for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    ::close(err[0]);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, said};
}

// An answer that cannot be written says so; a dump into a pipe whose reader went is a file that
// cannot be written (status 2), not a death by SIGPIPE.
TEST(Output, AnAnswerOrADumpThatCannotBeWrittenSaysSo) {
    const std::string dir = (std::filesystem::temp_directory_path() / ("pm-output-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/readonly";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const int ro = ::open(file.c_str(), O_RDONLY);
    for (const char* arg : {"--version", "--help"}) {
        const auto [status, said] = run_with_stdout(ro, {arg}, {});
        EXPECT_EQ(status, 1) << arg;
        EXPECT_NE(said.find("huesampler: cannot write the "), std::string::npos) << said;
    }
    ::close(ro);

    const std::string script = dir + "/script";
    f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("dump /dev/stdout\n", f);
    std::fclose(f);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    ::close(pipe_fds[0]);
    const auto [status, said] = run_with_stdout(pipe_fds[1], {}, {"PM_HOST=headless", "PM_DESKTOP=64x48", "PM_SCRIPT=" + script});
    ::close(pipe_fds[1]);
    EXPECT_EQ(status, 2) << said;
    EXPECT_NE(said.find("cannot write /dev/stdout: Broken pipe"), std::string::npos) << said;
    std::filesystem::remove_all(dir);
}

// PM_EXIT_AFTER_FIRST_FRAME=1 ends a headless run too, once its first frame is drawn.
TEST(Output, ExitAfterTheFirstFrameEndsAHeadlessRun) {
    Child child({}, {"PM_HOST=headless", "PM_DESKTOP=320x200", "PM_EXIT_AFTER_FIRST_FRAME=1"});
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(kLimit), 0) << child.err();
}

// Fontconfig is loaded only when the program must ask it something: the first start (no kept
// answer for its font) loads it; a start that finds the answer kept maps no part of it.
TEST(Output, OnlyAStartWithoutItsFontAnswerKeptLoadsFontconfig) {
    const std::string cache =
        (std::filesystem::temp_directory_path() / ("pm-fc-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(cache);
    auto loads_fontconfig = [&] {
        Child child({}, {"PM_HOST=headless", "PM_DESKTOP=320x200", "PM_EXIT_AFTER_FIRST_FRAME=1",
                         "XDG_CACHE_HOME=" + cache, "LD_DEBUG=files"});
        EXPECT_TRUE(child.started());
        EXPECT_EQ(child.finish(kLimit), 0) << child.err();
        return child.err().find("file=libfontconfig.so.1") != std::string::npos;
    };
    EXPECT_TRUE(loads_fontconfig()) << "the first start asks fontconfig";
    EXPECT_FALSE(loads_fontconfig()) << "a start with the kept answer loaded fontconfig";
    std::filesystem::remove_all(cache);
}

// ---- settings that cannot work ------------------------------------------------------------

struct EnvCase {
    const char* name;
    std::vector<std::string> env;
    int status;
    const char* err_has;
};

void PrintTo(const EnvCase& c, std::ostream* os) { *os << c.name; }

const EnvCase kEnvCases[] = {
    {"NoDisplay", {}, 1, "no display found"},
    // SDL's drivers would print lines of their own; the program says it first, in one.
    {"SdlWithoutDisplay", {"PM_HOST=sdl"}, 1, "PM_HOST=sdl, but no display is set (set DISPLAY"},
    {"X11WithoutDisplay", {"PM_HOST=x11"}, 1, "PM_HOST=x11, but DISPLAY is not set (set it"},
    {"UnknownHost", {"PM_HOST=vnc"}, 1, "PM_HOST=vnc"},
    {"BadDesktop", {"PM_HOST=headless", "PM_DESKTOP=0x0"}, 1, "PM_DESKTOP=0x0"},
    {"MissingScript", {"PM_HOST=headless", "PM_SCRIPT=/nonexistent/script"}, 2,
     "/nonexistent/script: cannot read the script: No such file or directory"},
    {"ScriptIsADirectory", {"PM_HOST=headless", "PM_SCRIPT=/"}, 2, "/: cannot read the script: Is a directory"},
    {"EscapesInASetting", {"PM_HOST=\x1b[31mvnc"}, 1, "PM_HOST=\\x1B[31mvnc: want"},
    {"AHugeDesktop", {"PM_HOST=headless", "PM_DESKTOP=" + std::string(120 * 1024, '9')}, 1, "PM_DESKTOP=9999"},
    {"AHugeScale", {"PM_HOST=headless", "PM_SCALE=" + std::string(120 * 1024, '1')}, 1, "PM_SCALE=1111"},
    {"AHugeMode", {"PM_MODE=" + std::string(120 * 1024, 'w'), "PM_HOST=headless"}, 1, "PM_MODE=wwww"},
};

class Settings : public ::testing::TestWithParam<EnvCase> {};

TEST_P(Settings, EndWithOneLineThatSaysWhatToDo) {
    const EnvCase& c = GetParam();
    Child child({}, c.env);
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.finish(kLimit), c.status) << child.err();
    EXPECT_EQ(lines(child.err()), 1u) << child.err();
    EXPECT_TRUE(child.err().starts_with("huesampler: ")) << child.err();
    EXPECT_NE(child.err().find(c.err_has), std::string::npos) << child.err();
    expect_short_and_clean(child.err());
}

INSTANTIATE_TEST_SUITE_P(Cases, Settings, ::testing::ValuesIn(kEnvCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- headless, with nothing but signals to end it ------------------------------------------

struct SignalCase {
    const char* name;
    int sig;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class Signals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signals, CloseTheProgramAsItsUserWouldAndItEndsWithStatusZero) {
    Child child({}, {"PM_HOST=headless", "PM_DESKTOP=320x200"});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait_for_error_line(kLimit)) << child.err();
    EXPECT_EQ(child.err(),
              "huesampler: running on a headless desktop of 320x200 pixels, with no window on the screen; "
              "press Ctrl+C or send SIGTERM to close it\n");
    ASSERT_EQ(::kill(child.pid(), GetParam().sig), 0);
    EXPECT_EQ(child.finish(kLimit), 0) << child.err();
    EXPECT_EQ(lines(child.err()), 1u) << child.err();
}

// A second signal while the first close is still under way ends the message loop; either way
// the program ends cleanly.
TEST(SignalsInARow, StillEndTheProgramWithStatusZero) {
    Child child({}, {"PM_HOST=headless", "PM_DESKTOP=320x200"});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait_for_error_line(kLimit)) << child.err();
    ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
    ASSERT_EQ(::kill(child.pid(), SIGINT), 0);
    EXPECT_EQ(child.finish(kLimit), 0) << child.err();
}

// With a script the same signals close the program the same way. The script's first line writes
// to a FIFO, so the test knows the program runs when the signal comes: it waits (blocked) until
// the next step, never ending the program by the signal's own default.
TEST_P(Signals, CloseAProgramPlayingAScriptTheSameWay) {
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("pm-signal-script-" + std::string(GetParam().name) + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string fifo = dir + "/fifo", script = dir + "/script";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "dump %s\nrepeat space 100000\nrepeat space 100000\n", fifo.c_str());
        std::fclose(f);
    }
    Child child({}, {"PM_HOST=headless", "PM_DESKTOP=320x200", "PM_SCRIPT=" + script});
    ASSERT_TRUE(child.started());
    const int reader = ::open(fifo.c_str(), O_RDONLY);  // the program is at its first line
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::kill(child.pid(), GetParam().sig), 0);
    char buf[4096];
    while (::read(reader, buf, sizeof buf) > 0) {
    }
    ::close(reader);
    EXPECT_EQ(child.finish(kLimit), 0) << child.err();
    EXPECT_EQ(child.err(), "");
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Each, Signals,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT}, SignalCase{"Hup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
