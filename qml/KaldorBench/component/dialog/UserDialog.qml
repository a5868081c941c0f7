import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import KaldorBench

// Modal dialog of the user-role pages: a dimmed window, an elevated card, a
// title header that drags the dialog and a footer of UserButtons. It keeps the
// plain Dialog interface (title, open, accept, reject, accepted, rejected).
Dialog {
    id: control

    property string okText: qsTr("确定")
    property string cancelText: qsTr("取消")
    property string okVariant: "primary"
    property bool showCancel: true

    // Centred over the whole window, wherever the instance is declared.
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: Math.round(16 * Theme.scaleFactor)
    standardButtons: Dialog.NoButton

    // Every opening starts centred again, also after a drag.
    onAboutToShow: control.anchors.centerIn = control.parent

    // The popup drives the dimmer's own opacity, so the translucency lives in the colour.
    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.55)
    }

    // Plain translucent rectangles stand in for a shadow, so no effects module is needed.
    background: Item {
        Rectangle {
            objectName: "outerShadow"
            x: dialogSurface.x + Math.round(2 * Theme.scaleFactor)
            y: dialogSurface.y + Math.round(4 * Theme.scaleFactor)
            width: dialogSurface.width - Math.round(2 * Theme.scaleFactor) + Math.round(4 * Theme.scaleFactor)
            height: dialogSurface.height - Math.round(4 * Theme.scaleFactor) + Math.round(8 * Theme.scaleFactor)
            radius: Math.round(12 * Theme.scaleFactor)
            color: "black"
            opacity: 0.22
        }
        Rectangle {
            objectName: "innerShadow"
            x: dialogSurface.x
            y: dialogSurface.y + Math.round(2 * Theme.scaleFactor)
            width: dialogSurface.width + Math.round(2 * Theme.scaleFactor)
            height: dialogSurface.height - Math.round(2 * Theme.scaleFactor) + Math.round(4 * Theme.scaleFactor)
            radius: Math.round(11 * Theme.scaleFactor)
            color: "black"
            opacity: 0.28
        }
        Rectangle {
            id: dialogSurface
            objectName: "dialogSurface"
            anchors.fill: parent
            color: Theme.elevated
            border.width: 1
            border.color: Qt.lighter(Theme.borderStrong, 1.4)
            radius: Math.round(10 * Theme.scaleFactor)
        }
    }

    header: Item {
        implicitHeight: headerColumn.implicitHeight

        Column {
            id: headerColumn
            width: parent.width
            spacing: 0

            Text {
                objectName: "titleLabel"
                width: parent.width
                visible: control.title !== ""
                text: control.title
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSubtitle()
                font.weight: Theme.weightBold
                elide: Text.ElideRight
                leftPadding: Math.round(16 * Theme.scaleFactor)
                rightPadding: Math.round(16 * Theme.scaleFactor)
                topPadding: Math.round(14 * Theme.scaleFactor)
                bottomPadding: Math.round(10 * Theme.scaleFactor)
            }

            Rectangle {
                objectName: "titleDivider"
                width: parent.width
                height: 1
                visible: control.title !== ""
                color: Theme.border
            }
        }

        // Movement is measured in the overlay's coordinates, which stay put
        // while the dialog moves under the pointer.
        MouseArea {
            objectName: "dragHandle"
            anchors.fill: parent
            cursorShape: Qt.SizeAllCursor

            property point pressPoint
            property real startX
            property real startY

            onPressed: (mouse) => {
                // Read pointer and place before releasing the anchor: without
                // it the popup falls back to its unanchored position for a moment.
                pressPoint = mapToItem(control.parent, mouse.x, mouse.y)
                startX = control.x
                startY = control.y
                control.anchors.centerIn = undefined
                control.x = startX
                control.y = startY
            }
            onPositionChanged: (mouse) => {
                if (!pressed)
                    return
                var p = mapToItem(control.parent, mouse.x, mouse.y)
                var nx = startX + p.x - pressPoint.x
                var ny = startY + p.y - pressPoint.y
                control.x = Math.max(0, Math.min(nx, control.parent.width - control.width))
                control.y = Math.max(0, Math.min(ny, control.parent.height - control.height))
            }
        }
    }

    footer: Item {
        implicitWidth: buttonRow.implicitWidth + 2 * Math.round(16 * Theme.scaleFactor)
        implicitHeight: buttonRow.height + Math.round(24 * Theme.scaleFactor)

        Row {
            id: buttonRow
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: Math.round(16 * Theme.scaleFactor)
            anchors.bottomMargin: Math.round(12 * Theme.scaleFactor)
            spacing: Math.round(8 * Theme.scaleFactor)

            UserButton {
                objectName: "cancelButton"
                text: control.cancelText
                variant: "secondary"
                visible: control.showCancel
                onClicked: control.reject()
            }
            UserButton {
                objectName: "okButton"
                text: control.okText
                variant: control.okVariant
                onClicked: control.accept()
            }
        }
    }
}
