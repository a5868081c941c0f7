import QtQuick
import QtTest
import KaldorBench

Item {
    id: root
    width: 1600
    height: 900

    Component {
        id: pageComp
        SdkDebugPage {
            width: 1600
            height: 900
        }
    }

    Component {
        id: spyComp
        SignalSpy {}
    }

    TestCase {
        name: "SdkDebugPage"
        when: windowShown

        // Product types of the simulated library.
        readonly property int kaldorM1: 0
        readonly property int kaldorM2: 1
        readonly property int kaldorM3: 3

        function makePage() {
            var page = createTemporaryObject(pageComp, root)
            verify(page !== null)
            debugFixture.attach(page)
            waitForRendering(page)
            return page
        }

        function child(item, name) {
            var found = findChild(item, name)
            verify(found !== null, name)
            return found
        }

        function spy(target, signalName) {
            return createTemporaryObject(spyComp, root, { target: target, signalName: signalName })
        }

        function cleanup() {
            debugFixture.release()
        }

        function idTexts(page) {
            var out = []
            for (var i = 0; i < 10; ++i)
                out.push(child(child(page, "motorIdCell" + i), "motorIdText").text)
            return out
        }

        function shownCurrents(page) {
            var out = []
            for (var i = 0; i < 10; ++i) {
                var cell = child(page, "currentCell" + i)
                if (cell.visible)
                    out.push(child(cell, "currentValue").text)
            }
            return out
        }

        function test_tabs() {
            var page = makePage()
            var debug = page.debugBackend
            var stack = child(page, "debugTabStack")
            compare(debug.currentTabIndex, 0)
            compare(stack.currentIndex, 0)
            var texts = ["单电机数据", "设置", "曲线图", "测试报告", "OTA", "压力测试", "指尖压力"]
            for (var i = 0; i < texts.length; ++i) {
                compare(child(page, "debugTab" + i).text, texts[i])
                compare(child(page, "debugTab" + i).width, Math.round(91 * Theme.scaleFactor))
            }
            // Every tool page and its model exist from the start.
            verify(page.smcBackend !== null)
            verify(page.swBackend !== null)
            verify(page.cgBackend !== null)
            verify(page.twBackend !== null)
            verify(page.otaBackend !== null)
            verify(page.pdwBackend !== null)
            verify(page.fpdwBackend !== null)
            verify(page.pdwBackend !== page.fpdwBackend)

            var changes = spy(debug, "currentTabIndexChanged")
            for (i = 6; i >= 0; --i) {
                mouseClick(child(page, "debugTab" + i))
                compare(debug.currentTabIndex, i)
                compare(stack.currentIndex, i)
                for (var j = 0; j < 7; ++j)
                    compare(Qt.colorEqual(child(page, "debugTab" + j).background.color, Theme.debugHighlightBg),
                            j === i, "tab " + j + " highlighted with " + i + " selected")
            }
            compare(changes.count, 7)
            // The selected tab again: no change, no page switch.
            mouseClick(child(page, "debugTab0"))
            compare(changes.count, 7)
            // The model moves the bar and the stack too.
            debug.currentTabIndex = 3
            compare(stack.currentIndex, 3)
            verify(Qt.colorEqual(child(page, "debugTab3").background.color, Theme.debugHighlightBg))
            verify(child(page, "twLoader").visible)
            verify(!child(page, "smcPage").visible)
        }

        function test_tabsWithHand() {
            var page = makePage()
            verify(debugFixture.connectHand(kaldorM1, 0))
            // "设置" reads the servo's registers on every click, also when it is shown.
            var before = debugFixture.registerReads()
            mouseClick(child(page, "debugTab1"))
            compare(debugFixture.registerReads(), before + 1)
            mouseClick(child(page, "debugTab1"))
            compare(debugFixture.registerReads(), before + 2)
            mouseClick(child(page, "debugTab3"))
            compare(debugFixture.registerReads(), before + 2)
        }

        function test_motorIdGrid() {
            var page = makePage()
            var c0 = child(page, "motorIdCell0")
            var c1 = child(page, "motorIdCell1")
            var c2 = child(page, "motorIdCell2")
            var c9 = child(page, "motorIdCell9")
            // Odd motors on the left, even ones on the right: five rows of two.
            compare(c1.y, c0.y)
            verify(c1.x > c0.x + c0.width)
            compare(c2.x, c0.x)
            verify(c2.y > c0.y)
            compare(c9.x, c1.x)
            verify(c9.y > child(page, "motorIdCell7").y)
            compare(child(c0, "motorIdText").text, "")
            compare(c0.children[0].text, "1#")
            compare(c9.children[0].text, "10#")
            compare(idTexts(page), ["", "", "", "", "", "", "", "", "", ""])

            // Without a hand the button does nothing.
            var button = child(page, "readMotorIdsButton")
            verify(button.enabled)
            mouseClick(button)
            compare(idTexts(page), ["", "", "", "", "", "", "", "", "", ""])

            verify(debugFixture.connectHand(kaldorM3, 0))
            mouseClick(button)
            compare(idTexts(page), ["1", "2", "3", "4", "", "", "", "", "", ""])
            debugFixture.setMotorIds([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 200])
            mouseClick(button)
            compare(page.debugBackend.motorIds.length, 12)
            compare(idTexts(page), ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10"])
            debugFixture.setMotorIds([200, 17])
            mouseClick(button)
            compare(idTexts(page), ["-56", "17", "", "", "", "", "", "", "", ""])
        }

        function test_currentGrid_data() {
            return [
                { tag: "four joints", axes: 4, shown: 4 },
                { tag: "one joint", axes: 1, shown: 1 },
                { tag: "ten joints", axes: 10, shown: 10 },
                { tag: "twelve joints", axes: 12, shown: 10 },
                { tag: "twenty joints", axes: 20, shown: 10 }
            ]
        }

        function test_currentGrid(data) {
            var page = makePage()
            debugFixture.setAxisCount(data.axes)
            compare(page.debugBackend.visibleCount, data.shown)
            waitForRendering(page)
            var expected = []
            for (var i = 0; i < data.shown; ++i)
                expected.push("-")
            compare(shownCurrents(page), expected)
            compare(child(page, "currentCell0").children[0].text, "1#")
            if (data.shown === 4) {
                // Two rows: 1# 2# / 3# 4#; a hidden cell takes no space.
                var c0 = child(page, "currentCell0")
                var c2 = child(page, "currentCell2")
                compare(c2.x, c0.x)
                verify(c2.y > c0.y)
                verify(!child(page, "currentCell4").visible)
            }
        }

        function test_currentValues() {
            var page = makePage()
            verify(debugFixture.connectHand(kaldorM1, 5))
            debugFixture.setAxisCount(10)
            debugFixture.refresh()
            debugFixture.setCurrents([-35, 120, 0, 7, 32767])
            debugFixture.update()
            // Five values from the hand; the other visible cells show "-".
            compare(shownCurrents(page), ["-35", "120", "0", "7", "32767", "-", "-", "-", "-", "-"])
            var cell = child(page, "currentCell0")
            var value = child(cell, "currentValue")
            compare(value.x, cell.children[0].implicitWidth + Math.round(6 * Theme.scaleFactor))
            // A read that answers nothing shows "-" everywhere.
            debugFixture.setCurrents([])
            debugFixture.disconnectHand()
            // The currents keep their last values after a disconnect.
            compare(shownCurrents(page)[0], "-35")
        }

        function test_deviceInfo() {
            var page = makePage()
            var keys = ["softwareVersion", "hardwareVersion", "serialNumber", "voltage", "motorInfo"]
            for (var i = 0; i < keys.length; ++i)
                compare(child(page, "deviceInfo_" + keys[i]).text, "")
            verify(debugFixture.connectHand(kaldorM2, 0))
            debugFixture.refresh()
            var info = page.debugBackend.deviceInfo
            compare(child(page, "deviceInfo_softwareVersion").text, info.softwareVersion)
            verify(/^\d+\.\d+\.\d+$/.test(child(page, "deviceInfo_softwareVersion").text))
            verify(/^\d+\.\d+\.\d+$/.test(child(page, "deviceInfo_hardwareVersion").text))
            verify(child(page, "deviceInfo_serialNumber").text.length > 0)
            compare(child(page, "deviceInfo_serialNumber").font.pixelSize, Math.round(12 * Theme.scaleFactor))
            compare(child(page, "deviceInfo_voltage").font.pixelSize, Math.round(13 * Theme.scaleFactor))
            compare(child(page, "deviceInfo_voltage").text, "24000 mV")
            compare(child(page, "deviceInfo_motorInfo").text, "")
            // After a disconnect only the voltage changes.
            var serial = child(page, "deviceInfo_serialNumber").text
            debugFixture.disconnectHand()
            compare(child(page, "deviceInfo_voltage").text, "N/A")
            compare(child(page, "deviceInfo_serialNumber").text, serial)
        }

        function test_temperatureRows_data() {
            return [
                { tag: "four joints", axes: 4, first: 4, second: false },
                { tag: "one joint", axes: 1, first: 1, second: false },
                { tag: "seven joints", axes: 7, first: 5, second: true },
                { tag: "ten joints", axes: 10, first: 5, second: true },
                { tag: "twelve joints", axes: 12, first: 5, second: true }
            ]
        }

        // The single-motor tab shows the product's temperature rows.
        function test_temperatureRows(data) {
            var page = makePage()
            debugFixture.setAxisCount(data.axes)
            compare(page.smcBackend.visibleAxisCount, Math.min(data.axes, 12))
            var smc = child(page, "smcPage")
            compare(child(smc, "tempRepeater1").count, data.first)
            compare(child(smc, "tempRow2").visible, data.second)
            if (data.second)
                compare(child(smc, "tempRepeater2").count, Math.min(data.axes, 10) - 5)
        }
    }
}
