// GpiQueryFonts: the faces the font finder lists (faces.h), each under the name that a
// "points.Face" value finds it by again: "Family" for the regular face, "Family Bold" for the
// bold one. The list is sorted by face name, case ignored, without duplicates.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "pm/gpi/faces.h"
#include "pm/win/gpi_call.h"

namespace pm {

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

std::vector<Face> faces() {
    std::vector<Face> out;
    for (const gpi::InstalledFace& f : gpi::installed_faces()) {
        Face face;
        face.family = f.family;
        face.name = f.bold ? f.family + " Bold" : f.family;
        face.bold = f.bold;
        if (face.name.size() < FACESIZE) out.push_back(std::move(face));
    }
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

}  // namespace pm

LONG APIENTRY GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG pcFonts, LONG lMetricsLength,
                            PFONTMETRICS afmMetrics) {
    using namespace pm;
    if (!ps_for_call(hps) || !pcFonts || *pcFonts < 0 || lMetricsLength < 0 || (*pcFonts > 0 && lMetricsLength > 0 && !afmMetrics))
        return GPI_ALTERROR;
    std::vector<Face> list;
    // Every installed face is public; this window system loads no private fonts.
    if (flOptions & QF_PUBLIC) list = faces();
    if (pszFacename) {
        const std::string want = lower(pszFacename);
        std::erase_if(list, [&](const Face& f) { return lower(f.name) != want; });
    }
    const size_t room = size_t(*pcFonts);
    const size_t n = std::min(room, list.size());
    const size_t cb = std::min(size_t(lMetricsLength), sizeof(FONTMETRICS));
    for (size_t i = 0; i < n && cb > 0; ++i) {
        FONTMETRICS m{};
        copy_name(m.szFamilyname, list[i].family);
        copy_name(m.szFacename, list[i].name);
        m.usWeightClass = list[i].bold ? 7 : 5;
        m.usWidthClass = 5;
        m.fsDefn = FM_DEFN_OUTLINE;
        m.sNominalPointSize = 100;
        std::memcpy(reinterpret_cast<BYTE*>(afmMetrics) + i * size_t(lMetricsLength), &m, cb);
    }
    *pcFonts = LONG(n);
    return LONG(list.size() - n);
}
