import QtQuick
import QtTest
import KaldorBench

Item {
    id: root
    width: 1300
    height: 860

    Component {
        id: pageComp
        SingleMotorControlPage {
            width: 1300
            height: 860
        }
    }

    Component {
        id: spyComp
        SignalSpy {}
    }

    TestCase {
        name: "SingleMotorPage"
        when: windowShown

        function makePage() {
            var page = createTemporaryObject(pageComp, root)
            verify(page !== null)
            smcFixture.attach(page.smcBackend)
            smcFixture.holdClock(false)
            smcFixture.clearRequests()
            waitForRendering(page)
            return page
        }

        function child(page, name) {
            var item = findChild(page, name)
            verify(item !== null, name)
            return item
        }

        function spy(target, signalName) {
            return createTemporaryObject(spyComp, root, { target: target, signalName: signalName })
        }

        function showTab(page, index) {
            var bar = child(page, "tabBar")
            mouseClick(bar.itemAt(index))
            compare(bar.currentIndex, index)
            compare(child(page, "testStack").currentIndex, index)
        }

        function setText(field, text) {
            field.text = text
        }

        function cleanup() {
            smcFixture.holdClock(false)
        }

        // ---- control page ----

        function test_startState() {
            var page = makePage()
            compare(child(page, "spinJoint").value, 1)
            compare(child(page, "spinActual").value, 0)
            compare(child(page, "spinPercentage").value, 0)
            compare(child(page, "currentReadout").text, "N/A")
            compare(child(page, "positionReadout").text, "")
            compare(child(page, "tabBar").currentIndex, 0)
            compare(child(page, "tempRepeater1").count, 5)
            compare(child(page, "tempRepeater2").count, 5)
            for (var n = 1; n <= 10; ++n)
                compare(child(page, "tempValue" + n).text, "0")
        }

        function test_temperatureRows_data() {
            return [
                { tag: "4 joints", count: 4, first: 4, second: 0 },
                { tag: "1 joint", count: 1, first: 1, second: 0 },
                { tag: "5 joints", count: 5, first: 5, second: 0 },
                { tag: "7 joints", count: 7, first: 5, second: 2 },
                { tag: "12 joints", count: 12, first: 5, second: 5 },
            ]
        }

        function test_temperatureRows(data) {
            var page = makePage()
            page.smcBackend.visibleAxisCount = data.count
            compare(child(page, "tempRepeater1").count, data.first)
            compare(child(page, "tempRepeater2").count, data.second)
            compare(child(page, "tempRow2").visible, data.second > 0)
            smcFixture.setTemperatures([30, -3, 61, 4, 5, 6, 7, 8, 9, 10, 11, 12])
            compare(child(page, "tempValue1").text, "30")
            if (data.first > 1)
                compare(child(page, "tempValue2").text, "-3")
            if (data.second > 0)
                compare(child(page, "tempValue" + (5 + data.second)).text, String(5 + data.second))
            verify(findChild(page, "tempValue11") === null)
            compare(child(page, "positionReadout").text, "1234")
            compare(child(page, "velocityReadout").text, "56")
            compare(child(page, "loadReadout").text, "78")
        }

        function test_positionRowsAndActiveJoint() {
            var page = makePage()
            var slider = child(page, "sliderActual")
            var spinActual = child(page, "spinActual")

            // No hand: both controls of the row follow, nothing is sent.
            mouseClick(slider, slider.leftPadding + slider.availableWidth * 0.25, slider.height / 2)
            verify(page.smcBackend.actualPosition > 900 && page.smcBackend.actualPosition < 1150)
            compare(spinActual.value, page.smcBackend.actualPosition)
            compare(slider.value, page.smcBackend.actualPosition) // settles on the whole number
            compare(page.smcBackend.percentagePosition, 0)
            compare(smcFixture.commands(), [])

            smcFixture.setHandReady(true)
            var spinJoint = child(page, "spinJoint")
            mouseClick(spinJoint.up.indicator)
            compare(page.smcBackend.currentJoint, 2)
            var spinPercentage = child(page, "spinPercentage")
            mouseClick(spinPercentage.up.indicator)
            compare(smcFixture.commands(), ["percentage 1 1"]) // joint 1 until a refresh

            smcFixture.setCurrents([100, -250])
            mouseClick(child(page, "refreshButton"))
            compare(child(page, "currentReadout").text, "-2.50 A")

            // A typed number leaves only when committed.
            spinActual.contentItem.forceActiveFocus()
            spinActual.contentItem.selectAll()
            keyClick(Qt.Key_4)
            keyClick(Qt.Key_0)
            keyClick(Qt.Key_0)
            compare(smcFixture.commands(), ["percentage 1 1", "flash 2"])
            keyClick(Qt.Key_Return)
            compare(smcFixture.commands(), ["percentage 1 1", "flash 2", "actual 2 400"])
            compare(slider.value, 400)

            mouseClick(spinPercentage.down.indicator)
            mouseClick(spinPercentage.down.indicator) // held at 0
            compare(spinPercentage.value, 0)
            compare(smcFixture.commands()[3], "percentage 2 0")
            smcFixture.setHandReady(false)
        }

        function test_buttonsReachTheModel() {
            var page = makePage()
            var initial = spy(page.smcBackend, "send_initial_position_signal")
            mouseClick(child(page, "initialPosButton"))
            compare(initial.count, 1)
            mouseClick(child(page, "selfCheckButton")) // without a hand it sends nothing
            tryVerify(function() { return !smcFixture.selfCheckRunning() })
            compare(smcFixture.commands().length, 0)
            smcFixture.setHandReady(true)
            mouseClick(child(page, "selfCheckButton"))
            tryVerify(function() { return smcFixture.commands().length === 20 })
            compare(smcFixture.commands()[0], "actual 1 910")
            compare(smcFixture.commands()[19], "actual 10 4093")
            smcFixture.setHandReady(false)
        }

        function test_tabsKeepTheirState() {
            var page = makePage()
            var interval = child(page, "agingInterval1")
            interval.text = "250"
            showTab(page, 1)
            verify(child(page, "speedTab").visible)
            verify(!child(page, "agingTab").visible)
            showTab(page, 2)
            verify(child(page, "gestureTab").visible)
            showTab(page, 0)
            compare(child(page, "agingInterval1").text, "250")
        }

        // ---- aging tab ----

        // The numbers the tab sends come back in the report: the intervals as
        // passed, and the cycles run for the repeat count.
        function test_agingArguments_data() {
            return [
                { tag: "empty, letters, zero, unit", intervals: ["", "abc", "0", "250ms"], repeat: "",
                  cells: ["1000", "1000", "1000", "250"], cycles: "10" },
                { tag: "blanks, fraction, hex, negative", intervals: ["  42", "1.9", "0x20", "-5"], repeat: "abc",
                  cells: ["42", "1", "32", "-5"], cycles: "10" },
                { tag: "repeat zero", intervals: ["1", "2", "3", "4"], repeat: "0",
                  cells: ["1", "2", "3", "4"], cycles: "10" },
                { tag: "repeat three", intervals: ["1", "2", "3", "4"], repeat: "3",
                  cells: ["1", "2", "3", "4"], cycles: "3" },
                { tag: "repeat with unit", intervals: ["7", "7", "7", "7"], repeat: "2x",
                  cells: ["7", "7", "7", "7"], cycles: "2" },
            ]
        }

        function test_agingArguments(data) {
            verify(smcFixture.loadActions({ "A": 10 }))
            var page = makePage()
            smcFixture.takeAgingReportRow()
            smcFixture.setHandReady(true)
            var combo = child(page, "agingCombo2")
            compare(combo.count, 2)
            combo.currentIndex = 1
            for (var i = 0; i < 4; ++i)
                child(page, "agingInterval" + (i + 1)).text = data.intervals[i]
            child(page, "leRepeat").text = data.repeat
            var results = spy(page.smcBackend, "Aging_test_results")
            mouseClick(child(page, "agingStartStopButton"))
            tryCompare(results, "count", 1)
            var row = smcFixture.takeAgingReportRow()
            compare(row.length, 10)
            compare(row[4], data.cycles)
            compare(row.slice(6), data.cells)
            compare(smcFixture.sentAllPositions().length, Number(data.cycles))
            smcFixture.setHandReady(false)
        }

        function test_agingButtons() {
            verify(smcFixture.loadActions({ "A": 10, "B": 6 }))
            var page = makePage()
            var start = child(page, "agingStartStopButton")
            var warnings = spy(page.smcBackend, "warningRequested")
            mouseClick(start) // four "None"
            compare(warnings.count, 1)
            compare(warnings.signalArguments[0][1], "未选择任何动作")
            compare(start.text, "开始")

            child(page, "agingCombo3").currentIndex = 2
            mouseClick(start) // no hand: nothing, silently
            compare(start.text, "开始")
            compare(warnings.count, 1)

            smcFixture.setHandReady(true)
            smcFixture.holdClock(true)
            mouseClick(start)
            compare(start.text, "停止")
            verify(start.enabled)
            tryVerify(function() { return smcFixture.waitingTasks() === 1 })
            tryVerify(function() { return smcFixture.sentAllPositions().length === 1 })
            compare(smcFixture.sentAllPositions(), [[201, 202, 203, 204, 205, 206]])
            mouseClick(start)
            compare(start.text, "开始")
            smcFixture.holdClock(false)
            smcFixture.takeAgingReportRow()

            // The log shows the model's text; clearing empties it.
            var log = child(page, "agingLogArea")
            tryVerify(function() { return log.shownText().indexOf("测试结束, 共循环测试1次") >= 0 })
            tryVerify(function() { return log.shownText() === page.smcBackend.agingLog })
            mouseClick(child(page, "agingClearLogButton"))
            compare(log.shownText(), "")
            var save = spy(page.smcBackend, "agingSaveLogFileRequested")
            mouseClick(child(page, "agingSaveLogButton"))
            compare(save.count, 1)
            smcFixture.setHandReady(false)
        }

        // The two check boxes take a click on their square: an endless run
        // goes on past its repeat count until it is stopped.
        function test_checkBoxesTakeClicks() {
            verify(smcFixture.loadActions({ "A": 10 }))
            var page = makePage()
            var infinite = child(page, "checkInfinite")
            var action = child(page, "checkAction")
            for (var box of [infinite, action]) {
                verify(box.width >= box.indicator.width && box.width > 0)
                mouseClick(box)
                verify(box.checked)
            }
            mouseClick(action)
            verify(!action.checked)

            smcFixture.setHandReady(true)
            child(page, "agingCombo1").currentIndex = 1
            child(page, "leRepeat").text = "1"
            var start = child(page, "agingStartStopButton")
            mouseClick(start)
            tryVerify(function() { return smcFixture.sentAllPositions().length >= 3 })
            compare(start.text, "停止")
            mouseClick(start)
            compare(start.text, "开始")
            smcFixture.takeAgingReportRow()
            smcFixture.setHandReady(false)
        }

        // Five digits fit the narrowest fields (the repeat count takes five).
        function test_fieldsShowTheirDigits_data() {
            return [
                { tag: "repeat count", name: "leRepeat" },
                { tag: "set time", name: "tempTimerField" },
                { tag: "interval", name: "agingInterval1" },
            ]
        }

        function test_fieldsShowTheirDigits(data) {
            var page = makePage()
            var field = child(page, data.name)
            field.text = "88888"
            compare(field.text, "88888")
            waitForRendering(field)
            verify(field.contentWidth <= field.width - field.leftPadding - field.rightPadding,
                   field.contentWidth + " px of digits in " + field.width + " px")
            verify(field.contentHeight <= field.height,
                   field.contentHeight + " px high in " + field.height + " px")
            if (data.name === "tempTimerField")
                page.smcBackend.tempTimerText = "30"
        }

        function test_monitorButtonsAndPeriodField() {
            var page = makePage()
            var startMonitor = child(page, "startMonitorButton")
            var stopMonitor = child(page, "stopMonitorButton")
            var field = child(page, "tempTimerField")
            compare(field.text, "30")
            verify(startMonitor.enabled)
            verify(!stopMonitor.enabled)
            mouseClick(startMonitor) // no hand
            verify(startMonitor.enabled)

            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_A)
            compare(page.smcBackend.tempTimerText, "a")
            keyClick(Qt.Key_5)
            compare(page.smcBackend.tempTimerText, "a5")
            page.smcBackend.tempTimerText = "12"
            compare(field.text, "12")

            smcFixture.setHandReady(true)
            smcFixture.holdClock(true)
            mouseClick(startMonitor)
            verify(!startMonitor.enabled)
            verify(stopMonitor.enabled)
            var flags = spy(page.smcBackend, "setTemperatureFlag")
            mouseClick(stopMonitor)
            verify(startMonitor.enabled)
            verify(!stopMonitor.enabled)
            compare(flags.count, 1)
            smcFixture.holdClock(false)
            smcFixture.setHandReady(false)
        }

        // ---- speed tab ----

        function test_speedButtons() {
            var page = makePage()
            showTab(page, 1)
            var fingers = child(page, "fingersTestButton")
            var thumb = child(page, "thumbTestButton")
            var exportButton = child(page, "exportSpeedButton")
            mouseClick(fingers) // no hand
            compare(fingers.text, "测试")
            verify(fingers.enabled)
            compare(child(page, "fingersResult").text, "")

            smcFixture.setHandReady(true)
            smcFixture.holdClock(true)
            mouseClick(thumb)
            compare(fingers.text, "测试中...")
            compare(thumb.text, "测试中...")
            verify(!fingers.enabled && !thumb.enabled)
            verify(exportButton.enabled)
            var info = spy(page.smcBackend, "infoRequested")
            mouseClick(exportButton) // no results yet
            compare(info.count, 1)
            compare(info.signalArguments[0][1], "当前没有运动测试数据")

            showTab(page, 2)
            showTab(page, 1)
            compare(thumb.text, "测试中...")
            smcFixture.holdClock(false)
            tryCompare(thumb, "text", "测试")
            verify(fingers.enabled && thumb.enabled)
            compare(child(page, "thumbResult").text, "0") // the test clock stands still
            compare(child(page, "fingersResult").text, "")
            smcFixture.setHandReady(false)
        }

        // ---- gesture tab ----

        function test_gestureFieldsParse_data() {
            return [
                { tag: "empty", text: "", value: 0 },
                { tag: "letters", text: "abc", value: 0 },
                { tag: "lone minus", text: "-", value: 0 },
                { tag: "blanks and unit", text: "  42x", value: 42 },
                { tag: "hex", text: "0x20", value: 32 },
                { tag: "negative", text: "-3", value: 65533 },
                { tag: "fraction", text: "12.9", value: 12 },
                { tag: "exponent", text: "1e3", value: 1 },
                { tag: "plain", text: "4095", value: 4095 },
            ]
        }

        function test_gestureFieldsParse(data) {
            var page = makePage()
            showTab(page, 2)
            smcFixture.setHandReady(true)
            child(page, "gesturePosField3").text = data.text
            mouseClick(child(page, "gesturePlayButton"))
            var sent = smcFixture.sentAllPositions()
            compare(sent.length, 1)
            compare(sent[0], [0, 0, data.value, 0, 0, 0, 0, 0, 0, 0])
            smcFixture.setHandReady(false)
        }

        function test_gestureFieldCountAndLoad() {
            verify(smcFixture.loadActions({ "six": 6, "twelve": 12 }))
            var page = makePage()
            showTab(page, 2)
            var play = child(page, "gesturePlayButton")
            mouseClick(play) // no hand: nothing
            compare(smcFixture.sentAllPositions().length, 0)

            smcFixture.setHandReady(true)
            page.smcBackend.visibleAxisCount = 4
            compare(child(page, "gestureRepeater").count, 4)
            compare(child(page, "gestureRepeater2").count, 0)
            verify(findChild(page, "gesturePosField5") === null)
            mouseClick(play)
            compare(smcFixture.sentAllPositions()[0], [0, 0, 0, 0])

            page.smcBackend.visibleAxisCount = 12
            compare(child(page, "gestureRepeater").count, 5)
            compare(child(page, "gestureRepeater2").count, 5)

            var combo = child(page, "comboGesture")
            compare(combo.model, ["None", "six", "twelve"])
            mouseClick(child(page, "gestureLoadButton")) // "None": nothing
            compare(child(page, "gesturePosField1").text, "0")
            child(page, "gesturePosField9").text = "77"
            combo.currentIndex = 1
            mouseClick(child(page, "gestureLoadButton"))
            compare(child(page, "gesturePosField1").text, "101")
            compare(child(page, "gesturePosField6").text, "106")
            compare(child(page, "gesturePosField7").text, "0")
            compare(child(page, "gesturePosField9").text, "0") // a load overwrites every field
            child(page, "gesturePosField2").text = "9"
            mouseClick(play)
            compare(smcFixture.sentAllPositions()[1], [101, 9, 103, 104, 105, 106, 0, 0, 0, 0])

            combo.currentIndex = 2
            mouseClick(child(page, "gestureLoadButton"))
            compare(child(page, "gesturePosField10").text, "210")
            smcFixture.setHandReady(false)
        }
    }
}
