// Window-manager internals shared by the files of src/pm/win: the tree walks, clipping, the paint
// and input machinery that the PM calls are thin wrappers over.
#pragma once

#include <optional>

#include "pm/win/system.h"

namespace pm {

// The calling thread's System, or null when it has none (every PM call then fails).
inline System* sys_for_call() { return System::current(); }

// ---- tree ----
bool is_top_level(const Window* w);              // a child of the desktop
Window* top_level_of(Window* w);                  // w's top-level ancestor (or w, or the desktop)
Point origin_in_desktop(const Window* w);         // window (0, 0) in desktop coordinates
Point origin_in(const Window* w, const Window* ancestor);
bool is_showing(const Window* w);                 // w and every ancestor have WS_VISIBLE
bool is_enabled_chain(const Window* w);           // neither w nor an ancestor is disabled
bool is_in_subtree(const System& sys, HWND hwnd, const Window* root);
Window* window_owner(const System& sys, const Window* w);
std::string class_display_name(const WindowClass& cls);
// The window's text as the window gives it (WM_QUERYWINDOWPARAMS); empty when it went meanwhile.
std::string window_text(System& sys, Window* w);

// ---- painting ----
// The surface a window draws on and the pixels of it that the window may draw: its rectangle,
// cut by every ancestor's, minus the siblings above it and above each ancestor, minus its own
// children, cut to the surface. Top-level windows are composited, each on its own surface, so
// they do not clip each other. With within (window coordinates), only the pixels inside it.
Surface* surface_of(Window* w, Point* origin);
Region visible_region(Window* w, const Rect* within = nullptr);
// Adds the visible part of r (window coordinates; null = whole window) to w's update region and,
// with descendants, to every descendant's.
void invalidate(System& sys, Window* w, const Rect* r, bool descendants);
// The area r of parent (parent coordinates) must be drawn anew by whatever shows there now.
void invalidate_area(System& sys, Window* parent, const Rect& r);
void validate(Window* w, const Rect* r, bool descendants);
Window* next_window_to_paint(System& sys);
// The only ways an update region changes: each keeps the counts of owing windows up the tree.
void owe(Window* w, const Region& r);       // adds r
void settle(Window* w, const Rect& r);      // takes r out
void settle(Window* w, const Region& r);
void settle_all(Window* w);                 // empties it
// The children of parent changed (one came, went, moved, was sized or changed its place in the
// z-order): what paint.cpp keeps about them is worked out again when it is next asked.
void children_changed(Window* parent);
// w joins (n > 0) or leaves (n < 0) the tree under parent with the windows of its subtree that owe
// a paint: parent and its ancestors count them.
void carry_owing(Window* parent, int64_t n);
// Records that the pixels of region (surface coordinates of w's surface) changed.
void damage_surface_region(System& sys, Window* w, const Region& region);
// Brings a top-level window's surface in line with its rectangle; true when its pixels were lost
// (then the whole window has been invalidated).
bool update_surface(System& sys, Window* top);

// ---- messages ----
MRESULT send(System& sys, Window* w, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT send_from_default(System& sys, Window* w, ULONG msg, MPARAM mp1, MPARAM mp2);
bool post(System& sys, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- windows ----
void destroy_window(System& sys, Window* w);
// Frees a window and its descendants without a message: the last resort of WinTerminate.
void discard_window(System& sys, Window* w);
int depth_of(const Window* w);
bool set_window_pos(System& sys, Window* w, SWP swp);

// ---- input ----
// Turns the next input event into a message for the window it goes to; false when the event
// produced none (a press on a disabled window, say). The decision is route_input (route.h).
bool route_event(System& sys, const InputEvent& ev, QMSG& out);
Window* window_from_point(System& sys, Point desktop_point);
bool set_focus(System& sys, HWND hwnd);
// Shows or hides the focus cue; a change is sent to the focus window as WM_FOCUSCUE.
void set_focus_cue(System& sys, bool on);
// Marks, for its lifetime, the handling of msg when it is a WM_CHAR, so that a focus change made
// inside counts as a key moving the focus. Every WM_CHAR a window procedure gets holds one.
class KeyHandling {
public:
    KeyHandling(System& sys, ULONG msg);
    ~KeyHandling();
    KeyHandling(const KeyHandling&) = delete;
    KeyHandling& operator=(const KeyHandling&) = delete;

private:
    System* m_sys = nullptr;
    int64_t m_saved = -1;
};
bool set_active(System& sys, Window* w);
// A window leaves the world or stops being able to take input: give back the focus, capture
// and activation that it or its descendants hold.
void release_input_in(System& sys, Window* subtree, bool focus_too);

// ---- presentation parameters ----
const PresParam* find_presparam(const Window* w, ULONG id);
void set_presparams_from_list(Window* w, const void* list);
// The font name of w's PP_FONTNAMESIZE, looked up on w and its owner chain.
std::optional<std::string> font_presparam(const System& sys, const Window* w);

}  // namespace pm
