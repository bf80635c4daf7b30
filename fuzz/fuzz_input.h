// Reading a fuzzer's input front to back: small integers, choices and byte strings. Past the end
// every read gives zero, so every input, however short, is a complete program for a target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pm::fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_at >= m_size; }
    size_t left() const { return empty() ? 0 : m_size - m_at; }

    uint8_t u8() { return empty() ? 0 : m_data[m_at++]; }
    uint16_t u16() {
        const uint16_t lo = u8();
        return uint16_t(lo | u8() << 8);
    }
    uint32_t u32() {
        const uint32_t lo = u16();
        return lo | uint32_t(u16()) << 16;
    }
    bool flag() { return u8() & 1; }

    // A value from 0 to n - 1.
    uint32_t below(uint32_t n) { return n <= 256 ? u8() % n : u32() % n; }
    // A value from lo to hi inclusive.
    int32_t between(int32_t lo, int32_t hi) {
        return lo + int32_t(below(uint32_t(int64_t(hi) - lo + 1)));
    }
    // One entry of a table.
    template <class T, size_t N>
    const T& pick(const T (&table)[N]) { return table[below(N)]; }

    // Up to max bytes, as many as the next byte asks for.
    std::string bytes(size_t max) {
        size_t n = below(uint32_t(max + 1));
        std::string s;
        while (n-- > 0 && !empty()) s.push_back(char(u8()));
        return s;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

}  // namespace pm::fuzz
