// Input routing's decision (route.h), row by row of its table.
#include <gtest/gtest.h>

#include "pm/win/route.h"

namespace pm {
namespace {

using Event = RouteFacts::Event;
using Action = RouteAction;

// The facts of one row: e event, t has a target, en enabled, tl in a top-level window, ta that
// window active, ex it is exempt, fi the focus inside it, rp repeats the last first press.
RouteFacts facts(Event e, bool t, bool en, bool tl = false, bool ta = false, bool ex = false, bool fi = false,
                 bool rp = false) {
    return {e, t, en, tl, ta, ex, fi, rp};
}

TEST(RouteInput, EachRowOfTheTable) {
    struct Row {
        const char* what;
        RouteFacts f;
        Route want;
    } rows[] = {
        {"no target", facts(Event::Press, false, true), {Action::Drop, false}},
        {"no target for a key", facts(Event::Key, false, true), {Action::Drop, false}},
        {"move to a disabled window", facts(Event::Move, true, false), {Action::Deliver, false}},
        {"press on a disabled window", facts(Event::Press, true, false, true), {Action::Drop, false}},
        {"release on a disabled window", facts(Event::Release, true, false), {Action::Drop, false}},
        {"release", facts(Event::Release, true, true, true), {Action::Deliver, false}},
        {"press in an inactive frame", facts(Event::Press, true, true, true, false), {Action::ActivateThenDeliver, false}},
        {"press in a menu", facts(Event::Press, true, true, true, false, true), {Action::Deliver, false}},
        {"press in the active frame without the keyboard", facts(Event::Press, true, true, true, true, false, false),
         {Action::RefocusThenDeliver, false}},
        {"press in the active frame with the keyboard", facts(Event::Press, true, true, true, true, false, true),
         {Action::Deliver, false}},
        {"press on the desktop", facts(Event::Press, true, true, false, false, false, false), {Action::Deliver, false}},
        {"second press", facts(Event::Press, true, true, true, true, false, true, true), {Action::Deliver, true}},
        {"second press that activates", facts(Event::Press, true, true, true, false, false, false, true),
         {Action::ActivateThenDeliver, true}},
        {"a release never double-clicks", facts(Event::Release, true, true, true, true, false, true, true),
         {Action::Deliver, false}},
        {"key to a disabled window", facts(Event::Key, true, false), {Action::Drop, false}},
        {"key", facts(Event::Key, true, true), {Action::Deliver, false}},
    };
    for (const Row& r : rows) EXPECT_EQ(route_input(r.f), r.want) << r.what;
}

}  // namespace
}  // namespace pm
