"""Reads and drives xscreensaver-settings through the accessibility bus, as a screen reader would:
run beside it in its D-Bus session. Prints one JSON line after each step and waits for a line on
stdin before the next (each line starts "probe: ", as the accessibility bus's daemons, started in
the same session, write to the same output):
  1. {"hacks": [names in the list]}, after choosing NAME in the list (which starts its preview);
  2. {"settings": [labels of its settings dialog], "checked": [ticked boxes]}, the dialog then
     cancelled.

usage: settings_probe.py NAME"""

import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

NAME = sys.argv[1]


def nodes(node):
    """Every accessible under `node`, depth first, as (role, name, accessible)."""
    found = []
    stack = [node]
    while stack:
        n = stack.pop()
        try:
            found.append((n.get_role_name(), n.get_name(), n))
            stack.extend(c for c in (n.get_child_at_index(i) for i in reversed(range(n.get_child_count()))) if c)
        except gi.repository.GLib.Error:  # one that went away while we looked
            continue
    return found


def chosen(accessible):
    return accessible.get_state_set().contains(Atspi.StateType.SELECTED)


def settings_program(seconds):
    desktop = Atspi.get_desktop(0)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == "xscreensaver-settings":
                # Up once its list is filled and it has chosen the hack it starts with, which
                # would otherwise undo a choice made before.
                if any(role == "table cell" and chosen(n) for role, _, n in nodes(app)):
                    return app
        time.sleep(0.2)
    raise SystemExit("xscreensaver-settings did not come up on the accessibility bus")


def wait_for(app, role, name, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = [n for r, label, n in nodes(app) if r == role and label == name]
        if found:
            return found[0]
        time.sleep(0.2)
    raise SystemExit(f"no {role} {name!r} in xscreensaver-settings")


def press(button):
    actions = button.get_action_iface()
    names = [actions.get_action_name(i) for i in range(actions.get_n_actions())]
    actions.do_action(names.index("click"))


def report(**values):
    print("probe:", json.dumps(values), flush=True)
    sys.stdin.readline()


app = settings_program(60)
hacks = [label for role, label, _ in nodes(app) if role == "table cell" and label]
if NAME in hacks:
    cell = wait_for(app, "table cell", NAME)
    table = cell.get_parent()
    row = Atspi.Table.get_row_at_index(table, cell.get_index_in_parent())
    # Choosing starts the preview; a row chosen already is chosen anew from its neighbour.
    if chosen(cell):
        Atspi.Table.add_row_selection(table, row + 1 if row + 1 < Atspi.Table.get_n_rows(table) else row - 1)
        time.sleep(0.5)
    Atspi.Table.add_row_selection(table, row)
report(hacks=hacks)

press(wait_for(app, "push button", "Settings..."))
dialog = wait_for(app, "dialog", f"XScreenSaver: {NAME} Settings")
inside = nodes(dialog)
labels = [label for role, label, _ in inside if role in ("label", "check box") and label]
checked = [label for role, label, n in inside
           if role == "check box" and n.get_state_set().contains(Atspi.StateType.CHECKED)]
press([n for role, label, n in inside if role == "push button" and label == "Cancel"][0])
report(settings=labels, checked=checked)
