// Files written whole or not at all: what replaces a target, what is written in place, what is
// never followed, and that nothing is left behind when a write fails or the process is ended.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pm/base/output_file.h"
#include "pm/host/png.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("pm-output-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The names in the directory, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
};

TEST_F(OutputFileTest, ReplacesARegularFileWhole) {
    const fs::path target = m_dir / "out.txt";
    std::ofstream(target) << "old";
    std::string error;
    ASSERT_TRUE(write_file_atomic(target, "new text", error)) << error;
    EXPECT_EQ(slurp(target), "new text");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.txt"});
}

TEST_F(OutputFileTest, ASymlinkAtTheTargetIsReplacedNotWrittenThrough) {
    const fs::path victim = m_dir / "victim";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, m_dir / "out.txt");
    std::string error;
    ASSERT_TRUE(write_file_atomic(m_dir / "out.txt", "new", error)) << error;
    EXPECT_EQ(slurp(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(m_dir / "out.txt"));
    EXPECT_EQ(slurp(m_dir / "out.txt"), "new");
}

// A temporary name that a process's id makes predictable is where an attacker who can write the
// directory plants a symlink; nothing may be written through it.
TEST_F(OutputFileTest, ASymlinkPlantedAtAPredictableTemporaryIsNotFollowed) {
    const fs::path victim = m_dir / "victim";
    std::ofstream(victim) << "precious";
    const fs::path target = m_dir / "out.txt";
    for (const std::string& suffix : {".tmp" + std::to_string(::getpid()), std::string(".tmp")})
        fs::create_symlink(victim, target.string() + suffix);
    std::string error;
    ASSERT_TRUE(write_file_atomic(target, "new", error)) << error;
    EXPECT_EQ(slurp(victim), "precious");
    EXPECT_EQ(slurp(target), "new");
}

TEST_F(OutputFileTest, ALongNameLeavesRoomForTheTemporary) {
    const fs::path target = m_dir / std::string(254, 'n');
    std::string error;
    ASSERT_TRUE(write_file_atomic(target, "long", error)) << error;
    EXPECT_EQ(slurp(target), "long");
}

TEST_F(OutputFileTest, AFifoIsWrittenInPlace) {
    const fs::path fifo = m_dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] { got = slurp(fifo); });
    std::string error;
    EXPECT_TRUE(write_file_atomic(fifo, "through the pipe", error)) << error;
    reader.join();
    EXPECT_EQ(got, "through the pipe");
    struct stat st;
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced by a regular file";
    EXPECT_EQ(entries(), std::vector<std::string>{"pipe"});
}

TEST_F(OutputFileTest, ADeviceIsWrittenInPlaceAndItsErrorIsTheRealOne) {
    std::string error;
    EXPECT_TRUE(write_file_atomic("/dev/null", "gone", error)) << error;
    EXPECT_FALSE(write_file_atomic("/dev/full", "no room", error));
    EXPECT_EQ(error, "No space left on device");
    struct stat st;
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(OutputFileTest, ADirectoryOrAMissingDirectoryIsAnError) {
    std::string error;
    EXPECT_FALSE(write_file_atomic(m_dir, "x", error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_FALSE(write_file_atomic(m_dir / "no" / "such", "x", error));
    EXPECT_EQ(error, "No such file or directory");
}

// A write that runs out of room (here a file-size limit, as a full disk would) leaves the old
// target as it was and no temporary.
TEST_F(OutputFileTest, AFailedWriteLeavesTheOldTargetAndNoTemporary) {
    const fs::path target = m_dir / "out.txt";
    std::ofstream(target) << "old";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool ok = write_file_atomic(target, std::string(100000, 'x'), error);
        ::_exit(!ok && error == "File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail with the real reason";
    EXPECT_EQ(slurp(target), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.txt"});
}

TEST_F(OutputFileTest, FilesCommittedTogetherAreAllReplacedOrNone) {
    const fs::path a = m_dir / "a", b = m_dir / "b";
    std::ofstream(a) << "old a";
    std::ofstream(b) << "old b";
    std::string error, failed;
    OutputFile fa, fb;
    ASSERT_TRUE(fa.open(a, error) && fa.write("new a", error)) << error;
    ASSERT_TRUE(fb.open(b, error) && fb.write("new b", error)) << error;
    // b's place becomes a directory before the commit: b cannot be replaced, so a is not either.
    fs::remove(b);
    fs::create_directory(b);
    OutputFile* both[] = {&fa, &fb};
    EXPECT_FALSE(commit_together(both, error, failed));
    EXPECT_EQ(failed, b.string());
    EXPECT_EQ(slurp(a), "old a");
    EXPECT_EQ(entries(), (std::vector<std::string>{"a", "b"}));
}

// ---- names of the process's own streams -------------------------------------------------------

// What a child that first sets its descriptor fd as asked, then writes through link, reports:
// "ok" or the error, sent back on a pipe.
enum class Stream { Closed, ReadOnly };

std::string write_with_stream(const fs::path& link, int fd, Stream state, const fs::path& read_only_file) {
    int report[2];
    if (::pipe(report) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        if (state == Stream::Closed) ::close(fd);
        else {
            const int ro = ::open(read_only_file.c_str(), O_RDONLY);
            ::dup2(ro, fd);
            ::close(ro);
        }
        std::string error;
        const std::string got = write_file_atomic(link, "the dump", error) ? "ok" : error;
        (void)!::write(report[1], got.data(), got.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    return got;
}

struct StreamCase {
    const char* name;
    const char* link;    // the name written to, in the test's directory
    const char* points;  // what it links to
    int fd;
    Stream state;
    const char* error;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

const StreamCase kStreamCases[] = {
    {"ClosedStdout", "stdout", "/proc/self/fd/1", 1, Stream::Closed, "standard output is closed"},
    {"ClosedStderr", "stderr", "/proc/self/fd/2", 2, Stream::Closed, "standard error is closed"},
    {"ClosedThroughDevFd", "stdout", "/dev/fd/1", 1, Stream::Closed, "standard output is closed"},
    {"ClosedThroughTwoLinks", "out", "stdout", 1, Stream::Closed, "standard output is closed"},
    {"ReadOnlyStdout", "stdout", "/proc/self/fd/1", 1, Stream::ReadOnly, "standard output is not open for writing"},
};

class StreamNames : public OutputFileTest, public ::testing::WithParamInterface<StreamCase> {};

// /dev/stdout is a link to /proc/self/fd/1, which dangles while standard output is closed: the
// link must stay a link (every later "echo > /dev/stdout" goes through it) and the write fail.
TEST_P(StreamNames, AreThatStreamOrAnErrorNeverAFileInTheirPlace) {
    const StreamCase& c = GetParam();
    if (std::string(c.points) == "stdout") fs::create_symlink("/proc/self/fd/1", m_dir / "stdout");
    fs::create_symlink(c.points, m_dir / c.link);
    const fs::path victim = m_dir / "victim";
    std::ofstream(victim) << "precious";
    EXPECT_EQ(write_with_stream(m_dir / c.link, c.fd, c.state, victim), c.error);
    EXPECT_TRUE(fs::is_symlink(m_dir / c.link));
    EXPECT_EQ(fs::read_symlink(m_dir / c.link), c.points);
    EXPECT_EQ(slurp(victim), "precious");
    std::vector<std::string> want{c.link, "victim"};
    if (std::string(c.points) == "stdout") want.insert(want.end() - 1, "stdout");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(entries(), want);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamNames, ::testing::ValuesIn(kStreamCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputFileTest, AnOpenStreamNamedThroughALinkIsWrittenInPlace) {
    fs::create_symlink("/proc/self/fd/1", m_dir / "stdout");
    const fs::path file = m_dir / "captured";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        std::string error;
        ::_exit(write_file_atomic(m_dir / "stdout", "through the stream", error) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(slurp(file), "through the stream");
    EXPECT_TRUE(fs::is_symlink(m_dir / "stdout"));
}

// In a private mount namespace with a fresh /dev (never the machine's own): with standard output
// closed, "dump /dev/stdout" is an error with status 2 and /dev/stdout stays the link; nothing
// new is made in /dev.
TEST_F(OutputFileTest, AClosedStreamInAPrivateDevIsAnErrorAndDevKeepsItsLink) {
    std::ofstream(m_dir / "script.txt") << "dump /dev/stdout\n";
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(err[0]);
        // As root a namespace of mounts alone; otherwise one inside a user namespace of our own.
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/dev", "tmpfs", 0, "mode=0755") != 0)
            ::_exit(77);
        if (::symlink("/proc/self/fd/1", "/dev/stdout") != 0 || ::symlink("/proc/self/fd/2", "/dev/stderr") != 0)
            ::_exit(78);
        const pid_t program = ::fork();
        if (program == 0) {
            ::dup2(err[1], 2);
            ::close(1);
            if (::chdir(m_dir.c_str()) != 0) ::_exit(127);
            ::setenv("PM_HOST", "headless", 1);
            ::setenv("PM_DESKTOP", "64x48", 1);
            ::setenv("PM_SCRIPT", "script.txt", 1);
            ::execl(PM_FILL_DEMO, PM_FILL_DEMO, nullptr);
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(program, &status, 0);
        char link[64] = {};
        const bool kept = ::readlink("/dev/stdout", link, sizeof link - 1) > 0 && std::string(link) == "/proc/self/fd/1";
        if (!kept) ::_exit(80);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 2) ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 81);
        std::string error;
        if (write_file_atomic("/dev/new-file", "x", error) || error != "No such file or directory" ||
            ::access("/dev/new-file", F_OK) == 0)
            ::_exit(79);
        ::_exit(2);
    }
    ::close(err[1]);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    ::close(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 2) << "80: /dev/stdout replaced, 79: a file made in /dev; " << said;
    EXPECT_NE(said.find("cannot write /dev/stdout: standard output is closed"), std::string::npos) << said;
}

// A program ended by SIGTERM while it writes a screenshot leaves either no file or the whole
// one, and never a temporary. The program is killed the moment anything shows in the directory.
TEST_F(OutputFileTest, AProgramEndedWhileItWritesLeavesNoTemporary) {
    std::ofstream(m_dir / "script.txt") << "shot out.png\n";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::chdir(m_dir.c_str()) != 0) ::_exit(127);
        ::setenv("PM_HOST", "headless", 1);
        ::setenv("PM_DESKTOP", "4096x4096", 1);
        ::setenv("PM_SCRIPT", "script.txt", 1);
        ::execl(PM_FILL_DEMO, PM_FILL_DEMO, nullptr);
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        for (const std::string& name : entries()) seen = seen || name != "script.txt";
        if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(seen) << "the program wrote nothing";
    for (const std::string& name : entries()) EXPECT_TRUE(name == "script.txt" || name == "out.png") << name;
    if (fs::exists(m_dir / "out.png")) {
        Surface shot;
        std::string error;
        EXPECT_TRUE(read_png(m_dir / "out.png", shot, error)) << error;
        EXPECT_EQ(shot.width(), 4096);
    }
}

}  // namespace
}  // namespace pm
