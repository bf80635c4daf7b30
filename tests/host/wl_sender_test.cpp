// Serving the clipboard's text on Wayland (wl::Sender): each reader's pipe is written as the
// reader makes room, without waiting for it, and a reader that stalls is dropped.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "pm/host/wayland/wl_clipboard.h"

namespace {

using pm::wl::Sender;

// A pipe as the compositor hands one over: the write end goes to the sender, the test reads.
struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) == 0) {
            r = fds[0];
            w = fds[1];
        }
    }
    ~Pipe() {
        if (r >= 0) close(r);
    }
    int queued() const {
        int n = 0;
        ioctl(r, FIONREAD, &n);
        return n;
    }
};

// A megabyte, the most the clipboard holds, each byte telling where it stands.
std::shared_ptr<const std::string> big_text() {
    std::string s(size_t(1) << 20, '\0');
    for (size_t i = 0; i < s.size(); ++i) s[i] = char('a' + (i * 7 + i / 4096) % 26);
    return std::make_shared<const std::string>(std::move(s));
}

// Reads everything the sender gives r, letting it write as the pipe makes room, until the end.
std::string read_all(Sender& sender, int r) {
    std::string got;
    char buf[16384];
    for (;;) {
        std::vector<pollfd> fds = {{r, POLLIN, 0}};
        sender.watch(fds);
        if (::poll(fds.data(), fds.size(), 30000) <= 0) break;
        sender.handle(fds.data() + 1, fds.size() - 1);
        if (fds[0].revents) {
            const ssize_t n = read(r, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, size_t(n));
        }
    }
    return got;
}

TEST(WaylandSender, ATextLargerThanThePipeIsWrittenAsTheReaderTakesIt) {
    Sender sender;
    Pipe a, b;
    ASSERT_GE(a.w, 0);
    ASSERT_GE(b.w, 0);
    const auto text = big_text();
    // Neither reader reads yet: each send gives what its pipe holds and returns, the two at once.
    sender.send(a.w, text);
    sender.send(b.w, text);
    EXPECT_EQ(sender.readers(), 2u);
    EXPECT_GT(a.queued(), 0);
    EXPECT_GT(b.queued(), 0);
    ASSERT_TRUE(sender.deadline().has_value());
    EXPECT_EQ(read_all(sender, a.r), *text);
    EXPECT_EQ(sender.readers(), 1u);
    EXPECT_EQ(read_all(sender, b.r), *text);
    EXPECT_EQ(sender.readers(), 0u);
    EXPECT_FALSE(sender.deadline().has_value());
}

TEST(WaylandSender, AShortTextIsWrittenAndClosedAtOnce) {
    Sender sender;
    Pipe p;
    sender.send(p.w, std::make_shared<const std::string>("#102030"));
    EXPECT_EQ(sender.readers(), 0u);
    char buf[16];
    EXPECT_EQ(read(p.r, buf, sizeof buf), 7);
    EXPECT_EQ(read(p.r, buf, sizeof buf), 0);  // the end: the fd was closed
}

TEST(WaylandSender, AReaderThatStallsPastItsTimeIsDropped) {
    Sender sender;
    Pipe p;
    sender.send(p.w, big_text());
    ASSERT_EQ(sender.readers(), 1u);
    sender.expire(*sender.deadline() - std::chrono::milliseconds(1));
    EXPECT_EQ(sender.readers(), 1u);
    sender.expire(*sender.deadline());
    EXPECT_EQ(sender.readers(), 0u);
    // What the pipe held comes, then the end.
    std::string got;
    char buf[16384];
    ssize_t n;
    while ((n = read(p.r, buf, sizeof buf)) > 0) got.append(buf, size_t(n));
    EXPECT_EQ(n, 0);
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), size_t(1) << 20);
}

TEST(WaylandSender, AReaderThatWentAwayIsDroppedWithoutASignal) {
    // SIGPIPE's default action would end the test here.
    Sender sender;
    Pipe p;
    close(p.r);
    p.r = -1;
    sender.send(p.w, big_text());
    EXPECT_EQ(sender.readers(), 0u);
    // And one that goes while it is being served.
    Pipe q;
    sender.send(q.w, big_text());
    ASSERT_EQ(sender.readers(), 1u);
    char buf[4096];
    ASSERT_GT(read(q.r, buf, sizeof buf), 0);
    close(q.r);
    q.r = -1;
    std::vector<pollfd> fds;
    sender.watch(fds);
    ASSERT_EQ(fds.size(), 1u);
    ASSERT_EQ(::poll(fds.data(), fds.size(), 30000), 1);
    sender.handle(fds.data(), fds.size());
    EXPECT_EQ(sender.readers(), 0u);
}

TEST(WaylandSender, ReadersBeyondTheLimitAreClosedUnanswered) {
    Sender sender;
    std::vector<std::unique_ptr<Pipe>> pipes;
    const auto text = big_text();
    for (size_t i = 0; i <= Sender::kMaxReaders; ++i) {
        pipes.push_back(std::make_unique<Pipe>());
        ASSERT_GE(pipes.back()->w, 0);
        sender.send(pipes.back()->w, text);
    }
    EXPECT_EQ(sender.readers(), Sender::kMaxReaders);
    EXPECT_GT(pipes.front()->queued(), 0);
    char buf[16];
    EXPECT_EQ(read(pipes.back()->r, buf, sizeof buf), 0);  // nothing, and the end
}

}  // namespace
