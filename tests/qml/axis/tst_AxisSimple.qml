import QtQuick
import QtTest
import KaldorBench

// The main page's joint tile component: an unconfigured tile, the fixed
// homing caption, the rounded requests of a drag and a held slider.
Item {
    id: root
    width: 500
    height: 200

    Component {
        id: tileComp
        AxisSimple { }
    }

    TestCase {
        name: "AxisSimple"
        when: windowShown

        function test_unconfiguredTile() {
            const tile = createTemporaryObject(tileComp, root)
            compare(findChild(tile, "tileTitle").text, "#0")
            compare(findChild(tile, "posSlider").to, 4096)
            compare(findChild(tile, "positionText").text, "0")
            compare(findChild(tile, "temperatureText").text, "0°")
        }

        function test_homingCaptionIsFixed() {
            const tile = createTemporaryObject(tileComp, root)
            tile.backend.maxPosition = 2000
            const homing = findChild(tile, "homingButton")
            compare(homing.text, "4095")
            mouseClick(homing)
            compare(tile.backend.commandPosition, 2000)
        }

        // A drag sends the slider's value rounded to the nearest whole
        // number (halves up), not cut: some moves must land on a fraction
        // of one half or more for the rounding to show.
        function test_dragRequestsRoundedValues() {
            const tile = createTemporaryObject(tileComp, root)
            const spy = createTemporaryObject(spyComp, root, { target: tile.backend })
            const slider = findChild(tile, "posSlider")
            let roundedUp = 0
            mousePress(slider, 2, slider.height / 2)
            for (let x = slider.width * 0.30; x < slider.width * 0.45; x += 1) {
                mouseMove(slider, x, slider.height / 2)
                const sent = spy.signalArguments[spy.count - 1][1]
                compare(sent, Math.round(slider.value))
                compare(tile.backend.commandPosition, sent)
                if (slider.value - Math.floor(slider.value) >= 0.5)
                    ++roundedUp
            }
            mouseRelease(slider, slider.width * 0.45, slider.height / 2)
            verify(roundedUp > 0, "no move landed on a fraction of one half or more")
        }

        // While the slider is held, commands from elsewhere leave it where
        // the pointer holds it; the first change after release moves it.
        function test_heldSliderIsNotMoved() {
            const tile = createTemporaryObject(tileComp, root)
            tile.backend.maxPosition = 4095
            const slider = findChild(tile, "posSlider")
            const spin = findChild(tile, "posSpin")
            mousePress(slider, 2, slider.height / 2)
            mouseMove(slider, slider.width * 0.5, slider.height / 2)
            const held = slider.value
            verify(held > 1000)
            compare(tile.backend.commandPosition, Math.round(held))
            tile.backend.setPositionFromUi(10)
            compare(slider.value, held)
            compare(spin.value, 10)
            mouseRelease(slider, slider.width * 0.5, slider.height / 2)
            compare(tile.backend.commandPosition, 10)
            tile.backend.moveToZero()
            compare(slider.value, 0)
            tile.backend.moveToHoming()
            compare(slider.value, 4095)
        }
    }

    Component {
        id: spyComp
        SignalSpy { signalName: "setPositionRequested" }
    }
}
