import QtQuick
import QtQuick.Controls.Basic
import QtTest
import KaldorBench

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: comboComp
        StyledComboBox {
            x: 20
            y: 20
            width: 120
        }
    }

    TextMetrics {
        id: probe
        font.pixelSize: 12
        font.family: "Microsoft YaHei"
    }

    TestCase {
        name: "StyledComboBox"
        when: windowShown

        function sameColor(actual, expected, what) {
            verify(Qt.colorEqual(actual, expected), what + ": " + actual + " != " + expected)
        }

        function cleanup() {
            Theme.windowWidth = 1200
            Theme.windowHeight = 800
        }

        function measure(text) {
            probe.text = text
            return probe.advanceWidth
        }

        // A text whose width is at least `w` pixels.
        function textWider(w) {
            var t = "M"
            while (measure(t) < w)
                t += "M"
            return t
        }

        function openPopup(c) {
            c.popup.open()
            tryCompare(c.popup, "opened", true)
            var list = c.popup.contentItem
            tryVerify(function() { return c.count === 0 || list.itemAtIndex(c.count - 1) !== null })
            return list
        }

        // File and device names are drawn as written, tags included.
        function test_markupIsShownAsText() {
            var markup = "<b>W</b><i>file</i>.json"
            var c = createTemporaryObject(comboComp, root, { model: [markup, "b"] })
            var literal = measure(markup)
            compare(c.contentItem.text, markup)
            verify(c.contentItem.implicitWidth - c.contentItem.leftPadding >= literal - 1,
                   c.contentItem.implicitWidth + " < " + literal)
            var list = openPopup(c)
            var rowText = list.itemAtIndex(0).contentItem
            verify(rowText.implicitWidth >= literal - 1, "row " + rowText.implicitWidth + " < " + literal)
            c.popup.close()
        }

        function test_defaults() {
            var c = createTemporaryObject(comboComp, root, { model: ["a", "b"] })
            sameColor(c.bgColor, Theme.white, "bg")
            sameColor(c.borderColor, Theme.inputBorder, "border")
            sameColor(c.textColor, Theme.panelText, "text")
            sameColor(c.highlightBg, Theme.buttonHover, "highlight")
            compare(c.radius, 3)
            compare(c.implicitHeight, 24)
            compare(c.font.pixelSize, 12)
            compare(c.font.family, "Microsoft YaHei")
            compare(c.currentIndex, 0)
            compare(c.contentItem.text, "a")
            compare(c.contentItem.leftPadding, 6)
            compare(c.contentItem.elide, Text.ElideRight)
            compare(c.indicator.width, 8)
            compare(c.indicator.height, 5)
            compare(c.indicator.x, c.width - 8 - 4)
            compare(c.background.border.width, 1)
        }

        function test_popupWidthRule() {
            var wide = textWider(180)
            var c = createTemporaryObject(comboComp, root, { model: ["ab", wide] })
            compare(c._popupW, measure(wide) + 20)
            // only narrow entries: the box's width
            c.model = ["a", "b"]
            tryCompare(c, "_popupW", 120)
        }

        function test_popupFollowsWidthAfterEventLoop() {
            var wide = textWider(100)
            var w = measure(wide) + 20
            var c = createTemporaryObject(comboComp, root, { model: [wide] })
            compare(c._popupW, Math.max(120, w))
            c.width = w + 50
            compare(c._popupW, Math.max(120, w)) // deferred
            tryCompare(c, "_popupW", w + 50)
            c.width = 30
            tryCompare(c, "_popupW", w)
            c.model = [wide + "MMMM"]
            tryCompare(c, "_popupW", measure(wide + "MMMM") + 20)
            var list = openPopup(c)
            compare(c.popup.width, c._popupW)
            compare(list.itemAtIndex(0).width, c._popupW)
            compare(list.itemAtIndex(0).contentItem.elide, Text.ElideNone)
            c.popup.close()
        }

        function test_emptyAndOddModels_data() {
            return [
                { tag: "empty list", model: [] },
                { tag: "a number", model: 3 },
                { tag: "no model", model: undefined },
            ]
        }

        function test_emptyAndOddModels(data) {
            var c = createTemporaryObject(comboComp, root)
            c.model = data.model
            tryCompare(c, "_popupW", 120)
            if (Array.isArray(data.model)) {
                openPopup(c)
                compare(c.popup.height, 2)
                compare(c.popup.width, 120)
                c.popup.close()
            }
        }

        function test_undefinedEntryIsEmpty() {
            var c = createTemporaryObject(comboComp, root, { model: [undefined, "x"] })
            compare(c._popupW, 120)
        }

        function test_scaleTwo() {
            Theme.windowWidth = 2400
            Theme.windowHeight = 1600
            var wide = textWider(300)
            var c = createTemporaryObject(comboComp, root, { model: ["a", "b", wide] })
            compare(c.implicitHeight, 48)
            compare(c.font.pixelSize, 24)
            compare(c.indicator.width, 16)
            compare(c.indicator.height, 10)
            compare(c.radius, 6)
            var list = openPopup(c)
            compare(list.itemAtIndex(0).height, 48)
            compare(c.popup.height, 3 * 48 + 4)
            probe.font.pixelSize = 24
            compare(c._popupW, Math.max(120, measure(wide) + 20)) // the allowance stays 20
            probe.font.pixelSize = 12
            c.popup.close()
        }

        function test_selectAndHighlight() {
            var c = createTemporaryObject(comboComp, root, { model: ["one", "two", "three"] })
            c.hoverEnabled = true
            var picked = []
            c.activated.connect(function(i) { picked.push(i) })
            var list = openPopup(c)
            var row = list.itemAtIndex(2)
            mouseMove(row, 10, row.height / 2)
            tryCompare(c, "highlightedIndex", 2)
            sameColor(row.background.color, Theme.buttonHover, "highlighted row")
            sameColor(list.itemAtIndex(1).background.color, Theme.white, "plain row")
            mouseClick(row, 10, row.height / 2)
            compare(picked, [2])
            compare(c.currentText, "three")
            tryCompare(c.popup, "visible", false)
        }
    }
}
