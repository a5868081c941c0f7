import QtQuick
import QtTest
import KaldorBench

// The raw tactile canvas: where each reading lands on the turned hand grid,
// the colour ramp at both ends, the gripper faces and the four-joint rows,
// checked in the layout functions and in the painted pixels.
Item {
    id: top
    width: 520
    height: 380

    // 8 px margins around a 480 x 340 canvas: the hand's name in a strip of
    // its own over a grid of 24 x 17 cells, each 20 wide.
    PressureTactileCanvas {
        id: canvas
        width: 496
        height: 356
    }

    TestCase {
        name: "PressureTactileCanvas"
        when: windowShown

        function init() {
            canvas.isRightHand = true
            canvas.productKind = "k10"
            canvas.gr3TotalPoints = 0
            canvas.km3TotalPoints = 0
            canvas.pressureData = ({})
        }

        function near(c, rgb, tol) {
            return Math.abs(c.r * 255 - rgb[0]) <= tol && Math.abs(c.g * 255 - rgb[1]) <= tol
                && Math.abs(c.b * 255 - rgb[2]) <= tol
        }

        // A pixel inside the disc of a visual cell, below its number.
        function discPixel(row, col) {
            const cellH = (340 - canvas._handHeaderHeight) / 17
            return grabImage(canvas).pixel(8 + (col + 0.5) * 20, 8 + canvas._handHeaderHeight + (row + 0.5) * cellH + 6)
        }

        // Every point of the picture at the widest reading.
        function fullScale(kind) {
            const data = {}
            if (kind === "gr3") {
                for (let k = 0; k < 2; ++k)
                    data[k] = new Array(92).fill(255)
            } else if (kind === "km3") {
                const lengths = [9, 9, 9, 9, 9, 24]
                for (let k = 0; k < 6; ++k)
                    data[k] = new Array(lengths[k]).fill(255)
            } else {
                const layout = canvas.isRightHand ? canvas.rightLayout : canvas.leftLayout
                for (let k = 0; k < layout.length; ++k)
                    data[k] = new Array(layout[k].points.length).fill(255)
            }
            return data
        }

        // The pairs of texts the last paint drew over each other, and the
        // texts drawn out of the canvas.
        function collisions() {
            const t = canvas.drawnTexts
            const out = []
            const w = canvas.width - 16, h = canvas.height - 16
            for (let i = 0; i < t.length; ++i) {
                const a = t[i]
                if (a.x < -1 || a.y < -1 || a.x + a.width > w + 1 || a.y + a.height > h + 1)
                    out.push("\"" + a.text + "\" outside")
                for (let j = i + 1; j < t.length; ++j) {
                    const b = t[j]
                    const ox = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x)
                    const oy = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y)
                    if (ox > 1 && oy > 1)
                        out.push("\"" + a.text + "\" over \"" + b.text + "\"")
                }
            }
            return out
        }

        // A picture too small for its readings tells the size it needs; at
        // that size no reading ("255" everywhere), label or title is drawn
        // over another, nor out of the picture.
        function test_readingsStandClearAtTheLegibleSize_data() {
            return [
                { tag: "right hand", kind: "k10", right: true, texts: 276 },
                { tag: "left hand", kind: "k10", right: false, texts: 276 },
                { tag: "gripper", kind: "gr3", total: 184, texts: 187 },
                { tag: "four-joint hand", kind: "km3", total: 69, texts: 69 }
            ]
        }

        function test_readingsStandClearAtTheLegibleSize(data) {
            canvas.width = 300
            canvas.height = 230
            canvas.productKind = data.kind
            canvas.isRightHand = data.right !== false
            canvas.gr3TotalPoints = data.total || 0
            canvas.km3TotalPoints = data.total || 0
            canvas.pressureData = fullScale(data.kind)
            tryVerify(() => canvas.drawnTexts.length === data.texts && canvas.minimumLegibleWidth > 300, 3000,
                      "drawn " + canvas.drawnTexts.length + ", legible at " + canvas.minimumLegibleWidth)
            verify(collisions().length > 0) // the narrow picture does overlap
            canvas.width = canvas.minimumLegibleWidth
            canvas.height = Math.max(230, canvas.minimumLegibleHeight)
            tryVerify(() => collisions().length === 0, 3000, collisions().slice(0, 5).join("; "))
            compare(canvas.drawnTexts.length, data.texts)
            canvas.width = 496
            canvas.height = 356
        }

        function countPoints(layout) {
            let n = 0
            const seen = {}
            for (const patch of layout) {
                for (const pt of patch.points) {
                    const key = (patch.startRow + pt[0]) + ":" + (patch.startCol + pt[1])
                    verify(!seen[key], "two points share cell " + key)
                    seen[key] = true
                    ++n
                }
            }
            return n
        }

        function test_layoutsHoldEveryPointOnce() {
            compare(countPoints(canvas.leftLayout), 268)
            compare(countPoints(canvas.rightLayout), 268)
            const counts = canvas.leftLayout.map(p => p.points.length)
            compare(counts, [16, 18, 18, 18, 18, 78, 102])
            const starts = canvas.rightLayout.map(p => [p.startRow, p.startCol])
            compare(starts, [[1, 15], [0, 12], [0, 8], [0, 4], [0, 0], [9, 0], [12, 5]])
        }

        function cellOf(data, right) {
            const arr = canvas.fillCanvas(data, right ? canvas.rightLayout : canvas.leftLayout)
            const found = []
            for (let i = 0; i < arr.length; ++i)
                if (arr[i] > 0)
                    found.push([Math.floor(i / 17), i % 17, arr[i]])
            return found
        }

        function test_readingsLandOnTheirCells_data() {
            return [
                { tag: "right thumb 0", region: 0, index: 0, right: true, cell: [8, 15], visual: [1, 8] },
                { tag: "left thumb 0", region: 0, index: 0, right: false, cell: [8, 1], visual: [1, 15] },
                { tag: "right palm 0", region: 5, index: 0, right: true, cell: [22, 3], visual: [13, 23] },
                { tag: "left palm 0", region: 5, index: 0, right: false, cell: [22, 13], visual: [13, 0] },
                { tag: "right back 101", region: 6, index: 101, right: true, cell: [12, 12], visual: [4, 13] },
                { tag: "left pinky 17", region: 4, index: 17, right: false, cell: [0, 15], visual: [15, 23] }
            ]
        }

        function test_readingsLandOnTheirCells(data) {
            const list = []
            for (let i = 0; i < data.index; ++i)
                list.push(0)
            list.push(77)
            const input = {}
            input[data.region] = list
            compare(cellOf(input, data.right), [[data.cell[0], data.cell[1], 77]])
            const v = canvas.rotatedCell(canvas.displayRowFromCanvasRow(data.cell[0]), data.cell[1], data.right)
            compare([v.row, v.col], data.visual)
        }

        function test_listsAreCutToTheLayout() {
            const many = []
            for (let i = 0; i < 30; ++i)
                many.push(i + 1)
            const cells = cellOf({ 0: many, 3: [5] }, true)
            compare(cells.length, 16 + 1) // thumb cut to 16 points, ring has one
        }

        function test_labelColumnsCarryNoPoints() {
            for (const right of [true, false]) {
                const layout = right ? canvas.rightLayout : canvas.leftLayout
                for (const patch of layout)
                    for (const pt of patch.points) {
                        const d = canvas.displayRowFromCanvasRow(patch.startRow + pt[0])
                        const v = canvas.rotatedCell(d, patch.startCol + pt[1], right)
                        verify(v.col !== (right ? 9 : 14))
                    }
            }
        }

        function test_colourRamp_data() {
            return [
                { tag: "0", v: 0, rgb: "rgb(13,71,161)" },
                { tag: "1", v: 1, rgb: "rgb(14,72,162)" },
                { tag: "64", v: 64, rgb: "rgb(66,165,245)" },
                { tag: "128", v: 128, rgb: "rgb(40,166,153)" },
                { tag: "192", v: 192, rgb: "rgb(254,200,40)" },
                { tag: "255", v: 255, rgb: "rgb(211,47,47)" },
                { tag: "4000", v: 4000, rgb: "rgb(211,47,47)" },
                { tag: "-5", v: -5, rgb: "rgb(13,71,161)" }
            ]
        }

        function test_colourRamp(data) {
            compare(canvas.colorForValue(data.v, 255), data.rgb)
        }

        function test_discsArePaintedWhereTheReadingsAre() {
            canvas.pressureData = { 0: [255], 5: [1] }
            // Right thumb 0 at visual (1, 8), full scale red; palm 0 at (13, 23), deep blue.
            tryVerify(() => near(discPixel(1, 8), [211, 47, 47], 2), 3000)
            verify(near(discPixel(13, 23), [14, 72, 162], 2))
            // Nothing on the left hand's cells.
            verify(!near(discPixel(1, 15), [211, 47, 47], 40))

            canvas.isRightHand = false
            tryVerify(() => near(discPixel(1, 15), [211, 47, 47], 2), 3000)
            verify(near(discPixel(13, 0), [14, 72, 162], 2))
            verify(!near(discPixel(1, 8), [211, 47, 47], 40))
        }

        function test_gripperFaces_data() {
            return [
                { tag: "92 points", total: 184, rows: 8, cols: 13, fallback: false },
                { tag: "70 points", total: 140, rows: 8, cols: 10, fallback: false },
                { tag: "generic 104", total: 208, rows: 10, cols: 11, fallback: true },
                { tag: "odd", total: 183, rows: -1 },
                { tag: "none", total: 0, rows: -1 }
            ]
        }

        function test_gripperFaces(data) {
            canvas.productKind = "gr3"
            canvas.gr3TotalPoints = data.total
            const chosen = canvas._gr3SelectLayout()
            if (data.rows < 0) {
                compare(chosen, null)
                return
            }
            compare(chosen.layout.rows, data.rows)
            compare(chosen.layout.cols, data.cols)
            compare(chosen.layout.points.length, data.total / 2)
            compare(chosen.fallback, data.fallback)
        }

        function test_gripperFacePixels() {
            canvas.productKind = "gr3"
            canvas.gr3TotalPoints = 184
            canvas.pressureData = { 0: [300], 1: [300] }
            // Header 20, gutter 10: faces 235 x 320, cells 235/13 x 40.
            const cellW = (480 - 10) / 2 / 13
            const faceAx = 8 + (4 + 0.5) * cellW
            const faceBx = 8 + 235 + 10 + (8 + 0.5) * cellW // face B mirrors column 4 to 8
            const y = 8 + 20 + 0.5 * 40 + 5
            tryVerify(() => near(grabImage(canvas).pixel(faceAx, y), [211, 47, 47], 2), 3000)
            verify(near(grabImage(canvas).pixel(faceBx, y), [211, 47, 47], 2))
            verify(!near(grabImage(canvas).pixel(8 + 235 + 10 + 4.5 * cellW, y), [211, 47, 47], 40))
        }

        function test_km3Rows() {
            canvas.productKind = "km3"
            canvas.pressureData = { 0: [0, 0, 0, 0, 0, 0, 0, 0, 0, 255] }
            // No total yet: only the waiting notice, no disc.
            const img = grabImage(canvas)
            wait(50)
            const m = 4
            const cellW = (480 - 2 * m) / 10
            const x = 8 + m + 9.5 * cellW
            const y = 8 + 340 / 7 / 2 + 6
            verify(!near(grabImage(canvas).pixel(x, y), [211, 47, 47], 40))
            canvas.km3TotalPoints = 10
            tryVerify(() => near(grabImage(canvas).pixel(x, y), [211, 47, 47], 2), 3000)
        }
    }
}
