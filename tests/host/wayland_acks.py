"""Reads a Wayland client's protocol log (WAYLAND_DEBUG=client): for each ack_configure of a
toplevel configure with a size, the buffer attached at that surface's next commit, which is the
commit the compositor takes for the answer to it.

    wayland_acks.py LOG WIDTH HEIGHT

Prints "ok N" when every sized configure was answered by a buffer of its size (N of them of a
size other than WIDTH x HEIGHT, the window's first), "none yet" when no such configure was
answered, or the first that was answered with another size. A test's helper.
"""
import re
import sys

log, first_w, first_h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
surface_of, toplevel_xdg, buffers, attached, sizes, configures, acked = {}, {}, {}, {}, {}, {}, {}
answered = 0
for line in open(log, errors="replace"):
    if " -> " in line:  # a request of ours
        if m := re.search(r"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)", line):
            surface_of[m[1]] = m[2]
        elif m := re.search(r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", line):
            toplevel_xdg[m[2]] = m[1]
        elif m := re.search(r"create_buffer\(new id wl_buffer@(\d+), -?\d+, (\d+), (\d+),", line):
            buffers[m[1]] = (int(m[2]), int(m[3]))
        elif m := re.search(r"wl_surface@(\d+)\.attach\(wl_buffer@(\d+)", line):
            attached[m[1]] = m[2]
        elif m := re.search(r"wl_surface@(\d+)\.attach\(nil", line):
            attached.pop(m[1], None)
        elif m := re.search(r"xdg_surface@(\d+)\.ack_configure\((\d+)\)", line):
            acked[surface_of.get(m[1])] = configures.get(m[1], {}).get(m[2])
        elif m := re.search(r"wl_surface@(\d+)\.commit\(\)", line):
            want = acked.pop(m[1], None)
            if want and want[0] > 0 and want[1] > 0:
                have = buffers.get(attached.get(m[1]))
                if have != want:
                    print(f"a configure of {want[0]}x{want[1]} answered by a commit of a buffer of {have}: {line.strip()}")
                    sys.exit(0)
                if want != (first_w, first_h):
                    answered += 1
    else:  # an event from the compositor
        if m := re.search(r"xdg_toplevel@(\d+)\.configure\((-?\d+), (-?\d+),", line):
            sizes[toplevel_xdg.get(m[1])] = (int(m[2]), int(m[3]))
        elif m := re.search(r"xdg_surface@(\d+)\.configure\((\d+)\)", line):
            configures.setdefault(m[1], {})[m[2]] = sizes.pop(m[1], None)
print(f"ok {answered}" if answered else "none yet")
