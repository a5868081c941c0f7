import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Gesture tab of the single-motor page: a stored action loaded into up to ten
// editable position fields, five to a row, and played on the hand as typed.
Item {
    id: gestureRoot

    required property SingleMotorControlBackend backend
    required property color panelText
    required property color inputBorder
    required property color buttonHover
    required property color buttonPressed
    required property color sliderFill
    readonly property real fontSize: Math.round(12 * Theme.scaleFactor)

    function s(n) { return Math.round(n * Theme.scaleFactor) }

    // parseInt without a radix; NaN and 0 count as 0, no range limit.
    function positionOf(text) { return parseInt(text) || 0 }

    function collectPositions() {
        var positions = []
        var repeaters = [gestureRepeater, gestureRepeater2]
        for (var r = 0; r < repeaters.length; ++r) {
            for (var i = 0; i < repeaters[r].count; ++i) {
                var entry = repeaters[r].itemAt(i)
                if (!entry)
                    continue
                positions.push(positionOf(entry.children[1].text))
            }
        }
        return positions
    }

    component WButton: StyledButton {
        normalColor: Theme.white
        hoverColor: gestureRoot.buttonHover
        pressedColor: gestureRoot.buttonPressed
        borderColor: gestureRoot.inputBorder
        radius: gestureRoot.s(2)
        font.pixelSize: gestureRoot.fontSize
        // English captions are longer than the Chinese the sizes were made for.
        fitText: true
        leftPadding: gestureRoot.s(4)
        rightPadding: gestureRoot.s(4)
        topPadding: gestureRoot.s(2)
        bottomPadding: gestureRoot.s(2)
    }

    component WTextField: StyledTextField {
        borderColor: gestureRoot.inputBorder
        radius: gestureRoot.s(2)
    }

    component WComboBox: StyledComboBox {
        borderColor: gestureRoot.inputBorder
        radius: gestureRoot.s(2)
    }

    // Entry k of a row: "#<k+1>" and the field of position number k.
    component PositionEntry: RowLayout {
        id: entry
        required property int position
        spacing: gestureRoot.s(2)
        Layout.fillWidth: true

        Label {
            text: "#" + (entry.position + 1)
            font.bold: true
            color: gestureRoot.panelText
            font.pixelSize: gestureRoot.fontSize
            font.family: Theme.fontFamily
        }
        WTextField {
            id: field
            objectName: "gesturePosField" + (entry.position + 1)
            Layout.fillWidth: true
            Layout.preferredWidth: gestureRoot.s(60)
            horizontalAlignment: TextInput.AlignRight
            font.pixelSize: gestureRoot.fontSize
            Component.onCompleted: {
                var loaded = gestureRoot.backend.gesturePositions
                text = entry.position < loaded.length ? String(loaded[entry.position]) : "0"
            }
            Connections {
                target: gestureRoot.backend
                function onGestureActionLoaded(positions) {
                    if (entry.position < positions.length)
                        field.text = String(positions[entry.position])
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: gestureRoot.s(8)
        spacing: gestureRoot.s(8)

        RowLayout {
            spacing: gestureRoot.s(6)
            Label {
                text: qsTr("配置动作选取：")
                color: gestureRoot.panelText
                font.pixelSize: gestureRoot.fontSize
                font.family: Theme.fontFamily
            }
            WComboBox {
                id: comboGesture
                objectName: "comboGesture"
                Layout.preferredWidth: gestureRoot.s(160)
                model: gestureRoot.backend.actionList
                font.pixelSize: gestureRoot.fontSize
            }
            WButton {
                objectName: "gestureLoadButton"
                text: qsTr("加载")
                Layout.preferredWidth: gestureRoot.s(60)
                Layout.preferredHeight: gestureRoot.s(28)
                onClicked: gestureRoot.backend.loadGestureAction(comboGesture.currentText)
            }
            WButton {
                objectName: "gesturePlayButton"
                text: qsTr("播放")
                Layout.preferredWidth: gestureRoot.s(60)
                Layout.preferredHeight: gestureRoot.s(28)
                onClicked: gestureRoot.backend.playGestureAction(gestureRoot.collectPositions())
            }
            Item {
                Layout.fillWidth: true
            }
        }

        RowLayout {
            spacing: gestureRoot.s(4)
            Layout.fillWidth: true
            Repeater {
                id: gestureRepeater
                objectName: "gestureRepeater"
                model: Math.min(gestureRoot.backend.visibleAxisCount, 5)
                delegate: PositionEntry {
                    required property int index
                    position: index
                }
            }
        }

        RowLayout {
            spacing: gestureRoot.s(4)
            Layout.fillWidth: true
            visible: gestureRoot.backend.visibleAxisCount > 5
            Repeater {
                id: gestureRepeater2
                objectName: "gestureRepeater2"
                model: Math.max(0, Math.min(gestureRoot.backend.visibleAxisCount, 10) - 5)
                delegate: PositionEntry {
                    required property int index
                    position: index + 5
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
