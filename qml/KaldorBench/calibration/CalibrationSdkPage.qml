import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Engineering calibration page: twenty joint tiles in three columns, as many
// shown as the product has joints, and the right-hand column with the
// connection panel, the device status and the calibration buttons. Every
// action is a call of the page's own CalibrationBackend.
Item {
    id: page

    property ConnectionBackend connectionBackend: null
    readonly property CalibrationBackend panelBackend: panelBackendObj
    readonly property CalibrationBackend backend: panelBackendObj
    // The tiles' models, in creation order; read by the engineering window.
    property var axisBackends: []

    readonly property color panelBorder: Theme.panelBorder
    readonly property color panelText: Theme.panelText
    readonly property color inputBorder: Theme.inputBorder
    readonly property color buttonHover: Theme.buttonHover
    readonly property color buttonPressed: Theme.buttonPressed
    readonly property color highlightColor: Theme.highlightColor

    function s(n) { return Math.round(n * Theme.scaleFactor) }

    CalibrationBackend {
        id: panelBackendObj
    }

    component CalButton: Button {
        id: calButton
        property bool marked: false
        Layout.fillWidth: true
        implicitHeight: page.s(30)
        background: Rectangle {
            radius: page.s(3)
            border.color: page.inputBorder
            border.width: 1
            color: calButton.marked ? page.highlightColor
                 : calButton.pressed ? page.buttonPressed
                 : calButton.hovered ? page.buttonHover
                 : page.inputBorder
            opacity: calButton.enabled ? 1 : 0.5
        }
        contentItem: Text {
            text: calButton.text
            color: page.panelText
            font.pixelSize: page.s(13)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    component StatusRow: RowLayout {
        id: statusRow
        property string caption
        property string key
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            Layout.preferredWidth: page.s(1)
            text: statusRow.caption
            color: page.panelText
            font.pixelSize: page.s(13)
        }
        Label {
            objectName: "status_" + statusRow.key
            Layout.fillWidth: true
            Layout.preferredWidth: page.s(2)
            horizontalAlignment: Text.AlignHCenter
            text: {
                const v = panelBackendObj.deviceInfo[statusRow.key]
                return v === undefined || v === null ? "" : String(v)
            }
            color: page.panelText
            font.pixelSize: page.s(13)
        }
    }

    component CalGroup: GroupBox {
        id: group
        padding: 8
        topPadding: 28
        background: Rectangle {
            y: group.topPadding - group.bottomPadding
            width: group.width
            height: group.height - group.topPadding + group.bottomPadding
            color: page.panelBorder
            border.color: Theme.lightBorder
            border.width: 1
            radius: page.s(4)
        }
        label: Label {
            x: 8
            text: group.title
            color: page.panelText
            font.pixelSize: page.s(13)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: page.panelBorder
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        GridLayout {
            id: axisGrid
            objectName: "tileGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            columns: 3
            columnSpacing: 0
            rowSpacing: 0

            Repeater {
                id: axisRepeater
                model: 20
                delegate: AxisActual {
                    required property int index
                    objectName: "calibrationTile" + index
                    axisIndex: index + 1
                    showDetailsButton: false
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: page.s(300)
                    Layout.minimumHeight: page.s(170)
                    visible: index < panelBackendObj.jointMax
                    Component.onCompleted: {
                        const list = page.axisBackends
                        list.push(backend)
                        page.axisBackends = list
                    }
                }
            }
        }

        Rectangle {
            color: page.panelBorder
            Layout.preferredWidth: page.s(270)
            Layout.minimumWidth: page.s(270)
            Layout.maximumWidth: page.s(270)
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: page.s(4)
                spacing: page.s(4)

                ConnectionPanel {
                    Layout.fillWidth: true
                    backend: page.connectionBackend
                }

                CalGroup {
                    id: groupStatus
                    objectName: "groupStatus"
                    title: qsTr("状态")
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    ColumnLayout {
                        anchors.fill: parent
                        spacing: page.s(7)
                        StatusRow { caption: qsTr("连接状态:"); key: "connectState" }
                        StatusRow { caption: qsTr("设备型号:"); key: "deviceType" }
                        StatusRow { caption: qsTr("序列号:"); key: "serialNumber" }
                        StatusRow { caption: qsTr("软件版本:"); key: "softwareVersion" }
                        StatusRow { caption: qsTr("硬件版本:"); key: "hardwareVersion" }
                        StatusRow { caption: qsTr("错误信息:"); key: "errorCode" }
                        StatusRow { caption: qsTr("设备 ID :"); key: "deviceId" }
                    }
                }

                CalGroup {
                    id: groupButtons
                    objectName: "groupButtons"
                    title: qsTr("自动按钮")
                    Layout.fillWidth: true

                    ColumnLayout {
                        anchors.fill: parent
                        spacing: page.s(4)

                        RowLayout {
                            spacing: page.s(4)
                            CalButton { objectName: "autoZeroButton"; text: qsTr("自动标零"); onClicked: panelBackendObj.autoZeroClicked() }
                            CalButton { objectName: "clearLimitButton"; text: qsTr("清空限位"); onClicked: panelBackendObj.clearLimitClicked() }
                        }
                        RowLayout {
                            spacing: page.s(4)
                            CalButton { objectName: "saveLimitButton"; text: qsTr("保存限位"); onClicked: panelBackendObj.saveLimitClicked() }
                            // While a chosen workbook is read, the button says so and takes no second one.
                            CalButton {
                                objectName: "loadLimitButton"
                                text: panelBackendObj.limitFileReading ? qsTr("读取中…") : qsTr("加载限位")
                                enabled: !panelBackendObj.limitFileReading
                                onClicked: panelBackendObj.loadLimitClicked()
                            }
                        }
                        RowLayout {
                            spacing: page.s(4)
                            CalButton { objectName: "initialPosButton"; text: qsTr("初始位置"); onClicked: panelBackendObj.initialPosClicked() }
                            CalButton {
                                objectName: "calibrationEnableButton"
                                text: qsTr("使能")
                                marked: panelBackendObj.enableHighlighted
                                onClicked: panelBackendObj.enableClicked()
                            }
                            CalButton {
                                objectName: "calibrationDisableButton"
                                text: qsTr("失能")
                                marked: !panelBackendObj.enableHighlighted
                                onClicked: panelBackendObj.disableClicked()
                            }
                        }
                        RowLayout {
                            spacing: page.s(4)
                            CalButton {
                                objectName: "oppositionTestButton"
                                text: qsTr("对指测试")
                                enabled: panelBackendObj.interferenceTestEnabled
                                onClicked: panelBackendObj.interferenceTestClicked()
                            }
                            StyledTextField {
                                id: leDeviceId
                                objectName: "leDeviceId"
                                Layout.preferredWidth: page.s(50)
                                Layout.maximumWidth: page.s(62)
                                maximumLength: 4
                                horizontalAlignment: TextInput.AlignHCenter
                                color: page.panelText
                                font.pixelSize: page.s(13)
                            }
                            CalButton {
                                objectName: "writeDeviceIdButton"
                                text: qsTr("写入设备ID")
                                onClicked: panelBackendObj.writeDeviceIdClicked(leDeviceId.text)
                            }
                        }
                        RowLayout {
                            spacing: page.s(5)
                            StyledTextField {
                                id: leProt
                                objectName: "leProt"
                                Layout.fillWidth: true
                                maximumLength: 19
                                color: page.panelText
                                font.pixelSize: page.s(13)
                            }
                            CalButton {
                                objectName: "writeSerialButton"
                                text: qsTr("写入序列号")
                                onClicked: panelBackendObj.writeSerialNumberClicked(leProt.text)
                            }
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }
    }
}
