// A message spy: called as each window procedure is entered, with the message and how it came,
// as a send-message hook would be. Tests record message sequences through it.
#pragma once

#include <cstdint>
#include <functional>

#include <pm/pmdef.h>

namespace pm {

// How a message reached its window procedure.
enum class Delivery : uint8_t {
    Sent,     // WinSendMsg, or sent by the window manager itself
    Posted,   // fetched from the queue and dispatched (WinDispatchMsg)
    Default,  // sent by default processing (WinDefWindowProc and its kin)
};

struct SpiedMessage {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    Delivery how;
};

using MessageSpy = std::function<void(const SpiedMessage&)>;

}  // namespace pm
