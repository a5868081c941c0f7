import QtQuick
import KaldorBench

// Raw tactile readings as a map of sensor points: a pale marker on every
// point of the layout and, where the reading is positive, a coloured disc
// with the value. Draws the hand grid (turned a quarter, labels upright), the
// two faces of the gripper, or the rows of the four-joint hand.
Item {
    id: root

    property bool isRightHand: true
    // Keys 0..6: thumb, index, middle, ring, pinky, palm, back (gripper: 0 face A, 1 face B).
    property var pressureData: ({})
    property string productKind: "k10"
    property int gr3TotalPoints: 0
    property int km3TotalPoints: 0

    readonly property int kRows: 23
    readonly property int kCols: 17
    readonly property int kDisplayRows: 24
    readonly property int kPatchCount: 7
    // The colour scale is fixed to the sensor's 0-255 g, never taken from the data.
    readonly property int kAbsoluteMaxForce: 255
    readonly property var fingerColRight: [15, 12, 8, 4, 0]
    readonly property var fingerNames: [qsTr("拇指"), qsTr("食指"), qsTr("中指"), qsTr("无名指"), qsTr("小指")]

    readonly property var leftLayout: _buildLeftLayout()
    readonly property var rightLayout: _mirrorLayout(leftLayout)
    readonly property var gr3Layout92: _rowLayout(8, 13, [[0, 4, 8], [1, 1, 11], [2, 0, 12], [3, 0, 12], [4, 0, 12],
                                                          [5, 0, 12], [6, 0, 12], [7, 1, 11]])
    readonly property var gr3Layout70: _rowLayout(8, 10, [[0, 2, 7], [1, 2, 7], [2, 0, 9], [3, 0, 9], [4, 0, 9],
                                                          [5, 0, 9], [6, 0, 9], [7, 1, 8]])

    // The width at which the labels that share the hand grid's first row
    // (the thumb, the palm and the back) stand clear of each other, as measured
    // at the last paint of the hand grid; 0 for the other pictures. A host too
    // narrow for it lets the picture scroll.
    property real minimumLegibleWidth: 0

    readonly property string _labelFont: "'Microsoft YaHei', 'Noto Sans CJK SC', sans-serif"
    // Arial where the system has it; the context refuses a font list whose
    // families are all missing, so a common fallback follows.
    readonly property string _numberFont: "Arial, 'DejaVu Sans', sans-serif"

    // ---- layouts ----

    // A patch from absolute canvas cells: start = the top left of its cells.
    function _patch(cells) {
        let r0 = kRows, c0 = kCols
        for (const cell of cells) {
            r0 = Math.min(r0, cell[0])
            c0 = Math.min(c0, cell[1])
        }
        return { startRow: r0, startCol: c0, points: cells.map(cell => [cell[0] - r0, cell[1] - c0]) }
    }

    // Cells of rows given as [row, first column, last column], in data order.
    function _rowCells(rows) {
        const cells = []
        for (const r of rows) {
            const step = r[2] >= r[1] ? 1 : -1
            for (let c = r[1]; ; c += step) {
                cells.push([r[0], c])
                if (c === r[2])
                    break
            }
        }
        return cells
    }

    function _buildLeftLayout() {
        const patches = []
        const bases = [0, 3, 7, 11, 15]
        const counts = [16, 18, 18, 18, 18]
        for (let f = 0; f < 5; ++f) {
            const cells = []
            for (let i = 0; i < counts[f]; ++i)
                cells.push([8 - Math.floor(i / 2), bases[f] + 1 - (i % 2)])
            patches.push(_patch(cells))
        }
        const palmRows = [[22, 13, 14], [21, 13, 15]]
        for (let r = 20; r >= 14; --r)
            palmRows.push([r, 13, 16])
        palmRows.push([13, 12, 16], [12, 11, 16], [11, 9, 16], [10, 2, 15], [9, 2, 13])
        patches.push(_patch(_rowCells(palmRows)))
        patches.push(_patch(_rowCells([[22, 8, 3], [21, 9, 2], [20, 10, 1], [19, 10, 1], [18, 11, 0], [17, 11, 0],
                                       [16, 11, 0], [15, 10, 1], [14, 10, 1], [13, 9, 2], [12, 7, 4]])))
        return patches
    }

    // The right hand: every point keeps its row and moves to column 16 - c.
    function _mirrorLayout(layout) {
        return layout.map(p => _patch(p.points.map(pt => [p.startRow + pt[0], kCols - 1 - (p.startCol + pt[1])])))
    }

    function _rowLayout(rows, cols, rowPoints) {
        const pts = []
        for (const r of rowPoints)
            for (let c = r[1]; c <= r[2]; ++c)
                pts.push([r[0], c])
        return { rows: rows, cols: cols, points: pts }
    }

    function _genericLayout(n) {
        const cols = Math.max(1, Math.ceil(Math.sqrt(n)))
        const rows = Math.max(1, Math.ceil(n / cols))
        const pts = []
        for (let i = 0; i < n; ++i)
            pts.push([Math.floor(i / cols), i % cols])
        return { rows: rows, cols: cols, points: pts }
    }

    function _listOf(data, key) {
        if (!data)
            return null
        const list = data[key]
        return list === undefined || list === null ? null : list
    }

    // ---- hand grid ----

    function fillCanvas(pressureData, layout) {
        const arr = new Array(kRows * kCols).fill(0)
        for (let k = 0; k < kPatchCount; ++k) {
            const list = _listOf(pressureData, k)
            if (!list)
                continue
            const patch = layout[k]
            const n = Math.min(patch.points.length, list.length)
            for (let j = 0; j < n; ++j) {
                const r = patch.startRow + patch.points[j][0]
                const c = patch.startCol + patch.points[j][1]
                if (r < 0 || r >= kRows || c < 0 || c >= kCols)
                    continue
                arr[r * kCols + c] = Number(list[j]) || 0
            }
        }
        return arr
    }

    // An empty display row between the fingers (rows 0-8) and the palm.
    function displayRowFromCanvasRow(gr) {
        return gr <= 8 ? gr : gr + 1
    }

    // A right hand turns counter-clockwise (fingers on the left), a left hand
    // clockwise (fingers on the right); the thumb stays at the top.
    function rotatedCell(dr, gc, handIsRight) {
        return handIsRight ? { row: kCols - 1 - gc, col: dr } : { row: gc, col: kDisplayRows - 1 - dr }
    }

    function colorForValue(value, maxVal) {
        const ratio = Math.max(0, Math.min(1, value / maxVal))
        const stops = [[13, 71, 161], [66, 165, 245], [38, 166, 154], [255, 202, 40], [211, 47, 47]]
        let i, t
        if (ratio < 0.25) { i = 0; t = ratio / 0.25 }
        else if (ratio < 0.5) { i = 1; t = (ratio - 0.25) / 0.25 }
        else if (ratio < 0.75) { i = 2; t = (ratio - 0.5) / 0.25 }
        else { i = 3; t = (ratio - 0.75) / 0.25 }
        const a = stops[i], b = stops[i + 1]
        const ch = k => Math.floor(a[k] + t * (b[k] - a[k]) + 0.5)
        return "rgb(" + ch(0) + "," + ch(1) + "," + ch(2) + ")"
    }

    function _disc(ctx, cx, cy, radius, value, fontPx) {
        ctx.fillStyle = colorForValue(value, kAbsoluteMaxForce)
        ctx.beginPath()
        ctx.arc(cx, cy, radius, 0, 2 * Math.PI)
        ctx.fill()
        ctx.fillStyle = "rgba(255, 255, 255, 1.0)"
        ctx.font = "bold " + fontPx + "px " + _numberFont
        ctx.textAlign = "center"
        ctx.textBaseline = "middle"
        ctx.fillText(String(value), cx, cy)
    }

    function _marker(ctx, cx, cy, radius) {
        ctx.fillStyle = "rgba(130, 180, 220, 0.65)"
        ctx.beginPath()
        ctx.arc(cx, cy, radius, 0, 2 * Math.PI)
        ctx.fill()
    }

    function _gridLines(ctx, x, y, w, h, cols, rows, cellW, cellH) {
        ctx.strokeStyle = "rgba(255, 255, 255, 0.035)"
        ctx.lineWidth = 0.5
        ctx.beginPath()
        for (let c = 0; c <= cols; ++c) {
            ctx.moveTo(x + c * cellW, y)
            ctx.lineTo(x + c * cellW, y + h)
        }
        for (let r = 0; r <= rows; ++r) {
            ctx.moveTo(x, y + r * cellH)
            ctx.lineTo(x + w, y + r * cellH)
        }
        ctx.stroke()
    }

    function drawOneHand(ctx, rect, canvasData, layout, handIsRight, cellW, cellH) {
        function centerFor(dr, gc) {
            const v = rotatedCell(dr, gc, handIsRight)
            return { x: rect.x + (v.col + 0.5) * cellW, y: rect.y + (v.row + 0.5) * cellH }
        }
        const minSide = Math.min(cellW, cellH)

        ctx.fillStyle = "rgba(255, 255, 255, 0.02)"
        ctx.fillRect(rect.x, rect.y, rect.width, rect.height)
        _gridLines(ctx, rect.x, rect.y, rect.width, rect.height, kDisplayRows, kCols, cellW, cellH)

        ctx.fillStyle = "rgba(236, 239, 241, 1.0)"
        ctx.font = "bold 16px " + _labelFont
        ctx.textAlign = "left"
        ctx.textBaseline = "top"
        ctx.fillText(handIsRight ? qsTr("右手") : qsTr("左手"), rect.x + 2, rect.y + 2)

        const labelPx = Math.max(11, Math.min(14, Math.floor(0.65 * cellH)))
        ctx.font = "bold " + labelPx + "px " + _labelFont
        ctx.textAlign = "center"
        ctx.textBaseline = "middle"
        ctx.lineWidth = 3
        ctx.lineJoin = "round"
        // Thumb, palm and back labels stand 2 and 3 cells apart on one row;
        // each needs half its width plus its outline on either side of its centre.
        const halfThumb = ctx.measureText(fingerNames[0]).width / 2
        const halfPalm = ctx.measureText(qsTr("手心")).width / 2
        const halfBack = ctx.measureText(qsTr("手背")).width / 2
        const air = ctx.lineWidth + 2
        const cellNeeded = Math.max((halfThumb + halfPalm + air) / 2, (halfPalm + halfBack + air) / 3)
        const legible = Math.ceil(kDisplayRows * cellNeeded) + 2 * Theme.dp(8)
        if (Math.abs(minimumLegibleWidth - legible) >= 1)
            minimumLegibleWidth = legible
        const labels = []
        for (let f = 0; f < 5; ++f)
            labels.push({ text: fingerNames[f], dr: 9, gc: handIsRight ? fingerColRight[f] : kCols - 1 - fingerColRight[f] })
        const sideCol = handIsRight ? 15 : 1
        labels.push({ text: qsTr("手心"), dr: 11, gc: sideCol })
        labels.push({ text: qsTr("手背"), dr: 14, gc: sideCol })
        for (const label of labels) {
            const p = centerFor(label.dr, label.gc)
            ctx.strokeStyle = "rgba(0, 0, 0, 0.85)"
            ctx.strokeText(label.text, p.x, p.y)
            ctx.fillStyle = "rgba(236, 239, 241, 1.0)"
            ctx.fillText(label.text, p.x, p.y)
        }

        const markerRadius = Math.max(1.5, 0.12 * minSide)
        for (const patch of layout) {
            for (const pt of patch.points) {
                const p = centerFor(displayRowFromCanvasRow(patch.startRow + pt[0]), patch.startCol + pt[1])
                _marker(ctx, p.x, p.y, markerRadius)
            }
        }

        const discRadius = 0.42 * minSide
        const numberPx = Math.max(9, Math.min(14, Math.floor(0.55 * minSide)))
        for (let r = 0; r < kRows; ++r) {
            for (let c = 0; c < kCols; ++c) {
                const v = canvasData[r * kCols + c]
                if (!(v > 0))
                    continue
                const p = centerFor(displayRowFromCanvasRow(r), c)
                _disc(ctx, p.x, p.y, discRadius, v, numberPx)
            }
        }
    }

    // ---- gripper faces ----

    function _gr3SelectLayout() {
        const total = root.gr3TotalPoints
        if (total <= 0 || total % 2 !== 0)
            return null
        const perFace = total / 2
        if (perFace === 92)
            return { layout: gr3Layout92, label: "92", fallback: false }
        if (perFace === 70)
            return { layout: gr3Layout70, label: "70", fallback: false }
        return { layout: _genericLayout(perFace), label: String(perFace), fallback: true }
    }

    function drawGr3Unsupported(ctx, w, h) {
        ctx.fillStyle = "rgba(236, 239, 241, 0.85)"
        ctx.font = "bold " + Math.max(12, Math.round(14 * Theme.scaleFactor)) + "px " + _labelFont
        ctx.textAlign = "center"
        ctx.textBaseline = "middle"
        const text = root.gr3TotalPoints > 0
            ? qsTr("未支持的 GR3 传感器配置（共 %1 点）").arg(root.gr3TotalPoints)
            : qsTr("等待 GR3 触觉数据…")
        ctx.fillText(text, w / 2, h / 2)
    }

    function drawGr3Face(ctx, x, y, w, h, face, faceLabel, mirror) {
        if (w <= 0 || h <= 0 || face.rows <= 0 || face.cols <= 0)
            return
        const cellW = w / face.cols
        const cellH = h / face.rows
        const minSide = Math.min(cellW, cellH)
        const discRadius = Math.max(0, 0.42 * minSide)
        const markerRadius = Math.max(1.5, 0.12 * minSide)
        const numberPx = Math.max(9, Math.min(14, Math.floor(0.55 * minSide)))
        const centre = pt => {
            const col = mirror ? face.cols - 1 - pt[1] : pt[1]
            return { x: x + (col + 0.5) * cellW, y: y + (pt[0] + 0.5) * cellH }
        }

        ctx.fillStyle = "rgba(255, 255, 255, 0.02)"
        ctx.fillRect(x, y, w, h)
        _gridLines(ctx, x, y, w, h, face.cols, face.rows, cellW, cellH)
        for (const pt of face.points) {
            const p = centre(pt)
            _marker(ctx, p.x, p.y, markerRadius)
        }
        const list = _listOf(root.pressureData, faceLabel === "A" ? 0 : 1)
        if (list) {
            const n = Math.min(face.points.length, list.length)
            for (let i = 0; i < n; ++i) {
                const v = Number(list[i]) || 0
                if (v <= 0)
                    continue
                const p = centre(face.points[i])
                _disc(ctx, p.x, p.y, discRadius, v, numberPx)
            }
        }
        ctx.fillStyle = "rgba(236, 239, 241, 0.85)"
        ctx.font = "bold " + Math.max(11, Math.round(11 * Theme.scaleFactor)) + "px " + _labelFont
        ctx.textAlign = "left"
        ctx.textBaseline = "top"
        ctx.fillText(qsTr("夹爪面 ") + faceLabel, x + 2, y + 2)
    }

    function drawGr3(ctx, w, h) {
        if (w <= 0 || h <= 0)
            return
        const chosen = _gr3SelectLayout()
        if (!chosen) {
            drawGr3Unsupported(ctx, w, h)
            return
        }
        const s = Theme.scaleFactor
        const headerH = Math.max(18, Math.round(20 * s))
        const gutter = Math.max(6, Math.round(10 * s))
        const faceW = (w - gutter) / 2
        const faceH = h - headerH
        if (faceW <= 0 || faceH <= 0)
            return
        drawGr3Face(ctx, 0, headerH, faceW, faceH, chosen.layout, "A", false)
        drawGr3Face(ctx, faceW + gutter, headerH, faceW, faceH, chosen.layout, "B", true)
        ctx.fillStyle = "rgba(236, 239, 241, 1.0)"
        ctx.font = "bold " + Math.max(12, Math.round(13 * s)) + "px " + _labelFont
        ctx.textAlign = "left"
        ctx.textBaseline = "top"
        let header = qsTr("GR3 触觉 (%1 点版本)").arg(chosen.label)
        if (chosen.fallback)
            header += qsTr("  · 几何为示意，实际点位待补")
        ctx.fillText(header, 4, 2)
    }

    // ---- four-joint hand ----

    function drawKM3(ctx, w, h) {
        if (w <= 0 || h <= 0)
            return
        if (root.km3TotalPoints <= 0) {
            ctx.fillStyle = "rgba(236, 239, 241, 0.85)"
            ctx.font = "bold " + Math.max(12, Math.round(14 * Theme.scaleFactor)) + "px " + _labelFont
            ctx.textAlign = "center"
            ctx.textBaseline = "middle"
            ctx.fillText(qsTr("等待 KM3 触觉数据…"), w / 2, h / 2)
            return
        }
        const bandH = h / 7
        const m = Math.round(4 * Theme.scaleFactor)
        for (let k = 0; k < 6; ++k) {
            const list = _listOf(root.pressureData, k)
            if (!list || list.length === 0)
                continue
            const bandRows = k === 5 ? 2 : 1
            const n = list.length
            const cols = Math.ceil(n / bandRows)
            const top = k * bandH
            const innerW = w - 2 * m
            const innerH = bandH * bandRows - 2 * m
            const cellW = innerW / cols
            const cellH = innerH / bandRows
            const minSide = Math.min(cellW, cellH)
            ctx.fillStyle = "rgba(255, 255, 255, 0.02)"
            ctx.fillRect(m, top + m, innerW, innerH)
            _gridLines(ctx, m, top + m, innerW, innerH, cols, bandRows, cellW, cellH)
            const centre = i => ({ x: m + ((i % cols) + 0.5) * cellW, y: top + m + (Math.floor(i / cols) + 0.5) * cellH })
            const markerRadius = Math.max(1.5, 0.12 * minSide)
            for (let i = 0; i < n; ++i) {
                const p = centre(i)
                _marker(ctx, p.x, p.y, markerRadius)
            }
            const discRadius = Math.max(0, 0.42 * minSide)
            const numberPx = Math.max(9, Math.min(14, Math.floor(0.55 * minSide)))
            for (let i = 0; i < n; ++i) {
                const v = Number(list[i]) || 0
                if (v <= 0)
                    continue
                const p = centre(i)
                _disc(ctx, p.x, p.y, discRadius, v, numberPx)
            }
        }
    }

    clip: true

    Rectangle {
        anchors.fill: parent
        radius: Theme.dp(6)
        color: Theme.darkSurfaceSecondary
        border.color: Theme.darkBorder
        border.width: 1
    }

    Canvas {
        id: canvas
        objectName: "tactileCanvas"
        anchors.fill: parent
        anchors.margins: Theme.dp(8)
        renderStrategy: Canvas.Cooperative

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
            if (root.productKind === "gr3" || root.productKind === "km3")
                root.minimumLegibleWidth = 0
            if (root.productKind === "gr3") {
                root.drawGr3(ctx, width, height)
                return
            }
            if (root.productKind === "km3") {
                root.drawKM3(ctx, width, height)
                return
            }
            if (width <= 0 || height <= 0)
                return
            const cellW = width / root.kDisplayRows
            const cellH = height / root.kCols
            const layout = root.isRightHand ? root.rightLayout : root.leftLayout
            root.drawOneHand(ctx, { x: 0, y: 0, width: width, height: height },
                             root.fillCanvas(root.pressureData, layout), layout, root.isRightHand, cellW, cellH)
        }
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
    }

    onPressureDataChanged: canvas.requestPaint()
    onIsRightHandChanged: canvas.requestPaint()
    onProductKindChanged: canvas.requestPaint()
    onGr3TotalPointsChanged: canvas.requestPaint()
    onKm3TotalPointsChanged: canvas.requestPaint()
}
