import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import KaldorBench

// Engineering main page: the joint tiles over the bottom tabs (joint detail,
// action playback, aging test), the right panel with the connection, the
// device status and the functions, and three popup windows. The page creates
// its model objects; the shell publishes them for the engineering window.
Item {
    id: root

    readonly property MainPageBackend pageBackend: pageBackendObj
    property ConnectionBackend connectionBackend: null
    // The twenty joint tiles' models, in creation order.
    property var axisBackends: []
    readonly property AxisPlotBackend axisPlotBackend: axisPlotObj
    readonly property PressureDisplayBackend mainPressureBackend: pressureBackendObj
    readonly property ResistanceTestBackend mainResistanceBackend: resistanceBackendObj

    readonly property color panelBorder: Theme.panelBorder

    MainPageBackend {
        id: pageBackendObj
        axisPlotBackend: axisPlotObj
        pressureBackend: pressureBackendObj
        resistanceBackend: resistanceBackendObj
        agingBackend: agingBackendObj
        actionBackend: actionBackendObj
        dataCache: dataCacheObj
    }
    AxisPlotBackend {
        id: axisPlotObj
    }
    PressureDisplayBackend {
        id: pressureBackendObj
    }
    ResistanceTestBackend {
        id: resistanceBackendObj
    }
    AgingTestBackend {
        id: agingBackendObj
    }
    ActionPlaybackBackend {
        id: actionBackendObj
    }
    AxisDataCache {
        id: dataCacheObj
    }

    // A tab of the bottom tab bar, as wide as its text.
    component PageTabButton: TabButton {
        id: tabButton
        width: implicitWidth
        background: Rectangle {
            color: tabButton.checked ? Theme.white : Theme.panelBorder
            border.width: 1
            border.color: Theme.lightBorder
        }
        contentItem: Text {
            text: tabButton.text
            color: Theme.panelText
            font.pixelSize: root.s(12)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    function s(n) { return Math.round(n * Theme.scaleFactor) }

    // What the tabs read from their fields, for the page's callers.
    function agingNumber(text, fallback) {
        return agingTab.number(text, fallback)
    }
    function collectAgingTorques() {
        return agingTab.torques()
    }
    function collectActionPositions() {
        return playbackTab.positions()
    }

    // Popup content: a window's page is created while the window shows.
    function loadPlot() {
        if (axisPlotLoader.active && !axisPlotLoader.item && pageBackendObj.axisPlotBackend)
            axisPlotLoader.setSource("qrc:/KaldorBench/axis/AxisPlotPage.qml",
                                     { "backend": pageBackendObj.axisPlotBackend })
    }
    function loadPage(loader, url, model) {
        if (loader.active && !loader.item && model)
            loader.setSource(url, { "backend": model })
    }

    Window {
        id: axisPlotWindow
        objectName: "axisPlotWindow"
        title: qsTr("关节曲线 #")
        width: root.s(590)
        height: root.s(762)
        visible: pageBackendObj.axisPlotBackend !== null && pageBackendObj.axisPlotBackend.visible
        onClosing: {
            if (pageBackendObj.axisPlotBackend)
                pageBackendObj.axisPlotBackend.onWindowClosing()
        }
        Loader {
            id: axisPlotLoader
            objectName: "axisPlotLoader"
            anchors.fill: parent
            active: axisPlotWindow.visible
            onActiveChanged: {
                if (!active)
                    source = ""
                root.loadPlot()
            }
            Component.onCompleted: root.loadPlot()
        }
    }

    Window {
        id: pressureWindow
        objectName: "pressureWindow"
        title: qsTr("压力传感器")
        width: root.s(700)
        height: root.s(500)
        color: Theme.pressureBg
        visible: pageBackendObj.pressureWindowVisible
        onClosing: pageBackendObj.pressureWindowVisible = false
        Loader {
            id: pressureLoader
            objectName: "pressureLoader"
            anchors.fill: parent
            active: pressureWindow.visible
            function load() {
                root.loadPage(pressureLoader, "qrc:/KaldorBench/pressurematrix/PressureDisplayPage.qml",
                              pageBackendObj.pressureBackend)
            }
            onActiveChanged: {
                if (!active)
                    source = ""
                load()
            }
            Component.onCompleted: load()
        }
    }

    // Cannot be closed while a test runs.
    Window {
        id: resistanceWindow
        objectName: "resistanceWindow"
        title: qsTr("阻力测试")
        width: root.s(980)
        height: root.s(800)
        visible: pageBackendObj.resistanceBackend !== null && pageBackendObj.resistanceBackend.visible
        onClosing: close => {
            const test = pageBackendObj.resistanceBackend
            if (test && test.running) {
                close.accepted = false
                return
            }
            if (test)
                test.visible = false
        }
        Loader {
            id: resistanceLoader
            objectName: "resistanceLoader"
            anchors.fill: parent
            active: resistanceWindow.visible
            function load() {
                root.loadPage(resistanceLoader, "qrc:/KaldorBench/main/ResistanceTestPage.qml",
                              pageBackendObj.resistanceBackend)
            }
            onActiveChanged: {
                if (!active)
                    source = ""
                load()
            }
            Component.onCompleted: load()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: root.panelBorder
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
                            visible: index < pageBackendObj.jointCount
                            Layout.fillWidth: true
                            Layout.preferredHeight: root.s(110)
                            Layout.minimumWidth: root.s(300)
                            Component.onCompleted: {
                                backend.axisIndex = index + 1
                                const list = root.axisBackends
                                list.push(backend)
                                root.axisBackends = list
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "tabArea"
                Layout.fillWidth: true
                Layout.preferredHeight: root.s(250)
                Layout.maximumHeight: root.s(250)
                color: Theme.panelBorder

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    TabBar {
                        id: tabBar
                        objectName: "tabBar"
                        Layout.alignment: Qt.AlignHCenter
                        background: Rectangle { color: Theme.panelBorder }
                        PageTabButton {
                            id: jointbut
                            objectName: "jointbut"
                            text: qsTr("关节详情")
                        }
                        PageTabButton {
                            id: actionbut
                            objectName: "actionbut"
                            text: qsTr("动作播放")
                        }
                        PageTabButton {
                            id: agingbut
                            objectName: "agingbut"
                            text: qsTr("老化测试复合控制")
                        }
                    }

                    StackLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        currentIndex: tabBar.currentIndex

                        JointDetailTab {
                            id: detailTab
                            backend: pageBackendObj
                        }
                        ActionPlaybackTab {
                            id: playbackTab
                            backend: pageBackendObj
                        }
                        AgingTestTab {
                            id: agingTab
                            backend: pageBackendObj
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "sidePanel"
            color: root.panelBorder
            Layout.preferredWidth: root.s(270)
            Layout.minimumWidth: root.s(270)
            Layout.maximumWidth: root.s(270)
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: root.s(4)
                spacing: root.s(4)

                ConnectionPanel {
                    Layout.fillWidth: true
                    backend: root.connectionBackend
                }

                DeviceStatusGroup {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    backend: pageBackendObj
                }

                DeviceFunctionGroup {
                    Layout.fillWidth: true
                    backend: pageBackendObj
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }
    }
}
