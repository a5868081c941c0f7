import QtQuick
import QtTest
import KaldorBench

// The hand picture with its glows and the downsampled strips: the glow's
// strength, where a glow is painted, and the strips' discs.
Item {
    id: top
    width: 960
    height: 620

    PressureDisplayBackend { id: downsampled }

    PressureHandCanvas {
        id: hand
        width: 929.2
        height: 600
    }

    DownsampledTactileCanvas {
        id: strips
        y: 0
        width: 328   // 320 px of canvas: 20 px per finger point
        height: 358  // 350 px of canvas: 50 px per strip
        visible: false
        backend: downsampled
    }

    TestCase {
        name: "TactilePictures"
        when: windowShown

        function test_glowStrength_data() {
            return [
                { tag: "1", v: 1, halo: 10.51 / 255, core: 100.31 / 255, diffusion: 1.0026 },
                { tag: "100", v: 100, halo: 61 / 255, core: 131 / 255, diffusion: 1.26 },
                { tag: "500", v: 500, halo: 1, core: 1, diffusion: 2.3 },
                { tag: "1000", v: 1000, halo: 1, core: 1, diffusion: 3.6 }
            ]
        }

        function test_glowStrength(data) {
            const g = hand.glowParameters(data.v, 10)
            fuzzyCompare(g.haloAlpha, data.halo, 1e-9)
            fuzzyCompare(g.coreAlpha, data.core, 1e-9)
            fuzzyCompare(g.haloRadius, 10 * data.diffusion, 1e-9)
            compare(g.coreRadius, 5)
        }

        function test_pictureFillsItsItem() {
            const picture = findChild(hand, "handPicture")
            tryCompare(picture, "status", Image.Ready)
            compare(picture.sourceSize.width, 4646)
            compare(picture.sourceSize.height, 2461)
            fuzzyCompare(picture.paintedWidth, 929.2, 0.5)
            fuzzyCompare(picture.paintedWidth / 4646, 0.2, 0.001)
        }

        function test_glowIsGreenAtItsPoint() {
            const picture = findChild(hand, "handPicture")
            tryCompare(picture, "status", Image.Ready)
            const ox = picture.x + (picture.width - picture.paintedWidth) / 2
            const oy = picture.y + (picture.height - picture.paintedHeight) / 2
            // Right thumb point 0 at 97 % / 41 % of the picture; the left hand's thumb is elsewhere.
            const x = ox + 0.97 * picture.paintedWidth
            const y = oy + 0.41 * picture.paintedHeight
            const before = grabImage(hand).pixel(x, y)
            hand.regionValues = [[500], [], [], [], [], [], []]
            tryVerify(() => {
                const c = grabImage(hand).pixel(x, y)
                return c.g > 0.95 && c.r < 0.1 && c.b < 0.1
            }, 3000)
            hand.isRightHand = false
            tryVerify(() => {
                const c = grabImage(hand).pixel(x, y)
                return !(c.g > 0.95 && c.r < 0.1)
            }, 3000)
            hand.isRightHand = true
            hand.regionValues = [[], [], [], [], []]
        }

        function test_stripColours() {
            fuzzyCompare(strips.colorForValue(128, 255).r * 255, 39.70, 0.01)
            fuzzyCompare(strips.colorForValue(128, 255).g * 255, 166.28, 0.01)
            fuzzyCompare(strips.colorForValue(128, 255).b * 255, 153.11, 0.01)
            compare(String(strips.colorForValue(300, 255)), "#d32f2f")
            compare(String(strips.colorForValue(0, 255)), "#0d47a1")
        }

        function test_stripDiscs() {
            hand.visible = false
            strips.visible = true
            const thumb = []
            for (let i = 0; i < 18; ++i)
                thumb.push(i === 15 || i === 16 ? 255 : 0)
            const palm = [0, 0, 0, 0, 0, 0, 0, 0, 1]
            Feeder.setRegions(downsampled, [thumb, [], [], [], [], palm, []])
            // Strip 0: point 15 is the last of 16 (x = 15.5 * 20); point 16 is not drawn.
            const y0 = 4 + 25 + 7
            tryVerify(() => {
                const c = grabImage(strips).pixel(4 + 15.5 * 20, y0)
                return Math.abs(c.r * 255 - 211) < 2 && Math.abs(c.g * 255 - 47) < 2
            }, 3000)
            // Palm strip (row 5): 25 points of 12.8 px; point 8 has the value 1.
            const c = grabImage(strips).pixel(4 + 8.5 * 12.8, 4 + 5 * 50 + 25 + 4)
            verify(Math.abs(c.r * 255 - 14) < 2 && Math.abs(c.b * 255 - 162) < 2, String(c))
            strips.visible = false
            hand.visible = true
        }

        // Strips too narrow for their readings tell the width they need; at
        // that width no reading ("255" on every point) is drawn over another.
        function test_stripReadingsStandClearAtTheLegibleWidth() {
            hand.visible = false
            strips.visible = true
            const counts = [16, 16, 16, 16, 16, 25, 25]
            Feeder.setRegions(downsampled, counts.map(n => new Array(n).fill(255)))
            function overlaps() {
                const t = strips.drawnTexts
                let n = 0
                for (let i = 0; i < t.length; ++i) {
                    for (let j = i + 1; j < t.length; ++j) {
                        const ox = Math.min(t[i].x + t[i].width, t[j].x + t[j].width) - Math.max(t[i].x, t[j].x)
                        const oy = Math.min(t[i].y + t[i].height, t[j].y + t[j].height) - Math.max(t[i].y, t[j].y)
                        if (ox > 1 && oy > 1)
                            ++n
                    }
                }
                return n
            }
            strips.width = 200
            tryVerify(() => strips.drawnTexts.length === 130 && overlaps() > 0, 3000)
            verify(strips.minimumLegibleWidth > 200)
            strips.width = strips.minimumLegibleWidth
            strips.height = Math.max(358, strips.minimumLegibleHeight)
            tryVerify(() => strips.drawnTexts.length === 130 && overlaps() === 0, 3000)
            strips.width = 328
            strips.height = 358
            strips.visible = false
            hand.visible = true
        }
    }
}
