import QtQuick
import QtTest
import KaldorBench

// The test report page over its real backend and model: spanWidth, merged
// overlays, row colours, the pass button, commits when editing finishes, the
// tester fields and the header following sideways scrolling.
Item {
    id: root
    width: 900
    height: 610

    Component {
        id: pageComp
        TableWidgetsPage {
            width: root.width
            height: root.height
        }
    }

    SignalSpy {
        id: changes
        signalName: "dataChanged"
    }

    TestCase {
        name: "TableWidgetsPage"
        when: windowShown

        function setScale(s) {
            Theme.windowWidth = Theme.designWidth * s
            Theme.windowHeight = Theme.designHeight * s
        }

        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            var kids = item.children
            for (var i = 0; i < kids.length; ++i) {
                var f = find(kids[i], name)
                if (f)
                    return f
            }
            return null
        }

        function cell(page, r, c) {
            var table = find(page, "tableView")
            return find(table.contentItem, "cell_" + r + "_" + c)
        }

        function text(page, r, c) {
            var m = page.backend.tableModel
            return m.data(m.index(r, c))
        }

        function createPage() {
            var page = createTemporaryObject(pageComp, root)
            verify(page)
            changes.target = page.backend.tableModel
            waitForRendering(page)
            return page
        }

        function cleanup() {
            setScale(1)
            changes.clear()
        }

        function test_spanWidth() {
            var page = createPage()
            compare(page.spanWidth(0, 3), 580)
            compare(page.spanWidth(4, 1), 70)
            compare(page.spanWidth(8, 5), 110)
            compare(page.spanWidth(2, 0), 0)
            compare(page.spanWidth(0, 10), 985)
        }

        function test_mergedOverlaysAndRowColours() {
            var page = createPage()
            var c0 = cell(page, 0, 0)
            verify(Qt.colorEqual(c0.color, "#FFFFFF"))
            verify(Qt.colorEqual(cell(page, 1, 0).color, "#FFFFC0"))
            // Column 1 of rows 2 to 4 is one block drawn by row 2's overlay.
            var anchor = cell(page, 2, 1)
            var overlay = find(anchor, "mergeOverlay")
            compare(overlay.width, 100)
            compare(overlay.height, 120)
            compare(overlay.z, 10)
            verify(find(overlay, "mergeBackground").visible)
            verify(Qt.colorEqual(find(overlay, "mergeBackground").color, "#FFFFFF"))
            var label = find(overlay, "mergeText")
            verify(label.visible)
            compare(label.text, "通信接口测试")
            compare(label.height, 120)
            compare(label.verticalAlignment, Text.AlignVCenter)
            verify(Qt.colorEqual(label.color, "red"))
            verify(!find(anchor, "readOnlyText").visible)
            var lines = []
            var bg = find(overlay, "mergeBackground")
            for (var i = 0; i < bg.children.length; ++i) {
                if (bg.children[i].objectName === "mergeLine")
                    lines.push(bg.children[i].y)
            }
            lines.sort(function (a, b) { return a - b })
            compare(lines, [40, 80])
            for (var r = 3; r <= 4; ++r) {
                var away = cell(page, r, 1)
                verify(!away.visible)
                compare(away.implicitHeight, 0)
            }
            // A plain cell draws no overlay of its own.
            verify(!find(find(c0, "mergeOverlay"), "mergeBackground").visible)
            verify(find(c0, "readOnlyText").visible)
            // A block starting on an odd row keeps that row's colour.
            var odd = find(cell(page, 9, 0), "mergeBackground")
            verify(odd.visible)
            verify(Qt.colorEqual(odd.color, "#FFFFC0"))
            // The finger-force item's text: five rows of the 450 px column.
            find(page, "tableView").contentY = 22 * 40
            tryVerify(function () { return cell(page, 23, 2) !== null })
            var wide = find(cell(page, 23, 2), "mergeOverlay")
            compare(wide.width, 450)
            compare(wide.height, 200)
        }

        function test_mergedRegionIsOneColour() {
            var page = createPage()
            var table = find(page, "tableView")
            var img = grabImage(page)
            function at(x, y) {
                var p = table.mapToItem(page, x, y)
                return img.pixel(p.x, p.y)
            }
            // Rows 5 to 8 of columns 0 and 1 are blocks anchored on an odd row;
            // rows 2 to 4 on an even one.
            for (var r = 5; r <= 8; ++r) {
                verify(Qt.colorEqual(at(15, r * 40 + 20), "#FFFFC0"), "row " + r + ": " + at(15, r * 40 + 20))
                verify(Qt.colorEqual(at(80, r * 40 + 10), "#FFFFC0"), "row " + r + " column 1")
            }
            for (var e = 2; e <= 4; ++e)
                verify(Qt.colorEqual(at(15, e * 40 + 10), "#FFFFFF"), "row " + e + ": " + at(15, e * 40 + 10))
            // Elsewhere rows keep their own colour.
            verify(Qt.colorEqual(at(300, 6 * 40 + 5), "#FFFFFF"))
            verify(Qt.colorEqual(at(300, 7 * 40 + 5), "#FFFFC0"))
        }

        function test_passButton() {
            var page = createPage()
            var c = cell(page, 1, 4)
            var button = find(c, "testButton")
            verify(button.visible)
            compare(button.height, 26)
            compare(button.width, 62)
            verify(!find(cell(page, 1, 3), "testButton").visible)
            mouseClick(button)
            compare(text(page, 1, 3), "合格")
            tryCompare(find(cell(page, 1, 3), "editField"), "text", "合格")
        }

        function test_editCommitsWhenEditingFinishes() {
            var page = createPage()
            var field = find(cell(page, 0, 3), "editField")
            verify(field.visible)
            mouseClick(field)
            verify(field.activeFocus)
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Y)
            compare(field.text, "xy")
            compare(changes.count, 0)
            compare(text(page, 0, 3), "")
            keyClick(Qt.Key_Return)
            compare(text(page, 0, 3), "xy")
            compare(changes.count, 1)
            // Unchanged text still commits, here on losing focus.
            var other = find(cell(page, 0, 6), "editField")
            mouseClick(field)
            mouseClick(other)
            compare(changes.count, 2)
            // A write from elsewhere replaces an uncommitted edit.
            other.forceActiveFocus()
            keyClick(Qt.Key_Z)
            page.backend.setCellValue(0, 6, "测得")
            compare(other.text, "测得")
        }

        // A cell the view reuses after a scroll shows its own text, not what
        // was typed into the cell it served before, and one click into it
        // and away writes nothing into its row.
        function test_reusedCellShowsItsOwnText() {
            var page = createPage()
            var table = find(page, "tableView")
            var field = find(cell(page, 0, 6), "editField")
            var delegate = field.parent
            verify(field.visible)
            mouseClick(field)
            keyClick(Qt.Key_Z)
            keyClick(Qt.Key_Z)
            keyClick(Qt.Key_Z)
            compare(field.text, "zzz")
            // Wheel down until the view reuses that cell, and stop there.
            function stopAtReuse() { table.cancelFlick() }
            delegate.rowChanged.connect(stopAtReuse)
            for (var i = 0; i < 40 && delegate.row === 0; ++i) {
                mouseWheel(table, table.width / 2, table.height / 2, 0, -120)
                tryVerify(function () { return !table.moving }, 5000)
            }
            delegate.rowChanged.disconnect(stopAtReuse)
            verify(delegate.row !== 0, "the cell was not reused")
            // Leaving the view ended the edit in its own cell.
            compare(text(page, 0, 6), "zzz")
            compare(field.text, delegate.display)
            var row = delegate.row
            var column = delegate.column
            var before = text(page, row, column)
            verify(field.visible, "reused for row " + row + ", column " + column + ", which takes no input")
            // The row has just entered at the bottom: bring it whole into view.
            table.contentY = Math.max(table.contentY, (row + 1) * page.rowHeight - table.height)
            tryVerify(function () { return delegate.row === row && field.mapToItem(table, 0, field.height).y <= table.height })
            mouseClick(field)
            mouseClick(find(page, "tfName"))
            compare(text(page, row, column), before)
        }

        function test_testerFieldsWriteEveryKeystroke() {
            var page = createPage()
            var name = find(page, "tfName")
            mouseClick(name)
            keyClick(Qt.Key_A)
            compare(page.backend.userName, "a")
            keyClick(Qt.Key_B)
            compare(page.backend.userName, "ab")
            name.text = ""
            compare(page.backend.userName, "")
            page.backend.userId = "E7"
            compare(find(page, "tfId").text, "E7")
        }

        function test_headerFollowsSidewaysScroll() {
            var page = createPage()
            var table = find(page, "tableView")
            var header = find(page, "headerRow")
            verify(table.contentWidth > table.width)
            compare(header.x, 0)
            table.contentX = 60
            compare(header.x, -60)
            table.contentY = 100
            compare(header.x, -60)
            compare(header.y, 0)
            compare(header.children.length >= 10, true)
        }

        function test_scaleFollowsFontsNotColumns() {
            setScale(0.4)
            var page = createPage()
            compare(find(page, "separator").height, 0)
            compare(page.spanWidth(0, 3), 580)
            var button = find(cell(page, 0, 4), "testButton")
            compare(button.height, 26)
            compare(cell(page, 0, 4).height, 40)
        }
    }
}
