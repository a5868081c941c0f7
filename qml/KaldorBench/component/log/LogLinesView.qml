import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// A log that grows line by line. A text area bound to the whole log lays all
// of it out again for every new line (and on Qt 6.4 even one that is only
// appended to rebuilds all its text nodes), so a long log costs ever more per
// line; here every line is an item of a list and only the lines in view
// exist. The log stays its model's: the host resets the view with the
// model's whole text (once, and when the model is cleared) and appends each
// line as the model reports it. A line can be selected and copied.
Rectangle {
    id: root

    enum Follow {
        Always,    // every change brings the newest line into view
        WhileAtEnd, // only while the newest line is in view; a reader scrolled up stays put
        Never
    }

    property int follow: LogLinesView.Follow.Always
    // The most lines the model keeps; the oldest leave the view as it drops
    // them. 0: no limit.
    property int maximumLines: 0
    property font font
    property color textColor: Theme.textPrimary
    property int wrapMode: TextEdit.Wrap
    property string placeholderText: ""
    property color placeholderTextColor: Theme.textSecondary
    property real padding: 0
    readonly property int lineCount: lines.count
    readonly property alias view: list

    color: "transparent"

    // Replaces every line with those of `text`, a log's whole text (lines
    // separated by line feeds); an empty text empties the view.
    function reset(text) {
        root._waiting = []
        lines.clear()
        if (text.length > 0)
            lines.append(text.split("\n").map(line => ({ line: line })))
        _dropOldest()
        if (root.follow !== LogLinesView.Follow.Never) {
            root._pinned = true
            root._showEnd()
        }
    }

    // Adds one entry of the log, which may hold line breaks of its own.
    function appendLine(line) {
        appendLines([line])
    }

    // Lines that stream in (a firmware update's hundreds a second) reach
    // the list at most twenty times a second: every change of the list draws
    // it and its scroll bar again, and the eye reads no faster. A line after
    // a pause shows at once.
    function appendLines(entries) {
        if (entries.length === 0)
            return
        for (const entry of entries)
            root._waiting.push(entry)
        if (!pace.running) {
            flushSoon.start()
            pace.start()
        }
    }

    // The lines shown, joined as the model joins them.
    function shownText() {
        const out = []
        for (let i = 0; i < lines.count; ++i)
            out.push(lines.get(i).line)
        return out.join("\n")
    }

    property var _waiting: []
    // The view stays at the end while it follows: lines of several rows
    // change the list's height as they are laid out after the move.
    property bool _pinned: follow !== LogLinesView.Follow.Never
    property bool _positioning: false

    function _flush() {
        if (root._waiting.length === 0)
            return
        const entries = root._waiting
        root._waiting = []
        const follow = root.follow === LogLinesView.Follow.Always
                       || (root.follow === LogLinesView.Follow.WhileAtEnd && root._pinned)
        lines.append(entries.map(line => ({ line: line })))
        _dropOldest()
        if (follow) {
            root._pinned = true
            root._showEnd()
        }
    }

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
        id: flushSoon
        interval: 0
        onTriggered: root._flush()
    }
    Timer {
        id: showEndSoon
        interval: 0
        onTriggered: root._showEnd()
    }

    Timer {
        id: pace
        interval: 50
        onTriggered: {
            if (root._waiting.length === 0)
                return
            root._flush()
            start()
        }
    }

    function _dropOldest() {
        if (root.maximumLines > 0 && lines.count > root.maximumLines)
            lines.remove(0, lines.count - root.maximumLines)
    }

    // Whether the end is in view after a move the view did not make itself
    // (the reader's); a fraction of a line short of it still counts.
    function _endInView() {
        const slack = Math.max(8, 1.5 * (root.font.pixelSize > 0 ? root.font.pixelSize : 12))
        return list.contentY + list.height >= list.contentHeight + list.originY - slack
    }

    ListModel {
        id: lines
    }

    ListView {
        id: list
        objectName: "logLines"
        anchors.fill: parent
        anchors.margins: root.padding
        clip: true
        model: lines
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        onContentYChanged: if (!root._positioning) root._pinned = root._endInView()
        onContentHeightChanged: if (root._pinned && root.follow !== LogLinesView.Follow.Never) showEndSoon.start()
        // A log longer than its view shows that it scrolls.
        ScrollBar.vertical: ScrollBar {
            id: bar
            objectName: "logScrollBar"
            policy: list.contentHeight > list.height + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        delegate: TextEdit {
            required property string line
            width: list.width - (bar.visible ? bar.width : 0)
            text: line
            // Log lines carry file names and device texts: shown as they are.
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: root.wrapMode
            font: root.font
            color: root.textColor
            selectionColor: Theme.accent
            selectedTextColor: Theme.textOnAccent
        }
    }

    Text {
        objectName: "logPlaceholder"
        anchors.fill: list
        visible: lines.count === 0 && text !== ""
        text: root.placeholderText
        color: root.placeholderTextColor
        font: root.font
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
}
