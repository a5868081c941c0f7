import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Column of the live joint curves: the poll read switches and one small chart
// per chosen joint and quantity, fed by the joint curve backend.
Rectangle {
    id: root
    required property JointCurveBackend backend

    property string selectedChartKey: ""
    readonly property int windowPoints: 120

    ListModel { id: charts }

    function addCurveChart(cell) {
        if (!cell || !cell.chartKey)
            return
        root.selectedChartKey = cell.chartKey
        for (let i = 0; i < charts.count; ++i) {
            if (charts.get(i).chartKey === cell.chartKey) {
                chartList.positionViewAtIndex(i, ListView.Contain)
                return
            }
        }
        charts.append({ chartKey: cell.chartKey, jointIndex: cell.jointIndex, jointName: cell.jointName,
                        paramId: cell.paramId, paramName: cell.paramName, curveColor: String(cell.curveColor) })
        Qt.callLater(function() { chartList.positionViewAtEnd() })
    }

    color: Theme.bg
    radius: Theme.dp(6)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(6)
        spacing: Theme.dp(6)

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.dp(4)
            Repeater {
                model: [
                    { label: qsTr("位置"), prop: "pollPositionEnabled" },
                    { label: qsTr("电流"), prop: "pollCurrentEnabled" },
                    { label: qsTr("温度"), prop: "pollTemperatureEnabled" },
                    { label: qsTr("错误码"), prop: "pollErrorEnabled" }
                ]
                PanelCheckBox {
                    required property var modelData
                    objectName: "pollRead_" + modelData.prop
                    text: modelData.label
                    checked: UserMainWindow[modelData.prop]
                    onToggled: UserMainWindow[modelData.prop] = checked
                }
            }
            Item { Layout.fillWidth: true }
            UserButton {
                text: qsTr("清空")
                onClicked: charts.clear()
            }
        }

        Text {
            visible: charts.count === 0
            Layout.fillWidth: true
            text: qsTr("点击关节状态表中的数值以添加曲线")
            wrapMode: Text.WordWrap
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.dp(11)
        }

        ListView {
            id: chartList
            objectName: "curveCharts"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: Theme.dp(6)
            model: charts

            delegate: Rectangle {
                id: card
                required property string chartKey
                required property int jointIndex
                required property string jointName
                required property string paramId
                required property string paramName
                required property string curveColor
                required property int index
                property var points: []

                width: chartList.width
                height: Theme.dp(110)
                radius: Theme.dp(6)
                color: Theme.surface
                border.width: 1
                border.color: card.chartKey === root.selectedChartKey ? Theme.accent : Theme.border

                Connections {
                    target: root.backend
                    function onAllJointSampleAppended(samples, timestampMs) {
                        const sample = samples[card.jointIndex - 1]
                        if (!sample)
                            return
                        const value = sample[card.paramId]
                        const next = card.points.concat([value])
                        card.points = next.length > root.windowPoints ? next.slice(next.length - root.windowPoints) : next
                        plot.requestPaint()
                    }
                }

                Text {
                    id: cardTitle
                    x: Theme.dp(8)
                    y: Theme.dp(4)
                    text: card.jointName + " · " + card.paramName
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.dp(11)
                }
                Text {
                    anchors.right: closeButton.left
                    anchors.rightMargin: Theme.dp(6)
                    y: Theme.dp(4)
                    text: card.points.length ? String(card.points[card.points.length - 1]) : "--"
                    color: card.curveColor
                    font.family: "Courier New"
                    font.pixelSize: Theme.dp(11)
                }
                Text {
                    id: closeButton
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.dp(8)
                    y: Theme.dp(2)
                    text: "\u2715"
                    color: Theme.textSecondary
                    font.pixelSize: Theme.dp(12)
                    MouseArea {
                        anchors.fill: parent
                        onClicked: charts.remove(card.index)
                    }
                }

                Canvas {
                    id: plot
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.top: cardTitle.bottom
                    anchors.margins: Theme.dp(6)
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        const pts = card.points
                        if (pts.length < 2)
                            return
                        let lo = Math.min.apply(null, pts), hi = Math.max.apply(null, pts)
                        if (hi === lo) { hi += 1; lo -= 1 }
                        ctx.strokeStyle = card.curveColor
                        ctx.lineWidth = 2
                        ctx.beginPath()
                        for (let i = 0; i < pts.length; ++i) {
                            const x = width * i / (root.windowPoints - 1)
                            const y = height - (pts[i] - lo) / (hi - lo) * height
                            if (i === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y)
                        }
                        ctx.stroke()
                    }
                }
            }
        }
    }
}
