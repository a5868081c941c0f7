import QtQuick
import QtTest
import KaldorBench

// The heat-map grid and the two heat-map pages: colours at both ends of the
// scale, which value lands in which cell, and which model each page shows.
Item {
    id: top
    width: 640
    height: 440

    SensorGrid {
        id: grid
        width: 200
        height: 232 // 200 px of cells under the 30 px title
    }

    Component {
        id: displayPage
        PressureDisplayPage { width: 600; height: 400 }
    }
    Component {
        id: fingertipPage
        FingertipPressurePage { width: 600; height: 400 }
    }
    Component {
        id: model
        PressureDisplayBackend {}
    }

    TestCase {
        name: "SensorGrid"
        when: windowShown

        function init() {
            grid.rows = 4
            grid.cols = 4
            grid.pressureData = []
        }

        function hex(c) {
            return String(c).toUpperCase()
        }

        function test_colours_data() {
            return [
                { tag: "0", v: 0, rgb: [13, 71, 161] },
                { tag: "negative", v: -20, rgb: [13, 71, 161] },
                { tag: "25", v: 25, rgb: [66, 165, 245] },
                { tag: "50", v: 50, rgb: [38, 166, 154] },
                { tag: "75", v: 75, rgb: [255, 202, 40] },
                { tag: "100", v: 100, rgb: [211, 47, 47] },
                { tag: "above", v: 4000, rgb: [211, 47, 47] },
                { tag: "10", v: 10, rgb: [34.2, 108.6, 194.6] }
            ]
        }

        function test_colours(data) {
            const c = grid.getColorForValue(data.v)
            fuzzyCompare(c.r * 255, data.rgb[0], 0.01)
            fuzzyCompare(c.g * 255, data.rgb[1], 0.01)
            fuzzyCompare(c.b * 255, data.rgb[2], 0.01)
            compare(c.a, 1)
        }

        function cellTexts(item) {
            const cells = []
            const collect = node => {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    if (child.objectName === "sensorCell")
                        cells.push(child)
                    collect(child)
                }
            }
            collect(item)
            return cells.map(c => c.pressureValue)
        }

        function test_cellsFillRowByRow() {
            const values = []
            for (let i = 0; i < 18; ++i)
                values.push(i)
            grid.pressureData = values
            compare(cellTexts(grid), values.slice(0, 16)) // longer list cut to the grid
            grid.rows = 8
            grid.cols = 2
            grid.pressureData = [7, 8]
            const cells = cellTexts(grid)
            compare(cells.length, 16)
            compare(cells.slice(0, 3), [7, 8, 0]) // 0 and 1 in the top row, the rest 0
        }

        function test_cellPixels() {
            grid.pressureData = [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100]
            // Cells are 50 x 50 below the 32 px header; sample off the number.
            const img = () => grabImage(grid)
            tryVerify(() => {
                const red = img().pixel(150 + 40, 32 + 150 + 40)
                return Math.abs(red.r * 255 - 211) < 2 && Math.abs(red.g * 255 - 47) < 2
            }, 3000)
            const blue = img().pixel(10, 32 + 10)
            verify(Math.abs(blue.r * 255 - 13) < 2 && Math.abs(blue.b * 255 - 161) < 2)
        }

        function test_displayPageShowsTheHostsModel() {
            const host = createTemporaryObject(model, top)
            const page = createTemporaryObject(displayPage, top, { backend: host })
            const palm = []
            for (let i = 0; i < 25; ++i)
                palm.push(i)
            Feeder.setRegions(host, [[1], [], [], [], [], palm, []])
            const palmGrid = findChild(page, "grid_palmData")
            verify(palmGrid)
            compare(palmGrid.rows, 5)
            tryCompare(palmGrid, "pressureData", palm)
            compare(cellTexts(palmGrid)[24], 24)
            compare(findChild(page, "grid_thumbData").pressureData, [1])
        }

        function test_fingertipPageKeepsItsOwnModel() {
            const page = createTemporaryObject(fingertipPage, top)
            const own = page.backend
            verify(own)
            const thumb = []
            for (let i = 0; i < 16; ++i)
                thumb.push(i)
            Feeder.setRegions(own, [thumb])
            const thumbGrid = findChild(page, "grid_thumbData")
            compare(thumbGrid.rows, 8)
            compare(thumbGrid.cols, 2)
            tryCompare(thumbGrid, "pressureData", thumb)
            const cells = cellTexts(thumbGrid)
            compare(cells.slice(0, 2), [0, 1])
            compare(cells.slice(14), [14, 15])

            const other = createTemporaryObject(model, top)
            page.backend = other
            Feeder.setRegions(other, [[99]])
            compare(thumbGrid.pressureData, thumb)
        }

        function test_emptyPagesShowZeros() {
            const page = createTemporaryObject(displayPage, top)
            for (const key of ["thumbData", "pinkyFingerData", "palmData", "backData"])
                verify(cellTexts(findChild(page, "grid_" + key)).every(v => v === 0))
        }
    }
}
