import QtQuick
import QtTest
import KaldorBench
import KaldorBenchTest

// The register browser page over its real backend: sizes at two scales,
// clicks through cells select the row, "修改" follows the backend, the typed
// text goes out unchanged and stays.
Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: pageComp
        SeleteWidgetPage {
            width: root.width
            height: root.height
        }
    }

    SignalSpy {
        id: writes
        signalName: "SetUpModifications"
    }
    SignalSpy {
        id: reads
        signalName: "readOneNodeAllAttributeSignal"
    }

    TestCase {
        name: "SeleteWidgetPage"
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
            if (item.contentItem && item.contentItem !== item) {
                var c = find(item.contentItem, name)
                if (c)
                    return c
            }
            return null
        }

        function rowOf(page, address) {
            var data = page.swBackend.tableData
            for (var r = 0; r < data.length; ++r)
                if (String(data[r][0]) === address)
                    return r
            return -1
        }

        function cleanup() {
            setScale(1)
            writes.clear()
            reads.clear()
        }

        function createPage() {
            var page = createTemporaryObject(pageComp, root)
            verify(page)
            writes.target = page.swBackend
            reads.target = page.swBackend
            waitForRendering(page)
            return page
        }

        function test_sizesAtScaleOne() {
            var page = createPage()
            compare(page.fontSize, 12)
            compare(find(page, "navPanel").width, 150)
            compare(find(page, "navItem_0").height, 28)
            compare(find(page, "headerRow").height, 30)
            compare(find(page, "row_0").height, 50)
            compare(find(page, "modifyPanel").height, 120)
            compare(find(page, "modifyGroup").width, 250)
            compare(find(page, "modifyGroup").height, 110)
            compare(find(page, "modifyButton").width, 80)
            compare(find(page, "modifyButton").height, 28)
            compare(find(page, "navLabel").font.pixelSize, 11)
            compare(find(page, "headerCell_0").width, 70)
            compare(find(page, "headerCell_1").width, 120)
            compare(find(page, "headerCell_5").width, 70)
            // No request when the page is made or shown.
            compare(reads.count, 0)
        }

        function test_sizesAtScaleOneAndAQuarter() {
            setScale(1.25)
            var page = createPage()
            compare(page.fontSize, 15)
            compare(find(page, "navPanel").width, 188)
            compare(find(page, "row_0").height, 63)
            compare(find(page, "headerRow").height, 38)
            compare(find(page, "modifyGroup").width, 313)
            compare(find(page, "modifyGroup").height, 138)
            compare(find(page, "navLabel").font.pixelSize, 14)
            // The register columns are not scaled.
            compare(find(page, "headerCell_0").width, 70)
            compare(find(page, "headerCell_1").width, 120)
            compare(find(page, "modifyGroup").leftPadding, 8)
            compare(find(page, "modifyGroup").topPadding, 24)
        }

        function test_navigationClickAndHighlight() {
            var page = createPage()
            var item = find(page, "navItem_2")
            mouseClick(item)
            compare(page.swBackend.currentNavIndex, 2)
            compare(reads.count, 1)
            compare(reads.signalArguments[0][0], 3)
            verify(Qt.colorEqual(find(page, "navItem_2").color, Theme.debugSelectedBg))
            verify(Qt.colorEqual(find(find(page, "navItem_2"), "navLabel").color, "white"))
            verify(Qt.colorEqual(find(page, "navItem_0").color, "transparent"))
        }

        function test_clickOnACellSelectsItsRow() {
            var page = createPage()
            var row = find(page, "row_1")
            var cell = find(row, "cell_1")
            verify(cell)
            mouseClick(cell)
            compare(page.swBackend.selectedRowIndex, 1)
            verify(Qt.colorEqual(find(page, "row_1").color, Theme.debugSelectedBg))
            // Between the cells: the row's own area.
            var row3 = find(page, "row_3")
            mouseClick(row3, row3.width - 2, 2)
            compare(page.swBackend.selectedRowIndex, 3)
            verify(Qt.colorEqual(find(page, "row_1").color, Theme.lightTableAltRow))
            verify(Qt.colorEqual(find(page, "row_0").color, Theme.white))
        }

        function test_modifyFollowsTheBackendAndSendsTheTypedText() {
            var page = createPage()
            var button = find(page, "modifyButton")
            var input = find(page, "modifyInput")
            verify(!button.enabled)
            verify(find(page, "refreshButton").enabled)
            input.text = "2000"
            mouseClick(button)
            compare(writes.count, 0)

            mouseClick(find(page, "navItem_2"))
            var r9 = rowOf(page, "9")
            verify(r9 >= 0)
            page.swBackend.selectTableRow(r9)
            verify(button.enabled)
            compare(find(page, "paramName").text, page.swBackend.selectedParamName)
            // The typed text stays across a joint change.
            compare(input.text, "2000")
            mouseClick(button)
            compare(writes.count, 1)
            compare([writes.signalArguments[0][0], writes.signalArguments[0][1], writes.signalArguments[0][2]], [3, 9, 2000])
            compare(input.text, "2000")

            var r6 = rowOf(page, "6")
            page.swBackend.selectTableRow(r6)
            verify(!button.enabled)

            mouseClick(find(page, "refreshButton"))
            compare(reads.signalArguments[reads.count - 1][0], 3)
        }

        function test_cellToolTips() {
            var page = createPage()
            var data = page.swBackend.tableData
            // The longest text of the first rows, and an empty cell.
            var longRow = -1, longCol = -1, emptyRow = -1, emptyCol = -1
            for (var r = 0; r < 6 && r < data.length; ++r) {
                for (var c = 0; c < data[r].length; ++c) {
                    var t = String(data[r][c])
                    if (longRow < 0 || t.length > String(data[longRow][longCol]).length) {
                        longRow = r
                        longCol = c
                    }
                    if (t === "" && emptyRow < 0) {
                        emptyRow = r
                        emptyCol = c
                    }
                }
            }
            var cell = find(find(page, "row_" + longRow), "cell_" + longCol)
            mouseMove(cell, cell.width / 2, cell.height / 2)
            tryCompare(cell.cellToolTip, "visible", true, 3000)
            compare(cell.cellToolTip.text, String(data[longRow][longCol]))
            compare(cell.cellToolTip.delay, 500)
            // A click on the cell still reaches the row.
            mouseClick(cell)
            compare(page.swBackend.selectedRowIndex, longRow)
            if (emptyRow >= 0) {
                var empty = find(find(page, "row_" + emptyRow), "cell_" + emptyCol)
                mouseMove(empty, empty.width / 2, empty.height / 2)
                tryCompare(empty.cellToolTip, "visible", false, 3000)
                wait(700)
                verify(!empty.cellToolTip.visible)
            }
            mouseMove(page, 1, 1)
        }

        function test_readBackValueShowsAsNumber() {
            var page = createPage()
            CurveFeeder.readBack(page.swBackend, 9, 1022)
            var r9 = rowOf(page, "9")
            var row = find(page, "row_" + r9)
            tryCompare(find(find(row, "cell_2"), "cellText"), "text", "1022")
        }
    }
}
