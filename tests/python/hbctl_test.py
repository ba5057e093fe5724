#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Python module hbctl as a Python host uses it: the demo character, the request
queue, every signal, the errors, a message answered from the keyboard and every property.

    hbctl_test.py DEMO_RESOURCE [unittest options]

Exit status 77 (skipped) when PyQt6 or the module cannot be imported.
"""

import sys
import unittest

try:
    from PyQt6 import sip
    from PyQt6.QtCore import QCoreApplication, QEvent, QEventLoop, QMetaMethod, Qt, QTimer
    from PyQt6.QtGui import QColor, QFont, QImage, QKeySequence
    from PyQt6.QtTest import QTest
    from PyQt6.QtWidgets import QApplication, QWidget
    import hbctl
except ImportError as missing:
    print(f"SKIPPED: {missing}")
    sys.exit(77)

RESOURCE = None
CONTROLS = (hbctl.HelpAssistent, hbctl.HelpBubble, hbctl.HelpButton, hbctl.HelpLabel)


def wait_until(condition):
    """Runs the event loop until condition() holds (the test's time limit ends a hang)."""
    tick = QTimer()
    tick.start(10)
    while not condition():
        QCoreApplication.processEvents(QEventLoop.ProcessEventsFlag.WaitForMoreEvents)


def own_signals(cls):
    meta = cls.staticMetaObject
    return [bytes(meta.method(i).name()).decode() for i in range(meta.methodOffset(), meta.methodCount())
            if meta.method(i).methodType() == QMetaMethod.MethodType.Signal]


def own_properties(cls):
    meta = cls.staticMetaObject
    return [meta.property(i) for i in range(meta.propertyOffset(), meta.propertyCount())]


class Assistant(unittest.TestCase):
    def setUp(self):
        self.host = QWidget()
        self.host.resize(300, 200)
        self.host.show()
        self.a = hbctl.HelpAssistent(self.host)
        self.assertTrue(self.a.OpenResource(RESOURCE), self.a.ResourceError)
        self.assertEqual(self.a.ResourceError, "")

    def tearDown(self):
        if not sip.isdeleted(self.a):
            self.a.StopAll()
            self.a.AssistDestroy()
        self.host.deleteLater()
        # The next case starts on a settled screen: deletions done, the window's close over.
        QCoreApplication.sendPostedEvents(None, QEvent.Type.DeferredDelete.value)
        QTest.qWait(50)

    def open(self):
        self.assertTrue(self.a.AssistOpen(self.host, 1440, 1440))
        self.assertTrue(self.a.AssistVisible)

    def test_requests_complete_in_their_order(self):
        self.open()
        events = []
        self.a.RequestStart.connect(lambda n: events.append(("start", n)))
        self.a.RequestComplete.connect(lambda n, status, reason: events.append(("complete", n, status, reason)))
        x, y = int(self.a.AssistLeft), int(self.a.AssistTop)
        numbers = [self.a.Play(self.a.AnimationList()[1]), self.a.Wait(0.01), self.a.MoveTo(x + 300, y),
                   self.a.Play("NoSuchThing"), self.a.Wait(0), self.a.Wait(0)]
        self.assertEqual(numbers, [1, 2, 3, 4, 5, 6])
        self.assertEqual(events, [], "requests start after the calls return")
        self.assertTrue(self.a.Stop(5))
        wait_until(lambda: any(e[0] == "complete" and e[1] == 6 for e in events))
        completions = [e[1:] for e in events if e[0] == "complete"]
        # The cancelled request completes at once, ahead of those still to run.
        self.assertEqual([c[0] for c in completions], [5, 1, 2, 3, 4, 6])
        statuses = {n: status for n, status, _ in completions}
        self.assertIs(statuses[5], hbctl.RequestStatus.rsCancelled)
        self.assertIs(statuses[4], hbctl.RequestStatus.rsFailed)
        for n in (1, 2, 3, 6):
            self.assertIs(statuses[n], hbctl.RequestStatus.rsDone, (n, completions))
        self.assertIn("NoSuchThing", dict((n, r) for n, _, r in completions)[4])
        starts = [e[1] for e in events if e[0] == "start"]
        self.assertEqual(starts, [1, 2, 3, 4, 6])
        # Numbers are never reused.
        self.assertEqual(self.a.Wait(0), 7)

    def test_a_character_of_its_own_waits_for_the_shared_ones_request(self):
        self.open()
        b = hbctl.HelpAssistent(self.host)
        b.OwnWindow = True
        self.assertTrue(b.OwnWindow)
        self.assertTrue(b.OpenResource(RESOURCE), b.ResourceError)
        self.assertTrue(b.AssistOpen(self.host, 4440, 1440))
        order = []
        self.a.RequestComplete.connect(lambda n, status, reason: order.append(("a", n, status)))
        b.RequestComplete.connect(lambda n, status, reason: order.append(("b", n, status)))
        slow = self.a.Wait(0.3)
        waiting = b.WaitFor(self.a, slow)
        after = b.Wait(0)
        wait_until(lambda: any(e[:2] == ("b", after) for e in order))
        self.assertEqual([e[:2] for e in order], [("a", slow), ("b", waiting), ("b", after)])
        self.assertTrue(all(e[2] is hbctl.RequestStatus.rsDone for e in order))
        b.AssistDestroy()
        b.deleteLater()

    def test_every_signal_connects_and_the_assistants_arrive(self):
        seen = {}
        for name in own_signals(hbctl.HelpAssistent):
            getattr(self.a, name).connect(lambda *args, name=name: seen.setdefault(name, args))
        self.open()
        done = []
        self.a.RequestComplete.connect(lambda *args: done.append(args))
        self.a.Play(self.a.AnimationList()[1])
        self.a.setIdleSeconds(0)
        wait_until(lambda: done)
        self.a.AssistTitle = "Renamed"
        self.assertTrue(self.a.AssistClose())
        wait_until(lambda: "AssistIsHide" in seen)
        for name in ("AssistIsVisible", "RequestStart", "AnimationBegin", "RequestComplete", "AssistIsHide"):
            self.assertIn(name, seen)
        self.assertEqual(seen["RequestStart"], (1,))
        self.assertEqual(seen["RequestComplete"], (1, hbctl.RequestStatus.rsDone, ""))

    def test_signals_of_the_other_controls_connect(self):
        for cls in CONTROLS[1:]:
            control = cls()
            for name in own_signals(cls):
                with self.subTest(control=cls.__name__, signal=name):
                    got = []
                    getattr(control, name).connect(lambda *args: got.append(args))
            control.deleteLater()
        label = hbctl.HelpLabel()
        clicks = []
        label.Click.connect(lambda: clicks.append(1))
        label.show()
        QTest.mouseClick(label, Qt.MouseButton.LeftButton)
        wait_until(lambda: clicks)
        label.deleteLater()

    def test_the_host_may_delete_the_control_from_a_handler(self):
        self.open()
        done = []

        def complete(number, status, reason):
            sip.delete(self.a)
            done.append(number)

        self.a.RequestComplete.connect(complete)
        self.a.Play(self.a.AnimationList()[1])
        self.a.Wait(0)
        wait_until(lambda: done)
        for _ in range(3):
            QCoreApplication.processEvents()
        self.assertTrue(sip.isdeleted(self.a))
        self.assertEqual(done, [1])

    def test_a_message_is_answered_from_the_keyboard(self):
        cases = [  # buttons, default button, key, answer
            (3, 1, Qt.Key.Key_Return, 1),
            (3, 2, Qt.Key.Key_Return, 2),
            (3, 3, Qt.Key.Key_Enter, 3),
            (1, 1, Qt.Key.Key_Escape, 1),
        ]
        self.a.BubbleBtn1Caption, self.a.BubbleBtn2Caption, self.a.BubbleBtn3Caption = "|Yes", "|No", "|Later"
        for buttons, default, key, answer in cases:
            with self.subTest(buttons=buttons, default=default, key=key):
                self.a.BubbleButtons = buttons
                self.a.BubbleDefaultButton = default
                pressed = []

                def press():
                    focus = QApplication.focusWidget()
                    if isinstance(focus, hbctl.HelpButton) and focus.isVisible():
                        pressed.append(focus.Caption)
                        QTest.keyClick(focus, key)
                    else:
                        QTimer.singleShot(10, press)

                QTimer.singleShot(0, press)
                self.assertEqual(self.a.AssistMessage(self.host, "Shall we?"), answer)
                self.assertEqual(pressed, [["|Yes", "|No", "|Later"][default - 1]])
                self.assertFalse(self.a.AssistModal)


class Errors(unittest.TestCase):
    def test_bad_values_raise_the_error_with_its_number(self):
        cases = [  # control, property, bad value, error number
            (hbctl.HelpLabel, "Style", 3, 326),
            (hbctl.HelpLabel, "MousePointer", 40000, 6),
            (hbctl.HelpButton, "MousePointer", -40000, 6),
            (hbctl.HelpBubble, "Radius", 32768, 6),
            (hbctl.HelpAssistent, "BubbleAnimationSteps", 70000, 6),
            (hbctl.HelpAssistent, "SpeechRate", 79, 380),
            (hbctl.HelpAssistent, "SpeechPitch", 101, 380),
            (hbctl.HelpAssistent, "SpeechVolume", -1, 380),
            (hbctl.HelpAssistent, "SpeechVoice", "en;rm -rf", 2001),
        ]
        for cls, name, value, number in cases:
            control = cls()
            ways = {
                "attribute": lambda: setattr(control, name, value),
                "setter": lambda: getattr(control, "set" + name)(value),
                "Qt property": lambda: control.setProperty(name, value),
            }
            for way, write in ways.items():
                with self.subTest(control=cls.__name__, property=name, way=way):
                    with self.assertRaises(hbctl.Error) as caught:
                        write()
                    error = caught.exception
                    self.assertEqual(error.number, number)
                    self.assertTrue(error.text)
                    self.assertEqual(str(error), f"{number}: {error.text}")
            control.deleteLater()

    def test_members_raise_and_the_error_is_an_exception(self):
        host = QWidget()
        a = hbctl.HelpAssistent(host)
        cases = [
            (lambda: a.AssistUserMessage(host, None), 91),
            (lambda: a.AssistUserMessage(host, QWidget()), 438),
        ]
        for call, number in cases:
            with self.subTest(number=number):
                with self.assertRaises(Exception) as caught:
                    call()
                self.assertIsInstance(caught.exception, hbctl.Error)
                self.assertEqual(caught.exception.number, number)
        # A wrong Python type is Python's own error, not the library's.
        with self.assertRaises(TypeError):
            a.SpeechRate = "fast"
        with self.assertRaises(AttributeError):
            a.AssistVisible = True
        host.deleteLater()


class Properties(unittest.TestCase):
    # Values every writable property takes, other than its default.
    VALUES = {
        "Style": {hbctl.HelpBubble: 3, hbctl.HelpLabel: 2},
        "Caption": "|Go on",
        "Aligment": 2,
        "MousePointer": 2,
        "AssistCloseSleep": 0.5,
        "BubbleAnimationSteps": 20,
        "BubbleAnimationRadiusX": 30,
        "BubbleAnimationRadiusY": 25,
        "IdleSeconds": 30,
        "SpeechVoice": "en-us",
        "SpeechRate": 200,
        "SpeechPitch": 60,
        "SpeechVolume": 70,
        "TriangleHeight": 300,
        "TriangleWidth": 200,
        "OffSet": 120,
        "Radius": 90,
        # Listening on would open the microphone; the installed model is the default one.
        "Listen": False,
        "ListenLanguage": "en-us",
    }

    def value_for(self, cls, prop, current):
        name = prop.name()
        if name in self.VALUES:
            value = self.VALUES[name]
            return value[cls] if isinstance(value, dict) else value
        if prop.isEnumType():
            members = list(type(current)) if hasattr(type(current), "__members__") else []
            return next(m for m in members if m != current)
        type_name = prop.typeName()
        if type_name == "bool":
            return not current
        if type_name in ("quint32", "uint"):
            return 0x123456
        if type_name == "QString":
            return "Sprout"
        if type_name == "QFont":
            font = QFont("DejaVu Sans", 13)
            font.setBold(True)
            return font
        if type_name == "QImage":
            image = QImage(4, 4, QImage.Format.Format_ARGB32)
            image.fill(QColor("red"))
            return image
        if type_name == "QWidget*":
            return self.other
        if type_name == "int":
            return 7
        if type_name == "QKeySequence":
            return QKeySequence("F8")
        self.fail(f"no value for {cls.__name__}.{name} of type {type_name}")

    def control_on_a_form(self, cls):
        """A control of class `cls` on a new form, with another widget there for the
        properties that name one."""
        host = QWidget()
        self.other = QWidget(host)
        control = cls(host)
        if cls is hbctl.HelpAssistent:
            # The default button is one of the buttons shown.
            control.BubbleButtons = hbctl.meTree
        return host, control

    def test_every_property_reads_and_writes_as_attribute_and_qt_property(self):
        for cls in CONTROLS:
            host, control = self.control_on_a_form(cls)
            for prop in own_properties(cls):
                name = prop.name()
                with self.subTest(control=cls.__name__, property=name):
                    current = getattr(control, name)
                    self.assertEqual(current, control.property(name))
                    self.assertTrue(getattr(cls, name).__doc__, "a property has its one-liner")
                    if not prop.isWritable():
                        with self.assertRaises(AttributeError):
                            setattr(control, name, current)
                        continue
                    value = self.value_for(cls, prop, current)
                    setattr(control, name, value)
                    self.assertEqual(getattr(control, name), value)
                    self.assertEqual(control.property(name), value)
                    # And back through Qt's side.
                    self.assertTrue(control.setProperty(name, current))
                    self.assertEqual(getattr(control, name), current)
            host.deleteLater()
            QCoreApplication.processEvents()

    def test_each_property_tells_its_own_change_once(self):
        for cls in CONTROLS:
            host, control = self.control_on_a_form(cls)
            for prop in own_properties(cls):
                if not prop.isWritable():
                    continue
                name = prop.name()
                with self.subTest(control=cls.__name__, property=name):
                    self.assertTrue(prop.hasNotifySignal())
                    signal = getattr(control, bytes(prop.notifySignal().name()).decode())
                    got = []
                    signal.connect(lambda *args: got.append(args))
                    current = getattr(control, name)
                    setattr(control, name, current)
                    self.assertEqual(got, [], "the same value again is no change")
                    value = self.value_for(cls, prop, current)
                    if value == current:
                        # Listening settings a test cannot change without a microphone.
                        signal.disconnect()
                        continue
                    setattr(control, name, value)
                    self.assertEqual(len(got), 1)
                    self.assertEqual(got[0][0], value)
                    signal.disconnect()
            host.deleteLater()
            QCoreApplication.processEvents()

    def test_enum_properties_take_any_number(self):
        a = hbctl.HelpAssistent()
        a.BubbleIcon = hbctl.MessageIcons.msQuestions
        self.assertIs(a.BubbleIcon, hbctl.MessageIcons.msQuestions)
        a.BubbleIcon = 48
        self.assertIs(a.BubbleIcon, hbctl.msExclamations)
        a.BubbleIcon = 7
        self.assertEqual(a.BubbleIcon, 7)
        a.deleteLater()

    def test_settings_round_trip_through_a_bag(self):
        label = hbctl.HelpLabel()
        label.Caption = "Saved"
        label.Style = 1
        bag = hbctl.PropertyBag()
        label.WriteProperties(bag)
        copy = hbctl.PropertyBag()
        self.assertTrue(copy.FromJson(bag.ToJson()))
        self.assertEqual(copy, bag)
        other = hbctl.HelpLabel()
        other.ReadProperties(copy)
        self.assertEqual((other.Caption, other.Style), ("Saved", 1))
        bad = hbctl.PropertyBag()
        bad.WriteProperty("Style", 9)
        with self.assertRaises(hbctl.Error) as caught:
            other.ReadProperties(bad)
        self.assertEqual(caught.exception.number, 326)


class Library(unittest.TestCase):
    def test_the_factory_gives_each_control_its_own_class(self):
        names = hbctl.ControlClassNames()
        self.assertEqual(names, [f"VelmoraHintbox.{cls.__name__}" for cls in CONTROLS])
        parent = QWidget()
        for name, cls in zip(names, CONTROLS):
            with self.subTest(name=name):
                control = hbctl.CreateControl(name.upper(), parent)
                self.assertIs(type(control), cls)
                self.assertIs(control.parent(), parent)
                alone = hbctl.VelmoraHintbox.CreateControl(name)
                self.assertIs(type(alone), cls)
                self.assertIsNone(alone.parent())
                del alone  # owned by Python: deleted with its wrapper
        self.assertIsNone(hbctl.CreateControl("VelmoraHintbox.Nothing"))
        self.assertEqual(len(parent.findChildren(hbctl.HelpAssistent)), 1)
        parent.deleteLater()

    def test_version_colours_and_docstrings(self):
        self.assertRegex(hbctl.HbctlVersion(), r"^\d+\.\d+\.\d+$")
        self.assertEqual(hbctl.ColourFromQColor(QColor(0x12, 0x34, 0x56)), 0x563412)
        self.assertEqual(hbctl.ColourToQColor(0x563412), QColor(0x12, 0x34, 0x56))
        for item in (hbctl, hbctl.HelpAssistent, hbctl.HelpAssistent.Play, hbctl.HelpAssistent.AssistMessage,
                     hbctl.HelpBubble, hbctl.HelpButton, hbctl.HelpLabel, hbctl.CreateControl):
            self.assertTrue(item.__doc__, item)


if __name__ == "__main__":
    RESOURCE = sys.argv.pop(1)
    app = QApplication(sys.argv[:1])
    unittest.main(verbosity=2)
