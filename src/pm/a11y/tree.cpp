// The accessible tree: lookups, the text form, and the events between two snapshots.
#include "pm/a11y/tree.h"

#include <cstdio>

#include "pm/base/escaped_text.h"

namespace pm::a11y {

namespace {

constexpr std::string_view kRoleNames[kRoleCount] = {
    "unknown", "frame", "dialog", "title bar", "panel", "push button", "status bar",
    "label",   "image", "menu bar", "menu",    "menu item", "list",   "filler",
};

// In the order of the bits.
constexpr std::string_view kStateNames[kStateCount] = {
    "active", "default", "enabled", "focusable", "focused", "iconified",
    "modal",  "pressed", "sensitive", "showing", "visible",
};

void append_quoted(std::string& out, std::string_view s) {
    out += '"';
    append_escaped(out, s);
    out += '"';
}

void format_object(const Tree& tree, const Object& o, int depth, std::string& out) {
    out.append(size_t(depth) * 2, ' ');
    out += role_name(o.role);
    out += ' ';
    append_quoted(out, o.name);
    char buf[96];
    std::snprintf(buf, sizeof buf, " id=%u states=", unsigned(o.window_id));
    out += buf;
    bool first = true;
    for (int i = 0; i < kStateCount; ++i) {
        if (!(o.states & (1u << i))) continue;
        if (!first) out += ',';
        out += kStateNames[i];
        first = false;
    }
    std::snprintf(buf, sizeof buf, " extents=%d,%d,%d,%d", o.extents.x0, o.extents.y0, o.extents.width(),
                  o.extents.height());
    out += buf;
    if (o.click) out += " actions=click";
    if (!o.description.empty()) {
        out += " description=";
        append_quoted(out, o.description);
    }
    if (o.has_text) {
        out += " text=";
        append_quoted(out, o.text);
    }
    out += '\n';
    for (uint32_t c : o.children)
        if (const Object* child = tree.find(c)) format_object(tree, *child, depth + 1, out);
}

}  // namespace

std::string_view role_name(Role role) {
    const int i = int(role);
    return i >= 0 && i < kRoleCount ? kRoleNames[i] : kRoleNames[0];
}

std::string_view state_name(uint32_t state) {
    for (int i = 0; i < kStateCount; ++i)
        if (state == (1u << i)) return kStateNames[i];
    return {};
}

Tree::Tree(std::vector<Object> objects) : m_objects(std::move(objects)) {
    m_index.reserve(m_objects.size());
    for (size_t i = 0; i < m_objects.size(); ++i) {
        const Object& o = m_objects[i];
        m_index.emplace(o.id, uint32_t(i));
        if (o.parent == 0) m_top.push_back(o.id);
        if (o.states & kFocused) m_focus = o.id;
        if (o.parent == 0 && (o.states & kActive)) m_active = o.id;
    }
}

const Object* Tree::find(uint32_t id) const {
    const auto it = m_index.find(id);
    return it == m_index.end() ? nullptr : &m_objects[it->second];
}

int Tree::index_in_parent(uint32_t id) const {
    const Object* o = find(id);
    if (!o) return -1;
    const std::vector<uint32_t>* siblings = &m_top;
    if (o->parent) {
        const Object* p = find(o->parent);
        if (!p) return -1;
        siblings = &p->children;
    }
    for (size_t i = 0; i < siblings->size(); ++i)
        if ((*siblings)[i] == id) return int(i);
    return -1;
}

uint32_t Tree::object_at(Point screen, uint32_t root) const {
    const std::vector<uint32_t>* level = &m_top;
    if (root) {
        const Object* r = find(root);
        if (!r || !(r->states & kShowing) || !r->extents.contains(screen)) return 0;
        level = &r->children;
    }
    uint32_t hit = root;
    // Down the tree: at each level the topmost showing child under the point.
    for (;;) {
        const Object* next = nullptr;
        for (uint32_t c : *level) {
            const Object* o = find(c);
            if (o && (o->states & kShowing) && o->extents.contains(screen)) {
                next = o;
                break;
            }
        }
        if (!next) return hit;
        hit = next->id;
        level = &next->children;
    }
}

std::string format_tree(const Tree& tree) {
    std::string out;
    for (uint32_t id : tree.top_level())
        if (const Object* o = tree.find(id)) format_object(tree, *o, 0, out);
    return out;
}

std::vector<Event> changes(const Tree& before, const Tree& after) {
    using K = Event::Kind;
    std::vector<Event> out;
    // Subtrees that went: only the root of each, reported at its old place.
    for (const Object& o : before.objects()) {
        if (after.find(o.id)) continue;
        const Object* parent = o.parent ? before.find(o.parent) : nullptr;
        const bool root_gone = o.parent == 0 || (parent && after.find(o.parent));
        // The whole object moved to another parent counts as gone from its old one too.
        if (!root_gone) continue;
        if (o.parent == 0) out.push_back({K::WindowDestroyed, o.id});
        out.push_back({K::ChildRemoved, o.parent, o.id, before.index_in_parent(o.id)});
    }
    for (const Object& o : after.objects()) {
        const Object* old = before.find(o.id);
        if (old && old->parent != o.parent) {
            out.push_back({K::ChildRemoved, old->parent, o.id, before.index_in_parent(o.id)});
            old = nullptr;
        }
        if (!old) {
            const bool parent_new = o.parent && !before.find(o.parent);
            if (parent_new) continue;
            out.push_back({K::ChildAdded, o.parent, o.id, after.index_in_parent(o.id)});
            if (o.parent == 0) out.push_back({K::WindowCreated, o.id});
            continue;
        }
        if (old->name != o.name) out.push_back({K::NameChanged, o.id});
        if (old->description != o.description) out.push_back({K::DescriptionChanged, o.id});
        if (old->text != o.text && o.has_text) out.push_back({K::TextChanged, o.id});
        if (old->extents != o.extents) out.push_back({K::BoundsChanged, o.id});
        const uint32_t diff = (old->states ^ o.states) & ~uint32_t(kFocused | kActive);
        for (int i = 0; i < kStateCount; ++i) {
            const uint32_t bit = 1u << i;
            if (diff & bit) out.push_back({K::StateChanged, o.id, 0, 0, bit, (o.states & bit) != 0});
        }
    }
    // Activation, then the focus: a screen reader names the window before the button in it.
    if (before.active() != after.active()) {
        if (before.active() && after.find(before.active())) {
            out.push_back({K::StateChanged, before.active(), 0, 0, kActive, false});
            out.push_back({K::WindowDeactivated, before.active()});
        }
        if (after.active()) {
            out.push_back({K::StateChanged, after.active(), 0, 0, kActive, true});
            out.push_back({K::WindowActivated, after.active()});
        }
    }
    if (before.focus() != after.focus()) {
        if (before.focus() && after.find(before.focus()))
            out.push_back({K::StateChanged, before.focus(), 0, 0, kFocused, false});
        if (after.focus()) {
            out.push_back({K::StateChanged, after.focus(), 0, 0, kFocused, true});
            out.push_back({K::Focus, after.focus()});
        }
    }
    return out;
}

}  // namespace pm::a11y
