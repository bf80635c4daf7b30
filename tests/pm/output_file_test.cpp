// Files written whole or not at all: what replaces a target, what is written in place, what is
// never followed, and that nothing is left behind when a write fails or the process is ended.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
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
