// The text copy and the window-parameter answers on the record, without a window; the icon id
// taken from a text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "allochook.h"
#include "buttonp.h"
#include "text.h"

namespace {

// A record with its own text copy, released at the end of the test.
class Record : public ::testing::Test {
protected:
    void SetUp() override {
        m_cLive = cButtonBlocksLive;
        fButtonScribbleFreed = TRUE;  // a read after release sees 0xDD, not the old text
        bd.pszText = ButtonCopyText("Hello", 0xFFFFFFFF);
        ASSERT_NE(bd.pszText, nullptr);
    }
    void TearDown() override {
        ButtonFree(bd.pszText);
        cButtonAllocsBeforeFailure = -1;
        fButtonScribbleFreed = FALSE;
        EXPECT_EQ(cButtonBlocksLive, m_cLive) << "a text copy leaked or was released twice";
    }
    BOOL Set(PCSZ psz, ULONG cch) {
        WNDPARAMS wp = {};
        wp.fsStatus = WPM_TEXT;
        wp.cchText = cch;
        wp.pszText = const_cast<PSZ>(psz);
        return ButtonSetText(&bd, &wp);
    }
    ButtonData bd = {};
    LONG m_cLive = 0;
};

TEST_F(Record, SetTextCopies) {
    char sz[] = "Red: 1";
    EXPECT_TRUE(Set(sz, 6));
    sz[0] = 'X';  // the copy is the button's own
    EXPECT_STREQ(bd.pszText, "Red: 1");
}

TEST_F(Record, SetTextCutsToCchText) {
    EXPECT_TRUE(Set("Status bar", 6));
    EXPECT_STREQ(bd.pszText, "Status");
    EXPECT_TRUE(Set("abc", 0));
    EXPECT_STREQ(bd.pszText, "");
}

TEST_F(Record, SetTextStopsAtTheTerminator) {
    // A cchText larger than the string, even the largest, reads no byte past the terminator
    // (the sanitizer build would see it) and allocates no more than the string needs.
    char* psz = static_cast<char*>(malloc(3));
    memcpy(psz, "ab", 3);
    EXPECT_TRUE(Set(psz, 1000));
    EXPECT_STREQ(bd.pszText, "ab");
    EXPECT_TRUE(Set(psz, 0xFFFFFFFF));
    EXPECT_STREQ(bd.pszText, "ab");
    free(psz);
}

TEST_F(Record, SetTextFromItsOwnCopy) {
    // The text handed out by a query, or a part of it, is copied before the old copy goes.
    EXPECT_TRUE(Set(bd.pszText, 5));
    EXPECT_STREQ(bd.pszText, "Hello");
    EXPECT_TRUE(Set(bd.pszText + 2, 0xFFFFFFFF));
    EXPECT_STREQ(bd.pszText, "llo");
    EXPECT_TRUE(Set(bd.pszText + 1, 1));
    EXPECT_STREQ(bd.pszText, "l");
}

TEST_F(Record, SetTextNullIsEmpty) {
    EXPECT_TRUE(Set(nullptr, 10));
    EXPECT_STREQ(bd.pszText, "");
}

TEST_F(Record, SetTextOutOfMemoryKeepsTheOldText) {
    PSZ pszOld = bd.pszText;
    cButtonAllocsBeforeFailure = 0;
    EXPECT_FALSE(Set("New", 3));
    EXPECT_EQ(bd.pszText, pszOld);
    EXPECT_STREQ(bd.pszText, "Hello");
    // The hook fails one allocation only.
    EXPECT_TRUE(Set("New", 3));
    EXPECT_STREQ(bd.pszText, "New");
}

struct Query {
    ULONG fsStatus;
    ULONG cchBuffer;
    BOOL fReply;
    ULONG cchAfter;
    char achBuffer[9];  // the 8 bytes of the buffer afterwards; it starts as "~~~~~~~~"
    ULONG cbCtlData;
    bool fCtlDataNull;
};

const Query kQueries[] = {
    {WPM_CCHTEXT, 0, TRUE, 5, "~~~~~~~~", 99, false},
    {WPM_TEXT, 8, TRUE, 8, "Hello\0~~", 99, false},
    {WPM_TEXT, 6, TRUE, 6, "Hello\0~~", 99, false},
    {WPM_TEXT, 5, TRUE, 5, "Hell\0~~~", 99, false},
    {WPM_TEXT, 1, TRUE, 1, "\0~~~~~~~", 99, false},
    // A buffer of size 0 gets nothing, not even a terminator.
    {WPM_TEXT, 0, TRUE, 0, "~~~~~~~~", 99, false},
    // WPM_TEXT truncates to the size given on arrival, before WPM_CCHTEXT replaces it.
    {WPM_TEXT | WPM_CCHTEXT, 3, TRUE, 5, "He\0~~~~~", 99, false},
    {WPM_CBCTLDATA, 0, TRUE, 0, "~~~~~~~~", 0, false},
    {WPM_CTLDATA, 0, TRUE, 0, "~~~~~~~~", 99, true},
    // Presentation parameters alone are default processing.
    {WPM_PRESPARAMS, 8, FALSE, 8, "~~~~~~~~", 99, false},
    {WPM_CBPRESPARAMS, 8, FALSE, 8, "~~~~~~~~", 99, false},
    {0, 8, FALSE, 8, "~~~~~~~~", 99, false},
    // Mixed with the mask: answered, and TRUE; the presentation parameters are not answered.
    {WPM_TEXT | WPM_PRESPARAMS | WPM_CBPRESPARAMS, 8, TRUE, 8, "Hello\0~~", 99, false},
};

TEST_F(Record, QueryParams) {
    for (const Query& q : kQueries) {
        char buf[8];
        memset(buf, '~', sizeof buf);
        int dummy = 0;
        WNDPARAMS wp = {q.fsStatus, q.cchBuffer, buf, 77, &dummy, 99, &dummy};
        BOOL f = ButtonQueryParams(&bd, &wp);
        SCOPED_TRACE("fsStatus 0x" + std::to_string(q.fsStatus) + " cch " + std::to_string(q.cchBuffer));
        EXPECT_EQ(f, q.fReply);
        EXPECT_EQ(wp.cchText, q.cchAfter);
        EXPECT_EQ(std::string(buf, 8), std::string(q.achBuffer, 8));
        EXPECT_EQ(wp.cbCtlData, q.cbCtlData);
        EXPECT_EQ(wp.pCtlData == nullptr, q.fCtlDataNull);
        // Presentation parameters are never answered here.
        EXPECT_EQ(wp.cbPresParams, 77u);
        EXPECT_EQ(wp.pPresParams, &dummy);
    }
}

TEST(IconId, FromText) {
    struct {
        const char* psz;
        ULONG id;
    } const kCases[] = {
        {"100", 100}, {" 100abc", 100}, {"\t\n 101", 101}, {"+101", 101}, {"abc", 0}, {"", 0},
        {" ", 0},     {"0100", 100},    {"100 200", 100},  {"1e3", 1},    {"-1", 0xFFFFFFFF},
        // Out of the range of a LONG the conversion saturates instead of wrapping to 100.
        {"4294967396", 0x7FFFFFFF},     {"-99999999999", 0x80000000},
    };
    for (const auto& c : kCases) EXPECT_EQ(ButtonIconId(c.psz), c.id) << '"' << c.psz << '"';
    EXPECT_EQ(ButtonIconId(nullptr), 0u);
}

TEST(CopyText, OutOfMemory) {
    LONG cLive = cButtonBlocksLive;
    cButtonAllocsBeforeFailure = 1;
    PSZ psz1 = ButtonCopyText("a", 1);
    PSZ psz2 = ButtonCopyText("b", 1);
    PSZ psz3 = ButtonCopyText("c", 1);
    EXPECT_NE(psz1, nullptr);
    EXPECT_EQ(psz2, nullptr);
    EXPECT_NE(psz3, nullptr);
    EXPECT_EQ(cButtonBlocksLive, cLive + 2);
    ButtonFree(psz1);
    ButtonFree(psz3);
    ButtonFree(nullptr);
    EXPECT_EQ(cButtonBlocksLive, cLive);
    EXPECT_EQ(cButtonAllocsBeforeFailure, -1);
}

}  // namespace
