import QtQuick
import KaldorBench

// One tactile region as a heat map: a title over rows x cols cells, each
// coloured on the five-stop scale by its value and labelled with it.
Item {
    id: root

    property string title: ""
    property int rows: 4
    property int cols: 4
    // Full colour at this value; must be above 0.
    property int maxValue: 100
    property var pressureData: []

    readonly property color cZero: Theme.heatmapGrad100
    readonly property color cLow: Theme.heatmapGrad75
    readonly property color cMid: Theme.heatmapGrad50
    readonly property color cHigh: Theme.heatmapGrad25
    readonly property color cMax: Theme.heatmapGrad0

    function lerpColor(c1, c2, t) {
        return Qt.rgba(c1.r + t * (c2.r - c1.r), c1.g + t * (c2.g - c1.g), c1.b + t * (c2.b - c1.b), 1)
    }

    function getColorForValue(value) {
        const ratio = Math.max(0, Math.min(1, value / root.maxValue))
        if (ratio < 0.25)
            return lerpColor(cZero, cLow, ratio / 0.25)
        if (ratio < 0.5)
            return lerpColor(cLow, cMid, (ratio - 0.25) / 0.25)
        if (ratio < 0.75)
            return lerpColor(cMid, cHigh, (ratio - 0.5) / 0.25)
        return lerpColor(cHigh, cMax, (ratio - 0.75) / 0.25)
    }

    Column {
        anchors.fill: parent
        spacing: Theme.dp(2)

        Text {
            objectName: "sensorTitle"
            width: parent.width
            height: Theme.dp(30)
            text: root.title
            color: Theme.sensorTitleColor
            font.family: "Arial"
            font.pixelSize: Theme.dp(12)
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        Grid {
            id: grid
            objectName: "sensorCells"
            width: parent.width
            height: root.height - 32
            rows: root.rows
            columns: root.cols

            Repeater {
                model: root.rows * root.cols
                Rectangle {
                    required property int index
                    readonly property int pressureValue: root.pressureData && index < root.pressureData.length
                                                         ? root.pressureData[index] : 0
                    objectName: "sensorCell"
                    width: grid.width / root.cols
                    height: grid.height / root.rows
                    color: root.getColorForValue(pressureValue)
                    border.width: 1
                    border.color: Theme.lightBorder

                    Text {
                        anchors.centerIn: parent
                        text: parent.pressureValue
                        color: "white"
                        font.family: "Arial"
                        font.pixelSize: Theme.dp(8)
                    }
                }
            }
        }
    }
}
