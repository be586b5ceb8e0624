#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""Prints what a Linux screen reader reads of a running program through AT-SPI.

Usage: atspi_tree.py APP_NAME WINDOW_TITLE

Waits up to 20 s for the program APP_NAME to show a window titled
WINDOW_TITLE, then prints one line for each object that is showing in it,
depth first: "role|name|state,state,..." with the states a reader announces
(checked, focused, focusable, enabled), and "|description" where the object
has one, which a reader speaks after the name when the object takes the
focus. Unnamed panels and fillers, which a reader passes over, are left out;
any other container is printed, since a reader announces it. Exit code 1 when
the window never appears.
"""
import sys
import time

import pyatspi

ANNOUNCED = [
    (pyatspi.STATE_CHECKED, "checked"),
    (pyatspi.STATE_FOCUSED, "focused"),
    (pyatspi.STATE_FOCUSABLE, "focusable"),
    (pyatspi.STATE_ENABLED, "enabled"),
]
# Roles by their names in AT-SPI 2.46; later versions call a push button
# "button".
ROLES = {
    pyatspi.ROLE_DIALOG: "dialog",
    pyatspi.ROLE_LABEL: "label",
    pyatspi.ROLE_RADIO_BUTTON: "radio button",
    pyatspi.ROLE_PUSH_BUTTON: "push button",
}
CONTAINERS = {"panel", "filler"}


def find_window(app_name, title):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != app_name:
            continue
        for window in app:
            if window is not None and window.name == title:
                return window
    return None


def dump(node, lines):
    states = node.getState()
    if not states.contains(pyatspi.STATE_SHOWING):
        return
    role = ROLES.get(node.getRole(), node.getRoleName())
    if node.name or role not in CONTAINERS:
        announced = [word for state, word in ANNOUNCED if states.contains(state)]
        line = "%s|%s|%s" % (role, node.name, ",".join(announced))
        if node.description:
            line += "|" + node.description
        lines.append(line)
    for child in node:
        if child is not None:
            dump(child, lines)


def main():
    app_name, title = sys.argv[1], sys.argv[2]
    deadline = time.monotonic() + 20
    window = None
    while window is None and time.monotonic() < deadline:
        window = find_window(app_name, title)
        if window is None:
            time.sleep(0.2)
    if window is None:
        seen = ["%s: %s" % (a.name, [w.name for w in a if w is not None])
                for a in pyatspi.Registry.getDesktop(0) if a is not None]
        print("no window %r of %r on the AT-SPI bus (seen: %s)" % (title, app_name, seen),
              file=sys.stderr)
        return 1
    lines = []
    dump(window, lines)
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
