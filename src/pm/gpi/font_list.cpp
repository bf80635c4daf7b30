// The faces installed, as fontconfig lists them, and GpiQueryFonts over them.
//
// Implementation notes
// - Only faces that a "points.Face" name finds again are listed: upright faces of normal width,
//   regular ("Family") or bold ("Family Bold"), scalable, with a glyph for 'A'. An oblique or
//   condensed face would be found under no name of that form (FontCache::font), so listing it
//   would offer a font that shows as another.
// - A family is named by its first name (fontconfig lists "DejaVu Sans,DejaVu Sans Condensed").
// - The list is sorted by face name, case ignored, without duplicates.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "api.h"

namespace pm::gpi {

namespace {

struct Face {
    std::string family;
    std::string name;
    bool bold = false;
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::vector<Face> installed_faces() {
    std::vector<Face> out;
    if (!FcInit()) return out;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_SCALABLE, FC_CHARSET, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* family = nullptr;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
        FcBool scalable = FcFalse;
        FcCharSet* chars = nullptr;
        if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
        FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        FcPatternGetInteger(p, FC_WIDTH, 0, &width);
        FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
        if (!scalable || slant != FC_SLANT_ROMAN || width != FC_WIDTH_NORMAL) continue;
        if (FcPatternGetCharSet(p, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, 'A')) continue;
        const bool regular = weight >= FC_WEIGHT_BOOK && weight <= FC_WEIGHT_MEDIUM;
        const bool bold = weight == FC_WEIGHT_BOLD;
        if (!regular && !bold) continue;
        Face f;
        f.family = reinterpret_cast<const char*>(family);
        f.name = bold ? f.family + " Bold" : f.family;
        f.bold = bold;
        if (f.name.size() >= FACESIZE) continue;
        out.push_back(std::move(f));
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    std::sort(out.begin(), out.end(), [](const Face& a, const Face& b) { return lower(a.name) < lower(b.name); });
    out.erase(std::unique(out.begin(), out.end(), [](const Face& a, const Face& b) { return lower(a.name) == lower(b.name); }),
              out.end());
    return out;
}

void copy_name(CHAR (&dst)[FACESIZE], const std::string& src) {
    const size_t n = std::min(src.size(), size_t(FACESIZE - 1));
    std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

}  // namespace

}  // namespace pm::gpi

LONG APIENTRY GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG pcFonts, LONG lMetricsLength,
                            PFONTMETRICS afmMetrics) {
    using namespace pm::gpi;
    if (!ps_for_call(hps) || !pcFonts || *pcFonts < 0 || lMetricsLength < 0 || (*pcFonts > 0 && lMetricsLength > 0 && !afmMetrics))
        return GPI_ALTERROR;
    std::vector<Face> faces;
    // Every installed face is public; this window system loads no private fonts.
    if (flOptions & QF_PUBLIC) faces = installed_faces();
    if (pszFacename) {
        const std::string want = lower(pszFacename);
        std::erase_if(faces, [&](const Face& f) { return lower(f.name) != want; });
    }
    const size_t room = size_t(*pcFonts);
    const size_t n = std::min(room, faces.size());
    const size_t cb = std::min(size_t(lMetricsLength), sizeof(FONTMETRICS));
    for (size_t i = 0; i < n && cb > 0; ++i) {
        FONTMETRICS m{};
        copy_name(m.szFamilyname, faces[i].family);
        copy_name(m.szFacename, faces[i].name);
        m.usWeightClass = faces[i].bold ? 7 : 5;
        m.usWidthClass = 5;
        m.fsDefn = FM_DEFN_OUTLINE;
        m.sNominalPointSize = 100;
        std::memcpy(reinterpret_cast<BYTE*>(afmMetrics) + i * size_t(lMetricsLength), &m, cb);
    }
    *pcFonts = LONG(n);
    return LONG(faces.size() - n);
}
