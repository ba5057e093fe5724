// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import VelmoraHintbox

ApplicationWindow {
    id: root
    width: 420
    height: 220
    visible: true
    title: "Velmora Hintbox in Qt Quick"

    Character {
        id: sprout
        source: characterFile
        visible: true
        x: root.x + root.width + 40
        y: root.y + 40
        idleSeconds: 20
        onRequestCompleted: (number, status, reason) => {
            if (status === Character.Failed)
                log.text = "Request " + number + " failed: " + reason
        }
        onMessageAnswered: (number, button) => {
            log.text = button === 1 ? "Sprout is glad you liked it." : "Sprout will try harder."
            sprout.play(button === 1 ? "Hokus" : "Peng")
        }
        onClicked: sprout.play("Peng")
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Label {
            text: sprout.errorString === ""
                  ? "Sprout knows " + sprout.animationNames.length + " animations."
                  : "Sprout could not come: " + sprout.errorString
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Button {
            text: "Walk, speak and ask"
            enabled: sprout.errorString === ""
            onClicked: {
                sprout.moveTo(root.x + root.width + 160, root.y + 60)
                sprout.speak("Hello! I am Sprout, and I live in Qt Quick now.")
                sprout.gestureAt(root.x + root.width / 2, root.y + root.height / 2)
                sprout.message("Did you like my walk?", ["|Yes", "|No"], "question")
            }
        }
        Label {
            id: log
            text: ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
        Item { Layout.fillHeight: true }
    }
}
