// Presentation spaces: what a window draws with. A PresentationSpace draws on the surface of its
// window's top-level window, in the window's own coordinates (origin lower-left, y up), and never
// outside its clip region. It holds the drawing state of PM's GPI: current position, foreground
// and background colour, the logical colour table and its mode, arc parameters and the font.
//
// Implementation notes
// - Coordinates. Every drawing call takes window coordinates; the PS adds origin() to reach the
//   surface. The clip region is in surface coordinates and is cut to the surface at construction,
//   so every pixel the PS writes is inside the surface and inside clip().
// - Lines. A one-pixel line sets both of its end points. Along its major axis (x when
//   |dx| >= |dy|) it sets one pixel per step; the minor coordinate at each step is the exact one
//   rounded to the nearest pixel, halves rounding up, measured from the end point with the smaller
//   major coordinate. So a line from a to b sets the same pixels as one from b to a.
// - Horizontal lines are span fills: one clamp per clip rectangle, then aligned vector stores
//   along the row (32 bytes where the processor has them). They are the hot path (one per pixel
//   row of every button).
// - Arcs. A circle of radius rho (arc parameters P = Q, R = S = 0, times the multiplier) is
//   rasterised the mid-point way: in each octant, for every step along the shallow axis the deep
//   coordinate is the exact one rounded; the four points on the diagonals that an arc ending at
//   45, 135, 225 or 315 degrees rounds to belong to it too. An arc's start and end points are
//   the centre plus rho * (cos a, sin a), rounded to the nearest pixel; the arc sets the start
//   point, the raster pixels whose angle lies strictly between those of its two end points, and
//   the end point, joined 8-connected. Every other ellipse (P != Q, or R, S not 0) is traced as
//   a closely sampled polygon with the same end-point rule.
// - Colours. In index mode (the default) a colour value is an index into the logical colour table
//   (the 16 default PM colours unless a table was loaded) or one of the special negative values
//   (CLR_DEFAULT, CLR_WHITE, CLR_BLACK, CLR_TRUE, CLR_FALSE); after LCOLF_RGB every value from 0
//   to 0xFFFFFF is an RGB word. System colours (SYSCLR_*) are accepted in both modes through the
//   lookup set with set_system_colors(); without one they are invalid.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <pm/pmgpi.h>
#include <pm/pmwin.h>

#include "pm/base/geometry.h"
#include "pm/base/surface.h"
#include "pm/base/colors.h"

namespace pm::gpi {

class Font;

// Looks up a system colour index (SYSCLR_*, negative); nullopt when it names none.
using SystemColorLookup = std::optional<uint32_t> (*)(LONG index);

// The 16 colours of PM's default logical colour table, index 0 (CLR_BACKGROUND, white) to
// 15 (CLR_PALEGRAY, 0xCCCCCC): the same standard colours the pointer format uses.
inline std::span<const uint32_t, 16> default_color_table() { return standard_colors(); }

// Span fills and text blending use 32-byte vectors where the processor has them. Tests turn
// them off to check the 16-byte path as well; returns whether they are now used.
bool use_wide_stores(bool on);
bool wide_stores();  // whether they are used now
// Long rows of surfaces larger than this many bytes (half the last-level cache unless set) are
// written with streaming stores, which go around the caches. Tests set it to check both paths;
// returns the value it had.
size_t set_streaming_threshold(size_t bytes);

class PresentationSpace {
public:
    // surface: the top-level window's surface; origin: where the window's (0, 0) lies on it;
    // clip: the surface pixels this PS may touch; font: may be null (then no text is drawn and
    // text queries fail).
    PresentationSpace(Surface* surface, Point origin, Region clip, const Font* font);

    // Reuses the PS for a new paint: new origin and clip, every attribute back to its default
    // (position (0, 0), index mode with the default table, CLR_DEFAULT colours, arc parameters
    // P = Q = 1, R = S = 0). The font stays.
    void reset(Point origin, Region clip);
    // Reuses the PS for a paint on another surface, with another font: as a new one, but its
    // storage (the colour table, the clip, the rasters of arcs) is kept.
    void reopen(Surface* surface, Point origin, Region clip, const Font* font) {
        m_surface = surface;
        m_font = font;
        reset(origin, std::move(clip));
    }

    Surface* surface() const { return m_surface; }
    const Region& clip() const { return m_clip; }
    Point origin() const { return m_origin; }
    const Font* font() const { return m_font; }
    void set_font(const Font* font) { m_font = font; }
    void set_system_colors(SystemColorLookup lookup) { m_system_colors = lookup; }

    // ---- colour ----
    // GpiCreateLogColorTable. table holds lCount values (LCOLF_CONSECRGB: RGB words for indexes
    // start, start + 1, ...; LCOLF_INDRGB: pairs of index and RGB word). False on a bad format,
    // option or index (indexes above kMaxColorIndex are refused); nothing changes then.
    static constexpr LONG kMaxColorIndex = 255;
    bool create_log_color_table(ULONG options, LONG format, LONG start, std::span<const LONG> table);
    bool rgb_mode() const { return m_rgb_mode; }
    // The RGB word a colour value stands for now, or nullopt when it is not valid in this mode.
    // background: CLR_DEFAULT means the background default (CLR_BACKGROUND) instead of black.
    std::optional<uint32_t> resolve(LONG value, bool background = false) const {
        // The common cases first, inline: an RGB word in RGB mode, an index of the table.
        if (value >= 0) {
            if (m_rgb_mode) return value <= 0xFFFFFF ? std::optional<uint32_t>(uint32_t(value)) : std::nullopt;
            if (size_t(value) < m_table.size()) return m_table[size_t(value)];
        }
        return resolve_special(value, background);
    }
    bool set_color(LONG value);
    LONG color() const { return m_color; }        // the value as set
    uint32_t color_rgb() const { return m_color_rgb; }
    bool set_back_color(LONG value);
    LONG back_color() const { return m_back_color; }
    uint32_t back_color_rgb() const { return m_back_rgb; }
    // GpiQueryColorIndex: the value in this mode that gives rgb (the nearest table entry in index
    // mode); GPI_ALTERROR when rgb is not an RGB word.
    LONG query_color_index(LONG rgb) const;
    // GpiQueryRGBColor: the RGB word of a colour value; GPI_ALTERROR when it is not valid.
    LONG query_rgb_color(LONG value) const;

    // ---- position, lines, arcs, boxes ----
    Point position() const { return m_position; }
    void move(Point p) { m_position = p; }
    void line(Point to);                          // from the current position; to becomes it
    void poly_line(std::span<const POINTL> points);
    void set_arc_params(const ARCPARAMS& p) { m_arc = p; }
    const ARCPARAMS& arc_params() const { return m_arc; }
    // GpiPartialArc: the line from the current position to the arc's start, then the arc; its end
    // becomes the current position. Angles in degrees, counter-clockwise from +x; a negative
    // sweep is refused (false, nothing drawn), a sweep of 360 or more draws the whole ellipse.
    bool partial_arc(Point centre, FIXED multiplier, FIXED start, FIXED sweep);
    // GpiFullArc round the current position (DRO_OUTLINE, DRO_FILL, DRO_OUTLINEFILL).
    bool full_arc(LONG control, FIXED multiplier);
    // GpiBox from the current position to the opposite corner, both corners included; h_round
    // and v_round are the full width and height of the corner ellipses (0: square corners).
    bool box(LONG control, Point corner, LONG h_round, LONG v_round);

    // ---- areas (window coordinates, right and top excluded) ----
    void fill_rect(const Rect& r, uint32_t rgb);
    // One span of pixels [x0, x1) on row y, window coordinates.
    void fill_span(int32_t y, int32_t x0, int32_t x1, uint32_t rgb);

    // ---- text ----
    // Draws bytes with the reference point (left end of the base line) at ref in the current
    // colour; the current position moves to where a following string would start. False without
    // a font. halftone: only the pixels of the checkerboard (x + y even, surface coordinates).
    bool char_string_at(Point ref, std::string_view bytes, bool halftone = false);
    bool char_string(std::string_view bytes) { return char_string_at(m_position, bytes); }
    // The same in the colour rgb, leaving every attribute (the current position too) as it is.
    // Returns the advance width drawn; 0 without a font.
    int32_t draw_string(Point ref, std::string_view bytes, uint32_t rgb, bool halftone = false);
    // The five TXTBOX_* points relative to the reference point: top at +ascender, bottom at
    // -descender, right at the advance width, CONCAT at (advance width, 0).
    bool query_text_box(std::string_view bytes, POINTL (&box)[TXTBOX_COUNT]) const;

    // ---- single pixels (window coordinates), mainly for other drawing code ----
    void set_pixel(Point p, uint32_t rgb);

private:
    // A point in surface coordinates, wide enough for any window coordinate plus any origin.
    struct SurfacePoint {
        int64_t x = 0;
        int64_t y = 0;
        friend bool operator==(const SurfacePoint&, const SurfacePoint&) = default;
    };
    SurfacePoint to_surface(Point p) const { return {int64_t(p.x) + m_origin.x, int64_t(p.y) + m_origin.y}; }

    // resolve() for the rest: special and system colours, and values that mean nothing.
    std::optional<uint32_t> resolve_special(LONG value, bool background) const;
    void recompute_colors();
    void plot(SurfacePoint p, uint32_t rgb);
    void line_surface(SurfacePoint a, SurfacePoint b, uint32_t rgb);
    void span_surface(int64_t y, int64_t x0, int64_t x1, uint32_t rgb);  // [x0, x1)
    // The vertices of an arc of the current arc parameters, surface coordinates, in drawing order,
    // into path.
    void arc_path(Point centre, double mult, double start_deg, double sweep_deg, bool whole,
                  std::vector<SurfacePoint>& path);
    // The smallest and largest x and y of a path's points.
    struct PathBounds {
        int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // The path's points moved by offset, joined 8-connected; bounds, when given, are those of the
    // points before the move.
    void stroke_path(std::span<const SurfacePoint> path, uint32_t rgb, SurfacePoint offset, const PathBounds* bounds);
    void stroke_path(std::span<const SurfacePoint> path, uint32_t rgb) { stroke_path(path, rgb, {0, 0}, nullptr); }
    void fill_polygon(std::span<const SurfacePoint> polygon, uint32_t rgb);

    Surface* m_surface = nullptr;
    Point m_origin;
    Region m_clip;
    Rect m_clip_bounds;          // bounds of m_clip
    bool m_clip_single = false;  // m_clip is exactly m_clip_bounds
    const Font* m_font = nullptr;
    SystemColorLookup m_system_colors = nullptr;

    Point m_position;
    bool m_rgb_mode = false;
    std::vector<uint32_t> m_table;
    LONG m_color = CLR_DEFAULT;
    uint32_t m_color_rgb = 0x000000;
    LONG m_back_color = CLR_DEFAULT;
    uint32_t m_back_rgb = 0xFFFFFF;
    ARCPARAMS m_arc{1, 1, 0, 0};

    // The first quadrant of the circle raster of radius m_raster_rho (arc.cpp), kept for the next
    // arc: the arcs of one rounded shape share their radius. The path buffer is reused likewise.
    std::vector<std::pair<int64_t, int64_t>> m_raster;
    double m_raster_rho = -1.0;
    std::vector<SurfacePoint> m_path;
    // The last few circular arcs traced, their points relative to their centres: a button's
    // paint draws the same six every time.
    struct ArcMemo {
        double rho = 0, start = 0, sweep = 0;
        bool whole = false;
        std::vector<SurfacePoint> points;
        PathBounds bounds;
    };
    // The radius of the circle that the arc parameters times mult make, or -1 for any other
    // ellipse and for a circle too large for a raster table.
    double circle_radius(double mult) const;
    const ArcMemo* find_arc(double rho, double start_deg, double sweep_deg, bool whole) const;
    static constexpr size_t kArcMemos = 8;
    std::vector<ArcMemo> m_arcs;
    size_t m_next_arc = 0;
};

}  // namespace pm::gpi
