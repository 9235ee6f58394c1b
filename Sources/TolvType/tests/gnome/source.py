#!/usr/bin/python3
# Prints, as JSON, how the desktop shows the IBus input source ENGINE:
# {"engine": its description as IBus gives it to GNOME and ibus-setup (or
# null; "language_name" names its language as the shell does),
# "preferences": the command line GNOME's Settings runs for its
# Preferences (null without one), "names": the texts of the shell's labels
# that name it, "indicator": the texts of the top bar's input-source labels
# that show}. Run inside the session, whose buses it reads.
#   source.py ENGINE
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("IBus", "1.0")
from gi.repository import Atspi, Gio, GLib, IBus  # noqa: E402


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def labels(node, found):
    """Every label below node, with whether it shows. The shell adds and
    drops actors while the tree is walked: a node gone by the time it is
    asked holds no label that shows."""
    try:
        if node.get_role() == Atspi.Role.LABEL:
            found.append((node.get_name(), node.get_state_set().contains(Atspi.StateType.SHOWING), node))
        below = children(node)
    except GLib.Error:
        return found
    for child in below:
        if child is not None:
            labels(child, found)
    return found


def described(engine):
    IBus.init()
    bus = IBus.Bus()
    if not bus.is_connected():
        return None
    found = bus.get_engines_by_names([engine]) or []
    if not found:
        return None
    desc = found[0]
    return {"language": desc.get_language(), "setup": desc.get_setup(), "icon": desc.get_icon(),
            "symbol": desc.get_symbol(), "longname": desc.get_longname(), "description": desc.get_description(),
            "language_name": IBus.get_language_name(desc.get_language())}


def preferences(engine):
    # GNOME's Settings looks for the desktop file named after the engine.
    info = Gio.DesktopAppInfo.new("ibus-setup-%s.desktop" % engine.split(":")[0])
    return info.get_commandline() if info is not None else None


def shell_labels():
    Atspi.init()
    desktop = Atspi.get_desktop(0)
    for application in children(desktop):
        if application.get_name() == "gnome-shell":
            return labels(application, [])
    return []


def in_top_bar(node):
    """Whether a label lies in the shell's top bar (a panel at the top of the
    screen, a bar's height high)."""
    try:
        extents = node.get_extents(Atspi.CoordType.SCREEN)
    except GLib.Error:
        return False
    return extents.y < 40 and extents.height > 0


def main():
    engine = sys.argv[1]
    found = shell_labels()
    print(json.dumps({
        "engine": described(engine),
        "preferences": preferences(engine),
        "names": sorted({name for name, _, _ in found if "TolvType" in name}),
        "indicator": [name for name, shows, node in found if shows and name and in_top_bar(node)],
    }, ensure_ascii=False))


main()
