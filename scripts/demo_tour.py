#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A short tour of the running demo host for scripts/demo: clicks through the assistant,
a built-in message and the host's bubbles with the mouse (xdotool) and takes screen shots
(imagemagick's import). The program describes its windows in the state file that its test
hook (HBDEMO_INSPECT) keeps up to date.

Usage: demo_tour.py STATE_FILE SHOT_FOLDER DEMO_PID
"""
import json
import os
import subprocess
import sys
import time

state_path, shots, demo_pid = sys.argv[1], sys.argv[2], int(sys.argv[3])


class TourError(Exception):
    pass


def state():
    try:
        with open(state_path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {"windows": []}


def window(name):
    for w in state()["windows"]:
        if w["name"] == name:
            return w
    return None


def control(window_name, name):
    w = window(window_name)
    for c in (w or {}).get("controls", []):
        if c["name"] == name:
            return c
    return None


def wait_for(what, check, timeout=15):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = check()
        if result:
            return result
        if demo_ended():
            raise TourError(f"hbdemo ended while waiting for {what}")
        time.sleep(0.1)
    raise TourError(f"timed out waiting for {what}")


def demo_ended():
    try:
        with open(f"/proc/{demo_pid}/stat", encoding="ascii") as f:
            return f.read().split(") ")[1].startswith("Z")
    except OSError:
        return True


def click_at(x, y, button=1):
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "sleep", "0.2", "click", str(button)],
                   check=True, timeout=10)


def click(window_name, name, button=1):
    # A window that is still being placed (a bubble's zoom) is not clicked yet.
    seen = {}

    def ready():
        c = control(window_name, name)
        steady = c is not None and c["visible"] and c["enabled"] and seen.get("rect") == c["rect"]
        seen["rect"] = c["rect"] if c else None
        if not steady:
            time.sleep(0.2)
        return c if steady else None

    c = wait_for(f"{name} on {window_name}", ready)
    r = c["rect"]
    click_at(r["x"] + r["w"] // 2, r["y"] + r["h"] // 2, button)


def text_is(window_name, name, text):
    c = control(window_name, name)
    return c is not None and c.get("text") == text


def shot(name, note):
    path = os.path.join(shots, name + ".png")
    subprocess.run(["import", "-window", "root", path], check=True, timeout=20)
    print(f"  {name}.png: {note}")


def tour():
    wait_for("the main window", lambda: window("Form1"))
    wait_for("the assistant", lambda: window("frmAssi"))
    time.sleep(1.2)
    shot("01-start", "the main window and the assistant, opened and hopping")

    click("Form1", "Command5")  # "Animate" with the last animation, "Ending"
    time.sleep(0.7)
    shot("02-animation", "the assistant waving goodbye (\"Animate\" with \"Ending\")")

    click("Form1", "IntMsg(1)")
    wait_for("the built-in message", lambda: window("frmBubble"))
    time.sleep(1.0)
    shot("03-message", "a built-in message with an icon and three buttons")
    click("frmBubble", "Button(1)")
    wait_for("the answer", lambda: text_is("Form1", "Label4", "2"))
    time.sleep(0.5)
    shot("04-answer", "the pressed button's number (2) under \"Return:\"")

    click("Form1", "Command2")
    wait_for("the text bubble", lambda: window("Form2"))
    time.sleep(1.0)
    shot("05-text-bubble", "the host's own text bubble (nonmodal)")

    click("Form2", "HelpButton2")
    wait_for("the search bubble", lambda: window("Form3"))
    time.sleep(1.0)
    shot("06-search-bubble", "the host's search bubble (modal) with its links")
    click("Form3", "mr")
    wait_for("the second search bubble", lambda: window("Form4"))
    time.sleep(1.0)
    shot("07-search-bubble-more", "its second page, with a mail link")
    click("Form4", "HelpButton1")
    wait_for("the bubble to close", lambda: window("Form4") is None)

    click("frmAssi", "Picture1", 3)
    menu = wait_for("the popup menu", lambda: window("MyMenu"))
    time.sleep(0.4)
    shot("08-popup-menu", "the popup menu of the assistant (right button)")
    item = next(i for i in menu["items"] if i["text"] == "Resourceinfo...")
    r = item["rect"]
    click_at(r["x"] + r["w"] // 2, r["y"] + r["h"] // 2)
    wait_for("the resource information", lambda: window("Form5"))
    time.sleep(0.5)
    shot("09-resource-info", "the information block of \"!Demo.anr\"")
    click("Form5", "Command1")
    wait_for("the information window to close", lambda: window("Form5") is None)

    click("Form1", "Command9")  # "Exit"
    wait_for("hbdemo to end", demo_ended, timeout=20)


try:
    tour()
except (TourError, subprocess.SubprocessError, OSError) as e:
    print(f"demo tour: {e}", file=sys.stderr)
    sys.exit(1)
