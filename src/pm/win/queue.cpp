// The message queue: sending (a direct call), posting (queued), fetching in PM's order (posted
// messages, then input, routed as it is fetched, then WM_PAINT, synthesised), dispatching, and
// the default window procedure.
#include <cstring>

#include "pm/win/internal.h"

namespace pm {

namespace {

bool matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
    if (filter && m.hwnd != filter) return false;
    if (first == 0 && last == 0) return true;
    return m.msg >= first && m.msg <= last;
}

bool filtered(HWND filter, ULONG first, ULONG last) { return filter || first || last; }

// System keys (Alt+Space, Alt+F4, F10, Ctrl+Esc, ...) belong to the frame, whichever of its
// windows has the focus: they are translated as they are fetched, as accelerators are, so that
// the focus window never sees them (a button would take Alt+Space for its space bar). The focus
// window is asked with WM_TRANSLATEACCEL, which default processing hands up to the parent; a
// frame answers by rewriting the message into its WM_SYSCOMMAND. The release of a translated
// key is dropped. Nothing is translated while a window holds the pointer capture: a track or a
// drag reads its own keys. False when the message is to be dropped.
[[gnu::noinline]] bool translate_key(System& sys, QMSG& m) {
    const USHORT fs = SHORT1FROMMP(m.mp1);
    const USHORT ch = SHORT1FROMMP(m.mp2), vk = (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(m.mp2) : 0;
    InputState::TranslatedKey& held = sys.input().translated;
    auto same_key = [&] {
        if (held.vk || vk) return held.vk == vk;
        return ch < 0x80 && held.ch < 0x80 && (ch | 0x20) == (held.ch | 0x20);
    };
    if (fs & KC_KEYUP) {
        if (!held.held || !same_key()) return true;
        held = {};
        return false;
    }
    if (sys.input().capture) return true;
    Window* w = sys.window(m.hwnd);
    if (!w) return true;
    QMSG q = m;
    if (!send(sys, w, WM_TRANSLATEACCEL, MPFROMP(&q), nullptr)) return true;
    held = {vk, ch, true};
    m = q;
    return true;
}

// Takes the next message by PM's priorities without blocking; false when nothing waits.
// Inlined into WinGetMsg and WinPeekMsg: it is the whole of a fetch, on every message.
[[gnu::always_inline]] inline bool fetch(System& sys, QMSG& out, HWND filter, ULONG first, ULONG last,
                                         bool remove) {
    MessageQueue& q = sys.queue();
    if (q.take_posted([&](const QMSG& m) { return matches(m, filter, first, last); }, out, remove)) return true;
    // Input is routed only when it is taken, and only by an unfiltered fetch: where an event
    // goes depends on the state of the world when the program gets to it.
    if (!filtered(filter, first, last)) {
        InputEvent ev;
        while (q.next_input(ev)) {
            QMSG m{};
            if (!route_event(sys, ev, m)) continue;
            if (remove && m.msg == WM_CHAR && !translate_key(sys, m)) continue;
            if (!remove) q.unget(m);
            out = m;
            return true;
        }
    }
    // Windows shown for the first time reach the host before they are painted, so that it can
    // make them meanwhile.
    if (sys.announce_pending()) [[unlikely]]
        sys.announce();
    Window* w = next_window_to_paint(sys);
    if (!w) return false;
    QMSG m{};
    m.hwnd = w->hwnd;
    m.msg = WM_PAINT;
    m.time = sys.host().now();
    m.ptl = {sys.input().pointer_pos.x, sys.input().pointer_pos.y};
    if (!matches(m, filter, first, last)) return false;
    out = m;
    return true;
}

}  // namespace

namespace {

// Kept out of line: a spy is for tests, and the send path stays short without one.
[[gnu::noinline, gnu::cold]] void tell_spy(System& sys, Window* w, ULONG msg, MPARAM mp1, MPARAM mp2,
                                           Delivery how) {
    sys.spy()(SpiedMessage{w->hwnd, msg, mp1, mp2, how});
}

// A focus change made while a key is handled is a key moving the focus (the focus cue), and so
// is one made by the command a system key was translated into. Out of line, so that every other
// message reaches its procedure as a plain tail call.
[[gnu::noinline]] MRESULT call_key_proc(System& sys, Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const KeyHandling key(sys, WM_CHAR);
    return w->proc(w->hwnd, msg, mp1, mp2);
}

inline MRESULT call_proc(System& sys, Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, Delivery how) {
    if (!w || !w->proc) return 0;
    if (sys.spy()) [[unlikely]]
        tell_spy(sys, w, msg, mp1, mp2, how);
    if (msg == WM_CHAR) [[unlikely]]
        return call_key_proc(sys, w, msg, mp1, mp2);
    if (msg == WM_SYSCOMMAND && SHORT1FROMMP(mp2) == CMDSRC_ACCELERATOR) [[unlikely]]
        return call_key_proc(sys, w, msg, mp1, mp2);
    return w->proc(w->hwnd, msg, mp1, mp2);
}

}  // namespace

MRESULT send(System& sys, Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return call_proc(sys, w, msg, mp1, mp2, Delivery::Sent);
}

MRESULT send_from_default(System& sys, Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return call_proc(sys, w, msg, mp1, mp2, Delivery::Default);
}

namespace {

// Inlined into WinPostMsg, the hot caller.
[[gnu::always_inline]] inline bool post_message(System& sys, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (hwnd && !sys.window(hwnd)) return false;
    if (!sys.hmq()) return false;
    QMSG m{};
    m.hwnd = hwnd;
    m.msg = msg;
    m.mp1 = mp1;
    m.mp2 = mp2;
    m.time = sys.host().now();
    m.ptl = {sys.input().pointer_pos.x, sys.input().pointer_pos.y};
    return sys.queue().post(m);
}

}  // namespace

bool post(System& sys, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return post_message(sys, hwnd, msg, mp1, mp2); }

}  // namespace pm

using namespace pm;

MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    return w ? send(*sys, w, msg, mp1, mp2) : nullptr;
}

BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    System* sys = sys_for_call();
    return sys && post_message(*sys, hwnd, msg, mp1, mp2) ? TRUE : FALSE;
}

BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
    System* sys = sys_for_call();
    if (!sys || !hmq || hmq != sys->hmq()) return FALSE;
    return post(*sys, NULLHANDLE, msg, mp1, mp2) ? TRUE : FALSE;
}

BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                        ULONG msgFilterLast) {
    System* sys = sys_for_call();
    if (!sys || hab != sys->hab() || !pqmsg || !sys->hmq()) return FALSE;
    for (;;) {
        if (fetch(*sys, *pqmsg, hwndFilter, msgFilterFirst, msgFilterLast, true))
            return pqmsg->msg == WM_QUIT ? FALSE : TRUE;
        // Idle: show what changed, then let the host give us something to do.
        sys->present();
        if (sys->run_accessible_requests()) continue;
        sys->host().wait(*sys);
    }
}

BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                         ULONG msgFilterLast, ULONG fl) {
    System* sys = sys_for_call();
    if (!sys || hab != sys->hab() || !pqmsg || !sys->hmq()) return FALSE;
    if (!sys->queue().has_input()) sys->host().poll(*sys);
    return fetch(*sys, *pqmsg, hwndFilter, msgFilterFirst, msgFilterLast, (fl & PM_REMOVE) != 0) ? TRUE
                                                                                                 : FALSE;
}

MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg) {
    System* sys = sys_for_call();
    if (!sys || hab != sys->hab() || !pqmsg) return nullptr;
    Window* w = sys->window(pqmsg->hwnd);
    if (!w || !w->proc) return nullptr;
    const HWND hwnd = w->hwnd;
    // A WM_PAINT owes the window what was invalid when it was synthesised; a procedure that
    // neither paints nor leaves the message to default processing would otherwise be asked
    // again forever.
    Region owed;
    if (pqmsg->msg == WM_PAINT) owed = w->update;
    MRESULT r = call_proc(*sys, w, pqmsg->msg, pqmsg->mp1, pqmsg->mp2, Delivery::Posted);
    if (pqmsg->msg == WM_PAINT)
        if (Window* still = sys->window(hwnd)) settle(still, owed);
    return r;
}

ULONG APIENTRY WinQueryQueueStatus(HWND) {
    System* sys = sys_for_call();
    if (!sys) return 0;
    return ULONG(sys->queue().size());
}

MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    if (!w) return nullptr;
    switch (msg) {
    case WM_CLOSE:
        post(*sys, NULLHANDLE, WM_QUIT, 0, 0);
        return 0;
    case WM_PAINT: {
        RECTL rcl;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        if (hps && rcl.xRight > rcl.xLeft && rcl.yTop > rcl.yBottom) {
            if (send_from_default(*sys, w, WM_ERASEBACKGROUND, MPFROMLONG(hps), &rcl))
                WinFillRect(hps, &rcl, SYSCLR_WINDOW);
        }
        WinEndPaint(hps);
        return 0;
    }
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    case WM_PRESPARAMCHANGED:
        // Text in another font takes other room: a window whose font changes is drawn anew.
        if (LONGFROMMP(mp1) == PP_FONTNAMESIZE) invalidate(*sys, w, nullptr, false);
        return 0;
    case WM_MOUSEMOVE:
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
        return 0;
    case WM_TRANSLATEACCEL: {
        // The question goes up the parent chain to the top-level window (a frame answers it).
        Window* up = w->parent;
        if (!up || up == sys->desktop() || up == sys->object_window()) return MRFROMLONG(FALSE);
        return send_from_default(*sys, up, msg, mp1, mp2);
    }
    case WM_CHAR: {
        // Keys a window does not take travel up to its owner (its parent where it has none), so
        // that frames and dialogs see what their controls leave.
        Window* next = window_owner(*sys, w);
        if (!next) next = w->parent;
        if (!next || next == sys->desktop() || next == sys->object_window()) return 0;
        return send_from_default(*sys, next, msg, mp1, mp2);
    }
    case WM_SETWINDOWPARAMS: {
        auto* wp = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
        if (!wp || !(wp->fsStatus & WPM_TEXT)) return 0;
        const char* src = wp->pszText ? wp->pszText : "";
        w->text.assign(src, strnlen(src, wp->cchText));
        return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS: {
        auto* wp = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
        if (!wp) return 0;
        const ULONG cch = wp->cchText;
        if (wp->fsStatus & WPM_CCHTEXT) wp->cchText = ULONG(w->text.size());
        if ((wp->fsStatus & WPM_TEXT) && wp->pszText && cch > 0) {
            const size_t n = std::min<size_t>(w->text.size(), cch - 1);
            std::memcpy(wp->pszText, w->text.data(), n);
            wp->pszText[n] = 0;
        }
        if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
        if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
        return MRFROMLONG(TRUE);
    }
    }
    return nullptr;
}
