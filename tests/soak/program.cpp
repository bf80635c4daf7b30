// HueSampler in a headless desktop; see program.h.
#include "program.h"

#include <malloc.h>

#include "hsapp.h"
#include "pm/win/testing.h"

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#endif
#endif

#ifdef SOAK_ASAN
// The sanitizer runtime's count of live heap bytes (sanitizer/allocator_interface.h, which GCC
// does not install).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace soak {

size_t heap_bytes() {
#ifdef SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 mi = mallinfo2();
    // Large blocks that malloc maps on their own are not in uordblks, so hblkhd is added to count
    // them too.
    return mi.uordblks + mi.hblkhd;
#endif
}

Program::Program(int32_t cx_desktop, int32_t cy_desktop) : m_desk(cx_desktop, cy_desktop) {}

Program::~Program() { stop(); }

bool Program::start() {
    m_frame = CreateHueSamplerWindow(m_desk.hab(), &m_client);
    m_desk.pump();
    return m_frame && m_client;
}

void Program::stop() {
    // The frame may be gone already, and the destructor calls this again after an explicit stop,
    // so a null or dead handle is skipped.
    if (m_frame && WinIsWindow(m_desk.hab(), m_frame)) WinDestroyWindow(m_frame);
    m_frame = m_client = NULLHANDLE;
    m_desk.pump();
}

HWND Program::button(USHORT id) const { return WinWindowFromID(m_client, id); }

size_t Program::window_count() const { return pm::testing::window_count(); }

HWND Program::dialog() const {
    // Walks the desktop's children from the top. Without the m_client test, a stopped program's
    // null client would match the first window that has no owner.
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (m_client && WinQueryWindow(h, QW_OWNER) == m_client) return h;
    return NULLHANDLE;
}

RECTL Program::desktop_rect(HWND hwnd) const {
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    // The rectangle is mapped as two points, lower-left then upper-right, which relies on the
    // order of RECTL's four fields.
    WinMapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&rcl), 2);
    return rcl;
}

POINTL Program::centre(HWND hwnd) const {
    const RECTL r = desktop_rect(hwnd);
    // Integer division: edges 10 and 21 give 15.
    return {(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
}

std::string Program::text(HWND hwnd) const {
    // Longer text is cut to 255 characters.
    char sz[256] = "";
    WinQueryWindowText(hwnd, sizeof sz, sz);
    return sz;
}

void Program::click(HWND hwnd) {
    const POINTL p = centre(hwnd);
    m_desk.click(p.x, p.y);
}

}  // namespace soak
