#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""An assistive tool's view of a host program: walks the AT-SPI tree of the application
APP, finds the message bubble (an alert whose name is TEXT), checks the assistant window's
name and the message's buttons, and presses the button named BUTTON through its action.

usage: atspi_client.py APP TEXT BUTTON TITLE
Prints what it found; exits 0 when the press was made, 1 otherwise, 2 when the bus or
pyatspi is missing.
"""

import sys
import time

try:
    import pyatspi
except ImportError:
    print("pyatspi is missing")
    sys.exit(2)


def norm(text):
    return " ".join((text or "").split())


def walk(acc, depth=0):
    """Every object under acc, depth first; dead objects are passed over."""
    if acc is None or depth > 40:
        return
    yield acc
    try:
        count = acc.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def showing(acc):
    states = acc.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def main():
    app_name, text, button_name, title = sys.argv[1:5]
    deadline = time.time() + 40
    while time.time() < deadline:
        app = find_app(app_name)
        alert = None
        window = None
        if app is not None:
            for acc in walk(app):
                try:
                    role = acc.getRole()
                    name = norm(acc.name)
                except Exception:
                    continue
                if role == pyatspi.ROLE_ALERT and name == norm(text) and showing(acc):
                    alert = acc
                if role in (pyatspi.ROLE_WINDOW, pyatspi.ROLE_FRAME) and name == title:
                    window = acc
        if alert is not None:
            break
        time.sleep(0.3)
    else:
        print("no alert named %r in %r" % (text, app_name))
        return 1

    print("alert: %r" % norm(alert.name))
    print("assistant window: %s" % ("found" if window is not None else "missing"))
    found_text = False
    buttons = {}
    for acc in walk(alert):
        role = acc.getRole()
        if role == pyatspi.ROLE_LABEL and norm(acc.name) == norm(text):
            found_text = True
        if role == pyatspi.ROLE_PUSH_BUTTON and showing(acc):
            buttons[acc.name] = acc
    print("text label: %s" % ("found" if found_text else "missing"))
    print("buttons: %s" % ", ".join(sorted(buttons)))
    default = [n for n, b in buttons.items() if b.getState().contains(pyatspi.STATE_IS_DEFAULT)]
    print("default: %s" % ", ".join(default))
    if window is None or not found_text or button_name not in buttons:
        return 1

    action = buttons[button_name].queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    print("actions: %s" % ", ".join(names))
    if "Press" not in names:
        return 1
    if not action.doAction(names.index("Press")):
        print("the press was refused")
        return 1
    print("pressed %s" % button_name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
