// Windows mode, written once for every display host: the record of each native window, the
// reconcile of a scene against the windows of the last one, and what the user's window manager
// did to them.
//
// A host that gives each top-level window a native window of its own (X11, SDL, Wayland) owns a
// NativeWindows and implements NativeWindowHost, the few things only it can do to a window of
// its platform: make, destroy, retitle, re-own, place, upload pixels, show, hide, minimise,
// restore, let go of a maximised state, raise, and hand a drag to the window manager. Everything
// else is decided here, the same for every host:
//
// - present(scene) turns the scene into calls of those primitives: a new id is a new window, an
//   id gone from the scene a window destroyed, and each window follows its surface's title,
//   owner, rectangle, damage, visibility and minimised and maximised states. Only a change is
//   passed on, and a state the window manager gave a window is left alone until the window
//   system changes its own.
// - What the window manager does is REPORTED by the host, in desktop coordinates, to the handlers
//   below (configured, minimized, maximized, focus_in, focus_out, exposed, unmapped, reparented,
//   close_requested, destroyed); they decide what it means for the window system and call the
//   HostClient. A host decides nothing of this itself, so every host means the same by it.
// - The echoes of our own moves: each position we ask for is remembered until the window manager
//   reports it, and for a short while after our last move a position we did not ask for is taken
//   for the window manager catching up rather than for the user.
//
// Coordinates are desktop coordinates (lower-left origin) throughout; a host converts to its
// screen's at the primitive and back before it reports.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <vector>

#include "pm/base/geometry.h"
#include "pm/host/host.h"
#include "pm/host/scene.h"

namespace pm {

// What a host keeps of one native window of its platform (its X window id, its SDL_Window).
struct NativeHandle {
    virtual ~NativeHandle() = default;
};

// The record of one native window, host-neutral. The host reads it and may set the fields its
// primitives are said to set; the rest is the reconciler's.
struct NativeWindow {
    uint32_t id = 0;  // the scene surface's
    SurfaceKind kind = SurfaceKind::Other;
    Rect rect;           // the desktop rectangle it shows, as we placed it or the window manager did
    std::string title;
    uint32_t owner = 0;  // the scene id of its owner's window, 0 for none
    Point min_size;      // the smallest size a window manager may give it, (0, 0) for none
    std::unique_ptr<NativeHandle> handle;  // the host's; set by create_window

    bool mapped = false;        // we asked for it to be shown
    bool viewable = false;      // it takes pixels now (a host sets this in show_window, or on its
                                // first exposure where showing takes a round of events)
    bool stale = true;          // what it shows is not its surface: all of it must go
    bool minimized = false;     // minimised on the screen, by us or by the window manager
    bool wm_maximized = false;  // the window manager holds it maximised
    bool framed = false;        // a window manager has reparented it into a frame of its own
    bool wm_drag = false;       // the window manager moves or sizes it in a drag we handed over
    // The window system's own state of the window at the last present: a change of it is the
    // window system's act, to be passed on.
    bool scene_minimized = false;
    bool scene_maximized = false;
    bool seen = false;  // in the scene being presented
    // Top-left corners (desktop x0, y1) we asked for that the window manager has not yet
    // reported, and when we last asked.
    std::deque<Point> moves;
    uint32_t moved_at = 0;
    // Sizes (width, height) we asked for that the window manager has not yet reported.
    std::deque<std::pair<int32_t, int32_t>> sizes;

    template <class T>
    T& as() const {
        return static_cast<T&>(*handle);
    }
};

// The primitives a display host implements. Each acts on one window and changes nothing of the
// record but what it says.
class NativeWindowHost {
public:
    virtual ~NativeWindowHost() = default;
    // Makes the native window, hidden, at w.rect with w.kind, w.title, w.min_size and w.owner's
    // window as its owner; sets w.handle. False when the platform cannot make one.
    virtual bool create_window(NativeWindow& w) = 0;
    virtual void destroy_window(NativeWindow& w) = 0;
    virtual void set_title(NativeWindow& w) = 0;
    // w.min_size changed: the smallest size the window manager may give the window.
    virtual void set_min_size(NativeWindow& w) { (void)w; }
    // w.owner changed; owner is its window, or null for none (or one not made).
    virtual void set_owner(NativeWindow& w, const NativeWindow* owner) = 0;
    // Moves and sizes the window from w.rect (still the old rectangle) to to; moved and sized say
    // which changed (moved: its top-left corner).
    virtual void place_window(NativeWindow& w, const Rect& to, bool moved, bool sized) = 0;
    // Copies rects (surface coordinates) of the scene surface's pixels to the window; a whole
    // upload passes the surface's bounds. Called only while w.viewable.
    virtual void upload(NativeWindow& w, const SceneSurface& s, std::span<const Rect> rects) = 0;
    // Maps the window; sets w.viewable when it may take pixels at once.
    virtual void show_window(NativeWindow& w) = 0;
    virtual void hide_window(NativeWindow& w) = 0;
    // Asks the window manager to minimise the window (called only while one runs: without
    // one, a minimised window is hidden).
    virtual void minimize_window(NativeWindow& w) = 0;
    // Back from minimised to the normal state.
    virtual void restore_window(NativeWindow& w) = 0;
    // Asks the window manager to let go of the maximised state it holds the window in.
    virtual void unmaximize_window(NativeWindow& w) = 0;
    // Brings the window to the front and gives it the keyboard (the window system activated it).
    virtual void raise_window(NativeWindow& w) = 0;
    // Hands a pointer drag to the window manager (see Host::begin_window_drag); false where it
    // offers none. Asked only while one runs (window_manager_running).
    virtual bool hand_drag(NativeWindow& w, uint8_t edges, Point pos) {
        (void)w;
        (void)edges;
        (void)pos;
        return false;
    }
    // The host's clock, in milliseconds.
    virtual uint32_t now() = 0;
    // Whether a window manager runs on the screen now: with one, it decides which window has
    // the keyboard; without one, nothing does unless we do.
    virtual bool window_manager_running() { return true; }
    // Gives the window the keyboard itself (no window manager runs to do it).
    virtual void focus_window(NativeWindow& w) { (void)w; }
    // Whether the keyboard is with none of the user's other programs now: with no window, or
    // one of ours (what a window manager that ended leaves). A host that cannot tell says so.
    virtual bool keyboard_free() { return true; }
    // Whether the window is mapped on the screen now, asked of the display; nullopt where the
    // host cannot say, or its platform tells it of its own accord (SDL reports a restore).
    virtual std::optional<bool> really_mapped(NativeWindow& w) {
        (void)w;
        return std::nullopt;
    }
    // Where the window really is on the screen now (desktop coordinates), asked of the display;
    // nullopt where the display cannot be asked, or would not say.
    virtual std::optional<Rect> real_rect(NativeWindow& w) {
        (void)w;
        return std::nullopt;
    }
};

class NativeWindows {
public:
    explicit NativeWindows(NativeWindowHost& host) : m_host(host) {}
    NativeWindows(const NativeWindows&) = delete;
    NativeWindows& operator=(const NativeWindows&) = delete;

    // What a present did, for the host's own bookkeeping.
    struct Presented {
        bool menu_shown = false;  // a pop-up menu is on the screen
        bool any_shown = false;   // some window is mapped
        bool uploaded = false;    // pixels went to some window
    };
    Presented present(const Scene& scene);
    // The scene before its windows are painted (Host::announce): frames and dialogs shown for
    // the first time are made and shown now, so that a window manager frames them while they
    // are painted. No pixels go (there are none yet); they go at the present that follows,
    // once the window is viewable. Everything else waits for that present.
    void announce(const Scene& scene);

    // Destroys every window (through the host): for the host's destructor.
    void destroy_all();

    NativeWindow* find(uint32_t id);
    template <class Pred>
    NativeWindow* find_if(Pred pred) {
        for (auto& w : m_windows)
            if (pred(*w)) return w.get();
        return nullptr;
    }
    const std::vector<std::unique_ptr<NativeWindow>>& windows() const { return m_windows; }

    // ---- What the window manager did, as the host reports it ----

    // Whether a report of the window now being width x height is worth its position: a host
    // that must ask its display where a window is asks only then. Every size but the echo of
    // one we asked for is the window manager's (a drag we handed over, a tiling window manager,
    // a snap, a task bar's maximise, another client), and so is every position.
    bool configure_matters(const NativeWindow& w, int32_t width, int32_t height) const;
    // The window is now at rect on the screen (desktop coordinates). A size comes to the window
    // system as the frame's size (it maximises into it when the window manager holds it
    // maximised): a host that knows the window manager's maximised state reports it (maximized)
    // before the size it comes with.
    bool configured(NativeWindow& w, const Rect& rect, HostClient& client);
    // The window manager minimised the window (true) or gave it back (false).
    bool minimized(NativeWindow& w, bool minimized, HostClient& client);
    // The window manager maximised the window (true) or let it go (false).
    bool maximized(NativeWindow& w, bool maximized, HostClient& client);
    // The keyboard came to the window, or left one of ours; whether it went to another program
    // is decided by settle, once the events at hand are handled.
    bool focus_in(NativeWindow& w, HostClient& client);
    void focus_out() { m_focus_lost = true; }
    // The window may take pixels now (its first exposure, or one that lost them): all of it goes
    // at the next present, which the host asks for.
    void exposed(NativeWindow& w);
    // It was unmapped (by the window manager, or as we asked): it takes no pixels until exposed.
    void unmapped(NativeWindow& w) { w.viewable = false; }
    // A window manager took the window into a frame of its own (true), or gave it back.
    void reparented(NativeWindow& w, bool framed) { w.framed = framed; }
    // The window manager let the window go (it ended, or was killed in the middle of a drag of
    // ours, and the display gave the window back to the screen), and the window is really at
    // rect: what we asked of it and what the window manager held it in no longer count, and the
    // window system learns where the window is.
    bool released_by_window_manager(NativeWindow& w, const Rect& rect, HostClient& client);
    // The window manager went (it ended, however that was, or gave up the screen; a host that
    // watches for it tells): whatever it held of each window goes as above, each at the place
    // the display says it really is; a window the window manager held as its icon that the
    // display has mapped again (the save-set does) is restored; and the window in front takes
    // the keyboard, as nothing else gives it now (unless another program has it).
    bool window_manager_gone(HostClient& client);
    bool close_requested(NativeWindow& w, HostClient& client);
    // Another client destroyed the window: its record goes (with the host's handle) and its PM
    // window gets a close request; one the program keeps is made anew at the next present.
    bool destroyed(NativeWindow& w, HostClient& client);
    // The pointer has no button held: a drag we handed over is over.
    void buttons_released();
    // A pointer button went down in the window: without a window manager the window takes the
    // keyboard, as a click gives it with one.
    void pressed(NativeWindow& w);

    // Hands a drag of window id to the window manager (Host::begin_window_drag), when one runs
    // (what a window manager that ended left behind offers nothing).
    bool begin_drag(uint32_t id, uint8_t edges, Point pos);

    // After the host has handled the events at hand: the focus that left a window of ours for
    // no other of ours (focus_still_ours says whether the platform sees one of ours focused) is
    // another program's, and the release of a drag the window manager took over is given to the
    // window system at last_pos. True when it gave the client something.
    bool settle(HostClient& client, bool focus_still_ours, Point last_pos);

    // How long after our own move a position we did not ask for is still taken for the window
    // manager catching up with us.
    static constexpr uint32_t k_move_settle_ms = 250;

private:
    void place(NativeWindow& w, const Rect& rect);
    // A native window for the scene's surface s, made and given its owner; null when the host
    // could not make it.
    NativeWindow* make(const SceneSurface& s);

    NativeWindowHost& m_host;
    std::vector<std::unique_ptr<NativeWindow>> m_windows;
    uint32_t m_top = 0;           // the frame we last raised
    bool m_focus_lost = false;    // the focus left a window of ours
    uint32_t m_drag_release = 0;  // a window whose drag the window manager took: its release
    uint32_t m_focus_due = 0;     // a window to take the keyboard once it is viewable
};

}  // namespace pm
