import QtQuick
import QtQuick.Layouts
import KaldorBench

// A monitor row of an aging panel: its switch, then one tile per joint with
// the latest value ("NaN" where the list has none), shown while the switch
// is on.
RowLayout {
    id: row
    property string switchId: ""
    property alias checked: monitorSwitch.checked
    property alias label: monitorSwitch.label
    property alias fillColor: monitorSwitch.fillColor
    property alias alwaysOn: monitorSwitch.alwaysOn
    property var values: null
    property int jointCount: 0

    Layout.preferredHeight: Theme.dp(24)
    spacing: Theme.dp(2)

    MonitorSwitch {
        id: monitorSwitch
        objectName: row.switchId
        checked: true
    }

    Flow {
        Layout.fillWidth: true
        spacing: Theme.dp(2)
        visible: monitorSwitch.checked
        Repeater {
            objectName: row.switchId + "Tiles"
            model: row.jointCount
            delegate: Row {
                required property int index
                readonly property string valueText: row.values !== null && row.values !== undefined
                                                    && row.values.length > index ? String(row.values[index]) : "NaN"
                spacing: Theme.dp(1)
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "#" + (index + 1)
                    color: "#555"
                    font.pixelSize: Theme.sp(9)
                }
                Rectangle {
                    width: Theme.dp(38)
                    height: Theme.dp(22)
                    radius: Theme.dp(3)
                    border.width: 1
                    border.color: Theme.comboBorder
                    color: Theme.white
                    Text {
                        anchors.centerIn: parent
                        text: parent.parent.valueText
                        color: "#666"
                        font.pixelSize: Theme.sp(9)
                        font.family: "Microsoft YaHei"
                    }
                }
            }
        }
    }
    Item { Layout.fillWidth: !monitorSwitch.checked }
}
