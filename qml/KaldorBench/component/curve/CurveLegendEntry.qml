import QtQuick
import KaldorBench

// One curve in the chart's legend: its colour and name (with its newest value
// when asked), dimmed while the curve is hidden; a click shows or hides it.
Item {
    id: entry

    property color lineColor
    property string text
    property bool shown: true
    property color textColor: Theme.darkLegendText

    signal toggled()

    width: entryRow.width
    height: entryRow.height
    opacity: entry.shown ? 1.0 : 0.35

    Row {
        id: entryRow
        spacing: Theme.dp(4)
        Rectangle {
            width: Theme.dp(12)
            height: Math.max(1, Theme.dp(2))
            anchors.verticalCenter: parent.verticalCenter
            color: entry.lineColor
        }
        Text {
            objectName: "legendText"
            anchors.verticalCenter: parent.verticalCenter
            color: entry.textColor
            font.family: Theme.fontFamily
            font.pixelSize: Theme.dp(9)
            text: entry.text
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.toggled()
    }
}
