// Little-endian reads and writes for the resource formats. Every read is bounds-checked and gives
// nullopt past the end of the data; offsets are 64-bit so that no sum of header fields can wrap.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pm::res {

// True when [offset, offset + length) lies inside data.
inline bool fits(std::span<const uint8_t> data, uint64_t offset, uint64_t length) {
    return offset <= data.size() && length <= data.size() - offset;
}

inline std::optional<uint16_t> read_u16(std::span<const uint8_t> data, uint64_t offset) {
    if (!fits(data, offset, 2)) return std::nullopt;
    return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
}

inline std::optional<uint32_t> read_u32(std::span<const uint8_t> data, uint64_t offset) {
    if (!fits(data, offset, 4)) return std::nullopt;
    return static_cast<uint32_t>(data[offset]) | static_cast<uint32_t>(data[offset + 1]) << 8 |
           static_cast<uint32_t>(data[offset + 2]) << 16 | static_cast<uint32_t>(data[offset + 3]) << 24;
}

inline void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    put_u16(out, static_cast<uint16_t>(v));
    put_u16(out, static_cast<uint16_t>(v >> 16));
}

inline void store_u16(std::span<uint8_t> out, size_t offset, uint16_t v) {
    out[offset] = static_cast<uint8_t>(v);
    out[offset + 1] = static_cast<uint8_t>(v >> 8);
}

inline void store_u32(std::span<uint8_t> out, size_t offset, uint32_t v) {
    store_u16(out, offset, static_cast<uint16_t>(v));
    store_u16(out, offset + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace pm::res
