// Writes the resource seeds of the fuzz corpora: the program's own pointers and dialog template
// as pmrc compiled them, and a few made by hand that reach the corners of the formats (a 1 x 1
// pointer, colour images of 1 and 8 bits per pixel, a template of one item, a template with
// nested items, control data, presentation parameters and a focus item).
//
//   fuzz_seeds DIR     writes DIR/color_pointer/... and DIR/dialog_template/...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <pm/pmwin.h>

#include "pm/res/color_pointer.h"
#include "pm/res/dialog_template.h"
#include "pm/res/resources.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// A seed made by hand must be one the reader accepts, or it reaches nothing past the checks.
void write_pointer(const fs::path& path, const std::vector<uint8_t>& bytes) {
    if (!pm::res::decode_color_pointer(bytes)) {
        std::fprintf(stderr, "fuzz_seeds: %s does not decode\n", path.c_str());
        std::exit(1);
    }
    write(path, bytes);
}

void write_template(const fs::path& path, const std::vector<uint8_t>& bytes) {
    if (!pm::res::read_dialog_template(bytes)) {
        std::fprintf(stderr, "fuzz_seeds: %s does not read\n", path.c_str());
        std::exit(1);
    }
    write(path, bytes);
}

void put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, uint16_t(x));
    put16(v, uint16_t(x >> 16));
}

// A CI file with a colour image of `bits` bits per pixel, its palette a ramp of greys, every
// pixel set to a pattern: what the encoder (4 bits only) cannot make.
std::vector<uint8_t> pointer_with_depth(uint16_t cx, uint16_t cy, uint16_t bits) {
    auto stride = [](uint32_t w, uint32_t b) { return (w * b + 31) / 32 * 4; };
    const uint32_t mono_header = 26 + 3 * 2, color_header = 26 + 3 * (1u << bits);
    const uint32_t mono_bits = mono_header + color_header;
    const uint32_t color_bits = mono_bits + stride(cx, 1) * 2 * cy;
    std::vector<uint8_t> v;
    auto header = [&](uint32_t off, uint16_t h, uint16_t b) {
        v.push_back('C');
        v.push_back('I');
        put32(v, 26);
        put16(v, uint16_t(cx / 2));
        put16(v, uint16_t(cy / 2));
        put32(v, off);
        put32(v, 12);
        put16(v, cx);
        put16(v, h);
        put16(v, 1);
        put16(v, b);
    };
    header(mono_bits, uint16_t(2 * cy), 1);
    for (uint8_t c : {0, 0, 0, 255, 255, 255}) v.push_back(c);
    header(color_bits, cy, bits);
    for (uint32_t i = 0; i < (1u << bits); ++i)
        for (int k = 0; k < 3; ++k) v.push_back(uint8_t(i * 255 / ((1u << bits) - 1)));
    for (uint32_t i = 0; i < stride(cx, 1) * 2 * cy; ++i) v.push_back(uint8_t(i * 37));
    for (uint32_t i = 0; i < stride(cx, bits) * cy; ++i) v.push_back(uint8_t(i * 11 + 5));
    return v;
}

pm::res::DialogItem item(const char* cls, const char* text, ULONG style, USHORT id) {
    pm::res::DialogItem it;
    it.class_name = cls;
    it.text = text;
    it.style = style;
    it.x = 4;
    it.y = 4;
    it.cx = 60;
    it.cy = 12;
    it.id = id;
    return it;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];

    // The program's own resources, as pmrc compiled them.
    for (const pm::res::ResourceEntry& e : pm::res::program_resources()) {
        const std::vector<uint8_t> bytes(e.data, e.data + e.size);
        if (e.type == RT_POINTER) write(dir / "color_pointer" / ("pmrc-" + std::to_string(e.id)), bytes);
        if (e.type == RT_DIALOG) write(dir / "dialog_template" / ("pmrc-" + std::to_string(e.id)), bytes);
    }

    // Pointers by hand.
    pm::res::ColorPointer one;
    one.width = one.height = 1;
    one.and_mask = {0};
    one.xor_mask = {1};
    one.color = {0xFF0000};
    write_pointer(dir / "color_pointer" / "one-pixel", pm::res::encode_color_pointer(one));
    write_pointer(dir / "color_pointer" / "depth1-9x3", pointer_with_depth(9, 3, 1));
    write_pointer(dir / "color_pointer" / "depth8-5x7", pointer_with_depth(5, 7, 8));

    // Templates by hand.
    pm::res::DialogTemplate lone;
    lone.root = item("#1", "Lone", 0x80000000, 0);
    write_template(dir / "dialog_template" / "one-item", pm::res::write_dialog_template(lone));

    pm::res::DialogTemplate nested;
    nested.root = item("#1", "", 0x14000080, 0);
    nested.root.ctl_data = pm::res::frame_ctl_data(0x100);
    pm::res::DialogItem group = item("#5", "Group", 0x80000101, 10);
    group.children.push_back(item("GradButton", "OK", 0x8003000A, DID_OK));
    group.children.push_back(item("#5", "#100", 0x80000003, 0xFFFF));
    std::vector<uint8_t> pp;
    put32(pp, 12);
    put32(pp, PP_BACKGROUNDCOLOR);
    put32(pp, 4);
    put32(pp, 0x00FFCCCC);
    group.children.back().pres_params = pp;
    nested.root.children.push_back(group);
    nested.root.children.push_back(item("GradButton", "Cancel", 0x80020000, DID_CANCEL));
    nested.focus_item = 2;
    write_template(dir / "dialog_template" / "nested", pm::res::write_dialog_template(nested));
    return 0;
}
