import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// One joint tile of the calibration page: command position by slider or spin
// box, the live position, homing, the minimum and maximum limits and the two
// range-end buttons. The backend checks every entry; the tile only passes it
// on and keeps its slider and spin box on the backend's command position.
Item {
    id: tile

    property AxisActualBackend backend: backendObj
    property int axisIndex: 1
    property bool showDetailsButton: true

    readonly property color panelBorder: Theme.panelBorder
    readonly property color panelText: Theme.panelText
    readonly property color inputBorder: Theme.inputBorder
    readonly property color buttonHover: Theme.buttonHover
    readonly property color buttonPressed: Theme.buttonPressed
    readonly property color sliderFill: Theme.sliderFill

    function s(n) { return Math.round(n * Theme.scaleFactor) }

    width: s(464)
    height: s(189)

    AxisActualBackend {
        id: backendObj
        axisIndex: tile.axisIndex
    }

    Connections {
        target: tile.backend
        function onCommandPositionChanged() {
            if (!posSlider.pressed)
                posSlider.value = tile.backend.commandPosition
            Qt.callLater(function() { posSpin.value = tile.backend.commandPosition })
        }
        function onConnectedChanged() {
            if (!tile.backend.connected)
                posSlider.value = tile.backend.commandPosition
        }
    }

    component TileButton: Button {
        id: button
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

    component TileLabel: Text {
        color: tile.panelText
        font.pixelSize: tile.s(13)
    }

    component LimitField: StyledTextField {
        maximumLength: 5
        color: tile.panelText
        font.pixelSize: tile.s(13)
        horizontalAlignment: Text.AlignHCenter
        validator: IntValidator {
            bottom: tile.backend.minPosition
            top: tile.backend.maxPosition
        }
    }

    Rectangle {
        anchors.fill: parent
        color: tile.panelBorder
        border.color: tile.panelBorder
    }

    GroupBox {
        id: subject
        anchors.fill: parent
        anchors.margins: tile.s(2)
        padding: tile.s(6)
        topPadding: tile.s(22)
        title: tile.backend.axisTitle
        background: Rectangle {
            y: subject.topPadding - subject.bottomPadding
            width: subject.width
            height: subject.height - subject.topPadding + subject.bottomPadding
            color: tile.panelBorder
            border.color: Theme.lightBorder
            border.width: 1
            radius: tile.s(4)
        }
        label: Text {
            objectName: "tileTitle"
            width: subject.width
            text: subject.title
            color: tile.panelText
            font.pixelSize: tile.s(13)
            horizontalAlignment: Text.AlignHCenter
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: tile.s(4)

            RowLayout {
                Layout.fillWidth: true
                spacing: tile.s(6)
                TileLabel { text: qsTr("位置") }
                StyledSlider {
                    id: posSlider
                    objectName: "posSlider"
                    Layout.fillWidth: true
                    height: tile.s(22)
                    from: tile.backend.minPosition
                    to: tile.backend.maxPosition
                    stepSize: 10
                    Component.onCompleted: value = tile.backend.commandPosition
                    onMoved: tile.backend.setPositionFromUi(Math.round(value))
                    onPressedChanged: {
                        if (!pressed && !tile.backend.connected)
                            value = tile.backend.commandPosition
                    }
                }
                SpinBox {
                    id: posSpin
                    objectName: "posSpin"
                    from: tile.backend.minPosition
                    to: tile.backend.maxPosition
                    editable: true
                    implicitWidth: tile.s(76)
                    Component.onCompleted: value = tile.backend.commandPosition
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
                spacing: tile.s(6)
                TileLabel {
                    text: qsTr("当前位置")
                    Layout.fillWidth: true
                    Layout.minimumWidth: tile.s(64)
                    Layout.maximumWidth: tile.s(80)
                    Layout.preferredWidth: tile.s(2)
                }
                TileLabel {
                    objectName: "positionText"
                    text: String(tile.backend.positionState)
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    Layout.minimumWidth: tile.s(40)
                    Layout.maximumWidth: tile.s(50)
                    Layout.preferredWidth: tile.s(2)
                }
                LimitField {
                    id: homingInput
                    objectName: "homingInput"
                    Layout.fillWidth: true
                    Layout.preferredWidth: tile.s(2)
                }
                TileButton {
                    objectName: "homingButton"
                    text: qsTr("标零")
                    Layout.fillWidth: true
                    Layout.preferredWidth: tile.s(3)
                    onClicked: tile.backend.homingFromUi(homingInput.text)
                }
                TileButton {
                    id: btnShow
                    objectName: "detailsButton"
                    text: qsTr("详情")
                    visible: tile.showDetailsButton && tile.backend.showButtonVisible
                    Layout.fillWidth: true
                    Layout.preferredWidth: tile.s(2)
                    onClicked: tile.backend.showDetails()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: tile.s(6)

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: tile.s(2)
                    spacing: tile.s(4)

                    RowLayout {
                        spacing: tile.s(4)
                        TileLabel { text: qsTr("最小限位"); Layout.minimumWidth: tile.s(64) }
                        TileLabel {
                            objectName: "currentMinText"
                            text: String(tile.backend.currentMinLimit)
                            Layout.minimumWidth: tile.s(40)
                            Layout.maximumWidth: tile.s(80)
                        }
                        LimitField {
                            id: leMin
                            objectName: "leMin"
                            Layout.fillWidth: true
                            Layout.minimumWidth: tile.s(40)
                            Layout.maximumWidth: tile.s(80)
                            placeholderText: String(tile.backend.minPosition)
                        }
                        TileButton {
                            objectName: "saveMinButton"
                            text: qsTr("保存")
                            implicitWidth: tile.s(36)
                            onClicked: tile.backend.saveMinLimit(leMin.text)
                        }
                    }
                    RowLayout {
                        spacing: tile.s(4)
                        TileLabel { text: qsTr("最大限位"); Layout.minimumWidth: tile.s(64) }
                        TileLabel {
                            objectName: "currentMaxText"
                            text: String(tile.backend.currentMaxLimit)
                            Layout.minimumWidth: tile.s(40)
                            Layout.maximumWidth: tile.s(80)
                        }
                        LimitField {
                            id: leMax
                            objectName: "leMax"
                            Layout.fillWidth: true
                            Layout.minimumWidth: tile.s(40)
                            Layout.maximumWidth: tile.s(80)
                            placeholderText: String(tile.backend.maxPosition)
                        }
                        TileButton {
                            objectName: "saveMaxButton"
                            text: qsTr("保存")
                            implicitWidth: tile.s(36)
                            onClicked: tile.backend.saveMaxLimit(leMax.text)
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: tile.s(1)
                    spacing: tile.s(4)

                    TileButton {
                        objectName: "clearLimitsButton"
                        text: qsTr("清空限位")
                        Layout.fillWidth: true
                        enabled: tile.backend.resetEnabled
                        onClicked: {
                            tile.backend.resetLimits()
                            leMin.text = "0"
                            leMax.text = "0"
                        }
                    }
                    RowLayout {
                        spacing: tile.s(4)
                        TileButton {
                            objectName: "minEndButton"
                            text: String(tile.backend.minPosition)
                            Layout.fillWidth: true
                            Layout.minimumWidth: tile.s(24)
                            onClicked: tile.backend.moveToZero()
                        }
                        TileButton {
                            objectName: "maxEndButton"
                            text: String(tile.backend.maxPosition)
                            Layout.fillWidth: true
                            Layout.minimumWidth: tile.s(28)
                            onClicked: tile.backend.moveToMax()
                        }
                    }
                }
            }
        }
    }
}
