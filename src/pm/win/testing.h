// What tests, benchmarks and fuzzers may see and do of the window system beyond the PM
// interface: the one header they include for it. Everything acts on the calling thread's world
// (made with pm::initialize, pm/init.h) and must be called while it lives.
#pragma once

#include <cstddef>

#include "pm/base/geometry.h"
#include "pm/host/host.h"
#include "pm/win/limits.h"
#include "pm/win/message_spy.h"

namespace pm::testing {

// True when the calling thread has a world; end_world destroys it as WinTerminate does.
bool has_world();
void end_world();

// The world's host, and the world as its host sees it (input, presents, resizes, close
// requests), for a test that plays the host.
Host& host();
HostClient& client();

// Live windows, the desktop and the object window among them.
size_t window_count();
// Where the pointer last was, in desktop coordinates.
Point pointer_position();

// Calls spy as each window procedure is entered (message_spy.h); an empty spy removes it.
void set_message_spy(MessageSpy spy);

}  // namespace pm::testing
