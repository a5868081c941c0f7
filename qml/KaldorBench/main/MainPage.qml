import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Engineering main page: the live joint table fed by the poll manager, and
// the right-hand column with the connection panel and the device status.
Item {
    id: page

    property ConnectionBackend connectionBackend: null
    readonly property MainPageBackend backend: mainBackend
    readonly property MainPageBackend pageBackend: mainBackend
    readonly property bool deviceConnected: connectionBackend !== null && connectionBackend.connected
    // The twenty joint tiles' models, in creation order.
    property var axisBackends: []
    readonly property AxisPlotBackend axisPlotBackend: plotBackend
    readonly property PressureDisplayBackend mainPressureBackend: pressureBackendObj
    readonly property ResistanceTestBackend mainResistanceBackend: resistanceBackendObj

    MainPageBackend {
        id: mainBackend
        axisPlotBackend: plotBackend
        pressureBackend: pressureBackendObj
    }
    AxisPlotBackend {
        id: plotBackend
    }
    PressureDisplayBackend {
        id: pressureBackendObj
    }
    ResistanceTestBackend {
        id: resistanceBackendObj
    }

    function s(n) { return Math.round(n * Theme.scaleFactor) }

    // The joint curve window: its page is loaded each time it shows and
    // unloaded while it is hidden.
    Window {
        id: plotWindow
        objectName: "plotWindow"
        title: qsTr("关节曲线 #")
        width: page.s(590)
        height: page.s(762)
        visible: plotBackend.visible
        onClosing: plotBackend.onWindowClosing()
        Loader {
            id: plotLoader
            objectName: "plotLoader"
            anchors.fill: parent
            active: plotWindow.visible
            onActiveChanged: {
                if (active)
                    setSource("qrc:/KaldorBench/axis/AxisPlotPage.qml", { "backend": plotBackend })
            }
        }
    }

    // The resistance test popup; closing it resumes polling.
    Window {
        id: resistanceWindow
        objectName: "resistanceWindow"
        title: qsTr("阻力测试")
        width: page.s(600)
        height: page.s(400)
        visible: resistanceBackendObj.visible
        onClosing: resistanceBackendObj.visible = false
    }

    function cellText(value) {
        return (value === undefined || value === null) ? "-" : String(value)
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.white

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Theme.dp(8)
                spacing: Theme.dp(4)

                Flow {
                    id: tileGrid
                    objectName: "tileGrid"
                    Layout.fillWidth: true
                    spacing: 0
                    Repeater {
                        model: 20
                        delegate: AxisSimple {
                            required property int index
                            objectName: "mainTile" + index
                            visible: index < mainBackend.jointCount
                            Component.onCompleted: {
                                backend.axisIndex = index + 1
                                const list = page.axisBackends
                                list.push(backend)
                                page.axisBackends = list
                            }
                        }
                    }
                }

                RowLayout {
                    spacing: page.s(6)
                    StyledButton {
                        objectName: "enableButton"
                        text: qsTr("使能")
                        highlight: mainBackend.enableHighlighted
                        onClicked: mainBackend.requestPower(true)
                    }
                    StyledButton {
                        objectName: "disableButton"
                        text: qsTr("失能")
                        onClicked: mainBackend.requestPower(false)
                    }
                    StyledButton {
                        objectName: "saveConfigButton"
                        text: qsTr("保存")
                        onClicked: mainBackend.saveConfigClicked()
                    }
                    StyledButton {
                        objectName: "resistanceButton"
                        text: qsTr("阻力测试")
                        onClicked: mainBackend.resistanceTestClicked()
                    }
                    StyledButton {
                        objectName: "realtimePlotButton"
                        text: qsTr("实时曲线")
                        onClicked: mainBackend.realtimePlotClicked()
                    }
                }

                Text {
                    text: qsTr("关节状态")
                    color: Theme.panelText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSubtitle()
                    font.weight: Theme.weightBold
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: Theme.dp(28)
                    color: Theme.tableHeaderBg
                    border.width: 1
                    border.color: Theme.tableGrid

                    Row {
                        anchors.fill: parent
                        Repeater {
                            model: [qsTr("关节"), qsTr("位置"), qsTr("温度"), qsTr("电流"), qsTr("速度"), qsTr("负载")]
                            delegate: Text {
                                required property string modelData
                                width: parent.width / 6
                                height: parent.height
                                text: modelData
                                color: Theme.tableHeaderText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontBody()
                                font.weight: Theme.weightBold
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }

                ListView {
                    id: jointList
                    objectName: "jointList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: mainBackend.jointRows
                    delegate: Rectangle {
                        id: row
                        required property var modelData
                        required property int index
                        width: jointList.width
                        height: Theme.dp(26)
                        color: index % 2 === 0 ? Theme.tableDefaultRow : Theme.lightTableAltRow
                        border.width: 1
                        border.color: Theme.lightTableSeparator

                        Row {
                            anchors.fill: parent
                            Repeater {
                                model: [row.modelData.joint, row.modelData.position, row.modelData.temperature,
                                        row.modelData.current, row.modelData.velocity, row.modelData.load]
                                delegate: Text {
                                    required property var modelData
                                    width: row.width / 6
                                    height: row.height
                                    text: page.cellText(modelData)
                                    color: Theme.panelText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontBody()
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                }
                            }
                        }
                    }

                    Text {
                        anchors.centerIn: parent
                        visible: jointList.count === 0
                        text: qsTr("暂无数据，请先连接设备")
                        color: Theme.disabledText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontBody()
                    }
                }
            }
        }

        Rectangle {
            color: Theme.panelBorder
            Layout.preferredWidth: Math.round(270 * Theme.scaleFactor)
            Layout.minimumWidth: Math.round(270 * Theme.scaleFactor)
            Layout.maximumWidth: Math.round(270 * Theme.scaleFactor)
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Math.round(4 * Theme.scaleFactor)
                spacing: Math.round(4 * Theme.scaleFactor)

                ConnectionPanel {
                    Layout.fillWidth: true
                    backend: page.connectionBackend
                }

                StyledGroupBox {
                    title: qsTr("状态")
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    ColumnLayout {
                        anchors.fill: parent
                        spacing: Theme.dp(6)

                        Text {
                            objectName: "connectState"
                            text: page.deviceConnected ? qsTr("设备在线") : qsTr("设备离线")
                            color: page.deviceConnected ? Theme.statusConnected : Theme.panelText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody()
                        }
                        Text {
                            text: qsTr("关节数：%1").arg(mainBackend.jointCount)
                            color: Theme.panelText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody()
                        }
                        Item {
                            Layout.fillHeight: true
                        }
                    }
                }
            }
        }
    }
}
