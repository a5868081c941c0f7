import QtQuick
import QtTest
import KaldorBench

TestCase {
    id: tc
    name: "Theme"

    function cleanup() {
        Theme.designWidth = 1200
        Theme.designHeight = 800
        Theme.windowWidth = 1200
        Theme.windowHeight = 800
    }

    function test_scale_data() {
        return [
            { tag: "design size", dw: 1200, dh: 800, w: 1200, h: 800, s: 1.0 },
            { tag: "height limits", dw: 1200, dh: 800, w: 2400, h: 800, s: 1.0 },
            { tag: "half width", dw: 1200, dh: 800, w: 600, h: 800, s: 0.5 },
            { tag: "zero width", dw: 1200, dh: 800, w: 0, h: 800, s: 0 },
            { tag: "engineering design", dw: 1600, dh: 900, w: 1600, h: 900, s: 1.0 },
            { tag: "user page at 1600x900", dw: 1200, dh: 800, w: 1600, h: 900, s: 1.125 },
        ]
    }

    function test_scale(data) {
        Theme.designWidth = data.dw
        Theme.designHeight = data.dh
        Theme.windowWidth = data.w
        Theme.windowHeight = data.h
        compare(Theme.scaleFactor, data.s)
    }

    function test_zeroScaleZeroesSizes() {
        Theme.windowWidth = 0
        compare(Theme.dp(24), 0)
        compare(Theme.fontTitle(), 0)
        compare(Theme.spaceL(), 0)
    }

    function test_notANumberPropagates() {
        Theme.designWidth = 0
        Theme.windowWidth = 0
        verify(isNaN(Theme.scaleFactor))
    }

    function test_roundHalfUp_data() {
        return [
            { tag: "dp(5)@0.5", w: 600, v: 5, r: 3 },
            { tag: "dp(3)@0.5", w: 600, v: 3, r: 2 },
            { tag: "dp(11)@1.5", w: 1800, h: 1200, v: 11, r: 17 },
            { tag: "dp(3)@1.5", w: 1800, h: 1200, v: 3, r: 5 },
            { tag: "dp(3)@0.75", w: 900, v: 3, r: 2 },
        ]
    }

    function test_roundHalfUp(data) {
        Theme.windowWidth = data.w
        if (data.h !== undefined)
            Theme.windowHeight = data.h
        compare(Theme.dp(data.v), data.r)
        compare(Theme.sp(data.v), data.r)
    }

    function test_ladderFollowsScale() {
        Theme.windowWidth = 1800
        Theme.windowHeight = 1200
        compare(Theme.fontCaption(), 15)
        compare(Theme.fontBody(), 18)
        compare(Theme.fontMetric(), 20)   // 19.5 rounds up
        compare(Theme.fontSubtitle(), 21)
        compare(Theme.fontTitle(), 27)
        compare(Theme.radiusS(), 6)
        compare(Theme.radiusM(), 9)
        compare(Theme.radiusL(), 12)
        compare([Theme.spaceXS(), Theme.spaceS(), Theme.spaceM(), Theme.spaceL()], [3, 6, 12, 24])
    }

    function test_bindingsFollowScale() {
        var item = Qt.createQmlObject('import QtQuick; import KaldorBench; Item { width: Math.round(100 * Theme.scaleFactor) }', tc)
        compare(item.width, 100)
        Theme.windowWidth = 600
        compare(item.width, 50)
        item.destroy()
    }

    function test_fixedValues() {
        compare(Theme.fontFamily, "Microsoft YaHei")
        compare([Theme.weightRegular, Theme.weightMedium, Theme.weightBold], [400, 500, 700])
        compare(Theme.toastBg.a.toFixed(3), (0xDD / 255).toFixed(3))
        verify(Qt.colorEqual(Theme.toastBg, "#DD333333"))
        verify(Qt.colorEqual(Theme.btnPrimaryBg, "#D6D8DC"))
        compare(Theme.curvePalette.length, 8)
        var names = ["curve0", "curve1", "curve2", "curve3", "curve4", "curve5", "curve6", "curve7"]
        for (var i = 0; i < names.length; ++i)
            verify(Qt.colorEqual(Theme.curvePalette[i], Theme[names[i]]), names[i])
    }

    function test_readOnly() {
        var failed = false
        try { Theme.scaleFactor = 3 } catch (e) { failed = true }
        verify(failed)
        failed = false
        try { Theme.white = "black" } catch (e) { failed = true }
        verify(failed)
    }
}
