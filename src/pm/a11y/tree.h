// The accessible tree: what assistive technologies (screen readers, magnifiers, test robots) are
// told of the program's windows. The window manager makes one from its windows (win/accessible.h)
// and hands it to a bridge (bridge.h) as a snapshot; the bridge never sees a window. Two snapshots
// compared give the events a screen reader listens for (changes()).
//
// Coordinates here are the user's screen's: pixels, origin at the top left, y down, right and
// bottom excluded, as assistive technologies speak them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pm/base/geometry.h"

namespace pm::a11y {

// What an object is. The names are those assistive technologies give them (role_name).
enum class Role : uint8_t {
    Unknown,
    Frame,       // a standard frame window
    Dialog,      // a frame with a dialog border
    TitleBar,
    Panel,       // a client window or any other container
    PushButton,
    StatusBar,
    Label,
    Image,       // an icon
    MenuBar,
    Menu,
    MenuItem,
    List,        // the window list
    Filler,      // a decoration: rectangles and frames of static controls
};
inline constexpr int kRoleCount = int(Role::Filler) + 1;

// States, one bit each. The names are those assistive technologies give them (state_name).
enum State : uint32_t {
    kActive = 1u << 0,     // the active frame or dialog
    kDefault = 1u << 1,    // the push button Enter presses
    kEnabled = 1u << 2,    // it and every ancestor take input
    kFocusable = 1u << 3,
    kFocused = 1u << 4,    // it has the keyboard focus
    kIconified = 1u << 5,  // a minimised frame
    kModal = 1u << 6,      // a dialog whose modal loop runs
    kPressed = 1u << 7,    // drawn pressed
    kSensitive = 1u << 8,  // the same as enabled, as toolkits report it
    kShowing = 1u << 9,    // on the screen: it and every ancestor visible, not minimised
    kVisible = 1u << 10,   // its own visibility
};
inline constexpr int kStateCount = 11;

std::string_view role_name(Role role);
// The name of one state bit; empty for a value that is not exactly one known bit.
std::string_view state_name(uint32_t state);

struct Object {
    uint32_t id = 0;         // the window's handle: unique while the window lives
    uint32_t parent = 0;     // 0: a top-level object, a child of the application
    uint32_t top = 0;        // the top-level object it lies in (itself for one)
    uint16_t window_id = 0;  // the window's id (QWS_ID), for dumps
    Role role = Role::Unknown;
    uint32_t states = 0;
    std::string name;
    std::string description;
    bool has_text = false;   // labels and status bars offer their text
    std::string text;
    bool click = false;      // offers the action "click"
    Rect extents;            // on the screen: x0, y0 the top-left corner
    std::vector<uint32_t> children;  // in z-order, topmost first

    friend bool operator==(const Object&, const Object&) = default;
};

class Tree {
public:
    Tree() = default;
    // Objects in depth-first order, each before its children; a parent named by an object must
    // come before it.
    explicit Tree(std::vector<Object> objects);

    const std::vector<Object>& objects() const { return m_objects; }
    // The application's children, topmost first.
    const std::vector<uint32_t>& top_level() const { return m_top; }
    const Object* find(uint32_t id) const;
    // An object's place among its parent's children (the application's for a top-level one), -1
    // when it is not in the tree.
    int index_in_parent(uint32_t id) const;
    // The object with the focus, and the active top-level object; 0 when none.
    uint32_t focus() const { return m_focus; }
    uint32_t active() const { return m_active; }
    // The deepest showing object at a screen point, searched in z-order (within an object's
    // subtree when root is not 0); 0 when none.
    uint32_t object_at(Point screen, uint32_t root = 0) const;

    friend bool operator==(const Tree& a, const Tree& b) { return a.m_objects == b.m_objects; }

private:
    std::vector<Object> m_objects;
    std::vector<uint32_t> m_top;
    std::unordered_map<uint32_t, uint32_t> m_index;  // id -> place in m_objects
    uint32_t m_focus = 0;
    uint32_t m_active = 0;
};

// The tree as text, one line per object, children indented under their parent:
//   push button "More red" id=4 states=enabled,focusable,sensitive,showing,visible extents=331,184,36,18 actions=click
// with description="..." and text="..." where the object has them. Names and texts are quoted with
// \" \\ and \xNN for bytes outside printable ASCII.
std::string format_tree(const Tree& tree);

// What changed between two snapshots, in the order a screen reader should hear it.
struct Event {
    enum class Kind : uint8_t {
        ChildAdded,        // object: the parent (0 the application); child, index
        ChildRemoved,      // object: the parent; child, index (its place in the old tree)
        WindowCreated,     // object: a new top-level object
        WindowDestroyed,   // object: a top-level object that went (not in the new tree)
        WindowActivated,
        WindowDeactivated,
        Focus,             // object: the object that took the focus
        StateChanged,      // object, state (one bit), on
        NameChanged,       // object: its name is now the new tree's
        DescriptionChanged,
        TextChanged,       // object: its text is now the new tree's
        BoundsChanged,     // object: its extents are now the new tree's
    };
    Kind kind;
    uint32_t object = 0;
    uint32_t child = 0;
    int32_t index = 0;
    uint32_t state = 0;
    bool on = false;

    friend bool operator==(const Event&, const Event&) = default;
};

// Only the root of a subtree that came or went is reported; the states of a new or a removed
// object are not.
std::vector<Event> changes(const Tree& before, const Tree& after);

}  // namespace pm::a11y
