// The clipboard of an anchor block while a program has it open, between WinOpenClipbrd and
// WinCloseClipbrd. Its one writer is clipboard.cpp.
#pragma once

#include <optional>
#include <string>

namespace pm {

struct ClipboardState {
    bool open = false;
    // What the program sees while it is open: the host's text, fetched at the first query, or what
    // the program emptied or set, in which case changed says it goes to the host at the close.
    bool fetched = false;
    bool changed = false;
    // The host's text is on its way (another program was asked for it): the viewer hears when
    // it is in.
    bool coming = false;
    std::optional<std::string> text;
};

}  // namespace pm
