import QtQuick
import QtQuick.Controls.Basic
import QtTest
import KaldorBench

Item {
    id: root
    width: 600
    height: 400

    Component {
        id: comboComp
        EditablePortCombo {
            x: 20
            y: 20
            width: 120
            model: ["/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/serial/by-id/usb-a-very-long-adapter-name-port0"]
        }
    }

    Component {
        id: sizedComp
        EditablePortCombo {
            x: 20
            y: 80
            model: ["ttySIM0", "ttyUSB12"]
        }
    }

    TestCase {
        name: "EditablePortCombo"
        when: windowShown

        function sameColor(actual, expected, what) {
            verify(Qt.colorEqual(actual, expected), what + ": " + actual + " != " + expected)
        }

        function cleanup() {
            Theme.windowWidth = 1200
            Theme.windowHeight = 800
        }

        function openPopup(c) {
            c.popup.open()
            tryCompare(c.popup, "opened", true)
            var list = c.popup.contentItem
            tryVerify(function() { return list.itemAtIndex(c.count - 1) !== null })
            return list
        }

        function test_defaults_data() {
            return [
                { tag: "s=1", s: 1, h: 24, font: 12, r: 4, row: 28 },
                { tag: "s=1.5", s: 1.5, h: 36, font: 18, r: 6, row: 42 },
            ]
        }

        function test_defaults(data) {
            Theme.windowWidth = 1200 * data.s
            Theme.windowHeight = 800 * data.s
            var c = createTemporaryObject(comboComp, root)
            verify(c.editable)
            compare(c.font.pixelSize, data.font)
            compare(c.font.family, "Microsoft YaHei")
            compare(c.background.implicitHeight, data.h)
            compare(c.background.radius, data.r)
            compare(c.background.border.width, 1)
            sameColor(c.background.color, Theme.comboBg, "box")
            sameColor(c.background.border.color, Theme.comboBorder, "border")
            compare(c.contentItem.leftPadding, 6)
            sameColor(c.contentItem.color, Theme.comboText, "edit text")
            compare(c.contentItem.background.color.a, 0)
            compare(c.editText, "/dev/ttyUSB0")
            compare(c.contentItem.text, "/dev/ttyUSB0")
            var list = openPopup(c)
            compare(c.popup.y, c.height)
            compare(c.popup.width, c.width)
            compare(list.itemAtIndex(0).height, data.row)
            compare(list.itemAtIndex(0).contentItem.font.pixelSize, data.font)
            compare(c.popup.height, 3 * data.row + Math.round(2 * data.s))
            c.popup.close()
        }

        TextMetrics {
            id: literal
        }

        // Port names are drawn as written, tags included.
        function test_markupIsShownAsText() {
            var markup = "<b>W</b><u>/dev/ttyUSB0</u>"
            var c = createTemporaryObject(comboComp, root, { model: [markup, "/dev/ttyUSB1"] })
            compare(c.contentItem.text, markup)
            var list = openPopup(c)
            var rowText = list.itemAtIndex(0).contentItem
            literal.font = rowText.font
            literal.text = markup
            verify(rowText.implicitWidth >= literal.advanceWidth - 1,
                   "row " + rowText.implicitWidth + " < " + literal.advanceWidth)
            c.popup.close()
        }

        function test_typedNameStays() {
            var c = createTemporaryObject(comboComp, root)
            var seen = []
            c.editTextChanged.connect(function() { seen.push(c.editText) })
            var indexChanges = 0
            c.currentIndexChanged.connect(function() { ++indexChanges })
            mouseClick(c.contentItem)
            c.contentItem.selectAll()
            keySequence("c")
            keySequence("o")
            keySequence("m")
            keySequence("9")
            // one change notification per keystroke, the index untouched
            compare(seen, ["c", "co", "com", "com9"])
            compare(c.currentIndex, 0)
            compare(indexChanges, 0)
            keyClick(Qt.Key_Return)
            compare(c.currentIndex, -1)
            compare(c.editText, "com9")
        }

        function test_enterOnListedNameSelectsIt() {
            var c = createTemporaryObject(comboComp, root)
            mouseClick(c.contentItem)
            c.contentItem.selectAll()
            for (var ch of "/dev/ttyUSB1")
                keySequence(ch)
            keyClick(Qt.Key_Return)
            compare(c.currentIndex, 1)
            compare(c.editText, "/dev/ttyUSB1")
        }

        function test_choosingRowReplacesTypedText() {
            var c = createTemporaryObject(comboComp, root)
            mouseClick(c.contentItem)
            c.contentItem.selectAll()
            keySequence("x")
            compare(c.editText, "x")
            var list = openPopup(c)
            var row = list.itemAtIndex(1)
            mouseClick(row, 10, row.height / 2)
            compare(c.currentIndex, 1)
            compare(c.editText, "/dev/ttyUSB1")
            compare(c.contentItem.text, "/dev/ttyUSB1")
        }

        function test_smallerFontLeavesRows() {
            var c = createTemporaryObject(comboComp, root)
            c.font.pixelSize = 9
            compare(c.contentItem.font.pixelSize, 9)
            var list = openPopup(c)
            compare(list.itemAtIndex(0).contentItem.font.pixelSize, 12)
            c.popup.close()
        }

        function test_longNameCutNotElided() {
            var c = createTemporaryObject(comboComp, root)
            var list = openPopup(c)
            var row = list.itemAtIndex(2)
            compare(row.contentItem.elide, Text.ElideNone)
            verify(row.contentItem.implicitWidth > row.width)
            verify(list.clip)
            c.popup.close()
        }

        function test_highlightedRow() {
            var c = createTemporaryObject(comboComp, root)
            var list = openPopup(c)
            var row = list.itemAtIndex(1)
            c.hoverEnabled = true
            mouseMove(row, 10, row.height / 2)
            tryCompare(c, "highlightedIndex", 1)
            sameColor(row.background.color, Theme.darkComboHighlight, "highlighted")
            sameColor(list.itemAtIndex(0).background.color, Theme.comboBg, "plain")
            c.popup.close()
        }
    
        // Left to its own width, the box is as wide as its longest name:
        // a shorter box scrolled the name to its end ("tySIM0").
        function test_nameFitsWhole() {
            var c = createTemporaryObject(sizedComp, root)
            var field = c.contentItem
            for (var i = 0; i < c.count; ++i) {
                c.currentIndex = i
                tryCompare(field, "text", c.textAt(i))
                verify(field.contentWidth <= field.width - field.leftPadding - field.rightPadding + 0.5,
                       field.text + ": " + field.contentWidth + " in " + field.width)
            }
        }

        // A name longer than a narrow box shows from its start unless typed in.
        function test_narrowBoxShowsTheStart() {
            var c = createTemporaryObject(comboComp, root)
            var field = c.contentItem
            c.currentIndex = 2
            verify(field.contentWidth > field.width)
            verify(!field.autoScroll)
            field.forceActiveFocus()
            verify(field.autoScroll)
        }
    }
}
