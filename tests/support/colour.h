// Colours as tests read them back: a pixel read through Rgb prints as 0x888888 in a failure
// message, and so does the number it is compared with, whatever its type, so that
//
//   EXPECT_EQ(desk.pixel(hwnd, 5, 5), 0x888888u);
//
// fails with "desk.pixel(hwnd, 5, 5)  Which is: 0xC0C0C0" and "0x888888u  Which is: 0x888888"
// rather than in decimal. Rgb converts to uint32_t wherever a number is wanted, so arithmetic and
// comparisons on it stay as they were.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

namespace pm::test {

// A pixel value, 0x00RRGGBB (a top byte, where a surface has one, is shown too).
class Rgb {
public:
    constexpr explicit Rgb(uint32_t value = 0) : m_value(value) {}
    constexpr operator uint32_t() const { return m_value; }
    constexpr uint32_t value() const { return m_value; }

private:
    uint32_t m_value;
};

inline std::string hex_colour(uint64_t v) {
    char buf[24];
    if (v <= 0xFFFFFF)
        std::snprintf(buf, sizeof buf, "0x%06X", unsigned(v));
    else
        std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
    return buf;
}

// A number compared with a colour: in hex, unless it is negative (no colour is).
template <typename T>
std::string number_as_colour(T v) {
    if constexpr (std::is_signed_v<T>)
        if (v < 0) return ::testing::PrintToString(v);
    return hex_colour(static_cast<uint64_t>(v));
}

inline std::ostream& operator<<(std::ostream& os, Rgb c) { return os << hex_colour(c.value()); }
inline void PrintTo(Rgb c, std::ostream* os) { *os << c; }

}  // namespace pm::test

// GoogleTest formats each side of a failed EXPECT_EQ with FormatForComparison<Side, OtherSide>,
// the hook it uses itself to print C strings compared with std::string as strings. A number
// compared with an Rgb is a colour too, and is printed as one.
namespace testing::internal {

#define PM_TEST_FORMAT_AS_COLOUR(T)                                                            \
    template <>                                                                                \
    class FormatForComparison<T, ::pm::test::Rgb> {                                            \
    public:                                                                                    \
        static ::std::string Format(const T& value) {                                          \
            return ::pm::test::number_as_colour(value);                                        \
        }                                                                                      \
    }

PM_TEST_FORMAT_AS_COLOUR(int);
PM_TEST_FORMAT_AS_COLOUR(unsigned int);
PM_TEST_FORMAT_AS_COLOUR(long);
PM_TEST_FORMAT_AS_COLOUR(unsigned long);
PM_TEST_FORMAT_AS_COLOUR(long long);
PM_TEST_FORMAT_AS_COLOUR(unsigned long long);

#undef PM_TEST_FORMAT_AS_COLOUR

}  // namespace testing::internal
