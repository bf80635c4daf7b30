// Dialog templates: a DLGTEMPLATE header, its DLGTITEM entries and their strings and data, as held
// in the resource table (the structures are declared in pm/pmwin.h).
//
//   header   14 bytes: cbTemplate (the whole template), type 0, codepage, offadlgti (14),
//            fsTemplateStatus 0, iItemFocus (an item index, 0xFFFF for none), coffPresParams 0
//   items    30 bytes each from offadlgti, in pre-order: an item is followed by its cChildren
//            children, each with its own subtree
//   data     class names, texts, control data and presentation parameters, after the last item;
//            every offset counts from the start of the template
//
// Strings are counted (cchClassName, cchText) and carry no terminating zero. A predefined class
// has cchClassName 0 and its number in offClassName (WC_FRAME is "#1", class 1). Control data
// starts with its own length word (USHORT, counting itself); presentation parameters are a
// PRESPARAMS: a ULONG count of the PARAM bytes that follow it. offCtlData and offPresParams are
// 0xFFFF for none. All numbers are little-endian.
#pragma once

#include <pm/pmdef.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pm::res {

struct DialogItem {
    std::string class_name;   // a registered class ("GradButton") or a predefined one as "#N" (WC_FRAME "#1", WC_STATIC "#5"; see include/pm/pmwin.h)
    std::string text;
    ULONG style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;    // dialog units
    USHORT id = 0;
    std::vector<uint8_t> ctl_data;      // whole control data, its length word included; empty for none
    std::vector<uint8_t> pres_params;   // a whole PRESPARAMS, its count included; empty for none
    std::vector<DialogItem> children;
};

struct DialogTemplate { USHORT codepage = 437; int focus_item = -1; DialogItem root; };

// Checked like the pointer decoder: every count, offset and length is checked against the data
// before use; nullopt when anything does not fit.
std::optional<DialogTemplate> read_dialog_template(std::span<const uint8_t> data);

// Empty when t cannot be written: over 65535 bytes, a focus item that is not an item, control data
// whose length word is not its size, or presentation parameters that are not a PRESPARAMS.
std::vector<uint8_t> write_dialog_template(const DialogTemplate& t);

// The bytes one item takes in a written template, its children not counted: its DLGTITEM, its
// class name (none for a predefined class), its text, control data and presentation parameters.
// A template is the 14-byte header and the sum of this over its items.
size_t dialog_item_bytes(const DialogItem& item);
inline constexpr size_t kDialogTemplateHeaderBytes = 14;

// Control data for a frame item: a FRAMECDATA holding flCreateFlags, laid out as pm/pmwin.h declares
// it (cb is its size), no resource module or id.
std::vector<uint8_t> frame_ctl_data(ULONG flCreateFlags);

// The frame creation flags of a frame item's control data (a FRAMECDATA, see pmwin.h); nullopt when it does not hold one.
std::optional<ULONG> frame_flags_from_ctl_data(std::span<const uint8_t> ctl_data);

}  // namespace pm::res
