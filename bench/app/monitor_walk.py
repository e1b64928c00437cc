"""The walk and the processor figure of monitor_walk_bench.sh: walks the
tool's window through the accessibility bus with the link idle, starts the
live monitor with "Modbus", walks again while it runs, then leaves it alone
and measures the tool's processor time.

    monitor_walk.py <pid of the tool>
"""
import glob
import os
import statistics
import sys
import time

sys.path.insert(0, os.environ["TAVRO_A11Y_HERE"])
import drive_window as dw  # noqa: E402
from drive_window import Atspi, pyatspi  # noqa: E402

WALKS = 3
QUIET_SECONDS = 40
WALK_RATIO_GOAL = 2.0
CPU_GOAL = 0.005


def walk(window):
    """Every object under the window: its role, name, states and children,
    each asked of the tool (nothing from the client's cache)."""
    asked = 0
    stack = [window]
    while stack:
        node = stack.pop()
        node.getRole()
        node.name
        node.getState()
        asked += 3
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            asked += 1
            if child is not None and child.getRole() != pyatspi.ROLE_COMBO_BOX:
                stack.append(child)
    return asked


def timed_walks(window, what):
    times = []
    for _ in range(WALKS):
        start = time.monotonic()
        asked = walk(window)
        times.append(time.monotonic() - start)
    dw.log(f"{what}: {asked} requests a walk, walks {', '.join(f'{t:.2f}' for t in times)} s")
    return statistics.median(times)


def cpu_seconds(pid):
    """Time on a processor of every thread of `pid`, to the nanosecond."""
    total = 0
    for stat in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(stat) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended between the listing and the read
    return total / 1e9


def main():
    pid = int(sys.argv[1])
    app = dw.wait_for("the tool on the accessibility bus", dw.the_app, 60)
    app.set_cache_mask(Atspi.Cache.NONE)

    def main_window():
        for candidate in dw.children(app):
            tree = dw.Tree(candidate)
            if tree.all(pyatspi.ROLE_PUSH_BUTTON, "Modbus"):
                return candidate, tree
        return None

    window, tree = dw.wait_for('the main window with "Modbus"', main_window, 60)
    idle = timed_walks(window, "link idle")

    modbus = tree.one(pyatspi.ROLE_PUSH_BUTTON, "Modbus")
    sync = tree.one(pyatspi.ROLE_PUSH_BUTTON, "Sync")
    dw.press(modbus)
    dw.wait_for('"Sync" named "Stop Sync"', lambda: sync.name == "Stop Sync", 30)
    time.sleep(3)  # the first pass shown
    monitoring = timed_walks(window, "monitoring")

    # Untouched: the bus carries nothing while the tool monitors.
    before, start = cpu_seconds(pid), time.monotonic()
    time.sleep(QUIET_SECONDS)
    share = (cpu_seconds(pid) - before) / (time.monotonic() - start)
    if sync.name != "Stop Sync":
        raise dw.Failure(f'the monitor stopped: "Sync" reads "{sync.name}"')

    ratio = monitoring / idle
    walk_met = ratio <= WALK_RATIO_GOAL
    cpu_met = share < CPU_GOAL
    replies = "each byte on its own" if os.environ.get("TAVRO_WALK_PACED") else "each reply in one piece"
    print(f"The window while the live monitor runs (tool alone, tavro-sim as the transmitter, {replies})")
    print(f"  walk, link idle        {idle:8.2f} s (median of {WALKS})")
    print(f"  walk, monitoring       {monitoring:8.2f} s (median of {WALKS})")
    print(f"  ratio                  {ratio:8.2f}   (goal <= {WALK_RATIO_GOAL:.0f}: {'met' if walk_met else 'missed'})")
    print(f"  processor, monitoring  {100 * share:8.2f} % of one core over {QUIET_SECONDS} s"
          f" (goal < {100 * CPU_GOAL:.1f} %: {'met' if cpu_met else 'missed'})")
    return 0 if walk_met and cpu_met else 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except dw.Failure as failure:
        print(f"FAIL: {failure}", flush=True)
        sys.exit(2)
