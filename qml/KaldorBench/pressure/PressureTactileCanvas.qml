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

    // The size at which every reading stands clear of its neighbours (the
    // widest, "255", included) and of the labels, and the labels of each
    // other, as measured at the last paint; a host smaller than that lets
    // the picture scroll.
    property real minimumLegibleWidth: 0
    property real minimumLegibleHeight: 0
    // What the last paint wrote: {text, x, y, width, height} per text, in
    // the drawing's coordinates.
    readonly property alias drawnTexts: canvas.drawnTexts

    // Air between two readings side by side.
    readonly property int _numberAir: 2
    // The strip above the hand grid that holds the hand's name.
    readonly property int _handHeaderHeight: 20

    readonly property string _labelFont: "'Microsoft YaHei', 'Noto Sans CJK SC', sans-serif"
    // Arial where the system has it; the context refuses a font list whose
    // families are all missing, so a common fallback follows.
    readonly property string _numberFont: "Arial, 'DejaVu Sans', sans-serif"
    // The font the canvas was last given in this paint: giving a canvas a
    // font looks its families up anew every time (a lookup of the system's
    // fonts), which for a font given per disc was most of the window's work.
    property string _fontGiven: ""
    function _setFont(ctx, font) {
        if (font !== _fontGiven) {
            ctx.font = font
            _fontGiven = font
        }
    }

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

    // The font size of a cell's reading, from the cell's shorter side.
    function numberPxFor(minSide) {
        return Math.max(9, Math.min(14, Math.floor(0.55 * minSide)))
    }

    // Draws `text` at (x, y) with the context's font and alignment as set,
    // and lists the rectangle its glyphs take (an outline widens it) in
    // `drawn`, so that what the canvas wrote can be checked for overlaps.
    function _text(ctx, drawn, text, x, y, px, outline) {
        const pad = outline ? ctx.lineWidth / 2 : 0
        const w = ctx.measureText(text).width
        let left = x
        if (ctx.textAlign === "center")
            left = x - w / 2
        else if (ctx.textAlign === "right" || ctx.textAlign === "end")
            left = x - w
        let top = y
        if (ctx.textBaseline === "middle")
            top = y - px / 2
        else if (ctx.textBaseline === "bottom" || ctx.textBaseline === "alphabetic")
            top = y - px
        if (outline)
            ctx.strokeText(text, x, y)
        ctx.fillText(text, x, y)
        drawn.push({ text: text, x: left - pad, y: top - pad, width: w + 2 * pad, height: px + 2 * pad })
    }

    function _disc(ctx, drawn, cx, cy, radius, value, fontPx) {
        ctx.fillStyle = colorForValue(value, kAbsoluteMaxForce)
        ctx.beginPath()
        ctx.arc(cx, cy, radius, 0, 2 * Math.PI)
        ctx.fill()
        ctx.fillStyle = "rgba(255, 255, 255, 1.0)"
        root._setFont(ctx, "bold " + fontPx + "px " + _numberFont)
        ctx.textAlign = "center"
        ctx.textBaseline = "middle"
        _text(ctx, drawn, String(value), cx, cy, fontPx, false)
    }

    // The least cell width at which the widest reading ("255") stands clear
    // of the reading beside it, and of a label `labelHalf` wide either side
    // of the centre of the next cell; its disc is narrower than the cell at
    // any size. The reading is taken in the font a square cell of that width
    // gets, the largest it can have there: the width then does not depend on
    // the picture's height, which a scroll bar's strip changes. `from` is the
    // least width to try.
    function _numberCellWidth(ctx, from, labelHalf) {
        for (let c = Math.max(1, Math.ceil(from)); c < 200; ++c) {
            root._setFont(ctx, "bold " + numberPxFor(c) + "px " + _numberFont)
            const widest = ctx.measureText(String(kAbsoluteMaxForce)).width
            if (widest + _numberAir <= c && labelHalf + widest / 2 + _numberAir <= c)
                return c
        }
        return 200
    }

    // The least cell height at which a reading does not reach into the one
    // above it, taken as for a square cell (see above).
    function _numberCellHeight() {
        for (let h = 1; h < 200; ++h) {
            if (numberPxFor(h) <= h)
                return h
        }
        return 200
    }

    function _setLegibleSize(w, h) {
        if (Math.abs(minimumLegibleWidth - w) >= 1)
            minimumLegibleWidth = w
        if (Math.abs(minimumLegibleHeight - h) >= 1)
            minimumLegibleHeight = h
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

    function drawOneHand(ctx, drawn, rect, canvasData, layout, handIsRight, cellW, cellH) {
        function centerFor(dr, gc) {
            const v = rotatedCell(dr, gc, handIsRight)
            return { x: rect.x + (v.col + 0.5) * cellW, y: rect.y + (v.row + 0.5) * cellH }
        }
        const minSide = Math.min(cellW, cellH)

        ctx.fillStyle = "rgba(255, 255, 255, 0.02)"
        ctx.fillRect(rect.x, rect.y, rect.width, rect.height)
        _gridLines(ctx, rect.x, rect.y, rect.width, rect.height, kDisplayRows, kCols, cellW, cellH)

        // The hand's name in the strip above the grid, clear of its readings.
        ctx.fillStyle = "rgba(236, 239, 241, 1.0)"
        root._setFont(ctx, "bold 16px " + _labelFont)
        ctx.textAlign = "left"
        ctx.textBaseline = "top"
        _text(ctx, drawn, handIsRight ? qsTr("右手") : qsTr("左手"), rect.x + 2, rect.y - _handHeaderHeight + 2, 16, false)

        const labelPx = Math.max(11, Math.min(14, Math.floor(0.65 * cellH)))
        root._setFont(ctx, "bold " + labelPx + "px " + _labelFont)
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
        const labelCell = Math.max((halfThumb + halfPalm + air) / 2, (halfPalm + halfBack + air) / 3)
        // Each label stands in a cell with readings on either side of it.
        let labelHalf = Math.max(halfPalm, halfBack)
        for (const name of fingerNames)
            labelHalf = Math.max(labelHalf, ctx.measureText(name).width / 2)
        labelHalf += ctx.lineWidth / 2
        // The readings need their own room as well: the grid is as wide as
        // the wider of the two needs, and as high as its readings need.
        const legibleCell = _numberCellWidth(ctx, labelCell, labelHalf)
        _setLegibleSize(Math.ceil(kDisplayRows * legibleCell) + 2 * Theme.dp(8),
                        Math.ceil(kCols * _numberCellHeight()) + _handHeaderHeight + 2 * Theme.dp(8))
        root._setFont(ctx, "bold " + labelPx + "px " + _labelFont)
        ctx.lineWidth = 3
        const labels = []
        for (let f = 0; f < 5; ++f)
            labels.push({ text: fingerNames[f], dr: 9, gc: handIsRight ? fingerColRight[f] : kCols - 1 - fingerColRight[f] })
        const sideCol = handIsRight ? 15 : 1
        labels.push({ text: qsTr("手心"), dr: 11, gc: sideCol })
        labels.push({ text: qsTr("手背"), dr: 14, gc: sideCol })
        // A label taller than its cell stays inside the grid (the pinky's
        // lies along its edge); the cells above and below it hold no reading.
        const labelHalfHeight = labelPx / 2 + ctx.lineWidth / 2
        for (const label of labels) {
            const p = centerFor(label.dr, label.gc)
            const y = Math.max(rect.y + labelHalfHeight, Math.min(rect.y + rect.height - labelHalfHeight, p.y))
            ctx.strokeStyle = "rgba(0, 0, 0, 0.85)"
            ctx.fillStyle = "rgba(236, 239, 241, 1.0)"
            _text(ctx, drawn, label.text, p.x, y, labelPx, true)
        }

        const markerRadius = Math.max(1.5, 0.12 * minSide)
        for (const patch of layout) {
            for (const pt of patch.points) {
                const p = centerFor(displayRowFromCanvasRow(patch.startRow + pt[0]), patch.startCol + pt[1])
                _marker(ctx, p.x, p.y, markerRadius)
            }
        }

        const discRadius = 0.42 * minSide
        const numberPx = numberPxFor(minSide)
        for (let r = 0; r < kRows; ++r) {
            for (let c = 0; c < kCols; ++c) {
                const v = canvasData[r * kCols + c]
                if (!(v > 0))
                    continue
                const p = centerFor(displayRowFromCanvasRow(r), c)
                _disc(ctx, drawn, p.x, p.y, discRadius, v, numberPx)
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

    function _centredMessage(ctx, drawn, text, w, h) {
        ctx.fillStyle = "rgba(236, 239, 241, 0.85)"
        const px = Math.max(12, Math.round(14 * Theme.scaleFactor))
        root._setFont(ctx, "bold " + px + "px " + _labelFont)
        ctx.textAlign = "center"
        ctx.textBaseline = "middle"
        _text(ctx, drawn, text, w / 2, h / 2, px, false)
        _setLegibleSize(Math.ceil(ctx.measureText(text).width) + 8 + 2 * Theme.dp(8), 0)
    }

    function drawGr3Face(ctx, drawn, x, y, w, h, face, mirror) {
        if (w <= 0 || h <= 0 || face.rows <= 0 || face.cols <= 0)
            return
        const cellW = w / face.cols
        const cellH = h / face.rows
        const minSide = Math.min(cellW, cellH)
        const discRadius = Math.max(0, 0.42 * minSide)
        const markerRadius = Math.max(1.5, 0.12 * minSide)
        const numberPx = numberPxFor(minSide)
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
        const list = _listOf(root.pressureData, mirror ? 1 : 0)
        if (list) {
            const n = Math.min(face.points.length, list.length)
            for (let i = 0; i < n; ++i) {
                const v = Number(list[i]) || 0
                if (v <= 0)
                    continue
                const p = centre(face.points[i])
                _disc(ctx, drawn, p.x, p.y, discRadius, v, numberPx)
            }
        }
    }

    function drawGr3(ctx, drawn, w, h) {
        if (w <= 0 || h <= 0)
            return
        const chosen = _gr3SelectLayout()
        if (!chosen) {
            _centredMessage(ctx, drawn, root.gr3TotalPoints > 0
                            ? qsTr("未支持的 GR3 传感器配置（共 %1 点）").arg(root.gr3TotalPoints)
                            : qsTr("等待 GR3 触觉数据…"), w, h)
            return
        }
        const s = Theme.scaleFactor
        const headerH = Math.max(18, Math.round(20 * s))
        const gutter = Math.max(6, Math.round(10 * s))
        const faceW = (w - gutter) / 2
        const faceH = h - headerH
        if (faceW <= 0 || faceH <= 0)
            return
        const face = chosen.layout
        drawGr3Face(ctx, drawn, 0, headerH, faceW, faceH, face, false)
        drawGr3Face(ctx, drawn, faceW + gutter, headerH, faceW, faceH, face, true)

        // The header: the title over face A, each face's name at the right
        // end of the strip over it.
        const titlePx = Math.max(12, Math.round(13 * s))
        const facePx = Math.max(11, Math.round(11 * s))
        let title = qsTr("GR3 触觉 (%1 点版本)").arg(chosen.label)
        if (chosen.fallback)
            title += qsTr("  · 几何为示意，实际点位待补")
        ctx.fillStyle = "rgba(236, 239, 241, 1.0)"
        root._setFont(ctx, "bold " + titlePx + "px " + _labelFont)
        ctx.textAlign = "left"
        ctx.textBaseline = "top"
        const titleW = ctx.measureText(title).width
        _text(ctx, drawn, title, 4, 2, titlePx, false)
        ctx.fillStyle = "rgba(236, 239, 241, 0.85)"
        root._setFont(ctx, "bold " + facePx + "px " + _labelFont)
        ctx.textAlign = "right"
        const faceA = qsTr("夹爪面 ") + "A"
        const faceLabelW = ctx.measureText(faceA).width
        _text(ctx, drawn, faceA, faceW - 2, 2, facePx, false)
        _text(ctx, drawn, qsTr("夹爪面 ") + "B", w - 2, 2, facePx, false)

        // Each face as wide as its readings and, over face A, the title
        // and the face's name need; as high as its readings need.
        const cell = _numberCellWidth(ctx, 1, 0)
        const legibleFaceW = Math.max(face.cols * cell, 4 + titleW + 8 + faceLabelW + 2)
        _setLegibleSize(Math.ceil(2 * legibleFaceW + gutter) + 2 * Theme.dp(8),
                        Math.ceil(face.rows * _numberCellHeight()) + headerH + 2 * Theme.dp(8))
    }

    // ---- four-joint hand ----

    function drawKM3(ctx, drawn, w, h) {
        if (w <= 0 || h <= 0)
            return
        if (root.km3TotalPoints <= 0) {
            _centredMessage(ctx, drawn, qsTr("等待 KM3 触觉数据…"), w, h)
            return
        }
        const bandH = h / 7
        const m = Math.round(4 * Theme.scaleFactor)
        let legibleW = 0
        let legibleBandH = 0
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
            const numberPx = numberPxFor(minSide)
            for (let i = 0; i < n; ++i) {
                const v = Number(list[i]) || 0
                if (v <= 0)
                    continue
                const p = centre(i)
                _disc(ctx, drawn, p.x, p.y, discRadius, v, numberPx)
            }
            legibleW = Math.max(legibleW, cols * _numberCellWidth(ctx, 1, 0) + 2 * m)
            legibleBandH = Math.max(legibleBandH, _numberCellHeight() + 2 * m / bandRows)
        }
        _setLegibleSize(Math.ceil(legibleW) + 2 * Theme.dp(8), Math.ceil(7 * legibleBandH) + 2 * Theme.dp(8))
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
        property var drawnTexts: []
        // The size the canvas had at that paint.
        property size drawnSize: Qt.size(0, 0)

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            root._fontGiven = ""
            ctx.clearRect(0, 0, width, height)
            const drawn = []
            // Telling the size it needs can resize the canvas before this
            // paint ends: what it drew is for the size it had at the start.
            const paintedSize = Qt.size(width, height)
            if (width > 0 && height > 0) {
                if (root.productKind === "gr3") {
                    root.drawGr3(ctx, drawn, width, height)
                } else if (root.productKind === "km3") {
                    root.drawKM3(ctx, drawn, width, height)
                } else {
                    const header = root._handHeaderHeight
                    const cellW = width / root.kDisplayRows
                    const cellH = (height - header) / root.kCols
                    const layout = root.isRightHand ? root.rightLayout : root.leftLayout
                    root.drawOneHand(ctx, drawn, { x: 0, y: header, width: width, height: height - header },
                                     root.fillCanvas(root.pressureData, layout), layout, root.isRightHand, cellW,
                                     cellH)
                }
            }
            drawnTexts = drawn
            drawnSize = paintedSize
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
