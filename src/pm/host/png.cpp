// PNG reading and writing with libpng. Surfaces are bottom-up; PNG rows are top-down.
#include "pm/host/png.h"

#include "../base/output_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace pm {

namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// libpng's write callback. The io pointer is the string that encode_png registers with
// png_set_write_fn, so the encoded file grows there piece by piece.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    try {
        out->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");   // no exception may cross libpng's frames
    }
}

// A string has nothing to flush, but a null flush callback would make libpng fall back to its
// default one, which treats the io pointer as a FILE*.
void no_flush(png_structp) {}

}  // namespace

bool encode_png(const Surface& image, std::string& bytes, std::string& error) {
    bytes.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = std::strerror(ENOMEM);
        return false;
    }
    // PNG allows no zero dimension, so an empty surface is encoded as if it were at least one
    // pixel each way.
    std::vector<png_byte> row(size_t(std::max(image.width(), 1)) * 3);
    // A libpng error in the calls below jumps back here with a nonzero value; the partial output
    // is dropped so that a failed call leaves bytes empty.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        bytes.clear();
        error = "cannot encode the image";
        return false;
    }
    png_set_write_fn(png, &bytes, append_bytes, no_flush);
    png_set_IHDR(png, info, png_uint_32(std::max(image.width(), 1)), png_uint_32(std::max(image.height(), 1)), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = std::max(image.height(), 1) - 1; y >= 0; --y) {
        // Black is what remains where the surface has no pixels: with height 0 the loop still runs
        // once for y = 0, and the row is written as cleared.
        std::fill(row.begin(), row.end(), 0);
        if (y < image.height()) {
            const uint32_t* src = image.row(y);
            for (int32_t x = 0; x < image.width(); ++x) {
                // The casts keep the low 8 bits: 0x00123456 gives the bytes 0x12, 0x34, 0x56.
                row[size_t(x) * 3 + 0] = png_byte(src[x] >> 16);
                row[size_t(x) * 3 + 1] = png_byte(src[x] >> 8);
                row[size_t(x) * 3 + 2] = png_byte(src[x]);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_png(const Surface& image, const std::string& path, std::string& error) {
    std::string bytes;
    // The file is written only after encoding succeeded; otherwise error keeps the encoder's
    // reason.
    return encode_png(image, bytes, error) && write_file_atomic(path, bytes, error);
}

bool read_png(const std::string& path, Surface& image, std::string& error) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "out of memory";
        return false;
    }
    std::vector<png_byte> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "not a readable PNG";
        return false;
    }
    png_init_io(png, f.get());
    png_read_info(png, info);
    // Together these requests turn palette, gray, 16-bit and alpha images into three bytes per
    // pixel. They must precede png_read_update_info, after which png_get_rowbytes reports the
    // converted size.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // The row-size test guarantees that png_read_row fits in the w * 3 bytes allocated below. The
    // caller's image is still untouched if this fails.
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || png_get_rowbytes(png, info) != size_t(w) * 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "unsupported PNG layout";
        return false;
    }
    image.resize(int32_t(w), int32_t(h));
    row.resize(size_t(w) * 3);
    for (png_uint_32 y = 0; y < h; ++y) {
        png_read_row(png, row.data(), nullptr);
        // The first row read is the top one: with h = 3, rows 0, 1, 2 land on y = 2, 1, 0.
        uint32_t* dst = image.row(int32_t(h - 1 - y));
        for (png_uint_32 x = 0; x < w; ++x)
            dst[x] = (uint32_t(row[x * 3]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace pm
