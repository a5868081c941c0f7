import QtQuick
import QtQuick.Controls
import QtTest
import KaldorBench
import KaldorBenchTest

// The matrix chart as a user meets it: configured cells, selection, copy and
// paste through the clipboard, in-place editing with its checks, the context
// menu and the toolbar.
Item {
    id: host
    width: 900
    height: 500

    Component {
        id: chartComponent
        UniversalMatrixChart {}
    }

    Component {
        id: refusingComponent
        RefusingMatrixBackend {}
    }

    // Puts text on the system clipboard the way another program would.
    TextEdit {
        id: clipboardHelper
        visible: false
        function put(text) {
            clipboardHelper.text = text
            clipboardHelper.selectAll()
            clipboardHelper.copy()
        }
        function read() {
            clipboardHelper.text = ""
            clipboardHelper.paste()
            return clipboardHelper.text
        }
    }

    SignalSpy { id: clickedSpy; signalName: "cellClicked" }
    SignalSpy { id: editedSpy; signalName: "cellEdited" }
    SignalSpy { id: failedSpy; signalName: "cellValidateFailed" }
    SignalSpy { id: menuSpy; signalName: "cellMenuTriggered" }

    TestCase {
        id: tc
        name: "UniversalMatrixChart"
        when: windowShown

        property var chart: null

        function config() {
            return {
                title: "Joints",
                xAxis: { label: "Quantity", items: [{ id: "position", name: "Position" }, { id: "temperature", name: "Temperature" }] },
                yAxis: { label: "Joint", items: [{ id: "j1", name: "Joint 1" },
                                                 { id: "j2", name: "Joint 2", inputValidator: "int" },
                                                 { id: "j3", name: "Joint 3", inputValidator: "regex:^[A-Z]{2}\\d{4}$" }] },
                cells: [{ xId: "position", yId: "j1", value: 36.24, unit: "deg", status: "warning" },
                        { xId: "temperature", yId: "j1", value: 20 },
                        { xId: "position", yId: "j2", value: 5 }]
            }
        }

        function init() {
            Theme.windowWidth = Theme.designWidth
            Theme.windowHeight = Theme.designHeight
            chart = createTemporaryObject(chartComponent, host)
            for (const spy of [clickedSpy, editedSpy, failedSpy, menuSpy]) {
                spy.target = chart
                spy.clear()
            }
            waitForRendering(chart)
        }

        function cell(row, column) { return findChild(chart, "cell_" + row + "_" + column) }
        function label(row, column) { return findChild(cell(row, column), "cellLabel").text }
        function editor(row, column) { return findChild(cell(row, column), "cellEditor") }

        function openEditor(row, column) {
            chart.editable = true
            mouseDoubleClickSequence(cell(row, column))
            const ed = editor(row, column)
            tryVerify(function() { return ed.activeFocus })
            return ed
        }

        function typeAndCommit(row, column, text) {
            const ed = openEditor(row, column)
            ed.selectAll()
            ed.remove(0, ed.text.length)
            ed.insert(0, text)
            keyClick(Qt.Key_Return)
            return ed
        }

        function test_defaultsAndSize() {
            compare(findChild(chart, "matrixTitle").text, "Universal Matrix")
            verify(findChild(chart, "modeButton_colored").checked)
            verify(!findChild(chart, "modeButton_value").checked)
            verify(findChild(chart, "unitCheck").checked)
            compare(findChild(chart, "cornerText").text, "Y Axis / X Axis")
            verify(findChild(chart, "emptyHint").visible)
            compare(chart.width, 242)
            compare(chart.height, 121)
            chart.showToolbar = false
            compare(chart.height, 76)
        }

        // A chart made without its toolbar builds none; shown later, it is
        // built then and works.
        function test_toolbarBuiltWhenShown() {
            const bare = createTemporaryObject(chartComponent, host, { showToolbar: false })
            bare.configure(config())
            verify(!findChild(bare, "matrixToolbar"))
            compare(bare.height, 34 + 3 * 42)
            bare.showToolbar = true
            compare(bare.height, 44 + 1 + 34 + 3 * 42)
            const title = findChild(bare, "matrixTitle")
            verify(title)
            compare(title.text, "Joints")
            waitForRendering(bare)
            mouseClick(findChild(bare, "modeButton_value"))
            compare(bare.backend.displayMode, "value")
            verify(findChild(bare, "modeButton_value").checked)
        }

        function test_configuredGrid() {
            chart.configure(config())
            compare(chart.width, 346)
            compare(chart.height, 44 + 1 + 34 + 3 * 42)
            verify(!findChild(chart, "emptyHint").visible)
            compare(label(0, 0), "36.2")
            compare(label(0, 1), "20")
            compare(label(1, 1), "--")
            compare(findChild(findChild(chart, "rowHeader0"), "rowHeaderText").text, "Joint 1 (deg)")
            compare(cell(0, 0).color, "#fff4c7") // warning
            compare(findChild(cell(0, 0), "cellLabel").color, "#7c5b00")
            compare(cell(1, 1).color, "#ffffff") // no record
            compare(findChild(cell(1, 1), "cellLabel").color, "#888888")
            chart.cornerLabel = "关节"
            compare(findChild(chart, "cornerText").text, "关节")

            // A write on the model reaches the cell through the revision alone.
            const before = cell(0, 1)
            chart.setCellValue("temperature", "j1", 21.5)
            compare(label(0, 1), "21.5")
            verify(cell(0, 1) === before)
        }

        function test_selectionAndClicks() {
            chart.configure(config())
            chart.selectedBorderColorProvider = function(row, column, record) { return record.status === "warning" ? "#ff00ff" : undefined }
            mouseClick(cell(0, 0))
            compare(clickedSpy.count, 1)
            compare(clickedSpy.signalArguments[0][2].value, 36.24)
            compare(chart.selectedRow, 0)
            compare(cell(0, 0).border.width, 2)
            compare(cell(0, 0).border.color, "#ff00ff")
            mouseClick(cell(1, 1), 5, 5, Qt.RightButton)
            compare(clickedSpy.count, 1) // a right click only selects
            compare(chart.selectedRow, 1)
            compare(cell(1, 1).border.color, Theme.highlightColor)
            compare(cell(0, 0).border.width, 1)
            mouseDoubleClickSequence(cell(2, 0)) // not editable: only selects
            verify(chart._editingRow === -1)
        }

        // A press that ends on another cell is no click on either.
        function test_pressMovedToAnotherCellIsNoClick() {
            chart.configure(config())
            mousePress(cell(0, 0), 10, 10)
            mouseMove(cell(0, 1), 10, 10)
            mouseRelease(cell(0, 1), 10, 10)
            compare(clickedSpy.count, 0)
            compare(chart.selectedRow, -1)
            mouseClick(cell(0, 1), 10, 10)
            compare(clickedSpy.count, 1)
            compare(clickedSpy.signalArguments[0][1], 1)
        }

        // The window's one tip, and whether it stands centred just over or
        // under `item`.
        function tip() { return host.ToolTip.toolTip }
        function tipIsOn(item) {
            const t = tip()
            const at = t.parent.mapToItem(null, t.x, t.y)
            const box = item.mapToItem(null, 0, 0)
            const centred = Math.abs(at.x + t.width / 2 - (box.x + item.width / 2)) < 1
            const above = Math.abs(at.y + t.height - box.y) < 5
            const below = Math.abs(at.y - (box.y + item.height)) < 5
            return centred && (above || below)
        }

        // The pointer resting on a cell shows the cell's tip over it after the
        // delay; moving to another cell with a tip takes the open tip along at
        // once; a cell without a record, or leaving the grid, closes it.
        function test_tipFollowsTheHoveredCell() {
            chart.x = 250 // room for the whole tip on either side
            chart.y = 200
            chart.configure(config())
            mouseMove(cell(0, 0), 10, 10)
            verify(!tip().visible) // not before the delay
            tryVerify(function() { return tip().opened })
            compare(tip().text, "Quantity: Position\nJoint: Joint 1\nValue: 36.2\nUnit: deg\nStatus: warning")
            tryVerify(function() { return tipIsOn(cell(0, 0)) })

            mouseMove(cell(0, 1), 10, 10)
            verify(tip().opened)
            compare(tip().text, "Quantity: Temperature\nJoint: Joint 1\nValue: 20\nStatus: normal")
            tryVerify(function() { return tipIsOn(cell(0, 1)) })

            // The shown tip follows a write to its cell.
            chart.setCellValue("temperature", "j1", 21.5)
            compare(tip().text, "Quantity: Temperature\nJoint: Joint 1\nValue: 21.5\nStatus: normal")

            mouseMove(cell(1, 1), 10, 10) // no record there: no tip
            tryVerify(function() { return !tip().visible })
            mouseMove(cell(1, 0), 10, 10)
            verify(!tip().visible)
            tryVerify(function() { return tip().opened })
            compare(tip().text, "Quantity: Position\nJoint: Joint 2\nValue: 5\nStatus: normal")
            tryVerify(function() { return tipIsOn(cell(1, 0)) })

            mouseMove(host, 5, 5)
            tryVerify(function() { return !tip().visible })
        }

        function test_copyTakesTheStoredValue() {
            chart.configure(config())
            clipboardHelper.put("before")
            chart.selectedRow = 1
            chart.selectedColumn = 1 // no cell there: nothing copied
            chart._copySelectedCell()
            compare(clipboardHelper.read(), "before")
            compare(chart._copiedValue, "")

            mouseClick(cell(0, 0))
            keySequence(StandardKey.Copy)
            compare(clipboardHelper.read(), "36.24")
            compare(chart._copiedXId, "position")
            compare(chart._copiedYId, "j1")
        }

        function test_pasteWritesAndKeepsUnitAndStatus() {
            chart.configure(config())
            mouseClick(cell(0, 0))
            clipboardHelper.put("  12abc ")
            keySequence(StandardKey.Paste)
            compare(chart.backend.cellAt(0, 0).value, 36.24) // not editable: nothing
            chart.editable = true
            keySequence(StandardKey.Paste)
            compare(chart.backend.cellAt(0, 0).value, 12)
            compare(chart.backend.cellAt(0, 0).unit, "deg")
            compare(chart.backend.cellAt(0, 0).status, "warning")
            compare(editedSpy.count, 1)
            compare(editedSpy.signalArguments[0][3], 12)

            // Onto a position without a cell: the cell is made.
            chart.selectedRow = 1
            chart.selectedColumn = 1
            clipboardHelper.put("7")
            chart._pasteToSelectedCell()
            compare(chart.backend.cellAt(1, 1).value, 7)
            compare(editedSpy.signalArguments[1][2].value, 7)

            clipboardHelper.put("   ")
            chart._pasteToSelectedCell()
            compare(editedSpy.count, 2)
        }

        function test_pasteRunsTheChecksOfTyping_data() {
            return [
                { tag: "int row refuses 1.5", row: 1, text: "1.5", reason: "int", validator: null },
                { tag: "regex row refuses", row: 2, text: "AB12345", reason: "regex", validator: null },
                { tag: "page validator refuses", row: 0, text: "99", reason: "too big",
                  validator: function(r, c, t) { return { valid: Number(t) < 50, reason: "too big" } } },
                { tag: "throwing validator refuses", row: 0, text: "3", reason: "custom",
                  validator: function() { throw new Error("broken validator") } },
            ]
        }

        function test_pasteRunsTheChecksOfTyping(data) {
            chart.configure(config())
            chart.editable = true
            chart.cellValidator = data.validator
            chart.selectedRow = data.row
            chart.selectedColumn = 0
            const before = chart.backend.cellAt(data.row, 0).value
            clipboardHelper.put(data.text)
            if (data.reason === "custom")
                ignoreWarning(/cell validator failed/)
            chart._pasteToSelectedCell()
            compare(failedSpy.count, 1)
            compare(failedSpy.signalArguments[0][2], data.text)
            compare(failedSpy.signalArguments[0][3], data.reason)
            compare(chart.backend.cellAt(data.row, 0).value, before)
            compare(editedSpy.count, 0)
        }

        function test_refusedWriteIsNotReportedAsEdited() {
            const refusing = createTemporaryObject(refusingComponent, host)
            chart.backend = refusing
            chart.configure(config())
            const ed = typeAndCommit(0, 1, "42")
            compare(refusing.refusedWrites, 1)
            compare(editedSpy.count, 0)
            verify(!cell(0, 1).isEditing) // closed as on a cancel
            compare(label(0, 1), "20")

            mouseClick(cell(0, 0))
            clipboardHelper.put("5")
            chart._pasteToSelectedCell()
            compare(refusing.refusedWrites, 2)
            compare(editedSpy.count, 0)
        }

        function test_editCommitAndCancel() {
            chart.configure(config())
            const ed = openEditor(0, 1)
            compare(ed.text, "20")
            compare(ed.selectedText, "20")
            verify(!findChild(cell(0, 1), "cellLabel").visible)
            ed.remove(0, ed.text.length)
            ed.insert(0, "3 apples")
            keyClick(Qt.Key_Return)
            compare(chart.backend.cellAt(0, 1).value, 3)
            compare(editedSpy.count, 1)
            compare(editedSpy.signalArguments[0][3], 3)
            verify(!cell(0, 1).isEditing)
            verify(chart.activeFocus) // the chart has the keys again

            const ed2 = openEditor(0, 0)
            ed2.insert(0, "999")
            keyClick(Qt.Key_Escape)
            verify(!cell(0, 0).isEditing)
            compare(chart.backend.cellAt(0, 0).value, 36.24)
            verify(chart.activeFocus)
            keyClick(Qt.Key_Return) // a hidden editor takes no more keys
            compare(editedSpy.count, 1)

            typeAndCommit(0, 0, "   ")
            compare(editedSpy.count, 1)
            compare(chart.backend.cellAt(0, 0).value, 36.24)
        }

        function test_rowRules_data() {
            return [
                { tag: "int 42", row: 1, text: "42", ok: true, stored: 42 },
                { tag: "int -7", row: 1, text: "-7", ok: true, stored: -7 },
                { tag: "int +5", row: 1, text: "+5", ok: false, reason: "int" },
                { tag: "int 05", row: 1, text: "05", ok: false, reason: "int" },
                { tag: "int -0", row: 1, text: "-0", ok: false, reason: "int" },
                { tag: "int 1e3", row: 1, text: "1e3", ok: false, reason: "int" },
                { tag: "regex match", row: 2, text: "AB1234", ok: true, stored: "AB1234" },
                { tag: "regex no match", row: 2, text: "AB12345", ok: false, reason: "regex" },
            ]
        }

        function test_rowRules(data) {
            chart.configure(config())
            typeAndCommit(data.row, 0, data.text)
            verify(!cell(data.row, 0).isEditing)
            verify(chart.activeFocus)
            if (data.ok) {
                compare(chart.backend.cellAt(data.row, 0).value, data.stored)
                compare(failedSpy.count, 0)
            } else {
                compare(failedSpy.count, 1)
                compare(failedSpy.signalArguments[0][3], data.reason)
                compare(editedSpy.count, 0)
            }
        }

        function test_throwingValidatorRejectsAndEditingGoesOn() {
            chart.configure(config())
            let calls = 0
            chart.cellValidator = function(row, column, text) {
                ++calls
                if (text === "boom")
                    throw new Error("validator bug")
                return true
            }
            ignoreWarning(/cell validator failed/)
            typeAndCommit(0, 1, "boom")
            compare(failedSpy.count, 1)
            compare(failedSpy.signalArguments[0][3], "custom")
            verify(!cell(0, 1).isEditing)
            verify(!editor(0, 1)) // the editor, its re-entry guard with it, went with its edit
            verify(chart.activeFocus)
            compare(chart.backend.cellAt(0, 1).value, 20)

            typeAndCommit(0, 1, "8")
            compare(calls, 2)
            compare(chart.backend.cellAt(0, 1).value, 8)
            compare(editedSpy.count, 1)
        }

        function test_selectionChangeDropsTheEdit() {
            chart.configure(config())
            const ed = openEditor(0, 1)
            ed.insert(0, "77")
            mouseClick(cell(0, 0))
            verify(!cell(0, 1).isEditing)
            compare(chart.backend.cellAt(0, 1).value, 20)
            compare(editedSpy.count, 0)
            verify(chart.activeFocus)
        }

        function test_contextMenu() {
            chart.configure(config())
            chart.cellMenuActions = [{ text: "Plot", actionId: "plot" }, { text: "Only j2", actionId: "j2only", yId: "j2" }]
            mouseClick(cell(0, 1), 5, 5, Qt.RightButton)
            const menu = findChild(chart, "cellContextMenu")
            tryVerify(function() { return menu.opened })
            compare(clickedSpy.count, 0)
            compare(menu.count, 1) // the j2 action is not offered on j1
            compare(menu.itemAt(0).text, "Plot")
            menu.itemAt(0).triggered()
            compare(menuSpy.count, 1)
            compare(menuSpy.signalArguments[0][0], 0)
            compare(menuSpy.signalArguments[0][1], 1)
            compare(menuSpy.signalArguments[0][2].value, 20)
            compare(menuSpy.signalArguments[0][3], "plot")
            menu.close()

            const menu2 = findChild(chart, "cellContextMenu")
            mouseClick(cell(1, 0), 5, 5, Qt.RightButton)
            tryVerify(function() { return menu2.opened })
            compare(menu2.count, 2)
            menu2.close()

            // Every action names another row: the click only selects.
            chart.cellMenuActions = [{ text: "Only j2", actionId: "j2only", yId: "j2" }]
            const menu3 = findChild(chart, "cellContextMenu")
            mouseClick(cell(2, 1), 5, 5, Qt.RightButton)
            compare(chart.selectedRow, 2)
            wait(20)
            verify(!menu3.opened)
            mouseClick(cell(1, 1), 5, 5, Qt.RightButton) // on j2 it opens with that one
            tryVerify(function() { return menu3.opened })
            compare(menu3.count, 1)
            compare(menu3.itemAt(0).text, "Only j2")
            menu3.close()
        }

        function test_toolbarSwitchesModeAndUnits() {
            chart.configure(config())
            mouseClick(findChild(chart, "modeButton_value"))
            compare(chart.backend.displayMode, "value")
            verify(findChild(chart, "modeButton_value").checked)
            compare(cell(0, 0).color, "#ffffff")
            chart.backend.displayMode = "heatmap"
            verify(findChild(chart, "modeButton_colored").checked)
            mouseClick(findChild(chart, "unitCheck"))
            verify(!chart.backend.showUnit)
            compare(findChild(findChild(chart, "rowHeader0"), "rowHeaderText").text, "Joint 1")
        }
    }
}
