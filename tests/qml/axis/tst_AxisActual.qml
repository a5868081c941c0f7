import QtQuick
import QtTest
import KaldorBench

// The calibration tile keeps its slider and spin box on the backend's command
// position: they snap back without a connection, follow while connected, and
// never move the slider under a held pointer.
Item {
    id: root
    width: 700
    height: 300

    Component {
        id: tileComp
        AxisActual { }
    }

    TestCase {
        name: "AxisActual"
        when: windowShown

        function child(tile, name) {
            return findChild(tile, name)
        }

        function test_freshTile() {
            const tile = createTemporaryObject(tileComp, root)
            compare(tile.backend.axisTitle, "#1")
            compare(child(tile, "tileTitle").text, "#1")
            compare(child(tile, "posSlider").to, 4095)
            compare(child(tile, "minEndButton").text, "0")
            compare(child(tile, "maxEndButton").text, "4095")
            compare(child(tile, "leMin").placeholderText, "0")
            compare(child(tile, "leMax").placeholderText, "4095")
            verify(!child(tile, "clearLimitsButton").enabled)
            verify(child(tile, "detailsButton").visible)
            tile.showDetailsButton = false
            verify(!child(tile, "detailsButton").visible)
        }

        function test_rangeFollowsTheBackend() {
            const tile = createTemporaryObject(tileComp, root)
            tile.backend.minPosition = -1800
            tile.backend.maxPosition = 1800
            compare(child(tile, "minEndButton").text, "-1800")
            compare(child(tile, "leMax").placeholderText, "1800")
            compare(child(tile, "posSpin").from, -1800)
        }

        function test_spinBoxSnapsBackWithoutConnection() {
            const tile = createTemporaryObject(tileComp, root)
            const spin = child(tile, "posSpin")
            compare(spin.value, 0)
            spin.forceActiveFocus()
            keyClick(Qt.Key_Up)
            // Changed for a moment, then back on the command position.
            tryCompare(spin, "value", 0)
            compare(tile.backend.commandPosition, 0)
        }

        function test_sliderSnapsBackOnReleaseWithoutConnection() {
            const tile = createTemporaryObject(tileComp, root)
            const slider = child(tile, "posSlider")
            mousePress(slider, 2, slider.height / 2)
            mouseMove(slider, slider.width * 0.6, slider.height / 2)
            verify(slider.value > 1000)
            mouseRelease(slider, slider.width * 0.6, slider.height / 2)
            compare(slider.value, 0)
        }

        function test_connectedSliderIsNotMovedUnderThePointer() {
            const tile = createTemporaryObject(tileComp, root)
            tile.backend.connected = true
            tile.backend.maxPosition = 1024
            const slider = child(tile, "posSlider")
            const spin = child(tile, "posSpin")
            mousePress(slider, 2, slider.height / 2)
            mouseMove(slider, slider.width * 0.5, slider.height / 2)
            const held = slider.value
            verify(held > 100)
            // The backend stored the value; the spin box follows it.
            compare(tile.backend.commandPosition, Math.round(held))
            tryCompare(spin, "value", Math.round(held))
            // A command from elsewhere leaves the held slider alone.
            tile.backend.setPositionFromUi(10)
            compare(slider.value, held)
            tryCompare(spin, "value", 10)
            // Losing the connection moves it at once, pressed or not.
            tile.backend.connected = false
            compare(slider.value, 10)
            mouseRelease(slider, slider.width * 0.5, slider.height / 2)
            compare(slider.value, 10)
        }

        function test_clearButtonWhenEnabled() {
            const tile = createTemporaryObject(tileComp, root)
            const button = child(tile, "clearLimitsButton")
            mouseClick(button)
            compare(child(tile, "leMin").text, "")
            // The backend never enables it; forced here to see what it does.
            button.enabled = true
            mouseClick(button)
            compare(child(tile, "leMin").text, "0")
            compare(child(tile, "leMax").text, "0")
        }
    }
}
