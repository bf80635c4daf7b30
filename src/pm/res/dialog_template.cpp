// The dialog-template reader and writer. The layout is described in dialog_template.h.
//
// Implementation notes: the reader walks the item array twice. The first walk only follows the
// cChildren counts to find how many items the tree holds (in pre-order a node's count of pending
// items goes down by one for itself and up by its cChildren); every item it touches must lie inside
// the template, so a count that claims more items than there are runs into the end and fails.
// Knowing where the item array ends, the second walk builds the tree and checks that every string,
// control data and presentation-parameter block lies after the items and inside the template.
// Recursion depth is bounded by the item count, at most (65535 - 14) / 30 items.
#include "pm/res/dialog_template.h"

#include "pm/res/byte_io.h"

#include <pm/pmwin.h>

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace pm::res {
namespace {

constexpr uint32_t kHeaderSize = kDialogTemplateHeaderBytes;
constexpr uint32_t kItemSize = 30;
constexpr uint16_t kNone = 0xFFFF;
constexpr uint16_t kNoFocus = 0xFFFF;

static_assert(sizeof(DLGTITEM) == kItemSize);
static_assert(offsetof(DLGTEMPLATE, adlgti) == kHeaderSize);

// Field offsets within a DLGTITEM.
enum ItemField : uint32_t {
    kStatus = 0, kChildren = 2, kCchClass = 4, kOffClass = 6, kCchText = 8, kOffText = 10,
    kStyle = 12, kX = 16, kY = 18, kCx = 20, kCy = 22, kId = 24, kOffPres = 26, kOffCtl = 28,
};

// A predefined class written as "#N", N from 1 to 65535 without leading zeros; 0 otherwise.
uint16_t predefined_class_number(std::string_view name) {
    if (name.size() < 2 || name[0] != '#' || name[1] == '0') return 0;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), value);
    if (ec != std::errc() || end != name.data() + name.size() || value > 0xFFFF) return 0;
    return static_cast<uint16_t>(value);
}

// True when block is a whole PRESPARAMS: a count, then PARAMs (id, cb, cb bytes) that fill it.
bool is_presparams(std::span<const uint8_t> block) {
    const auto cb = read_u32(block, 0);
    if (!cb || uint64_t{*cb} + 4 != block.size()) return false;
    uint64_t at = 4;
    while (at < block.size()) {
        const auto param_cb = read_u32(block, at + 4);
        if (!param_cb || !fits(block, at + 8, *param_cb)) return false;
        at += 8 + uint64_t{*param_cb};
    }
    return true;
}

class Reader {
public:
    Reader(std::span<const uint8_t> data, uint32_t items_at, uint32_t items_end)
        : m_data(data), m_items_at(items_at), m_items_end(items_end) {}

    // Builds item index and its subtree; index advances past the subtree.
    std::optional<DialogItem> item(uint32_t& index) const {
        const uint64_t at = m_items_at + uint64_t{index} * kItemSize;
        ++index;
        auto u16 = [&](uint32_t field) { return *read_u16(m_data, at + field); };   // inside the array
        DialogItem item;
        const uint16_t cch_class = u16(kCchClass), off_class = u16(kOffClass);
        if (cch_class == 0) {
            if (off_class == 0) return std::nullopt;   // predefined classes are numbered from 1
            item.class_name = "#" + std::to_string(off_class);
        } else {
            auto name = string(off_class, cch_class);
            if (!name) return std::nullopt;
            item.class_name = std::move(*name);
        }
        if (const uint16_t cch_text = u16(kCchText); cch_text != 0) {
            auto text = string(u16(kOffText), cch_text);
            if (!text) return std::nullopt;
            item.text = std::move(*text);
        }
        item.style = *read_u32(m_data, at + kStyle);
        item.x = static_cast<int16_t>(u16(kX));
        item.y = static_cast<int16_t>(u16(kY));
        item.cx = static_cast<int16_t>(u16(kCx));
        item.cy = static_cast<int16_t>(u16(kCy));
        item.id = u16(kId);
        if (const uint16_t off = u16(kOffCtl); off != kNone) {
            const auto cb = read_u16(m_data, off);
            if (off < m_items_end || !cb || *cb < 2 || !fits(m_data, off, *cb)) return std::nullopt;
            item.ctl_data.assign(m_data.begin() + off, m_data.begin() + off + *cb);
        }
        if (const uint16_t off = u16(kOffPres); off != kNone) {
            const auto cb = read_u32(m_data, off);
            if (off < m_items_end || !cb || !fits(m_data, off, 4 + uint64_t{*cb})) return std::nullopt;
            const auto block = m_data.subspan(off, 4 + size_t{*cb});
            if (!is_presparams(block)) return std::nullopt;
            item.pres_params.assign(block.begin(), block.end());
        }
        const uint16_t children = u16(kChildren);
        item.children.reserve(children);
        for (uint16_t i = 0; i < children; ++i) {
            auto child = this->item(index);
            if (!child) return std::nullopt;
            item.children.push_back(std::move(*child));
        }
        return item;
    }

private:
    std::optional<std::string> string(uint16_t offset, uint16_t length) const {
        if (offset < m_items_end || !fits(m_data, offset, length)) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(m_data.data()) + offset, length);
    }

    std::span<const uint8_t> m_data;
    uint32_t m_items_at, m_items_end;
};

void flatten(const DialogItem& item, std::vector<const DialogItem*>& out) {
    out.push_back(&item);
    for (const auto& child : item.children) flatten(child, out);
}

}  // namespace

std::optional<DialogTemplate> read_dialog_template(std::span<const uint8_t> data) {
    const auto cb_template = read_u16(data, 0);
    const auto type = read_u16(data, 2);
    const auto codepage = read_u16(data, 4);
    const auto items_at = read_u16(data, 6);
    const auto focus = read_u16(data, 10);
    const auto coff_pres_params = read_u16(data, 12);
    if (!coff_pres_params) return std::nullopt;
    if (*cb_template < kHeaderSize || *cb_template > data.size()) return std::nullopt;
    if (*type != 0 || *items_at < kHeaderSize || *coff_pres_params != 0) return std::nullopt;
    const auto tmpl = data.first(*cb_template);

    // First walk: the number of items in the tree.
    uint32_t count = 0;
    for (uint64_t pending = 1; pending > 0; --pending) {
        const auto children = read_u16(tmpl, *items_at + uint64_t{count} * kItemSize + kChildren);
        if (!children || !fits(tmpl, *items_at + uint64_t{count} * kItemSize, kItemSize))
            return std::nullopt;
        pending += *children;
        ++count;
    }
    if (*focus != kNoFocus && *focus >= count) return std::nullopt;

    const Reader reader(tmpl, *items_at, *items_at + count * kItemSize);
    uint32_t index = 0;
    auto root = reader.item(index);
    if (!root) return std::nullopt;

    DialogTemplate t;
    t.codepage = *codepage;
    t.focus_item = *focus == kNoFocus ? -1 : *focus;
    t.root = std::move(*root);
    return t;
}

size_t dialog_item_bytes(const DialogItem& item) {
    const size_t class_bytes = predefined_class_number(item.class_name) != 0 ? 0 : item.class_name.size();
    return kItemSize + class_bytes + item.text.size() + item.ctl_data.size() + item.pres_params.size();
}

std::vector<uint8_t> write_dialog_template(const DialogTemplate& t) {
    std::vector<const DialogItem*> items;
    flatten(t.root, items);
    if (t.focus_item < -1 || t.focus_item >= static_cast<int>(items.size())) return {};

    const uint64_t items_end = kHeaderSize + uint64_t{kItemSize} * items.size();
    if (items_end > 0xFFFF) return {};
    std::vector<uint8_t> out(items_end, 0);
    std::vector<uint8_t> data;   // everything after the items, in item order
    auto place = [&](std::span<const uint8_t> bytes) {
        const uint64_t offset = items_end + data.size();
        data.insert(data.end(), bytes.begin(), bytes.end());
        return static_cast<uint16_t>(offset);   // checked against the total below
    };
    auto place_string = [&](const std::string& s) {
        return place(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
    };

    for (size_t i = 0; i < items.size(); ++i) {
        const DialogItem& item = *items[i];
        if (item.class_name.empty() || item.class_name.size() > 0xFFFF || item.text.size() > 0xFFFF ||
            item.children.size() > 0xFFFF)
            return {};
        if (!item.ctl_data.empty()) {
            const auto cb = read_u16(item.ctl_data, 0);
            if (!cb || *cb != item.ctl_data.size()) return {};
        }
        if (!item.pres_params.empty() && !is_presparams(item.pres_params)) return {};

        const auto field = std::span(out).subspan(kHeaderSize + i * kItemSize, kItemSize);
        store_u16(field, kStatus, 0);
        store_u16(field, kChildren, static_cast<uint16_t>(item.children.size()));
        if (const uint16_t number = predefined_class_number(item.class_name); number != 0) {
            store_u16(field, kCchClass, 0);
            store_u16(field, kOffClass, number);
        } else {
            store_u16(field, kCchClass, static_cast<uint16_t>(item.class_name.size()));
            store_u16(field, kOffClass, place_string(item.class_name));
        }
        store_u16(field, kCchText, static_cast<uint16_t>(item.text.size()));
        store_u16(field, kOffText, place_string(item.text));
        store_u32(field, kStyle, item.style);
        store_u16(field, kX, static_cast<uint16_t>(item.x));
        store_u16(field, kY, static_cast<uint16_t>(item.y));
        store_u16(field, kCx, static_cast<uint16_t>(item.cx));
        store_u16(field, kCy, static_cast<uint16_t>(item.cy));
        store_u16(field, kId, item.id);
        store_u16(field, kOffCtl, item.ctl_data.empty() ? kNone : place(item.ctl_data));
        store_u16(field, kOffPres, item.pres_params.empty() ? kNone : place(item.pres_params));
    }
    if (items_end + data.size() > 0xFFFF) return {};
    out.insert(out.end(), data.begin(), data.end());

    const auto header = std::span(out);
    store_u16(header, 0, static_cast<uint16_t>(out.size()));
    store_u16(header, 2, 0);
    store_u16(header, 4, t.codepage);
    store_u16(header, 6, kHeaderSize);
    store_u16(header, 8, 0);
    store_u16(header, 10, t.focus_item < 0 ? kNoFocus : static_cast<uint16_t>(t.focus_item));
    store_u16(header, 12, 0);
    return out;
}

std::vector<uint8_t> frame_ctl_data(ULONG flCreateFlags) {
    std::vector<uint8_t> out(sizeof(FRAMECDATA), 0);
    store_u16(out, offsetof(FRAMECDATA, cb), sizeof(FRAMECDATA));
    store_u32(out, offsetof(FRAMECDATA, flCreateFlags), flCreateFlags);
    return out;
}

std::optional<ULONG> frame_flags_from_ctl_data(std::span<const uint8_t> ctl_data) {
    constexpr size_t kFlagsEnd = offsetof(FRAMECDATA, flCreateFlags) + sizeof(ULONG);
    const auto cb = read_u16(ctl_data, 0);
    if (!cb || *cb < kFlagsEnd || *cb > ctl_data.size()) return std::nullopt;
    return read_u32(ctl_data, offsetof(FRAMECDATA, flCreateFlags));
}

}  // namespace pm::res
