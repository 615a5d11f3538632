#!/usr/bin/python3
"""Lists what a screen reader sees of a running program through AT-SPI: one line per accessible
object, indented by depth, with its role and name ("*" marks the control that has the focus), and on
request its states and the labels it is labelled by.

Needs an X display, a session bus and the AT-SPI bus (Debian: xvfb, dbus-x11, at-spi2-core,
python3-pyatspi; Debian's own python3, which the first line names). Either start the program with the script:

    xvfb-run -a dbus-launch --exit-with-session tools/list-accessible.py -- build/app/zelkomo

or list a program already running under the same session bus:

    tools/list-accessible.py --app zelkomo

A program started by the script gets QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, so that Qt serves AT-SPI
without a screen reader running, and is ended after the listing.
"""

import argparse
import os
import subprocess
import sys
import time

import pyatspi


def find_application(name, timeout):
    deadline = time.monotonic() + timeout
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            # The program's window must be there too, not only the application object.
            if app is not None and app.name.lower() == name.lower() and app.childCount > 0:
                return app
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)


def walk(obj, depth, args, out, in_focused=False):
    try:
        role = obj.getRoleName()
        name = obj.name
        states = obj.getState()
        count = obj.childCount
        extra = ""
        if args.states:
            extra = " | " + " ".join(pyatspi.stateToString(s) for s in states.getStates())
        if args.labels:
            labels = [
                target.name
                for relation in obj.getRelationSet()
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                for target in (relation.getTarget(i) for i in range(relation.getNTargets()))
            ]
            if labels:
                extra += " | labelled by " + ", ".join(labels)
    except Exception as error:  # an object that went away while we looked
        out.append(f" {'  ' * depth}<gone: {error}>")
        return
    # Qt also marks as focused the current item of a closed popup list, the current tab and the
    # viewport of a focused pane.
    focused = states.contains(pyatspi.STATE_FOCUSED) and states.contains(pyatspi.STATE_SHOWING)
    focused = focused and role not in ("page tab", "list item") and not in_focused
    mark = "*" if focused else " "
    out.append(f"{mark}{'  ' * depth}{role} | {name}{extra}")
    max_children = args.max_children
    for i in range(min(count, max_children)):
        child = obj.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, args, out, in_focused or focused)
    if count > max_children:
        out.append(f" {'  ' * (depth + 1)}... {count - max_children} more")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", help="the application's AT-SPI name, in any case (default: the command's file name)")
    parser.add_argument("--timeout", type=float, default=15, help="seconds to wait for the application")
    parser.add_argument("--settle", type=float, default=1, help="seconds to let the window settle first")
    parser.add_argument("--max-children", type=int, default=40, help="children listed per object")
    parser.add_argument("--states", action="store_true", help="also list each object's states")
    parser.add_argument("--labels", action="store_true", help="also list the labels an object is labelled by")
    parser.add_argument("command", nargs="*", help="the program to start, after --")
    args = parser.parse_args()
    if not args.app and not args.command:
        parser.error("give --app or a command to start")
    name = args.app or os.path.basename(args.command[0])

    process = None
    if args.command:
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        process = subprocess.Popen(args.command, env=env)
    try:
        app = find_application(name, args.timeout)
        if app is None:
            print(f"no application named {name!r} on the AT-SPI bus", file=sys.stderr)
            return 1
        time.sleep(args.settle)
        lines = []
        walk(app, 0, args, lines)
        print("\n".join(lines))
        return 0
    finally:
        if process is not None:
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()


if __name__ == "__main__":
    sys.exit(main())
