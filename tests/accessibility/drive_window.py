"""Drives the running tool through the accessibility bus, as an automation
client would: it finds every control by its role and name, presses buttons
by their accessible action and types with real key events.

    drive_window.py --wait-bus   exit 0 once the accessibility bus answers,
                                 77 (skip) with the reason when it does not
    drive_window.py              the session on the simulated bench

Every wait is for a condition, with a bound; the polling between looks is
never the verdict.
"""
import glob
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

SCRATCH = os.environ.get("TAVRO_A11Y_SCRATCH", "")
STEP = 0.05


class Failure(Exception):
    pass


def log(text):
    print(f"[{time.monotonic() - START:7.2f}s] {text}", flush=True)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, predicate, timeout, state=None):
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        pump()
        try:
            value = predicate()
            if value:
                return value
        except GLib.Error as error:  # an object gone between two looks
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            if state is not None:
                detail += f"; found {state()}"
            raise Failure(f"timed out after {timeout} s waiting for {what}{detail}")
        time.sleep(STEP)


def wait_bus():
    """The accessibility bus's address from the session bus, then the
    registry's desktop on it."""
    start = time.monotonic()
    reason = None
    while time.monotonic() - start < 20:
        try:
            session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
            reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                      None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 2000, None)
            address = reply.unpack()[0]
            bus = Gio.DBusConnection.new_for_address_sync(
                address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
                None, None)
            bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                          "org.a11y.atspi.Accessible", "GetChildren", None, None,
                          Gio.DBusCallFlags.NONE, 2000, None)
            return 0
        except GLib.Error as error:
            reason = error.message
        time.sleep(0.2)
    print(f"SKIP: the accessibility bus did not come up in 20 s: {reason}", flush=True)
    return 77


# --- the tree ---------------------------------------------------------------

def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except GLib.Error:
        return []


def has_state(node, state):
    """Read afresh: Qt's bridge announces no change of a field's read-only
    state, so the client library's copy may be stale. (A field reads as
    editable text whether or not it is locked; READ_ONLY tells.)"""
    node.clear_cache()
    return node.getState().contains(state)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def label_of(node):
    """The text of the label tied to `node` (how a combo box is named)."""
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets() > 0:
            return relation.getTarget(0).name
    return None


class Tree:
    """Every control under the window, read once: the window answers
    slowly while its monitor runs, and a control's object stays valid
    whatever its name or page becomes."""

    def __init__(self, root):
        self.nodes = []  # (node, role, name as read, label)
        self._walk(root, 0)

    def _walk(self, node, depth):
        for child in children(node):
            if child is None:
                continue
            role = child.getRole()
            label = label_of(child) if role == pyatspi.ROLE_COMBO_BOX else None
            self.nodes.append((child, role, child.name, label))
            # A combo box's list (99 ports) is read only when asked.
            if role != pyatspi.ROLE_COMBO_BOX and depth < 25:
                self._walk(child, depth + 1)

    def all(self, role, name=None, only_showing=True):
        return [node for node, r, n, label in self.nodes
                if r == role and (name is None or name in (n, label))
                and (not only_showing or showing(node))]

    def one(self, role, name, timeout=20):
        def look():
            found = self.all(role, name)
            return found[0] if len(found) == 1 else None
        return wait_for(f'one showing {getattr(role, "value_nick", role)} "{name}"', look, timeout)


def the_app():
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app is not None and app.name == "TAVRO":
            return app
    return None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def number_in(node):
    try:
        return float(text_of(node))
    except ValueError:
        return None


# --- actions and input --------------------------------------------------------

def press(button):
    action = button.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if "press" not in names:
        raise Failure(f'"{button.name}" has no press action: {names}')
    log(f'press "{button.name}"')
    action.doAction(names.index("press"))


def click(node):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + w // 2, y + h // 2, "b1c")


def key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def type_into(field, text):
    """Clicks the field, clears it and types `text` key by key."""
    click(field)
    wait_for(f'focus in "{field.name}"', lambda: field.getState().contains(pyatspi.STATE_FOCUSED), 10)
    key(0xFF57)  # End
    for _ in range(len(text_of(field)) + 2):
        key(0xFF08)  # BackSpace
    wait_for(f'"{field.name}" empty', lambda: text_of(field) == "", 10)
    for ch in text:
        key(ord(ch))
    wait_for(f'"{field.name}" reads {text!r}', lambda: text_of(field) == text, 10)
    log(f'typed {text!r} into "{field.name}"')


def pick_next(choice, steps, expected):
    """Down in the choice's box, as the operator picks the next items."""
    click(choice)
    wait_for(f'focus in "{choice.name}"', lambda: focused_within(choice), 10)
    for _ in range(steps):
        key(0xFF54)  # Down
    wait_for(f'"{choice.name}" shows {expected}', lambda: choice_text(choice) == expected, 10)
    log(f'picked {expected} in "{label_of(choice)}"')


def focused_within(node):
    if node.getState().contains(pyatspi.STATE_FOCUSED):
        return True
    return any(focused_within(c) for c in children(node))


def choice_text(choice):
    for part in children(choice):
        if part.getRole() == pyatspi.ROLE_TEXT:
            return text_of(part)
    return None


# --- the session --------------------------------------------------------------

def session():
    names_seen = []

    def on_name(event):
        names_seen.append(event.source.name if event.source is not None else None)

    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    log_additions = []

    def on_insert(event):
        if event.source is not None and event.source.name == "Log":
            log_additions.append(event.any_data)

    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    focus_moves = []

    def on_focus(event):
        if event.detail1 and event.source is not None:
            focus_moves.append((event.source.getRole(), event.source.name))

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")

    try:
        app = wait_for('the tool on the accessibility bus', the_app, 60)
    except Failure:
        names = [a.name for a in children(pyatspi.Registry.getDesktop(0)) if a is not None]
        raise Failure(f"the tool is not on the accessibility bus; there are {names}")
    def main_window():
        for candidate in children(app):
            tree = Tree(candidate)
            if tree.all(pyatspi.ROLE_PUSH_BUTTON, "Modbus"):
                return candidate, tree
        return None
    window, tree = wait_for('the main window with "Modbus"', main_window, 60)
    log(f'window "{window.name}": {len(tree.nodes)} accessible objects')

    # Pages are tabs; the Parameter page shows.
    tabs = [node.name for node in tree.all(pyatspi.ROLE_PAGE_TAB)]
    if tabs[:2] != ["Parameter", "Chart"]:
        raise Failure(f"page tabs: {tabs}")

    # Connect on the simulated bench: "Modbus" becomes "Stop", "Sync"
    # "Stop Sync"; the names follow, announced.
    modbus = tree.one(pyatspi.ROLE_PUSH_BUTTON, "Modbus")
    sync = tree.one(pyatspi.ROLE_PUSH_BUTTON, "Sync")
    press(modbus)
    wait_for('"Modbus" named "Stop"', lambda: modbus.name == "Stop", 30)
    wait_for('"Sync" named "Stop Sync"', lambda: sync.name == "Stop Sync", 30)
    wait_for('a name-change event for "Stop"', lambda: "Stop" in names_seen, 10)

    # The live values by their labels.
    live = {}
    for label in ("Distance", "Distance Current", "Max Level", "Min Level"):
        field = tree.one(pyatspi.ROLE_TEXT, label)
        live[label] = wait_for(f'a reading in "{label}"', lambda f=field: number_in(f) is not None and text_of(f), 30)
    log(f"live values: {live}")

    # Stop the monitor, change "Max Level", "Sync" writes it and the next
    # pass reads it back from the transmitter, in the display's format.
    press(sync)
    wait_for('"Stop Sync" named "Sync"', lambda: sync.name == "Sync", 30)
    max_level = tree.one(pyatspi.ROLE_TEXT, "Max Level")
    wait_for('"Max Level" unlocked', lambda: not has_state(max_level, pyatspi.STATE_READ_ONLY), 10)
    new_value = 250 if number_in(max_level) != 250 else 260
    type_into(max_level, str(new_value))
    press(sync)
    wait_for('"Sync" named "Stop Sync"', lambda: sync.name == "Stop Sync", 30)
    wait_for(f'"Max Level" read back as {new_value:.2f}',
             lambda: text_of(max_level) == f"{new_value:.2f}" and
             has_state(max_level, pyatspi.STATE_READ_ONLY), 30,
             lambda: (text_of(max_level), has_state(max_level, pyatspi.STATE_READ_ONLY), sync.name))
    log(f'"Max Level" reads {text_of(max_level)} from the transmitter')

    # The QC test: the stage on COM2, the meter on COM3, the plan, "Verify".
    press(sync)
    wait_for('"Stop Sync" named "Sync"', lambda: sync.name == "Sync", 30)
    press(tree.one(pyatspi.ROLE_PAGE_TAB, "Chart"))
    verify = tree.one(pyatspi.ROLE_PUSH_BUTTON, "Verify", 10)
    pick_next(tree.one(pyatspi.ROLE_COMBO_BOX, "Motor Port"), 1, "COM2")
    pick_next(tree.one(pyatspi.ROLE_COMBO_BOX, "HP Port"), 2, "COM3")
    initial = tree.one(pyatspi.ROLE_PUSH_BUTTON, "Initial")
    press(tree.one(pyatspi.ROLE_PUSH_BUTTON, "Connect"))
    wait_for('the stage connected ("Initial" enabled)',
             lambda: initial.getState().contains(pyatspi.STATE_ENABLED), 30)
    for label, value in (("Start Position", "1000"), ("End Position", "2000"), ("Interval", "1000"),
                         ("Tolerance", "5"), ("Delay Time", "100"), ("工單號碼", "A11Y-1")):
        # "Interval" and "Delay Time" are the pulse calibration's too: the
        # QC section's come after them.
        type_into(tree.all(pyatspi.ROLE_TEXT, label)[-1], value)
    press(verify)
    result = tree.one(pyatspi.ROLE_TEXT, "Test Result")
    verdict = wait_for('"Test Result" PASS or FAIL',
                       lambda: text_of(result) in ("PASS", "FAIL") and text_of(result), 120)
    wait_for('"Verify" named "Verify" again', lambda: verify.name == "Verify", 60)
    reports = wait_for("the report in VERIFY_EXCEL/",
                       lambda: glob.glob(os.path.join(SCRATCH, "bin", "VERIFY_EXCEL", "A11Y-1-*.xls")), 30)
    log(f"QC test {verdict}, report {os.path.basename(reports[0])}")
    # The log's additions were announced as they came.
    wait_for("the QC test's lines announced by the log",
             lambda: any("QC Verify Test" in str(added) for added in log_additions), 10)
    log(f"{len(log_additions)} additions to the log announced")

    # The keyboard alone: Tab from the work order's field on round the
    # window to the "Parameter" tab, Space shows its page.
    parameter_tab = tree.one(pyatspi.ROLE_PAGE_TAB, "Parameter")
    path = []
    for _ in range(80):
        moves = len(focus_moves)
        key(0xFF09)  # Tab
        wait_for("the focus to move on Tab", lambda: len(focus_moves) > moves, 10)
        path.append(focus_moves[-1][1])
        if focus_moves[-1] == (pyatspi.ROLE_PAGE_TAB, "Parameter"):
            break
    else:
        raise Failure(f'Tab never reached the "Parameter" tab: {path}')
    log(f"Tab: {' > '.join(path)}")
    key(0x20)  # Space
    wait_for('the "Parameter" tab selected and its page shown',
             lambda: has_state(parameter_tab, pyatspi.STATE_SELECTED) and
             has_state(max_level, pyatspi.STATE_SHOWING), 10)
    log('Space on the "Parameter" tab showed its page')


def windows_shown():
    """The tool's windows and the texts they show (a message box that
    stopped the session names itself here)."""
    app = the_app()
    if app is None:
        return "the tool is gone"
    shown = []
    for window in children(app):
        texts = [node.name for node, role, name, label in Tree(window).nodes
                 if role in (pyatspi.ROLE_LABEL, pyatspi.ROLE_PUSH_BUTTON) and name]
        shown.append(f'"{window.name}": {texts[:12]}')
    return "; ".join(shown)


def main():
    if "--wait-bus" in sys.argv:
        return wait_bus()
    try:
        session()
    except Failure as failure:
        print(f"FAIL: {failure}", flush=True)
        print(f"windows of the tool: {windows_shown()}", flush=True)
        return 1
    log("PASS")
    return 0


START = time.monotonic()
if __name__ == "__main__":
    sys.exit(main())
