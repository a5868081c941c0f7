import QtQuick
import KaldorBench

// The downsampled tactile readings as green glows on a picture of the hand:
// every region has a few fixed glow points; a positive value glows, larger
// and brighter the higher it is.
Item {
    id: root

    // Seven value lists in region order (thumb, index, middle, ring, pinky,
    // palm, back); value p of a region belongs to its glow point p.
    property var regionValues: [[], [], [], [], [], [], []]
    property bool isRightHand: true

    // Per region: [rx, ry, bs] = position as a fraction of the painted picture
    // and the base size in pixels of the source picture.
    readonly property var rightHandPoints: [
        [[0.97, 0.41, 30], [0.94, 0.42, 30], [0.96, 0.44, 30]],
        [[0.72, 0.16, 30], [0.72, 0.13, 30], [0.72, 0.10, 30]],
        [[0.66, 0.14, 30], [0.66, 0.11, 30], [0.66, 0.08, 30]],
        [[0.61, 0.14, 30], [0.61, 0.11, 30], [0.61, 0.08, 30]],
        [[0.55, 0.14, 30], [0.55, 0.11, 30], [0.55, 0.08, 30]],
        [[0.72, 0.5, 40], [0.66, 0.5, 40], [0.6, 0.5, 40], [0.72, 0.55, 40], [0.66, 0.55, 40], [0.6, 0.55, 40],
         [0.62, 0.63, 50], [0.62, 0.70, 50], [0.62, 0.77, 50]],
        [[0.37, 0.62, 40], [0.42, 0.62, 40], [0.39, 0.66, 40], [0.37, 0.7, 40], [0.42, 0.7, 40]]
    ]
    readonly property var leftHandPoints: [
        [[0.025, 0.42, 30], [0.05, 0.41, 30], [0.04, 0.44, 30]],
        [[0.28, 0.16, 30], [0.28, 0.13, 30], [0.28, 0.10, 30]],
        [[0.34, 0.14, 30], [0.34, 0.11, 30], [0.34, 0.08, 30]],
        [[0.39, 0.14, 30], [0.39, 0.11, 30], [0.39, 0.08, 30]],
        [[0.45, 0.14, 30], [0.45, 0.11, 30], [0.45, 0.08, 30]],
        [[0.27, 0.5, 40], [0.33, 0.5, 40], [0.39, 0.5, 40], [0.27, 0.55, 40], [0.33, 0.55, 40], [0.39, 0.55, 40],
         [0.37, 0.63, 50], [0.37, 0.70, 50], [0.37, 0.77, 50]],
        [[0.58, 0.62, 40], [0.63, 0.62, 40], [0.6, 0.66, 40], [0.58, 0.7, 40], [0.63, 0.7, 40]]
    ]

    // Halo and core grow brighter up to a value of 500; the halo keeps
    // spreading beyond it.
    function glowParameters(v, b) {
        const diffusion = 1 + (v / 500) * 1.3
        const haloAlpha = Math.min(255, 10 + (v / 500) * 255) / 255
        const coreAlpha = Math.min(1, (100 + (v / 500) * 155) / 255)
        return { haloRadius: b * diffusion, haloAlpha: haloAlpha, coreRadius: b * 0.5, coreAlpha: coreAlpha }
    }

    function drawGreenGlow(ctx, cx, cy, baseSize, value) {
        const g = glowParameters(value, baseSize)
        const halo = ctx.createRadialGradient(cx, cy, 0, cx, cy, g.haloRadius)
        halo.addColorStop(0.0, Qt.rgba(0, 1, 0, g.haloAlpha))
        halo.addColorStop(0.7, Qt.rgba(0, 1, 0, g.haloAlpha / 2))
        halo.addColorStop(1.0, Qt.rgba(0, 1, 0, 0))
        ctx.fillStyle = halo
        ctx.beginPath()
        ctx.arc(cx, cy, g.haloRadius, 0, 2 * Math.PI)
        ctx.fill()

        const core = ctx.createRadialGradient(cx, cy, 0, cx, cy, g.coreRadius)
        core.addColorStop(0.0, Qt.rgba(0, 1, 0, g.coreAlpha))
        core.addColorStop(1.0, Qt.rgba(0, 1, 0, 0))
        ctx.fillStyle = core
        ctx.beginPath()
        ctx.arc(cx, cy, g.coreRadius, 0, 2 * Math.PI)
        ctx.fill()
    }

    Image {
        id: picture
        objectName: "handPicture"
        anchors.centerIn: parent
        source: root.isRightHand ? "qrc:/image/righthand.png" : "qrc:/image/lefthand.png"
        fillMode: Image.PreserveAspectFit
        width: Math.min(root.width, root.height * sourceSize.width / Math.max(1, sourceSize.height))
        height: Math.min(root.height, root.width * sourceSize.height / Math.max(1, sourceSize.width))
        smooth: true
        mipmap: true
        onPaintedWidthChanged: glowCanvas.requestPaint()
    }

    Canvas {
        id: glowCanvas
        objectName: "glowCanvas"
        anchors.fill: parent
        renderStrategy: Canvas.Cooperative

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
            const pw = picture.paintedWidth
            const ph = picture.paintedHeight
            if (pw <= 0 || ph <= 0 || picture.sourceSize.width <= 0)
                return
            const ox = picture.x + (picture.width - pw) / 2
            const oy = picture.y + (picture.height - ph) / 2
            const scale = pw / picture.sourceSize.width
            const points = root.isRightHand ? root.rightHandPoints : root.leftHandPoints
            const values = root.regionValues || []
            for (let r = 0; r < 7 && r < values.length; ++r) {
                const list = values[r]
                if (list === undefined || list === null)
                    continue
                const regionPoints = points[r]
                for (let p = 0; p < regionPoints.length; ++p) {
                    const v = p < list.length ? Number(list[p]) || 0 : 0
                    if (v <= 0)
                        continue
                    const pt = regionPoints[p]
                    root.drawGreenGlow(ctx, ox + pt[0] * pw, oy + pt[1] * ph, pt[2] * scale, v)
                }
            }
        }
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
    }

    onRegionValuesChanged: glowCanvas.requestPaint()
    onIsRightHandChanged: glowCanvas.requestPaint()
}
