import QtQuick
import QtTest
import KaldorBench

Item {
    id: root
    width: 400
    height: 200

    Component {
        id: backendComp
        ConnectionBackend {}
    }

    Component {
        id: panelComp
        ConnectionScannerPanel {
            width: 320
        }
    }

    Component {
        id: spyComp
        SignalSpy {}
    }

    TestCase {
        name: "ConnectionScannerPanel"
        when: windowShown

        function spy(target, signalName) {
            return createTemporaryObject(spyComp, root, { target: target, signalName: signalName })
        }

        function child(panel, name) {
            var item = findChild(panel, name)
            verify(item !== null, name)
            return item
        }

        function init() {
            Sim.reset()
        }

        function test_scansWhenCreatedAndConnects() {
            var backend = createTemporaryObject(backendComp, root)
            var panel = createTemporaryObject(panelComp, root, { backend: backend })
            var devices = child(panel, "deviceCombo")
            // ZLG-Q with two channels, ttySIM0 as USB and as RS485 (KaldorM1).
            tryCompare(devices, "count", 4)
            verify(devices.enabled)
            compare(devices.currentIndex, 0)
            compare(devices.displayText, "ZLG ZLG-Q CH0")

            var button = child(panel, "connectButton")
            verify(Qt.colorEqual(button.color, Theme.statusOk))
            compare(child(panel, "connectLabel").text, "连接")

            // Pick the second channel and connect.
            backend.quickConnectDeviceIndex = 1
            compare(devices.displayText, "ZLG ZLG-Q CH1")
            Sim.clearJournal()
            mouseClick(button)
            compare(Sim.libraryCalls(), ["KaldorM1::createHandByZlgcan(type=1,id=1,index=0,channel=1)"])
            verify(backend.connected)
            compare(child(panel, "connectLabel").text, "断开")
            verify(Qt.colorEqual(button.color, Theme.statusError))
            verify(!child(panel, "deviceRow").enabled)
            verify(!child(panel, "productCombo").enabled)
            verify(child(panel, "handCombo").enabled)

            mouseClick(button)
            verify(!Sim.isOpen(backend))
            compare(child(panel, "connectLabel").text, "连接")
            verify(child(panel, "deviceRow").enabled)
        }

        function test_noDevice() {
            Sim.removeAllDevices()
            var backend = createTemporaryObject(backendComp, root)
            var scanned = spy(backend, "quickConnectDevicesChanged")
            var panel = createTemporaryObject(panelComp, root, { backend: backend })
            scanned.wait(5000)
            var devices = child(panel, "deviceCombo")
            compare(devices.count, 0)
            verify(!devices.enabled)
            compare(devices.currentIndex, -1)
            compare(backend.quickConnectDeviceIndex, -1)
            compare(devices.displayText, "未发现设备")
        }

        function test_connectBeforeAnyResult() {
            Sim.delayScans(300)
            var backend = createTemporaryObject(backendComp, root)
            var failed = spy(backend, "connectFailed")
            var panel = createTemporaryObject(panelComp, root, { backend: backend })
            mouseClick(child(panel, "connectButton"))
            compare(failed.count, 1)
            compare(failed.signalArguments[0][0], "正在扫描设备，请稍候再试。")
            verify(!Sim.isOpen(backend))
            tryCompare(child(panel, "deviceCombo"), "count", 4)
        }

        function test_refreshButtonScansAgain() {
            var backend = createTemporaryObject(backendComp, root)
            var panel = createTemporaryObject(panelComp, root, { backend: backend })
            tryCompare(child(panel, "deviceCombo"), "count", 4)
            Sim.removeAllDevices()
            mouseClick(child(panel, "refreshButton"))
            tryCompare(child(panel, "deviceCombo"), "count", 0)
            compare(child(panel, "deviceCombo").displayText, "未发现设备")
        }

        function test_productAndHandWriteBack() {
            var backend = createTemporaryObject(backendComp, root)
            var panel = createTemporaryObject(panelComp, root, { backend: backend })
            var product = child(panel, "productCombo")
            product.popup.open()
            tryCompare(product.popup, "opened", true)
            var list = product.popup.contentItem
            tryVerify(function() { return list.itemAtIndex(6) !== null })
            mouseClick(list.itemAtIndex(6))
            compare(backend.productIndex, 6)
            compare(child(panel, "handCombo").displayText, "右手")
            backend.handTypeIndex = 1
            compare(child(panel, "handCombo").displayText, "左手")
        }

        function test_withoutBackend() {
            var panel = createTemporaryObject(panelComp, root, { backend: null })
            verify(panel !== null)
            var devices = child(panel, "deviceCombo")
            compare(devices.count, 0)
            compare(devices.displayText, "未发现设备")
            verify(child(panel, "deviceRow").enabled)
            verify(child(panel, "productCombo").enabled)
            verify(Qt.colorEqual(child(panel, "connectButton").color, Theme.statusOk))
            compare(child(panel, "connectLabel").text, "连接")
            mouseClick(child(panel, "connectButton"))
        }
    }
}
