// The queue: send and post order, the priority of posted messages, input and WM_PAINT, WM_QUIT.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "pm/base/fifo.h"
#include "support/desktop.h"
#include "support/recorder.h"

namespace pm::test {
namespace {

// WinPostMsg(1), WinSendMsg(2), WinPostMsg(3), before the queue is pumped: the sent one only.
const Expect kSendBeforePumpSeq[] = {with(sent(WM_USER + 2), MPFROMLONG(2), 0)};
// The pump that follows: the posted ones, in the order they were posted.
const Expect kPostedInOrderSeq[] = {with(posted(WM_USER + 1), MPFROMLONG(1), 0),
                                    with(posted(WM_USER + 3), MPFROMLONG(3), 0)};
// A pump with a posted message, a mouse move and an invalid window waiting: posted messages
// first, then input, then the synthesised WM_PAINT, once.
const Expect kFetchOrderSeq[] = {posted(WM_USER), posted(WM_MOUSEMOVE), posted(WM_PAINT)};

struct QueueTest : ::testing::Test {
    Desktop desk{200, 200};
    Recorder rec;
    HWND w = NULLHANDLE;
    void SetUp() override {
        Recorder::register_class(desk.hab(), "Rec");
        w = WinCreateWindow(HWND_DESKTOP, "Rec", "", WS_VISIBLE, 0, 0, 50, 50, NULLHANDLE, HWND_TOP, 1, nullptr,
                            nullptr);
        desk.pump();
        rec.clear();
    }
};

TEST_F(QueueTest, SendRunsTheReceiverAtOncePostWaitsForTheLoop) {
    WinPostMsg(w, WM_USER + 1, MPFROMLONG(1), 0);
    WinSendMsg(w, WM_USER + 2, MPFROMLONG(2), 0);
    WinPostMsg(w, WM_USER + 3, MPFROMLONG(3), 0);
    EXPECT_TRUE(rec.matches(kSendBeforePumpSeq));
    rec.clear();
    desk.pump();
    EXPECT_TRUE(rec.matches(kPostedInOrderSeq));
}

TEST_F(QueueTest, PaintComesOnlyWhenNothingElseWaitsAndIsValidatedByDefault) {
    WinInvalidateRect(w, nullptr, FALSE);
    WinPostMsg(w, WM_USER, 0, 0);
    desk.move(10, 10);
    desk.pump();
    EXPECT_TRUE(rec.matches(kFetchOrderSeq));
    rec.clear();
    desk.pump();
    EXPECT_TRUE(rec.filtered({WM_PAINT}).empty()) << "the default processing validates";
}

TEST_F(QueueTest, InvalidatingTwiceBeforeTheLoopRunsGivesOnePaint) {
    RECTL a{0, 0, 10, 10}, b{20, 20, 30, 30};
    WinInvalidateRect(w, &a, FALSE);
    WinInvalidateRect(w, &b, FALSE);
    desk.pump();
    EXPECT_EQ(rec.filtered({WM_PAINT}).size(), 1u);
}

TEST_F(QueueTest, GetMsgIsFalseOnlyAtQuitAndDefaultCloseQuits) {
    WinPostMsg(w, WM_CLOSE, 0, 0);
    QMSG q;
    ASSERT_TRUE(WinGetMsg(desk.hab(), &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(q.msg, ULONG(WM_CLOSE));
    WinDispatchMsg(desk.hab(), &q);  // WinDefWindowProc posts WM_QUIT
    EXPECT_FALSE(WinGetMsg(desk.hab(), &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(q.msg, ULONG(WM_QUIT));
}

TEST_F(QueueTest, PeekWithoutRemoveLeavesTheMessage) {
    WinPostMsg(w, WM_USER, 0, 0);
    QMSG q;
    ASSERT_TRUE(WinPeekMsg(desk.hab(), &q, NULLHANDLE, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(WinPeekMsg(desk.hab(), &q, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, ULONG(WM_USER));
    EXPECT_FALSE(WinPeekMsg(desk.hab(), &q, NULLHANDLE, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, BadArgumentsFail) {
    QMSG q;
    EXPECT_FALSE(WinGetMsg(desk.hab() + 1, &q, NULLHANDLE, 0, 0));
    EXPECT_FALSE(WinGetMsg(desk.hab(), nullptr, NULLHANDLE, 0, 0));
    EXPECT_FALSE(WinPeekMsg(desk.hab(), nullptr, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(WinDispatchMsg(desk.hab(), nullptr), nullptr);
    EXPECT_EQ(WinCreateMsgQueue(desk.hab(), 0), NULLHANDLE) << "one queue per thread";
}

// The queue's own storage keeps its order through growth, wrapping round, items put back at
// the head, items taken from anywhere and clearing after a flood: checked against std::deque.
TEST(FifoTest, KeepsTheOrderOfADeque) {
    std::mt19937 rng(7);
    Fifo<int> fifo;
    std::deque<int> model;
    int next = 0;
    for (int round = 0; round < 20000; ++round) {
        const unsigned op = rng() % 16;
        if (op < 6 || (op < 12 && model.size() < 3)) {
            fifo.push_back(next);
            model.push_back(next++);
        } else if (op < 7) {
            fifo.push_front(next);
            model.push_front(next++);
        } else if (op < 15 && !model.empty()) {
            // Mostly the head, as a fetch takes it; now and then one from inside.
            const size_t i = rng() % 4 ? 0 : rng() % model.size();
            fifo.erase(i);
            model.erase(model.begin() + long(i));
        } else if (op == 15 && rng() % 64 == 0) {
            // A flood, then everything drained or thrown away.
            for (int k = 0; k < 3000; ++k) {
                fifo.push_back(next);
                model.push_back(next++);
            }
            if (rng() % 2) {
                fifo.clear();
                model.clear();
            }
        }
        ASSERT_EQ(fifo.size(), model.size());
        for (size_t i = 0; i < model.size(); i += 1 + model.size() / 8) ASSERT_EQ(fifo[i], model[i]) << "at " << i;
        if (!model.empty()) {
            ASSERT_EQ(fifo[model.size() - 1], model.back());
        }
    }
}

}  // namespace
}  // namespace pm::test
