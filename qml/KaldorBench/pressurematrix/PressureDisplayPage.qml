import QtQuick
import QtQuick.Layouts
import KaldorBench

// Whole-hand heat map: five 4 x 4 finger grids over 5 x 5 grids of palm and
// back. Shows `backend`, which is the page's own model unless the host
// passes another one.
Item {
    id: root

    property PressureDisplayBackend backend: ownBackend
    readonly property color bgColor: Theme.pressureBg

    implicitWidth: Theme.dp(600)
    implicitHeight: Theme.dp(400)

    PressureDisplayBackend { id: ownBackend }

    Rectangle {
        anchors.fill: parent
        color: root.bgColor
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(10)
        spacing: Theme.dp(8)

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Theme.dp(1)
            spacing: Theme.dp(6)

            Repeater {
                model: [
                    { title: qsTr("拇指"), key: "thumbData" },
                    { title: qsTr("食指"), key: "indexFingerData" },
                    { title: qsTr("中指"), key: "middleFingerData" },
                    { title: qsTr("无名指"), key: "ringFingerData" },
                    { title: qsTr("小指"), key: "pinkyFingerData" }
                ]
                SensorGrid {
                    required property var modelData
                    objectName: "grid_" + modelData.key
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    title: modelData.title
                    rows: 4
                    cols: 4
                    pressureData: root.backend ? root.backend[modelData.key] : []
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Theme.dp(1)
            spacing: Theme.dp(6)

            Repeater {
                model: [
                    { title: qsTr("手掌"), key: "palmData" },
                    { title: qsTr("手背"), key: "backData" }
                ]
                SensorGrid {
                    required property var modelData
                    objectName: "grid_" + modelData.key
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    title: modelData.title
                    rows: 5
                    cols: 5
                    pressureData: root.backend ? root.backend[modelData.key] : []
                }
            }
        }
    }
}
