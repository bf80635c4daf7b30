// The PM graphics calls (pmgpi.h): thin wrappers that validate their handles and arguments and
// call the presentation space. A stale handle, a null pointer argument or a negative count gets
// the call's failure value and changes nothing.
#include <algorithm>
#include <cstring>

#include "pm/win/gpi_call.h"

using pm::gpi::PresentationSpace;
using pm::ps_for_call;

namespace {

std::string_view bytes_of(PCSZ pch, LONG count) { return {pch, size_t(count)}; }

// A count and its string are usable: the count is not negative and the string is there when the
// count asks for any bytes.
bool valid_text(LONG count, PCSZ pch) { return count >= 0 && (count == 0 || pch); }

}  // namespace

// ---- colour tables ----------------------------------------------------------------------------

BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                                     PLONG alTable) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || lCount < 0 || (lCount > 0 && !alTable)) return FALSE;
    // No table of ours holds more than this many values; refuse before reading the caller's array.
    if (lCount > 2 * (PresentationSpace::kMaxColorIndex + 1)) return FALSE;
    return ps->create_log_color_table(flOptions, lFormat, lStart, std::span<const LONG>(alTable, size_t(lCount)));
}

LONG APIENTRY GpiQueryColorIndex(HPS hps, ULONG, LONG lRgbColor) {
    PresentationSpace* ps = ps_for_call(hps);
    return ps ? ps->query_color_index(lRgbColor) : GPI_ALTERROR;
}

LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG, LONG lColorIndex) {
    PresentationSpace* ps = ps_for_call(hps);
    return ps ? ps->query_rgb_color(lColorIndex) : GPI_ALTERROR;
}

BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = ps_for_call(hps);
    return ps && ps->set_color(lColor);
}

LONG APIENTRY GpiQueryColor(HPS hps) {
    PresentationSpace* ps = ps_for_call(hps);
    return ps ? ps->color() : CLR_ERROR;
}

BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = ps_for_call(hps);
    return ps && ps->set_back_color(lColor);
}

LONG APIENTRY GpiQueryBackColor(HPS hps) {
    PresentationSpace* ps = ps_for_call(hps);
    return ps ? ps->back_color() : CLR_ERROR;
}

// ---- position, lines, arcs, areas -------------------------------------------------------------

BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || !pptlPoint) return FALSE;
    ps->move({pptlPoint->x, pptlPoint->y});
    return TRUE;
}

BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || !pptlPoint) return FALSE;
    *pptlPoint = {ps->position().x, ps->position().y};
    return TRUE;
}

LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || !pptlEndPoint) return GPI_ERROR;
    ps->line({pptlEndPoint->x, pptlEndPoint->y});
    return GPI_OK;
}

LONG APIENTRY GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || lCount < 0 || (lCount > 0 && !aptlPoints)) return GPI_ERROR;
    ps->poly_line(std::span<const POINTL>(aptlPoints, size_t(lCount)));
    return GPI_OK;
}

LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || !pptlPoint) return GPI_ERROR;
    return ps->box(lControl, {pptlPoint->x, pptlPoint->y}, lHRound, lVRound) ? GPI_OK : GPI_ERROR;
}

BOOL APIENTRY GpiSetArcParams(HPS hps, const ARCPARAMS* parcpArcParams) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || !parcpArcParams) return FALSE;
    ps->set_arc_params(*parcpArcParams);
    return TRUE;
}

BOOL APIENTRY GpiQueryArcParams(HPS hps, PARCPARAMS parcpArcParams) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || !parcpArcParams) return FALSE;
    *parcpArcParams = ps->arc_params();
    return TRUE;
}

LONG APIENTRY GpiPartialArc(HPS hps, PPOINTL pptlCenter, FIXED fxMultiplier, FIXED fxStartAngle,
                            FIXED fxSweepAngle) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || !pptlCenter) return GPI_ERROR;
    return ps->partial_arc({pptlCenter->x, pptlCenter->y}, fxMultiplier, fxStartAngle, fxSweepAngle) ? GPI_OK
                                                                                                      : GPI_ERROR;
}

LONG APIENTRY GpiFullArc(HPS hps, LONG lControl, FIXED fxMultiplier) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps) return GPI_ERROR;
    return ps->full_arc(lControl, fxMultiplier) ? GPI_OK : GPI_ERROR;
}

// ---- text -------------------------------------------------------------------------------------

LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCSZ pchString) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || !pptlPoint || !valid_text(lCount, pchString)) return GPI_ERROR;
    return ps->char_string_at({pptlPoint->x, pptlPoint->y}, bytes_of(pchString, lCount)) ? GPI_OK : GPI_ERROR;
}

LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCSZ pchString) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || !valid_text(lCount, pchString)) return GPI_ERROR;
    return ps->char_string(bytes_of(pchString, lCount)) ? GPI_OK : GPI_ERROR;
}

// lCount2 is how many of the five points the caller's array holds; only those are written.
BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, PCSZ pchString, LONG lCount2, PPOINTL aptlPoints) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || !valid_text(lCount1, pchString) || lCount2 < 0 || (lCount2 > 0 && !aptlPoints)) return FALSE;
    POINTL box[TXTBOX_COUNT];
    if (!ps->query_text_box(bytes_of(pchString, lCount1), box)) return FALSE;
    std::copy_n(box, std::min<LONG>(lCount2, TXTBOX_COUNT), aptlPoints);
    return TRUE;
}

// Fills the first lMetricsLength bytes of the record (at most all of it).
BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
    PresentationSpace* ps = ps_for_call(hps);
    if (!ps || lMetricsLength < 0 || (lMetricsLength > 0 && !pfmMetrics)) return FALSE;
    const FONTMETRICS& m = ps->font()->metrics();
    if (lMetricsLength > 0) std::memcpy(pfmMetrics, &m, std::min(size_t(lMetricsLength), sizeof m));
    return TRUE;
}
