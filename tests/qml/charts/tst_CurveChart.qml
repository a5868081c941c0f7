import QtQuick
import QtTest
import KaldorBench

// The curve chart on a real chart view: frames drawn into its lines, following
// and pausing, zoom and reset, the hover read-out and the legend toggles.
Item {
    id: host
    width: 700
    height: 320

    Component {
        id: modelComponent
        CurveChartBackend {
            refreshInterval: 1
            seriesModel: [
                { id: "cmd", name: "Command", color: "#ff0000" },
                { id: "fb", name: "Feedback" }
            ]
        }
    }

    Component {
        id: chartComponent
        CurveChart {
            chartWidth: 640
            chartHeight: 280
        }
    }

    SignalSpy { id: activatedSpy; signalName: "activated" }
    SignalSpy { id: frameSpy; signalName: "frameReady" }

    TestCase {
        id: tc
        name: "CurveChart"
        when: windowShown

        property var model: null
        property var chart: null

        function init() {
            Theme.windowWidth = Theme.designWidth
            Theme.windowHeight = Theme.designHeight
            model = createTemporaryObject(modelComponent, host)
            chart = createTemporaryObject(chartComponent, host, { model: model })
            verify(chart)
            frameSpy.target = model
            frameSpy.clear()
            activatedSpy.target = chart
            activatedSpy.clear()
            waitForRendering(chart)
        }

        function axisX() { return chart._axisX }
        function axisY() { return chart._axisY }
        function line(id) { return chart._seriesById[id] }
        function container() { return findChild(chart, "chartContainer") }
        function plotArea() { return findChild(chart, "chart").plotArea }

        // Appends (x, value) samples and waits until the frame has been drawn.
        function feed(samples) {
            const before = frameSpy.count
            for (let i = 0; i < samples.length; ++i)
                verify(model.appendSample(samples[i][0], samples[i][1]))
            tryVerify(function() { return frameSpy.count > before })
        }

        function ramp(from, to, step) {
            const samples = []
            for (let x = from; x <= to + 1e-9; x += step)
                samples.push([x, { cmd: x * 10, fb: -x }])
            return samples
        }

        function test_framesDrawnAndWindowFollows() {
            compare(axisX().min, 0)
            compare(axisX().max, 10)
            feed(ramp(0, 30, 0.5))
            compare(line("cmd").count, model.pointsForSeries("cmd").length)
            compare(line("cmd").at(0).x, 0)
            compare(axisX().max, 30)
            compare(axisX().min, 20)
            // Y fits the shown window: cmd 200..300 and fb -30..-20, padded by 8 %.
            fuzzyCompare(axisY().min, -30 - 330 * 0.08, 1e-6)
            fuzzyCompare(axisY().max, 300 + 330 * 0.08, 1e-6)

            model.maxPoints = 10
            tryCompare(line("cmd"), "count", 10)
            compare(line("cmd").at(0).x, 25.5)
        }

        // Frames that trim the front, reach past it and reset a series leave
        // every line holding exactly the model's points.
        function test_linesHoldTheModelsPoints() {
            model.maxPoints = 8
            const bursts = [[0, 3], [3.5, 6], [6.5, 20], [20.5, 21]]
            for (let b = 0; b < bursts.length; ++b) {
                feed(ramp(bursts[b][0], bursts[b][1], 0.5))
                for (const id of ["cmd", "fb"]) {
                    const expected = model.pointsForSeries(id)
                    compare(line(id).count, expected.length)
                    for (let i = 0; i < expected.length; ++i) {
                        compare(line(id).at(i).x, expected[i].x)
                        compare(line(id).at(i).y, expected[i].y)
                    }
                }
            }
            verify(model.replaceSeries("fb", [Qt.point(30, 1), Qt.point(29, 2)]))
            compare(line("fb").count, 2)
            compare(line("fb").at(0).x, 29)
            compare(line("cmd").count, 8)
        }

        // The Y labels stand at the right of the plot, beside the newest data.
        function test_yLabelsAtTheRight() {
            compare(axisY().alignment, Qt.AlignRight)
            compare(line("cmd").axisYRight, axisY())
            compare(line("fb").axisYRight, axisY())
            // and it is the only Y axis of the curves: no default one at the left
            compare(findChild(chart, "chart").axisY(line("cmd")), axisY())
            compare(axisX().alignment, Qt.AlignBottom)
            model.seriesModel = [{ id: "t", name: "Torque" }]
            tryVerify(function() { return line("t") !== undefined })
            compare(line("t").axisYRight, axisY())
            compare(axisY().alignment, Qt.AlignRight)
        }

        function test_pauseKeepsWindowResumeJumps() {
            feed(ramp(0, 12, 1))
            chart.pause()
            compare(findChild(chart, "pauseButton").children[0].text, "Resume")
            feed(ramp(13, 40, 1))
            compare(axisX().max, 12) // the window stands still
            compare(line("cmd").count, 41) // while the lines keep receiving data
            chart.resume()
            compare(axisX().max, 40)
            compare(axisX().min, 30)
            compare(findChild(chart, "pauseButton").children[0].text, "Pause")
        }

        function test_zoomAndPan() {
            feed(ramp(0, 20, 0.5))
            compare(axisX().min, 10)
            // Zoom in about a point near the right: that point keeps its place.
            chart.zoomX(0.5, 18)
            verify(!chart.autoFollow)
            fuzzyCompare(axisX().min, 14, 1e-9)
            fuzzyCompare(axisX().max, 19, 1e-9)
            // Zooming out about a point to its left moves the window that way.
            chart.zoomX(2, 14)
            fuzzyCompare(axisX().min, 14, 1e-9)
            fuzzyCompare(axisX().max, 24, 1e-9)
            feed(ramp(21, 30, 1))
            fuzzyCompare(axisX().max, 24, 1e-9) // not following any more

            // A drag over the plot does not pan; a double click resets.
            const a = plotArea()
            mouseDrag(container(), a.x + a.width / 2, a.y + a.height / 2, -100, 0)
            fuzzyCompare(axisX().max, 24, 1e-9)
            mouseDoubleClickSequence(container(), a.x + a.width / 2, a.y + a.height / 2)
            verify(chart.autoFollow)
            compare(axisX().max, 30)
            compare(axisX().min, 20)
        }

        function test_zoomYButtons() {
            chart.autoScaleY = false
            chart.yMin = 0
            chart.yMax = 100
            const plus = findChild(chart, "tool_zoomYIn")
            for (let i = 0; i < 3; ++i)
                mouseClick(plus)
            fuzzyCompare(axisY().min, 24.4, 1e-9)
            fuzzyCompare(axisY().max, 75.6, 1e-9)
            compare(activatedSpy.count, 0) // a tool button keeps its press
            for (let j = 0; j < 40; ++j)
                chart.zoomY(0.5)
            fuzzyCompare(axisY().max - axisY().min, 0.01, 1e-9)
            mouseClick(findChild(chart, "tool_reset"))
            verify(chart.autoScaleY)
            compare(axisY().min, chart.yMin) // no data: the manual range, now the zoomed one
            fuzzyCompare(axisY().min, 49.995, 1e-9)
        }

        function test_singleValueFit() {
            feed([[1, { cmd: 5 }]])
            chart.setSeriesVisible("fb", false)
            fuzzyCompare(axisY().min, 4.9942, 1e-9)
            fuzzyCompare(axisY().max, 5.0058, 1e-9)
        }

        function test_hoverReadout() {
            chart.showLatestValue = true
            feed(ramp(0, 10, 1))
            const a = plotArea()
            const c = container()
            // Pointer at x = 6.5 of the 0..10 window: ties take the later point, 7.
            mouseMove(c, a.x + a.width * 0.6, a.y + a.height / 2) // enters the area
            mouseMove(c, a.x + a.width * 0.65, a.y + a.height / 2)
            tryVerify(function() { return findChild(chart, "readout").visible })
            compare(chart._hoverEntries.length, 2)
            compare(chart._hoverEntries[0].name, "Command")
            compare(chart._hoverEntries[0].y, 70)
            compare(chart._hoverEntries[1].y, -7)
            compare(findChild(chart, "readoutHeader").text, "3.50s ago")
            verify(findChild(chart, "crosshair").visible)

            // Data scrolling under the resting pointer renews the read-out.
            chart.pause()
            feed([[6.5, { cmd: 1234 }]])
            compare(chart._hoverEntries[0].y, 1234)

            // Outside the plot but inside the container: nothing shown.
            mouseMove(c, a.x + a.width / 2, a.y + a.height + 6)
            verify(!findChild(chart, "readout").visible)
            verify(!findChild(chart, "crosshair").visible)
            mousePress(c, a.x + 5, a.y + 5)
            mouseRelease(c, a.x + 5, a.y + 5)
            compare(activatedSpy.count, 1)
        }

        function test_legendToggles() {
            chart.showLatestValue = true
            feed([[1, { cmd: 100, fb: 2 }], [2, { cmd: 300, fb: 4 }]])
            const entry = findChild(chart, "legend_cmd")
            verify(entry)
            compare(findChild(entry, "legendText").text, "Command 300.00")
            compare(entry.opacity, 1)
            mouseClick(entry)
            verify(!line("cmd").visible)
            compare(entry.opacity, 0.35)
            compare(activatedSpy.count, 0)
            // Y now fits the feedback curve alone: 2..4 padded.
            fuzzyCompare(axisY().min, 2 - 0.16, 1e-9)
            fuzzyCompare(axisY().max, 4 + 0.16, 1e-9)

            // With every curve hidden the fit takes all curves again.
            mouseClick(findChild(chart, "legend_fb"))
            fuzzyCompare(axisY().max, 300 + 298 * 0.08, 1e-9)
            // The read-out finds no visible curve: crosshair without a box.
            const a = plotArea()
            mouseMove(container(), a.x + a.width / 2, a.y + a.height / 2)
            verify(findChild(chart, "crosshair").visible)
            verify(!findChild(chart, "readout").visible)

            mouseClick(entry)
            verify(line("cmd").visible)
            compare(entry.opacity, 1)
        }

        function test_clearButtonAndCountdownLabels() {
            feed(ramp(0, 25, 1))
            compare(findChild(chart, "xLabel0").text, "10s")
            compare(findChild(chart, "xLabel5").text, "0s")
            chart.zoomX(0.5)
            mouseClick(findChild(chart, "tool_clear"))
            compare(line("cmd").count, 0)
            compare(axisX().min, 0)
            compare(axisX().max, 10)
            verify(chart.autoFollow)
            chart.timeWindow = 2
            chart.resetView()
            compare(findChild(chart, "xLabel1").text, "1.6s")
        }

        // Every label reads its tick of the time axis' range as it stands,
        // whatever moved it or changed how labels read.
        function test_xLabelsFollowEveryChange() {
            function expectLabels(what) {
                const d = Math.max(1, chart.xTickCount - 1)
                for (let i = 0; i < Math.max(2, chart.xTickCount); ++i) {
                    const tick = axisX().min + i * (axisX().max - axisX().min) / d
                    const value = chart.countdownAxis ? Math.max(0, axisX().max - tick) : tick
                    const digits = chart.countdownAxis ? (chart.timeWindow < 5 ? 1 : 0) : 1
                    compare(findChild(chart, "xLabel" + i).text, value.toFixed(digits) + chart.xSuffix, what + ", label " + i)
                }
                verify(!findChild(chart, "xLabel" + Math.max(2, chart.xTickCount)), what + ": no label past the last")
            }
            expectLabels("empty")
            feed(ramp(0, 25, 1))
            expectLabels("following")
            chart.zoomX(0.25, 24)
            expectLabels("zoomed in")
            chart.xTickCount = 4
            expectLabels("four ticks")
            chart.countdownAxis = false
            expectLabels("times")
            chart.xSuffix = " sec"
            expectLabels("suffix")
            chart.countdownAxis = true
            chart.timeWindow = 2
            expectLabels("a short window, not following")
            chart.resetView()
            expectLabels("reset")
            chart.xTickCount = 7
            feed(ramp(26, 27, 0.5))
            expectLabels("seven ticks, following")
        }

        function test_timeWindowSelector() {
            const selector = findChild(chart, "timeWindowSelector")
            compare(selector.currentText, "10s")
            chart.timeWindow = 20
            compare(selector.currentText, "2s") // a value outside the list
            selector.activated(2)
            compare(chart.timeWindow, 5)
        }

        function test_configurationRebuildsLines() {
            feed(ramp(0, 3, 1))
            model.seriesModel = [{ id: "a", visible: false }, { id: "b", pointsVisible: true }]
            verify(line("a") && !line("a").visible)
            verify(line("b").pointsVisible)
            verify(!line("cmd"))
            compare(line("b").count, 0)
            compare(findChild(chart, "legend_a").opacity, 0.35)
        }
    }
}
