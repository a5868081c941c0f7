import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import KaldorBench

// Editable drop-down for a serial port name: pick a scanned port or type one.
// The typed text is taken by the owner on every change of `editText`. Port
// names come from the system and the user, so rows are plain text.
ComboBox {
    id: control

    property color bgColor: Theme.comboBg
    property color borderColor: Theme.comboBorder
    property color textColor: Theme.comboText
    property color highlightBg: Theme.darkComboHighlight

    editable: true
    // As wide as the longest port name needs: a box narrower than its name
    // scrolled it to its end and cut off its start ("tySIM0").
    implicitContentWidthPolicy: ComboBox.WidestText
    font.pixelSize: Math.round(12 * Theme.scaleFactor)
    font.family: "Microsoft YaHei"

    background: Rectangle {
        implicitHeight: Math.round(24 * Theme.scaleFactor)
        color: control.bgColor
        border.width: 1
        border.color: control.borderColor
        radius: Math.round(4 * Theme.scaleFactor)
    }

    contentItem: T.TextField {
        leftPadding: 6
        rightPadding: 0
        topPadding: 0
        bottomPadding: 0
        text: control.editText
        font: control.font
        color: control.textColor
        verticalAlignment: Text.AlignVCenter
        enabled: control.editable
        // Scrolled to the cursor only while typed in; otherwise a name too
        // long for the box shows from its start.
        autoScroll: control.editable && activeFocus
        readOnly: control.down
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: control.selectTextByMouse
        background: Rectangle { color: "transparent" }
    }

    delegate: ItemDelegate {
        width: control.width
        height: Math.round(28 * Theme.scaleFactor)
        padding: 0
        topPadding: 0
        bottomPadding: 0
        rightPadding: 0
        leftPadding: Math.round(6 * Theme.scaleFactor)
        hoverEnabled: control.hoverEnabled
        highlighted: control.highlightedIndex === index

        contentItem: Text {
            text: modelData === undefined || modelData === null ? "" : String(modelData)
            textFormat: Text.PlainText
            color: control.textColor
            font.pixelSize: Math.round(12 * Theme.scaleFactor)
            font.family: "Microsoft YaHei"
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideNone
        }

        background: Rectangle {
            color: parent.highlighted ? control.highlightBg : control.bgColor
        }
    }

    popup: Popup {
        y: control.height
        width: control.width
        implicitHeight: portList.implicitHeight + Math.round(2 * Theme.scaleFactor)
        padding: Math.round(1 * Theme.scaleFactor)

        contentItem: ListView {
            id: portList
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
        }

        background: Rectangle {
            color: control.bgColor
            border.width: 1
            border.color: control.borderColor
            radius: Math.round(4 * Theme.scaleFactor)
        }
    }
}
