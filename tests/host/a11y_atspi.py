"""HueSampler as a screen reader finds it: its tree on the accessibility bus, read and driven with
pyatspi (python3-pyatspi) as Orca would. Run by a11y_atspi.sh inside a private D-Bus session,
accessibility bus and X server, with the program already started.

    a11y_atspi.py APP_NAME MODE        MODE: windows (a native window per frame) or desktop

Every wait is a bounded wait for an event or a condition; the first failure ends the run with
status 1 and says what was expected.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP = sys.argv[1]
MODE = sys.argv[2] if len(sys.argv) > 2 else "windows"
BUTTONS = ["Shrink window", "Grow window", "Less red", "More red", "Less green", "More green",
           "Less blue", "More blue", "About HueSampler"]
WAIT = 15  # seconds: far beyond what any step takes

events = []


def fail(what):
    print("FAIL: " + what, file=sys.stderr)
    sys.exit(1)


def pump(pred, what, seconds=WAIT):
    """Runs the event loop until pred() holds; fails after `seconds`."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        value = pred()
        if value:
            return value
        if time.monotonic() > deadline:
            fail("no " + what + " within %d s" % seconds)
        time.sleep(0.01)


def fresh(obj):
    try:
        obj.clear_cache()
    except AttributeError:
        pass
    return obj


def states(obj):
    return {pyatspi.stateToString(s) for s in fresh(obj).getState().getStates()}


def walk(obj):
    yield obj
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(root, role, name):
    for o in walk(fresh(root)):
        if o.getRoleName() == role and o.name == name:
            return o
    return None


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == APP and a.childCount > 0:
            return a
    return None


def extents(obj):
    e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def on_event(event):
    try:
        name = event.source.name
        role = event.source.getRoleName()
    except Exception:  # the source may have gone already (a destroyed window)
        name, role = None, None
    events.append((event.type, role, name, event.detail1, event.any_data))


def saw(kind, role=None, name=None, detail1=None, any_data=None):
    def match():
        for e in events:
            if (e[0] == kind and (role is None or e[1] == role) and (name is None or e[2] == name)
                    and (detail1 is None or e[3] == detail1) and (any_data is None or e[4] == any_data)):
                return e
        return None
    return match


def native_geometry(title):
    """The place and size of the program's native window with that title, from the X server."""
    wid = subprocess.run(["xdotool", "search", "--name", "^" + title + "$"], capture_output=True,
                         text=True).stdout.split()
    if not wid:
        fail("no native window named " + title)
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid[0]], capture_output=True,
                         text=True).stdout
    g = dict(line.split("=", 1) for line in out.split())
    return wid[0], (int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"]))


for kind in ["object:property-change:accessible-name", "object:state-changed:focused",
             "object:state-changed:enabled", "focus:", "window:create", "window:destroy",
             "window:activate", "object:children-changed"]:
    pyatspi.Registry.registerEventListener(on_event, kind)

root = pump(app, "application named " + APP + " on the desktop")

# ---- nine named push buttons, the status bar, extents on the native window's pixels ----
frame = pump(lambda: find(root, "frame", "HueSampler"), "frame")
pushed = [o.name for o in walk(root) if o.getRoleName() == "push button"]
if pushed != BUTTONS:
    fail("push buttons %r, expected %r" % (pushed, BUTTONS))
for name in BUTTONS:
    b = find(root, "push button", name)
    want = {"enabled", "sensitive", "focusable", "showing", "visible"}
    if not want <= states(b):
        fail("%s has states %r, lacks %r" % (name, sorted(states(b)), sorted(want - states(b))))
    action = b.queryAction()
    if action.nActions != 1 or action.getName(0) != "click":
        fail(name + " does not offer the action click")
status = find(root, "status bar", "Red: 204 Green: 204 Blue: 204")
if status is None:
    fail("no status bar named by its text")
if status.queryText().getText(0, -1) != "Red: 204 Green: 204 Blue: 204":
    fail("the status bar's text is %r" % status.queryText().getText(0, -1))

if MODE == "windows":
    # The frame is a native window of its own, exactly where the tree says.
    wid, native = native_geometry("HueSampler")
    if extents(frame) != native:
        fail("the frame's extents %r are not its native window's %r" % (extents(frame), native))
else:
    # The whole desktop is one native window, named after the program; the frame lies inside it
    # at its place on the desktop.
    wid, native = native_geometry(APP)
for name in BUTTONS:
    x, y, w, h = extents(find(root, "push button", name))
    if not (native[0] <= x and x + w <= native[0] + native[2] and native[1] <= y and y + h <= native[1] + native[3]):
        fail("%s lies outside its frame's native window" % name)

# The pixels there are the button's: the real pointer pressed at the middle of "More red"'s
# extents steps the red.
x, y, w, h = extents(find(root, "push button", "More red"))
subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
pump(saw("object:property-change:accessible-name", "status bar", "Red: 205 Green: 204 Blue: 204"),
     "name change of the status bar after a real click at the extents of More red")

# ---- "click" on More red: the status bar's name changes, and the event says so ----
if not find(root, "push button", "More red").queryAction().doAction(0):
    fail("doAction(click) on More red answered false")
pump(saw("object:property-change:accessible-name", "status bar", "Red: 206 Green: 204 Blue: 204"),
     "name change of the status bar after click on More red")
if find(root, "status bar", "Red: 206 Green: 204 Blue: 204") is None:
    fail("the status bar is not named Red: 206 Green: 204 Blue: 204")

# ---- Tab moves the focus, and a focus event comes ----
before = [e for e in events if e[0] == "object:state-changed:focused" and e[3] == 1]
subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=True)
subprocess.run(["xdotool", "key", "--window", wid, "Tab"], check=True)


def moved_focus():
    now = [e for e in events if e[0] == "object:state-changed:focused" and e[3] == 1]
    return len(now) > len(before) and now[-1][1] == "push button" and now[-1]


focused = pump(moved_focus, "focus event after Tab")
if "focused" not in states(find(root, "push button", focused[2])):
    fail("%s heard as focused but is not" % focused[2])

# ---- About: a dialog object with its default OK; OK closes it with a window event ----
if not find(root, "push button", "About HueSampler").queryAction().doAction(0):
    fail("doAction(click) on About HueSampler answered false")
pump(saw("window:create", "dialog", "About HueSampler"), "window:create of the About dialog")
dialog = find(root, "dialog", "About HueSampler")
ok = find(dialog, "push button", "OK")
if ok is None:
    fail("the About dialog has no OK push button")
if not {"is default", "enabled", "showing"} <= states(ok):
    fail("OK has states %r" % sorted(states(ok)))
# While the dialog runs its owner is disabled: a click on its buttons does nothing.
more = find(root, "push button", "More red")
if "enabled" in states(more):
    fail("More red is enabled while the About dialog runs")
if more.queryAction().doAction(0):
    fail("doAction(click) on a disabled button answered true")
if not ok.queryAction().doAction(0):
    fail("doAction(click) on OK answered false")
pump(saw("window:destroy"), "window:destroy of the About dialog")
pump(lambda: find(root, "dialog", "About HueSampler") is None, "About dialog gone from the tree")
pump(lambda: "enabled" in states(find(root, "push button", "More red")), "More red enabled again")
if find(root, "status bar", "Red: 206 Green: 204 Blue: 204") is None:
    fail("the disabled button's click changed the colour")
print("ok")
