// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import VelmoraHintbox

TestCase {
    id: test
    name: "Character"
    when: windowShown

    Component {
        id: maker
        Character {}
    }

    function make(props) {
        var c = createTemporaryObject(maker, test, props)
        verify(c !== null)
        return c
    }

    function record(c) {
        var log = { completed: [], started: [], answers: [], words: [] }
        c.requestStarted.connect(function (n) { log.started.push(n) })
        c.requestCompleted.connect(function (n, status, reason) { log.completed.push([n, status, reason]) })
        c.messageAnswered.connect(function (n, button) { log.answers.push([n, button]) })
        return log
    }

    function test_opensTheDemoCharacter() {
        var c = make({ source: demoCharacter, visible: true })
        compare(c.errorString, "")
        verify(c.animationNames.indexOf("MoveLeft") >= 0)
        verify(c.animationNames.indexOf("Run") >= 0)
        verify(c.width > 0 && c.height > 0)
        tryVerify(function () { return hbTest.bodyPixels(c) > 0 })
    }

    function test_showsOnceItsFileIsOpen() {
        var c = make({})
        verify(c.visible)                  // visible by default
        verify(!hbTest.windowShown(c))     // but with nothing to show, no window
        c.source = demoCharacter
        verify(hbTest.windowShown(c))
        c.visible = false
        verify(!hbTest.windowShown(c))
        c.visible = true
        c.source = "/nonexistent/none.anr" // a file that fails takes the character away
        verify(!hbTest.windowShown(c))
    }

    function test_aFileThatIsNoCharacterSaysWhy_data() {
        return [
            { tag: "missing file", source: "/nonexistent/none.anr" },
            { tag: "not a local file", source: "http://example.org/sprout.anr" },
        ]
    }
    function test_aFileThatIsNoCharacterSaysWhy(data) {
        var c = make({ source: data.source })
        verify(c.errorString.length > 0)
        compare(c.animationNames.length, 0)
        var log = record(c)
        var n = c.play("Run")
        tryVerify(function () { return log.completed.length === 1 })
        compare(log.completed[0][0], n)
        compare(log.completed[0][1], Character.Failed)
    }

    function test_framesChangeWhileAnimating() {
        var c = make({ source: demoCharacter, visible: true })
        var first = ""
        tryVerify(function () { first = hbTest.frameDigest(c); return first !== "" })
        var log = record(c)
        c.play("Run")
        tryVerify(function () { var now = hbTest.frameDigest(c); return now !== "" && now !== first }, 10000)
        tryVerify(function () { return log.completed.length === 1 }, 10000)
        compare(log.completed[0][1], Character.Done)
    }

    function test_requestsCompleteInOrder() {
        var c = make({ source: demoCharacter, visible: true, speechEnabled: false })
        var log = record(c)
        var a = c.play("Peng")
        var b = c.wait(10)
        var s = c.speak("Not now")          // speech is off: cancelled
        var u = c.play("NoSuchAnimation")   // failed
        var g = c.gestureAt(0, 0)
        var t = c.think("Done")
        var dropped = c.wait(600000)
        verify(c.stop(dropped))
        tryVerify(function () { return log.completed.length === 7 }, 20000)
        var numbers = log.completed.map(function (r) { return r[0] })
        compare(numbers, [dropped, a, b, s, u, g, t])
        compare(log.started, [a, b, s, u, g, t])
        var statuses = log.completed.map(function (r) { return r[1] })
        compare(statuses, [Character.Cancelled, Character.Done, Character.Done, Character.Cancelled,
                           Character.Failed, Character.Done, Character.Done])
        compare(log.completed[4][2], "the character has no animation \"NoSuchAnimation\"")
    }

    function test_walksToAPlace() {
        var c = make({ source: demoCharacter, visible: true, x: 10, y: 20 })
        var log = record(c)
        var n = c.moveTo(200, 20)
        tryVerify(function () { return log.completed.length === 1 }, 20000)
        compare(log.completed[0][1], Character.Done)
        compare(c.x, 200)
        compare(c.y, 20)
    }

    function test_aMessageIsAnsweredWithTheKeyboard() {
        var c = make({ source: demoCharacter, visible: true })
        var log = record(c)
        var n = c.message("Shall we go on?", ["Yes", "No", "Later"], "question")
        tryVerify(function () { return hbTest.bubbleShown(c) })
        hbTest.keyToBubble(c, Qt.Key_Right)
        hbTest.keyToBubble(c, Qt.Key_Return)
        tryVerify(function () { return log.completed.length === 1 })
        compare(log.answers, [[n, 2]])
        compare(log.completed[0][1], Character.Done)
        tryVerify(function () { return !hbTest.bubbleShown(c) })

        // Escape presses the only button, as on the widget bubbles.
        var m = c.message("Still there?")
        tryVerify(function () { return hbTest.bubbleShown(c) })
        hbTest.keyToBubble(c, Qt.Key_Escape)
        tryVerify(function () { return log.completed.length === 2 })
        compare(log.completed[1][0], m)
        compare(log.completed[1][1], Character.Done)
        compare(log.answers[1], [m, 1])

        // Stopping a message closes it without an answer.
        var s = c.message("Shall I wait?", ["Yes", "No"], "question")
        tryVerify(function () { return hbTest.bubbleShown(c) })
        c.stop(s)
        tryVerify(function () { return log.completed.length === 3 })
        compare(log.completed[2][0], s)
        compare(log.completed[2][1], Character.Cancelled)
        compare(log.answers.length, 2)
        tryVerify(function () { return !hbTest.bubbleShown(c) })
    }

    Component {
        id: bound
        Item {
            property alias character: ch
            property int count: ch.animationNames.length
            property int atX: ch.x
            property int side: ch.width
            property bool floats: ch.floating
            property int idle: ch.idleSeconds
            Character { id: ch }
        }
    }

    SignalSpy { id: idleSpy; signalName: "idleSecondsChanged" }
    SignalSpy { id: voiceSpy; signalName: "voiceChanged" }
    SignalSpy { id: namesSpy; signalName: "animationNamesChanged" }

    function test_bindingsFollowTheProperties() {
        var holder = createTemporaryObject(bound, test)
        var c = holder.character
        compare(holder.count, 0)
        namesSpy.target = c
        namesSpy.clear()
        c.source = demoCharacter
        verify(holder.count > 0)
        verify(holder.side > 0)
        compare(namesSpy.count, 1)
        c.source = demoCharacter      // the same again: no change, no signal
        compare(namesSpy.count, 1)
        c.x = 123
        tryCompare(holder, "atX", 123)  // the window system moves it
        c.floating = false
        compare(holder.floats, false)

        idleSpy.target = c
        idleSpy.clear()
        c.idleSeconds = 30
        c.idleSeconds = 30
        compare(idleSpy.count, 1)
        compare(holder.idle, 30)
        c.idleSeconds = -5            // no negative idle time
        compare(c.idleSeconds, 0)

        voiceSpy.target = c
        voiceSpy.clear()
        c.voice = "en"
        c.voice = "en"
        compare(voiceSpy.count, 1)

        c.source = ""
        compare(holder.count, 0)
        compare(namesSpy.count, 2)
    }

    // A host may delete the character at once from any of its signals.
    function test_survivesBeingDeletedFromItsSignals_data() {
        return [
            { tag: "request started", signal: "requestStarted", act: function (c) { c.play("Run") } },
            { tag: "request completed", signal: "requestCompleted", act: function (c) { c.wait(0) } },
            { tag: "message answered", signal: "messageAnswered", act: function (c) {
                c.message("Delete me?", ["Yes"])
                tryVerify(function () { return hbTest.bubbleShown(c) })
                hbTest.keyToBubble(c, Qt.Key_Return)
            } },
            { tag: "clicked", signal: "clicked", act: function (c) {
                tryVerify(function () { return hbTest.bodyPixels(c) > 0 })
                hbTest.clickBody(c)
            } },
        ]
    }
    function test_survivesBeingDeletedFromItsSignals(data) {
        var c = maker.createObject(null, { source: demoCharacter, visible: true })
        var gone = false
        c[data.signal].connect(function () { gone = true; hbTest.deleteNow(c) })
        data.act(c)
        tryVerify(function () { return gone })
        wait(50) // what was left for later goes now, with nothing left to touch
    }
}
