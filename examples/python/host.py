#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""An example host of the hbctl controls in Python: a form with an assistant that opens a
character, plays, walks, speaks and asks a question, then prints the answer.

    host.py [--answer N] [RESOURCE.anr]

RESOURCE.anr is the character file; without one, the demo's Sprout (demo/!Demo.anr of a
build tree of this source) is used. --answer N presses the key of button N (1..3) as soon
as the question shows, so the example runs to its end without anyone at the keyboard.
Exit status: 0 after the answer, 2 when the character file cannot be opened, 3 when the
assistant does not open.
"""

import argparse
import glob
import os
import sys

from PyQt6.QtCore import Qt, QTimer
from PyQt6.QtWidgets import QApplication, QLabel, QVBoxLayout, QWidget

import hbctl


def find_demo_character():
    """The demo's Sprout in a build tree beside this source, if there is one."""
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    found = sorted(glob.glob(os.path.join(source, "build", "*", "demo", "!Demo.anr")))
    return found[0] if found else None


def press_when_shown(app, button):
    """Presses Return on message button `button` (1..3) once the message bubble has it."""
    from PyQt6.QtTest import QTest

    def try_press():
        for window in app.topLevelWidgets():
            if not window.isVisible() or not window.findChildren(hbctl.HelpBubble):
                continue
            buttons = [b for b in window.findChildren(hbctl.HelpButton) if b.isVisible()]
            buttons.sort(key=lambda b: b.mapToGlobal(b.rect().topLeft()).x())
            if len(buttons) >= button:
                QTest.keyClick(buttons[button - 1], Qt.Key.Key_Return)
                return
        QTimer.singleShot(50, try_press)

    QTimer.singleShot(50, try_press)


def main():
    parser = argparse.ArgumentParser(description="An example host of the hbctl controls")
    parser.add_argument("resource", nargs="?", help="an animation resource file (.anr)")
    parser.add_argument("--answer", type=int, choices=(1, 2, 3),
                        help="answer the question with this button, unattended")
    options = parser.parse_args()

    app = QApplication(sys.argv[:1])
    host = QWidget()
    host.setWindowTitle("hbctl from Python")
    layout = QVBoxLayout(host)
    status = QLabel()
    layout.addWidget(status)
    assistant = hbctl.HelpAssistent(host)
    layout.addWidget(assistant)
    host.resize(360, 160)

    resource = options.resource or find_demo_character()
    if not resource or not assistant.OpenResource(resource):
        print(f"cannot open the resource file {resource}: {assistant.ResourceError}", file=sys.stderr)
        return 2

    # Place the host before asking for its position: the assistant stands at its right edge.
    screen = host.screen().availableGeometry()
    host.move(screen.center() - host.rect().center())
    host.show()
    status.setText(f"hbctl {hbctl.HbctlVersion()}, assistant \"{assistant.AssistTitle}\"")

    # Positions of forms are in twips (1440 per inch).
    twips = 1440.0 / host.logicalDpiX()
    frame = host.frameGeometry()
    if not assistant.AssistOpen(host, int((frame.right() + 1) * twips), int(frame.top() * twips)):
        print("the assistant did not open", file=sys.stderr)
        return 3
    print(f"assistant open: {assistant.AssistTitle}", flush=True)

    def ask():
        assistant.BubbleButtons = hbctl.ButtonTyps.meTwo
        assistant.BubbleBtn1Caption = "|Yes"
        assistant.BubbleBtn2Caption = "|No"
        assistant.BubbleIcon = hbctl.MessageIcons.msQuestions
        if options.answer:
            assistant.BubbleDefaultButton = options.answer
            press_when_shown(app, options.answer)
        answer = assistant.AssistMessage(host, "Did you enjoy the walk?")
        print(f"answer: {answer} ({'Yes' if answer == 1 else 'No'})", flush=True)
        assistant.StopSound()
        assistant.AssistDestroy()
        app.quit()

    last = 0

    def complete(number, status_, reason):
        print(f"request {number}: {status_.name}{' (' + reason + ')' if reason else ''}", flush=True)
        if number == last:
            # Not from inside the handler: the message runs an event loop of its own.
            QTimer.singleShot(0, ask)

    assistant.RequestComplete.connect(complete)
    assistant.SpeechWord.connect(lambda start, length: None)

    names = [n for n in assistant.AnimationList() if n]
    greeting = "Greet" if "Greet" in names else (names[0] if names else "")
    if greeting:
        print(f"playing: {greeting}", flush=True)
        last = assistant.Play(greeting)
    # Walk a quarter of the screen to the left, then back.
    x, y = int(assistant.AssistLeft), int(assistant.AssistTop)
    last = assistant.MoveTo(x - int(screen.width() * twips / 4), y) or last
    last = assistant.MoveTo(x, y) or last
    try:
        last = assistant.Speak("Hello from Python!") or last
        print("speaking: Hello from Python!", flush=True)
    except hbctl.Error as error:
        # Speech needs eSpeak NG's data; the rest goes on without it.
        print(f"no speech: {error.number} {error.text}", flush=True)
    if not last:
        QTimer.singleShot(0, ask)
    return app.exec()


if __name__ == "__main__":
    sys.exit(main())
