// Reference images.
#include "reference.h"

#include "colour.h"

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "pm/host/png.h"

namespace pm::test {

// Only success or failure reaches the caller; the reason stays in the local error string and goes
// no further.
bool write_png(const Surface& image, const std::string& path) {
    std::string error;
    return pm::write_png(image, path, error);
}

bool read_png(const std::string& path, Surface& image) {
    std::string error;
    return pm::read_png(path, image, error);
}

// Clips r to the image first, so the result can be smaller than r. The offset then moves the
// clipped corner to the origin: with c starting at (10, 20), image pixel (10, 20) lands on (0, 0).
Surface crop(const Surface& image, const Rect& r) {
    const Rect c = r.intersect(image.bounds());
    Surface out(c.width(), c.height());
    out.blit(image, c, -c.x0, -c.y0);
    return out;
}

// Scans for a differing pixel that no region has claimed, flood-fills outward from it to gather
// the whole region, then sorts the regions by count and prints the largest. Surfaces of unequal
// size are compared only over the area they share, so the callers here check the sizes first.
std::string differing_regions(const Surface& got, const Surface& want, size_t max_lines) {
    // box is half-open, with x1 and y1 one past the last pixel; first is where the scan met the
    // region, the leftmost pixel of its top row.
    struct Region {
        Rect box;
        int64_t count = 0;
        Point first;
    };
    const int32_t w = std::min(got.width(), want.width()), h = std::min(got.height(), want.height());
    if (w <= 0 || h <= 0) return "";
    std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
    auto differs = [&](int32_t x, int32_t y) { return got.pixel(x, y) != want.pixel(x, y); };
    std::vector<Region> regions;
    std::vector<Point> stack;
    // Rows from the top down, as a person reads the images.
    for (int32_t y = h - 1; y >= 0; --y)
        for (int32_t x = 0; x < w; ++x) {
            if (seen[size_t(y) * size_t(w) + size_t(x)] || !differs(x, y)) continue;
            // The count starts at 0 because the starting pixel is counted when it is popped, like
            // the others.
            Region r{{x, y, x + 1, y + 1}, 0, {x, y}};
            seen[size_t(y) * size_t(w) + size_t(x)] = 1;
            stack.push_back({x, y});
            while (!stack.empty()) {
                const Point p = stack.back();
                stack.pop_back();
                ++r.count;
                r.box = {std::min(r.box.x0, p.x), std::min(r.box.y0, p.y), std::max(r.box.x1, p.x + 1),
                         std::max(r.box.y1, p.y + 1)};
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = p.x + dx, ny = p.y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        uint8_t& s = seen[size_t(ny) * size_t(w) + size_t(nx)];
                        if (s || !differs(nx, ny)) continue;
                        // Marked when pushed, not when popped: a pixel bordering several region
                        // pixels would otherwise be stacked and counted more than once.
                        s = 1;
                        stack.push_back({nx, ny});
                    }
            }
            regions.push_back(r);
        }
    // The sort is stable, so regions of equal count keep the scan order, topmost first.
    std::stable_sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.count > b.count; });
    std::ostringstream out;
    for (size_t i = 0; i < regions.size() && i < max_lines; ++i) {
        const Region& r = regions[i];
        out << "\n  (" << r.box.x0 << ", " << r.box.y0 << ")-(" << r.box.x1 - 1 << ", " << r.box.y1 - 1
            << "): " << r.count << (r.count == 1 ? " pixel differs" : " pixels differ") << ", at (" << r.first.x
            << ", " << r.first.y << ") " << Rgb(got.pixel(r.first.x, r.first.y)) << ", want "
            << Rgb(want.pixel(r.first.x, r.first.y));
    }
    if (regions.size() > max_lines) out << "\n  and " << regions.size() - max_lines << " smaller regions";
    return out.str();
}

::testing::AssertionResult same_pixels(const Surface& got, const Surface& want) {
    if (got.width() != want.width() || got.height() != want.height())
        return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height() << ", want "
                                             << want.width() << "x" << want.height();
    const std::string regions = differing_regions(got, want);
    if (regions.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the pixels differ in (x, y from the lower left, y up)" << regions;
}

::testing::AssertionResult matches_reference(const Surface& image, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path ref = fs::path(PM_TEST_REFERENCE_DIR) / (name + ".png");
    const fs::path outdir = PM_TEST_OUTPUT_DIR;
    std::error_code ec;
    fs::create_directories(outdir, ec);
    // Null when the variable is unset, hence the pointer test before each string comparison; only
    // the exact value 1 turns updating on.
    const char* update = std::getenv("PM_UPDATE_REFERENCES");
    if (!fs::exists(ref)) {
        if (update && std::string(update) == "1") {
            fs::create_directories(ref.parent_path(), ec);
            if (!write_png(image, ref.string())) return ::testing::AssertionFailure() << "cannot write " << ref;
            return ::testing::AssertionSuccess() << "wrote new reference " << ref;
        }
        write_png(image, (outdir / (name + ".out.png")).string());
        return ::testing::AssertionFailure() << "no reference image " << ref << "; what was drawn is in "
                                             << (outdir / (name + ".out.png")) << " (PM_UPDATE_REFERENCES=1 writes it)";
    }
    Surface expected;
    // Comes before the update branch, so an unreadable reference fails even in update mode and is
    // not overwritten.
    if (!read_png(ref.string(), expected)) return ::testing::AssertionFailure() << "cannot read " << ref;
    int64_t differing = 0;
    const bool same_size = expected.width() == image.width() && expected.height() == image.height();
    Surface diff(image.width(), image.height());
    if (same_size) {
        for (int32_t y = 0; y < image.height(); ++y)
            for (int32_t x = 0; x < image.width(); ++x) {
                const uint32_t a = image.pixel(x, y), b = expected.pixel(x, y);
                if (a == b) {
                    // The shift quarters all three channels at once but spills low bits into the
                    // channel below, and the mask drops those. 0xC0C0C0 becomes 0x303030, while
                    // 0x010000 shifts to 0x004000 and is masked to 0.
                    diff.set_pixel(x, y, (a >> 2) & 0x3F3F3F);  // the image, darkened
                    continue;
                }
                ++differing;
                diff.set_pixel(x, y, 0xFF00FF);  // amplified: every difference in full magenta
            }
        // Equal pixels return before the update branch, so a matching reference file is left
        // untouched. With unequal sizes differing stays 0 without meaning a match, so this test
        // must stay inside the same_size block.
        if (!differing) return ::testing::AssertionSuccess();
    }
    if (update && std::string(update) == "1") {
        write_png(image, ref.string());
        return ::testing::AssertionSuccess() << "updated reference " << ref;
    }
    write_png(image, (outdir / (name + ".out.png")).string());
    write_png(expected, (outdir / (name + ".ref.png")).string());
    // With unequal sizes diff was never filled in, so it is not written.
    if (same_size) write_png(diff, (outdir / (name + ".diff.png")).string());
    auto r = ::testing::AssertionFailure();
    if (!same_size)
        r << name << ": size " << image.width() << "x" << image.height() << ", reference " << expected.width()
          << "x" << expected.height();
    else
        r << name << ": " << differing << (differing == 1 ? " pixel differs" : " pixels differ") << " (see "
          << outdir.string() << "/" << name << ".{out,ref,diff}.png), in" << differing_regions(image, expected);
    if (!same_size) r << "; see " << outdir.string() << "/" << name << ".{out,ref}.png";
    return r;
}

}  // namespace pm::test
