import QtQuick
import QtTest
import KaldorBench

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: backendComp
        ConnectionBackend {}
    }

    Component {
        id: panelComp
        ConnectionPanel {
            width: 270
        }
    }

    Component {
        id: spyComp
        SignalSpy {}
    }

    Component {
        id: barComp
        ConnectionPage {
            width: 1100
        }
    }

    TestCase {
        name: "ConnectionPanel"
        when: windowShown

        function spy(target, signalName) {
            return createTemporaryObject(spyComp, root, { target: target, signalName: signalName })
        }

        function child(panel, name) {
            var item = findChild(panel, name)
            verify(item !== null, name)
            return item
        }

        function choose(combo, index) {
            combo.popup.open()
            tryCompare(combo.popup, "opened", true)
            var list = combo.popup.contentItem
            tryVerify(function() { return list.itemAtIndex(index) !== null })
            mouseClick(list.itemAtIndex(index))
            tryCompare(combo.popup, "visible", false)
        }

        function makePanel(props) {
            var panel = createTemporaryObject(panelComp, root, props)
            waitForRendering(panel)
            return panel
        }

        function init() {
            Sim.reset()
        }

        function test_withoutBackend() {
            var panel = makePanel({})
            compare(child(panel, "titleLabel").text, "设备连接")
            compare(child(panel, "productCombo").count, 0)
            compare(child(panel, "connectionTypeCombo").count, 0)
            compare(child(panel, "handCombo").currentIndex, 0)
            compare(child(panel, "handCombo").displayText, "右手")
            verify(child(panel, "productCombo").enabled)
            verify(!child(panel, "canArea").visible)
            verify(!child(panel, "usbArea").visible)
            verify(!child(panel, "rs485Area").visible)
            verify(!child(panel, "tcpArea").visible)
            compare(child(panel, "statusLabel").text, "未连接")
            compare(child(panel, "connectLabel").text, "连接")
            verify(Qt.colorEqual(child(panel, "connectButton").color, Theme.disabledBg))
            compare(child(panel, "portSpin").value, 8000)
            mouseClick(child(panel, "connectButton")) // nothing to do, nothing breaks
            compare(panel.implicitHeight > Math.round(16 * Theme.scaleFactor), true)
        }

        function test_buttonConnectsAndDisconnects() {
            var backend = createTemporaryObject(backendComp, root)
            var panel = makePanel({ backend: backend })
            var requests = spy(backend, "sliderConnectionChangedByUser")
            var button = child(panel, "connectButton")
            verify(Qt.colorEqual(button.color, Theme.buttonBlue))

            mouseClick(button)
            compare(requests.count, 1)
            compare(requests.signalArguments[0][0], true)
            verify(Sim.isOpen(backend))
            // Open but not confirmed: the status says so, the button does not yet.
            compare(child(panel, "statusLabel").text, "已连接")
            verify(Qt.colorEqual(child(panel, "statusLabel").color, Theme.panelText))
            compare(child(panel, "connectLabel").text, "连接")
            verify(child(panel, "productCombo").enabled)
            compare(backend.sliderValue, 0) // the panel never writes the slide value

            Sim.confirm(backend, true)
            compare(child(panel, "connectLabel").text, "断开")
            verify(Qt.colorEqual(button.color, Theme.redBtnNormal))
            verify(Qt.colorEqual(button.border.color, Theme.redBtnHover))
            verify(Qt.colorEqual(child(panel, "statusLabel").color, Theme.statusConnected))
            verify(!child(panel, "productCombo").enabled)
            verify(!child(panel, "connectionTypeCombo").enabled)
            verify(child(panel, "handCombo").enabled)

            mouseClick(button)
            compare(requests.count, 2)
            compare(requests.signalArguments[1][0], false)
            verify(!Sim.isOpen(backend))
            compare(child(panel, "connectLabel").text, "连接")
            compare(child(panel, "statusLabel").text, "未连接")
        }

        function test_failedOpen() {
            var backend = createTemporaryObject(backendComp, root)
            Sim.setCorvMode(backend, 1)
            var panel = makePanel({ backend: backend })
            Sim.failNext("KaldorM1::createHandByZlgcan")
            var failed = spy(backend, "connectFailed")
            mouseClick(child(panel, "connectButton"))
            compare(failed.count, 1)
            compare(child(panel, "statusLabel").text, "未连接")
            compare(child(panel, "connectLabel").text, "连接")
        }

        function test_productWrittenOnlyOnChange() {
            var backend = createTemporaryObject(backendComp, root)
            var panel = makePanel({ backend: backend })
            var writes = spy(backend, "productIndexChanged")
            choose(child(panel, "productCombo"), 0)
            compare(writes.count, 0)
            choose(child(panel, "productCombo"), 2)
            compare(writes.count, 1)
            compare(backend.productIndex, 2)
        }

        function test_panelsShareOneBackend() {
            var backend = createTemporaryObject(backendComp, root)
            Sim.setCorvMode(backend, 1)
            var first = makePanel({ backend: backend })
            var second = makePanel({ backend: backend, x: 300 })
            choose(child(first, "productCombo"), 3)
            compare(child(second, "productCombo").currentIndex, 3)
            compare(child(second, "productCombo").displayText, "Kaldor M4")
            choose(child(second, "connectionTypeCombo"), 3) // USB
            compare(child(first, "connectionTypeCombo").displayText, "USB")
            verify(child(first, "usbArea").visible)
        }

        function test_kindStaysShownWhenTheListChanges() {
            var backend = createTemporaryObject(backendComp, root)
            Sim.setCorvMode(backend, 1)
            var panel = makePanel({ backend: backend })
            var kinds = child(panel, "connectionTypeCombo")
            choose(kinds, 1) // WCAN
            var byUser = spy(backend, "connectionTypeChangedByUser")
            choose(child(panel, "productCombo"), 1) // KaldorM2: a shorter list, WCAN at the same place
            compare(kinds.count, 3)
            compare(backend.connectionTypeIndex, 1)
            compare(kinds.currentIndex, 1)
            compare(kinds.displayText, "WCAN")
            compare(byUser.count, 0)
        }

        function test_portFieldsWriteBack() {
            var backend = createTemporaryObject(backendComp, root)
            Sim.setCorvMode(backend, 1)
            Sim.setPorts(backend, ["ttyUSB0", "ttyUSB1"])
            var panel = makePanel({ backend: backend })
            choose(child(panel, "connectionTypeCombo"), 3) // USB of KaldorM1
            verify(child(panel, "usbArea").visible)
            var combo = child(panel, "usbPortCombo")
            compare(combo.count, 2)

            // A chosen row sends its index, then its text.
            var writes = []
            backend.usbPortIndexChanged.connect(function() { writes.push("index " + backend.usbPortIndex) })
            backend.usbPortTextChanged.connect(function() { writes.push("text " + backend.usbPortText) })
            choose(combo, 1)
            compare(writes, ["index 1", "text ttyUSB1"])

            // A typed name reaches the backend keystroke by keystroke; the index stays.
            writes = []
            combo.contentItem.forceActiveFocus()
            combo.contentItem.selectAll()
            keyClick(Qt.Key_Backspace)
            keyClick("a")
            keyClick("b")
            compare(writes, ["text ", "text a", "text ab"])
            compare(backend.usbPortIndex, 1)

            choose(child(panel, "usbBaudCombo"), 2)
            compare(backend.usbBaudIndex, 2)
            compare(backend.rs485BaudIndex, 0)

            // The RS485 area writes its own side.
            choose(child(panel, "connectionTypeCombo"), 4)
            verify(child(panel, "rs485Area").visible)
            choose(child(panel, "rs485PortCombo"), 1)
            compare(backend.rs485PortIndex, 1)
            compare(backend.rs485PortText, "ttyUSB1")
            compare(backend.usbPortText, "ab")

            // Confirmed connected: the fields are locked, the hand side is not.
            mouseClick(child(panel, "connectButton"))
            Sim.confirm(backend, true)
            verify(!child(panel, "rs485PortCombo").enabled)
            verify(!child(panel, "rs485BaudCombo").enabled)
            verify(child(panel, "handCombo").enabled)
        }

        // The bar and the panel draw the TCP fields and the CAN row with the
        // same components, so both write the backend the same way.
        function test_barAndPanelShareTheFieldComponents() {
            var backend = createTemporaryObject(backendComp, root)
            var panel = makePanel({ backend: backend })
            var bar = createTemporaryObject(barComp, root, { backend: backend })
            for (var owner of [panel, bar]) {
                verify(String(child(owner, "hostField")).indexOf("TcpHostField") === 0, String(child(owner, "hostField")))
                verify(String(child(owner, "portSpin")).indexOf("TcpPortSpin") === 0, String(child(owner, "portSpin")))
                verify(String(child(owner, "canFdIndexCombo").parent).indexOf("CanIndexChannelRow") === 0)
                verify(String(child(owner, "canFdChannelCombo").parent).indexOf("CanIndexChannelRow") === 0)
            }
            compare(child(bar, "canFdIndexLabel").text, "can索引")
            compare(child(panel, "canFdIndexLabel").text, "CAN索引:")
            compare(child(panel, "canFdChannelLabel").text, "通道:")

            // A change made in one shows in the other through the backend.
            child(bar, "hostField").text = "10.0.0.9"
            compare(backend.zlgCanTcpHost, "10.0.0.9")
            compare(child(panel, "hostField").text, "10.0.0.9")
            child(panel, "portSpin").value = 4001
            compare(backend.zlgCanTcpPort, 4001)
            compare(child(bar, "portSpin").value, 4001)
            child(bar, "canFdIndexCombo").currentIndex = 2
            compare(backend.canFdIndex, 2)
            compare(child(panel, "canFdIndexCombo").currentIndex, 2)
            child(panel, "canFdChannelCombo").currentIndex = 1
            compare(backend.canFdChannel, 1)
            compare(child(bar, "canFdChannelCombo").currentIndex, 1)
        }

        function test_tcpFields() {
            var backend = createTemporaryObject(backendComp, root)
            Sim.setCorvMode(backend, 1)
            var panel = makePanel({ backend: backend })
            choose(child(panel, "connectionTypeCombo"), 2) // ZLGCAN TCP
            compare(backend.visibleParamsType, 3)
            verify(child(panel, "tcpArea").visible)
            verify(!child(panel, "canArea").visible)

            var host = child(panel, "hostField")
            compare(host.placeholderText, backend.defaultZlgCanTcpHost)
            var hosts = []
            backend.zlgCanTcpHostChanged.connect(function() { hosts.push(backend.zlgCanTcpHost) })
            host.forceActiveFocus()
            host.selectAll()
            keyClick(Qt.Key_Backspace)
            keyClick("1")
            keyClick("0")
            compare(hosts, ["", "1", "10"])

            var spin = child(panel, "portSpin")
            spin.value = 65535
            compare(backend.zlgCanTcpPort, 65535)
            spin.value = 70000 // held to the range
            compare(spin.value, 65535)
            spin.value = 0
            compare(spin.value, 1)
            compare(backend.zlgCanTcpPort, 1)

            choose(child(panel, "tcpChannelCombo"), 1)
            compare(backend.zlgCanTcpChannel, 1)
        }
    }
}
