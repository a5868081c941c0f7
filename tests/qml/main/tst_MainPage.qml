import QtQuick
import QtQuick.Controls
import QtTest
import KaldorBench

// The real engineering main page with its own models: position fields and
// their reading, the aging tab's inputs, the fifth function row per product,
// the status rows and the three popup windows.
Item {
    id: top
    width: 1600
    height: 900

    Component {
        id: pageComp
        MainPage {
            width: 1600
            height: 900
        }
    }

    Component {
        id: spyComp
        SignalSpy {}
    }

    TestCase {
        name: "MainPage"
        when: windowShown

        // KaldorM1 0, KaldorM2 1, KaldorM3 3, KaldorM4 4, GrapnelG3 5, GrapnelG1 6
        function makePage(joints, product) {
            const page = createTemporaryObject(pageComp, top)
            verify(page)
            tryCompare(page.axisBackends, "length", 20)
            if (joints !== undefined)
                Fixture.initPage(page.pageBackend, page.axisBackends, joints, product)
            return page
        }

        function item(parent, name) {
            if (!parent)
                return null
            if (parent.objectName === name)
                return parent
            const kids = parent.children
            for (let i = 0; i < kids.length; ++i) {
                const found = item(kids[i], name)
                if (found)
                    return found
            }
            if (parent.contentItem && parent.contentItem !== parent) {
                const found = item(parent.contentItem, name)
                if (found)
                    return found
            }
            return null
        }

        function windowNamed(page, name) {
            for (let i = 0; i < page.data.length; ++i)
                if (page.data[i].objectName === name)
                    return page.data[i]
            return null
        }

        function visibleFields(page) {
            const out = []
            for (let j = 1; j <= 20; ++j) {
                const f = item(page, "actionPos" + j)
                if (f && f.visible)
                    out.push(j)
            }
            return out
        }

        function test_positionFields_data() {
            return [
                { tag: "1 joint", joints: 1, product: 6, fields: 1, row2: false },
                { tag: "4 joints", joints: 4, product: 3, fields: 4, row2: false },
                { tag: "10 joints", joints: 10, product: 0, fields: 10, row2: true },
                { tag: "12 joints", joints: 12, product: 1, fields: 12, row2: true },
                { tag: "20 joints", joints: 20, product: 4, fields: 12, row2: true }
            ]
        }

        function test_positionFields(data) {
            const page = makePage(data.joints, data.product)
            item(page, "tabBar").currentIndex = 1
            tryCompare(visibleFields(page), "length", data.fields)
            compare(item(page, "actionPosRow2").visible, data.row2)
            compare(page.collectActionPositions().length, data.fields)
            // A loaded action fills the fields it has and leaves the rest.
            item(page, "actionPos1").text = "kept"
            page.pageBackend.actionPositionsLoaded([])
            compare(item(page, "actionPos1").text, "kept")
            const loaded = []
            for (let j = 1; j <= 25; ++j)
                loaded.push(100 + j)
            page.pageBackend.actionPositionsLoaded(loaded)
            compare(item(page, "actionPos" + data.fields).text, String(100 + data.fields))
        }

        function test_positionReading() {
            const page = makePage(10, 0)
            const typed = ["12abc", "  7", "12.7", "0x1F", "abc", "", "-5", "0X20", "+3", "1e3"]
            for (let j = 1; j <= 10; ++j)
                item(page, "actionPos" + j).text = typed[j - 1]
            compare(page.collectActionPositions(), [12, 7, 12, 31, 0, 0, -5, 32, 3, 1])
        }

        function test_agingTorques_data() {
            return [
                { tag: "defaults and clamps", joints: 10, product: 0,
                  typed: ["", "abc", "9999", "0", "12ab", "0012", "1500", "-", "300", "1000"],
                  sent: [300, 300, 1000, 0, 12, 12, 1000, 300, 300, 1000] },
                { tag: "gripper", joints: 1, product: 5, typed: ["9999"], sent: [6500] }
            ]
        }

        function test_agingTorques(data) {
            const page = makePage(data.joints, data.product)
            item(page, "tabBar").currentIndex = 2
            const repeater = item(page, "torqueRepeater")
            tryCompare(repeater, "count", data.joints)
            const first = repeater.itemAt(0).children[1]
            compare(first.text, data.product === 5 ? "3000" : "300")
            compare(repeater.itemAt(0).children[0].text, "1#力矩：")
            for (let i = 0; i < data.joints; ++i)
                repeater.itemAt(i).children[1].text = data.typed[i]
            compare(page.collectAgingTorques(), data.sent)
            for (let i = 0; i < data.joints; ++i)
                compare(repeater.itemAt(i).children[1].text, String(data.sent[i]))
        }

        function test_agingNumbers() {
            const page = makePage()
            compare(page.agingNumber("", 1000), 1000)
            compare(page.agingNumber("abc", 1000), 1000)
            compare(page.agingNumber("0", 1000), 1000)
            compare(page.agingNumber("2.5", 1000), 2)
            compare(page.agingNumber("250 ms", 1000), 250)
            compare(page.agingNumber("0x20", 1000), 32)
            compare(page.agingNumber("-50", 1000), -50)
            compare(page.agingNumber("-3", 10), -3)
        }

        function test_agingStartStop() {
            const page = makePage(10, 0)
            const backend = page.pageBackend
            item(page, "tabBar").currentIndex = 2
            tryCompare(backend.agingActionList, "length", 3)
            const warn = createTemporaryObject(spyComp, top, { target: backend, signalName: "warningRequested" })
            const button = item(page, "agingStartStopButton")
            compare(button.text, "开始测试")
            // All four boxes on "None": a warning, nothing starts, the
            // torques are normalised all the same.
            item(page, "agingTorque2").text = "5000"
            mouseClick(button)
            compare(warn.count, 1)
            compare(warn.signalArguments[0][1], "未选择任何动作")
            compare(backend.agingRunning, false)
            compare(item(page, "agingTorque2").text, "1000")

            item(page, "agingCombo1").currentIndex = 1 // A
            item(page, "agingCombo3").currentIndex = 2 // B
            item(page, "agingInterval1").text = "abc"
            item(page, "agingTorque1").text = "9999"
            item(page, "agingTorque3").text = ""
            Fixture.setConnected(backend, true)
            mouseClick(button)
            compare(backend.agingRunning, true)
            compare(button.text, "停止测试")
            compare(backend.agingLog, "测试开始")
            tryVerify(() => Fixture.compoundCount > 0)
            compare(Fixture.lastTorques, [1000, 1000, 300, 300, 300, 300, 300, 300, 300, 300])
            compare(item(page, "agingTorque1").text, "1000")
            compare(item(page, "agingTorque3").text, "300")
            mouseClick(button)
            compare(backend.agingRunning, false)
            compare(button.text, "开始测试")
            verify(backend.agingLog.endsWith("Test ended, total cycles: 1"))
            Fixture.setConnected(backend, false)

            // The log switch writes the backend on every toggle.
            const record = item(page, "checkLogRecord")
            mouseClick(record)
            compare(backend.agingLogRecordEnabled, true)
            mouseClick(record)
            compare(backend.agingLogRecordEnabled, false)
            mouseClick(item(page, "agingClearLogButton"))
            compare(backend.agingLog, "")
            compare(item(page, "csvStatusText").text, "CSV队列: 0，入队: 0，出队: 0，成功: 0，失败: 0")
            verify(!item(page, "csvBacklogMark").visible)
            verify(!item(page, "csvErrorMark").visible)
        }

        function test_functionRow5_data() {
            return [
                { tag: "KaldorM1", joints: 10, product: 0, pressure: true, resistance: true },
                { tag: "KaldorM2", joints: 12, product: 1, pressure: true, resistance: false },
                { tag: "KaldorM3", joints: 4, product: 3, pressure: false, resistance: false },
                { tag: "KaldorM4", joints: 20, product: 4, pressure: true, resistance: true },
                { tag: "GrapnelG3", joints: 1, product: 5, pressure: false, resistance: false },
                { tag: "GrapnelG1", joints: 1, product: 6, pressure: true, resistance: false }
            ]
        }

        function test_functionRow5(data) {
            const page = makePage(data.joints, data.product)
            const row = item(page, "functionRow5")
            const pressure = item(page, "pressureButton")
            const resistance = item(page, "resistanceButton")
            compare(pressure.visible, data.pressure)
            compare(resistance.visible, data.resistance)
            compare(row.visible, data.pressure || data.resistance)
            if (data.pressure && !data.resistance)
                tryCompare(pressure, "width", row.width)
            if (data.pressure && data.resistance)
                verify(Math.abs(pressure.width - resistance.width) <= 1)
        }

        function test_statusBeforeAndAfter() {
            const page = makePage()
            verify(item(page, "functionRow5").visible)
            verify(item(page, "pressureButton").visible && item(page, "resistanceButton").visible)
            verify(item(page, "disableButton").highlight)
            verify(!item(page, "enableButton").highlight)
            compare(item(page, "statusMotorValue").text, "")
            compare(item(page, "statusConnectValue").text, "")
            Fixture.initPage(page.pageBackend, page.axisBackends, 10, 0)
            Fixture.setConnected(page.pageBackend, true)
            Fixture.setConnected(page.pageBackend, false)
            compare(item(page, "statusMotorValue").text, "失能")
            const warn = createTemporaryObject(spyComp, top, { target: page.pageBackend, signalName: "warningRequested" })
            mouseClick(item(page, "saveConfigButton"))
            compare(warn.count, 1)
            compare(warn.signalArguments[0][1], "请先连接设备")
        }

        function test_popups() {
            const page = makePage(10, 0)
            const backend = page.pageBackend
            const pressureWindow = windowNamed(page, "pressureWindow")
            verify(pressureWindow)
            verify(!pressureWindow.visible)
            const pressureLoader = pressureWindow.contentItem.children[0]
            compare(pressureLoader.item, null)
            mouseClick(item(page, "pressureButton"))
            compare(backend.pressureWindowVisible, true)
            tryCompare(pressureWindow, "visible", true)
            tryVerify(() => pressureLoader.item !== null)
            const firstPage = pressureLoader.item
            compare(firstPage.backend, backend.pressureBackend)
            // Pressing again while open changes nothing.
            const toggled = createTemporaryObject(spyComp, top, { target: backend, signalName: "pressurePollToggled" })
            mouseClick(item(page, "pressureButton"))
            compare(toggled.count, 0)
            pressureWindow.close()
            compare(backend.pressureWindowVisible, false)
            tryCompare(pressureWindow, "visible", false)
            tryCompare(pressureLoader, "item", null)
            backend.pressureSensorClicked()
            tryVerify(() => pressureLoader.item !== null)
            verify(pressureLoader.item !== firstPage)
            pressureWindow.close()

            const plotWindow = windowNamed(page, "axisPlotWindow")
            const plotLoader = plotWindow.contentItem.children[0]
            verify(!plotWindow.visible)
            backend.realtimePlotClicked()
            tryCompare(plotWindow, "visible", true)
            tryVerify(() => plotLoader.item !== null)
            plotWindow.close()
            compare(backend.axisPlotBackend.visible, false)
            tryCompare(plotWindow, "visible", false)
            tryCompare(plotLoader, "item", null)

            const resistanceWindow = windowNamed(page, "resistanceWindow")
            verify(!resistanceWindow.visible)
            backend.resistanceBackend.visible = true
            tryCompare(resistanceWindow, "visible", true)
            compare(resistanceWindow.title, "阻力测试")
            const resistanceLoader = resistanceWindow.contentItem.children[0]
            tryVerify(() => resistanceLoader.item !== null)
            compare(resistanceLoader.item.backend, backend.resistanceBackend)
            // While a test runs the window refuses to close.
            const test = backend.resistanceBackend
            Fixture.giveHand(test)
            test.startTest()
            verify(test.running)
            resistanceWindow.close()
            compare(test.visible, true)
            verify(resistanceWindow.visible)
            verify(resistanceLoader.item !== null)
            test.cancelTest()
            tryCompare(test, "running", false, 30000)
            resistanceWindow.close()
            compare(test.visible, false)
            tryCompare(resistanceWindow, "visible", false)
            tryCompare(resistanceLoader, "item", null)
            Fixture.dropHand(test)
        }
    }
}
