#!/usr/bin/python3
"""Prints where the running application named by the first argument shows its controls, as AT-SPI reports them:
one "WINDOW|ROLE|NAME|X Y WIDTH HEIGHT" line for each visible control, in screen coordinates, WINDOW being the
name of the top-level window it is in. Exits 1 when no such application is on the accessibility bus within five
seconds."""
import sys

import pyatspi

from atspi_tree import wait_for_applications

# What a user reads or presses; the panes and fillers that hold them are the toolkit's.
CONTROLS = {"push button", "radio button", "label", "text", "panel", "menu bar", "menu item"}


def walk(node, window):
    if node.getRoleName() in CONTROLS and node.getState().contains(pyatspi.STATE_SHOWING):
        x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(f"{window}|{node.getRoleName()}|{node.name}|{x} {y} {width} {height}")
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child, window)


def main():
    applications = wait_for_applications(sys.argv[1])
    if not applications:
        return 1
    for application in applications:
        for index in range(application.childCount):
            window = application.getChildAtIndex(index)
            if window is not None:
                walk(window, window.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
