// Reference images.
#include "reference.h"

#include <cstdlib>
#include <filesystem>

#include "pm/host/png.h"

namespace pm::test {

bool write_png(const Surface& image, const std::string& path) {
    std::string error;
    return pm::write_png(image, path, error);
}

bool read_png(const std::string& path, Surface& image) {
    std::string error;
    return pm::read_png(path, image, error);
}

Surface crop(const Surface& image, const Rect& r) {
    const Rect c = r.intersect(image.bounds());
    Surface out(c.width(), c.height());
    out.blit(image, c, -c.x0, -c.y0);
    return out;
}

::testing::AssertionResult matches_reference(const Surface& image, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path ref = fs::path(PM_TEST_REFERENCE_DIR) / (name + ".png");
    const fs::path outdir = PM_TEST_OUTPUT_DIR;
    std::error_code ec;
    fs::create_directories(outdir, ec);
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
    if (!read_png(ref.string(), expected)) return ::testing::AssertionFailure() << "cannot read " << ref;
    int64_t differing = 0;
    Point first{-1, -1};
    const bool same_size = expected.width() == image.width() && expected.height() == image.height();
    Surface diff(image.width(), image.height());
    if (same_size) {
        for (int32_t y = 0; y < image.height(); ++y)
            for (int32_t x = 0; x < image.width(); ++x) {
                const uint32_t a = image.pixel(x, y), b = expected.pixel(x, y);
                if (a == b) {
                    diff.set_pixel(x, y, (a >> 2) & 0x3F3F3F);  // the image, darkened
                    continue;
                }
                if (!differing++) first = {x, y};
                diff.set_pixel(x, y, 0xFF00FF);  // amplified: every difference in full magenta
            }
        if (!differing) return ::testing::AssertionSuccess();
    }
    if (update && std::string(update) == "1") {
        write_png(image, ref.string());
        return ::testing::AssertionSuccess() << "updated reference " << ref;
    }
    write_png(image, (outdir / (name + ".out.png")).string());
    write_png(expected, (outdir / (name + ".ref.png")).string());
    if (same_size) write_png(diff, (outdir / (name + ".diff.png")).string());
    auto r = ::testing::AssertionFailure();
    if (!same_size)
        r << name << ": size " << image.width() << "x" << image.height() << ", reference " << expected.width()
          << "x" << expected.height();
    else
        r << name << ": " << differing << " pixels differ, the first at (" << first.x << ", " << first.y << ")";
    r << "; see " << outdir.string() << "/" << name << ".{out,ref,diff}.png";
    return r;
}

}  // namespace pm::test
