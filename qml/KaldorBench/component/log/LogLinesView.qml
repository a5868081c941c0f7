import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// A log that grows line by line. A text area bound to the whole log lays all
// of it out again for every new line (and on Qt 6.4 even one that is only
// appended to rebuilds all its text nodes), so a long log costs ever more per
// line; here every line is an item of a list and only the lines in view
// exist. The lines are the model's (a LogLinesModel of the page's backend,
// which keeps its limit and paces its changes). A selection runs from one
// place of a line to another, over any lines between them, visible or not:
// a drag selects (the view scrolls while the pointer is above or below it), a
// double click selects a word, Ctrl+C copies the selected text with its
// lines joined by line feeds and Ctrl+A selects the whole log.
Rectangle {
    id: root

    enum Follow {
        Always,    // every change brings the newest line into view
        WhileAtEnd, // only while the newest line is in view; a reader scrolled up stays put
        Never
    }

    property LogLinesModel model: null
    property int follow: LogLinesView.Follow.Always
    property font font
    property color textColor: Theme.textPrimary
    property int wrapMode: TextEdit.Wrap
    property string placeholderText: ""
    property color placeholderTextColor: Theme.textSecondary
    property real padding: 0
    readonly property int lineCount: list.count
    readonly property alias view: list
    readonly property bool hasSelection: _selAnchorRow >= 0
                                         && (_selAnchorRow !== _selRow || _selAnchorPos !== _selPos)

    color: "transparent"

    // The lines shown, joined as the model joins them.
    function shownText() {
        return root.model && list.count > 0 ? root.model.textBetween(0, 0, list.count - 1, -1) : ""
    }

    // The selected text, its lines joined with line feeds.
    function selectedText() {
        if (!root.model || !root.hasSelection)
            return ""
        return root.model.textBetween(root._selAnchorRow, root._selAnchorPos, root._selRow, root._selPos)
    }

    function copySelection() {
        if (root.model && root.hasSelection)
            root.model.copy(root._selAnchorRow, root._selAnchorPos, root._selRow, root._selPos)
    }

    function selectAll() {
        if (list.count === 0) {
            selectNone()
            return
        }
        // To the end of the last line, whatever its length.
        root._select(0, 0, list.count - 1, -1)
    }

    function selectNone() {
        root._select(-1, 0, -1, 0)
    }

    // The selection, in rows of the model and characters of a row: where it
    // began (the anchor) and where it ends now. No selection: anchor row -1.
    property int _selAnchorRow: -1
    property int _selAnchorPos: 0
    property int _selRow: -1
    property int _selPos: 0
    // Each line shows its part of the selection when it moves.
    signal selectionMoved()

    function _select(anchorRow, anchorPos, row, pos) {
        root._selAnchorRow = anchorRow
        root._selAnchorPos = anchorPos
        root._selRow = row
        root._selPos = pos
        root.selectionMoved()
    }

    // The part of row `row` (of `length` characters) that is selected, as
    // [start, end], or null.
    function _selectedIn(row, length) {
        if (!root.hasSelection)
            return null
        let fromRow = root._selAnchorRow, fromPos = root._selAnchorPos
        let toRow = root._selRow, toPos = root._selPos
        if (toRow < fromRow || (toRow === fromRow && toPos >= 0 && (fromPos < 0 || toPos < fromPos))) {
            [fromRow, toRow] = [toRow, fromRow];
            [fromPos, toPos] = [toPos, fromPos]
        }
        if (row < fromRow || row > toRow)
            return null
        const start = row === fromRow ? (fromPos < 0 ? length : Math.min(fromPos, length)) : 0
        const end = row === toRow ? (toPos < 0 ? length : Math.min(toPos, length)) : length
        return end > start ? [start, end] : null
    }

    // The place of the log under a point of the selector: rows above or
    // below the view's lines count as the first or the last.
    function _placeAt(x, y) {
        if (list.count === 0)
            return null
        // Beyond the view with the log scrolled to that end: the log's end.
        if (y >= selector.height && list.atYEnd)
            return { row: list.count - 1, pos: -1 }
        if (y < 0 && list.atYBeginning)
            return { row: 0, pos: 0 }
        const cx = Math.max(0, Math.min(x, selector.width - 1))
        const cy = Math.max(0, Math.min(y, selector.height - 1))
        const p = selector.mapToItem(list.contentItem, cx, cy)
        let row = list.indexAt(p.x, p.y)
        if (row < 0) {
            const last = list.itemAtIndex(list.count - 1)
            if (last && p.y >= last.y + last.height)
                return { row: list.count - 1, pos: -1 }
            row = list.indexAt(p.x, p.y + 1)
            if (row < 0)
                return { row: 0, pos: 0 }
        }
        const line = list.itemAtIndex(row)
        if (!line)
            return { row: row, pos: 0 }
        const q = selector.mapToItem(line, cx, cy)
        return { row: row, pos: line.positionAt(q.x, q.y) }
    }

    Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onRowsInserted() {
            if (root.follow === LogLinesView.Follow.Always
                    || (root.follow === LogLinesView.Follow.WhileAtEnd && root._pinned)) {
                root._pinned = true
                showEndSoon.start()
            }
        }
        // The oldest lines leave as the model keeps its limit: the
        // selection stays on its text.
        function onRowsRemoved(parent, first, last) {
            if (root._selAnchorRow < 0 || first > 0)
                return
            const gone = last + 1
            if (Math.max(root._selAnchorRow, root._selRow) < gone) {
                root.selectNone()
                return
            }
            const anchorGone = root._selAnchorRow < gone
            const endGone = root._selRow < gone
            root._select(anchorGone ? 0 : root._selAnchorRow - gone, anchorGone ? 0 : root._selAnchorPos,
                         endGone ? 0 : root._selRow - gone, endGone ? 0 : root._selPos)
        }
        function onModelReset() {
            root.selectNone()
            root._followAfterReset()
        }
    }
    onModelChanged: {
        selectNone()
        _followAfterReset()
    }

    function _followAfterReset() {
        if (root.follow !== LogLinesView.Follow.Never) {
            root._pinned = true
            showEndSoon.start()
        }
    }

    // The view stays at the end while it follows: lines of several rows
    // change the list's height as they are laid out after the move.
    property bool _pinned: follow !== LogLinesView.Follow.Never
    property bool _positioning: false

    function _showEnd() {
        if (!root._pinned)
            return
        root._positioning = true
        list.positionViewAtEnd()
        root._positioning = false
    }

    // Once the events now pending are handled, as Qt.callLater would, but
    // owned by this view: a call Qt.callLater has queued may still run after
    // the view is gone (sixteen aging devices' logs crashed the page so).
    Timer {
        id: showEndSoon
        interval: 0
        onTriggered: root._showEnd()
    }

    // Whether the end is in view after a move the view did not make itself
    // (the reader's); a fraction of a line short of it still counts.
    function _endInView() {
        const slack = Math.max(8, 1.5 * (root.font.pixelSize > 0 ? root.font.pixelSize : 12))
        return list.contentY + list.height >= list.contentHeight + list.originY - slack
    }

    ListView {
        id: list
        objectName: "logLines"
        anchors.fill: parent
        anchors.margins: root.padding
        clip: true
        model: root.model
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        // No current line: a line would take the keyboard from the list (and
        // Ctrl+A and Ctrl+C would stay within that line).
        currentIndex: -1
        keyNavigationEnabled: false
        // A press on the lines gives the list the keyboard.
        Keys.onPressed: event => {
            if (event.matches(StandardKey.Copy)) {
                root.copySelection()
                event.accepted = true
            } else if (event.matches(StandardKey.SelectAll)) {
                root.selectAll()
                event.accepted = true
            }
        }
        onContentYChanged: if (!root._positioning) root._pinned = root._endInView()
        onContentHeightChanged: if (root._pinned && root.follow !== LogLinesView.Follow.Never) showEndSoon.start()
        // A log longer than its view shows that it scrolls.
        ScrollBar.vertical: ScrollBar {
            id: bar
            objectName: "logScrollBar"
            policy: list.contentHeight > list.height + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        delegate: TextEdit {
            id: lineEdit
            required property int index
            required property string line
            width: list.width - (bar.visible ? bar.width : 0)
            text: line
            // Log lines carry file names and device texts: shown as they are.
            textFormat: TextEdit.PlainText
            readOnly: true
            // The view selects across lines; a line does not take the mouse.
            selectByMouse: false
            activeFocusOnPress: false
            wrapMode: root.wrapMode
            font: root.font
            color: root.textColor
            selectionColor: Theme.accent
            selectedTextColor: Theme.textOnAccent
            function showSelection() {
                const range = root._selectedIn(index, length)
                if (range)
                    lineEdit.select(range[0], range[1])
                else
                    lineEdit.deselect()
            }
            onIndexChanged: showSelection()
            onLineChanged: showSelection()
            Component.onCompleted: showSelection()
            Connections {
                target: root
                function onSelectionMoved() { lineEdit.showSelection() }
            }
        }
    }

    // The pointer over the lines (not over the scroll bar) selects.
    MouseArea {
        id: selector
        objectName: "logSelector"
        x: list.x
        y: list.y
        width: list.width - (bar.visible ? bar.width : 0)
        height: list.height
        acceptedButtons: Qt.LeftButton
        preventStealing: true
        cursorShape: Qt.IBeamCursor

        function extendTo(x, y) {
            const place = root._placeAt(x, y)
            if (!place)
                return
            root._select(root._selAnchorRow, root._selAnchorPos, place.row, place.pos)
        }

        onPressed: mouse => {
            list.forceActiveFocus(Qt.MouseFocusReason)
            const place = root._placeAt(mouse.x, mouse.y)
            if (!place) {
                root.selectNone()
                return
            }
            if ((mouse.modifiers & Qt.ShiftModifier) && root._selAnchorRow >= 0) {
                extendTo(mouse.x, mouse.y)
                return
            }
            root._select(place.row, place.pos, place.row, place.pos)
        }
        onPositionChanged: mouse => {
            if (pressed)
                extendTo(mouse.x, mouse.y)
        }
        onDoubleClicked: mouse => {
            const place = root._placeAt(mouse.x, mouse.y)
            const line = place ? list.itemAtIndex(place.row) : null
            if (!line || place.pos < 0)
                return
            line.cursorPosition = place.pos
            line.selectWord()
            const start = line.selectionStart
            const end = line.selectionEnd
            root._select(place.row, start, place.row, end)
        }

        // Dragged above or below the lines: the log scrolls towards the
        // pointer and the selection follows it.
        Timer {
            interval: 40
            repeat: true
            running: selector.pressed && (selector.mouseY < 0 || selector.mouseY >= selector.height)
            onTriggered: {
                const step = Math.max(4, Math.min(selector.mouseY < 0 ? -selector.mouseY
                                                                      : selector.mouseY - selector.height + 1,
                                                  selector.height / 2))
                const top = list.originY
                const bottom = Math.max(top, list.originY + list.contentHeight - list.height)
                list.contentY = Math.max(top, Math.min(bottom,
                                                       list.contentY + (selector.mouseY < 0 ? -step : step)))
                selector.extendTo(selector.mouseX, selector.mouseY)
            }
        }
    }

    Text {
        objectName: "logPlaceholder"
        anchors.fill: list
        visible: list.count === 0 && text !== ""
        text: root.placeholderText
        color: root.placeholderTextColor
        font: root.font
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
}
