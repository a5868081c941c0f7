import QtQuick
import QtTest
import KaldorBench

Item {
    id: root
    width: 600
    height: 400

    Component {
        id: fieldComp
        StyledTextField { width: 120 }
    }
    Component {
        id: sliderComp
        StyledSlider { width: 230; height: 40; from: 0; to: 100 }
    }
    Component {
        id: groupComp
        StyledGroupBox {
            width: 200
            height: 120
            title: "Motor"
            property alias inner: body
            Rectangle { id: body; implicitWidth: 20; implicitHeight: 20 }
        }
    }

    TestCase {
        name: "StyledControls"
        when: windowShown

        function sameColor(actual, expected, what) {
            verify(Qt.colorEqual(actual, expected), what + ": " + actual + " != " + expected)
        }

        function setScale(s) {
            Theme.windowWidth = 1200 * s
            Theme.windowHeight = 800 * s
        }

        function cleanup() { setScale(1) }

        function findByName(item, name) {
            for (var i = 0; i < item.children.length; ++i) {
                var c = item.children[i]
                if (c.objectName === name)
                    return c
                var deeper = findByName(c, name)
                if (deeper)
                    return deeper
            }
            return null
        }

        // ---- text field ----

        function test_field_defaultsAndScale_data() {
            return [
                { tag: "s=1", s: 1, h: 24, f: 12, r: 3 },
                { tag: "s=1.5", s: 1.5, h: 36, f: 18, r: 5 },
            ]
        }

        function test_field_defaultsAndScale(data) {
            setScale(data.s)
            var f = createTemporaryObject(fieldComp, root)
            compare(f.implicitHeight, data.h)
            compare(f.font.pixelSize, data.f)
            compare(f.font.family, "Microsoft YaHei")
            compare(f.radius, data.r)
            compare(f.background.radius, data.r)
            compare(f.background.border.width, 1)
            sameColor(f.background.color, Theme.white, "fill")
            sameColor(f.background.border.color, Theme.inputBorder, "frame")
        }

        function test_field_sameLookInEveryState() {
            var f = createTemporaryObject(fieldComp, root, { hoverEnabled: true })
            mouseClick(f)
            verify(f.activeFocus)
            mouseMove(f, 5, 5)
            sameColor(f.background.color, Theme.white, "focused fill")
            sameColor(f.background.border.color, Theme.inputBorder, "focused frame")
            compare(f.background.border.width, 1)
            f.enabled = false
            sameColor(f.background.color, Theme.white, "disabled fill")
            f.bgColor = "#101010"
            f.borderColor = "#202020"
            sameColor(f.background.color, "#101010", "own fill")
            sameColor(f.background.border.color, "#202020", "own frame")
        }

        function test_field_keepsTextFieldBehaviour() {
            var f = createTemporaryObject(fieldComp, root)
            var finished = 0
            f.editingFinished.connect(function() { ++finished })
            mouseClick(f)
            keyClick(Qt.Key_4)
            keyClick(Qt.Key_2)
            compare(f.text, "42")
            keyClick(Qt.Key_Return)
            compare(finished, 1)
        }

        // ---- slider ----

        function test_slider_defaults() {
            var s = createTemporaryObject(sliderComp, root)
            compare(s.trackHeight, 12)
            compare(s.trackRadius, 6)
            compare(s.handleWidth, 15)
            compare(s.handleHeight, 20)
            compare(s.handleRadius, 7)
            sameColor(s.trackColor, Theme.styledSliderTrack, "track")
            sameColor(s.fillColor, Theme.sliderFill, "fill")
            sameColor(s.handleColor, Theme.white, "handle")
            sameColor(s.handleBorderColor, Theme.styledSliderHandleBorder, "handle border")
            compare(s.handle.border.width, 1)
            compare(s.background.implicitWidth, 200)
        }

        function test_slider_geometry_data() {
            return [
                { tag: "from", value: 0 },
                { tag: "half", value: 50 },
                { tag: "to", value: 100 },
                { tag: "quarter", value: 25 },
            ]
        }

        function test_slider_geometry(data) {
            var s = createTemporaryObject(sliderComp, root, { value: data.value })
            var track = s.background
            var fill = findByName(track, "fill")
            var h = s.handle
            compare(track.x, s.leftPadding)
            compare(track.width, s.availableWidth)
            compare(track.height, 12)
            compare(track.y + track.height / 2, s.topPadding + s.availableHeight / 2)
            compare(h.y + h.height / 2, s.topPadding + s.availableHeight / 2)
            compare(h.width, 15)
            compare(h.height, 20)
            var pos = data.value / 100
            fuzzyCompare(fill.width, pos * track.width, 1e-9)
            fuzzyCompare(h.x, s.leftPadding + pos * (s.availableWidth - 15), 1e-9)
            if (data.value === 0) {
                compare(fill.width, 0)
                compare(h.x, track.x)
            } else if (data.value === 100) {
                compare(fill.width, track.width)
                compare(h.x + h.width, track.x + track.width)
            } else if (data.value === 50) {
                // the fill ends under the handle's centre only halfway
                fuzzyCompare(track.x + fill.width, h.x + h.width / 2, 1e-9)
            }
        }

        function test_slider_sizesDoNotScale() {
            setScale(1.5)
            var s = createTemporaryObject(sliderComp, root)
            compare(s.background.height, 12)
            compare(s.handle.width, 15)
            compare(s.handle.height, 20)
            compare(s.background.implicitWidth, 300)
        }

        function test_slider_dragFollowsAndMoves() {
            var s = createTemporaryObject(sliderComp, root, { stepSize: 1, snapMode: 1 /* SnapAlways */ })
            var moves = 0
            s.moved.connect(function() { ++moves })
            var y = s.height / 2
            mousePress(s, s.leftPadding + 2, y)
            verify(s.pressed)
            mouseMove(s, s.width / 2, y)
            mouseRelease(s, s.width / 2, y)
            verify(moves > 0)
            verify(s.value > 40 && s.value < 60, "value " + s.value)
            compare(s.value, Math.round(s.value))
            // a pressed or disabled slider looks the same
            sameColor(s.handle.color, Theme.white, "handle")
        }

        // ---- group box ----

        function test_group_titleBar_data() {
            return [
                { tag: "s=1", s: 1, bar: 22, radius: 2, pad: 8, font: 12 },
                { tag: "s=1.5", s: 1.5, bar: 33, radius: 3, pad: 12, font: 18 },
            ]
        }

        function test_group_titleBar(data) {
            setScale(data.s)
            var g = createTemporaryObject(groupComp, root)
            var bar = g.label
            compare(bar.x, 0)
            compare(bar.y, 0)
            compare(bar.width, g.width)
            compare(bar.height, data.bar)
            compare(bar.radius, data.radius)
            sameColor(bar.color, Theme.debugGroupTitleBg, "bar")
            var t = bar.children[0]
            compare(t.text, "Motor")
            compare(t.x, data.pad)
            compare(t.font.pixelSize, data.font)
            compare(t.font.bold, true)
            sameColor(t.color, Theme.debugGroupTitleText, "title")
            compare(g.topPadding, data.bar + data.pad)
            compare(g.leftPadding, data.pad)
            compare(g.rightPadding, data.pad)
            compare(g.bottomPadding, data.pad)
            // content starts below the bar
            var p = g.inner.mapToItem(g, 0, 0)
            compare(p.y, data.bar + data.pad)
            compare(p.x, data.pad)
        }

        function test_group_titleFontScaledOnce() {
            setScale(2)
            var g = createTemporaryObject(groupComp, root, { titleFontSize: 24, titleBold: false })
            compare(g.label.children[0].font.pixelSize, 48)
            compare(g.label.children[0].font.bold, false)
        }

        function test_group_emptyAndLongTitles() {
            var g = createTemporaryObject(groupComp, root, { title: "" })
            compare(g.label.width, g.width)
            compare(g.label.height, 22)
            g.title = "A title far wider than the narrow group box it belongs to"
            var t = g.label.children[0]
            verify(t.implicitWidth > g.width)
            compare(t.width, t.implicitWidth)
            compare(t.elide, Text.ElideNone)
        }

        function test_group_keepsBasicFrame() {
            var g = createTemporaryObject(groupComp, root)
            compare(g.background.y, g.topPadding - g.bottomPadding)
            compare(g.background.y, 22)
        }
    }
}
