#!/usr/bin/python3
# Prints, as JSON, what the accessibility bus shows of GNOME Shell's IBus
# candidate popup: {"rows": [[label, text, [x, y, width, height]], ...],
# "previous": BUTTON, "next": BUTTON}, where a button is null while hidden,
# else {"sensitive": BOOL, "box": [x, y, width, height]}; or null while no
# candidate is shown. Run inside the session, whose accessibility bus it
# reads.
#   popup.py
import json

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def has(node, state):
    return node.get_state_set().contains(state)


def box(node):
    extents = node.get_extents(Atspi.CoordType.SCREEN)
    return [extents.x, extents.y, extents.width, extents.height]


def is_row(node):
    labels = children(node)
    return node.get_role() == Atspi.Role.PANEL and len(labels) == 2 and all(
        label.get_role() == Atspi.Role.LABEL for label in labels)


def is_buttons(node):
    buttons = children(node)
    return len(buttons) == 2 and all(button.get_role() == Atspi.Role.PUSH_BUTTON for button in buttons)


def candidate_area(node):
    """The panel whose children are the candidate rows and, last, the box of
    the two page buttons."""
    inside = children(node)
    if len(inside) >= 2 and is_buttons(inside[-1]) and all(is_row(row) for row in inside[:-1]):
        return inside
    for child in inside:
        found = candidate_area(child)
        if found is not None:
            return found
    return None


def button(node, shown):
    if not shown or not has(node, Atspi.StateType.SHOWING):
        return None
    return {"sensitive": has(node, Atspi.StateType.SENSITIVE), "box": box(node)}


def read():
    desktop = Atspi.get_desktop(0)
    for application in children(desktop):
        if application.get_name() != "gnome-shell":
            continue
        area = candidate_area(application)
        if area is None:
            return None
        rows = []
        for row in area[:-1]:
            if has(row, Atspi.StateType.SHOWING):
                label, text = children(row)
                rows.append([label.get_name(), text.get_name(), box(row)])
        if not rows:
            return None
        buttons = area[-1]
        shown = has(buttons, Atspi.StateType.SHOWING)
        previous, following = children(buttons)
        return {"rows": rows, "previous": button(previous, shown), "next": button(following, shown)}
    return None


def read_whole():
    """A read of the popup as it stands: the shell replaces the rows' objects
    as the page changes, and a read that meets one already gone reads the
    new page again."""
    for _ in range(10):
        try:
            return read()
        except GLib.Error:
            continue
    return read()


Atspi.init()
print(json.dumps(read_whole(), ensure_ascii=False))
