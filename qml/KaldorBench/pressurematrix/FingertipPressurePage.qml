import QtQuick
import QtQuick.Layouts
import KaldorBench

// Fingertip heat map: five finger grids of 8 rows x 2 columns. The grids
// show the page's own model, which `backend` publishes for the host to fill.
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

    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(10)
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
                rows: 8
                cols: 2
                pressureData: ownBackend[modelData.key]
            }
        }
    }
}
