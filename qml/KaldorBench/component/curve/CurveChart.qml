pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtCharts
import KaldorBench
import "CurveFormat.js" as CurveFormat

// Live multi-series line chart over a CurveChartBackend. The owner creates the
// model and appends to it; the chart applies the model's batched frames to its
// line series in place, follows the newest data and fits Y to what is shown.
Rectangle {
    id: root

    required property CurveChartBackend model

    property string title: qsTranslate("CurveChart", "Curve")
    property real chartWidth: Theme.dp(640)
    property real chartHeight: Theme.dp(240)
    property real timeWindow: 10
    property bool paused: false
    property bool autoFollow: true
    property bool autoScaleY: true
    property bool showLegend: true
    property bool showControls: true
    property bool showLatestValue: false
    property bool countdownAxis: true
    property bool selected: false
    property real yMin: -1
    property real yMax: 1
    property real yPaddingRatio: 0.08
    property real minimumYSpan: 0.01
    property int xTickCount: 6
    property int yTickCount: 5
    property string xSuffix: "s"
    property string ySuffix: ""
    property int valuePrecision: 2
    property color accentColor: Theme.accent
    property color chartBackgroundColor: Theme.surface
    property color plotBackgroundColor: Theme.surface
    property color gridColor: "#353b43"
    property color axisTextColor: Theme.textSecondary
    property color titleColor: Theme.textSecondary
    property color legendTextColor: Theme.darkLegendText
    property color crosshairColor: "#80a9c7"
    property bool draggable: false
    property real dragYOffset: 0

    signal activated()
    signal reorderStarted()
    signal reorderDropped(int fromIndex, int toIndex)
    signal reorderMoved(real globalY)
    signal closeRequested()

    property bool _ready: false
    property var _seriesById: ({})
    property var _hoverEntries: []
    readonly property real _latestX: root.model ? root.model.latestX : 0
    property int _dataRevision: 0
    property int _styleRevision: 0
    property var _xLabelTexts: []
    property real _hoverX: 0
    property bool _hoverValid: false
    // The two axes, for owners and tests that read the shown ranges.
    readonly property alias _axisX: axisX
    readonly property alias _axisY: axisY

    width: root.chartWidth
    height: root.chartHeight
    radius: Theme.dp(4)
    color: Theme.surface
    border.width: (root.selected || interactionArea.containsMouse) ? 1 : 0
    border.color: root.accentColor
    clip: true
    transform: Translate { y: root.dragYOffset }

    // ---- configuration rules shared by lines, legend and read-out ----

    function _seriesId(config, index) {
        if (config && config.id !== undefined && config.id !== null && String(config.id) !== "")
            return String(config.id)
        return "series_" + index
    }

    function _seriesName(config, index) {
        if (config && config.name !== undefined && config.name !== null && String(config.name) !== "")
            return String(config.name)
        return root._seriesId(config, index)
    }

    function _seriesColor(config, index) {
        if (config && config.color !== undefined && config.color !== null)
            return config.color
        const palette = Theme.curvePalette
        return palette[index % palette.length]
    }

    // Both ends in one step: each change of an axis makes every line recompute its geometry.
    function _setRange(axis, min, max) {
        CurveSeriesWriter.setRange(axis, min, max)
    }

    function _manualYRange() {
        root._setRange(axisY, root.yMin, root.yMax > root.yMin ? root.yMax : root.yMin + 1)
    }

    // ---- lines ----

    function rebuildSeries() {
        if (!root._ready || !root.model)
            return
        chart.removeAllSeries()
        // Holds the grid's axis in the chart; it has no points.
        const gridHolder = chart.createSeries(ChartView.SeriesTypeLine, "", xGrid)
        gridHolder.axisYRight = axisY
        gridHolder.useOpenGL = true
        const byId = {}
        root._hoverEntries = []
        const configs = root.model.seriesModel
        for (let i = 0; i < configs.length; ++i) {
            const config = configs[i]
            const id = root._seriesId(config, i)
            if (byId[id] !== undefined)
                continue
            // Created on the X axis alone: a Y axis given here would be attached
            // at the left, and one axis takes a single side.
            const line = chart.createSeries(ChartView.SeriesTypeLine, root._seriesName(config, i), axisX)
            line.axisYRight = axisY
            // The chart painter draws the line: this keeps the chart from
            // laying out a path of its own for it after every frame.
            line.useOpenGL = true
            line.color = root._seriesColor(config, i)
            line.width = (config && config.width !== undefined) ? config.width : 1.5
            line.opacity = (config && config.opacity !== undefined) ? config.opacity : 1.0
            line.visible = !(config && config.visible === false)
            line.pointsVisible = !!(config && config.pointsVisible === true)
            byId[id] = line
            CurveSeriesWriter.setPoints(line, root.model.pointsForSeries(id))
        }
        root._seriesById = byId
        if (root._latestX > 0 && root.autoFollow) {
            root._setRange(axisX, root._latestX - Math.max(root.timeWindow, 0.01), root._latestX)
        } else {
            root._setRange(axisX, 0, Math.max(root.timeWindow, 1))
        }
        root._manualYRange()
        root._dataRevision++
        root._styleRevision++
        root._updateYAxis()
    }

    // The frame the model is handing over, applied in one call: its points
    // stay in C++ (a handler of frameReady would convert them all into script
    // values), and the window it ends on is set with them.
    function _applyFrame() {
        let xMin = axisX.min
        let xMax = axisX.max
        if (root._latestX > 0 && root.autoFollow && !root.paused) {
            xMin = root._latestX - Math.max(root.timeWindow, 0.01)
            xMax = root._latestX
        }
        CurveSeriesWriter.applyFrame(root.model, root._seriesById, axisX, xMin, xMax, axisY, root.autoScaleY,
                                     root.yMin, root.yMax, root.minimumYSpan, root.yPaddingRatio)
        root._dataRevision++
        if (root._hoverValid)
            root._updateHover(interactionArea.mouseX, interactionArea.mouseY)
    }

    function _clearView() {
        for (const id in root._seriesById)
            root._seriesById[id].clear()
        root._hoverEntries = []
        root._hoverValid = false
        root._setRange(axisX, 0, Math.max(root.timeWindow, 1))
        root._manualYRange()
        root.autoFollow = true
        root._dataRevision++
    }

    function _syncAxes() {
        if (root._latestX > 0 && root.autoFollow && !root.paused) {
            root._setRange(axisX, root._latestX - Math.max(root.timeWindow, 0.01), root._latestX)
        }
        root._updateYAxis()
    }

    function _visibleSeriesIds() {
        const ids = []
        for (const id in root._seriesById) {
            if (root._seriesById[id].visible)
                ids.push(id)
        }
        return ids
    }

    function _updateYAxis() {
        const y = root._yRangeFor(axisX.min, axisX.max)
        root._setRange(axisY, y[0], y[1])
    }

    // The Y range for an X window: fitted to the shown curves under auto-scale,
    // else the manual range.
    function _yRangeFor(xMin, xMax) {
        return CurveSeriesWriter.fittedRange(root.model, root._seriesById, xMin, xMax, root.autoScaleY,
                                             root.yMin, root.yMax, root.minimumYSpan, root.yPaddingRatio)
    }

    function clear() {
        if (root.model)
            root.model.clear()
    }

    function pause() { root.paused = true }

    function resume() {
        root.paused = false
        root.autoFollow = true
        root._syncAxes()
    }

    function resetView() {
        root.autoFollow = true
        root.autoScaleY = true
        if (root._latestX > 0) {
            root._setRange(axisX, root._latestX - Math.max(root.timeWindow, 0.01), root._latestX)
        } else {
            root._setRange(axisX, 0, Math.max(root.timeWindow, 1))
        }
        root._updateYAxis()
    }

    function setSeriesVisible(seriesId, visible) {
        const line = root._seriesById[String(seriesId)]
        if (!line)
            return
        line.visible = visible
        root._styleRevision++
        root._updateYAxis()
    }

    function seriesVisible(seriesId) {
        if (root._styleRevision < 0)
            return false
        const line = root._seriesById[String(seriesId)]
        return line ? line.visible : false
    }

    function latestValue(seriesId) {
        if (root._dataRevision < 0 || !root.model)
            return NaN
        return root.model.latestValue(String(seriesId))
    }

    // ---- zoom and pointer ----

    function zoomX(factor, centerX) {
        let oldSpan = axisX.max - axisX.min
        if (oldSpan <= 0)
            oldSpan = Math.max(root.timeWindow, 1)
        const newSpan = Math.max(0.01, oldSpan * factor)
        const centre = (typeof centerX === "number" && isFinite(centerX)) ? centerX : (axisX.min + axisX.max) / 2
        const ratio = Math.min(1, Math.max(0, (centre - axisX.min) / oldSpan))
        const min = centre - newSpan * ratio
        root._setRange(axisX, min, min + newSpan)
        root.autoFollow = false
        root._updateYAxis()
    }

    function zoomY(factor, centerY) {
        let span = axisY.max - axisY.min
        if (span <= 0)
            span = 1
        const centre = (typeof centerY === "number" && isFinite(centerY)) ? centerY : (axisY.min + axisY.max) / 2
        const ratio = Math.min(1, Math.max(0, (centre - axisY.min) / span))
        const newSpan = Math.max(root.minimumYSpan, span * factor)
        root.autoScaleY = false
        root.yMin = centre - newSpan * ratio
        root.yMax = root.yMin + newSpan
        root._setRange(axisY, root.yMin, root.yMax)
    }

    function _xAtPixel(pixelX) {
        const area = chart.plotArea
        if (area.width <= 0)
            return axisX.min
        const ratio = Math.min(1, Math.max(0, (pixelX - area.x) / area.width))
        return axisX.min + ratio * (axisX.max - axisX.min)
    }

    function _updateHover(mouseX, mouseY) {
        const area = chart.plotArea
        root._hoverValid = mouseX >= area.x && mouseX <= area.x + area.width
                && mouseY >= area.y && mouseY <= area.y + area.height
        if (!root._hoverValid || !root.model) {
            root._hoverEntries = []
            return
        }
        root._hoverX = root._xAtPixel(mouseX)
        const answer = root.model.nearestPoints(root._hoverX, root._visibleSeriesIds())
        const byId = {}
        for (let i = 0; i < answer.length; ++i)
            byId[answer[i].id] = answer[i]
        const entries = []
        const configs = root.model.seriesModel
        for (let c = 0; c < configs.length; ++c) {
            const id = root._seriesId(configs[c], c)
            const line = root._seriesById[id]
            const point = byId[id]
            if (line && line.visible && point)
                entries.push({ id: id, name: root._seriesName(configs[c], c), color: root._seriesColor(configs[c], c),
                               x: point.x, y: point.y })
        }
        root._hoverEntries = entries
    }

    // The X labels' texts, worked out once for each range of the time axis
    // and handed to the labels only when one of them reads otherwise: the
    // range moves every frame while the window follows, the texts of a
    // countdown stay.
    function _xLabelText(index) {
        const d = Math.max(1, root.xTickCount - 1)
        const tickX = axisX.min + index * (axisX.max - axisX.min) / d
        return root.countdownAxis
               ? CurveFormat.fixed(Math.max(0, axisX.max - tickX), root.timeWindow < 5 ? 1 : 0) + root.xSuffix
               : CurveFormat.fixed(tickX, 1) + root.xSuffix
    }

    function _updateXLabels() {
        const texts = []
        let changed = false
        for (let i = 0; i < Math.max(2, root.xTickCount); ++i) {
            texts.push(root._xLabelText(i))
            changed = changed || texts[i] !== root._xLabelTexts[i]
        }
        if (changed || texts.length !== root._xLabelTexts.length)
            root._xLabelTexts = texts
    }

    onModelChanged: if (root._ready) root.rebuildSeries()
    onTimeWindowChanged: {
        if (root.autoFollow)
            root._syncAxes()
        root._updateXLabels()
    }
    onXTickCountChanged: root._updateXLabels()
    onCountdownAxisChanged: root._updateXLabels()
    onXSuffixChanged: root._updateXLabels()
    onYMinChanged: if (!root.autoScaleY) root._updateYAxis()
    onYMaxChanged: if (!root.autoScaleY) root._updateYAxis()
    onPausedChanged: {
        if (!root.paused) {
            root.autoFollow = true
            root._syncAxes()
        }
    }

    Connections {
        target: root.model
        enabled: root.model !== null
        function onViewFrameReady() { root._applyFrame() }
        function onCleared() { root._clearView() }
        function onSeriesModelChanged() { root.rebuildSeries() }
    }

    Component.onCompleted: {
        root._ready = true
        root.rebuildSeries()
        root._updateXLabels()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // ---- toolbar ----
        CurveChartToolbar {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.dp(30)
            title: root.title
            timeWindow: root.timeWindow
            paused: root.paused
            showControls: root.showControls
            titleColor: root.titleColor
            textColor: root.legendTextColor
            backgroundColor: root.chartBackgroundColor
            accentColor: root.accentColor
            onTimeWindowPicked: function(seconds) {
                root.timeWindow = seconds
                root.resetView()
            }
            onPauseClicked: root.paused ? root.resume() : root.pause()
            onCloseClicked: root.closeRequested()
        }

        // ---- chart container ----
        Item {
            id: chartContainer
            objectName: "chartContainer"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ChartView {
                id: chart
                objectName: "chart"
                anchors.fill: parent
                antialiasing: true
                animationOptions: ChartView.NoAnimation
                backgroundColor: root.chartBackgroundColor
                plotAreaColor: root.plotBackgroundColor
                backgroundRoundness: 0
                legend.visible: false
                margins.left: Theme.dp(28)
                margins.right: Theme.dp(4)
                margins.top: 0
                margins.bottom: Theme.dp(16)

                // The time axis the lines slide along, hidden: a shown axis
                // lays its labels out anew (as rich text, shown or not)
                // whenever its range moves, every frame. Its grid comes from
                // xGrid, whose range never moves and whose lines stay where
                // the time axis' ticks would be; its labels are the texts
                // below.
                ValueAxis {
                    id: axisX
                objectName: "axisX"
                    min: 0
                    max: Math.max(root.timeWindow, 1)
                    tickCount: Math.max(2, root.xTickCount)
                    visible: false
                    onRangeChanged: root._updateXLabels()
                }
                ValueAxis {
                    id: xGrid
                    objectName: "xGrid"
                    min: 0
                    max: 1
                    tickCount: Math.max(2, root.xTickCount)
                    labelsVisible: false
                    lineVisible: false
                    gridVisible: true
                    gridLineColor: root.gridColor
                    minorGridVisible: false
                }
                ValueAxis {
                    id: axisY
                objectName: "axisY"
                    min: root.yMin
                    max: root.yMax
                    tickCount: Math.max(2, root.yTickCount)
                    labelsColor: root.axisTextColor
                    labelsFont.pixelSize: Theme.dp(8)
                    labelFormat: "%.1f " + root.ySuffix
                    lineVisible: false
                    gridVisible: true
                    gridLineColor: root.gridColor
                    minorGridVisible: false
                }
            }

            // Draws the chart in its place, redrawing only what a frame changes.
            ChartPlotPainter {
                objectName: "chartPainter"
                anchors.fill: chart
                chart: chart
            }

            // X labels: the axis' own labels are off, these count back from the right edge.
            Repeater {
                id: xLabels
                model: Math.max(2, root.xTickCount)
                Text {
                    required property int index
                    readonly property real _d: Math.max(1, root.xTickCount - 1)
                    objectName: "xLabel" + index
                    x: chart.plotArea.x + index * chart.plotArea.width / _d - width / 2
                    y: chart.plotArea.y + chart.plotArea.height + 2
                    color: root.axisTextColor
                    font.pixelSize: Theme.dp(8)
                    text: index < root._xLabelTexts.length ? root._xLabelTexts[index] : ""
                }
            }

            Rectangle {
                id: crosshair
                objectName: "crosshair"
                visible: root._hoverValid
                width: 1
                y: chart.plotArea.y
                height: chart.plotArea.height
                // Placed only while shown: the time axis moves every frame.
                x: !root._hoverValid ? 0
                   : chart.plotArea.x + (root._hoverX - axisX.min) / Math.max(0.000001, axisX.max - axisX.min) * chart.plotArea.width
                color: root.crosshairColor
                opacity: 0.7
            }

            MouseArea {
                id: interactionArea
                objectName: "interactionArea"
                anchors.fill: parent
                z: 2
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton
                cursorShape: Qt.CrossCursor
                preventStealing: false
                scrollGestureEnabled: false
                onPressed: function(mouse) {
                    root.activated()
                    root._updateHover(mouse.x, mouse.y)
                }
                onPositionChanged: function(mouse) { root._updateHover(mouse.x, mouse.y) }
                onExited: root._hoverValid = false
                onDoubleClicked: root.resetView()
            }

            CurveReadout {
                id: readout
                objectName: "readout"
                z: 4
                visible: root._hoverValid && root._hoverEntries.length > 0
                x: Math.min(chartContainer.width - width - Theme.dp(6), Math.max(Theme.dp(6), interactionArea.mouseX + Theme.dp(12)))
                y: Math.max(Theme.dp(6), Math.min(chartContainer.height - height - Theme.dp(6), interactionArea.mouseY - Theme.dp(8)))
                // Worked out and laid out only while shown: the newest X moves every frame.
                header: !readout.visible ? ""
                        : root.countdownAxis
                          ? CurveFormat.fixed(Math.max(0, root._latestX - root._hoverX), 2) + root.xSuffix + " ago"
                          : CurveFormat.fixed(root._hoverX, 3) + root.xSuffix
                entries: root._hoverEntries
                valuePrecision: root.valuePrecision
                headerColor: root.axisTextColor
                textColor: root.legendTextColor
            }

            CurveToolColumn {
                objectName: "toolColumn"
                z: 5
                visible: root.showControls
                x: Theme.dp(3)
                y: chart.plotArea.y + (chart.plotArea.height - height) / 2
                draggable: root.draggable
                textColor: root.axisTextColor
                onToolClicked: function(action) {
                    switch (action) {
                    case "zoomYIn": root.zoomY(0.8); break
                    case "zoomYOut": root.zoomY(1.25); break
                    case "reset": root.resetView(); break
                    case "clear": root.clear(); break
                    }
                }
                onDragStarted: root.reorderStarted()
                onDragMoved: function(offset, globalY) {
                    root.dragYOffset = offset
                    root.reorderMoved(globalY)
                }
                onDragDropped: {
                    root.reorderDropped(-1, -1)
                    root.dragYOffset = 0
                }
                onDragCanceled: root.dragYOffset = 0
            }

            Flow {
                id: floatingLegend
                objectName: "floatingLegend"
                z: 6
                x: Theme.dp(6)
                y: Theme.dp(2)
                width: chartContainer.width - Theme.dp(12)
                spacing: Theme.dp(10)
                visible: root.showLegend && root.model !== null

                Repeater {
                    model: (root.showLegend && root.model) ? root.model.seriesModel : []
                    CurveLegendEntry {
                        id: legendEntry
                        required property var modelData
                        required property int index
                        readonly property string seriesId: root._seriesId(modelData, index)
                        readonly property string label: root._seriesName(modelData, index)
                        objectName: "legend_" + seriesId
                        shown: root.seriesVisible(seriesId)
                        lineColor: root._seriesColor(modelData, index)
                        textColor: root.legendTextColor
                        text: {
                            if (!root.showLatestValue)
                                return legendEntry.label
                            const value = root.latestValue(legendEntry.seriesId)
                            return isFinite(value) ? legendEntry.label + " " + CurveFormat.fixed(value, root.valuePrecision) : legendEntry.label
                        }
                        onToggled: root.setSeriesVisible(legendEntry.seriesId, !root.seriesVisible(legendEntry.seriesId))
                    }
                }
            }
        }
    }
}
