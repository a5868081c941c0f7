import QtQuick
import QtTest
import KaldorBench

// The main page's joint tile component: an unconfigured tile, the fixed
// homing caption and the rounded requests of a drag.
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

        function test_dragRequestsWholeNumbers() {
            const tile = createTemporaryObject(tileComp, root)
            const spy = createTemporaryObject(spyComp, root, { target: tile.backend })
            const slider = findChild(tile, "posSlider")
            mousePress(slider, 2, slider.height / 2)
            mouseMove(slider, slider.width * 0.33, slider.height / 2)
            mouseMove(slider, slider.width * 0.41, slider.height / 2)
            mouseRelease(slider, slider.width * 0.41, slider.height / 2)
            verify(spy.count >= 2)
            for (let i = 0; i < spy.count; ++i)
                compare(spy.signalArguments[i][1] % 1, 0)
        }
    }

    Component {
        id: spyComp
        SignalSpy { signalName: "setPositionRequested" }
    }
}
