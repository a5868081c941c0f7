pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// A grid of colour-coded cells over a UniversalMatrixChartBackend: row and
// column headers pinned while the grid scrolls, cell selection, in-place
// editing with validation, a per-row context menu and copy and paste of one
// cell's value.
Rectangle {
    id: root

    // ---- layout ----
    property real chartWidth: Math.round(root.rowHeaderWidth + root.visibleColumnCount * root.cellWidth)
    property real chartHeight: Math.round((root.showToolbar ? root.toolbarHeight + 1 : 0) + root.headerHeight
                                          + root.visibleRowCount * root.rowHeight)
    property bool showToolbar: true
    property int cellWidth: Math.round(104 * Theme.scaleFactor)
    property int rowHeaderWidth: Math.round(138 * Theme.scaleFactor)
    property int headerHeight: Math.round(34 * Theme.scaleFactor)
    property int rowHeight: Math.round(42 * Theme.scaleFactor)
    property int fontSize: Math.max(10, Math.round(12 * Theme.scaleFactor))
    // The tool's face, as on the pages around the chart: left to the
    // default face, its Chinese came from whatever face the machine falls
    // back to, in the glyph forms of the machine's language.
    property string fontFamily: Theme.fontFamily
    property int minVisibleColumnCount: 1
    property int minVisibleRowCount: 1
    property int maxVisibleColumnCount: 6
    property int maxVisibleRowCount: 8
    property int toolbarHeight: Math.round(44 * Theme.scaleFactor)
    property int modeButtonWidth: Math.round(54 * Theme.scaleFactor)
    property int modeButtonHeight: Math.round(28 * Theme.scaleFactor)

    // ---- appearance ----
    property int chartRadius: Math.round(4 * Theme.scaleFactor)
    property color chartColor: Theme.lightCardBg
    property color chartBorderColor: Theme.lightCardBorder
    property int chartBorderWidth: 1
    property int selectedBorderWidth: 2
    property int unselectedBorderWidth: 1
    property var selectedBorderColorProvider: null
    property string unitCheckboxText: qsTr("单位")
    property string emptyHintText: qsTr("No matrix data")
    property string cornerLabel: ""
    property int toolTipDelay: 350
    property color headerBg: Theme.tableHeaderBg
    property color headerText: Theme.tableHeaderText
    property color headerBorderColor: Theme.tableHeaderBorder
    property color rowHeaderAltColor: Theme.lightTableAltRow
    property color rowHeaderBaseColor: Theme.white
    property color rowHeaderTextColor: Theme.lightCardText
    property color cellFallbackBg: Theme.white
    property color cellFallbackText: Theme.lightCardText

    // ---- derived ----
    readonly property color gridColor: (root.backend && root.backend.showGridLine) ? Theme.tableGrid : "transparent"
    readonly property color selectedBorder: Theme.highlightColor
    readonly property int dataRevision: root.backend ? root.backend.revision : 0
    readonly property int columnCount: root.backend ? root.backend.xAxisItems.length : 0
    readonly property int rowCount: root.backend ? root.backend.yAxisItems.length : 0
    readonly property int visibleColumnCount: root._visibleCount(root.columnCount, root.minVisibleColumnCount, root.maxVisibleColumnCount)
    readonly property int visibleRowCount: root._visibleCount(root.rowCount, root.minVisibleRowCount, root.maxVisibleRowCount)

    // ---- backend, selection, editing, clipboard ----
    property UniversalMatrixChartBackend backend: defaultBackend
    property int selectedRow: -1
    property int selectedColumn: -1
    property bool editable: false
    property int _editingRow: -1
    property int _editingColumn: -1
    property Item _editor: null
    property var cellMenuActions: []
    property var cellValidator: null
    property string _copiedValue: ""
    property string _copiedXId: ""
    property string _copiedYId: ""

    signal cellClicked(int row, int column, var cell)
    signal cellEdited(int row, int column, var cell, var newValue)
    signal cellMenuTriggered(int row, int column, var cell, string actionId)
    signal cellValidateFailed(int row, int column, string text, string reason)

    implicitWidth: root.chartWidth
    implicitHeight: root.chartHeight
    radius: root.chartRadius
    color: root.chartColor
    border.color: root.chartBorderColor
    border.width: root.chartBorderWidth
    clip: true

    onSelectedRowChanged: root._closeActiveEditor()
    onSelectedColumnChanged: root._closeActiveEditor()
    on_EditingRowChanged: root._placeEditor()
    on_EditingColumnChanged: root._placeEditor()

    function configure(config) {
        if (root.backend)
            root.backend.configure(config)
    }

    function setCellValue(xId, yId, value, unit, status) {
        if (!root.backend)
            return false
        return root.backend.setCellValue(xId, yId, value, unit ? String(unit) : "", status ? String(status) : "")
    }

    function modeLabel(mode) {
        return mode === "value" ? qsTr("数值") : qsTr("着色")
    }

    function axisName(axisItem, fallback) {
        if (!axisItem)
            return fallback
        if (axisItem.name !== undefined && axisItem.name !== null && String(axisItem.name) !== "")
            return String(axisItem.name)
        if (axisItem.id !== undefined && axisItem.id !== null && String(axisItem.id) !== "")
            return String(axisItem.id)
        return fallback
    }

    function _visibleCount(count, minimum, maximum) {
        let a = Math.max(count, minimum)
        if (maximum > 0)
            a = Math.min(a, maximum)
        return Math.max(minimum, a)
    }

    function _selectedBorderColor(row, column) {
        if (root.selectedBorderColorProvider && root.backend) {
            const c = root.selectedBorderColorProvider(row, column, root.backend.cellAt(row, column))
            if (c !== undefined && c !== null && String(c) !== "")
                return c
        }
        return root.selectedBorder
    }

    // The index of the grid cell at (x, y) in the grid, or -1 off the cells.
    // A point on the line between two cells is in the later one, as it was
    // in the cell drawn over the other.
    function _cellIndexAt(x, y) {
        if (root.columnCount <= 0 || root.rowCount <= 0 || root.cellWidth <= 0 || root.rowHeight <= 0)
            return -1
        if (x < 0 || y < 0 || x > root.columnCount * root.cellWidth || y > root.rowCount * root.rowHeight)
            return -1
        const column = Math.min(Math.floor(x / root.cellWidth), root.columnCount - 1)
        const row = Math.min(Math.floor(y / root.rowHeight), root.rowCount - 1)
        return row * root.columnCount + column
    }

    // The index of the cell being edited, or -1.
    function _editingIndex() {
        if (root._editingRow < 0 || root._editingColumn < 0
                || root._editingRow >= root.rowCount || root._editingColumn >= root.columnCount)
            return -1
        return root._editingRow * root.columnCount + root._editingColumn
    }

    // Puts the editor on the cell being edited: the one editor is made when
    // an edit begins, in its cell, and goes when the edit ends or moves.
    function _placeEditor() {
        const index = root._editingIndex()
        const cell = (index >= 0 && index < cellRepeater.count) ? cellRepeater.itemAt(index) : null
        if (root._editor && root._editor.cell === cell)
            return
        if (root._editor) {
            const old = root._editor
            root._editor = null
            old.parent = null
            old.destroy()
        }
        if (cell) {
            root._editor = cellEditorComponent.createObject(cell, { cell: cell })
            root._editor.begin()
        }
    }

    function _closeActiveEditor() {
        if (root._editingRow >= 0 && root._editingColumn >= 0
                && (root._editingRow !== root.selectedRow || root._editingColumn !== root.selectedColumn))
            root._closeEditor()
    }

    // Closes the open editor. When it held the keyboard focus the chart takes it
    // back, so a hidden editor can never take a later Return; focus that already
    // went elsewhere (a click into another field) is left there.
    function _closeEditor() {
        let item = root.Window.activeFocusItem
        const editorHadFocus = !!item && item.objectName === "cellEditor"
        while (item && item !== root)
            item = item.parent
        root._editingRow = -1
        root._editingColumn = -1
        if (editorHadFocus && item === root)
            root.forceActiveFocus()
    }

    function _axisId(items, index) {
        const it = (items && index >= 0 && index < items.length) ? items[index] : null
        return (it && it.id !== undefined && it.id !== null) ? String(it.id) : ""
    }

    // A number when the text starts with a finite one (12abc gives 12), else the text.
    function _parseValue(text) {
        const n = parseFloat(text)
        return isFinite(n) ? n : text
    }

    // The row's input rule, then the page's validator; a rejection is reported
    // through cellValidateFailed. A validator that throws rejects the text.
    function _validateInput(row, column, text, validatorType) {
        let reason = ""
        if (validatorType === "int") {
            const n = parseInt(text, 10)
            if (isNaN(n) || String(n) !== text)
                reason = "int"
        } else if (validatorType === "double") {
            const x = parseFloat(text)
            if (isNaN(x) || !isFinite(x))
                reason = "double"
        } else if (typeof validatorType === "string" && validatorType.indexOf("regex:") === 0
                   && validatorType.length > 6) {
            try {
                if (!new RegExp(validatorType.substring(6)).test(text))
                    reason = "regex"
            } catch (e) {
                reason = "regex"
            }
        }
        if (reason === "" && typeof root.cellValidator === "function") {
            let result
            try {
                result = root.cellValidator(row, column, text)
            } catch (e) {
                console.warn("[UniversalMatrixChart] cell validator failed:", e)
                result = false
            }
            const isRecord = result !== null && typeof result === "object"
            if (!result || (isRecord && result.valid === false))
                reason = (isRecord && result.reason) ? String(result.reason) : "custom"
        }
        if (reason !== "") {
            root.cellValidateFailed(row, column, text, reason)
            return false
        }
        return true
    }

    // Checks and writes one value; cellEdited follows only a write the backend took.
    function _writeChecked(row, column, text, validatorType) {
        if (!root._validateInput(row, column, text, validatorType))
            return false
        const xId = root._axisId(root.backend.xAxisItems, column)
        const yId = root._axisId(root.backend.yAxisItems, row)
        const record = root.backend.cellAt(row, column)
        const unit = record.unit ? String(record.unit) : ""
        const status = record.status ? String(record.status) : ""
        const value = root._parseValue(text)
        if (!root.backend.setCellValue(xId, yId, value, unit, status))
            return false
        root.cellEdited(row, column, root.backend.cellAt(row, column), value)
        return true
    }

    function _copySelectedCell() {
        if (!root.backend || root.selectedRow < 0 || root.selectedColumn < 0)
            return
        const record = root.backend.cellAt(root.selectedRow, root.selectedColumn)
        if (Object.keys(record).length === 0)
            return
        root._copiedValue = record.value !== undefined ? String(record.value) : ""
        root._copiedXId = root._axisId(root.backend.xAxisItems, root.selectedColumn)
        root._copiedYId = root._axisId(root.backend.yAxisItems, root.selectedRow)
        clipboardBridge.text = root._copiedValue
        clipboardBridge.selectAll()
        clipboardBridge.copy()
    }

    function _pasteToSelectedCell() {
        if (!root.editable || !root.backend || root.selectedRow < 0 || root.selectedColumn < 0)
            return
        clipboardBridge.text = ""
        clipboardBridge.paste()
        const text = clipboardBridge.text.trim()
        clipboardBridge.text = ""
        if (text === "")
            return
        const row = root.selectedRow
        const column = root.selectedColumn
        if (root._axisId(root.backend.xAxisItems, column) === "" || root._axisId(root.backend.yAxisItems, row) === "")
            return
        root._writeChecked(row, column, text, root.backend.rowInputValidator(row))
    }

    UniversalMatrixChartBackend { id: defaultBackend }

    TextEdit {
        id: clipboardBridge
        visible: false
    }

    Shortcut {
        sequences: [StandardKey.Copy]
        enabled: root.selectedRow >= 0 && root.selectedColumn >= 0
        onActivated: root._copySelectedCell()
    }

    Shortcut {
        sequences: [StandardKey.Paste]
        enabled: root.editable && root.selectedRow >= 0 && root.selectedColumn >= 0
        onActivated: root._pasteToSelectedCell()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // ---- toolbar ----
        // Loaded only while it is shown: a chart without one (the home
        // page's joint table) no longer builds, nor even loads, its title,
        // mode buttons and unit box.
        Loader {
            id: toolbarLoader
            visible: root.showToolbar
            active: root.showToolbar
            Layout.fillWidth: true
            Layout.preferredHeight: root.showToolbar ? root.toolbarHeight : 0
            Layout.leftMargin: Math.round(10 * Theme.scaleFactor)
            Layout.rightMargin: Math.round(10 * Theme.scaleFactor)
            Component.onCompleted: toolbarLoader.setSource(Qt.resolvedUrl("MatrixToolbar.qml"), { chart: root })
        }

        Rectangle {
            visible: root.showToolbar
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separatorLine
        }

        // ---- headers and grid ----
        Item {
            id: chartArea
            objectName: "chartArea"
            readonly property int columnCount: root.columnCount
            readonly property int rowCount: root.rowCount
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            Rectangle {
                id: cornerHeader
                objectName: "cornerHeader"
                z: 5
                width: root.rowHeaderWidth
                height: root.headerHeight
                color: root.headerBg
                border.width: 1
                border.color: root.headerBorderColor
                Text {
                    objectName: "cornerText"
                    anchors.fill: parent
                    anchors.margins: Math.round(6 * Theme.scaleFactor)
                    text: root.cornerLabel !== "" ? root.cornerLabel
                          : (root.backend ? root.backend.yAxisLabel + " / " + root.backend.xAxisLabel : "")
                    color: root.headerText
                    font.pixelSize: root.fontSize
                    font.family: root.fontFamily
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }

            Item {
                id: xHeaderClip
                objectName: "xHeaderClip"
                z: 4
                x: root.rowHeaderWidth
                width: gridFlick.width
                height: root.headerHeight
                clip: true
                Row {
                    objectName: "columnHeaderRow"
                    x: -gridFlick.contentX
                    height: root.headerHeight
                    spacing: 0
                    Repeater {
                        model: chartArea.columnCount
                        Rectangle {
                            required property int index
                            width: root.cellWidth
                            height: root.headerHeight
                            color: root.headerBg
                            border.width: 1
                            border.color: root.headerBorderColor
                            Text {
                                objectName: "columnHeaderText"
                                anchors.fill: parent
                                anchors.margins: Math.round(5 * Theme.scaleFactor)
                                text: root.backend ? root.axisName(root.backend.xAxisItems[parent.index], "") : ""
                                color: root.headerText
                                font.pixelSize: root.fontSize
                                font.family: root.fontFamily
                                font.bold: true
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            Item {
                id: yHeaderClip
                objectName: "yHeaderClip"
                z: 4
                y: root.headerHeight
                width: root.rowHeaderWidth
                height: gridFlick.height
                clip: true
                Column {
                    objectName: "rowHeaderColumn"
                    y: -gridFlick.contentY
                    width: root.rowHeaderWidth
                    spacing: 0
                    Repeater {
                        model: chartArea.rowCount
                        Rectangle {
                            required property int index
                            objectName: "rowHeader" + index
                            width: root.rowHeaderWidth
                            height: root.rowHeight
                            color: index % 2 === 1 ? root.rowHeaderAltColor : root.rowHeaderBaseColor
                            border.width: 1
                            border.color: root.gridColor
                            Text {
                                objectName: "rowHeaderText"
                                anchors.fill: parent
                                anchors.margins: Math.round(8 * Theme.scaleFactor)
                                text: (root.backend && root.dataRevision >= 0) ? root.backend.rowHeaderText(parent.index) : ""
                                color: root.rowHeaderTextColor
                                font.pixelSize: root.fontSize
                                font.family: root.fontFamily
                                font.bold: true
                                horizontalAlignment: Text.AlignLeft
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            Flickable {
                id: gridFlick
                objectName: "gridFlick"
                x: root.rowHeaderWidth
                y: root.headerHeight
                // Rows or columns beyond the view: their bar stays in sight,
                // in a strip of its own beside the cells.
                readonly property real fullWidth: Math.max(0, chartArea.width - root.rowHeaderWidth)
                readonly property real fullHeight: Math.max(0, chartArea.height - root.headerHeight)
                readonly property bool rowsOverflow: contentHeight > fullHeight + 0.5
                readonly property bool columnsOverflow:
                    contentWidth > fullWidth - (rowsOverflow ? gridBarV.width : 0) + 0.5
                width: Math.max(0, fullWidth - (rowsOverflow ? gridBarV.width : 0))
                height: Math.max(0, fullHeight - (columnsOverflow ? gridBarH.height : 0))
                clip: true
                contentWidth: chartArea.columnCount * root.cellWidth
                contentHeight: chartArea.rowCount * root.rowHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.horizontal: ScrollBar {
                    id: gridBarH
                    parent: gridFlick.parent
                    anchors.left: gridFlick.left
                    anchors.right: gridFlick.right
                    anchors.top: gridFlick.bottom
                    policy: gridFlick.columnsOverflow ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
                ScrollBar.vertical: ScrollBar {
                    id: gridBarV
                    parent: gridFlick.parent
                    anchors.top: gridFlick.top
                    anchors.bottom: gridFlick.bottom
                    anchors.left: gridFlick.right
                    policy: gridFlick.rowsOverflow ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }

                // The cells, over one pointer area: which cell is hovered,
                // clicked or double-clicked is worked out from the position,
                // and one tip and one editor are placed on the cell concerned.
                // A pointer area, a tip and an editor holder in every cell cost
                // each cell three objects and their bindings at creation.
                MouseArea {
                    id: gridMouse
                    objectName: "gridMouse"
                    width: gridFlick.contentWidth
                    height: gridFlick.contentHeight
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    // The cell a press began in: a click counts only where it
                    // began, and while the button is held only that cell is
                    // hovered, as a pointer area of its own would have it.
                    property int pressedIndex: -1
                    readonly property int pointedIndex: root._cellIndexAt(gridMouse.mouseX, gridMouse.mouseY)
                    readonly property int hoveredIndex: !gridMouse.containsMouse ? -1
                                                        : (gridMouse.pressed && gridMouse.pointedIndex !== gridMouse.pressedIndex)
                                                          ? -1 : gridMouse.pointedIndex

                    // Selects the cell at `index` (a cell of the grid) and gives it.
                    function selectCell(index) {
                        const cell = cellRepeater.itemAt(index)
                        root.selectedRow = cell.rowIndex
                        root.selectedColumn = cell.columnIndex
                        return cell
                    }

                    onPressed: function(mouse) {
                        gridMouse.pressedIndex = root._cellIndexAt(mouse.x, mouse.y)
                    }
                    onClicked: function(mouse) {
                        const index = root._cellIndexAt(mouse.x, mouse.y)
                        if (index < 0 || index !== gridMouse.pressedIndex)
                            return
                        const cell = gridMouse.selectCell(index)
                        const row = cell.rowIndex
                        const column = cell.columnIndex
                        if (mouse.button === Qt.RightButton) {
                            if (root.cellMenuActions.length > 0 && root.backend) {
                                const menu = cellContextMenu.get()
                                if (menu.actionsFor(row).length > 0) {
                                    menu.rowIndex = row
                                    menu.columnIndex = column
                                    menu.parent = cell
                                    menu.popup()
                                }
                            }
                            return
                        }
                        root.cellClicked(row, column, root.backend ? root.backend.cellAt(row, column) : ({}))
                    }
                    onDoubleClicked: function(mouse) {
                        const index = root._cellIndexAt(mouse.x, mouse.y)
                        if (index < 0 || !root.editable || !root.backend)
                            return
                        const cell = gridMouse.selectCell(index)
                        root._editingRow = cell.rowIndex
                        root._editingColumn = cell.columnIndex
                    }

                    Repeater {
                        id: cellRepeater
                        model: chartArea.rowCount * chartArea.columnCount
                        onItemAdded: function(index, item) {
                            if (index === root._editingIndex())
                                root._placeEditor()
                        }

                        Rectangle {
                            id: cellRect
                            required property int index
                            readonly property int rowIndex: Math.floor(index / Math.max(1, chartArea.columnCount))
                            readonly property int columnIndex: index % Math.max(1, chartArea.columnCount)
                            // Text, colours and tip of the cell, read in one call per revision.
                            readonly property var look: (root.backend && root.dataRevision >= 0)
                                                        ? root.backend.cellLook(rowIndex, columnIndex) : null
                            readonly property string displayText: look ? look.text : ""
                            readonly property string tooltipText: look ? look.tooltip : ""
                            readonly property bool selected: root.selectedRow === rowIndex && root.selectedColumn === columnIndex
                            readonly property bool isEditing: root._editingRow === rowIndex && root._editingColumn === columnIndex
                            objectName: "cell_" + rowIndex + "_" + columnIndex

                            x: columnIndex * root.cellWidth
                            y: rowIndex * root.rowHeight
                            width: root.cellWidth
                            height: root.rowHeight
                            color: look ? look.background : root.cellFallbackBg
                            border.color: selected ? root._selectedBorderColor(rowIndex, columnIndex) : root.gridColor
                            border.width: selected ? root.selectedBorderWidth : root.unselectedBorderWidth

                            Text {
                                objectName: "cellLabel"
                                anchors.fill: parent
                                anchors.margins: Math.round(5 * Theme.scaleFactor)
                                visible: !cellRect.isEditing
                                text: cellRect.displayText
                                color: cellRect.look ? cellRect.look.textColor : root.cellFallbackText
                                font.pixelSize: root.fontSize
                                font.family: root.fontFamily
                                font.bold: cellRect.selected
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                        }
                    }

                    // Carries the hovered cell's tip: placed on the cell, it
                    // shows the tip there as the cell's own tip would.
                    Item {
                        id: cellTipAnchor
                        readonly property Item cell: (gridMouse.hoveredIndex >= 0 && gridMouse.hoveredIndex < cellRepeater.count)
                                                     ? cellRepeater.itemAt(gridMouse.hoveredIndex) : null
                        readonly property string tipText: cellTipAnchor.cell ? cellTipAnchor.cell.tooltipText : ""
                        // The cell the anchor lies on, set just before a tip is
                        // shown: the tip is then laid out on the cell's place
                        // and size, never on an anchor whose own bindings have
                        // not followed the hovered cell yet; nor does it fall
                        // to nothing while no cell is hovered.
                        property Item placedCell: null
                        x: cellTipAnchor.placedCell ? cellTipAnchor.placedCell.x : 0
                        y: cellTipAnchor.placedCell ? cellTipAnchor.placedCell.y : 0
                        width: cellTipAnchor.placedCell ? cellTipAnchor.placedCell.width : 0
                        height: cellTipAnchor.placedCell ? cellTipAnchor.placedCell.height : 0
                        ToolTip.delay: root.toolTipDelay
                        // Shown with its text in one step: a tip asked to show
                        // before its text came would wait out its delay empty.
                        onCellChanged: cellTipAnchor.showTip()
                        onTipTextChanged: cellTipAnchor.showTip()
                        function showTip() {
                            if (cellTipAnchor.cell)
                                cellTipAnchor.placedCell = cellTipAnchor.cell
                            if (cellTipAnchor.tipText !== "")
                                cellTipAnchor.ToolTip.show(cellTipAnchor.tipText)
                            else
                                cellTipAnchor.ToolTip.hide()
                        }
                    }
                }
            }

            Rectangle {
                id: emptyHint
                objectName: "emptyHint"
                z: 3
                anchors.centerIn: parent
                width: Math.round(220 * Theme.scaleFactor)
                height: Math.round(48 * Theme.scaleFactor)
                radius: Math.round(4 * Theme.scaleFactor)
                visible: root.columnCount === 0 || root.rowCount === 0
                color: root.cellFallbackBg
                border.width: 1
                border.color: root.headerBorderColor
                Text {
                    anchors.centerIn: parent
                    text: root.emptyHintText
                    color: root.cellFallbackText
                    font.pixelSize: root.fontSize
                    font.family: root.fontFamily
                }
            }
        }
    }

    // The editor of the cell being edited, made in that cell (see _placeEditor).
    Component {
        id: cellEditorComponent
        Rectangle {
            id: cellEditorBorder
            required property Item cell
            readonly property int rowIndex: cellEditorBorder.cell.rowIndex
            readonly property int columnIndex: cellEditorBorder.cell.columnIndex
            z: 1
            anchors.fill: parent
            anchors.margins: Math.round(2 * Theme.scaleFactor)
            color: "transparent"
            border.color: Theme.highlightColor
            border.width: Math.round(1 * Theme.scaleFactor)
            radius: Math.round(2 * Theme.scaleFactor)

            // Read when asked, not through a binding: the editor is taken away
            // from within the change of the edited cell, which a binding may
            // not have seen yet.
            function isEditing() {
                return root._editingRow === cellEditorBorder.rowIndex && root._editingColumn === cellEditorBorder.columnIndex
            }

            // Once it is in the shown cell, so the editor can take the focus.
            function begin() {
                // The cell's current value and rule, held while the edit lasts.
                cellEditor.text = cellEditor._currentText()
                cellEditor._validatorType = root.backend ? root.backend.rowInputValidator(cellEditorBorder.rowIndex) : ""
                cellEditor.forceActiveFocus()
                cellEditor.selectAll()
            }

            TextInput {
                id: cellEditor
                objectName: "cellEditor"
                // Set by begin(), with the text: held while the edit lasts.
                property string _validatorType: ""
                readonly property string _regexPattern: _validatorType.indexOf("regex:") === 0 ? _validatorType.substring(6) : ""
                property bool _committing: false

                function _currentText() {
                    if (!root.backend)
                        return ""
                    const v = root.backend.cellAt(cellEditorBorder.rowIndex, cellEditorBorder.columnIndex).value
                    return (v === undefined || v === null) ? "" : String(v)
                }

                function _validateInput(inputText) {
                    return root._validateInput(cellEditorBorder.rowIndex, cellEditorBorder.columnIndex, inputText, _validatorType)
                }

                function cancelEdit() {
                    root._closeEditor()
                }

                // A rejected text and a write the backend refuses both close the
                // editor like a cancel; whatever a handler throws, the editor closes
                // and the re-entry guard is released.
                function commitEdit() {
                    if (_committing)
                        return
                    _committing = true
                    try {
                        const t = text.trim()
                        if (t !== "" && root.backend)
                            root._writeChecked(cellEditorBorder.rowIndex, cellEditorBorder.columnIndex, t, _validatorType)
                    } finally {
                        if (cellEditorBorder.isEditing())
                            cancelEdit()
                        _committing = false
                    }
                }

                anchors.fill: parent
                anchors.margins: Math.round(4 * Theme.scaleFactor)
                color: root.backend ? root.backend.cellTextColor(cellEditorBorder.rowIndex, cellEditorBorder.columnIndex) : root.cellFallbackText
                font.pixelSize: root.fontSize
                font.family: root.fontFamily
                font.bold: cellEditorBorder.cell.selected
                horizontalAlignment: TextInput.AlignHCenter
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                selectByMouse: true
                Keys.onEscapePressed: function(event) {
                    event.accepted = true
                    cancelEdit()
                }
                onAccepted: commitEdit()
                onActiveFocusChanged: {
                    if (!activeFocus && cellEditorBorder.isEditing() && !_committing)
                        commitEdit()
                }
            }
        }
    }

    // One menu for every cell, opened on the cell it was asked on and built
    // the first time one asks: a menu in each cell cost every cell a popup
    // and its list at creation.
    LazyPopup {
        id: cellContextMenu
        owner: root
        component: Component {
            Menu {
                id: cellMenu
                objectName: "cellContextMenu"
                property int rowIndex: -1
                property int columnIndex: -1
                readonly property var offered: {
                    const yItems = root.backend ? root.backend.yAxisItems : []
                    return cellMenu.actionsFor(cellMenu.rowIndex, yItems)
                }

                function actionsFor(row) {
                    if (!root.backend || !root.cellMenuActions || root.cellMenuActions.length === 0)
                        return []
                    const yId = root._axisId(root.backend.yAxisItems, row)
                    const out = []
                    for (let i = 0; i < root.cellMenuActions.length; ++i) {
                        const a = root.cellMenuActions[i]
                        if (!a.yId || String(a.yId) === yId)
                            out.push(a)
                    }
                    return out
                }

                Instantiator {
                    model: cellMenu.offered
                    delegate: MenuItem {
                        required property var modelData
                        text: modelData.text
                        onTriggered: root.cellMenuTriggered(cellMenu.rowIndex, cellMenu.columnIndex,
                                                            root.backend ? root.backend.cellAt(cellMenu.rowIndex, cellMenu.columnIndex) : ({}),
                                                            String(modelData.actionId))
                    }
                    onObjectAdded: function(index, object) { cellMenu.insertItem(index, object) }
                    onObjectRemoved: function(index, object) { cellMenu.removeItem(object) }
                }
            }
        }
    }
}
