#!/usr/bin/python3
"""Prints the accessible tree of the running application named by the first argument, as a screen reader sees it
through AT-SPI: one "ROLE|NAME|focused" line for each object, "focused" empty where the object is not. A process
whose toolkits each join the bus (Qt, and GTK for the desktop's file chooser) is there once for each, under the
same name: every one is printed. Exits 1 when no such application is on the accessibility bus within five
seconds."""
import sys
import time

import pyatspi


def find_applications(name):
    desktop = pyatspi.Registry.getDesktop(0)
    found = []
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == name:
            found.append(application)
    return found


def wait_for_applications(name, seconds=5):
    """The applications named `name` once any is on the bus; empty after `seconds` without one."""
    deadline = time.monotonic() + seconds
    while not (applications := find_applications(name)) and time.monotonic() <= deadline:
        time.sleep(0.1)
    return applications


def walk(node):
    focused = "focused" if node.getState().contains(pyatspi.STATE_FOCUSED) else ""
    print(f"{node.getRoleName()}|{node.name}|{focused}")
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child)


def main():
    applications = wait_for_applications(sys.argv[1])
    if not applications:
        return 1
    for application in applications:
        walk(application)
    return 0


if __name__ == "__main__":
    sys.exit(main())
