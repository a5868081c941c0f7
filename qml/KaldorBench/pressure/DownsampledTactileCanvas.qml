import QtQuick
import KaldorBench

// The downsampled tactile readings of the 10-joint hand as seven strips of
// points, thumb at the top and back at the bottom; a positive reading puts a
// coloured disc with its value on its point. The point counts are fixed, so
// the strips do not shift when the first data arrive.
Item {
    id: root

    required property PressureDisplayBackend backend
    property int dataTrigger: 0

    readonly property var regionKeys: ["thumbData", "indexFingerData", "middleFingerData", "ringFingerData",
                                       "pinkyFingerData", "palmData", "backData"]
    readonly property var pointCounts: [16, 16, 16, 16, 16, 25, 25]
    readonly property int kAbsoluteMaxForce: 255
    // The size at which every reading (the widest, "255", included) stands
    // clear of its neighbours, as measured at the last paint; a host smaller
    // than that lets the picture scroll.
    property real minimumLegibleWidth: 0
    property real minimumLegibleHeight: 0
    // What the last paint wrote: {text, x, y, width, height} per reading, in
    // the drawing's coordinates.
    readonly property alias drawnTexts: canvas.drawnTexts
    // Arial where the system has it; the context refuses a font list whose
    // families are all missing, so a common fallback follows.
    readonly property string _numberFont: "Arial, 'DejaVu Sans', sans-serif"

    function fontPxFor(minSide) {
        return Math.max(8, Math.min(12, Math.floor(0.5 * minSide)))
    }

    // The least cell width at which the widest reading stands clear of the
    // one beside it, in the font a square cell of that width gets (the
    // largest it can have there), so that it does not depend on the strips'
    // height.
    function _cellWidthFor(ctx) {
        for (let c = 1; c < 200; ++c) {
            ctx.font = "bold " + fontPxFor(c) + "px " + _numberFont
            if (ctx.measureText(String(kAbsoluteMaxForce)).width + 2 <= c)
                return c
        }
        return 200
    }

    function colorForValue(v, vmax) {
        const ratio = Math.max(0, Math.min(1, v / vmax))
        const stops = [[13, 71, 161], [66, 165, 245], [38, 166, 154], [255, 202, 40], [211, 47, 47]]
        const seg = ratio * 4
        const i = Math.min(3, Math.floor(seg))
        const t = seg - i
        const a = stops[i], b = stops[i + 1]
        return Qt.rgba((a[0] + t * (b[0] - a[0])) / 255, (a[1] + t * (b[1] - a[1])) / 255,
                       (a[2] + t * (b[2] - a[2])) / 255, 1)
    }

    clip: true

    Connections {
        target: root.backend
        function onThumbDataChanged() { root.dataTrigger++ }
        function onIndexFingerDataChanged() { root.dataTrigger++ }
        function onMiddleFingerDataChanged() { root.dataTrigger++ }
        function onRingFingerDataChanged() { root.dataTrigger++ }
        function onPinkyFingerDataChanged() { root.dataTrigger++ }
        function onPalmDataChanged() { root.dataTrigger++ }
        function onBackDataChanged() { root.dataTrigger++ }
    }

    onDataTriggerChanged: canvas.requestPaint()

    Rectangle {
        anchors.fill: parent
        radius: Theme.dp(6)
        color: Theme.darkSurfaceSecondary
        border.color: Theme.darkBorder
        border.width: 1
    }

    Canvas {
        id: canvas
        objectName: "downsampledCanvas"
        anchors.fill: parent
        anchors.margins: Theme.dp(4)
        renderStrategy: Canvas.Cooperative
        // Also paint on first show and after a resize, not only on new data.
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        property var drawnTexts: []
        // The size the canvas had at that paint.
        property size drawnSize: Qt.size(0, 0)

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
            const drawn = []
            // Telling the size it needs can resize the canvas before this
            // paint ends: what it drew is for the size it had at the start.
            const paintedSize = Qt.size(width, height)
            if (width <= 0 || height <= 0) {
                drawnTexts = drawn
                drawnSize = paintedSize
                return
            }
            const stripH = height / 7
            const inset = Theme.dp(2)
            const widest = Math.max(...root.pointCounts)
            const legibleCell = root._cellWidthFor(ctx)
            let legibleRow = 1
            while (root.fontPxFor(legibleRow) > legibleRow)
                ++legibleRow
            const legibleW = Math.ceil(widest * legibleCell) + 2 * Theme.dp(4)
            const legibleH = Math.ceil(7 * (legibleRow + 2 * inset)) + 2 * Theme.dp(4)
            if (Math.abs(root.minimumLegibleWidth - legibleW) >= 1)
                root.minimumLegibleWidth = legibleW
            if (Math.abs(root.minimumLegibleHeight - legibleH) >= 1)
                root.minimumLegibleHeight = legibleH
            for (let r = 0; r < 7; ++r) {
                const top = r * stripH + inset
                const innerH = stripH - 2 * inset
                if (innerH <= 0)
                    continue
                ctx.fillStyle = "rgba(255,255,255,0.025)"
                ctx.fillRect(0, top, width, innerH)

                const count = root.pointCounts[r]
                const cellW = width / count
                const cellH = innerH
                const minSide = Math.min(cellW, cellH)
                const discRadius = Math.max(1.5, 0.42 * minSide)
                const markerRadius = Math.max(1, 0.12 * minSide)
                const cy = top + cellH / 2

                ctx.fillStyle = "rgba(130,180,220,0.55)"
                for (let a = 0; a < count; ++a) {
                    ctx.beginPath()
                    ctx.arc((a + 0.5) * cellW, cy, markerRadius, 0, 2 * Math.PI)
                    ctx.fill()
                }

                const list = root.backend ? root.backend[root.regionKeys[r]] : null
                if (!list || list.length === 0)
                    continue
                const fontPx = root.fontPxFor(minSide)
                // Once a strip: giving a canvas a font looks its families up
                // anew every time, a lookup of the system's fonts.
                const font = "bold " + fontPx + "px " + _numberFont
                let fontGiven = false
                const n = Math.min(count, list.length)
                for (let k = 0; k < n; ++k) {
                    const v = Number(list[k]) || 0
                    if (v <= 0)
                        continue
                    const cx = (k + 0.5) * cellW
                    ctx.fillStyle = root.colorForValue(v, root.kAbsoluteMaxForce)
                    ctx.beginPath()
                    ctx.arc(cx, cy, discRadius, 0, 2 * Math.PI)
                    ctx.fill()
                    ctx.fillStyle = "rgba(255,255,255,1.0)"
                    if (!fontGiven) {
                        ctx.font = font
                        fontGiven = true
                    }
                    ctx.textAlign = "center"
                    ctx.textBaseline = "middle"
                    const text = String(v)
                    ctx.fillText(text, cx, cy)
                    const w = ctx.measureText(text).width
                    drawn.push({ text: text, x: cx - w / 2, y: cy - fontPx / 2, width: w, height: fontPx })
                }
            }
            drawnTexts = drawn
            drawnSize = paintedSize
        }
    }
}
