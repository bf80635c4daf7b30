// Drawing shared by the window system's classes: filled rectangles, outlines and bevels in
// system colours, and one-line labels with an underlined mnemonic. Everything is whole
// rectangles of whole pixels, with line widths taken from the system's border size (which grows
// with the device scale), so every frame part is sharp at any scale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <pm/pm.h>

#include "pm/base/geometry.h"

namespace pm::ctl {

// The RGB value of a system colour.
ULONG sys_rgb(LONG sysclr);

inline RECTL to_rectl(const Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }
inline Rect to_rect(const RECTL& r) { return {r.xLeft, r.yBottom, r.xRight, r.yTop}; }
Rect window_rect(HWND hwnd);  // (0, 0, cx, cy)
Rect window_pos(HWND hwnd);   // in the parent's coordinates

// A label's text with its mnemonic marker taken out: "~Close" is "Close" with mnemonic 0;
// "~~" stands for a tilde.
struct Label {
    std::string text;
    int mnemonic = -1;  // index into text of the underlined character, -1 for none
};
Label parse_label(std::string_view s);

// A window's paint, WinBeginPaint to WinEndPaint, as a scope: hps() draws on what the window
// owes, area() is its bounds.
class PaintScope {
public:
    explicit PaintScope(HWND hwnd) : m_hps(WinBeginPaint(hwnd, NULLHANDLE, &m_area)) {}
    ~PaintScope() { WinEndPaint(m_hps); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HPS hps() const { return m_hps; }
    const RECTL& area() const { return m_area; }

private:
    RECTL m_area{};
    HPS m_hps;
};

// A presentation space of a window for measuring or drawing outside WM_PAINT, WinGetPS to
// WinReleasePS, as a scope.
class PsScope {
public:
    explicit PsScope(HWND hwnd) : m_hps(WinGetPS(hwnd)) {}
    ~PsScope() {
        if (m_hps) WinReleasePS(m_hps);
    }
    PsScope(const PsScope&) = delete;
    PsScope& operator=(const PsScope&) = delete;
    HPS hps() const { return m_hps; }

private:
    HPS m_hps;
};

class Painter {
public:
    // Puts the presentation space into RGB mode: every colour below is an RGB value.
    explicit Painter(HPS hps);
    HPS hps() const { return m_hps; }

    // The line width: one border unit.
    int32_t tx() const { return m_tx; }
    int32_t ty() const { return m_ty; }

    void fill(const Rect& r, ULONG rgb);
    // A rectangle's edges, tx wide at the sides and ty high at top and bottom, inside r.
    void outline(const Rect& r, ULONG rgb);
    // A raised (or, with the colours swapped, sunken) edge, one line wide, inside r.
    void bevel(const Rect& r, ULONG top_left, ULONG bottom_right);

    int32_t ascender();
    int32_t descender();
    int32_t text_width(std::string_view s);
    // The baseline that centres a line of text vertically in r.
    int32_t centred_baseline(const Rect& r);
    void text(int32_t x, int32_t baseline, std::string_view s, ULONG rgb);
    // A label drawn at x on the line centred in r, its mnemonic underlined.
    void label(const Label& l, int32_t x, const Rect& r, ULONG rgb);

    // A push button of the title row: a frame line along its bottom edge and along its left or
    // right edge (the side facing the title bar), then a raised (pressed: sunken) face. Returns
    // the face inside the bevel, where the glyph goes.
    enum class Side : uint8_t { Left, Right };
    Rect title_button(const Rect& r, Side line_side, bool pressed);

private:
    void load_metrics();

    HPS m_hps;
    int32_t m_tx = 1, m_ty = 1;
    bool m_have_metrics = false;
    int32_t m_ascender = 0, m_descender = 0;
};

}  // namespace pm::ctl
