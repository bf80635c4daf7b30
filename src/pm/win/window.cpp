// Classes and windows: registration, creation with WM_CREATE, destruction with WM_DESTROY, the
// window tree and its queries, window words and the window text.
#include <algorithm>
#include <utility>
#include <cstring>

#include "pm/win/internal.h"

namespace pm {

// False for the desktop itself and for the object window, whose parent is null: only a direct
// child of the desktop counts.
bool is_top_level(const Window* w) {
    const System* sys = System::current();
    return w && sys && w->parent == sys->desktop();
}

// Climbs until the parent is the desktop or there is no parent. The desktop therefore gives
// itself, and a window below the object window gives the object window.
Window* top_level_of(Window* w) {
    if (!w) return nullptr;
    while (w->parent && !is_top_level(w)) w = w->parent;
    return w;
}

// Sums the parent-relative origins from w up to, but not including, ancestor. A child at (10, 5)
// in a window at (100, 50) is at (110, 55) in that window's parent. An ancestor that is not on the
// chain is never met, so the sum runs to the root.
Point origin_in(const Window* w, const Window* ancestor) {
    Point p;
    for (const Window* x = w; x && x != ancestor; x = x->parent) {
        p.x += x->rect.x0;
        p.y += x->rect.y0;
    }
    return p;
}

Point origin_in_desktop(const Window* w) { return origin_in(w, nullptr); }

// One hidden ancestor hides everything below it, so the whole chain must have WS_VISIBLE. A null w
// passes as showing; callers check for null first where it matters.
bool is_showing(const Window* w) {
    for (; w; w = w->parent)
        if (!w->visible_style()) return false;
    return true;
}

bool is_enabled_chain(const Window* w) {
    for (; w; w = w->parent)
        if (!w->enabled_style()) return false;
    return true;
}

// Takes a handle, so a window that has gone simply gives false. The root counts as part of its own
// subtree.
bool is_in_subtree(const System& sys, HWND hwnd, const Window* root) {
    for (const Window* w = sys.window(hwnd); w; w = w->parent)
        if (w == root) return true;
    return false;
}

// The owner is stored as a handle and looked up at each use: once the owner has been destroyed
// this gives null, not a dangling pointer.
Window* window_owner(const System& sys, const Window* w) {
    return w && w->owner ? sys.window(w->owner) : nullptr;
}

std::string class_display_name(const WindowClass& cls) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"#1", "WC_FRAME"},     {"#2", "WC_COMBOBOX"},  {"#3", "WC_BUTTON"},
        {"#4", "WC_MENU"},      {"#5", "WC_STATIC"},    {"#6", "WC_ENTRYFIELD"},
        {"#7", "WC_LISTBOX"},   {"#8", "WC_SCROLLBAR"}, {"#9", "WC_TITLEBAR"},
        {"#10", "WC_MLE"},      {"#32", "WC_SPINBUTTON"}, {"#64", "WC_DESKTOP"},
        {"#65", "WC_MINMAX"},   {"#66", "WC_WINDOWLIST"},
    };
    for (auto [id, name] : kNames)
        if (cls.name == id) return name;
    return cls.name;
}

namespace {

void insert_child(Window* parent, Window* w, HWND behind, System& sys) {
    auto& c = parent->children;
    children_changed(parent);
    carry_owing(parent, w->owing);
    if (behind == HWND_BOTTOM) {
        c.push_back(w);
        return;
    }
    if (behind != HWND_TOP) {
        Window* b = sys.window(behind);
        auto it = std::find(c.begin(), c.end(), b);
        if (b && it != c.end()) {
            c.insert(it + 1, w);
            return;
        }
    }
    c.insert(c.begin(), w);
}

// Takes w out of its parent's children; what its subtree owes leaves the ancestors' counts.
void unlink(Window* w) {
    if (!w->parent) return;
    auto& c = w->parent->children;
    c.erase(std::remove(c.begin(), c.end(), w), c.end());
    children_changed(w->parent);
    carry_owing(w->parent, -int64_t(w->owing));
}

// Frees w and its descendants, children first. WM_DESTROY has been sent already, and w is out
// of the tree (unlinked), so its descendants leave no counts behind.
void free_tree(System& sys, Window* w) {
    while (!w->children.empty()) {
        Window* c = w->children.front();
        w->children.erase(w->children.begin());
        free_tree(sys, c);
    }
    sys.release_window_ps(w->hwnd);
    if (w->surface) sys.keep_spare_surface(std::move(w->surface));
    sys.remove_window(w->hwnd);
}

// Sends WM_DESTROY from the parent down, while free_tree later frees from the children up, so
// every handle in the subtree still resolves while its messages run. The flag is set before
// sending, so a nested WinDestroyWindow on the same window returns FALSE instead of starting over.
void send_destroy(System& sys, Window* w) {
    w->destroying = true;
    const HWND hwnd = w->hwnd;
    send(sys, w, WM_DESTROY, 0, 0);
    // The window procedure may have destroyed some of its children itself.
    if (!sys.window(hwnd)) return;
    // Handles are copied first because each WM_DESTROY may run code that changes w->children. Each
    // one is looked up again before use, and a child already being destroyed is skipped.
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids)
        if (Window* c = sys.window(k); c && !c->destroying) send_destroy(sys, c);
}

}  // namespace

// Runs in a fixed order: give up the input, send WM_DESTROY through the subtree, give up the input
// again, then unlink, free and repaint. After each step that can run program code, w is fetched
// again from its handle, and the work stops if it has gone.
void destroy_window(System& sys, Window* w) {
    if (!w || w->destroying || w == sys.desktop() || w == sys.object_window()) return;
    const HWND hwnd = w->hwnd;
    // Giving back the focus sends WM_SETFOCUS, and WM_DESTROY runs the program's code: either
    // may destroy or move windows, so nothing is trusted across them but handles.
    release_input_in(sys, w, true);
    w = sys.window(hwnd);
    if (!w || w->destroying) return;
    send_destroy(sys, w);
    if (!(w = sys.window(hwnd))) return;
    // Repeated because the WM_DESTROY handlers may have moved the focus or capture back into this
    // subtree, which is about to be freed.
    release_input_in(sys, w, true);
    if (!(w = sys.window(hwnd))) return;
    // All that the repaint needs is read now, since w is gone after free_tree. area is in the
    // parent's coordinates, desk in the desktop's.
    Window* parent = w->parent;
    const Rect area = w->rect;
    const bool showing = is_showing(w);
    const bool top = is_top_level(w);
    const Point desk = origin_in_desktop(w);
    unlink(w);
    free_tree(sys, w);
    // A top-level window has its own surface, so removing it only needs the scene composed again
    // at that place. A child shares its top-level window's surface, so the parent must paint the
    // area it uncovered.
    if (showing && parent) {
        if (top)
            sys.damage(Rect::from_size(desk.x, desk.y, area.width(), area.height()));
        else
            invalidate_area(sys, parent, area);
    }
}

// Removes the subtree silently: no WM_DESTROY, no release of input and no repaint. w must not be
// null.
void discard_window(System& sys, Window* w) {
    unlink(w);
    free_tree(sys, w);
}

// Counts the parent links to the root: the desktop is 0, a top-level window 1, its child 2.
int depth_of(const Window* w) {
    int d = 0;
    for (; w && w->parent; w = w->parent) ++d;
    return d;
}

// Levels below w: 0 without children, 2 with grandchildren. The recursion is bounded because
// creation and WinSetParent both enforce kMaxWindowDepth.
int height_of(const Window* w) {
    int h = 0;
    for (const Window* c : w->children) h = std::max(h, 1 + height_of(c));
    return h;
}

// The pointer is borrowed: it dies when the record is replaced or taken and released, or when the
// window is freed.
ClassData* window_class_data(HWND hwnd) {
    System* sys = System::current();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    return w ? w->class_data.get() : nullptr;
}

bool set_window_class_data(HWND hwnd, std::unique_ptr<ClassData> data) {
    System* sys = System::current();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return false;
    // The old record goes only after the window no longer points at it.
    std::unique_ptr<ClassData> old = std::exchange(w->class_data, std::move(data));
    return true;
}

std::unique_ptr<ClassData> take_window_class_data(HWND hwnd) {
    System* sys = System::current();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    return w ? std::move(w->class_data) : nullptr;
}

}  // namespace pm

using namespace pm;

BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                               ULONG cbWindowData) {
    System* sys = sys_for_call();
    // A zero hab stands for the calling thread's anchor block; any other value must match it.
    if (!sys || (hab && hab != sys->hab()) || !pszClassName || !pfnWndProc) return FALSE;
    if (pszClassName[0] == '#') return FALSE;  // the window system's own classes
    return sys->register_class(pszClassName, pfnWndProc, flStyle, cbWindowData) ? TRUE : FALSE;
}

HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle,
                              LONG x, LONG y, LONG cx, LONG cy, HWND hwndOwner,
                              HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                              PVOID pPresParams) {
    System* sys = sys_for_call();
    if (!sys || !pszClass) return NULLHANDLE;
    Window* parent = sys->window(hwndParent);
    if (!parent || parent->destroying || depth_of(parent) >= kMaxWindowDepth) return NULLHANDLE;
    const WindowClass* cls = sys->find_class(pszClass);
    if (!cls || has(cls->properties.is, ClassProperty::Desktop)) return NULLHANDLE;
    if (hwndOwner && !sys->window(hwndOwner)) return NULLHANDLE;
    if (id > 0xFFFF) return NULLHANDLE;

    auto win = std::make_unique<Window>();
    win->cls = cls;
    win->proc = cls->proc;
    win->parent = parent;
    win->owner = hwndOwner == HWND_DESKTOP ? NULLHANDLE : hwndOwner;
    const LONG lim = kMaxWindowExtent;
    const LONG far = kMaxWindowPosition;
    x = std::clamp<LONG>(x, -far, far);
    y = std::clamp<LONG>(y, -far, far);
    win->rect = Rect::from_size(x, y, std::clamp<LONG>(cx, 0, lim), std::clamp<LONG>(cy, 0, lim));
    win->style = flStyle;
    win->id = USHORT(id);
    win->text = pszName ? pszName : "";
    win->words.assign(cls->window_words, 0);
    win->pointer_words.assign((cls->window_words + 3) / 4, nullptr);
    if (pPresParams) set_presparams_from_list(win.get(), pPresParams);
    Window* w = win.get();
    const HWND hwnd = sys->add_window(std::move(win));
    if (!hwnd) return NULLHANDLE;
    insert_child(parent, w, hwndInsertBehind, *sys);
    if (is_top_level(w)) update_surface(*sys, w);

    CREATESTRUCT cs{};
    cs.pPresParams = pPresParams;
    cs.pCtlData = pCtlData;
    cs.id = id;
    cs.hwndInsertBehind = hwndInsertBehind;
    cs.hwndOwner = hwndOwner;
    cs.cx = w->rect.width();
    cs.cy = w->rect.height();
    cs.x = w->rect.x0;
    cs.y = w->rect.y0;
    cs.flStyle = flStyle;
    cs.pszText = const_cast<PSZ>(pszName);
    cs.pszClass = const_cast<PSZ>(pszClass);
    cs.hwndParent = parent->hwnd;
    MRESULT mr = send(*sys, w, WM_CREATE, pCtlData, &cs);
    w = sys->window(hwnd);
    if (!w) return NULLHANDLE;
    if (mr) {
        // Creation refused: the window goes without WM_DESTROY (it never came to life), but the
        // children it made meanwhile are destroyed as usual, and nothing is left behind.
        w->destroying = true;
        while (!w->children.empty()) destroy_window(*sys, w->children.front());
        release_input_in(*sys, w, true);
        unlink(w);
        free_tree(*sys, w);
        return NULLHANDLE;
    }
    w->created = true;
    if (is_showing(w)) invalidate(*sys, w, nullptr, true);
    return hwnd;
}

BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    // Repeats the checks of destroy_window, which ignores such windows silently, so that the
    // caller gets FALSE.
    if (!w || w == sys->desktop() || w == sys->object_window() || w->destroying) return FALSE;
    destroy_window(*sys, w);
    return TRUE;
}

HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return NULLHANDLE;
    // Finds w in its parent's list and steps by delta. As the list runs topmost first, +1 is the
    // window just below. Among A, B, C, stepping +1 from B gives C, and -1 from A gives index -1,
    // so NULLHANDLE.
    auto sibling = [&](int delta) -> HWND {
        if (!w->parent) return NULLHANDLE;
        auto& c = w->parent->children;
        auto it = std::find(c.begin(), c.end(), w);
        if (it == c.end()) return NULLHANDLE;
        const ptrdiff_t i = (it - c.begin()) + delta;
        return i >= 0 && i < ptrdiff_t(c.size()) ? c[size_t(i)]->hwnd : NULLHANDLE;
    };
    switch (cmd) {
    case QW_NEXT: return sibling(+1);
    case QW_PREV: return sibling(-1);
    case QW_TOP: return w->children.empty() ? NULLHANDLE : w->children.front()->hwnd;
    case QW_BOTTOM: return w->children.empty() ? NULLHANDLE : w->children.back()->hwnd;
    // The stored handle is returned only while it still names a window.
    case QW_OWNER: return window_owner(*sys, w) ? w->owner : NULLHANDLE;
    case QW_PARENT: return w->parent ? w->parent->hwnd : NULLHANDLE;
    case QW_FRAMEOWNER: {
        Window* o = window_owner(*sys, w);
        return o ? o->hwnd : NULLHANDLE;
    }
    }
    return NULLHANDLE;
}

HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
    System* sys = sys_for_call();
    Window* p = sys ? sys->window(hwndParent) : nullptr;
    if (!p) return NULLHANDLE;
    // Looks at direct children only. When several share an id the topmost wins, and one being
    // destroyed is passed over.
    for (Window* c : p->children)
        if (c->id == id && !c->destroying) return c->hwnd;
    return NULLHANDLE;
}

BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd) {
    System* sys = sys_for_call();
    if (!sys || (hab && hab != sys->hab())) return FALSE;
    Window* w = sys->window(hwnd);
    // A window being destroyed already counts as gone here, although its handle still resolves
    // until it is freed.
    return w && !w->destroying ? TRUE : FALSE;
}

BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    Window* p = sys ? sys->window(hwndParent) : nullptr;
    if (!w || !p) return FALSE;
    // The walk starts at w itself, so a window counts as its own child.
    for (Window* x = w; x; x = x->parent)
        if (x == p) return TRUE;
    return FALSE;
}

BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w || (hwndNewOwner && !sys->window(hwndNewOwner))) return FALSE;
    const HWND owner = hwndNewOwner == HWND_DESKTOP ? NULLHANDLE : hwndNewOwner;
    // No window may come to own itself, however long the chain: keys and presentation
    // parameters travel up owner chains.
    for (Window* o = sys->window(owner); o; o = window_owner(*sys, o))
        if (o == w) return FALSE;
    // If A is owned by B, making A the owner of B is refused above: the walk goes from A to B and
    // meets w.
    w->owner = owner;
    return TRUE;
}

BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    Window* p = sys ? sys->window(hwndNewParent) : nullptr;
    if (!w || !p || w == sys->desktop() || w == sys->object_window() || w->destroying) return FALSE;
    for (Window* x = p; x; x = x->parent)
        if (x == w || x->destroying) return FALSE;  // no window becomes its own descendant or joins a dying tree
    if (w->parent == p) return TRUE;
    if (depth_of(p) + 1 + height_of(w) > kMaxWindowDepth) return FALSE;
    // The subtree draws on another surface from now on: its open presentation spaces go.
    std::vector<HWND> subtree{w->hwnd};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Window* c : sys->window(subtree[i])->children) subtree.push_back(c->hwnd);
    for (HWND h : subtree) sys->release_window_ps(h);
    const bool was_showing = is_showing(w);
    Window* old = w->parent;
    const Rect area = w->rect;
    const Point desk = origin_in_desktop(w);
    const bool was_top = is_top_level(w);
    unlink(w);
    w->parent = p;
    p->children.insert(p->children.begin(), w);
    children_changed(p);
    carry_owing(p, w->owing);
    if (is_top_level(w))
        update_surface(*sys, w);
    else
        w->surface.reset();
    if (was_showing && fRedraw) {
        if (was_top) sys->damage(Rect::from_size(desk.x, desk.y, area.width(), area.height()));
        else invalidate_area(*sys, old, area);
    }
    if (is_showing(w)) invalidate(*sys, w, nullptr, true);
    return TRUE;
}

LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w || !w->cls || cchMax <= 0 || !pch) return 0;
    // cchMax includes the closing zero: with cchMax 3 the name "#10" is cut to "#1" and 2 is
    // returned.
    const size_t n = std::min<size_t>(w->cls->name.size(), size_t(cchMax - 1));
    std::memcpy(pch, w->cls->name.data(), n);
    pch[n] = 0;
    return LONG(n);
}

PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w || !pfnwp) return nullptr;
    // Only this window changes, not its class. The old procedure is returned so that the new one
    // can pass messages on to it.
    PFNWP old = w->proc;
    w->proc = pfnwp;
    return old;
}

// ---- window words ------------------------------------------------------------------------

namespace {

// The whole value must fit: with 8 bytes of words, a 4-byte value fits at index 4 but not at 6.
// The sign is tested before the cast, which would turn a negative index into a huge one.
bool word_range(const Window* w, LONG index, size_t size) {
    return index >= 0 && size_t(index) + size <= w->words.size();
}

}  // namespace

// A window's words are bytes, as PM keeps them; a pointer stored with WinSetWindowPtr also keeps
// its full width in a pointer-sized shadow slot, because our pointers are wider than 32 bits.
// The shadow is used only while the 32-bit word still holds the pointer's low half, so a later
// WinSetWindowULong at the same index wins.
BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    // The index must be a multiple of 4 because the shadow slot is found by index / 4.
    if (!w || index % 4 != 0 || !word_range(w, index, 4)) return FALSE;
    const ULONG low = ULONG(uintptr_t(p));
    std::memcpy(&w->words[size_t(index)], &low, 4);
    w->pointer_words[size_t(index) / 4] = p;
    return TRUE;
}

PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w || index % 4 != 0 || !word_range(w, index, 4)) return nullptr;
    ULONG low;
    std::memcpy(&low, &w->words[size_t(index)], 4);
    void* shadow = w->pointer_words[size_t(index) / 4];
    // After storing 0x7FFF12345678 the word holds 0x12345678 and the shadow matches. If
    // WinSetWindowULong then writes 5, the halves differ and the result is the pointer value 5.
    if (ULONG(uintptr_t(shadow)) == low) return shadow;
    return reinterpret_cast<PVOID>(uintptr_t(low));
}

BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return FALSE;
    if (index == QWL_STYLE) {
        w->style = ul;
        // A top-level window that first shows this way gets its pixels (and its first paint).
        if (is_top_level(w)) update_surface(*sys, w);
        return TRUE;
    }
    if (!word_range(w, index, 4)) return FALSE;
    std::memcpy(&w->words[size_t(index)], &ul, 4);
    return TRUE;
}

ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return 0;
    if (index == QWL_STYLE) return w->style;
    if (index == QWS_ID) return w->id;
    // 0 is also a valid stored value, so the caller cannot tell a failure from a zero word.
    if (!word_range(w, index, 4)) return 0;
    ULONG ul;
    std::memcpy(&ul, &w->words[size_t(index)], 4);
    return ul;
}

BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return FALSE;
    if (index == QWS_ID) {
        w->id = us;
        return TRUE;
    }
    if (!word_range(w, index, 2)) return FALSE;
    std::memcpy(&w->words[size_t(index)], &us, 2);
    return TRUE;
}

USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return 0;
    if (index == QWS_ID) return w->id;
    if (!word_range(w, index, 2)) return 0;
    USHORT us;
    std::memcpy(&us, &w->words[size_t(index)], 2);
    return us;
}

BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
    ULONG v = WinQueryWindowULong(hwnd, index);
    // Bits outside flMask keep their value: 0xF0 with data 0x0F and mask 0x3C becomes 0xC0 | 0x0C
    // = 0xCC.
    return WinSetWindowULong(hwnd, index, (v & ~flMask) | (flData & flMask));
}

// ---- window text: through the window-parameter messages ------------------------------------

BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return FALSE;
    // The text goes to the window procedure rather than straight into w->text, so a class may
    // handle it its own way. Null is sent as an empty string.
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.pszText = const_cast<PSZ>(pszText ? pszText : "");
    wp.cchText = ULONG(std::strlen(wp.pszText));
    return send(*sys, w, WM_SETWINDOWPARAMS, &wp, 0) ? TRUE : FALSE;
}

LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w || cchBufferMax <= 0 || !pchBuffer) return 0;
    // Emptied first, so a procedure that writes nothing yields an empty string and length 0.
    pchBuffer[0] = 0;
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.cchText = ULONG(cchBufferMax);
    wp.pszText = pchBuffer;
    send(*sys, w, WM_QUERYWINDOWPARAMS, &wp, 0);
    // Forces a closing zero in case the procedure filled the whole buffer; strlen depends on it.
    pchBuffer[cchBufferMax - 1] = 0;
    return LONG(std::strlen(pchBuffer));
}

LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return 0;
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CCHTEXT;
    // Asks for the length alone, with no buffer; a procedure that answers 0 gives length 0.
    if (!send(*sys, w, WM_QUERYWINDOWPARAMS, &wp, 0)) return 0;
    return LONG(wp.cchText);
}
