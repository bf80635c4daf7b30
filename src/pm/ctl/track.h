// The state machine of frame tracking (moving and sizing a frame, WM_TRACKFRAME): a pure step
// per message of the track loop, which trackframe.cpp runs. The offset (dx, dy) is how far the
// pointer or the keys have moved from the start; after each step the frame takes the rectangle
// track_rect(start, edges, dx, dy, min, max) (framegeom.h), kept reachable when moving.
//
//  message              condition                                state afterwards
//  -------------------  ---------------------------------------  ---------------------------------------
//  pointer move         keyboard track, first move               pointer known; offset unchanged
//  pointer move         otherwise                                offset += the pointer's move; a keyboard
//                                                                size with no edge on an axis takes the
//                                                                edge the move points at
//  button 1 up          mouse track                              done, accepted
//  button down (any)    keyboard track                           done, accepted
//  Esc                  any                                      offset 0, done, not accepted
//  Enter                any                                      done, accepted
//  arrow key            keyboard size, no edge on its axis yet   that edge picked, offset unchanged
//  arrow key            otherwise                                offset += one key step (Ctrl: 1 pixel),
//                                                                held at the limits: a key never pushes
//                                                                past one, so the next key back moves at once
//  other button, key    any                                      unchanged (the track takes them)
//  any other message    any                                      unchanged; dispatched as usual
#pragma once

#include <cstdint>

#include <pm/pm.h>

#include "pm/base/geometry.h"

namespace pm::ctl {

// What stays fixed while a track runs.
struct TrackSetup {
    Rect start;               // the frame's rectangle when the track began
    Rect bound;               // where a moved frame must stay reachable
    Point min_size, max_size;
    int32_t keep = 8;         // how much of a moved frame stays inside bound
    int32_t key_cx = 8, key_cy = 8;  // the keyboard step
    bool keyboard = false;    // started by the keys (TF_SETPOINTERPOS)
    bool moving = false;      // a move (TF_MOVE), not a size
};

struct TrackState {
    ULONG edges = 0;          // TF_LEFT | TF_RIGHT | TF_TOP | TF_BOTTOM that follow
    int32_t dx = 0, dy = 0;
    Point last;               // where the pointer was, desktop coordinates
    bool have_pointer = false;
    bool done = false;
    bool accepted = true;
};

struct TrackEvent {
    enum class Kind : uint8_t { PointerMove, Button1Up, ButtonDown, OtherButton, Key, Other };
    Kind kind = Kind::Other;
    Point pos;                // PointerMove: desktop coordinates
    USHORT vk = 0;            // Key: the virtual key of a key-down (0 for any other key message)
    bool ctrl = false;        // Key: Ctrl held
};

struct TrackStep {
    TrackState state;
    Rect rect;                // where the frame goes
    bool dispatch = false;    // not the track's message: dispatch it
};

TrackStep track_frame(const TrackSetup& setup, const TrackState& state, const TrackEvent& ev);

}  // namespace pm::ctl
