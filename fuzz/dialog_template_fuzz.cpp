// The dialog-template reader on untrusted bytes. Every template it accepts must be one the writer
// can write back (unless the strings it shares between items make the copy too long for a
// template), and reading that copy must give the same tree; writing it again gives the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "pm/res/dialog_template.h"

namespace {

using pm::res::DialogItem;
using pm::res::DialogTemplate;

void fail(const char* what) {
    std::fprintf(stderr, "dialog template: %s\n", what);
    std::abort();
}

bool same(const DialogItem& a, const DialogItem& b) {
    if (a.class_name != b.class_name || a.text != b.text || a.style != b.style || a.x != b.x || a.y != b.y ||
        a.cx != b.cx || a.cy != b.cy || a.id != b.id || a.ctl_data != b.ctl_data ||
        a.pres_params != b.pres_params || a.children.size() != b.children.size())
        return false;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!same(a.children[i], b.children[i])) return false;
    return true;
}

// At least as many bytes as a written copy takes after its header: 30 per item, and each item's
// strings and blocks (a predefined class takes fewer: none).
uint64_t written_size(const DialogItem& item) {
    uint64_t n = 30 + item.class_name.size() + item.text.size() + item.ctl_data.size() + item.pres_params.size();
    for (const DialogItem& child : item.children) n += written_size(child);
    return n;
}

size_t count(const DialogItem& item) {
    size_t n = 1;
    for (const DialogItem& child : item.children) n += count(child);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto t = pm::res::read_dialog_template({data, size});
    if (!t) return 0;
    if (t->focus_item < -1 || t->focus_item >= int(count(t->root))) fail("focus item outside the tree");
    if (t->root.class_name.empty()) fail("an item without a class");

    const std::vector<uint8_t> bytes = pm::res::write_dialog_template(*t);
    if (bytes.empty()) {
        // Strings that items share in the original are written once per item in the copy.
        if (14 + written_size(t->root) <= 0xFFFF) fail("a template that was read cannot be written");
        return 0;
    }
    const auto u = pm::res::read_dialog_template(bytes);
    if (!u) fail("a written template does not read");
    if (u->codepage != t->codepage || u->focus_item != t->focus_item || !same(u->root, t->root))
        fail("the tree changed in the round trip");
    if (pm::res::write_dialog_template(*u) != bytes) fail("writing is not stable");
    return 0;
}
