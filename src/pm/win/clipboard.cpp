// The clipboard (WinOpenClipbrd ... WinCloseClipbrd) and the alarm, backed by the host.
//
// One format, CF_TEXT, given as a pointer to zero-terminated text (CFI_POINTER); see pmwin.h for
// who owns the text. The clipboard is open for one program at a time between WinOpenClipbrd and
// WinCloseClipbrd; every other call wants it open. While it is open the System holds the text the
// program sees: the host's, fetched once at the first query so that the address handed out stays
// good, or what the program emptied or set, which goes to the host when the clipboard closes.
// Texts over CLIP_MAXTEXT bytes are refused both ways, so that neither side can make the other
// copy without bound.
//
// The host never waits for another program's text: when it has to ask for it, the query gives
// nothing, the format is "on its way" (WinQueryClipbrdFmtInfo), and the host's word that the
// answer is in becomes WM_DRAWCLIPBOARD, posted to the viewer.
#include <cstring>
#include <string>
#include <utility>

#include "pm/win/internal.h"

namespace pm {

namespace {

System* clipboard_for(HAB hab) {
    System* sys = sys_for_call();
    if (!sys || hab != sys->hab() || !sys->clipboard().open) return nullptr;
    return sys;
}

// The host's text, asked for once while the clipboard is open.
void fetch(System& sys) {
    ClipboardState& clip = sys.clipboard();
    if (clip.fetched) return;
    clip.fetched = true;
    clip.text = sys.host().clipboard_text();
    clip.coming = !clip.text && sys.host().clipboard_pending();
    // Text with a NUL inside has no zero-terminated form that says it whole: the program would
    // take its first part for all of it, so it is no text.
    if (clip.text && (clip.text->size() > CLIP_MAXTEXT || clip.text->find('\0') != std::string::npos))
        clip.text.reset();
}

}  // namespace

void System::clipboard_arrived() {
    if (m_clipboard_viewer && window(m_clipboard_viewer)) post(*this, m_clipboard_viewer, WM_DRAWCLIPBOARD, 0, 0);
}

}  // namespace pm

using namespace pm;

BOOL APIENTRY WinOpenClipbrd(HAB hab) {
    System* sys = sys_for_call();
    if (!sys || hab != sys->hab() || sys->clipboard().open) return FALSE;
    sys->clipboard() = ClipboardState{};
    sys->clipboard().open = true;
    return TRUE;
}

BOOL APIENTRY WinEmptyClipbrd(HAB hab) {
    System* sys = clipboard_for(hab);
    if (!sys) return FALSE;
    ClipboardState& clip = sys->clipboard();
    clip.text.reset();
    clip.fetched = true;
    clip.changed = true;
    return TRUE;
}

BOOL APIENTRY WinSetClipbrdData(HAB hab, CLIPDATA ulData, ULONG fmt, ULONG rgfFmtInfo) {
    System* sys = clipboard_for(hab);
    // Text only, given by address; data that the owner would render later is not kept.
    if (!sys || fmt != CF_TEXT || !(rgfFmtInfo & CFI_POINTER) || !ulData) return FALSE;
    const char* text = reinterpret_cast<const char*>(ulData);
    const size_t n = strnlen(text, size_t(CLIP_MAXTEXT) + 1);
    if (n > CLIP_MAXTEXT) return FALSE;
    // Copied before the old text goes: the new one may be the clipboard's own, as queried.
    std::string copy(text, n);
    ClipboardState& clip = sys->clipboard();
    clip.text = std::move(copy);
    clip.fetched = true;
    clip.changed = true;
    return TRUE;
}

CLIPDATA APIENTRY WinQueryClipbrdData(HAB hab, ULONG fmt) {
    System* sys = clipboard_for(hab);
    if (!sys || fmt != CF_TEXT) return 0;
    fetch(*sys);
    const ClipboardState& clip = sys->clipboard();
    return clip.text ? reinterpret_cast<CLIPDATA>(clip.text->c_str()) : 0;
}

BOOL APIENTRY WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, PULONG prgfFmtInfo) {
    System* sys = clipboard_for(hab);
    if (!sys || fmt != CF_TEXT) return FALSE;
    fetch(*sys);
    const ClipboardState& clip = sys->clipboard();
    if (!clip.text && !clip.coming) return FALSE;
    if (prgfFmtInfo) *prgfFmtInfo = CFI_POINTER;
    return TRUE;
}

BOOL APIENTRY WinSetClipbrdViewer(HAB hab, HWND hwndNewClipViewer) {
    System* sys = sys_for_call();
    if (!sys || hab != sys->hab() || (hwndNewClipViewer && !sys->window(hwndNewClipViewer))) return FALSE;
    sys->clipboard_viewer() = hwndNewClipViewer;
    return TRUE;
}

HWND APIENTRY WinQueryClipbrdViewer(HAB hab) {
    System* sys = sys_for_call();
    if (!sys || hab != sys->hab()) return NULLHANDLE;
    HWND hwnd = sys->clipboard_viewer();
    return sys->window(hwnd) ? hwnd : NULLHANDLE;
}

BOOL APIENTRY WinCloseClipbrd(HAB hab) {
    System* sys = clipboard_for(hab);
    if (!sys) return FALSE;
    const ClipboardState clip = std::move(sys->clipboard());
    sys->clipboard() = ClipboardState{};
    const bool ok = !clip.changed || sys->host().set_clipboard_text(clip.text.value_or(std::string()));
    return ok ? TRUE : FALSE;
}

BOOL APIENTRY WinAlarm(HWND hwndDesktop, ULONG rgfType) {
    System* sys = sys_for_call();
    if (!sys || hwndDesktop != HWND_DESKTOP || rgfType > WA_ERROR) return FALSE;
    sys->host().alarm();
    return TRUE;
}
