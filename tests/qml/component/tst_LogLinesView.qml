import QtQuick
import QtTest
import KaldorBench

// The log view of the pages over its lines model: what appended lines and a
// clear show, the model's limit, following the newest line in each mode, the
// placeholder, lines shown as plain text, and a selection that spans lines
// (a drag, a double click, Ctrl+A) and keeps to its text as the view scrolls
// and the oldest lines leave.
Item {
    id: page
    width: 400
    height: 200

    Component {
        id: modelComp
        LogLinesModel {}
    }

    Component {
        id: viewComp
        LogLinesView {
            width: 400
            height: 200
            font.pixelSize: 12
        }
    }

    Component {
        id: repeaterComp
        Repeater {
            model: 0
            LogLinesView {
                width: 400
                height: 60
                font.pixelSize: 12
                follow: LogLinesView.Follow.WhileAtEnd
                model: lines
                property LogLinesModel lines: LogLinesModel {}
            }
        }
    }

    TestCase {
        name: "LogLinesView"
        when: windowShown

        function make(props, modelProps) {
            const lines = createTemporaryObject(modelComp, page, modelProps || {})
            verify(lines !== null)
            const all = Object.assign({ model: lines }, props || {})
            const v = createTemporaryObject(viewComp, page, all)
            verify(v !== null)
            return v
        }

        function numbered(from, to) {
            const out = []
            for (let i = from; i < to; ++i)
                out.push("line " + i)
            return out
        }

        // The middle of the left edge and of the right edge of a shown row,
        // in the view's coordinates.
        function rowStart(v, row) {
            const line = v.view.itemAtIndex(row)
            verify(line !== null, "row " + row + " is not shown")
            return line.mapToItem(v, 1, line.height / 2)
        }
        function rowEnd(v, row) {
            const line = v.view.itemAtIndex(row)
            verify(line !== null, "row " + row + " is not shown")
            return line.mapToItem(v, line.width - 2, line.height - 2)
        }

        function drag(v, from, to) {
            mousePress(v, from.x, from.y)
            mouseMove(v, (from.x + to.x) / 2, (from.y + to.y) / 2)
            mouseMove(v, to.x, to.y)
            mouseRelease(v, to.x, to.y)
        }

        function test_linesFollowTheModel() {
            const v = make()
            v.model.appendLines(["a", "b", "c"])
            tryCompare(v, "lineCount", 3)
            compare(v.shownText(), "a\nb\nc")
            // An entry holding a line break of its own stays one entry.
            v.model.appendLine("d\n  more of d")
            v.model.appendLines(["e", "f"])
            tryCompare(v, "lineCount", 6)
            compare(v.shownText(), "a\nb\nc\nd\n  more of d\ne\nf")
            v.model.clear()
            compare(v.lineCount, 0)
            compare(v.shownText(), "")
        }

        function test_limitKeepsTheNewest() {
            const v = make({}, { maximumLines: 5 })
            v.model.appendLines(numbered(0, 8))
            tryCompare(v, "lineCount", 5)
            compare(v.shownText(), numbered(3, 8).join("\n"))
            v.model.appendLines(numbered(8, 10))
            tryVerify(function() { return v.shownText() === numbered(5, 10).join("\n") })
            compare(v.lineCount, 5)
        }

        function test_burstArrivesWhole() {
            const v = make({}, { maximumLines: 2000 })
            for (let i = 0; i < 1500; ++i)
                v.model.appendLine("line " + i)
            tryCompare(v, "lineCount", 1500)
            compare(v.shownText(), numbered(0, 1500).join("\n"))
            tryVerify(function() { return v.view.atYEnd })
        }

        function test_followAlwaysComesBack() {
            const v = make()
            v.model.appendLines(numbered(0, 100))
            tryVerify(function() { return v.lineCount === 100 && v.view.atYEnd })
            // Scrolled back to read until the next line.
            v.view.positionViewAtBeginning()
            verify(!v.view.atYEnd)
            v.model.appendLine("line 100")
            tryVerify(function() { return v.view.atYEnd })
        }

        function test_followWhileAtEnd() {
            const v = make({ follow: LogLinesView.Follow.WhileAtEnd })
            v.model.appendLines(numbered(0, 100))
            tryVerify(function() { return v.lineCount === 100 && v.view.atYEnd })
            v.model.appendLines(numbered(100, 110))
            tryCompare(v, "lineCount", 110)
            tryVerify(function() { return v.view.atYEnd })
            // A reader scrolled up stays where he reads.
            v.view.positionViewAtBeginning()
            const top = v.view.contentY
            v.model.appendLines(numbered(110, 120))
            tryCompare(v, "lineCount", 120)
            waitForRendering(v) // a follow would have moved the view by this frame
            compare(v.view.contentY, top)
            // Back at the end it follows again.
            v.view.positionViewAtEnd()
            v.model.appendLines(numbered(120, 130))
            tryCompare(v, "lineCount", 130)
            tryVerify(function() { return v.view.atYEnd })
        }

        function test_followNeverStaysAtTop() {
            const v = make({ follow: LogLinesView.Follow.Never })
            v.model.appendLines(numbered(0, 100))
            tryCompare(v, "lineCount", 100)
            v.model.appendLines(numbered(100, 110))
            tryCompare(v, "lineCount", 110)
            verify(v.view.atYBeginning)
        }

        // A model that has its lines before the view binds it shows them all.
        function test_modelBoundLate() {
            const lines = createTemporaryObject(modelComp, page)
            lines.appendLines(numbered(0, 50))
            const v = createTemporaryObject(viewComp, page)
            v.model = lines
            tryCompare(v, "lineCount", 50)
            compare(v.shownText(), numbered(0, 50).join("\n"))
            tryVerify(function() { return v.view.atYEnd })
        }

        function test_placeholderAndPlainText() {
            const v = make({ placeholderText: "nothing yet" })
            const placeholder = findChild(v, "logPlaceholder")
            verify(placeholder.visible)
            compare(placeholder.text, "nothing yet")
            v.model.appendLine("<b>not bold</b> & co")
            tryCompare(v, "lineCount", 1)
            verify(!placeholder.visible)
            const line = v.view.itemAtIndex(0)
            verify(line !== null)
            compare(line.textFormat, TextEdit.PlainText)
            compare(line.text, "<b>not bold</b> & co")
            verify(line.readOnly)
        }

        function test_dragSelectsAcrossLines_data() {
            return [
                { tag: "downwards", from: 1, to: 4 },
                { tag: "upwards", from: 4, to: 1 },
            ]
        }

        function test_dragSelectsAcrossLines(data) {
            const v = make({ follow: LogLinesView.Follow.Never })
            v.model.appendLines(numbered(0, 10))
            tryCompare(v, "lineCount", 10)
            waitForRendering(v)
            const down = data.from < data.to
            drag(v, down ? rowStart(v, data.from) : rowEnd(v, data.from),
                 down ? rowEnd(v, data.to) : rowStart(v, data.to))
            compare(v.selectedText(), numbered(1, 5).join("\n"))
            // Each line shows its part of the selection.
            for (let row = 0; row < 10; ++row) {
                const shown = v.view.itemAtIndex(row).selectedText
                compare(shown, row >= 1 && row <= 4 ? "line " + row : "", "row " + row)
            }
            // A click elsewhere ends it.
            const p = rowStart(v, 7)
            mouseClick(v, p.x, p.y)
            compare(v.selectedText(), "")
            compare(v.view.itemAtIndex(2).selectedText, "")
        }

        function test_dragWithinALine() {
            const v = make({ follow: LogLinesView.Follow.Never })
            v.model.appendLines(["alpha beta gamma", "delta"])
            tryCompare(v, "lineCount", 2)
            waitForRendering(v)
            const line = v.view.itemAtIndex(0)
            const at = function(pos) {
                const r = line.positionToRectangle(pos)
                return line.mapToItem(v, r.x, r.y + r.height / 2)
            }
            drag(v, at(6), at(10))
            compare(v.selectedText(), "beta")
            // A double click takes the word under the pointer.
            const word = at(13)
            mouseDoubleClickSequence(v, word.x, word.y)
            compare(v.selectedText(), "gamma")
        }

        function test_selectAllAndKeys() {
            const v = make()
            v.model.appendLines(numbered(0, 40))
            tryCompare(v, "lineCount", 40)
            waitForRendering(v)
            // A press gives the view the keyboard.
            const p = rowStart(v, 38)
            mouseClick(v, p.x, p.y)
            verify(v.view.activeFocus)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            compare(v.selectedText(), numbered(0, 40).join("\n"))
            compare(v.view.itemAtIndex(39).selectedText, "line 39")
        }

        // Rows scrolled out of view and back (their items made again or
        // reused) show the selection they are part of, and no other.
        function test_selectionSurvivesScrolling() {
            const v = make({ follow: LogLinesView.Follow.Never })
            v.model.appendLines(numbered(0, 200))
            tryCompare(v, "lineCount", 200)
            waitForRendering(v)
            drag(v, rowStart(v, 2), rowEnd(v, 3))
            compare(v.selectedText(), "line 2\nline 3")
            v.view.positionViewAtIndex(150, ListView.Beginning)
            waitForRendering(v)
            compare(v.view.itemAtIndex(150).selectedText, "")
            v.view.positionViewAtBeginning()
            waitForRendering(v)
            compare(v.view.itemAtIndex(2).selectedText, "line 2")
            compare(v.view.itemAtIndex(3).selectedText, "line 3")
            compare(v.view.itemAtIndex(4).selectedText, "")
            compare(v.selectedText(), "line 2\nline 3")
        }

        // The wheel still scrolls the lines under the pointer.
        function test_wheelScrolls() {
            const v = make({ follow: LogLinesView.Follow.Never })
            v.model.appendLines(numbered(0, 100))
            tryCompare(v, "lineCount", 100)
            waitForRendering(v)
            verify(v.view.atYBeginning)
            mouseWheel(v, v.width / 2, v.height / 2, 0, -120)
            tryVerify(function() { return v.view.contentY > v.view.originY })
        }

        // A drag below the lines scrolls the log and takes the lines it
        // passes into the selection.
        function test_dragBelowScrolls() {
            const v = make({ follow: LogLinesView.Follow.Never })
            v.model.appendLines(numbered(0, 100))
            tryCompare(v, "lineCount", 100)
            waitForRendering(v)
            const from = rowStart(v, 0)
            mousePress(v, from.x, from.y)
            mouseMove(v, from.x, v.height + 30)
            tryVerify(function() { return v.view.atYEnd }, 10000)
            mouseMove(v, from.x, v.height + 31)
            mouseRelease(v, from.x, v.height + 31)
            compare(v.selectedText(), numbered(0, 100).join("\n"))
        }

        // The oldest lines leave at the limit: the selection stays on its
        // text, and goes with it.
        function test_selectionFollowsDroppedLines() {
            const v = make({ follow: LogLinesView.Follow.Never }, { maximumLines: 10 })
            v.model.appendLines(numbered(0, 10))
            tryCompare(v, "lineCount", 10)
            waitForRendering(v)
            drag(v, rowStart(v, 3), rowEnd(v, 5))
            compare(v.selectedText(), "line 3\nline 4\nline 5")
            v.model.appendLines(numbered(10, 12))
            tryVerify(function() { return v.shownText() === numbered(2, 12).join("\n") })
            compare(v.selectedText(), "line 3\nline 4\nline 5")
            v.model.appendLines(numbered(12, 20))
            tryVerify(function() { return v.shownText() === numbered(10, 20).join("\n") })
            compare(v.selectedText(), "")
        }

        // Views that go while they still mean to bring their newest line
        // into view (a page whose device panels are made anew for another
        // number of devices) leave nothing behind that runs after them.
        function test_goneWhileFollowing() {
            const host = createTemporaryObject(repeaterComp, page)
            verify(host !== null)
            host.model = 3
            for (let i = 0; i < 3; ++i)
                host.itemAt(i).lines.appendLines(numbered(0, 60))
            tryVerify(function() { return host.itemAt(2).lineCount === 60 })
            for (let round = 0; round < 3; ++round) {
                for (let i = 0; i < host.count; ++i)
                    host.itemAt(i).lines.appendLines(numbered(60, 70))
                host.model = host.model === 3 ? 4 : 3
            }
            tryVerify(function() { return host.count > 0 && host.itemAt(0) !== null })
            host.itemAt(0).lines.appendLine("still here")
            tryCompare(host.itemAt(0), "lineCount", 1)
        }
    }
}
