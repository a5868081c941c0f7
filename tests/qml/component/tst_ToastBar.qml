import QtQuick
import QtTest
import KaldorBench

Item {
    id: page
    width: 600
    height: 400

    property int pageClicks: 0

    MouseArea {
        anchors.fill: parent
        onClicked: page.pageClicks++
    }

    Component {
        id: toastComp
        ToastBar {}
    }

    TestCase {
        name: "ToastBar"
        when: windowShown

        function part(toast, name) {
            for (var i = 0; i < toast.data.length; ++i) {
                var o = toast.data[i]
                if (o.objectName === name)
                    return o
                if (o.children) {
                    for (var j = 0; j < o.children.length; ++j)
                        if (o.children[j].objectName === name)
                            return o.children[j]
                }
            }
            return null
        }

        function cleanup() {
            Theme.windowWidth = 1200
            Theme.windowHeight = 800
            page.pageClicks = 0
        }

        function test_hiddenAtStart() {
            var t = createTemporaryObject(toastComp, page)
            var bar = part(t, "toastRect")
            compare(t.width, page.width)
            compare(t.height, page.height)
            compare(bar.opacity, 0)
            verify(!bar.visible)
            verify(!part(t, "hideTimer").running)
        }

        function test_showFadesInStaysAndFadesOut() {
            var t = createTemporaryObject(toastComp, page)
            var bar = part(t, "toastRect")
            var start = Date.now()
            t.show("Connected", 500)
            compare(part(t, "toastLabel").text, "Connected")
            verify(bar.visible || bar.opacity === 0) // starts fading in
            tryCompare(bar, "opacity", 1, 1000)
            verify(Date.now() - start >= 250, "full opacity after the 300 ms fade")
            tryCompare(bar, "visible", false, 3000)
            var elapsed = Date.now() - start
            verify(elapsed >= 750, "gone only after duration + fade: " + elapsed)
        }

        function test_defaultDuration() {
            var t = createTemporaryObject(toastComp, page)
            var timer = part(t, "hideTimer")
            t.show("a", 5000)
            compare(timer.interval, 5000)
            t.show("b")
            compare(timer.interval, 4000)
            verify(timer.running)
            compare(part(t, "toastLabel").text, "b")
        }

        function test_secondShowRestartsTimer() {
            var t = createTemporaryObject(toastComp, page)
            var bar = part(t, "toastRect")
            t.show("first", 400)
            tryCompare(bar, "opacity", 1, 1000)
            var second = Date.now()
            t.show("second", 600)
            compare(part(t, "toastLabel").text, "second")
            compare(bar.opacity, 1) // already shown: no new fade
            tryCompare(bar, "visible", false, 3000)
            var elapsed = Date.now() - second
            verify(elapsed >= 850, "hid " + elapsed + " ms after the second call")
        }

        function test_showWhileFadingOut() {
            var t = createTemporaryObject(toastComp, page)
            var bar = part(t, "toastRect")
            var timer = part(t, "hideTimer")
            t.show("one", 400)
            tryCompare(bar, "opacity", 1, 1000)
            // The timer's expiry starts the fade-out; catch it on its way down
            // (a loaded machine may skip the middle, which then starts from 0).
            tryVerify(function() { return !timer.running && bar.opacity < 1 }, 3000)
            var from = bar.opacity
            t.show("two", 5000)
            compare(part(t, "toastLabel").text, "two")
            compare(bar.opacity, from, "fades back in from where it was, without a jump")
            verify(timer.running)
            tryCompare(bar, "opacity", 1)
            verify(bar.visible)
        }

        function test_clickDuringFadeInDismisses() {
            var t = createTemporaryObject(toastComp, page)
            var bar = part(t, "toastRect")
            var timer = part(t, "hideTimer")
            t.show("tap me", 300)
            tryVerify(function() { return bar.opacity > 0.2 }, 1000)
            mouseClick(bar)
            verify(!timer.running)
            compare(page.pageClicks, 0)
            tryCompare(bar, "visible", false)
            // once gone, a click there reaches the page
            mouseClick(page, page.width / 2, bar.y + bar.height / 2)
            compare(page.pageClicks, 1)
        }

        function test_geometry() {
            var t = createTemporaryObject(toastComp, page)
            var bar = part(t, "toastRect")
            var label = part(t, "toastLabel")
            t.show("short")
            compare(bar.width, label.implicitWidth + 40)
            compare(bar.height, label.height + 20)
            // centred, give or take the anchors' pixel alignment
            verify(Math.abs(bar.x - (page.width - bar.width) / 2) <= 0.5)
            compare(bar.y + bar.height, page.height - 32)
            compare(bar.radius, 6)
            verify(Qt.colorEqual(bar.color, Theme.toastBg))
            verify(Qt.colorEqual(label.color, Theme.toastText))
            compare(label.font.pixelSize, 13)
            compare(label.font.family, "Microsoft YaHei")
            compare(label.textFormat, Text.PlainText)
        }

        function test_wideMessageWraps() {
            var t = createTemporaryObject(toastComp, page)
            var bar = part(t, "toastRect")
            var label = part(t, "toastLabel")
            var words = []
            for (var i = 0; i < 40; ++i)
                words.push("word" + i)
            t.show(words.join(" "))
            compare(bar.width, page.width - 40)
            compare(label.width, page.width - 80)
            verify(label.lineCount > 1)
            compare(label.horizontalAlignment, Text.AlignHCenter)
            compare(bar.height, label.height + 20)
            compare(bar.y + bar.height, page.height - 32)
        }

        function test_scaled() {
            Theme.windowWidth = 1800
            Theme.windowHeight = 1200
            var t = createTemporaryObject(toastComp, page)
            var bar = part(t, "toastRect")
            var label = part(t, "toastLabel")
            t.show("scaled")
            compare(bar.y + bar.height, page.height - 48)
            compare(bar.radius, 9)
            compare(label.font.pixelSize, 20)
            compare(bar.width, label.implicitWidth + 40)
        }
    }
}
