// The colour-pointer decoder on untrusted bytes. Besides what the sanitizers see, every pointer it
// accepts must be whole (sizes that match its pixel vectors, masks of 0 and 1, a hot spot inside,
// 24-bit colours), and must survive the encoder: encoding it succeeds, decoding that gives the
// same size, hot spot and masks, every colour becomes one of the standard ones (unchanged when it
// was one already), and a second encoding gives the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "pm/res/color_pointer.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "colour pointer: %s\n", what);
    std::abort();
}

bool standard(uint32_t rgb) {
    for (uint32_t c : pm::res::standard_pointer_colors())
        if (c == rgb) return true;
    return false;
}

void check_whole(const pm::res::ColorPointer& p) {
    if (p.width <= 0 || p.height <= 0) fail("accepted a pointer without pixels");
    const size_t pixels = size_t(p.width) * size_t(p.height);
    if (p.and_mask.size() != pixels || p.xor_mask.size() != pixels || p.color.size() != pixels)
        fail("pixel vectors do not match the size");
    if (p.hotspot_x < 0 || p.hotspot_x >= p.width || p.hotspot_y < 0 || p.hotspot_y >= p.height)
        fail("hot spot outside the pointer");
    for (size_t i = 0; i < pixels; ++i) {
        if (p.and_mask[i] > 1 || p.xor_mask[i] > 1) fail("a mask pixel is neither 0 nor 1");
        if (p.color[i] > 0xFFFFFF) fail("a colour has a top byte");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto p = pm::res::decode_color_pointer({data, size});
    if (!p) return 0;
    check_whole(*p);

    const std::vector<uint8_t> bytes = pm::res::encode_color_pointer(*p);
    if (bytes.empty()) fail("a decoded pointer cannot be encoded");
    const auto q = pm::res::decode_color_pointer(bytes);
    if (!q) fail("an encoded pointer does not decode");
    check_whole(*q);
    if (q->width != p->width || q->height != p->height || q->hotspot_x != p->hotspot_x ||
        q->hotspot_y != p->hotspot_y)
        fail("size or hot spot changed in the round trip");
    if (q->and_mask != p->and_mask || q->xor_mask != p->xor_mask) fail("masks changed in the round trip");
    for (size_t i = 0; i < p->color.size(); ++i) {
        if (!standard(q->color[i])) fail("an encoded colour is not a standard one");
        if (standard(p->color[i]) && q->color[i] != p->color[i]) fail("a standard colour changed");
    }
    if (pm::res::encode_color_pointer(*q) != bytes) fail("encoding is not stable");
    return 0;
}
