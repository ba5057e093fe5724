// SPDX-License-Identifier: MIT
// A character's bubble. The window sets what it shows and where its tail goes; this lays
// out the text, the icon, the line and the buttons as the widget bubbles do, mirrored for
// right-to-left, and reports its size through implicitWidth and implicitHeight (which do
// not depend on where the tail goes).
import QtQuick
import VelmoraHintbox.Bubbles

FocusScope {
    id: root

    // 0 speak, 1 think, 2 message
    property int kind: 0
    property string text
    property var buttons: []
    // Alt and a button's key press it, as on the widget buttons.
    property var accessKeys: []
    property var captionMarkups: []
    property int defaultButton: 1
    property int escapeButton: 0
    property string iconSource
    property color backColor: "#ffffc0"
    property color lineColor: "black"
    property color textColor: "black"
    property font font
    property bool mirrored: false
    property bool below: false
    property bool pointerRight: false
    property real tipX: 0
    // Set from the screen: how wide a message's text may grow and how many lines fit.
    property real maxTextWidth: 240
    property int maxLines: 100000
    // Set from the captions' widths in the buttons' font.
    property real captionWidth: 0

    signal answer(int button)

    readonly property bool word: kind === 0
    readonly property bool asks: kind === 2
    readonly property int band: word ? 12 : 7
    readonly property int bandTop: below ? band : 0
    readonly property int radius: 9
    readonly property bool hasIcon: !word && iconSource !== ""
    readonly property int buttonCount: asks ? buttons.length : 0
    // A button holds its caption clear of the ball on either side.
    readonly property real buttonNeed: captionWidth + 2 * 21
    readonly property real rowNeed: buttonCount <= 3 ? 3 * buttonNeed + 23 : buttonCount * buttonNeed + (buttonCount - 1) * 3

    // Left-to-right x of a box of width w, mirrored when the layout is.
    function mx(x, w) { return mirrored ? width - x - w : x }

    readonly property real iconX: radius
    readonly property real iconY: bandTop + radius
    readonly property real textX: word ? 8 : (hasIcon ? iconX + 32 + 7 : iconX)
    readonly property real textY: word ? bandTop + 8 : iconY
    readonly property real textWidth: word
        ? Math.min(Math.ceil(natural.implicitWidth), 240)
        : Math.max(Math.min(Math.ceil(natural.implicitWidth), maxTextWidth), asks ? Math.max(200, rowNeed) : 0)
    readonly property real contentBottom: Math.max(hasIcon ? iconY + 32 : 0, textY + textItem.height)
    readonly property real ruleY: contentBottom + 7
    readonly property real ruleX2: textX + textWidth
    readonly property real buttonWidth: buttonCount <= 3 ? Math.floor((ruleX2 - iconX - 23) / 3)
                                                         : Math.floor((ruleX2 - iconX - (buttonCount - 1) * 3) / buttonCount)
    readonly property real buttonsY: ruleY + 7

    implicitWidth: word ? Math.max(textWidth, 20) + 16 : ruleX2 + radius
    implicitHeight: (word ? Math.max(textItem.height, fontInfo.height) + 16
                          : (asks ? buttonsY + 22 + 7 : contentBottom + radius) - bandTop) + band

    Accessible.role: asks ? Accessible.AlertMessage : Accessible.Dialog
    Accessible.name: text
    Accessible.description: asks ? text : ""

    FontMetrics { id: fontInfo; font: root.font }

    // The text's width on unwrapped lines, which the wrapped text cannot tell without
    // depending on its own width.
    Text {
        id: natural
        visible: false
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        Accessible.ignored: true
    }

    BubbleBody {
        id: body
        objectName: "body"
        anchors.fill: parent
        wordLook: root.word
        below: root.below
        pointerRight: root.pointerRight
        tipX: root.tipX
        fillColor: root.backColor
        lineColor: root.lineColor
        ruleColor: root.lineColor
        ruleY: root.asks ? root.ruleY : -1
        ruleX1: root.iconX
        ruleX2: root.ruleX2
    }

    Image {
        objectName: "icon"
        visible: root.hasIcon
        source: root.hasIcon ? root.iconSource : ""
        x: root.mx(root.iconX, 32)
        y: root.iconY
        width: 32
        height: 32
        Accessible.ignored: true
    }

    Text {
        id: textItem
        objectName: "text"
        text: root.text
        // Host text: shown as it stands, never read as markup.
        textFormat: Text.PlainText
        font: root.font
        color: root.textColor
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        // Lines past the screen's height would push the buttons off it.
        maximumLineCount: root.maxLines
        elide: Text.ElideRight
        horizontalAlignment: root.mirrored ? Text.AlignRight : Text.AlignLeft
        width: root.textWidth
        x: root.mx(root.textX, width)
        y: root.textY
        Accessible.role: Accessible.StaticText
        Accessible.name: root.text
    }

    Repeater {
        id: row
        model: root.buttonCount
        BubbleButton {
            objectName: "button" + (index + 1)
            number: index + 1
            caption: root.buttons[index]
            captionMarkup: root.captionMarkups[index] !== undefined ? root.captionMarkups[index] : ""
            captionRoom: Math.max(10, root.buttonWidth - 2 * 21)
            font: root.font
            textColor: root.textColor
            backColor: root.backColor
            buttonColor: root.backColor
            focusColor: root.lineColor
            mirrored: root.mirrored
            width: root.buttonWidth
            readonly property real rowWidth: root.buttonCount * root.buttonWidth + (root.buttonCount - 1) * 3
            x: root.mx((root.iconX + root.ruleX2 - rowWidth) / 2 + index * (root.buttonWidth + 3), width)
            y: root.buttonsY
            onActivated: (n) => root.answer(n)
        }
    }

    function focusedIndex() {
        for (let i = 0; i < row.count; ++i)
            if (row.itemAt(i).activeFocus)
                return i
        return -1
    }

    function focusButton(i) {
        if (row.count > 0)
            row.itemAt(((i % row.count) + row.count) % row.count).forceActiveFocus(Qt.TabFocusReason)
    }

    function focusDefault() {
        focusButton(Math.max(0, Math.min(defaultButton, row.count) - 1))
    }

    Keys.onPressed: (event) => {
        if (row.count === 0)
            return
        if (event.modifiers & Qt.AltModifier) {
            const key = String.fromCharCode(event.key).toUpperCase()
            const found = accessKeys.indexOf(key)
            if (found < 0 || found >= row.count || key === "")
                return
            root.answer(found + 1)
            event.accepted = true
            return
        }
        const at = Math.max(0, focusedIndex())
        // Right and Left follow the screen; Tab, Down and Up the buttons' order.
        const ahead = mirrored ? Qt.Key_Left : Qt.Key_Right
        const back = mirrored ? Qt.Key_Right : Qt.Key_Left
        switch (event.key) {
        case Qt.Key_Tab:
        case Qt.Key_Down:
        case ahead:
            focusButton(at + 1)
            break
        case Qt.Key_Backtab:
        case Qt.Key_Up:
        case back:
            focusButton(at - 1)
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
            root.answer(at + 1)
            break
        case Qt.Key_Space:
            if (event.isAutoRepeat)
                return
            root.answer(at + 1)
            break
        case Qt.Key_Escape:
            if (root.escapeButton < 1)
                return
            root.answer(root.escapeButton)
            break
        default:
            return
        }
        event.accepted = true
    }
}
