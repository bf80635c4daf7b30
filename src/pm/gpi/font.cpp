// Fonts: opening the faces that faces.h finds with FreeType at one pixel size, PM's
// font metrics, and the per-font glyph cache. See font.h for the choices fixed here.
#include "pm/gpi/font.h"

#include "pm/gpi/faces.h"
#ifndef __EMSCRIPTEN__
#include "pm/gpi/face_cache.h"
#endif

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <cstdio>
#include <vector>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_DRIVER_H
#include FT_MODULE_H

namespace pm::gpi {

namespace {

// Fixed so that the same text always gives the same pixels: the face's own hinting (with the
// classic interpreter, see create), grey-level anti-aliasing, outlines only (no embedded bitmaps).
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP;

constexpr const char* kSystemFamily = "DejaVu Sans";
constexpr int32_t kSystemBaselineExtent = 16;  // at scale 1
constexpr int32_t kMinPoints = 1;
constexpr int32_t kMaxPoints = 200;
// Face names remembered with the file they resolved to. A program names a handful; one that
// makes up names as it goes (or a hostile presentation parameter) would grow the list without
// end, so past this many it is started afresh and names are looked up again as they come.
constexpr size_t kMaxFaceNames = 128;
constexpr int32_t kDpi = 96;

int32_t ceil_pixels(FT_Pos v) { return int32_t((v + 63) >> 6); }
int32_t round_pixels(FT_Pos v) { return int32_t((v + 32) >> 6); }

void copy_name(CHAR (&dst)[FACESIZE], std::string_view src) {
    const size_t n = std::min(src.size(), size_t(FACESIZE - 1));
    std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

}  // namespace

// A face and the mapping of its file, which this code makes itself (as FreeType would) so that it
// may let the mapping's pages go: working out the advances of every byte reads the outlines of
// some 190 glyphs all over the file, and the kernel maps in the pages around each one it reads,
// some 400 KiB that stay resident for nothing once the font is made. The pages stay in the page
// cache; the glyphs drawn later fault back in only what they read. In the browser, whose file
// system has no mappings to speak of, the face is read whole into memory at once: FreeType
// reading the file itself goes to the page's file system for every table and glyph it reads.
struct Font::Face {
    FT_Face face = nullptr;
#ifdef __EMSCRIPTEN__
    std::vector<FT_Byte> bytes;
#else
    void* file = nullptr;  // mapped read-only, private
    size_t file_size = 0;
#endif
    ~Face() {
        if (face) FT_Done_Face(face);  // before the file it reads
#ifndef __EMSCRIPTEN__
        if (file) munmap(file, file_size);
#endif
    }

    bool open(FT_Library library, const std::string& path, int32_t index) {
#ifdef __EMSCRIPTEN__
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        bool read = std::fseek(f, 0, SEEK_END) == 0;
        const long size = read ? std::ftell(f) : -1;
        read = size > 0 && std::fseek(f, 0, SEEK_SET) == 0;
        if (read) {
            bytes.resize(size_t(size));
            read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        }
        std::fclose(f);
        return read && FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), index, &face) == 0;
#else
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        void* map = MAP_FAILED;
        if (fstat(fd, &st) == 0 && st.st_size > 0) map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        if (map == MAP_FAILED) return false;
        file = map;
        file_size = size_t(st.st_size);
        return FT_New_Memory_Face(library, static_cast<const FT_Byte*>(file), FT_Long(file_size), index, &face) == 0;
#endif
    }

    // The file's pages leave the process; what is read again comes back from the page cache.
    void let_pages_go() {
#ifndef __EMSCRIPTEN__
        if (file) madvise(file, file_size, MADV_DONTNEED);
#endif
    }
};

struct FontCache::Library {
    FT_Library library = nullptr;
    ~Library() {
        if (library) FT_Done_FreeType(library);
    }
};

Font::~Font() = default;

char32_t Font::to_unicode(uint8_t byte) {
    if (byte >= 0x20 && byte <= 0x7E) return byte;
    if (byte >= 0xA0) return byte;  // Latin-1
    return 0;
}

int32_t Font::text_width(std::string_view bytes) const {
    int64_t w = 0;
    for (char c : bytes) w += m_advances[static_cast<uint8_t>(c)];
    return int32_t(std::min<int64_t>(w, INT32_MAX));
}

const Glyph& Font::glyph(uint8_t byte) const {
    std::unique_ptr<Glyph>& slot = m_glyphs[byte];
    if (slot) return *slot;
    slot = std::make_unique<Glyph>();
    Glyph& g = *slot;
    g.advance = m_advances[byte];
    const char32_t uc = to_unicode(byte);
    if (uc == 0) return g;
    FT_Face face = m_face->face;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, uc), kLoadFlags) != 0) return g;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return g;
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    g.width = int32_t(bm.width);
    g.rows = int32_t(bm.rows);
    g.coverage.resize(size_t(g.width) * size_t(g.rows));
    for (int32_t y = 0; y < g.rows; ++y) {
        const unsigned char* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
        uint8_t* dst = g.coverage.data() + size_t(y) * size_t(g.width);
        for (int32_t x = 0; x < g.width; ++x) {
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                dst[x] = uint8_t(bm.num_grays == 256 ? src[x] : src[x] * 255 / std::max(1, bm.num_grays - 1));
            else
                dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    return g;
}

FontCache::~FontCache() {
    m_fonts.clear();  // every FT_Face before the library
}

std::unique_ptr<FontCache> FontCache::create(int32_t scale, std::string& error, const FaceEnvironment& env) {
    static constexpr const char* kMissing =
        "no usable font found: install a sans font (Debian package fonts-dejavu-core)";
    std::unique_ptr<FontCache> cache(new FontCache());
    cache->m_scale = std::clamp(scale, 1, 8);
    cache->m_cache_home = env.cache_home;
    cache->m_library = std::make_unique<Library>();
    if (FT_Init_FreeType(&cache->m_library->library) != 0) {
        error = "cannot initialise FreeType";
        return nullptr;
    }
    // The classic TrueType interpreter applies a face's hints in both directions, which snaps
    // stems to whole pixels: the crispest text at these small sizes. A FreeType built without it
    // keeps its default interpreter.
    FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
    FT_Property_Set(cache->m_library->library, "truetype", "interpreter-version", &interpreter);
    if (!init_faces() || !match_any_sans(kSystemFamily, env, cache->m_system_file, cache->m_system_index)) {
        // Without its finder's library no installed font can be looked up at all: that is what
        // to mend, rather than a font to install.
        const std::string why = finder_error();
        error = why.empty() ? kMissing : why;
        return nullptr;
    }

    // The pixel size whose baseline extent (the size's ascender and descender, each rounded
    // up: lMaxBaselineExt) comes nearest the system line height. Only the sizes' metrics are
    // looked at, on one opened face, which then becomes the font at the size chosen.
    const int32_t want = kSystemBaselineExtent * cache->m_scale;
    int32_t best_px = 0;
    int32_t best_ext = 0;
    auto probe = std::make_unique<Font::Face>();
    if (probe->open(cache->m_library->library, cache->m_system_file, cache->m_system_index)) {
        for (int32_t px = 6 * cache->m_scale; FT_IS_SCALABLE(probe->face) && px <= 3 * want; ++px) {
            if (FT_Set_Pixel_Sizes(probe->face, 0, FT_UInt(px)) != 0) break;
            const FT_Size_Metrics& sm = probe->face->size->metrics;
            const int32_t ext = ceil_pixels(sm.ascender) + ceil_pixels(-sm.descender);
            if (!best_px || std::abs(ext - want) < std::abs(best_ext - want)) {
                best_px = px;
                best_ext = ext;
            }
            if (ext > want) break;
        }
    } else {
        probe.reset();
    }
    const int32_t points = (best_px * 72 + kDpi * cache->m_scale / 2) / (kDpi * cache->m_scale);
    const Font* best = best_px ? cache->at_pixels(cache->m_system_file, cache->m_system_index, best_px, points,
                                                  std::move(probe))
                               : nullptr;
    if (!best) {
        error = kMissing;
        return nullptr;
    }
    cache->m_system = best;
    return cache;
}

const Font* FontCache::find(std::string_view name_size) {
    size_t i = 0;
    while (i < name_size.size() && std::isdigit(static_cast<unsigned char>(name_size[i]))) ++i;
    if (i == 0 || i > 4 || i + 1 >= name_size.size() || name_size[i] != '.') return nullptr;
    int32_t points = 0;
    std::from_chars(name_size.data(), name_size.data() + i, points);
    return font(name_size.substr(i + 1), points);
}

const Font* FontCache::font(std::string_view face, int32_t points) {
    if (points < kMinPoints || points > kMaxPoints || face.empty()) return nullptr;
    std::string key(face);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    auto it = m_faces.find(key);
    if (it == m_faces.end()) {
        std::string file;
        int32_t index = 0;
        constexpr std::string_view kBold = " bold";
        const bool bold = key.size() > kBold.size() && key.ends_with(kBold);
        const bool found = match_family(face, false, file, index) ||
                           (bold && match_family(face.substr(0, face.size() - kBold.size()), true, file, index));
        if (!found && !(bold && bold_face(file, index))) {
            file = m_system_file;
            index = m_system_index;
        }
        if (m_faces.size() >= kMaxFaceNames) m_faces.clear();
        it = m_faces.emplace(key, std::make_pair(file, index)).first;
    }
    // points * 96 / 72 pixels, times the scale, rounded.
    const int32_t pixels = (points * 8 * m_scale + 3) / 6;
    return at_pixels(it->second.first, it->second.second, pixels, points);
}

bool FontCache::bold_face(std::string& file, int32_t& index) {
    if (!m_bold_looked_for) {
        m_bold_looked_for = true;
        if (!match_family(kSystemFamily, true, m_bold_file, m_bold_index)) m_bold_file.clear();
    }
    if (m_bold_file.empty()) return false;
    file = m_bold_file;
    index = m_bold_index;
    return true;
}

namespace {

void measure(FT_Face face, FontMeasures& m) {
    for (int b = 0; b < 256; ++b) {
        const char32_t uc = Font::to_unicode(uint8_t(b));
        int32_t adv = 0;
        if (uc != 0 && FT_Load_Glyph(face, FT_Get_Char_Index(face, uc), kLoadFlags) == 0)
            adv = round_pixels(face->glyph->advance.x);
        m.advances[size_t(b)] = adv;
    }
    auto load = [face](char c) { return FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(c)), kLoadFlags) == 0; };
    m.x_height = load('x') ? ceil_pixels(face->glyph->metrics.horiBearingY) : 0;
    m.lowercase_ascent = load('d') ? ceil_pixels(face->glyph->metrics.horiBearingY) : 0;
    m.lowercase_descent = load('p') ? ceil_pixels(face->glyph->metrics.height - face->glyph->metrics.horiBearingY) : 0;
}

}  // namespace

bool FontCache::measures(const std::string& file, int32_t index, int32_t pixels, FT_Face face, FontMeasures& out) {
#ifndef __EMSCRIPTEN__
    // The glyphs' hinting is fixed by the FreeType version and the interpreter the library was
    // given (create), so those name how they were measured.
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(m_library->library, &major, &minor, &patch);
    FT_UInt interpreter = 0;
    FT_Property_Get(m_library->library, "truetype", "interpreter-version", &interpreter);
    const FontMeasuresKey key{"ft" + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) +
                                  "-tt" + std::to_string(interpreter) + "-normal",
                              file, index, pixels};
    const std::string cache = file.empty() || file[0] != '/' ? std::string() : measures_cache_path(m_cache_home);
    if (!cache.empty())
        if (std::optional<FontMeasures> kept = load_font_measures(cache, key)) {
            out = *kept;
            return true;
        }
    measure(face, out);
    std::string error;
    if (!cache.empty()) save_font_measures(cache, key, out, error);  // a start that cannot keep them measures again
#else
    (void)file, (void)index, (void)pixels;
    measure(face, out);
#endif
    return true;
}

const Font* FontCache::at_pixels(const std::string& file, int32_t index, int32_t pixels, int32_t points,
                                 std::unique_ptr<Font::Face> opened) {
    auto key = std::make_tuple(file, index, pixels);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second.get();

    std::unique_ptr<Font> font(new Font());
    font->m_face = opened ? std::move(opened) : std::make_unique<Font::Face>();
    if (!font->m_face->face && !font->m_face->open(m_library->library, file, index)) return nullptr;
    FT_Face face = font->m_face->face;
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0) return nullptr;
    if (FT_Get_Char_Index(face, 'A') == 0) return nullptr;  // not a text face

    font->m_pixel_size = pixels;
    font->m_point_size = points;
    font->m_family = face->family_name ? face->family_name : "";
    const std::string style = face->style_name ? face->style_name : "";
    font->m_face_name = (style.empty() || style == "Regular" || style == "Book") ? font->m_family
                                                                                   : font->m_family + " " + style;

    // Advances of every byte, as the hinted glyphs will have them, and the heights of 'x', 'd' and
    // 'p': some 200 hinted glyph loads, kept between runs for the font file as it is (natively).
    FontMeasures measured;
    if (!measures(file, index, pixels, face, measured)) return nullptr;
    int64_t ascii_sum = 0;
    int32_t max_inc = 0;
    for (int b = 0; b < 256; ++b) {
        const int32_t adv = measured.advances[size_t(b)];
        font->m_advances[b] = adv;
        max_inc = std::max(max_inc, adv);
        if (b >= 0x20 && b <= 0x7E) ascii_sum += adv;
    }

    FONTMETRICS& m = font->m_metrics;
    const FT_Size_Metrics& sm = face->size->metrics;
    const int32_t asc = ceil_pixels(sm.ascender);
    const int32_t desc = ceil_pixels(-sm.descender);
    copy_name(m.szFamilyname, font->m_family);
    copy_name(m.szFacename, font->m_face_name);
    m.idRegistry = 0;
    m.usCodePage = 850;
    m.lEmHeight = pixels;
    m.lXHeight = measured.x_height;
    m.lMaxAscender = asc;
    m.lMaxDescender = desc;
    m.lLowerCaseAscent = measured.lowercase_ascent;
    m.lLowerCaseDescent = measured.lowercase_descent;
    m.lInternalLeading = std::max(0, asc + desc - pixels);
    m.lExternalLeading = std::max(0, round_pixels(sm.height) - asc - desc);
    m.lAveCharWidth = int32_t((ascii_sum + 47) / 95);
    m.lMaxCharInc = max_inc;
    m.lEmInc = pixels;
    m.lMaxBaselineExt = asc + desc;
    m.sXDeviceRes = SHORT(kDpi * m_scale);
    m.sYDeviceRes = SHORT(kDpi * m_scale);
    m.sFirstChar = 0x20;
    m.sLastChar = 0xFF - 0x20;
    m.sDefaultChar = '?' - 0x20;
    m.sBreakChar = ' ' - 0x20;
    m.sNominalPointSize = SHORT(points * 10);
    m.sMinimumPointSize = SHORT(kMinPoints * 10);
    m.sMaximumPointSize = SHORT(kMaxPoints * 10);
    m.usWeightClass = 5;
    m.usWidthClass = 5;
    const FT_Fixed y_scale = sm.y_scale;
    auto scaled = [y_scale](FT_Short units) { return round_pixels(FT_MulFix(units, y_scale)); };
    m.lUnderscoreSize = std::max(1, scaled(face->underline_thickness));
    m.lUnderscorePosition = std::max(1, -scaled(face->underline_position));
    m.lStrikeoutSize = m.lUnderscoreSize;
    m.lStrikeoutPosition = std::max(1, m.lXHeight / 2);
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        m.usWeightClass = USHORT(std::clamp(os2->usWeightClass / 100, 1, 9));
        m.usWidthClass = USHORT(std::clamp(int(os2->usWidthClass), 1, 9));
        m.lSubscriptXSize = scaled(os2->ySubscriptXSize);
        m.lSubscriptYSize = scaled(os2->ySubscriptYSize);
        m.lSubscriptXOffset = scaled(os2->ySubscriptXOffset);
        m.lSubscriptYOffset = scaled(os2->ySubscriptYOffset);
        m.lSuperscriptXSize = scaled(os2->ySuperscriptXSize);
        m.lSuperscriptYSize = scaled(os2->ySuperscriptYSize);
        m.lSuperscriptXOffset = scaled(os2->ySuperscriptXOffset);
        m.lSuperscriptYOffset = scaled(os2->ySuperscriptYOffset);
        if (os2->yStrikeoutSize > 0) m.lStrikeoutSize = std::max(1, scaled(os2->yStrikeoutSize));
        if (os2->yStrikeoutPosition > 0) m.lStrikeoutPosition = scaled(os2->yStrikeoutPosition);
        m.sFamilyClass = os2->sFamilyClass;
        std::memcpy(m.panose, os2->panose, std::min(sizeof(m.panose), sizeof(os2->panose)));
    }
    font->m_face->let_pages_go();
    const Font* result = font.get();
    m_fonts.emplace(std::move(key), std::move(font));
    return result;
}

}  // namespace pm::gpi
