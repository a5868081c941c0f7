pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import KaldorBench
import "CurveFormat.js" as CurveFormat

// The hover read-out: where the pointer stands on the time axis and, for each
// shown curve, its name and the value of its point nearest there.
Rectangle {
    id: readout

    property string header
    // One entry per shown curve: { id, name, color, x, y }.
    property var entries: []
    property int valuePrecision: 2
    property color headerColor: Theme.textSecondary
    property color textColor: Theme.darkLegendText

    width: Theme.dp(150)
    height: hoverColumn.height + Theme.dp(12)
    radius: Theme.dp(3)
    color: "#e622272e"
    border.width: 1
    border.color: "#56616d"

    Column {
        id: hoverColumn
        x: Theme.dp(8)
        width: readout.width - Theme.dp(16)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.dp(3)

        Text {
            objectName: "readoutHeader"
            color: readout.headerColor
            font.pixelSize: Theme.dp(8)
            text: readout.header
        }
        Repeater {
            model: readout.entries
            RowLayout {
                required property var modelData
                width: hoverColumn.width
                spacing: Theme.dp(5)
                Rectangle {
                    Layout.preferredWidth: Theme.dp(8)
                    Layout.preferredHeight: Theme.dp(2)
                    color: parent.modelData.color
                }
                Text {
                    Layout.fillWidth: true
                    text: parent.modelData.name
                    elide: Text.ElideRight
                    color: readout.textColor
                    font.pixelSize: Theme.dp(8)
                }
                Text {
                    objectName: "readoutValue"
                    text: CurveFormat.fixed(parent.modelData.y, readout.valuePrecision)
                    color: parent.modelData.color
                    font.family: "Consolas"
                    font.pixelSize: Theme.dp(8)
                }
            }
        }
    }
}
