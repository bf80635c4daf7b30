// The dialog-template writer and its checked reader: a round trip through a tree that uses every
// part of the format, and each field of a written template made wrong in turn.
#include "pm/res/dialog_template.h"

#include <pm/pmwin.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using pm::res::DialogItem;
using pm::res::DialogTemplate;
using pm::res::read_dialog_template;
using pm::res::write_dialog_template;

// A PRESPARAMS with one 4-byte attribute: the count, then id, cb and the value.
std::vector<uint8_t> presparams(uint32_t id, uint32_t value) {
    std::vector<uint8_t> v;
    // The count of 12 covers id, cb and value, 4 bytes each, but not itself, so the result is 16
    // bytes long. Each number is written low byte first: 12 becomes 0C 00 00 00.
    for (uint32_t x : {12u, id, 4u, value})
        for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
    return v;
}

DialogItem item(std::string cls, std::string text, ULONG style, int16_t x, int16_t y, USHORT id) {
    DialogItem it;
    it.class_name = std::move(cls);
    it.text = std::move(text);
    it.style = style;
    it.x = x;
    it.y = y;
    it.cx = 40;
    // Negative, so that a reader taking the size as unsigned would fail the round trip.
    it.cy = -12;
    it.id = id;
    return it;
}

// Pre-order: 0 frame, 1 static, 2 group box, 3 button inside the group box, 4 entry field.
DialogTemplate sample() {
    // The tests below address these items by their pre-order number, so adding or moving one
    // changes which item the offsets and the focus mean.
    DialogTemplate t;
    t.codepage = 850;
    t.focus_item = 3;
    // "#1" stands for a predefined class by number: it is written as a name length of 0 with the
    // number 1 in the offset field.
    t.root = item("#1", "Title", 0x14000080, 32, 32, 0);
    t.root.ctl_data = pm::res::frame_ctl_data(FCF_DLGBORDER | FCF_TITLEBAR);
    // A negative x and the largest 16-bit ID test the ends of their fields.
    t.root.children.push_back(item("#5", "", WS_VISIBLE | SS_TEXT, -3, 4, 0xFFFF));
    DialogItem group = item("#5", "Group", WS_VISIBLE | SS_GROUPBOX, 5, 6, 7);
    group.pres_params = presparams(PP_FOREGROUNDCOLOR, 0x00FF0000);
    DialogItem button = item("GradButton", "OK", 0x8003000A, 1, 2, DID_OK);
    // Control data opens with a 16-bit length that counts itself: 4, 0 is 4, the length word plus
    // two bytes of payload.
    button.ctl_data = {4, 0, 0xAB, 0xCD};
    group.children.push_back(button);
    // push_back copies, so the group must already hold its button and parameters; later changes to
    // the local wouldn't reach the tree.
    t.root.children.push_back(group);
    t.root.children.push_back(item("MyEntry", "text", WS_VISIBLE, 9, 10, 8));
    return t;
}

void expect_same(const DialogItem& a, const DialogItem& b, const std::string& where) {
    EXPECT_EQ(a.class_name, b.class_name) << where;
    EXPECT_EQ(a.text, b.text) << where;
    EXPECT_EQ(a.style, b.style) << where;
    EXPECT_EQ(a.x, b.x) << where;
    EXPECT_EQ(a.y, b.y) << where;
    EXPECT_EQ(a.cx, b.cx) << where;
    EXPECT_EQ(a.cy, b.cy) << where;
    EXPECT_EQ(a.id, b.id) << where;
    EXPECT_EQ(a.ctl_data, b.ctl_data) << where;
    EXPECT_EQ(a.pres_params, b.pres_params) << where;
    // ASSERT leaves only this call of the function, which is enough to keep the loop below from
    // indexing past the shorter list. The callers go on with the siblings.
    ASSERT_EQ(a.children.size(), b.children.size()) << where;
    // The path grows with the depth, so a failure in the button reads "root/1/0".
    for (size_t i = 0; i < a.children.size(); ++i)
        expect_same(a.children[i], b.children[i], where + "/" + std::to_string(i));
}

TEST(DialogTemplate, RoundTripKeepsTheWholeTree) {
    const DialogTemplate t = sample();
    const auto bytes = write_dialog_template(t);
    // An empty result is how the writer reports failure.
    ASSERT_FALSE(bytes.empty());
    const auto back = read_dialog_template(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->codepage, 850);
    EXPECT_EQ(back->focus_item, 3);
    expect_same(back->root, t.root, "root");
}

TEST(DialogTemplate, LayoutIsHeaderThenItemsThenData) {
    const auto bytes = write_dialog_template(sample());
    auto u16 = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    EXPECT_EQ(u16(0), bytes.size());   // cbTemplate
    EXPECT_EQ(u16(6), 14);             // offadlgti
    EXPECT_EQ(u16(10), 3);             // iItemFocus
    // The header takes 14 bytes and each item 30, so item 3, the button, starts at 14 + 90 = 104.
    const size_t item0 = 14, item3 = 14 + 3 * 30;
    EXPECT_EQ(u16(item0 + 2), 3);      // the frame has three children
    EXPECT_EQ(u16(item0 + 4), 0);      // a predefined class: no name,
    EXPECT_EQ(u16(item0 + 6), 1);      // its number
    EXPECT_EQ(u16(item0 + 26), 0xFFFF);   // no presentation parameters
    const uint16_t cch = u16(item3 + 4), off = u16(item3 + 6);
    ASSERT_EQ(cch, 10);
    // Five items end at 14 + 150 = 164, the first place where a string may lie.
    EXPECT_GE(off, 14 + 5 * 30);
    EXPECT_EQ(std::string(bytes.begin() + off, bytes.begin() + off + cch), "GradButton");
}

TEST(DialogTemplate, EveryShorterPrefixIsRejected) {
    const auto bytes = write_dialog_template(sample());
    // Starts at 0, so the empty input is covered too.
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(read_dialog_template(std::span(bytes).first(n))) << n << " bytes";
}

// Offsets in the template written from sample(): items start at 14, 30 bytes each.
constexpr size_t kItem = 14;
// Turns an item's pre-order number and a field offset into a position in the file: at(3,
// kOffClass) is 14 + 90 + 6 = 110.
size_t at(size_t index, size_t field) { return kItem + 30 * index + field; }
enum : size_t { kChildren = 2, kCchClass = 4, kOffClass = 6, kCchText = 8, kOffText = 10,
                kOffPres = 26, kOffCtl = 28 };

TEST(DialogTemplate, EachWrongFieldIsRejected) {
    const auto good = write_dialog_template(sample());
    auto u16 = [&](size_t offset) { return uint16_t(good[offset] | good[offset + 1] << 8); };
    // The size and the two data offsets are read from the written template, so the cases still hit
    // the right bytes if the writer places its data elsewhere. pres is where item 2's presentation
    // parameters start and ctl where item 3's control data does.
    const uint16_t size = uint16_t(good.size());
    const uint16_t pres = u16(at(2, kOffPres));
    const uint16_t ctl = u16(at(3, kOffCtl));
    struct Case { const char* what; size_t offset; uint16_t value; };
    // Each case replaces one 16-bit word. With items 0 to 4, a focus of 5 is the first bad one,
    // and item 4 is last in pre-order, so nothing is left to be its child. pres + 8 skips the
    // 4-byte count and the 4-byte id to reach cb, where 5 is one more than the list holds.
    const Case cases[] = {
        {"cbTemplate beyond the data", 0, uint16_t(size + 1)},
        {"cbTemplate inside the header", 0, 13},
        {"cbTemplate cutting off the strings", 0, uint16_t(size - 1)},
        {"template type", 2, 1},
        {"items inside the header", 6, 12},
        {"items past the end", 6, uint16_t(size - 10)},
        {"focus past the last item", 10, 5},
        {"presentation-parameter offsets in the header", 12, 1},
        {"root claims more children", at(0, kChildren), 4},
        {"root claims a huge tree", at(0, kChildren), 0xFFFF},
        {"a leaf claims a child", at(4, kChildren), 1},
        {"class name past the end", at(3, kCchClass), 0xFFFF},
        {"class name inside the items", at(3, kOffClass), uint16_t(at(1, 0))},
        {"predefined class 0", at(1, kOffClass), 0},
        {"text past the end", at(0, kCchText), uint16_t(size)},
        {"text offset past the end", at(0, kOffText), size},
        {"text inside the header", at(0, kOffText), 2},
        {"control data past the end", at(3, kOffCtl), uint16_t(size - 1)},
        {"control data inside the items", at(3, kOffCtl), uint16_t(at(2, 0))},
        {"control data length word 1", ctl, 1},
        {"control data longer than the template", ctl, 0x4000},
        {"presentation parameters inside the items", at(2, kOffPres), uint16_t(at(4, 0))},
        {"presentation parameters longer than the template", pres, 0x4000},
        {"presentation parameters count not a whole attribute", pres, 11},
        {"attribute longer than its list", uint16_t(pres + 8), 5},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so that only one field is wrong at a time.
        auto bytes = good;
        bytes[c.offset] = uint8_t(c.value);
        bytes[c.offset + 1] = uint8_t(c.value >> 8);
        EXPECT_FALSE(read_dialog_template(bytes)) << c.what;
    }
}

TEST(DialogTemplate, TemplatesThatCannotBeWrittenGiveNothing) {
    struct Case { const char* what; void (*spoil)(DialogTemplate&); };
    // A focus of 5 is one past the last item. The frame's extra byte makes its data one longer
    // than its length word says. In the last case the text of 65435 bytes fits a 16-bit length,
    // but with the 164 bytes of header and items the total is 65599, beyond what cbTemplate can
    // hold.
    const Case cases[] = {
        {"focus on no item", [](DialogTemplate& t) { t.focus_item = 5; }},
        {"focus below -1", [](DialogTemplate& t) { t.focus_item = -2; }},
        {"no class", [](DialogTemplate& t) { t.root.children[0].class_name.clear(); }},
        {"control data length word not its size", [](DialogTemplate& t) { t.root.ctl_data.push_back(0); }},
        {"control data of one byte", [](DialogTemplate& t) { t.root.ctl_data = {1}; }},
        {"presentation parameters with a wrong count", [](DialogTemplate& t) { t.root.pres_params = {0, 0, 0, 0, 1}; }},
        {"more than 65535 bytes", [](DialogTemplate& t) { t.root.text.assign(0xFFFF - 100, 'x'); }},
    };
    for (const Case& c : cases) {
        // Starts from a tree that the round-trip test shows can be written, so the empty result
        // comes from the one thing spoiled.
        DialogTemplate t = sample();
        c.spoil(t);
        EXPECT_TRUE(write_dialog_template(t).empty()) << c.what;
    }
}

TEST(DialogTemplate, FrameFlagsComeFromAWholeFrameControlData) {
    EXPECT_EQ(pm::res::frame_flags_from_ctl_data(pm::res::frame_ctl_data(FCF_DLGBORDER)), ULONG{FCF_DLGBORDER});
    auto data = pm::res::frame_ctl_data(FCF_DLGBORDER);
    EXPECT_EQ(data.size(), sizeof(FRAMECDATA));
    // Changes the low byte of the length word; the data itself keeps its size.
    data[0] = uint8_t(data.size() + 1);   // claims more than there is
    EXPECT_FALSE(pm::res::frame_flags_from_ctl_data(data));
    data[0] = 4;                          // too short to hold the flags
    EXPECT_FALSE(pm::res::frame_flags_from_ctl_data(data));
    // Empty control data has no length word to read, and must give no flags.
    EXPECT_FALSE(pm::res::frame_flags_from_ctl_data({}));
}

}  // namespace
