import QtQuick
import QtTest
import KaldorBench

// The log view of the pages: what a reset and appended lines show, the line
// limit, following the newest line in each mode, the placeholder, and lines
// shown as plain text.
Item {
    id: page
    width: 400
    height: 200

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
            }
        }
    }

    TestCase {
        name: "LogLinesView"
        when: windowShown

        function make(props) {
            const v = createTemporaryObject(viewComp, page, props || {})
            verify(v !== null)
            return v
        }

        function numbered(from, to) {
            const out = []
            for (let i = from; i < to; ++i)
                out.push("line " + i)
            return out
        }

        function test_resetAndAppend() {
            const v = make()
            v.reset("a\nb\nc")
            compare(v.lineCount, 3)
            compare(v.shownText(), "a\nb\nc")
            // An entry holding a line break of its own stays one entry.
            v.appendLine("d\n  more of d")
            v.appendLines(["e", "f"])
            tryCompare(v, "lineCount", 6)
            compare(v.shownText(), "a\nb\nc\nd\n  more of d\ne\nf")
            v.reset("")
            compare(v.lineCount, 0)
            compare(v.shownText(), "")
        }

        function test_limitKeepsTheNewest() {
            const v = make({ maximumLines: 5 })
            v.reset(numbered(0, 8).join("\n"))
            compare(v.shownText(), numbered(3, 8).join("\n"))
            v.appendLines(numbered(8, 10))
            tryCompare(v, "lineCount", 5)
            tryVerify(function() { return v.shownText() === numbered(5, 10).join("\n") })
        }

        function test_burstArrivesWhole() {
            const v = make({ maximumLines: 2000 })
            for (let i = 0; i < 1500; ++i)
                v.appendLine("line " + i)
            tryCompare(v, "lineCount", 1500)
            compare(v.shownText(), numbered(0, 1500).join("\n"))
            tryVerify(function() { return v.view.atYEnd })
        }

        function test_followAlwaysComesBack() {
            const v = make()
            v.reset(numbered(0, 100).join("\n"))
            tryVerify(function() { return v.view.atYEnd })
            // Scrolled back to read until the next line.
            v.view.positionViewAtBeginning()
            verify(!v.view.atYEnd)
            v.appendLine("line 100")
            tryVerify(function() { return v.view.atYEnd })
        }

        function test_followWhileAtEnd() {
            const v = make({ follow: LogLinesView.Follow.WhileAtEnd })
            v.reset(numbered(0, 100).join("\n"))
            tryVerify(function() { return v.view.atYEnd })
            v.appendLines(numbered(100, 110))
            tryCompare(v, "lineCount", 110)
            tryVerify(function() { return v.view.atYEnd })
            // A reader scrolled up stays where he reads.
            v.view.positionViewAtBeginning()
            const top = v.view.contentY
            v.appendLines(numbered(110, 120))
            tryCompare(v, "lineCount", 120)
            waitForRendering(v) // a follow would have moved the view by this frame
            compare(v.view.contentY, top)
            // Back at the end it follows again.
            v.view.positionViewAtEnd()
            v.appendLines(numbered(120, 130))
            tryCompare(v, "lineCount", 130)
            tryVerify(function() { return v.view.atYEnd })
        }

        function test_followNeverStaysAtTop() {
            const v = make({ follow: LogLinesView.Follow.Never })
            v.reset(numbered(0, 100).join("\n"))
            v.appendLines(numbered(100, 110))
            tryCompare(v, "lineCount", 110)
            verify(v.view.atYBeginning)
        }

        function test_placeholderAndPlainText() {
            const v = make({ placeholderText: "nothing yet" })
            const placeholder = findChild(v, "logPlaceholder")
            verify(placeholder.visible)
            compare(placeholder.text, "nothing yet")
            v.appendLine("<b>not bold</b> & co")
            tryCompare(v, "lineCount", 1)
            verify(!placeholder.visible)
            const line = v.view.itemAtIndex(0)
            verify(line !== null)
            compare(line.textFormat, TextEdit.PlainText)
            compare(line.text, "<b>not bold</b> & co")
            verify(line.readOnly)
        }

        // Views that go while they still mean to bring their newest line
        // into view (a page whose device panels are made anew for another
        // number of devices) leave nothing behind that runs after them.
        function test_goneWhileFollowing() {
            const host = createTemporaryObject(repeaterComp, page)
            verify(host !== null)
            host.model = 3
            for (let i = 0; i < 3; ++i) {
                host.itemAt(i).reset(numbered(0, 50).join("\n"))
                host.itemAt(i).appendLines(numbered(50, 60))
            }
            tryVerify(function() { return host.itemAt(2).lineCount === 60 })
            for (let round = 0; round < 3; ++round) {
                for (let i = 0; i < host.count; ++i)
                    host.itemAt(i).appendLines(numbered(60, 70))
                host.model = host.model === 3 ? 4 : 3
            }
            tryVerify(function() { return host.count > 0 && host.itemAt(0) !== null })
            host.itemAt(0).appendLine("still here")
            tryCompare(host.itemAt(0), "lineCount", 1)
        }
    }
}
