// The accessible tree's events between two snapshots, its text form and its lookups.
#include <gtest/gtest.h>

#include "pm/a11y/tree.h"

namespace {

using namespace pm::a11y;
using K = Event::Kind;

Object obj(uint32_t id, uint32_t parent, Role role, const char* name, uint32_t states,
           std::vector<uint32_t> children = {}) {
    Object o;
    o.id = id;
    o.parent = parent;
    o.top = parent ? 1 : id;
    o.role = role;
    o.name = name;
    o.states = states | kVisible | kShowing;
    o.children = std::move(children);
    o.extents = pm::Rect::from_size(int32_t(id) * 10, 0, 10, 10);
    return o;
}

// A frame (1) with a status bar (2) and two buttons (3, 4).
std::vector<Object> base() {
    return {obj(1, 0, Role::Frame, "Main", kActive | kEnabled, {2, 3, 4}),
            obj(2, 1, Role::StatusBar, "Red: 0", kEnabled), obj(3, 1, Role::PushButton, "Less", kEnabled | kFocused),
            obj(4, 1, Role::PushButton, "More", kEnabled)};
}

std::string show(const std::vector<Event>& events) {
    std::string s;
    for (const Event& e : events)
        s += std::to_string(int(e.kind)) + ":" + std::to_string(e.object) + "," + std::to_string(e.child) + "," +
             std::to_string(e.index) + "," + std::to_string(e.state) + "," + std::to_string(e.on) + " ";
    return s;
}

TEST(A11yChanges, EachChangeGivesItsEvents) {
    struct Case {
        const char* what;
        void (*change)(std::vector<Object>&);
        std::vector<Event> expected;
    };
    const Case cases[] = {
        {"nothing", [](std::vector<Object>&) {}, {}},
        {"the status bar's text", [](std::vector<Object>& v) { v[1].name = "Red: 1"; }, {{K::NameChanged, 2}}},
        {"a button disabled",
         [](std::vector<Object>& v) { v[3].states &= ~kEnabled; },
         {{K::StateChanged, 4, 0, 0, kEnabled, false}}},
        {"a button pressed",
         [](std::vector<Object>& v) { v[3].states |= kPressed; },
         {{K::StateChanged, 4, 0, 0, kPressed, true}}},
        {"the focus moved",
         [](std::vector<Object>& v) {
             v[2].states &= ~kFocused;
             v[3].states |= kFocused;
         },
         {{K::StateChanged, 3, 0, 0, kFocused, false}, {K::StateChanged, 4, 0, 0, kFocused, true}, {K::Focus, 4}}},
        {"a dialog opened and took the focus",
         [](std::vector<Object>& v) {
             v[0].states &= ~kActive;
             v[2].states &= ~kFocused;
             v.insert(v.begin(), obj(9, 0, Role::Dialog, "About", kActive | kEnabled, {10}));
             v.insert(v.begin() + 1, obj(10, 9, Role::PushButton, "OK", kEnabled | kFocused | kDefault));
         },
         {{K::ChildAdded, 0, 9, 0},
          {K::WindowCreated, 9},
          {K::StateChanged, 1, 0, 0, kActive, false},
          {K::WindowDeactivated, 1},
          {K::StateChanged, 9, 0, 0, kActive, true},
          {K::WindowActivated, 9},
          {K::StateChanged, 3, 0, 0, kFocused, false},
          {K::StateChanged, 10, 0, 0, kFocused, true},
          {K::Focus, 10}}},
        {"a button went",
         [](std::vector<Object>& v) {
             v.erase(v.begin() + 3);
             v[0].children = {2, 3};
         },
         {{K::ChildRemoved, 1, 4, 2}}},
        {"the frame went with its children",
         [](std::vector<Object>& v) { v.clear(); },
         {{K::WindowDestroyed, 1}, {K::ChildRemoved, 0, 1, 0}}},
        {"a button moved", [](std::vector<Object>& v) { v[3].extents.x0 += 1; }, {{K::BoundsChanged, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Object> after = base();
        c.change(after);
        const std::vector<Event> got = changes(Tree(base()), Tree(after));
        EXPECT_EQ(got, c.expected) << show(got);
    }
}

TEST(A11yChanges, ANewFrameIsReportedOnceWithItsChildren) {
    std::vector<Object> after = base();
    after.push_back(obj(20, 0, Role::Frame, "Second", 0, {21}));
    after.push_back(obj(21, 20, Role::PushButton, "B", kEnabled));
    const std::vector<Event> got = changes(Tree(base()), Tree(after));
    const std::vector<Event> expected = {{K::ChildAdded, 0, 20, 1}, {K::WindowCreated, 20}};
    EXPECT_EQ(got, expected) << show(got);
}

TEST(A11yTree, TextFormOneLinePerObject) {
    std::vector<Object> v = base();
    v[1].has_text = true;
    v[1].text = "Red: 0";
    v[2].click = true;
    v[2].description = "Say \"less\"";
    v[2].window_id = 3;
    const std::string expected =
        "frame \"Main\" id=0 states=active,enabled,showing,visible extents=10,0,10,10\n"
        "  status bar \"Red: 0\" id=0 states=enabled,showing,visible extents=20,0,10,10 text=\"Red: 0\"\n"
        "  push button \"Less\" id=3 states=enabled,focused,showing,visible extents=30,0,10,10 actions=click "
        "description=\"Say \\\"less\\\"\"\n"
        "  push button \"More\" id=0 states=enabled,showing,visible extents=40,0,10,10\n";
    EXPECT_EQ(format_tree(Tree(v)), expected);
}

TEST(A11yTree, LookupsAndHitTesting) {
    std::vector<Object> v = base();
    v[0].extents = pm::Rect::from_size(0, 0, 100, 100);
    const Tree t(v);
    EXPECT_EQ(t.focus(), 3u);
    EXPECT_EQ(t.active(), 1u);
    EXPECT_EQ(t.index_in_parent(4), 2);
    EXPECT_EQ(t.index_in_parent(1), 0);
    EXPECT_EQ(t.index_in_parent(99), -1);
    EXPECT_EQ(t.object_at({45, 5}), 4u);
    EXPECT_EQ(t.object_at({5, 50}), 1u);
    EXPECT_EQ(t.object_at({500, 5}), 0u);
    EXPECT_EQ(t.object_at({45, 5}, 1), 4u);
    EXPECT_EQ(state_name(kPressed), "pressed");
    EXPECT_EQ(state_name(kPressed | kFocused), "");
}

}  // namespace
