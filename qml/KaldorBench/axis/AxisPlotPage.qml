import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtCharts
import KaldorBench

// Content of the joint curve window: three realtime charts of the detail
// joint (position, temperature, current) under a toolbar that sets the points
// kept per curve and starts or pauses the recording. The charts hand their
// series and x axes to the backend, which fills them.
Rectangle {
    id: page

    required property AxisPlotBackend backend

    function s(n) { return Math.round(n * Theme.scaleFactor) }

    width: s(590)
    height: s(762)
    color: Theme.panelBorder

    component ToolButton: Button {
        id: button
        implicitWidth: page.s(61)
        implicitHeight: page.s(24)
        font.pixelSize: page.s(12)
        background: Rectangle {
            radius: page.s(3)
            border.width: 1
            border.color: Theme.inputBorder
            color: button.pressed ? Theme.buttonPressed : (button.hovered ? Theme.buttonHover : Theme.inputBorder)
        }
        contentItem: Text {
            text: button.text
            font: button.font
            color: Theme.panelText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // A chart view that holds the curve, its axes and its layout, drawn by a
    // painter over it that redraws only what a sample changes.
    //
    // The time axis slides with every sample. A shown axis of the chart lays
    // its labels out anew (as rich text) whenever its range moves, which cost
    // more than all of the frame's drawing; so the axis the backend slides is
    // hidden, and what it would show is drawn apart: its grid, line and ticks,
    // which stay at the quarters of the plot, by a second axis whose range
    // never moves (its labels laid out but not shown, to keep the room they
    // take), and its labels by the painter.
    component CurveChart: Item {
        id: card
        property alias chartName: chart.objectName
        property alias title: chart.title
        property alias axisX: xAxis
        property alias series: line
        property real yMin: 0
        property real yMax: 1
        property string yTitle: ""
        property color lineColor: "blue"
        // A tick's label: one decimal more than the tick spacing's first
        // digit needs, at least one.
        function tickLabel(value, span) {
            return value.toFixed(span > 0 ? Math.max(-Math.floor(Math.log10(span / 4)), 0) + 1 : 1)
        }
        Layout.fillWidth: true
        Layout.fillHeight: true

        ChartView {
            id: chart
            anchors.fill: parent
            antialiasing: true
            legend.visible: false
            margins.left: 5
            margins.right: 5
            margins.top: 5
            margins.bottom: 5
            ValueAxis {
                id: xAxis
                min: 0
                max: 1
                visible: false
            }
            ValueAxis {
                id: xGrid
                min: 0
                max: 1
                labelsColor: "transparent"
            }
            ValueAxis {
                id: yAxis
                min: card.yMin
                max: card.yMax
                titleText: card.yTitle
            }
            LineSeries {
                id: line
                axisX: xAxis
                axisY: yAxis
                color: card.lineColor
                width: 2
                // The painter draws the line: this keeps the chart from
                // laying out a path of its own for it after every sample.
                useOpenGL: true
            }
            // Holds the grid's axis in the chart; it has no points.
            LineSeries {
                axisX: xGrid
                axisY: yAxis
                useOpenGL: true
            }
        }
        ChartPlotPainter {
            anchors.fill: chart
            chart: chart
            labelledAxis: xAxis
        }

        // The grid axis' room for labels, as wide as the time axis' own: its
        // range follows the time axis only when the labels' lengths change.
        function syncGridRange() {
            const first = tickLabel(xAxis.min, xAxis.max - xAxis.min)
            const last = tickLabel(xAxis.max, xAxis.max - xAxis.min)
            if (first.length !== gridLabelLengths[0] || last.length !== gridLabelLengths[1]) {
                gridLabelLengths = [first.length, last.length]
                xGrid.min = xAxis.min
                xGrid.max = xAxis.max
            }
        }
        property var gridLabelLengths: [0, 0]
        Connections {
            target: xAxis
            function onRangeChanged() { card.syncGridRange() }
        }
        Component.onCompleted: syncGridRange()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: page.s(32)
            Layout.leftMargin: page.s(8)
            Layout.rightMargin: page.s(8)
            spacing: page.s(8)

            Text {
                text: qsTr("缓存大小：")
                color: Theme.panelText
                font.pixelSize: page.s(12)
            }
            StyledTextField {
                id: cacheField
                objectName: "cacheField"
                Layout.preferredWidth: page.s(72)
                Layout.preferredHeight: page.s(24)
                text: "5000"
                horizontalAlignment: Text.AlignRight
                color: Theme.panelText
                font.pixelSize: page.s(12)
                validator: IntValidator { bottom: 100; top: 999999 }
            }
            ToolButton {
                objectName: "setCacheButton"
                text: qsTr("设置")
                onClicked: {
                    const n = parseInt(cacheField.text)
                    page.backend.setCacheSize(isNaN(n) ? 0 : n)
                }
            }
            ToolButton {
                objectName: "startButton"
                text: qsTr("开始")
                onClicked: page.backend.start()
            }
            ToolButton {
                objectName: "pauseButton"
                text: qsTr("暂停")
                onClicked: page.backend.stop()
            }
            Item { Layout.fillWidth: true }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separatorLine
        }

        CurveChart {
            chartName: "positionChart"
            title: qsTr("实时位置（位置/时间）")
            yMin: 0
            yMax: 4096
            yTitle: qsTr("1/4095 步")
            lineColor: "blue"
            Component.onCompleted: page.backend.bindPosSeries(series, axisX)
        }
        CurveChart {
            chartName: "temperatureChart"
            title: qsTr("实时温度（温度/时间）")
            yMin: 20
            yMax: 75
            yTitle: "℃"
            lineColor: "red"
            Component.onCompleted: page.backend.bindVelSeries(series, axisX)
        }
        CurveChart {
            chartName: "currentChart"
            title: qsTr("实时电流（电流/时间）")
            yMin: -3000
            yMax: 3000
            yTitle: "mA"
            lineColor: "green"
            Component.onCompleted: page.backend.bindCurSeries(series, axisX)
        }
    }
}
