/*
 * Turns a colour pointer into the bytes of a PNG, held in memory so that the caller decides when
 * anything reaches the disk. The pixels are first expanded into one RGBA buffer, then libpng
 * encodes it through append_bytes, which adds each piece to a string. A libpng error jumps back to
 * the setjmp in pointer_png, where it becomes a CompileError.
 */
#include "png_writer.h"

#include "compile_error.h"

#include <png.h>

#include <new>
#include <string>
#include <vector>

namespace pmrc {

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    try {
        static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");   // no exception may cross libpng's frames
    }
}

void no_flush(png_structp) {}

}  // namespace

std::string pointer_png(const pm::res::ColorPointer& ptr, int scale, const std::string& name) {
    const int width = ptr.width * scale, height = ptr.height * scale;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // With 32 rows at scale 2, y 0 and 1 both read pointer row 31, and y 63 reads row 0.
        const int py = ptr.height - 1 - y / scale;   // PNG rows run top-down, pointer rows bottom-up
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(py) * ptr.width + x / scale;
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            // The colour is 0xRRGGBB: 0xFF8000 gives the bytes 255, 128, 0.
            const uint32_t c = ptr.color[i];
            p[0] = static_cast<uint8_t>(c >> 16);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c);
            p[3] = ptr.and_mask[i] ? 0 : 255;
        }
    }

    std::string bytes;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    if (!info) {
        png_destroy_write_struct(&writer, nullptr);
        throw CompileError(name, 0, "out of memory");
    }
    // Built before setjmp, as rgba and bytes are, because a longjmp must not skip the destructor
    // of an object constructed after it.
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) rows[y] = &rgba[size_t(y) * width * 4];
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        throw CompileError(name, 0, "libpng failed to encode the image");
    }
    // A flush function is passed because libpng's default one takes the io pointer for a FILE*,
    // and here it is a std::string.
    png_set_write_fn(writer, &bytes, append_bytes, no_flush);
    png_set_IHDR(writer, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    png_write_image(writer, rows.data());
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    return bytes;
}

}  // namespace pmrc
