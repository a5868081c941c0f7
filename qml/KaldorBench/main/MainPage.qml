import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Engineering main page: the grid of joint tiles fed by the poll manager, and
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
        resistanceBackend: resistanceBackendObj
        dataCache: dataCacheObj
    }
    AxisDataCache {
        id: dataCacheObj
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

    Rectangle {
        anchors.fill: parent
        color: Theme.panelBorder
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ScrollView {
                id: tileScroll
                objectName: "tileScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                GridLayout {
                    id: tileGrid
                    objectName: "tileGrid"
                    width: tileScroll.availableWidth
                    columns: 3
                    rowSpacing: 0
                    columnSpacing: 0

                    Repeater {
                        model: 20
                        delegate: AxisSimple {
                            required property int index
                            objectName: "mainTile" + index
                            visible: index < mainBackend.jointCount
                            Layout.fillWidth: true
                            Layout.preferredHeight: page.s(110)
                            Layout.minimumWidth: page.s(300)
                            Component.onCompleted: {
                                backend.axisIndex = index + 1
                                const list = page.axisBackends
                                list.push(backend)
                                page.axisBackends = list
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "tabArea"
                Layout.fillWidth: true
                Layout.preferredHeight: page.s(250)
                Layout.maximumHeight: page.s(250)
                color: Theme.panelBorder

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    RowLayout {
                        spacing: page.s(6)
                        StyledButton {
                            objectName: "enableButton"
                            text: qsTr("使能")
                            highlight: mainBackend.enableHighlighted
                            onClicked: mainBackend.enableClicked()
                        }
                        StyledButton {
                            objectName: "disableButton"
                            text: qsTr("失能")
                            onClicked: mainBackend.disableClicked()
                        }
                        StyledButton {
                            objectName: "saveConfigButton"
                            text: qsTr("保存")
                            onClicked: mainBackend.saveClicked()
                        }
                        StyledButton {
                            objectName: "resistanceButton"
                            text: qsTr("阻力测试")
                            visible: mainBackend.resistanceButtonVisible
                            onClicked: mainBackend.resistanceTestClicked()
                        }
                        StyledButton {
                            objectName: "realtimePlotButton"
                            text: qsTr("实时曲线")
                            onClicked: mainBackend.realtimePlotClicked()
                        }
                    }
                    Item {
                        Layout.fillHeight: true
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
