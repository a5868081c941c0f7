import QtQuick
import QtTest
import KaldorBench

// The resistance test page: without a backend, the cards of a loaded folder
// (titles, series, axes, legend), card replacement on a reload, the folder
// URL's path, and the buttons before, during and after a cancelled run.
Item {
    id: host
    width: 960
    height: 780

    Component {
        id: pageComponent
        ResistanceTestPage {
            width: host.width
            height: host.height
        }
    }
    Component {
        id: backendComponent
        ResistanceTestBackend {}
    }

    TestCase {
        id: tc
        name: "ResistanceTestPage"
        when: windowShown

        function findAll(item, name, out) {
            if (item.objectName === name)
                out.push(item)
            const kids = item.children
            for (let i = 0; i < kids.length; ++i)
                findAll(kids[i], name, out)
            return out
        }
        function find(item, name) {
            const all = findAll(item, name, [])
            return all.length > 0 ? all[0] : null
        }
        function series(card, name) {
            return find(card, "cardChart").series(name)
        }
        function axis(card, which) {
            const chart = find(card, "cardChart")
            const fb = chart.series("fb_pos")
            return which === "x" ? chart.axisX(fb) : chart.axisY(fb)
        }
        function cards(page) {
            const out = []
            for (let i = 0; i < 20; ++i) {
                const c = find(page, "chartCard" + i)
                if (c)
                    out.push(c)
            }
            return out
        }

        function test_withoutBackend() {
            const page = createTemporaryObject(pageComponent, host)
            verify(page)
            compare(find(page, "outputDirLabel").text, "")
            compare(find(page, "progressBar").value, 0)
            compare(cards(page).length, 0)
            verify(!find(page, "startButton").enabled)
            verify(!find(page, "cancelButton").enabled)
            verify(find(page, "loadFolderButton").enabled)
            verify(find(page, "closeButton").enabled)
            // Neither a chosen folder nor closing does anything.
            page.loadFolderUrl(fixture.folderUrl)
            mouseClick(find(page, "closeButton"))
            compare(find(page, "outputDirLabel").text, "")
        }

        function test_loadedFolderCards() {
            const backend = createTemporaryObject(backendComponent, host)
            const page = createTemporaryObject(pageComponent, host, { backend: backend })
            let all = cards(page)
            compare(all.length, 20)
            compare(find(all[0], "cardTitle").text, "关节1 — 慢速")
            compare(find(all[19], "cardTitle").text, "关节10 — 快速")
            const before = all[2]

            // The dialog's URL reaches the backend as the folder's path, with
            // its blank, "%", "#" and Chinese intact.
            page.loadFolderUrl(fixture.folderUrl)
            compare(backend.outputDir, fixture.folder)
            compare(find(page, "outputDirLabel").text, fixture.folder)
            verify(backend.logText.indexOf("检测到 2 个 CSV 文件") >= 0)
            all = cards(page)
            compare(all.length, 20)
            verify(all[2] !== before) // every card is replaced

            const slow = find(all[0], "cardChart")
            compare(series(all[0], "fb_pos").count, 3)
            compare(series(all[0], "cmd_pos").count, 3)
            compare(series(all[0], "fb_pos").at(0).y, 5000)
            compare(series(all[0], "cmd_pos").at(2).y, 2)
            compare(axis(all[0], "x").min, 10)
            compare(axis(all[0], "x").max, 30)
            // Out-of-range positions stay out of view.
            compare(axis(all[0], "y").min, 0)
            compare(axis(all[0], "y").max, 4095)
            verify(slow.legend.visible)
            // Each card's chart is drawn by the painter over it.
            for (const c of all)
                verify(find(c, "cardPainter").active)
            compare(series(all[0], "fb_pos").color, Theme.chartSeriesBlue)
            compare(series(all[0], "cmd_pos").color, Theme.chartSeriesOrange)

            // All samples at one time: the axis runs from t to t + 1.
            compare(axis(all[1], "x").min, 7)
            compare(axis(all[1], "x").max, 8)
            // No data: title, an empty chart, no legend.
            compare(find(all[2], "cardTitle").text, "关节2 — 慢速")
            compare(series(all[2], "fb_pos").count, 0)
            verify(!find(all[2], "cardChart").legend.visible)
        }

        // A complete run has far more samples than a card has pixels: each
        // series holds at most four points per pixel column of the card and
        // still runs from the first sample to the last.
        function test_longSeriesReducedToCardWidth() {
            const backend = createTemporaryObject(backendComponent, host)
            const page = createTemporaryObject(pageComponent, host, { backend: backend })
            backend.loadFolder(fixture.makeRunFolder())
            const card = cards(page)[0]
            const samples = backend.chartPointCount(0)
            const width = find(page, "chartGrid").plotColumns
            verify(samples > 4 * width, "run too short for the check: " + samples)
            for (const name of ["fb_pos", "cmd_pos"]) {
                const s = series(card, name)
                verify(s.count > 0 && s.count <= 4 * width, name + " holds " + s.count)
                compare(s.at(0).x, axis(card, "x").min)
                compare(s.at(s.count - 1).x, axis(card, "x").max)
            }

            // A page made wider gives its charts more pixels: the cards take
            // their series again for the new width.
            compare(card.sampledColumns, width)
            page.width = 2 * host.width
            const wider = find(page, "chartGrid").plotColumns
            verify(wider > width)
            tryCompare(card, "sampledColumns", wider)
            verify(series(card, "fb_pos").count <= 4 * wider)
        }

        // Only with KB_SCREENSHOTS: the page over the curves of a complete
        // simulated run, saved for the documentation.
        function test_screenshot() {
            if (fixture.screenshotDir === "")
                skip("no screenshot asked for")
            const backend = createTemporaryObject(backendComponent, host)
            const page = createTemporaryObject(pageComponent, host, { backend: backend })
            backend.loadFolder(fixture.makeRunFolder())
            compare(cards(page).length, 20)
            wait(500)
            let saved = false
            page.grabToImage(function(result) {
                saved = result.saveToFile(fixture.screenshotDir + "/resistance_test_page.png")
            })
            tryVerify(() => saved, 10000)
        }

        function test_buttonsWhileRunning() {
            const backend = createTemporaryObject(backendComponent, host)
            fixture.giveHand(backend)
            const page = createTemporaryObject(pageComponent, host, { backend: backend })
            mouseClick(find(page, "startButton"))
            verify(backend.running)
            verify(!find(page, "startButton").enabled)
            verify(find(page, "cancelButton").enabled)
            verify(!find(page, "loadFolderButton").enabled)
            verify(!find(page, "closeButton").enabled)
            compare(find(page, "outputDirLabel").text, backend.outputDir)
            tryVerify(function() { return find(page, "logArea").shownText().indexOf("[信息] 输出目录: ") === 0 })

            backend.visible = true
            mouseClick(find(page, "cancelButton"))
            tryCompare(backend, "running", false, 30000)
            compare(find(page, "progressBar").value, 100)
            verify(backend.logText.indexOf("[完成] 线程结束") > 0)
            verify(backend.visible) // cancelling keeps the window open
            verify(find(page, "startButton").enabled)
            verify(!find(page, "cancelButton").enabled)
            verify(find(page, "closeButton").enabled)
            // The log shows its newest line.
            const log = find(page, "logArea")
            tryVerify(function() { return log.shownText() === backend.logText })
            tryVerify(function() { return log.view.atYEnd })
            mouseClick(find(page, "closeButton"))
            verify(!backend.visible)
            fixture.dropHand(backend)
        }
    }
}
