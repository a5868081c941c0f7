import QtQuick
import QtTest
import KaldorBench

// The multi-device aging page on the real backend singleton, driven as an
// engineer would: fields, modes, signals for one slot, tiles, blocks, toasts
// and a connect, start and stop on a simulated hand.
Item {
    id: host
    width: 1600
    height: 900

    Component {
        id: pageComp
        MultiAgingPage {
            width: host.width
            height: host.height
        }
    }

    TestCase {
        name: "MultiAgingPage"
        when: windowShown

        property var page: null

        function init() {
            Sim.reset()
            MultiAgingBackend.setDeviceCount(8)
            page = createTemporaryObject(pageComp, host)
            verify(page)
            tryVerify(function() { return panel(0) !== null })
            // The grid places its panels before the next frame.
            tryVerify(function() { return panel(1) !== null && panel(1).x > 0 })
            waitForRendering(page)
        }

        function cleanup() {
            Sim.blockAgingFolder(false)
            for (var i = 0; i < MultiAgingBackend.deviceCount; ++i) {
                if (MultiAgingBackend.isAgingRunning(i))
                    MultiAgingBackend.startStopAging(i, [], [], 0, false, 0, false, false, true, true, [], [])
                tryVerify(function() { return !MultiAgingBackend.isAgingRunning(i) }, 5000)
                MultiAgingBackend.disconnectDevice(i)
            }
        }

        function panel(i) { return findChild(page, "devicePanel" + i) }
        function field(p, repeaterName, i) {
            var rep = findChild(p, repeaterName)
            var row = rep ? rep.itemAt(i) : null
            return row ? row.children[1] : null
        }
        function tiles(p, name) { return findChild(p, name + "Tiles") }
        function tileTexts(p, name) {
            var rep = tiles(p, name)
            var out = []
            for (var i = 0; i < rep.count; ++i)
                out.push(rep.itemAt(i).valueText)
            return out
        }
        function blockTexts(p) {
            var rep = findChild(p, "tactileBlocks")
            var out = []
            for (var i = 0; i < rep.count; ++i)
                out.push(rep.itemAt(i).valueText)
            return out
        }
        function typeInto(item, text) {
            item.forceActiveFocus()
            item.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }
        function leaveField() {
            findChild(page, "deviceCountField").forceActiveFocus()
        }

        function test_pageUsesTheWindowBackend() {
            verify(Sim.isWindowBackend(MultiAgingBackend))
        }

        function test_newPanelShowsDefaults() {
            var p = panel(0)
            compare(findChild(p, "torqueRepeater").count, 10)
            for (var i = 0; i < 10; ++i) {
                compare(field(p, "torqueRepeater", i).text, "300")
                compare(field(p, "velocityRepeater", i).text, "8000")
                verify(field(p, "torqueRepeater", i).readOnly)
            }
            compare(tileTexts(p, "devTempEnabled"), ["NaN", "NaN", "NaN", "NaN", "NaN", "NaN", "NaN", "NaN", "NaN", "NaN"])
            compare(blockTexts(p), ["拇 0", "食 0", "中 0", "无 0", "小 0", "掌 0", "背 0"])
            verify(!findChild(p, "cycleLabel").visible)
            verify(!findChild(p, "startButton").enabled)
            verify(!findChild(p, "comLogCheck").enabled)
            compare(findChild(p, "connectButton").text, "连接")
            verify(!findChild(p, "csvPathLabel").visible)
            compare(findChild(page, "connectedLabel").text, "连接: 0/16")
            compare(findChild(page, "startAllButton").text, "全部开始")
        }

        function test_csvRowShowsWaitingText() {
            var p = panel(0)
            var box = findChild(p, "devCsvLogBox")
            mouseClick(box)
            verify(box.checked)
            var label = findChild(p, "csvPathLabel")
            verify(label.visible)
            compare(label.text, "等待测试开始...")
            compare(String(label.color), "#999999")
        }

        function test_modeChangesResetFields() {
            var p = panel(0)
            var mode = findChild(p, "devMixCtrlMode")
            mode.currentIndex = 2
            verify(!field(p, "torqueRepeater", 0).readOnly)
            field(p, "torqueRepeater", 0).text = "500"
            field(p, "velocityRepeater", 0).text = "1234"
            mode.currentIndex = 1
            compare(field(p, "torqueRepeater", 0).text, "500")
            compare(field(p, "velocityRepeater", 0).text, "8000")
            mode.currentIndex = 0
            compare(field(p, "torqueRepeater", 0).text, "300")
            mode.currentIndex = 1
            compare(field(p, "torqueRepeater", 0).text, "300")
            // Every change went to the slot as the configuration.
            compare(MultiAgingBackend.deviceConfiguredTorques(0)[0], 300)
        }

        function test_torqueCommitRules_data() {
            return [
                { tag: "above limit", typed: "1500", enter: "1500", leave: "1000" },
                { tag: "empty", typed: "", enter: "", leave: "300" },
                { tag: "zero stays", typed: "0", enter: "0", leave: "0" },
                { tag: "in range", typed: "750", enter: "750", leave: "750" }
            ]
        }
        function test_torqueCommitRules(data) {
            var p = panel(0)
            findChild(p, "devMixCtrlMode").currentIndex = 1
            var f = field(p, "torqueRepeater", 3)
            typeInto(f, data.typed)
            keyClick(Qt.Key_Return)
            compare(f.text, data.enter)
            leaveField()
            compare(f.text, data.leave)
            compare(MultiAgingBackend.deviceConfiguredTorques(0)[3], parseInt(data.leave))
        }

        function test_velocityCommitRules_data() {
            return [
                { tag: "above", typed: "40000", result: "32767" },
                { tag: "negative", typed: "-5", result: "0" },
                { tag: "letters", typed: "abc", result: "8000" },
                { tag: "digits then letters", typed: "12ab", result: "12" }
            ]
        }
        function test_velocityCommitRules(data) {
            var p = panel(1)
            findChild(p, "devMixCtrlMode").currentIndex = 2
            var f = field(p, "velocityRepeater", 0)
            typeInto(f, data.typed)
            keyClick(Qt.Key_Return)
            compare(f.text, data.result)
            compare(MultiAgingBackend.deviceConfiguredVelocities(1)[0], parseInt(data.result))
        }

        function test_deviceCountField() {
            var f = findChild(page, "deviceCountField")
            typeInto(f, "0")
            keyClick(Qt.Key_Return)
            leaveField()
            compare(MultiAgingBackend.deviceCount, 8)
            typeInto(f, "17")
            keyClick(Qt.Key_Return)
            compare(MultiAgingBackend.deviceCount, 8)
            typeInto(f, "5")
            keyClick(Qt.Key_Return)
            compare(MultiAgingBackend.deviceCount, 5)
            tryCompare(findChild(page, "deviceRepeater"), "count", 5)
            compare(f.text, "5")
        }

        function test_signalsReachOnlyTheirPanel() {
            Sim.emitData(1, "temperature", [41, 42])
            Sim.emitData(1, "state", "unknown-field")
            compare(tileTexts(panel(0), "devTempEnabled")[0], "NaN")
            var t = tileTexts(panel(1), "devTempEnabled")
            compare(t[0], "41")
            compare(t[1], "42")
            compare(t[2], "NaN")
            Sim.emitData(1, "current", [0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15])
            compare(tileTexts(panel(1), "devCurrentEnabled")[0], "0")
            compare(tileTexts(panel(1), "devCurrentEnabled").length, 10)
            // Unticking hides the tiles; ticking again shows the last values.
            var cur = findChild(panel(1), "devCurrentEnabledBox")
            mouseClick(cur)
            verify(!tiles(panel(1), "devCurrentEnabled").parent.visible)
            mouseClick(cur)
            verify(tiles(panel(1), "devCurrentEnabled").parent.visible)
            compare(tileTexts(panel(1), "devCurrentEnabled")[1], "5")
        }

        function test_tactileMaxima() {
            var p = panel(0)
            Sim.emitData(0, "tactile", { "palm": [3, 250, 17], "thumb": [] })
            compare(blockTexts(p)[5], "掌 250")
            compare(blockTexts(p)[0], "拇 0")
            mouseClick(findChild(p, "devTactileBox"))
            compare(findChild(p, "tactileBlocks").count, 0)
            mouseClick(findChild(p, "devTactileBox"))
            compare(blockTexts(p)[5], "掌 250")
        }

        function test_temperatureBoxStaysTicked() {
            var box = findChild(panel(0), "devTempEnabledBox")
            mouseClick(box)
            verify(box.checked)
            keyClick(Qt.Key_Space)
            verify(box.checked)
            compare(tiles(panel(0), "devTempEnabled").count, 10)
        }

        function test_productChangeRebuildsRows() {
            var combo = findChild(page, "globalProduct")
            combo.currentIndex = 2
            var p = panel(0)
            compare(findChild(p, "torqueRepeater").count, 1)
            compare(field(p, "torqueRepeater", 0).text, "3000")
            compare(tiles(p, "devErrorEnabled").count, 1)
            compare(blockTexts(p), ["夹爪面A 0", "夹爪面B 0"])
            compare(findChild(p, "devMixCtrlMode").count, 2)
            combo.currentIndex = 1
            compare(findChild(p, "tactileBlocks").count, 0)
            compare(tiles(p, "devErrorEnabled").count, 4)
            combo.currentIndex = 0
        }

        function test_connectionFieldsFollowTheKind() {
            var p = panel(0)
            var kind = findChild(p, "devConnType")
            kind.currentIndex = 2
            verify(findChild(p, "devZlgHost").visible)
            compare(findChild(p, "devZlgPort").text, "4001")
            verify(!findChild(p, "devCanIndex").visible)
            kind.currentIndex = 3
            verify(findChild(p, "devPort").visible)
            verify(findChild(p, "devBaud").visible)
            verify(!findChild(p, "devZlgHost").visible)
            kind.currentIndex = 0
            verify(findChild(p, "devCanIndex").visible)
            verify(!findChild(p, "devPort").visible)
        }

        function test_toasts() {
            var toast = findChild(page, "multiAgingToastBar")
            var label = findChild(toast, "toastLabel")
            Sim.emitData(0, "errorOccurred", ["连接", "设备 1 连接失败"])
            compare(label.text, "[连接] 设备 1 连接失败")
            Sim.emitData(0, "infoOccurred", ["动作配置", "已加载 2 个动作 (a.json)"])
            compare(label.text, "已加载 2 个动作 (a.json)")
        }

        function test_connectStartAndStop() {
            var p = panel(2)
            mouseClick(findChild(p, "connectButton"))
            verify(p.panelConnected)
            compare(findChild(p, "connectButton").text, "断开")
            compare(String(findChild(p, "connectionLamp").color), "#4caf50")
            verify(findChild(p, "serialLabel").visible)
            verify(!findChild(page, "deviceCountField").enabled)
            compare(findChild(page, "connectedLabel").text, "连接: 1/16")
            findChild(p, "devAction0").currentIndex = findChild(p, "devAction0").find("A")
            findChild(p, "devAction1").currentIndex = findChild(p, "devAction1").find("B")
            findChild(p, "devInterval0").text = "0"       // counts as 1000
            findChild(p, "devInterval1").text = "20ms"    // its leading digits
            findChild(p, "devInfinite").checked = true
            findChild(p, "devMixCtrlMode").currentIndex = 1
            field(p, "torqueRepeater", 0).text = "444"
            Sim.clearJournal()
            mouseClick(findChild(p, "startButton"))
            tryVerify(function() { return p.panelRunning })
            compare(findChild(p, "startButton").text, "停止")
            compare(findChild(page, "startAllButton").text, "全部停止")
            verify(!findChild(p, "devMixCtrlMode").enabled)
            tryVerify(function() { return Sim.journalCount("MixControlByPT") >= 1 })
            verify(Sim.handCalls("MixControlByPT")[0].indexOf("torques=[444 300") >= 0)
            tryVerify(function() { return findChild(p, "cycleLabel").visible })
            // A torque typed during the run reaches the running test.
            field(p, "torqueRepeater", 0).text = "555"
            tryVerify(function() {
                var calls = Sim.handCalls("MixControlByPT")
                return calls[calls.length - 1].indexOf("torques=[555 300") >= 0
            }, 5000)
            mouseClick(findChild(page, "startAllButton"))
            tryVerify(function() { return !p.panelRunning }, 5000)
            tryVerify(function() { return findChild(p, "deviceLogView").shownText().indexOf("测试结束") >= 0 })
            verify(findChild(p, "cycleLabel").visible)
            mouseClick(findChild(p, "connectButton"))
            verify(!p.panelConnected)
            verify(findChild(page, "deviceCountField").enabled)
        }

        // A hand that loses its link ends its endless run, and the device
        // log shows the newest line without the operator scrolling; scrolled
        // up, it stays where the operator put it.
        function test_lostHandEndsTheRunAndTheLogShowsIt() {
            Sim.scriptLinkDropAfterSends(30)
            var p = panel(0)
            mouseClick(findChild(p, "connectButton"))
            verify(p.panelConnected)
            findChild(p, "devAction0").currentIndex = findChild(p, "devAction0").find("A")
            findChild(p, "devAction1").currentIndex = findChild(p, "devAction1").find("B")
            findChild(p, "devInterval0").text = "1"
            findChild(p, "devInterval1").text = "1"
            findChild(p, "devInfinite").checked = true
            mouseClick(findChild(p, "comLogCheck")) // every hand call adds a line
            mouseClick(findChild(p, "startButton"))
            tryVerify(function() { return p.panelRunning })
            tryVerify(function() { return !p.panelRunning }, 10000)
            tryVerify(function() { return findChild(p, "deviceLogView").shownText().indexOf("测试结束") >= 0 })
            // The lost link's line and the end's line come as events of
            // their own, whose order the view need not show at once.
            tryVerify(function() { return findChild(p, "deviceLogView").shownText().indexOf("设备断线，测试停止") >= 0 })
            // The view holds the model's lines up to its last event (the
            // communication log's lines after it come with the next one).
            verify(MultiAgingBackend.agingLog(0).indexOf(findChild(p, "deviceLogView").shownText()) === 0)
            var f = findChild(p, "deviceLogView").view
            // The view lays its rows out after it takes them.
            tryVerify(function() { return f.contentHeight > 2 * f.height })
            function atEnd() { return f.atYEnd }
            tryVerify(atEnd)

            // A start on the lost link is refused; connecting again brings a
            // new one. Scrolled up to read: the new lines leave the view alone.
            f.positionViewAtBeginning()
            verify(f.atYBeginning)
            var top = f.contentY
            var lines = findChild(p, "deviceLogView").shownText().split("\n").length
            mouseClick(findChild(p, "startButton"))
            verify(!p.panelRunning)
            mouseClick(findChild(p, "connectButton"))
            verify(!p.panelConnected)
            mouseClick(findChild(p, "connectButton"))
            verify(p.panelConnected)
            tryVerify(function() { return findChild(p, "deviceLogView").shownText().split("\n").length >= lines + 3 })
            compare(f.contentY, top)
            verify(!atEnd())
            // Back at the end it follows again.
            f.positionViewAtEnd()
            lines = findChild(p, "deviceLogView").shownText().split("\n").length
            mouseClick(findChild(p, "connectButton"))
            mouseClick(findChild(p, "connectButton"))
            verify(p.panelConnected)
            tryVerify(function() { return findChild(p, "deviceLogView").shownText().split("\n").length >= lines + 3 })
            tryVerify(atEnd)
            mouseClick(findChild(p, "connectButton"))
        }

        function test_csvWriteFailureIsShownOnce() {
            // The run's CSV folder cannot be made: the path turns from blue
            // to red, and the toast and the device log say it once.
            Sim.blockAgingFolder(true)
            var p = panel(0)
            mouseClick(findChild(p, "connectButton"))
            mouseClick(findChild(p, "devCsvLogBox"))
            findChild(p, "devAction0").currentIndex = findChild(p, "devAction0").find("A")
            findChild(p, "devInterval0").text = "20"
            findChild(p, "devInfinite").checked = true
            mouseClick(findChild(p, "startButton"))
            tryVerify(function() { return p.panelRunning })
            var label = findChild(p, "csvPathLabel")
            tryCompare(label, "text", MultiAgingBackend.deviceCsvFilePath(0))
            tryVerify(function() { return String(label.color) === "#c62828" }, 5000)
            var toast = findChild(findChild(page, "multiAgingToastBar"), "toastLabel")
            compare(toast.text, "[老化测试] CSV 写入失败: " + MultiAgingBackend.deviceCsvFilePath(0))
            tryVerify(function() { return MultiAgingBackend.agingCount(0) >= 3 }, 5000)
            function failures() { return findChild(p, "deviceLogView").shownText().split("CSV 写入失败").length - 1 }
            tryVerify(function() { return failures() === 1 })
            mouseClick(findChild(p, "startButton"))
            tryVerify(function() { return !p.panelRunning }, 5000)
            // Up to the run's last line, the failure stands once.
            tryVerify(function() { return findChild(p, "deviceLogView").shownText().indexOf("测试结束") >= 0 })
            compare(failures(), 1)
        }

        // Drawn: the panel is painted (and, where the scene graph draws
        // layers, into its layer); not drawn: neither, though it is still
        // there for its slot and the keyboard.
        function isDrawn(p) {
            return p.opacity > 0 && p.layer.enabled === (GraphicsInfo.api !== GraphicsInfo.Software)
        }
        function isNotDrawn(p) { return p.opacity === 0 && !p.layer.enabled && p.visible }
        function flickable() { return findChild(page, "deviceFlickable") }
        function scrollTo(y) { flickable().contentY = y }
        function scrollToEnd() { scrollTo(flickable().contentHeight - flickable().height) }

        // Where the page has scrolled to decides which panels are drawn: one
        // with a single row of pixels in view is drawn, one wholly outside
        // is not, above the view or below it.
        function test_panelsOutOfViewAreNotDrawn_data() {
            return [
                { tag: "at the top", at: "top", drawn: [0, 1], notDrawn: [6, 7] },
                { tag: "at the end", at: "end", drawn: [6, 7], notDrawn: [0, 1] },
                { tag: "first row's last pixel in view", at: "lastPixel", drawn: [0, 1], notDrawn: [] },
                { tag: "first row just above the view", at: "justAbove", drawn: [2, 3], notDrawn: [0, 1] },
            ]
        }
        function test_panelsOutOfViewAreNotDrawn(data) {
            var first = panel(0)
            if (data.at === "end")
                scrollToEnd()
            else if (data.at === "lastPixel")
                scrollTo(first.y + first.height - 1)
            else if (data.at === "justAbove")
                scrollTo(first.y + first.height)
            else
                scrollTo(0)
            verify(panel(6).y > flickable().height && flickable().contentHeight - flickable().height > first.height,
                   "eight panels reach below the view, and the first row leaves it at the end")
            for (var i = 0; i < data.drawn.length; ++i)
                verify(isDrawn(panel(data.drawn[i])), "panel " + data.drawn[i] + " is drawn")
            for (var j = 0; j < data.notDrawn.length; ++j)
                verify(isNotDrawn(panel(data.notDrawn[j])), "panel " + data.notDrawn[j] + " is not drawn")
        }

        // A device whose panel is out of view keeps its run and its readings;
        // scrolled into view, the panel shows them at once.
        function test_panelOutOfViewKeepsItsDevice() {
            var p = panel(7)
            scrollTo(0)
            verify(isNotDrawn(p))
            findChild(p, "connectButton").clicked()
            verify(p.panelConnected)
            findChild(p, "devAction0").currentIndex = findChild(p, "devAction0").find("A")
            findChild(p, "devAction1").currentIndex = findChild(p, "devAction1").find("B")
            findChild(p, "devInterval0").text = "20"
            findChild(p, "devInterval1").text = "20"
            findChild(p, "devInfinite").checked = true
            findChild(p, "startButton").clicked()
            tryVerify(function() { return MultiAgingBackend.agingCount(7) >= 2 }, 5000)
            Sim.emitData(7, "temperature", [55, 56])
            verify(isNotDrawn(p))
            verify(MultiAgingBackend.isAgingRunning(7))
            scrollToEnd()
            verify(isDrawn(p))
            compare(tileTexts(p, "devTempEnabled")[1], "56")
            // The cycle count follows the run's own (its notices are queued).
            var label = findChild(p, "cycleLabel")
            var cycles = function() { return "循环: " + MultiAgingBackend.agingCount(7) }
            tryVerify(function() { return label.text === cycles() }, 5000)
            var count = MultiAgingBackend.agingCount(7)
            tryVerify(function() { return MultiAgingBackend.agingCount(7) > count }, 5000)
            tryVerify(function() { return label.text === cycles() }, 5000)
        }

        // A field being typed in keeps its panel drawn and its focus when the
        // page scrolls away from it; the keyboard still reaches every panel.
        function test_focusedPanelStaysDrawn() {
            var p = panel(0)
            var f = field(p, "velocityRepeater", 0)
            findChild(p, "devMixCtrlMode").currentIndex = 2
            f.forceActiveFocus()
            scrollToEnd()
            verify(f.activeFocus, "the field keeps the focus")
            verify(isDrawn(p), "the panel with the focus is drawn out of view")
            verify(isNotDrawn(panel(1)))
            leaveField()
            verify(isNotDrawn(p), "without the focus it is not drawn")
            // Focus that lands in a panel out of view (the tab order still
            // runs through it) draws it.
            scrollTo(0)
            verify(isNotDrawn(panel(7)))
            var target = field(panel(7), "velocityRepeater", 0)
            findChild(panel(7), "devMixCtrlMode").currentIndex = 2
            target.forceActiveFocus()
            verify(target.activeFocus)
            verify(isDrawn(panel(7)), "focus out of view draws the panel")
        }

        function test_startAllCommitsFirst() {
            var p = panel(0)
            mouseClick(findChild(p, "connectButton"))
            findChild(p, "devAction0").currentIndex = findChild(p, "devAction0").find("A")
            findChild(p, "devMixCtrlMode").currentIndex = 1
            Sim.clearJournal()
            mouseClick(findChild(page, "startAllButton"))
            verify(MultiAgingBackend.isAgingRunning(0))
            verify(!MultiAgingBackend.isAgingRunning(1))
            mouseClick(findChild(page, "startAllButton"))
            tryVerify(function() { return !MultiAgingBackend.anyRunning }, 5000)
            tryCompare(findChild(page, "startAllButton"), "text", "全部开始")
        }
    }
}
