// The font finder: the sans face it keeps is the one asked for, family by family.
#include <gtest/gtest.h>

#include "pm/gpi/faces.h"

namespace pm::gpi::test {
namespace {

struct Found {
    bool ok = false;
    std::string file;
    int32_t index = -1;
    bool operator==(const Found&) const = default;
};

Found any_sans(std::string_view family) {
    Found f;
    f.ok = match_any_sans(family, FaceEnvironment{}, f.file, f.index);
    return f;
}

Found exactly(std::string_view family) {
    Found f;
    f.ok = match_family(family, false, f.file, f.index);
    return f;
}

TEST(Faces, TheSansFaceKeptIsTheFamilysAndAnotherFamilyGetsItsOwn) {
    ASSERT_TRUE(init_faces());
    const Found sans = any_sans("DejaVu Sans");
    ASSERT_TRUE(sans.ok);
    EXPECT_EQ(sans, exactly("DejaVu Sans"));
    // A question about another family is not answered with the face kept for the first.
    const Found mono = any_sans("DejaVu Sans Mono");
    ASSERT_TRUE(mono.ok);
    EXPECT_EQ(mono, exactly("DejaVu Sans Mono"));
    EXPECT_NE(mono.file, sans.file);
    EXPECT_EQ(any_sans("DejaVu Sans"), sans);
    // A family that is not installed falls back to a sans face all the same.
    EXPECT_TRUE(any_sans("No Such Family Anywhere").ok);
    EXPECT_FALSE(exactly("No Such Family Anywhere").ok);
}

}  // namespace
}  // namespace pm::gpi::test
