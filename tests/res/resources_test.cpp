// The program's resources as pmrc compiles them from resources/huesampler.rc: the pointers decode
// back to their art, the art is what the icon buttons need, the About template is exactly right,
// and a program that links the generated table finds all three.
#include "pm/res/color_pointer.h"
#include "pm/res/dialog_template.h"
#include "pm/res/resources.h"
#include "script.h"

#include <pm/pmwin.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kDir = PM_RESOURCES_DIR;

// The art letters and the colours they stand for, written out here rather than taken from pmrc.
const std::map<char, uint32_t> kArtColors = {
    {'W', 0xFFFFFF}, {'B', 0x0000FF}, {'R', 0xFF0000}, {'P', 0xFF00FF}, {'G', 0x00FF00},
    {'C', 0x00FFFF}, {'Y', 0xFFFF00}, {'K', 0x000000}, {'D', 0x808080}, {'b', 0x000080},
    {'r', 0x800000}, {'p', 0x800080}, {'g', 0x008000}, {'c', 0x008080}, {'y', 0x808000},
    {'L', 0xCCCCCC},
};

// The 32 pixel rows of an art file, top row first.
std::vector<std::string> art_rows(const std::string& name) {
    std::ifstream in(kDir + "/" + name);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#' && !line.starts_with("hotspot")) rows.push_back(line);
    }
    return rows;
}

class ProgramResources : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_compiled = pmrc::compile_script(kDir + "/huesampler.rc"); }
    static const pmrc::Resource& get(ULONG type, ULONG id) {
        for (const auto& r : s_compiled.resources)
            if (r.type == type && r.id == id) return r;
        ADD_FAILURE() << "no resource " << type << " " << id;
        static const pmrc::Resource none;
        return none;
    }
    static pmrc::CompiledScript s_compiled;
};
pmrc::CompiledScript ProgramResources::s_compiled;

TEST_F(ProgramResources, ThereAreThreePointersAndOneDialog) {
    ASSERT_EQ(s_compiled.resources.size(), 4u);
    // The program's icon is the shrink button's art.
    EXPECT_EQ(get(RT_POINTER, 1).data, get(RT_POINTER, 100).data);
    EXPECT_EQ(get(RT_POINTER, 100).data.size(), 874u);
    EXPECT_EQ(get(RT_POINTER, 101).data.size(), 874u);
    EXPECT_EQ(get(RT_DIALOG, 200).data.size(), 302u);
}

TEST_F(ProgramResources, PointersDecodeBackToTheirArt) {
    for (auto [id, file] : {std::pair{100u, "shrink.ptr.txt"}, {101u, "grow.ptr.txt"}}) {
        SCOPED_TRACE(file);
        const auto ptr = pm::res::decode_color_pointer(get(RT_POINTER, id).data);
        ASSERT_TRUE(ptr);
        ASSERT_EQ(ptr->width, 32);
        ASSERT_EQ(ptr->height, 32);
        EXPECT_EQ(ptr->hotspot_x, 6);
        EXPECT_EQ(ptr->hotspot_y, 6);
        const auto rows = art_rows(file);
        ASSERT_EQ(rows.size(), 32u);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const char c = rows[31 - y][x];
                const size_t i = size_t(y) * 32 + x;
                EXPECT_EQ(ptr->xor_mask[i], 0) << x << "," << y;
                EXPECT_EQ(ptr->and_mask[i], c == '.' ? 1 : 0) << x << "," << y;
                if (c != '.') {
                    EXPECT_EQ(ptr->color[i], kArtColors.at(c)) << x << "," << y;
                }
            }
        }
    }
}

// Each arrow lies in its quarter of the pointer (cut by the diagonals): upper green, left red,
// right blue, lower white and pale grey, a checkerboard of the two shades outlined in black; its
// point is at the centre for pointer 100 (arrows inward) and at the edge for 101 (outward).
TEST_F(ProgramResources, ArtShowsFourDitheredArrowsPointingTheRightWay) {
    struct Arrow { const char* name; int dx, dy; uint32_t dark, bright; };
    const Arrow arrows[] = {
        {"upper", 0, 1, 0x008000, 0x00FF00},
        {"left", -1, 0, 0x800000, 0xFF0000},
        {"right", 1, 0, 0x000080, 0x0000FF},
        {"lower", 0, -1, 0xCCCCCC, 0xFFFFFF},
    };
    for (auto [id, inward] : {std::pair{100u, true}, {101u, false}}) {
        const auto ptr = pm::res::decode_color_pointer(get(RT_POINTER, id).data);
        ASSERT_TRUE(ptr);
        auto at = [&](int x, int y) { return ptr->color[size_t(y) * 32 + x]; };
        auto opaque = [&](int x, int y) { return ptr->and_mask[size_t(y) * 32 + x] == 0; };
        for (const Arrow& a : arrows) {
            SCOPED_TRACE(std::to_string(id) + " " + a.name);
            // Width of the arrow's body across each step of distance from the centre.
            std::vector<int> width(16, 0);
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    const double u = x + 0.5 - 16, v = y + 0.5 - 16;
                    const double along = u * a.dx + v * a.dy, across = u * a.dy - v * a.dx;
                    if (along <= std::abs(across) || !opaque(x, y) || at(x, y) == 0) continue;
                    const uint32_t c = at(x, y);
                    ASSERT_TRUE(c == a.dark || c == a.bright) << x << "," << y << " is " << std::hex << c;
                    EXPECT_EQ(c == a.bright, (x + y) % 2 == 0) << "checkerboard at " << x << "," << y;
                    ++width[int(along)];
                }
            }
            int inner = 0, outer = 15;
            while (inner < 16 && width[inner] == 0) ++inner;
            while (outer >= 0 && width[outer] == 0) --outer;
            ASSERT_LT(inner, outer);
            if (inward) {
                EXPECT_LT(width[inner], width[outer]) << "the point is toward the centre";
            } else {
                EXPECT_GT(width[inner], width[outer]) << "the point is toward the edge";
            }
        }
        // Outside the drawing the pointer is transparent: nothing reaches the corners.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (std::abs(x + 0.5 - 16) + std::abs(y + 0.5 - 16) > 24) {
                    EXPECT_FALSE(opaque(x, y)) << x << "," << y;
                }
    }
}

TEST_F(ProgramResources, AboutTemplateIs302BytesWithTheFrameAndSixItems) {
    const auto& data = get(RT_DIALOG, 200).data;
    ASSERT_EQ(data.size(), 302u);
    const auto t = pm::res::read_dialog_template(data);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->codepage, 437);
    EXPECT_EQ(t->focus_item, -1);
    const auto& f = t->root;
    EXPECT_EQ(f.class_name, "#1");
    EXPECT_EQ(f.text, "");
    EXPECT_EQ(f.style, 0x14000080u);
    EXPECT_EQ(pm::res::frame_flags_from_ctl_data(f.ctl_data), ULONG{0x100});
    EXPECT_EQ(f.x, 32);
    EXPECT_EQ(f.y, 32);
    EXPECT_EQ(f.cx, 200);
    EXPECT_EQ(f.cy, 88);
    EXPECT_EQ(f.id, 0);
    EXPECT_TRUE(f.pres_params.empty());

    struct Expected { const char* cls; const char* text; ULONG style; int16_t x, y, cx, cy; USHORT id; };
    const Expected items[] = {
        {"#5", "HueSampler", 0x80010101, 10, 64, 180, 8, 0xFFFF},
        {"#5", "#100", 0x80000003, 8, 56, 0, 0, 0xFFFF},
        {"#5", "#101", 0x80000003, 172, 56, 0, 0, 0xFFFF},
        {"#5", "Test for Shaded Buttons", 0x80010101, 10, 40, 180, 8, 0xFFFF},
        {"#5", nullptr, 0x80010101, 10, 32, 180, 8, 0xFFFF},
        {"GradButton", "OK", 0x8003000A, 80, 8, 40, 10, DID_OK},
    };
    ASSERT_EQ(f.children.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("item " + std::to_string(i + 1));
        const auto& it = f.children[i];
        const Expected& e = items[i];
        EXPECT_EQ(it.class_name, e.cls);
        if (e.text) {
            EXPECT_EQ(it.text, e.text);
        } else {
            EXPECT_FALSE(it.text.empty()) << "the credit line";
        }
        EXPECT_EQ(it.style, e.style);
        EXPECT_EQ(it.x, e.x);
        EXPECT_EQ(it.y, e.y);
        EXPECT_EQ(it.cx, e.cx);
        EXPECT_EQ(it.cy, e.cy);
        EXPECT_EQ(it.id, e.id);
        EXPECT_TRUE(it.ctl_data.empty());
        EXPECT_TRUE(it.pres_params.empty());
        EXPECT_TRUE(it.children.empty());
    }
}

// This test program links a table that pm_add_resources made from the same script.
TEST_F(ProgramResources, LinkedTableHoldsTheSameResources) {
    EXPECT_EQ(pm::res::program_resources().size(), 4u);
    for (const auto& r : s_compiled.resources) {
        const auto found = pm::res::find_resource(r.type, r.id);
        ASSERT_TRUE(found) << r.type << " " << r.id;
        EXPECT_TRUE(std::equal(found->begin(), found->end(), r.data.begin(), r.data.end()));
    }
    EXPECT_FALSE(pm::res::find_resource(RT_POINTER, 200));
    EXPECT_FALSE(pm::res::find_resource(RT_DIALOG, 100));
    EXPECT_FALSE(pm::res::find_resource(RT_POINTER, 102));
}

}  // namespace
