#!/usr/bin/python3
"""Starts Zelkomo and checks, through AT-SPI as a screen reader sees it, that its window comes up
listing the characters of a chr.txt and that no box opens.

Usage: check-window.py --characters CHR_TXT [--timeout SECONDS] PROGRAM [ARGUMENTS...]

Run it inside an X display and a D-Bus session (tools/check-packages.sh runs it under xvfb-run and
dbus-run-session). The program gets the caller's environment, with Qt's AT-SPI bridge switched on.
Exit status: 0 the window lists exactly those characters and no box is open; 1 a box opened (its
text is printed); 2 the window lists other characters; 3 no window in time, or the program ended.
"""

import argparse
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

BOX_ROLES = {Atspi.Role.ALERT, Atspi.Role.DIALOG, Atspi.Role.FILE_CHOOSER}
SETTLE_SECONDS = 0.5  # how long the window must stay as it is before it counts


def read_characters(path):
    with open(path, "rb") as f:
        text = f.read().decode("cp932", errors="replace")
    lines = text.replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def children(node):
    try:
        count = node.get_child_count()
    except GLib.Error:
        return []
    found = []
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except GLib.Error:
            continue
        if child is not None:
            found.append(child)
    return found


def role_and_name(node):
    try:
        return node.get_role(), node.get_name() or ""
    except GLib.Error:
        return None, ""


def descendants(node, depth=0):
    """Every node below node, depth first; deep enough for the window's pages and lists."""
    if depth > 12:
        return
    for child in children(node):
        yield child
        yield from descendants(child, depth + 1)


def find_application(pid):
    for app in children(Atspi.get_desktop(0)):
        try:
            if app.get_process_id() == pid:
                return app
        except GLib.Error:
            pass
    return None


def box_text(box):
    texts = [role_and_name(n)[1] for n in descendants(box) if role_and_name(n)[0] == Atspi.Role.LABEL]
    return " / ".join(t for t in texts if t) or role_and_name(box)[1]


def combo_lists(window):
    """The item texts of each drop-down list in the window."""
    lists = []
    for node in descendants(window):
        if role_and_name(node)[0] != Atspi.Role.COMBO_BOX:
            continue
        items = []
        for part in children(node):
            if role_and_name(part)[0] == Atspi.Role.LIST:
                items += [role_and_name(item)[1] for item in children(part)
                          if role_and_name(item)[0] == Atspi.Role.LIST_ITEM]
        lists.append(items)
    return lists


def look(app, characters):
    """(status, message) for the application as it is now; status None while still coming up."""
    windows = children(app)
    for window in windows:
        if role_and_name(window)[0] in BOX_ROLES:
            return 1, "a box opened: " + box_text(window)
    titled = [w for w in windows if role_and_name(w)[1] == "Zelkomo"]
    if len(titled) != 1 or len(windows) != 1:
        return None, "windows: %r" % [role_and_name(w) for w in windows]
    lists = combo_lists(titled[0])
    if characters in lists:
        return 0, "window Zelkomo lists %d characters" % len(characters)
    return 2, "no drop-down list holds the characters %r; lists: %r" % (characters, lists)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--characters", required=True, help="the chr.txt the window must list")
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if not args.program:
        parser.error("no program given")
    characters = read_characters(args.characters)

    Atspi.get_desktop(0)  # the registry runs before the program looks for it
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen(args.program, env=env)
    deadline = time.monotonic() + args.timeout
    status, message = 3, "no window within %.0f s" % args.timeout
    steady_since = None
    try:
        while time.monotonic() < deadline:
            if program.poll() is not None:
                status, message = 3, "the program ended with status %d" % program.returncode
                break
            app = find_application(program.pid)
            if app is None:
                time.sleep(0.1)
                continue
            now_status, now_message = look(app, characters)
            if now_status == 1:
                status, message = now_status, now_message
                break
            if now_status is None:
                steady_since = None
                status, message = 3, "no window within %.0f s; %s" % (args.timeout, now_message)
            elif now_status == 2:
                # The list fills during start-up; only a list that stays wrong counts.
                steady_since = None
                status, message = now_status, now_message
            else:
                if steady_since is None:
                    steady_since = time.monotonic()
                elif time.monotonic() - steady_since >= SETTLE_SECONDS:
                    status, message = now_status, now_message
                    break
            time.sleep(0.1)
    finally:
        if program.poll() is None:
            program.terminate()
            try:
                program.wait(timeout=5)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
    print(("window check: " if status == 0 else "window check failed: ") + message)
    return status


if __name__ == "__main__":
    sys.exit(main())
