// The base-colour rules as pure functions: which change applies which rule, and what each gives.
#include <gtest/gtest.h>

#include "support/colour.h"

#include "basecolor.h"
#include "buttons.h"

namespace {

// Checks the base colour in two layers. The pure rule functions are called directly and compared
// with fixed results; then real buttons take their colour from creation parameters, from their
// owner, from messages and from a system colour change. PresParams builds the creation list,
// SetColor changes a window that already exists, and the result is read from clrBase in the
// button's record. Some tests also compare a painted pixel, because record and screen can differ:
// a presentation-parameter change updates the record without a repaint.
TEST(BaseColorRule, WhichAttributeAppliesWhichRule) {
    // Id 0 stands for a change of all parameters at once and falls under rule A. The last row sets
    // a bit above the low word, so the id has to be compared at full width: cut to 16 bits it
    // would pass for PP_BACKGROUNDCOLOR and wrongly give rule B.
    const struct {
        ULONG id;
        ULONG rule;
    } kCases[] = {
        {0, BCR_A},
        {GBPP_BASECOLOR, BCR_A},
        {GBPP_BASECOLORINDEX, BCR_A},
        {PP_BACKGROUNDCOLOR, BCR_B},
        {PP_BACKGROUNDCOLORINDEX, BCR_B},
        {PP_FOREGROUNDCOLOR, BCR_NONE},
        {PP_FOREGROUNDCOLORINDEX, BCR_NONE},
        {PP_FONTNAMESIZE, BCR_NONE},
        {PP_USER + 2, BCR_NONE},
        {0x10000 | PP_BACKGROUNDCOLOR, BCR_NONE},
    };
    for (const auto& c : kCases) EXPECT_EQ(BaseColorRule(c.id), c.rule) << "id 0x" << std::hex << c.id;
}

TEST(BaseColorRule, Results) {
    // Both rules return the found colour when the flag is TRUE. They differ in what the last
    // argument means to the caller: the tests below show the system colour as the fallback of rule
    // A and the button's present colour as that of rule B.
    EXPECT_EQ(pm::test::Rgb(BaseColorRuleA(TRUE, 0x112233, 0xCCCCCC)), 0x112233u);
    EXPECT_EQ(pm::test::Rgb(BaseColorRuleA(FALSE, 0x112233, 0xCCCCCC)), 0xCCCCCCu);
    // A found colour of black is a colour, not "nothing".
    EXPECT_EQ(BaseColorRuleA(TRUE, 0, 0xCCCCCC), 0u);
    EXPECT_EQ(pm::test::Rgb(BaseColorRuleB(TRUE, 0x00FF00, 0xFFCCCC)), 0x00FF00u);
    EXPECT_EQ(pm::test::Rgb(BaseColorRuleB(FALSE, 0x00FF00, 0xFFCCCC)), 0xFFCCCCu);
    // The flag tells whether a background colour was found. If so the new system colour, the
    // second argument, is the result; if not, the third argument, the colour the button already
    // has, stays.
    EXPECT_EQ(pm::test::Rgb(BaseColorSysChange(TRUE, 0xCCCCCC, 0x00FF00)), 0xCCCCCCu);
    EXPECT_EQ(pm::test::Rgb(BaseColorSysChange(FALSE, 0xCCCCCC, 0xFFCCCC)), 0xFFCCCCu);
}

}  // namespace

// ---- against the window manager ----------------------------------------------------------------

#include <cstring>
#include <vector>

#include "shade.h"
#include "world.h"

namespace buttons_test {
namespace {

// A presentation-parameter list of 4-byte values, as WinCreateWindow takes it.
class PresParams {
public:
    // Appends one 12-byte entry of id, value size and value, then rewrites the count at the front.
    // One entry gives 16 bytes and a count of 12, two give 28 bytes and a count of 24.
    PresParams& add(ULONG id, ULONG value) {
        const ULONG cb = 4;
        // The old end has to be noted before the resize, since the new entry starts there.
        // Addresses into the vector are taken after it, because growing may move the bytes.
        const size_t at = m_bytes.size();
        m_bytes.resize(at + 12);
        std::memcpy(&m_bytes[at], &id, 4);
        std::memcpy(&m_bytes[at + 4], &cb, 4);
        std::memcpy(&m_bytes[at + 8], &value, 4);
        // The leading count leaves out its own 4 bytes.
        ULONG total = ULONG(m_bytes.size() - 4);
        std::memcpy(m_bytes.data(), &total, 4);
        return *this;
    }
    // The pointer holds until the next add or the end of this object, so the list must be complete
    // and still alive when the window is created.
    PVOID get() { return m_bytes.data(); }

private:
    // Starts with the 4-byte count alone, at zero. An empty list is therefore already valid, and
    // the first entry lands at offset 4.
    std::vector<BYTE> m_bytes = std::vector<BYTE>(4, 0);
};

class BaseColor : public ButtonWorld {
protected:
    ULONG Sys() const { return ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0)); }
    // A failed ASSERT_TRUE leaves this helper but not the test that called it, so the test runs on
    // with the old colour.
    static void SetColor(HWND hwnd, ULONG id, ULONG clr) { ASSERT_TRUE(WinSetPresParam(hwnd, id, 4, &clr)); }
    // The colour the top body row shows, as painted.
    ULONG TopRow(HWND hwnd) {
        // Pumping first lets posted messages and a pending paint run before the pixel is read.
        desk.pump();
        // y counts from the bottom, so 34 is the second row from the top of a button 36 high. The
        // expected values pass the same 36 and 34 to ButtonRowColor and must change together with
        // this line.
        return desk.pixel(hwnd, 8, 34);
    }
};

TEST_F(BaseColor, NoneGivesTheSystemColour) {
    HWND hwnd = Create(0, "Sys");
    EXPECT_EQ(Data(hwnd)->clrBase, Sys());
    EXPECT_EQ(TopRow(hwnd), ButtonRowColor(Sys(), 36, 34, FALSE));
}

TEST_F(BaseColor, OwnColour) {
    PresParams pp;
    pp.add(GBPP_BASECOLOR, 0x336699);
    HWND hwnd = Create(0, "Own", 100, 36, 7, 20, 20, pp.get());
    EXPECT_EQ(pm::test::Rgb(Data(hwnd)->clrBase), 0x336699u);
    EXPECT_EQ(TopRow(hwnd), ButtonRowColor(0x336699, 36, 34, FALSE));
}

TEST_F(BaseColor, OwnIndex) {
    PresParams pp;
    pp.add(GBPP_BASECOLORINDEX, CLR_RED);
    HWND hwnd = Create(0, "Index", 100, 36, 7, 20, 20, pp.get());
    EXPECT_EQ(pm::test::Rgb(Data(hwnd)->clrBase), 0xFF0000u);
}

TEST_F(BaseColor, InheritedFromTheOwner) {
    SetColor(hwndOwner, GBPP_BASECOLOR, 0x00AA00);
    HWND hwnd = Create(0, "Inherited");
    EXPECT_EQ(pm::test::Rgb(Data(hwnd)->clrBase), 0x00AA00u);
    // A change on the owner reaches the button as a change of the pair: rule A again.
    SetColor(hwndOwner, GBPP_BASECOLORINDEX, CLR_BLUE);
    // At this point the owner has both ids set, green by RGB and blue by index. Blue shows once
    // the RGB id is removed, and the system colour once both are gone.
    EXPECT_EQ(pm::test::Rgb(Data(hwnd)->clrBase), 0x00AA00u);  // the RGB id of the pair is found first
    WinRemovePresParam(hwndOwner, GBPP_BASECOLOR);
    EXPECT_EQ(pm::test::Rgb(Data(hwnd)->clrBase), 0x0000FFu);
    WinRemovePresParam(hwndOwner, GBPP_BASECOLORINDEX);
    EXPECT_EQ(Data(hwnd)->clrBase, Sys());
}

TEST_F(BaseColor, OwnWinsOverInherited) {
    SetColor(hwndOwner, GBPP_BASECOLOR, 0x00AA00);
    PresParams pp;
    // The owner has the RGB id and the button just the index. Yellow wins, so both ids are looked
    // for on the button before the owner is asked.
    pp.add(GBPP_BASECOLORINDEX, CLR_YELLOW);
    HWND hwnd = Create(0, "Own index", 100, 36, 7, 20, 20, pp.get());
    EXPECT_EQ(pm::test::Rgb(Data(hwnd)->clrBase), 0xFFFF00u);
}

TEST_F(BaseColor, BackgroundAtCreationIsNoBaseColour) {
    PresParams pp;
    pp.add(PP_BACKGROUNDCOLOR, 0x123456);
    HWND hwnd = Create(0, "Bg", 100, 36, 7, 20, 20, pp.get());
    // Creation looks at the base-colour pair alone. A background colour counts when it changes
    // later, as the next test shows.
    EXPECT_EQ(Data(hwnd)->clrBase, Sys());
}

TEST_F(BaseColor, BackgroundChangeIsTaken) {
    HWND hwnd = Create(0, "Bg");
    desk.pump();
    SetColor(hwnd, PP_BACKGROUNDCOLOR, 0x123456);
    EXPECT_EQ(pm::test::Rgb(Data(hwnd)->clrBase), 0x123456u);
    EXPECT_FALSE(Invalid(hwnd)) << "a presentation-parameter change does not repaint";
    // Inherited from the owner, as an index.
    WinRemovePresParam(hwnd, PP_BACKGROUNDCOLOR);
    // The button's own background had to be removed first, or it would hide the one inherited from
    // the owner.
    SetColor(hwndOwner, PP_BACKGROUNDCOLORINDEX, CLR_CYAN);
    EXPECT_EQ(pm::test::Rgb(Data(hwnd)->clrBase), 0x00FFFFu);
}

TEST_F(BaseColor, BackgroundChangeWithNoneFoundKeepsTheColour) {
    HWND hwnd = Create(0, "Keep");
    WinSendMsg(hwnd, GBM_SETCOLOR, MPFROMLONG(0xFFCCCC), 0);
    // The message is sent by hand with no background colour set anywhere, so the lookup finds
    // nothing and rule B keeps 0xFFCCCC. The reply is TRUE all the same, as the change was taken.
    EXPECT_EQ(WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(PP_BACKGROUNDCOLOR), 0), MRFROMLONG(TRUE));
    EXPECT_EQ(WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(PP_BACKGROUNDCOLORINDEX), 0), MRFROMLONG(TRUE));
    EXPECT_EQ(pm::test::Rgb(Data(hwnd)->clrBase), 0xFFCCCCu);
}

TEST_F(BaseColor, ForegroundChangeIsDefault) {
    HWND hwnd = Create(0, "Fg");
    WinSendMsg(hwnd, GBM_SETCOLOR, MPFROMLONG(0xFFCCCC), 0);
    SetColor(hwnd, PP_FOREGROUNDCOLOR, 0x00FF00);
    EXPECT_EQ(pm::test::Rgb(Data(hwnd)->clrBase), 0xFFCCCCu);
    // Not taken: default processing's reply, not the TRUE of a taken change.
    EXPECT_EQ(WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(PP_FOREGROUNDCOLOR), 0), MRFROMLONG(FALSE));
    EXPECT_EQ(WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(PP_FOREGROUNDCOLORINDEX), 0), MRFROMLONG(FALSE));
    EXPECT_EQ(pm::test::Rgb(Data(hwnd)->clrBase), 0xFFCCCCu);
}

TEST_F(BaseColor, SetColorRepaintsAndAllChangesOfThePairUndoIt) {
    HWND hwnd = Create(0, "Set");
    desk.pump();
    EXPECT_EQ(WinSendMsg(hwnd, GBM_SETCOLOR, MPFROMLONG(0xFFCCCC), 0), MRFROMLONG(TRUE));
    EXPECT_TRUE(Invalid(hwnd));
    EXPECT_EQ(TopRow(hwnd), ButtonRowColor(0xFFCCCC, 36, 34, FALSE));
    // No presentation parameter was set: a change of all of them goes back to the system colour,
    // without a repaint.
    EXPECT_EQ(WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(0), 0), MRFROMLONG(TRUE));
    EXPECT_EQ(Data(hwnd)->clrBase, Sys());
    EXPECT_FALSE(Invalid(hwnd));
    EXPECT_EQ(TopRow(hwnd), ButtonRowColor(0xFFCCCC, 36, 34, FALSE)) << "shows at the next paint only";
    WinInvalidateRect(hwnd, nullptr, FALSE);
    EXPECT_EQ(TopRow(hwnd), ButtonRowColor(Sys(), 36, 34, FALSE));
    WinSendMsg(hwnd, GBM_SETCOLOR, MPFROMLONG(0x00FF00), 0);
    // The id of one member of the pair is enough for rule A: no parameter is found, so the green
    // just set gives way to the system colour.
    EXPECT_EQ(WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(GBPP_BASECOLORINDEX), 0), MRFROMLONG(TRUE));
    EXPECT_EQ(Data(hwnd)->clrBase, Sys());
}

TEST_F(BaseColor, PostedSetColorKeepsTheTopByte) {
    HWND hwnd = Create(0, "Posted");
    desk.pump();
    EXPECT_TRUE(WinPostMsg(hwnd, GBM_SETCOLOR, MPFROMLONG(0xAB123456), 0));
    // Must come before TopRow, whose pump would deliver the posted message.
    EXPECT_EQ(Data(hwnd)->clrBase, Sys()) << "handled in its turn";
    // The pixel matches a gradient made from 0x123456, so the top byte 0xAB stays in the record
    // without showing in the paint.
    EXPECT_EQ(TopRow(hwnd), ButtonRowColor(0x123456, 36, 34, FALSE));
    EXPECT_EQ(pm::test::Rgb(Data(hwnd)->clrBase), 0xAB123456u);
}

TEST_F(BaseColor, SystemColourChange) {
    HWND hwndPlain = Create(0, "Plain", 100, 36, 1, 20, 20);
    HWND hwndSet = Create(0, "Set", 100, 36, 2, 20, 80);
    HWND hwndBg = Create(0, "Bg", 100, 36, 3, 20, 140);
    WinSendMsg(hwndSet, GBM_SETCOLOR, MPFROMLONG(0xFFCCCC), 0);
    SetColor(hwndBg, PP_BACKGROUNDCOLOR, 0x00FF00);
    ASSERT_EQ(pm::test::Rgb(Data(hwndBg)->clrBase), 0x00FF00u);
    // With LCOLF_INDRGB the array holds pairs of index and colour, and the count passed below is
    // the number of LONGs, 2 for one pair.
    LONG alIndRgb[2] = {SYSCLR_BUTTONMIDDLE, 0x8080FF};
    ASSERT_TRUE(WinSetSysColors(HWND_DESKTOP, 0, LCOLF_INDRGB, 0, 2, alIndRgb));
    // Without a background colour the button keeps what it has, the old system colour
    // included; one that follows a background colour goes to the new system colour.
    EXPECT_EQ(pm::test::Rgb(Data(hwndPlain)->clrBase), 0xCCCCCCu);
    EXPECT_EQ(pm::test::Rgb(Data(hwndSet)->clrBase), 0xFFCCCCu);
    EXPECT_EQ(pm::test::Rgb(Data(hwndBg)->clrBase), 0x8080FFu);
}

}  // namespace
}  // namespace buttons_test
