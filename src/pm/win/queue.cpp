// The message queue: sending (a direct call), posting (queued), fetching in PM's order (posted
// messages, then input, routed as it is fetched, then WM_PAINT, synthesised), dispatching, and
// the default window procedure.
#include <cstring>

#include "internal.h"

namespace pm {

namespace {

// Posted messages beyond this many are refused (WinPostMsg fails), so that a runaway poster
// cannot eat the memory.
constexpr size_t kMaxPosted = 1 << 16;

bool matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
    if (filter && m.hwnd != filter) return false;
    if (first == 0 && last == 0) return true;
    return m.msg >= first && m.msg <= last;
}

bool filtered(HWND filter, ULONG first, ULONG last) { return filter || first || last; }

// Takes the next message by PM's priorities without blocking; false when nothing waits.
bool fetch(System& sys, QMSG& out, HWND filter, ULONG first, ULONG last, bool remove) {
    auto& q = sys.posted();
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!matches(*it, filter, first, last)) continue;
        out = *it;
        if (remove) q.erase(it);
        return true;
    }
    // Input is routed only when it is taken, and only by an unfiltered fetch: where an event
    // goes depends on the state of the world when the program gets to it.
    if (!filtered(filter, first, last)) {
        while (!sys.input().empty()) {
            InputEvent ev = sys.input().front();
            sys.input().pop_front();
            QMSG m{};
            if (!route_input(sys, ev, m)) continue;
            if (!remove) sys.posted().push_front(m);
            out = m;
            return true;
        }
    }
    Window* w = next_window_to_paint(sys);
    if (!w) return false;
    QMSG m{};
    m.hwnd = w->hwnd;
    m.msg = WM_PAINT;
    m.time = sys.host().now();
    m.ptl = {sys.pointer_pos.x, sys.pointer_pos.y};
    if (!matches(m, filter, first, last)) return false;
    out = m;
    return true;
}

}  // namespace

namespace {

// Marks the handling of a WM_CHAR, so that a focus change made inside it counts as a key moving
// the focus (the focus cue, input.cpp).
class KeyHandling {
public:
    KeyHandling(System& sys, ULONG msg) {
        if (msg != WM_CHAR) [[likely]]
            return;
        m_sys = &sys;
        m_saved = sys.key_presses;
        sys.key_presses = sys.pointer_presses;
    }
    ~KeyHandling() {
        if (m_sys) [[unlikely]]
            m_sys->key_presses = m_saved;
    }
    KeyHandling(const KeyHandling&) = delete;
    KeyHandling& operator=(const KeyHandling&) = delete;

private:
    System* m_sys = nullptr;
    int64_t m_saved = -1;
};

}  // namespace

MRESULT send(System& sys, Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!w || !w->proc) return 0;
    const KeyHandling key(sys, msg);
    const System::Delivery saved = sys.delivery;
    sys.delivery = sys.sending_from_default ? System::Delivery::Default : System::Delivery::Sent;
    const bool saved_default = sys.sending_from_default;
    sys.sending_from_default = false;
    MRESULT r = w->proc(w->hwnd, msg, mp1, mp2);
    sys.delivery = saved;
    sys.sending_from_default = saved_default;
    return r;
}

MRESULT send_from_default(System& sys, Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    sys.sending_from_default = true;
    MRESULT r = send(sys, w, msg, mp1, mp2);
    sys.sending_from_default = false;
    return r;
}

bool post(System& sys, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (hwnd && !sys.window(hwnd)) return false;
    if (!sys.hmq() || sys.posted().size() >= kMaxPosted) return false;
    QMSG m{};
    m.hwnd = hwnd;
    m.msg = msg;
    m.mp1 = mp1;
    m.mp2 = mp2;
    m.time = sys.host().now();
    m.ptl = {sys.pointer_pos.x, sys.pointer_pos.y};
    sys.posted().push_back(m);
    return true;
}

}  // namespace pm

using namespace pm;

MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    System* sys = sys_for_call();
    Window* w = sys ? sys->window(hwnd) : nullptr;
    return w ? send(*sys, w, msg, mp1, mp2) : nullptr;
}

BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    System* sys = sys_for_call();
    return sys && post(*sys, hwnd, msg, mp1, mp2) ? TRUE : FALSE;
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
        sys->host().wait(*sys);
    }
}

BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                         ULONG msgFilterLast, ULONG fl) {
    System* sys = sys_for_call();
    if (!sys || hab != sys->hab() || !pqmsg || !sys->hmq()) return FALSE;
    if (sys->input().empty()) sys->host().poll(*sys);
    return fetch(*sys, *pqmsg, hwndFilter, msgFilterFirst, msgFilterLast, (fl & PM_REMOVE) != 0) ? TRUE
                                                                                                 : FALSE;
}

MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg) {
    System* sys = sys_for_call();
    if (!sys || hab != sys->hab() || !pqmsg) return nullptr;
    Window* w = sys->window(pqmsg->hwnd);
    if (!w || !w->proc) return nullptr;
    const System::Delivery saved = sys->delivery;
    sys->delivery = System::Delivery::Posted;
    const HWND hwnd = w->hwnd;
    // A WM_PAINT owes the window what was invalid when it was synthesised; a procedure that
    // neither paints nor leaves the message to default processing would otherwise be asked
    // again forever.
    Region owed;
    if (pqmsg->msg == WM_PAINT) owed = w->update;
    const KeyHandling key(*sys, pqmsg->msg);
    MRESULT r = w->proc(hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
    sys->delivery = saved;
    if (pqmsg->msg == WM_PAINT)
        if (Window* still = sys->window(hwnd)) still->update.subtract(owed);
    return r;
}

ULONG APIENTRY WinQueryQueueStatus(HWND) {
    System* sys = sys_for_call();
    if (!sys) return 0;
    return ULONG(sys->posted().size() + sys->input().size());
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
    case WM_MOUSEMOVE:
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
        return 0;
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
