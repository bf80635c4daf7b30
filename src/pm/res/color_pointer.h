// Colour pointers in the "CI" bitmap format: the decoder that loads them and the encoder that pmrc
// uses to write them.
//
// A CI file is two bitmap file headers, each followed by its 12-byte info header and its colour
// table, then the bits of both images. All numbers are little-endian.
//
//   offset  size  field
//   0       2     usType     'C','I'
//   2       4     cbSize     26: this file header with its info header
//   6       2     xHotspot   hot spot, pixels from the left
//   8       2     yHotspot   hot spot, pixels from the bottom
//   10      4     offBits    where this image's bits start, from the start of the file
//   14      4     cbFix      12
//   18      2     cx         width in pixels
//   20      2     cy         height in pixels
//   22      2     cPlanes    1
//   24      2     cBitCount  bits per pixel
//   26      3*N   colour table, N = 2^cBitCount entries of blue, green, red
//
// The first header describes the monochrome image: cBitCount 1, cx the pointer's width, cy twice
// its height. Its lower half (the first rows stored) is the XOR mask and its upper half the AND
// mask. The second header follows the first one's colour table directly and describes the colour
// image: cBitCount 1, 4 or 8, cx and cy the pointer's size. Both headers carry the same hot spot.
// Rows are stored bottom-up, each padded to a multiple of 4 bytes; within a byte the leftmost pixel
// is in the highest bits. A 32 x 32 pointer with a 16-colour image is 32 + 74 header bytes,
// 256 bytes of masks and 512 bytes of colour: 874 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pm/base/colors.h"

namespace pm::res {

struct ColorPointer {
    int32_t width = 0, height = 0;          // pixels (32 x 32 for our pointers)
    int32_t hotspot_x = 0, hotspot_y = 0;
    // One entry per pixel, index y * width + x, row 0 at the bottom (PM order).
    std::vector<uint8_t> and_mask;  // 0 or 1
    std::vector<uint8_t> xor_mask;  // 0 or 1
    std::vector<uint32_t> color;    // 0x00RRGGBB
};

// Every size, offset and count is checked against the data before use (negative or zero sizes,
// products that overflow, offsets past the end, palette indexes past the table); nullopt when
// anything does not fit.
std::optional<ColorPointer> decode_color_pointer(std::span<const uint8_t> data);

// Writes ptr as a CI file with a 4-bit colour image over standard_pointer_colors(); a colour that
// is not one of them is written as the nearest one. Empty when ptr cannot be written: a size of
// zero or over 65535 (32767 for the height, which the mask image doubles), mask or colour vectors
// of the wrong length, or a hot spot outside the pointer.
std::vector<uint8_t> encode_color_pointer(const ColorPointer& ptr);

// The 16 colours of the encoder's colour table: the standard colours (pm/base/colors.h), index i
// holding the default RGB value of colour index i (CLR_BACKGROUND white ... CLR_PALEGRAY).
inline std::span<const uint32_t, 16> standard_pointer_colors() { return standard_colors(); }

}  // namespace pm::res
