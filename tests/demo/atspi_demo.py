#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A screen reader's hands on a running program: reads commands from standard input, one a
line, their words separated by tabs, and answers each with lines ending in "ok" or
"fail REASON".

  ready WINDOW...          waits until the application APP shows top-level windows of these names
  walk                     walks every object of the application: one "fault ..." line for each
                           interactive object without a name or without its default action,
                           then "count ROLE N" for each interactive role met
  dump                     one line for each object: its role, name, states and actions
  press WINDOW ROLE NAME   does the default action of the showing object of that role and
                           name in the top-level window WINDOW
  gone WINDOW              waits until no top-level window of that name is showing
  quit

usage: atspi_demo.py APP
Exits 2 when pyatspi is missing.
"""

import sys
import time

try:
    import pyatspi
except ImportError:
    print("fail pyatspi is missing", flush=True)
    sys.exit(2)

# The roles a user operates, and the action each is operated with first (None: any). A list
# is operated through its items, as Qt's lists are, and has no action of its own.
DEFAULT_ACTION = {
    "push button": "Press",
    "check box": "Toggle",
    "combo box": None,
    "text": None,
    "entry": None,
    "list": (),
    "list item": None,
    "link": "Press",
}
WAIT = 30


def norm(text):
    return " ".join((text or "").split())


def children(acc):
    try:
        count = acc.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield child


def walk(acc, depth=0):
    """Every object under acc, depth first; dead objects are passed over."""
    if acc is None or depth > 40:
        return
    yield acc
    for child in children(acc):
        yield from walk(child, depth + 1)


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app.name == name:
                return app
        except Exception:
            continue
    return None


def states(acc):
    try:
        return acc.getState()
    except Exception:
        return None


def showing(acc):
    s = states(acc)
    return s is not None and s.contains(pyatspi.STATE_SHOWING) and s.contains(pyatspi.STATE_VISIBLE)


def windows(app, name):
    """The showing top-level windows of that name."""
    if app is None:
        return []
    out = []
    for w in children(app):
        try:
            if norm(w.name) == norm(name) and showing(w):
                out.append(w)
        except Exception:
            continue
    return out


def action_names(acc):
    try:
        action = acc.queryAction()
    except Exception:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def until(condition):
    deadline = time.time() + WAIT
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    return None


def ready(app_name, names):
    def all_there():
        app = find_app(app_name)
        return app if app is not None and all(windows(app, n) for n in names) else None

    app = until(all_there)
    if app is None:
        return "fail not all of %s showing" % ", ".join(names)
    return "ok"


def check(app_name):
    app = find_app(app_name)
    if app is None:
        return ["fail no application %r" % app_name]
    lines = []
    counts = {}
    for window in children(app):
        window_name = norm(window.name)
        for acc in walk(window):
            try:
                role = acc.getRoleName()
                name = norm(acc.name)
            except Exception:
                continue
            if role not in DEFAULT_ACTION:
                continue
            counts[role] = counts.get(role, 0) + 1
            where = "%s %r in %r" % (role, name, window_name)
            if not name:
                lines.append("fault %s: no name" % where)
            s = states(acc)
            if s is None or not s.contains(pyatspi.STATE_ENABLED):
                continue  # Qt takes the actions of a disabled widget away
            names = action_names(acc)
            expected = DEFAULT_ACTION[role]
            if expected == ():
                continue
            if not names:
                lines.append("fault %s: no action" % where)
            elif expected is not None and names[0] != expected:
                lines.append("fault %s: default action %r, not %r" % (where, names[0], expected))
    for role in sorted(counts):
        lines.append("count %s %d" % (role, counts[role]))
    lines.append("ok")
    return lines


def dump(app_name):
    app = find_app(app_name)
    if app is None:
        return ["fail no application %r" % app_name]
    lines = []
    for acc in walk(app):
        try:
            s = states(acc)
            flags = "".join(c for c, st in (("S", pyatspi.STATE_SHOWING), ("E", pyatspi.STATE_ENABLED),
                                            ("F", pyatspi.STATE_FOCUSABLE)) if s is not None and s.contains(st))
            lines.append("node %s %r [%s] %s" % (acc.getRoleName(), norm(acc.name), flags,
                                                 ",".join(action_names(acc))))
        except Exception:
            continue
    lines.append("ok")
    return lines


def press(app_name, window_name, role, name):
    def target():
        for window in windows(find_app(app_name), window_name):
            for acc in walk(window):
                try:
                    if acc.getRoleName() == role and norm(acc.name) == norm(name) and showing(acc):
                        return acc
                except Exception:
                    continue
        return None

    acc = until(target)
    if acc is None:
        return "fail no showing %s %r in %r" % (role, name, window_name)
    names = action_names(acc)
    if not names:
        return "fail %s %r has no action" % (role, name)
    if not acc.queryAction().doAction(0):
        return "fail the %s action was refused" % names[0]
    return "ok %s" % names[0]


def gone(app_name, window_name):
    if until(lambda: not windows(find_app(app_name), window_name)) is None:
        return "fail %r still showing" % window_name
    return "ok"


def main():
    app_name = sys.argv[1]
    for line in sys.stdin:
        words = line.rstrip("\n").split("\t")
        command, args = words[0], words[1:]
        try:
            if command == "quit":
                break
            if command == "ready":
                answer = [ready(app_name, args)]
            elif command == "walk":
                answer = check(app_name)
            elif command == "dump":
                answer = dump(app_name)
            elif command == "press" and len(args) == 3:
                answer = [press(app_name, *args)]
            elif command == "gone" and len(args) == 1:
                answer = [gone(app_name, args[0])]
            else:
                answer = ["fail unknown command %r" % line.strip()]
        except Exception as e:  # the bus went away, an object died: a failure, not a hang
            answer = ["fail %s: %s" % (type(e).__name__, e)]
        print("\n".join(answer), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
