// SPDX-License-Identifier: MIT
// A message button: the widget buttons' face with its ball, the caption in the middle, a
// dotted frame around it while it has the focus. Keys are the bubble's business.
import QtQuick
import VelmoraHintbox.Bubbles

Item {
    id: button

    property int number: 0
    property string caption
    // The caption escaped, its access key underlined (made by the bubble window).
    property string captionMarkup
    property font font
    property color textColor: "black"
    property color backColor: "#ffffc0"
    property color buttonColor: "#ffffc0"
    property color focusColor: "black"
    property bool keyDown: false
    property bool mirrored: false
    // How wide a caption may be; a longer one ends in an ellipsis.
    property real captionRoom: 100000

    signal activated(int number)

    readonly property bool down: keyDown || (mouse.pressed && mouse.containsMouse)

    height: 22
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: caption
    Accessible.focusable: true
    Accessible.onPressAction: button.activated(button.number)

    ButtonSkin {
        objectName: "skin"
        anchors.fill: parent
        frame: (mouse.containsMouse || button.down) ? (button.down ? 1 : 0) : (button.enabled ? 2 : 3)
        backColor: button.backColor
        buttonColor: button.buttonColor
        focusColor: button.focusColor
        mirrored: button.mirrored
        focusRect: button.activeFocus ? Qt.rect(label.x - 3, label.y, label.width + 6, label.height) : Qt.rect(0, 0, 0, 0)
    }

    Text {
        id: label
        objectName: "caption"
        // Host text arrives escaped: the only markup is the access key's underline.
        text: button.captionMarkup
        textFormat: Text.StyledText
        font: button.font
        color: button.textColor
        // A long caption comes elided already: an elided styled text loses an underline.
        clip: implicitWidth > width
        width: Math.min(implicitWidth, button.captionRoom)
        x: Math.round((button.width - width) / 2) + (button.down ? 1 : 0)
        y: Math.round((button.height - height) / 2) + (button.down ? 1 : 0)
        Accessible.ignored: true
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.activated(button.number)
    }
}
