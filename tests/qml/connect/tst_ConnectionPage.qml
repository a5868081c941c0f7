import QtQuick
import QtTest
import KaldorBench

Item {
    id: root
    width: 1200
    height: 200

    Component {
        id: backendComp
        ConnectionBackend {}
    }

    Component {
        id: pageComp
        ConnectionPage {
            width: 1100
        }
    }

    Component {
        id: spyComp
        SignalSpy {}
    }

    TestCase {
        name: "ConnectionPage"
        when: windowShown

        property var backend: null
        property var page: null

        function init() {
            Sim.reset()
            backend = createTemporaryObject(backendComp, root)
            page = createTemporaryObject(pageComp, root, { backend: backend })
            waitForRendering(page)
        }

        function spy(target, signalName) {
            return createTemporaryObject(spyComp, root, { target: target, signalName: signalName })
        }

        function child(name) {
            var item = findChild(page, name)
            verify(item !== null, name)
            return item
        }

        function knob() { return child("sliderHandle") }
        function slider() { return child("sliderContainer") }

        function settle() {
            var s = slider()
            var travel = s.width - knob().width
            tryCompare(knob(), "x", backend.sliderValue * travel)
        }

        function choose(combo, index) {
            combo.popup.open()
            tryCompare(combo.popup, "opened", true)
            var list = combo.popup.contentItem
            tryVerify(function() { return list.itemAtIndex(index) !== null })
            mouseClick(list.itemAtIndex(index))
            tryCompare(combo.popup, "visible", false)
        }

        function connectAndConfirm() {
            mouseClick(slider(), slider().width - 5, slider().height / 2)
            verify(Sim.isOpen(backend))
            Sim.confirm(backend, true)
            compare(backend.connected, true)
            settle()
        }

        function test_geometry() {
            compare(page.implicitHeight, Math.round(56 * Theme.scaleFactor))
            compare(slider().width, Math.round(60 * Theme.scaleFactor))
            compare(slider().height, Math.round(30 * Theme.scaleFactor))
            compare(knob().width, Math.round(26 * Theme.scaleFactor))
            compare(knob().y, 2)
            compare(knob().x, 0)
            verify(child("canArea").visible)
            verify(!child("usbArea").visible)
            verify(!child("tcpArea").visible)
        }

        function test_clickOtherHalfConnects() {
            var requests = spy(backend, "sliderConnectionChangedByUser")
            var opened = spy(backend, "connectRequested")
            mouseClick(slider(), slider().width - 5, slider().height / 2)
            compare(requests.count, 1)
            compare(requests.signalArguments[0][0], true)
            compare(opened.count, 1)
            compare(Sim.libraryCalls(), ["KaldorM1::createHandByZlgcan(type=1,id=1,index=0,channel=0)"])
            // Open, but not yet confirmed by the window: the bar wrote the knob's end.
            compare(backend.statusText, "已连接")
            compare(backend.connected, false)
            compare(backend.sliderValue, 1.0)
            compare(child("statusLabel").text, "已连接")
            verify(Qt.colorEqual(child("statusLabel").color, Theme.statusDisconnected))

            Sim.confirm(backend, true)
            verify(Qt.colorEqual(child("statusLabel").color, Theme.statusConnected))
            tryVerify(function() { return Qt.colorEqual(knob().color, Theme.statusOk) })
            settle()
            compare(knob().x, slider().width - knob().width)
        }

        function test_clickSameHalfDoesNothing() {
            var requests = spy(backend, "sliderConnectionChangedByUser")
            mouseClick(slider(), 3 * slider().width / 8 + 4, slider().height / 2) // left half, off the knob
            compare(requests.count, 0)
            compare(backend.sliderValue, 0)
        }

        function test_clickOnKnobDoesNothing() {
            var requests = spy(backend, "sliderConnectionChangedByUser")
            mouseClick(slider(), knob().width / 2, slider().height / 2)
            compare(requests.count, 0)
            compare(backend.sliderValue, 0)

            connectAndConfirm()
            mouseClick(slider(), knob().x + knob().width / 2, slider().height / 2)
            compare(requests.count, 1) // only the connect
            compare(backend.sliderValue, 1)
            verify(Sim.isOpen(backend))
        }

        function test_drag_data() {
            var travel = Math.round(60 * Theme.scaleFactor) - Math.round(26 * Theme.scaleFactor)
            return [
                { tag: "past the right end", moves: [200], value: 1, emits: true },
                { tag: "past the left end", moves: [-200], value: 0, emits: false },
                { tag: "exactly the middle is off", moves: [travel / 2], value: 0.5, emits: false },
                { tag: "over and back", moves: [travel, 0], value: 0, emits: false },
                { tag: "just past the middle", moves: [travel / 2 + 1], value: (travel / 2 + 1) / travel, emits: true },
            ]
        }

        function test_drag(data) {
            var requests = spy(backend, "sliderConnectionChangedByUser")
            var grab = knob().width / 2
            var y = slider().height / 2
            mousePress(slider(), grab, y)
            for (var i = 0; i < data.moves.length; ++i)
                mouseMove(slider(), grab + data.moves[i], y, -1, Qt.LeftButton)
            compare(backend.sliderValue, data.value)
            verify(backend.sliderValue >= 0 && backend.sliderValue <= 1)
            mouseRelease(slider(), grab + data.moves[data.moves.length - 1], y)
            compare(requests.count, data.emits ? 1 : 0)
            compare(backend.sliderValue, data.emits ? 1 : 0)
        }

        function test_failedConnectPutsTheKnobBack() {
            Sim.failNext("KaldorM1::createHandByZlgcan")
            var failed = spy(backend, "connectFailed")
            mouseClick(slider(), slider().width - 5, slider().height / 2)
            compare(failed.count, 1)
            compare(backend.sliderValue, 0)
            compare(child("statusLabel").text, "未连接")
            settle()
            compare(knob().x, 0)
        }

        function test_connectedLook() {
            connectAndConfirm()
            verify(!child("productCombo").enabled)
            verify(!child("connectionTypeCombo").enabled)
            verify(!child("canArea").enabled)
            verify(child("handCombo").enabled)
            tryVerify(function() { return Qt.colorEqual(child("sliderGroove").color, Theme.connectedBtnBg) })

            // The hand side still reaches the open hand.
            choose(child("handCombo"), 1)
            compare(backend.handTypeIndex, 1)

            // Click the left half: disconnect.
            var closed = spy(backend, "disconnectRequested")
            mouseClick(slider(), 5, slider().height / 2)
            compare(closed.count, 1)
            verify(!Sim.isOpen(backend))
            compare(backend.connected, false)
            verify(child("productCombo").enabled)
        }

        function test_choicesWriteBack() {
            var productWrites = spy(backend, "productIndexChanged")
            choose(child("productCombo"), 0) // the product already held
            compare(productWrites.count, 0)
            choose(child("productCombo"), 3) // KaldorM4: ZLGCAN, WCAN, USB
            compare(productWrites.count, 1)
            compare(backend.productIndex, 3)
            compare(child("connectionTypeCombo").count, 3)

            choose(child("connectionTypeCombo"), 2)
            compare(backend.visibleParamsType, 1)
            verify(child("usbArea").visible)
            verify(!child("canArea").visible)

            choose(child("usbBaudCombo"), 2)
            compare(backend.usbBaudIndex, 2)
        }

        function test_kindStaysShownWhenTheListChanges() {
            var kinds = child("connectionTypeCombo")
            choose(kinds, 1) // WCAN
            choose(child("productCombo"), 1) // KaldorM2: ZLGCAN, WCAN
            compare(kinds.count, 2)
            compare(kinds.currentIndex, 1)
            compare(kinds.displayText, "WCAN")

            choose(kinds, 0)
            choose(child("productCombo"), 0) // KaldorM1 again: four kinds
            compare(kinds.count, 4)
            compare(kinds.displayText, "ZLGCAN")
        }

        function test_typedPortReachesTheBackend() {
            Sim.setPorts(backend, ["ttyUSB0", "ttyUSB1"])
            choose(child("connectionTypeCombo"), 2) // USB of KaldorM1
            var combo = child("usbPortCombo")
            compare(combo.count, 2)
            compare(backend.usbPortText, "ttyUSB0")

            choose(combo, 1)
            compare(backend.usbPortIndex, 1)
            compare(backend.usbPortText, "ttyUSB1")

            var texts = []
            backend.usbPortTextChanged.connect(function() { texts.push(backend.usbPortText) })
            combo.contentItem.forceActiveFocus()
            combo.contentItem.selectAll()
            keyClick(Qt.Key_Backspace)
            keyClick("a")
            keyClick("c")
            keyClick("m")
            compare(texts, ["", "a", "ac", "acm"])
            compare(backend.usbPortIndex, 1)

            // Connecting opens the typed port.
            Sim.clearJournal()
            mouseClick(slider(), slider().width - 5, slider().height / 2)
            compare(Sim.libraryCalls(), ["KaldorM1::createHandByUsb(type=1,id=1,port=/dev/acm,baud=460800)"])
        }

        function test_ownBackendWithoutHost() {
            var own = createTemporaryObject(pageComp, root, { y: 100 })
            waitForRendering(own)
            verify(own.backend !== null)
            var s = findChild(own, "sliderContainer")
            mouseClick(s, s.width - 5, s.height / 2)
            verify(Sim.isOpen(own.backend))
            compare(own.backend.statusText, "已连接")
        }
    }
}
