// The test-support view of the calling thread's world.
#include "pm/win/testing.h"

#include "pm/win/system.h"

namespace pm::testing {

namespace {

System& world() { return *System::current(); }

}  // namespace

bool has_world() { return System::current() != nullptr; }
void end_world() { terminate_current(); }
Host& host() { return world().host(); }
HostClient& client() { return world(); }
size_t window_count() { return world().window_count(); }
Point pointer_position() { return world().input().pointer_pos; }
void set_message_spy(MessageSpy spy) { world().set_spy(std::move(spy)); }

}  // namespace pm::testing
