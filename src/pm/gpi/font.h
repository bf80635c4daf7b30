// Fonts: FreeType faces (found as faces.h says), each at one pixel size, with their glyphs
// rendered once and kept. A Font is one face at one size; the FontCache owns every Font and
// hands out stable pointers to them for as long as it lives.
//
// Implementation notes
// - Sizes. PM names fonts as "points.Face" (PP_FONTNAMESIZE). Points become pixels at 96 dots per
//   inch times the device scale, rounded: 9 points is 12 pixels at scale 1. The system font is the
//   sans face found for "DejaVu Sans" at the pixel size whose maximum baseline extent
//   (ascender + descender) is nearest 16 times the scale, the smaller size on a tie.
// - Rendering is fixed so that output is deterministic: the face's own TrueType hints run by the
//   classic (version 35) interpreter, which snaps stems to whole pixels in both directions and is
//   the crispest at 9 to 12 points; 8-bit anti-aliased coverage; integral hinted advances; no
//   kerning.
// - Metrics. Ascender and descender are FreeType's hinted size metrics (rounded outward), so no
//   glyph of the ASCII range reaches outside [-descender, ascender). lMaxBaselineExt is their sum.
// - Bytes. Text is single bytes: 0x20 to 0x7E are ASCII, 0xA0 to 0xFF are Latin-1. Control bytes
//   (0x00 to 0x1F, 0x7F to 0x9F) have no ink and no advance.
// - Faces. An unknown face name falls back to the system face at the asked size (its bold variant
//   when the name ends in "Bold").
#pragma once

#include "pm/gpi/faces.h"
#include "pm/gpi/font_measures.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <pm/pmgpi.h>

struct FT_FaceRec_;

namespace pm::gpi {

// One rendered glyph: coverage rows from the top, each `width` bytes, 0 (none) to 255 (full).
struct Glyph {
    int32_t left = 0;     // from the pen position to the bitmap's left column
    int32_t top = 0;      // from the base line up to the bitmap's top row (the row above is excluded)
    int32_t width = 0;
    int32_t rows = 0;
    int32_t advance = 0;  // pixels the pen moves
    std::vector<uint8_t> coverage;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // PM's metrics record for this font, in pixels; lMaxBaselineExt == lMaxAscender +
    // lMaxDescender, lEmHeight == pixel_size().
    const FONTMETRICS& metrics() const { return m_metrics; }
    int32_t ascender() const { return m_metrics.lMaxAscender; }    // above the base line
    int32_t descender() const { return m_metrics.lMaxDescender; }  // below it, positive
    int32_t pixel_size() const { return m_pixel_size; }
    int32_t point_size() const { return m_point_size; }           // as asked for, in points
    const std::string& family() const { return m_family; }
    const std::string& face_name() const { return m_face_name; }

    // Rendered on first use, then cached.
    const Glyph& glyph(uint8_t byte) const;
    int32_t advance(uint8_t byte) const { return m_advances[byte]; }
    int32_t text_width(std::string_view bytes) const;

    // The Unicode character a text byte stands for; 0 for a control byte.
    static char32_t to_unicode(uint8_t byte);

private:
    friend class FontCache;
    struct Face;
    Font() = default;

    std::unique_ptr<Face> m_face;
    int32_t m_pixel_size = 0;
    int32_t m_point_size = 0;
    std::string m_family;
    std::string m_face_name;
    FONTMETRICS m_metrics{};
    int32_t m_advances[256]{};
    mutable std::unique_ptr<Glyph> m_glyphs[256];
};

class FontCache {
public:
    // Null when no usable font is installed; error is then one line naming the package to install.
    // env says where fontconfig's answers and the fonts' measures are kept between runs (none
    // by default).
    static std::unique_ptr<FontCache> create(int32_t scale, std::string& error, const FaceEnvironment& env = {});
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    int32_t scale() const { return m_scale; }
    const Font& system_font() const { return *m_system; }
    // A font in PM's "points.Face" form ("10.Helv", "9.WarpSans Bold"); null when the text is not
    // of that form (no digits, no dot, no face name, or a size outside 1 to 200 points).
    const Font* find(std::string_view pp_fontnamesize);
    // The face called `face` (or its fallback) at `points`; null when points is outside 1 to 200.
    const Font* font(std::string_view face, int32_t points);

private:
    struct Library;
    FontCache() = default;
    // The font of one face file at one pixel size, made on first use (from opened, when given: that
    // face of the same file, at any size).
    const Font* at_pixels(const std::string& file, int32_t index, int32_t pixels, int32_t points,
                          std::unique_ptr<Font::Face> opened = nullptr);
    // The system family's bold face, looked for when first needed; false when there is none.
    bool bold_face(std::string& file, int32_t& index);
    // The measures of face (opened from file, index at pixels): kept ones while the file is as it
    // was, else measured and kept.
    bool measures(const std::string& file, int32_t index, int32_t pixels, FT_FaceRec_* face, FontMeasures& out);

    std::unique_ptr<Library> m_library;
    int32_t m_scale = 1;
    std::string m_cache_home;  // where the measures are kept (FaceEnvironment::cache_home)
    std::string m_system_file;
    int32_t m_system_index = 0;
    bool m_bold_looked_for = false;
    std::string m_bold_file;   // the system family's bold face; empty when there is none
    int32_t m_bold_index = 0;
    const Font* m_system = nullptr;
    std::map<std::tuple<std::string, int32_t, int32_t>, std::unique_ptr<Font>> m_fonts;
    std::map<std::string, std::pair<std::string, int32_t>, std::less<>> m_faces;  // by face name
};

}  // namespace pm::gpi
