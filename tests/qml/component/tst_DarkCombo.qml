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
        DarkCombo {
            x: 20
            y: 20
            width: 120
            model: ["Fist", "AllZero", "Open hand wide and slowly"]
        }
    }

    TestCase {
        name: "DarkCombo"
        when: windowShown

        function sameColor(actual, expected, what) {
            verify(Qt.colorEqual(actual, expected), what + ": " + actual + " != " + expected)
        }

        function setScale(s) {
            Theme.windowWidth = 1200 * s
            Theme.windowHeight = 800 * s
        }

        function cleanup() {
            setScale(1)
            mouseMove(root, root.width - 1, root.height - 1)
        }

        function openPopup(c) {
            c.popup.open()
            tryCompare(c.popup, "opened", true)
            var list = c.popup.contentItem
            tryVerify(function() { return list.itemAtIndex(c.count - 1) !== null })
            return list
        }

        function tipOf(item, name) {
            return findChild(item, name)
        }

        function badgeOf(row) {
            for (var i = 0; i < row.children.length; ++i)
                if (row.children[i].objectName === "deleteBadge")
                    return row.children[i]
            return null
        }

        function test_defaults() {
            var c = createTemporaryObject(comboComp, root)
            sameColor(c.bgColor, Theme.comboBg, "bg")
            sameColor(c.borderColor, Theme.comboBorder, "border")
            sameColor(c.textColor, Theme.comboText, "text")
            sameColor(c.highlightBg, Theme.darkComboHighlight, "highlight")
            compare(c.allZeroDisplayName, "")
            compare(c.minimumPopupWidth, 0)
            compare(c.expandPopupToContent, false)
            compare(c.itemsDeletable, false)
            compare(c.font.family, Theme.fontFamily)
            compare(c.currentIndex, 0)
            compare(c.contentItem.text, "Fist")
            compare(c.contentItem.elide, Text.ElideRight)
            sameColor(c.background.color, Theme.comboBg, "box fill")
            compare(c.background.border.width, 1)
        }

        function test_geometry_data() {
            return [
                { tag: "s=1", s: 1, font: 12, h: 24, r: 4, lp: 6, rp: 20, aw: 10, ah: 6, am: 6, row: 28 },
                { tag: "s=1.5", s: 1.5, font: 18, h: 36, r: 6, lp: 9, rp: 30, aw: 15, ah: 9, am: 9, row: 42 },
            ]
        }

        function test_geometry(data) {
            setScale(data.s)
            var c = createTemporaryObject(comboComp, root)
            compare(c.fontPixelSize, data.font)
            compare(c.font.pixelSize, data.font)
            compare(c.background.implicitHeight, data.h)
            compare(c.background.radius, data.r)
            compare(c.topPadding, 0)
            compare(c.bottomPadding, 0)
            compare(c.leftPadding, data.lp)
            compare(c.rightPadding, data.rp)
            compare(c.indicator.width, data.aw)
            compare(c.indicator.height, data.ah)
            compare(c.indicator.x, c.width - data.aw - data.am)
            var list = openPopup(c)
            compare(c.popup.y, c.height)
            compare(list.itemAtIndex(0).height, data.row)
            compare(c.popup.height, 3 * data.row + Math.round(2 * data.s))
            c.popup.close()
        }

        function test_disabledOpacity() {
            var c = createTemporaryObject(comboComp, root)
            compare(c.opacity, 1.0)
            c.enabled = false
            compare(c.opacity, 0.45)
        }

        function test_displayRule_data() {
            return [
                { tag: "no name set", name: "", value: "AllZero", shown: "AllZero" },
                { tag: "name set", name: "电机全零", value: "AllZero", shown: "电机全零" },
                { tag: "other case", name: "电机全零", value: "allzero", shown: "allzero" },
                { tag: "trailing blank", name: "电机全零", value: "AllZero ", shown: "AllZero " },
                { tag: "other entry", name: "电机全零", value: "Fist", shown: "Fist" },
            ]
        }

        function test_displayRule(data) {
            var c = createTemporaryObject(comboComp, root, { allZeroDisplayName: data.name, model: ["Fist", data.value] })
            c.currentIndex = 1
            compare(c.currentText, data.value)
            compare(c.displayText, data.value)
            compare(c.contentItem.text, data.shown)
            c.hoverEnabled = true
            mouseMove(c, c.width / 2, c.height / 2)
            tryCompare(c, "hovered", true)
            compare(tipOf(c, "comboToolTip").text, data.shown)
            var list = openPopup(c)
            compare(list.itemAtIndex(1).contentItem.text, data.shown)
            c.popup.close()
        }

        function test_choosingRenamedRowGivesKey() {
            var c = createTemporaryObject(comboComp, root, { allZeroDisplayName: "电机全零" })
            var picked = []
            c.activated.connect(function(i) { picked.push(i) })
            var list = openPopup(c)
            var row = list.itemAtIndex(1)
            mouseClick(row, 10, row.height / 2)
            compare(picked, [1])
            compare(c.currentIndex, 1)
            compare(c.currentText, "AllZero")
            compare(c.contentItem.text, "电机全零")
            tryCompare(c.popup, "visible", false)
        }

        function test_placeholderAndTooltip() {
            var c = createTemporaryObject(comboComp, root, { allZeroDisplayName: "电机全零" })
            c.hoverEnabled = true
            c.displayText = "AllZero"
            compare(c.contentItem.text, "电机全零")
            // The tip is built the first time the pointer is on the box.
            compare(tipOf(c, "comboToolTip"), null)
            mouseMove(c, c.width / 2, c.height / 2)
            tryCompare(c, "hovered", true)
            var tip = tipOf(c, "comboToolTip")
            compare(tip.delay, 500)
            tryCompare(tip, "visible", true)
            compare(tip.text, "电机全零")
            c.displayText = ""
            tryCompare(tip, "visible", false)
        }

        TextMetrics {
            id: literal
        }

        // Names from devices and files are drawn as written, tags included.
        function test_markupIsShownAsText() {
            var markup = "<b>W</b><img src=\"x.png\">"
            var c = createTemporaryObject(comboComp, root, { model: [markup, "Fist"] })
            c.hoverEnabled = true
            literal.font = c.contentItem.font
            literal.text = markup
            compare(c.contentItem.text, markup)
            verify(c.contentItem.implicitWidth >= literal.advanceWidth - 1,
                   c.contentItem.implicitWidth + " < " + literal.advanceWidth)
            mouseMove(c, c.width / 2, c.height / 2)
            var tip = tipOf(c, "comboToolTip")
            tryCompare(tip, "visible", true)
            literal.font = tip.contentItem.font
            verify(tip.contentItem.implicitWidth >= literal.advanceWidth - 1,
                   "tool tip " + tip.contentItem.implicitWidth + " < " + literal.advanceWidth)
            var list = openPopup(c)
            var rowText = list.itemAtIndex(0).contentItem
            literal.font = rowText.font
            verify(rowText.implicitWidth >= literal.advanceWidth - 1,
                   "row " + rowText.implicitWidth + " < " + literal.advanceWidth)
            c.popup.close()
        }

        function test_noCurrentEntryShowsNothing() {
            var c = createTemporaryObject(comboComp, root)
            c.currentIndex = -1
            compare(c.contentItem.text, "")
        }

        function test_popupWidth_data() {
            return [
                { tag: "box width", expand: false, min: 0, deletable: false, model: ["a", "b"], expectBase: 120 },
                { tag: "minimum wins", expand: false, min: 200, deletable: false, model: ["a"], expectBase: 200 },
                { tag: "long rows without expansion", expand: false, min: 0, deletable: false,
                  model: ["A very very long action name that does not fit"], expectBase: 120 },
            ]
        }

        function test_popupWidth(data) {
            var c = createTemporaryObject(comboComp, root, { expandPopupToContent: data.expand,
                                                             minimumPopupWidth: data.min,
                                                             itemsDeletable: data.deletable,
                                                             model: data.model })
            compare(c.popupWidth(), data.expectBase)
            compare(c.popup.width, data.expectBase)
        }

        function test_popupFitsContent() {
            var c = createTemporaryObject(comboComp, root, { expandPopupToContent: true,
                                                             model: ["A very very long action name that does not fit"] })
            var w = Math.ceil(c.popupContentWidth() - 14)
            verify(w > 120)
            compare(c.popupWidth(), c.popupContentWidth())
            compare(c.popup.width, c.popupContentWidth())
            c.itemsDeletable = true
            compare(c.popupContentWidth(), w + 14 + 24)
            compare(c.popup.width, w + 14 + 24)
            // a long row is elided in a box that does not expand, and its tooltip shows all of it
            c.expandPopupToContent = false
            compare(c.popup.width, 120)
            var list = openPopup(c)
            var row = list.itemAtIndex(0)
            verify(row.contentItem.truncated)
            mouseMove(row, 10, row.height / 2)
            tryCompare(row, "hovered", true)
            var tip = tipOf(row, "rowToolTip")
            tryCompare(tip, "visible", true)
            compare(tip.text, "A very very long action name that does not fit")
            c.popup.close()
        }

        function test_popupFollowsFont() {
            var c = createTemporaryObject(comboComp, root, { expandPopupToContent: true })
            var before = c.popup.width
            verify(before > 120)
            c.font.pixelSize = 24
            verify(c.popup.width > before, c.popup.width + " <= " + before)
        }

        function test_popupMeasuresDisplayName() {
            var c = createTemporaryObject(comboComp, root, { expandPopupToContent: true, model: ["AllZero"] })
            var plain = c.popupContentWidth()
            c.allZeroDisplayName = "A much longer display name for all zero"
            verify(c.popupContentWidth() > plain)
        }

        function test_emptyModelContentWidth() {
            var c = createTemporaryObject(comboComp, root, { expandPopupToContent: true, model: [] })
            compare(c.popupContentWidth(), 14)
            compare(c.popup.width, 120)
            c.itemsDeletable = true
            compare(c.popupContentWidth(), 38)
            c.width = 20
            compare(c.popup.width, 38)
        }

        function test_ownFontSizeLeavesRows() {
            var c = createTemporaryObject(comboComp, root)
            c.font.pixelSize = 20
            compare(c.contentItem.font.pixelSize, 20)
            var list = openPopup(c)
            compare(list.itemAtIndex(0).contentItem.font.pixelSize, 12)
            c.popup.close()
        }

        function test_deleteByRightClick() {
            var c = createTemporaryObject(comboComp, root, { itemsDeletable: true, allZeroDisplayName: "电机全零" })
            var names = []
            c.itemDeleteRequested.connect(function(n) { names.push(n); verify(!c.popup.visible, "closed before the signal") })
            var list = openPopup(c)
            var row = list.itemAtIndex(1)
            compare(row.rightPadding, 24)
            mouseClick(row, 10, row.height / 2, Qt.RightButton)
            compare(names, ["AllZero"])
            compare(c.currentIndex, 0)
        }

        function test_deleteBadge() {
            var c = createTemporaryObject(comboComp, root, { itemsDeletable: true })
            var names = []
            c.itemDeleteRequested.connect(function(n) { names.push(n) })
            var list = openPopup(c)
            var row = list.itemAtIndex(2)
            var badge = badgeOf(row)
            compare(badge.opacity, 0)
            compare(badge.width, 16)
            compare(row.width - (badge.x + badge.width), 6)
            mouseMove(row, 10, row.height / 2)
            tryCompare(badge, "opacity", 1)
            compare(badge.color.a, 0)
            sameColor(badge.children[0].color, Theme.textSecondary, "glyph on the row")
            compare(badge.children[0].text, "\u2715")
            mouseMove(badge, badge.width / 2, badge.height / 2)
            tryCompare(badge, "color", Theme.statusError)
            compare(badge.opacity, 1)
            sameColor(badge.children[0].color, Theme.white, "glyph on the badge")
            mouseClick(badge)
            compare(names, ["Open hand wide and slowly"])
            compare(c.currentIndex, 0)
            tryCompare(c.popup, "visible", false)
        }

        function test_leftClickBesideBadgeSelects() {
            var c = createTemporaryObject(comboComp, root, { itemsDeletable: true })
            var names = []
            c.itemDeleteRequested.connect(function(n) { names.push(n) })
            var list = openPopup(c)
            var row = list.itemAtIndex(2)
            mouseClick(row, 10, row.height / 2)
            compare(c.currentIndex, 2)
            compare(names, [])
        }

        function test_notDeletable() {
            var c = createTemporaryObject(comboComp, root)
            var names = []
            c.itemDeleteRequested.connect(function(n) { names.push(n) })
            var list = openPopup(c)
            var row = list.itemAtIndex(1)
            compare(row.rightPadding, 0)
            mouseMove(row, 10, row.height / 2)
            tryCompare(row, "hovered", true)
            compare(badgeOf(row).opacity, 0)
            mouseClick(row, 10, row.height / 2, Qt.RightButton)
            var badge = badgeOf(row)
            mouseClick(badge, badge.width / 2, badge.height / 2)
            compare(names, [])
        }

        function test_highlightedRow() {
            var c = createTemporaryObject(comboComp, root)
            var list = openPopup(c)
            var row = list.itemAtIndex(1)
            mouseMove(row, 10, row.height / 2)
            tryCompare(c, "highlightedIndex", 1)
            sameColor(row.background.color, Theme.darkComboHighlight, "highlighted row")
            sameColor(list.itemAtIndex(0).background.color, Theme.comboBg, "other row")
            c.popup.close()
        }
    }
}
