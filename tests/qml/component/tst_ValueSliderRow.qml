import QtQuick
import QtQuick.Controls.Basic
import QtTest
import KaldorBench

Item {
    id: root
    width: 800
    height: 200

    // Somewhere to move the focus to, as a click elsewhere does.
    TextInput {
        id: elsewhere
        x: 0
        y: 150
        width: 100
        height: 30
    }

    Component {
        id: rowComp
        ValueSliderRow {
            x: 10
            y: 10
            width: 620
            height: 24
            name: "Position"
        }
    }

    TestCase {
        id: tc
        name: "ValueSliderRow"
        when: windowShown

        property var edited: []
        property var committed: []

        function init() {
            edited = []
            committed = []
        }

        function cleanup() {
            Theme.windowWidth = 1200
            Theme.windowHeight = 800
        }

        function find(item, name) {
            for (var i = 0; i < item.children.length; ++i) {
                var c = item.children[i]
                if (c.objectName === name)
                    return c
                var deeper = find(c, name)
                if (deeper)
                    return deeper
            }
            return null
        }

        function makeRow(props) {
            var r = createTemporaryObject(rowComp, root, props || {})
            r.valueEdited.connect(function(v) { tc.edited.push(v) })
            r.valueCommitted.connect(function(v) { tc.committed.push(v) })
            waitForRendering(r)
            return r
        }

        function typeText(text) {
            for (var i = 0; i < text.length; ++i)
                keySequence(text[i])
        }

        function test_defaults() {
            var r = makeRow()
            compare(r.minimumValue, 0)
            compare(r.maximumValue, 100)
            compare(r.value, 0)
            compare(r.stepSize, 1)
            compare(r.decimals, 0)
            compare(r.editable, true)
            compare(r.backend.value, 0)
            compare(find(r, "valueInput").text, "0")
            compare(find(r, "minimumLabel").text, "0")
            compare(find(r, "maximumLabel").text, "100")
            compare(find(r, "feedbackLabel").text, "0")
            compare(find(r, "nameLabel").text, "Position")
            compare(r.implicitWidth, 620)
            compare(r.implicitHeight, 24)
            compare(r.trackHeight, 12)
            compare(r.handleWidth, 15)
        }

        function test_scaledDefaults() {
            Theme.windowWidth = 1800
            Theme.windowHeight = 1200
            var r = makeRow()
            compare(r.implicitWidth, 930)
            compare(r.nameWidth, 90)
            compare(r.controlHeight, 33)
            compare(r.nameFontPixelSize, 15)
            compare(r.firmwareValueRightMargin, 9)
        }

        function test_dragEditsThenCommitsOnce() {
            var r = makeRow()
            var s = find(r, "valueSlider")
            var y = s.height / 2
            mousePress(s, s.handle.x + s.handle.width / 2, y)
            for (var x = 60; x <= 200; x += 35)
                mouseMove(s, x, y)
            verify(edited.length >= 3, "edits: " + edited)
            compare(committed, [])
            var last = edited[edited.length - 1]
            compare(r.value, last)
            compare(find(r, "valueInput").text, String(last))
            mouseRelease(s, 200, y)
            compare(committed, [last])
            // press and release without a move commits nothing
            mousePress(s, s.handle.x + s.handle.width / 2, y)
            mouseRelease(s, s.handle.x + s.handle.width / 2, y)
            compare(committed.length, 1)
        }

        function test_arrowKeyCommitsAtRelease() {
            var r = makeRow({ value: 10 })
            var s = find(r, "valueSlider")
            s.forceActiveFocus()
            keyPress(Qt.Key_Right)
            compare(edited, [11])
            compare(committed, [])
            keyRelease(Qt.Key_Right)
            compare(committed, [11])
            compare(find(r, "valueInput").text, "11")
        }

        function test_moveWithoutPressCommitsAtOnce() {
            var r = makeRow({ value: 10 })
            var s = find(r, "valueSlider")
            s.wheelEnabled = true
            mouseWheel(s, s.width / 2, s.height / 2, 0, 120)
            compare(edited.length, 1)
            compare(committed, edited)
            verify(r.value !== 10)
        }

        function test_typingDigitByDigit() {
            var r = makeRow({ minimumValue: 100, maximumValue: 200, value: 120 })
            var f = find(r, "valueInput")
            var s = find(r, "valueSlider")
            mouseClick(f)
            f.selectAll()
            var shown = []
            var slider = []
            var texts = ["1", "15", "150"]
            for (var i = 0; i < 3; ++i) {
                keySequence(texts[2][i])
                shown.push(f.text)
                slider.push(s.value)
            }
            compare(edited, [100, 100, 150])
            compare(shown, texts)
            compare(slider, [100, 100, 150])
            compare(committed, [])
        }

        function test_enterCommitsNormalised() {
            var r = makeRow()
            var f = find(r, "valueInput")
            mouseClick(f)
            f.selectAll()
            typeText("12.6")
            keyClick(Qt.Key_Return)
            compare(committed, [13])
            compare(f.text, "13")
            verify(!f.activeFocus)
        }

        function test_commaDecimalTyped() {
            var r = makeRow({ decimals: 2, stepSize: 0 })
            var f = find(r, "valueInput")
            mouseClick(f)
            f.selectAll()
            typeText("1,25")
            keyClick(Qt.Key_Enter)
            compare(committed, [1.25])
            compare(f.text, "1.25")
        }

        function test_emptyingRestoresValue() {
            var r = makeRow({ value: 42 })
            var f = find(r, "valueInput")
            mouseClick(f)
            f.selectAll()
            keyClick(Qt.Key_Delete)
            compare(f.text, "42")
            compare(edited, [])
            compare(committed, [])
        }

        function test_escapeKeepsLastParsableValue() {
            var r = makeRow({ maximumValue: 2000, value: 7 })
            var f = find(r, "valueInput")
            mouseClick(f)
            f.selectAll()
            typeText("15a")
            compare(f.text, "15a")
            compare(edited, [1, 15])
            keyClick(Qt.Key_Escape)
            compare(f.text, "15")
            compare(committed, [15])
            verify(!f.activeFocus)
        }

        function test_invalidTextAtCommit() {
            var r = makeRow({ value: 30 })
            var f = find(r, "valueInput")
            mouseClick(f)
            f.selectAll()
            typeText("abc")
            ignoreWarning("\"[Position]\" invalid input: \"abc\"")
            keyClick(Qt.Key_Return)
            compare(committed, [])
            compare(edited, [])
            compare(f.text, "30")
        }

        function test_focusInAndOutCommitsUnchanged() {
            var r = makeRow({ value: 64 })
            var f = find(r, "valueInput")
            mouseClick(f)
            verify(f.activeFocus)
            mouseClick(elsewhere)
            verify(!f.activeFocus)
            compare(committed, [64])
            compare(edited, [])
        }

        function test_dragReplacesPendingTypedText() {
            var r = makeRow({ value: 10 })
            var f = find(r, "valueInput")
            var s = find(r, "valueSlider")
            f.forceActiveFocus()
            f.selectAll()
            typeText("5")
            compare(f.text, "5")
            // a programmatic move leaves the typed text alone ...
            r.value = 70
            compare(f.text, "5")
            // ... a user move replaces it
            s.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(f.text, String(r.value))
        }

        function test_decimalsFormatting() {
            var r = makeRow({ decimals: 2, stepSize: 0, value: 3, firmwareValue: 3 })
            compare(find(r, "valueInput").text, "3.00")
            compare(find(r, "minimumLabel").text, "0.00")
            compare(find(r, "maximumLabel").text, "100.00")
            compare(find(r, "feedbackLabel").text, "3.00")
            compare(r.formatNumber(undefined), "nan")
            compare(r.formatNumber("3"), "nan")
            compare(r.formatNumber(Infinity), "nan")
        }

        function test_reversedBounds() {
            var r = makeRow({ minimumValue: 100, maximumValue: 0, value: 40, hoverRangeTooltipEnabled: true })
            var s = find(r, "valueSlider")
            compare(s.from, 0)
            compare(s.to, 100)
            compare(r.rangeToolTipText(), "100 ~ 0")
            compare(s.ToolTip.text, "100 ~ 0")
            compare(s.ToolTip.delay, 400)
            mouseMove(s, s.width / 2, s.height / 2)
            tryCompare(s, "hovered", true)
            tryCompare(s.ToolTip, "visible", true)
            compare(s.ToolTip.text, "100 ~ 0")
        }

        function test_tooltipOffByDefault() {
            var r = makeRow()
            var s = find(r, "valueSlider")
            var f = find(r, "valueInput")
            mouseMove(s, s.width / 2, s.height / 2)
            tryCompare(s, "hovered", true)
            verify(!s.ToolTip.visible)
            r.hoverRangeTooltipEnabled = true
            tryCompare(s.ToolTip, "visible", true)
            // the field shows it while it has the focus, not on hover
            mouseMove(f, f.width / 2, f.height / 2)
            tryCompare(s.ToolTip, "visible", false)
            verify(!f.ToolTip.visible)
            f.forceActiveFocus()
            tryCompare(f.ToolTip, "visible", true)
            compare(f.ToolTip.text, "0 ~ 100")
        }

        function test_notEditable() {
            var r = makeRow({ editable: false, value: 20 })
            var s = find(r, "valueSlider")
            var f = find(r, "valueInput")
            verify(!s.enabled)
            verify(!f.enabled)
            verify(Qt.colorEqual(f.color, Theme.disabledText))
            verify(Qt.colorEqual(f.background.color, Theme.disabledBg))
            mousePress(s, s.width / 2, s.height / 2)
            mouseMove(s, s.width - 5, s.height / 2)
            mouseRelease(s, s.width - 5, s.height / 2)
            mouseClick(f)
            typeText("55")
            keyClick(Qt.Key_Return)
            r.backend.commitValue(90)
            compare(edited, [])
            compare(committed, [])
            compare(r.value, 20)
        }

        function test_rangeLabelsHidden() {
            var r = makeRow()
            var s = find(r, "valueSlider")
            var before = s.width
            r.rangeLabelsVisible = false
            waitForRendering(r)
            verify(!find(r, "minimumLabel").visible)
            verify(!find(r, "maximumLabel").visible)
            tryCompare(s, "width", before + 2 * (40 + 1))
        }

        function test_feedbackColumn() {
            var r = makeRow()
            var col = find(r, "feedbackColumn")
            var input = find(r, "valueInput")
            compare(col.width, 56)
            var rightEdge = input.x + input.width
            r.firmwareValueVisible = false
            waitForRendering(r)
            verify(!col.visible)
            tryVerify(function() { return input.x + input.width > rightEdge })
            r.reserveFirmwareValueWidth = true
            waitForRendering(r)
            verify(col.visible)
            verify(!find(r, "feedbackLabel").visible)
            compare(col.width, 56)
            tryCompare(input, "x", rightEdge - input.width)
        }

        function test_feedbackNaNAndClear() {
            var r = makeRow()
            r.firmwareValue = NaN
            compare(find(r, "feedbackLabel").text, "nan")
            compare(r.value, 0)
            r.backend.clearFirmwareValue()
            compare(find(r, "feedbackLabel").text, "0")
        }

        function test_valueFromOutside() {
            var r = makeRow()
            var s = find(r, "valueSlider")
            r.value = 250
            compare(r.value, 100)
            compare(s.value, 100)
            compare(find(r, "valueInput").text, "100")
            r.value = 33.4
            compare(r.value, 33)
            compare(edited, [])
            compare(committed, [])
            ignoreWarning("\"[Position]\" ignored non-finite value")
            r.value = NaN
            compare(r.value, 33)
        }
    }
}
