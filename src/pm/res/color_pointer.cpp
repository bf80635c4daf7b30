// The CI colour-pointer decoder and encoder. The layout is described in color_pointer.h.
//
// Implementation notes: the decoder reads both headers first and checks every field, then checks
// that both images' bits lie inside the data, after the headers and apart from each other, before
// it reads a single pixel. Sizes are 16-bit in the 12-byte info header, so every product below is
// computed in 64 bits and compared with the data size; none can wrap, not even with a 32-bit
// size_t. With a 12-byte info header a colour table always holds 2^cBitCount entries, so a pixel
// value can never index past it once the whole table is known to be present.
#include "pm/res/color_pointer.h"

#include "pm/base/colors.h"
#include "pm/res/byte_io.h"

#include <array>
#include <limits>

namespace pm::res {
namespace {

constexpr uint16_t kTypeColorIcon = 'C' | 'I' << 8;
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 12;
constexpr uint32_t kHeaderSize = kFileHeaderSize + kInfoHeaderSize;   // the value of cbSize


// One bitmap file header with its info header and colour table, as read from the data.
struct ImageHeader {
    uint16_t hotspot_x = 0, hotspot_y = 0;
    uint32_t off_bits = 0;
    uint16_t cx = 0, cy = 0, bit_count = 0;
    std::span<const uint8_t> palette;   // 3 bytes (blue, green, red) per entry
    uint64_t end = 0;                   // offset just past the colour table
};

std::optional<ImageHeader> read_header(std::span<const uint8_t> data, uint64_t at) {
    auto type = read_u16(data, at);
    auto cb_size = read_u32(data, at + 2);
    auto hot_x = read_u16(data, at + 6);
    auto hot_y = read_u16(data, at + 8);
    auto off_bits = read_u32(data, at + 10);
    auto cb_fix = read_u32(data, at + 14);
    auto cx = read_u16(data, at + 18);
    auto cy = read_u16(data, at + 20);
    auto planes = read_u16(data, at + 22);
    auto bit_count = read_u16(data, at + 24);
    if (!bit_count) return std::nullopt;   // the last field: the header is cut short
    if (*type != kTypeColorIcon || *cb_size != kHeaderSize || *cb_fix != kInfoHeaderSize ||
        *planes != 1)
        return std::nullopt;
    if (*bit_count != 1 && *bit_count != 4 && *bit_count != 8) return std::nullopt;
    const uint64_t table_at = at + kHeaderSize;
    const uint64_t table_size = 3ull << *bit_count;
    if (!fits(data, table_at, table_size)) return std::nullopt;
    ImageHeader h;
    h.hotspot_x = *hot_x;
    h.hotspot_y = *hot_y;
    h.off_bits = *off_bits;
    h.cx = *cx;
    h.cy = *cy;
    h.bit_count = *bit_count;
    h.palette = data.subspan(table_at, table_size);
    h.end = table_at + table_size;
    return h;
}

uint64_t row_stride(uint64_t cx, uint64_t bit_count) { return (cx * bit_count + 31) / 32 * 4; }

// The value of pixel x in a row of packed pixels, leftmost pixel in the highest bits.
unsigned pixel_value(std::span<const uint8_t> row, uint32_t x, unsigned bit_count) {
    const uint64_t bit = uint64_t{x} * bit_count;
    const unsigned shift = 8 - bit_count - static_cast<unsigned>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << bit_count) - 1);
}

void set_pixel_value(std::span<uint8_t> row, uint32_t x, unsigned bit_count, unsigned value) {
    const uint64_t bit = uint64_t{x} * bit_count;
    const unsigned shift = 8 - bit_count - static_cast<unsigned>(bit % 8);
    row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | value << shift);
}

uint8_t nearest_standard_index(uint32_t rgb) {
    auto channel = [](uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    uint8_t best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (uint8_t i = 0; i < kStandardColors.size(); ++i) {
        int distance = 0;
        for (int shift : {0, 8, 16}) {
            const int d = channel(rgb, shift) - channel(kStandardColors[i], shift);
            distance += d * d;
        }
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

void put_header(std::vector<uint8_t>& out, const ColorPointer& ptr, uint32_t off_bits,
                uint16_t cy, uint16_t bit_count) {
    put_u16(out, kTypeColorIcon);
    put_u32(out, kHeaderSize);
    put_u16(out, static_cast<uint16_t>(ptr.hotspot_x));
    put_u16(out, static_cast<uint16_t>(ptr.hotspot_y));
    put_u32(out, off_bits);
    put_u32(out, kInfoHeaderSize);
    put_u16(out, static_cast<uint16_t>(ptr.width));
    put_u16(out, cy);
    put_u16(out, 1);
    put_u16(out, bit_count);
}

void put_color(std::vector<uint8_t>& out, uint32_t rgb) {
    out.push_back(static_cast<uint8_t>(rgb));
    out.push_back(static_cast<uint8_t>(rgb >> 8));
    out.push_back(static_cast<uint8_t>(rgb >> 16));
}

}  // namespace

std::optional<ColorPointer> decode_color_pointer(std::span<const uint8_t> data) {
    const auto mono = read_header(data, 0);
    if (!mono || mono->bit_count != 1) return std::nullopt;
    const auto color = read_header(data, mono->end);
    if (!color) return std::nullopt;

    const uint32_t width = color->cx, height = color->cy;
    if (width == 0 || height == 0) return std::nullopt;
    if (mono->cx != width || mono->cy != 2 * height) return std::nullopt;
    if (mono->hotspot_x != color->hotspot_x || mono->hotspot_y != color->hotspot_y ||
        color->hotspot_x >= width || color->hotspot_y >= height)
        return std::nullopt;

    const uint64_t mono_stride = row_stride(width, 1);
    const uint64_t color_stride = row_stride(width, color->bit_count);
    const uint64_t mono_size = mono_stride * mono->cy;
    const uint64_t color_size = color_stride * height;
    const uint64_t headers_end = color->end;
    if (mono->off_bits < headers_end || !fits(data, mono->off_bits, mono_size)) return std::nullopt;
    if (color->off_bits < headers_end || !fits(data, color->off_bits, color_size))
        return std::nullopt;
    const bool apart = mono->off_bits + mono_size <= color->off_bits ||
                       color->off_bits + color_size <= mono->off_bits;
    if (!apart) return std::nullopt;

    std::array<uint32_t, 256> palette{};
    const size_t entries = color->palette.size() / 3;
    for (size_t i = 0; i < entries; ++i) {
        const auto* p = &color->palette[3 * i];
        palette[i] = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }

    ColorPointer ptr;
    ptr.width = static_cast<int32_t>(width);
    ptr.height = static_cast<int32_t>(height);
    ptr.hotspot_x = color->hotspot_x;
    ptr.hotspot_y = color->hotspot_y;
    const size_t pixels = size_t{width} * height;
    ptr.and_mask.resize(pixels);
    ptr.xor_mask.resize(pixels);
    ptr.color.resize(pixels);
    for (uint32_t y = 0; y < height; ++y) {
        const auto xor_row = data.subspan(mono->off_bits + y * mono_stride, mono_stride);
        const auto and_row = data.subspan(mono->off_bits + (height + y) * mono_stride, mono_stride);
        const auto color_row = data.subspan(color->off_bits + y * color_stride, color_stride);
        for (uint32_t x = 0; x < width; ++x) {
            const size_t i = size_t{y} * width + x;
            ptr.xor_mask[i] = static_cast<uint8_t>(pixel_value(xor_row, x, 1));
            ptr.and_mask[i] = static_cast<uint8_t>(pixel_value(and_row, x, 1));
            ptr.color[i] = palette[pixel_value(color_row, x, color->bit_count)];
        }
    }
    return ptr;
}

std::vector<uint8_t> encode_color_pointer(const ColorPointer& ptr) {
    if (ptr.width <= 0 || ptr.width > 0xFFFF || ptr.height <= 0 || ptr.height > 0x7FFF) return {};
    const size_t pixels = size_t(ptr.width) * size_t(ptr.height);
    if (ptr.and_mask.size() != pixels || ptr.xor_mask.size() != pixels || ptr.color.size() != pixels)
        return {};
    if (ptr.hotspot_x < 0 || ptr.hotspot_x >= ptr.width || ptr.hotspot_y < 0 ||
        ptr.hotspot_y >= ptr.height)
        return {};

    const auto width = static_cast<uint32_t>(ptr.width), height = static_cast<uint32_t>(ptr.height);
    const size_t mono_stride = row_stride(width, 1), color_stride = row_stride(width, 4);
    const uint32_t mono_header = kHeaderSize + 3 * 2, color_header = kHeaderSize + 3 * 16;
    const uint32_t mono_bits = mono_header + color_header;
    const uint32_t color_bits = mono_bits + static_cast<uint32_t>(mono_stride * 2 * height);
    const size_t total = color_bits + color_stride * height;

    std::vector<uint8_t> out;
    out.reserve(total);
    put_header(out, ptr, mono_bits, static_cast<uint16_t>(2 * height), 1);
    put_color(out, 0x000000);
    put_color(out, 0xFFFFFF);
    put_header(out, ptr, color_bits, static_cast<uint16_t>(height), 4);
    for (uint32_t rgb : kStandardColors) put_color(out, rgb);
    out.resize(total, 0);

    const std::span<uint8_t> bits(out);
    for (uint32_t y = 0; y < height; ++y) {
        const auto xor_row = bits.subspan(mono_bits + y * mono_stride, mono_stride);
        const auto and_row = bits.subspan(mono_bits + (height + y) * mono_stride, mono_stride);
        const auto color_row = bits.subspan(color_bits + y * color_stride, color_stride);
        for (uint32_t x = 0; x < width; ++x) {
            const size_t i = size_t{y} * width + x;
            set_pixel_value(xor_row, x, 1, ptr.xor_mask[i] ? 1 : 0);
            set_pixel_value(and_row, x, 1, ptr.and_mask[i] ? 1 : 0);
            const uint32_t rgb = ptr.color[i] & 0xFFFFFF;
            set_pixel_value(color_row, x, 4, nearest_standard_index(rgb));
        }
    }
    return out;
}

}  // namespace pm::res
