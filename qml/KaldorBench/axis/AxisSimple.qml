import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// One joint tile of the engineering main page: a position slider and spin
// box, the reported position and temperature, and the homing, zero and
// details buttons. Whoever embeds a tile connects the backend's requests.
Item {
    id: tile

    property AxisSimpleBackend backend: backendObj

    readonly property color panelBorder: Theme.panelBorder
    readonly property color panelText: Theme.panelText
    readonly property color inputBorder: Theme.inputBorder
    readonly property color buttonHover: Theme.buttonHover
    readonly property color buttonPressed: Theme.buttonPressed
    readonly property color sliderFill: Theme.sliderFill

    function s(n) { return Math.round(n * Theme.scaleFactor) }

    width: s(380)
    height: s(130)

    AxisSimpleBackend {
        id: backendObj
    }

    // The slider follows the commanded position except while it is held: a
    // playing action or the aging test must not pull it from under the pointer.
    Connections {
        target: tile.backend
        function onCommandPositionChanged() {
            if (!posSlider.pressed)
                posSlider.value = tile.backend.commandPosition
        }
    }

    component TileButton: Button {
        id: button
        implicitWidth: tile.s(48)
        font.pixelSize: tile.s(12)
        background: Rectangle {
            radius: tile.s(3)
            border.width: 1
            border.color: tile.inputBorder
            color: button.pressed ? tile.buttonPressed : (button.hovered ? tile.buttonHover : tile.inputBorder)
        }
        contentItem: Text {
            text: button.text
            font: button.font
            color: tile.panelText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Rectangle {
        anchors.fill: parent
        color: tile.panelBorder
        border.color: tile.panelBorder
    }

    GroupBox {
        id: box
        anchors.fill: parent
        anchors.margins: tile.s(4)
        title: tile.backend.axisTitle
        label: Text {
            objectName: "tileTitle"
            width: box.width
            text: box.title
            color: tile.panelText
            font.pixelSize: tile.s(13)
            horizontalAlignment: Text.AlignHCenter
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: tile.s(4)
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: tile.s(6)
                Text {
                    text: qsTr("位置")
                    color: tile.panelText
                    font.pixelSize: tile.s(13)
                }
                StyledSlider {
                    id: posSlider
                    objectName: "posSlider"
                    Layout.fillWidth: true
                    width: tile.s(280)
                    height: tile.s(22)
                    from: 0
                    to: tile.backend.maxPosition
                    Component.onCompleted: value = tile.backend.commandPosition
                    onMoved: tile.backend.setPositionFromUi(Math.round(value))
                }
                SpinBox {
                    id: posSpin
                    objectName: "posSpin"
                    from: 0
                    to: tile.backend.maxPosition
                    value: tile.backend.commandPosition
                    editable: true
                    implicitWidth: tile.s(76)
                    onValueModified: tile.backend.setPositionFromUi(value)
                    background: Rectangle {
                        color: Theme.white
                        border.width: 1
                        border.color: tile.inputBorder
                        radius: tile.s(3)
                    }
                    contentItem: TextInput {
                        text: posSpin.displayText
                        font: posSpin.font
                        color: tile.panelText
                        selectionColor: tile.sliderFill
                        selectedTextColor: Theme.white
                        horizontalAlignment: Qt.AlignHCenter
                        verticalAlignment: Qt.AlignVCenter
                        readOnly: !posSpin.editable
                        validator: posSpin.validator
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                    }
                    up.indicator: Rectangle {
                        x: posSpin.width - width
                        height: posSpin.height / 2
                        implicitWidth: tile.s(20)
                        color: posSpin.up.pressed ? tile.buttonPressed
                                                  : (posSpin.up.hovered ? tile.buttonHover : Theme.spinBoxBg)
                        border.color: tile.inputBorder
                        Text { anchors.centerIn: parent; text: "+"; color: tile.panelText }
                    }
                    down.indicator: Rectangle {
                        x: posSpin.width - width
                        y: posSpin.height / 2
                        height: posSpin.height / 2
                        implicitWidth: tile.s(20)
                        color: posSpin.down.pressed ? tile.buttonPressed
                                                    : (posSpin.down.hovered ? tile.buttonHover : Theme.spinBoxBg)
                        border.color: tile.inputBorder
                        Text { anchors.centerIn: parent; text: "-"; color: tile.panelText }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: tile.s(8)
                Text {
                    text: qsTr("当前")
                    color: tile.panelText
                    font.pixelSize: tile.s(13)
                }
                Text {
                    objectName: "positionText"
                    Layout.preferredWidth: tile.s(48)
                    horizontalAlignment: Text.AlignHCenter
                    text: String(tile.backend.positionState)
                    color: tile.panelText
                    font.pixelSize: tile.s(13)
                }
                Text {
                    objectName: "temperatureText"
                    Layout.preferredWidth: tile.s(48)
                    horizontalAlignment: Text.AlignHCenter
                    text: tile.backend.temperatureText
                    color: tile.panelText
                    font.pixelSize: tile.s(13)
                }
                Item { Layout.fillWidth: true }
                TileButton {
                    id: homingButton
                    objectName: "homingButton"
                    text: "4095"
                    onClicked: tile.backend.moveToHoming()
                }
                TileButton {
                    objectName: "zeroButton"
                    implicitWidth: homingButton.width
                    text: "0"
                    onClicked: tile.backend.moveToZero()
                }
                TileButton {
                    objectName: "detailsButton"
                    implicitWidth: homingButton.width
                    text: qsTr("详情")
                    onClicked: tile.backend.showDetails()
                }
            }
        }
    }
}
