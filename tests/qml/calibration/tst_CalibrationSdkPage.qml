import QtQuick
import QtTest
import KaldorBench

// The calibration page: tiles shown by the product's joint count (the same
// tile models throughout), the status rows, the enable/disable marking and
// the buttons while an opposition test runs or a limit workbook is read.
Item {
    id: host
    width: 1600
    height: 900

    Component {
        id: pageComponent
        CalibrationSdkPage {
            anchors.fill: parent
        }
    }

    TestCase {
        id: tc
        name: "CalibrationSdkPage"
        when: windowShown

        // Product numbers of the hand library.
        readonly property int kM1: 0
        readonly property int kM3: 3
        readonly property int kM4: 4

        function find(item, name) {
            if (item.objectName === name)
                return item
            const kids = item.children
            for (let i = 0; i < kids.length; ++i) {
                const f = find(kids[i], name)
                if (f)
                    return f
            }
            return null
        }
        function visibleTiles(page) {
            let n = 0
            for (let i = 0; i < 20; ++i)
                if (find(page, "calibrationTile" + i).visible)
                    ++n
            return n
        }

        function test_tilesFollowJointCount() {
            const page = createTemporaryObject(pageComponent, host)
            compare(page.axisBackends.length, 20)
            compare(visibleTiles(page), 10)
            const models = page.axisBackends.slice()
            fixture.setUp(page.panelBackend, page.axisBackends, kM4, false)
            compare(page.panelBackend.jointMax, 20)
            compare(visibleTiles(page), 20)
            compare(page.axisBackends[3].minPosition, -1800)
            fixture.setUp(page.panelBackend, page.axisBackends, kM3, false)
            compare(visibleTiles(page), 4)
            verify(find(page, "calibrationTile3").visible)
            verify(!find(page, "calibrationTile4").visible)
            // Hidden tiles keep their models; nothing is recreated.
            for (let i = 0; i < 20; ++i)
                verify(page.axisBackends[i] === models[i])
            fixture.setUp(page.panelBackend, page.axisBackends, kM1, false)
            compare(visibleTiles(page), 10)
            compare(page.axisBackends[3].maxPosition, 1024)
        }

        function test_statusRowsAndMarking() {
            const page = createTemporaryObject(pageComponent, host)
            for (const key of ["connectState", "deviceType", "serialNumber", "softwareVersion",
                               "hardwareVersion", "errorCode", "deviceId"])
                compare(find(page, "status_" + key).text, "")
            // Before any hand: "失能" is the marked one.
            verify(find(page, "calibrationDisableButton").marked)
            verify(!find(page, "calibrationEnableButton").marked)

            fixture.setUp(page.panelBackend, page.axisBackends, kM1, true)
            compare(find(page, "status_connectState").text, "设备在线")
            verify(find(page, "status_serialNumber").text.length > 0)
            verify(/^\d+\.\d+\.\d+$/.test(find(page, "status_softwareVersion").text))
            verify(find(page, "status_errorCode").text.indexOf("0x") === 0)
            fixture.setEnableHighlighted(page.panelBackend, true)
            verify(find(page, "calibrationEnableButton").marked)
            verify(!find(page, "calibrationDisableButton").marked)
            fixture.setEnableHighlighted(page.panelBackend, false)
            verify(find(page, "calibrationDisableButton").marked)

            // The fields' length limits.
            const id = find(page, "leDeviceId")
            id.forceActiveFocus()
            keyClick(Qt.Key_1); keyClick(Qt.Key_2); keyClick(Qt.Key_3); keyClick(Qt.Key_4); keyClick(Qt.Key_5)
            compare(id.text, "1234")
            compare(find(page, "leProt").maximumLength, 19)
            fixture.tearDown(page.panelBackend)
        }

        // Only with KB_SCREENSHOTS: the page on a connected simulated hand.
        function test_screenshot() {
            if (fixture.screenshotDir() === "")
                skip("no screenshot asked for")
            const page = createTemporaryObject(pageComponent, host, { connectionBackend: fixture.connection() })
            fixture.setUp(page.panelBackend, page.axisBackends, kM1, true)
            fixture.tick(page.panelBackend)
            wait(500)
            let saved = false
            page.grabToImage(function(result) {
                saved = result.saveToFile(fixture.screenshotDir() + "/calibration_page.png")
            })
            tryVerify(() => saved, 10000)
            fixture.tearDown(page.panelBackend)
        }

        // While a chosen workbook is read the load button says so and takes
        // no other; once read it is as before.
        function test_loadButtonWhileAWorkbookIsRead() {
            const page = createTemporaryObject(pageComponent, host)
            fixture.setUp(page.panelBackend, page.axisBackends, kM1, true)
            const button = find(page, "loadLimitButton")
            compare(button.text, "加载限位")
            verify(button.enabled)
            // Its end comes back through this thread's events: not yet here.
            fixture.chooseLimitFile(page.panelBackend, "/nonexistent/limits.xlsx")
            compare(button.text, "读取中…")
            verify(!button.enabled)
            tryCompare(button, "text", "加载限位", 30000)
            verify(button.enabled)
            fixture.tearDown(page.panelBackend)
        }

        function test_buttonsDuringOppositionTest() {
            const page = createTemporaryObject(pageComponent, host)
            fixture.setUp(page.panelBackend, page.axisBackends, kM1, true)
            const button = find(page, "oppositionTestButton")
            verify(button.enabled)
            mouseClick(button)
            verify(!page.panelBackend.interferenceTestEnabled)
            verify(!button.enabled)
            verify(find(page, "initialPosButton").enabled)
            verify(find(page, "saveLimitButton").enabled)
            tryCompare(button, "enabled", true, 30000)
            fixture.tearDown(page.panelBackend)
        }
    }
}
