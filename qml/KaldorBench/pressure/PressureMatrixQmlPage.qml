import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The tactile page: the downsampled and the raw tactile data of the hand, one
// tab each; tells the main window which view it shows.
Rectangle {
    id: root

    property bool rawTactileSupported: true
    signal pressureTabChanged(int index)

    readonly property Pressure3DBackend threeD: UserMainWindow.pressure3DBackend

    color: Theme.bg

    Connections {
        target: root.threeD
        function onActiveChanged() {
            root.pressureTabChanged(root.threeD.active ? -1 : tabs.currentIndex)
        }
    }

    component RegionGrid: Column {
        id: grid
        property var backend: null
        spacing: Theme.dp(4)
        Repeater {
            model: grid.backend ? [
                { name: qsTr("拇指"), values: grid.backend.thumbData },
                { name: qsTr("食指"), values: grid.backend.indexFingerData },
                { name: qsTr("中指"), values: grid.backend.middleFingerData },
                { name: qsTr("无名指"), values: grid.backend.ringFingerData },
                { name: qsTr("小指"), values: grid.backend.pinkyFingerData },
                { name: qsTr("手掌"), values: grid.backend.palmData },
                { name: qsTr("手背"), values: grid.backend.backData }
            ] : []
            Row {
                required property var modelData
                spacing: 1
                Text {
                    width: Theme.dp(60)
                    text: modelData.name
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.dp(11)
                }
                Repeater {
                    model: modelData.values
                    Rectangle {
                        required property var modelData
                        width: Theme.dp(8)
                        height: Theme.dp(18)
                        color: Qt.rgba(0.37, 0.61, 0.88, Math.min(1, 0.12 + modelData / 255))
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(12)
        spacing: Theme.dp(8)

        TabBar {
            id: tabs
            Layout.fillWidth: true
            TabButton { text: qsTr("降采样压力数据") }
            TabButton { text: qsTr("原始压力数据") }
            onCurrentIndexChanged: root.pressureTabChanged(currentIndex)
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            RegionGrid { backend: UserMainWindow.pressureDownsampledBackend }

            Item {
                RegionGrid {
                    visible: root.rawTactileSupported
                    backend: UserMainWindow.pressureRawBackend
                }
                Text {
                    anchors.centerIn: parent
                    visible: !root.rawTactileSupported
                    text: qsTr("固件不支持原始压力数据\n（仅 CAN-FD 连接支持）")
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSubtitle()
                }
            }
        }
    }
}
