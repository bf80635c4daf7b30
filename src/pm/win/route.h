// Input routing as a pure decision: what becomes of one input event, given the facts of the
// world that bear on it. route_event (input.cpp) gathers the facts when the program fetches the
// event, asks route_input, and carries the answer out.
//
//  event          condition                                             route
//  -------------  ----------------------------------------------------  ----------------------------
//  any            no window to take it                                  drop
//  pointer move   any                                                   deliver
//  press/release  the target or an ancestor is disabled                 drop
//  release        otherwise                                             deliver
//  press          its top-level window is not active, and is not a      activate that window, then
//                 menu or the window list                               deliver
//  press          its top-level window is active, the focus lies        give the window the keyboard
//                 outside it                                            back, then deliver
//  press          otherwise                                             deliver
//  press          delivered, and a repeat of the last first press       as a double click
//                 (same button, same window, within SV_DBLCLKTIME and
//                 SV_CXDBLCLK x SV_CYDBLCLK)
//  key            the target or an ancestor is disabled                 drop
//  key            otherwise                                             deliver
//
// The target of a pointer event is the capture window, else the topmost visible window under the
// pointer; of a key, the focus window, else the active window. A disabled focus window's key
// goes to its nearest ancestor that takes input, inside the same top-level window (the dialog of
// an item disabled under the user's hands, say), so the keyboard does not go dead; inside a
// disabled top-level window nothing takes it.
#pragma once

#include <cstdint>

namespace pm {

struct RouteFacts {
    enum class Event : uint8_t { Move, Press, Release, Key };
    Event event = Event::Move;
    bool has_target = false;
    bool target_enabled = false;     // it and every ancestor are enabled
    bool top_level = false;          // the target lies inside a child of the desktop
    bool top_active = false;         // that window is the active one
    bool top_exempt = false;         // that window is a menu or the window list
    bool focus_in_top = false;       // the focus lies inside that window
    bool repeats_first_press = false;
};

enum class RouteAction : uint8_t { Drop, Deliver, ActivateThenDeliver, RefocusThenDeliver };

struct Route {
    RouteAction action = RouteAction::Drop;
    bool double_click = false;

    friend bool operator==(const Route&, const Route&) = default;
};

Route route_input(const RouteFacts& f);

}  // namespace pm
