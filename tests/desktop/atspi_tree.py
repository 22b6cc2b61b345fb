#!/usr/bin/python3
"""Prints the accessible tree of the running application named by the first argument, as a screen reader sees it
through AT-SPI: one "ROLE|NAME|focused" line for each object, "focused" empty where the object is not. Exits 1
when no such application is on the accessibility bus within five seconds."""
import sys
import time

import pyatspi


def find_application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == name:
            return application
    return None


def walk(node):
    focused = "focused" if node.getState().contains(pyatspi.STATE_FOCUSED) else ""
    print(f"{node.getRoleName()}|{node.name}|{focused}")
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child)


def main():
    deadline = time.monotonic() + 5
    while (application := find_application(sys.argv[1])) is None:
        if time.monotonic() > deadline:
            return 1
        time.sleep(0.1)
    walk(application)
    return 0


sys.exit(main())
