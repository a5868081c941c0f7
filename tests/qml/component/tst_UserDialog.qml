import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtTest
import KaldorBench

Item {
    id: root
    width: 800
    height: 600

    // A small sub-panel that declares the dialog, as the pages do.
    Item {
        id: panel
        x: 20
        y: 30
        width: 100
        height: 80
    }

    Component {
        id: dialogComp
        UserDialog {
            width: 300
            title: "连接失败"
            property alias body: bodyText
            Text { id: bodyText; text: "message"; width: parent ? parent.width : 0 }
        }
    }

    TestCase {
        name: "UserDialog"
        when: windowShown

        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var f = find(item.children[i], name)
                if (f)
                    return f
            }
            return null
        }

        function cleanup() {
            Theme.windowWidth = 1200
            Theme.windowHeight = 800
        }

        function openDialog(props) {
            var d = createTemporaryObject(dialogComp, panel, props || {})
            d.open()
            tryCompare(d, "opened", true)
            waitForRendering(d.contentItem)
            return d
        }

        function centred(d) {
            var overlay = d.parent
            return Math.abs(d.x - (overlay.width - d.width) / 2) <= 1
                && Math.abs(d.y - (overlay.height - d.height) / 2) <= 1
        }

        function dragHeader(d, dx, dy) {
            // In window coordinates: the header moves under the pointer.
            var p = find(d.header, "dragHandle").mapToItem(root, 20, 10)
            mousePress(root, p.x, p.y)
            mouseMove(root, p.x + dx / 2, p.y + dy / 2)
            mouseMove(root, p.x + dx, p.y + dy)
            mouseRelease(root, p.x + dx, p.y + dy)
        }

        function test_defaults() {
            var d = openDialog()
            compare(d.okText, "确定")
            compare(d.cancelText, "取消")
            compare(d.okVariant, "primary")
            compare(d.showCancel, true)
            verify(d.modal)
            compare(d.padding, 16)
            compare(d.standardButtons, Dialog.NoButton)
            d.close()
        }

        function test_centredOverWholeWindow() {
            var d = openDialog()
            compare(d.parent, d.T.Overlay.overlay)
            compare(d.parent.width, root.width)
            verify(centred(d), "at " + d.x + "," + d.y)
            d.close()
        }

        function test_dimmed() {
            var d = openDialog()
            var overlay = d.parent
            var dim = null
            for (var i = 0; i < overlay.children.length; ++i) {
                var c = overlay.children[i]
                if (c.color !== undefined && c.width === overlay.width && c.height === overlay.height)
                    dim = c
            }
            verify(dim !== null, "a dimmer over the whole window")
            verify(dim.visible)
            verify(Qt.colorEqual(dim.color, Qt.rgba(0, 0, 0, 0.55)), "dim colour " + dim.color)
            compare(dim.opacity, 1)
            d.close()
        }

        function test_card() {
            var d = openDialog()
            var surface = find(d.background, "dialogSurface")
            verify(Qt.colorEqual(surface.color, Theme.elevated))
            verify(Qt.colorEqual(surface.border.color, Qt.lighter(Theme.borderStrong, 1.4)))
            compare(surface.radius, 10)
            compare(surface.width, d.background.width)
            var outer = find(d.background, "outerShadow")
            compare(outer.y - surface.y, 4)
            compare(outer.x - surface.x, 2)
            compare(outer.x + outer.width - (surface.x + surface.width), 4)
            compare(outer.y + outer.height - (surface.y + surface.height), 8)
            compare(outer.opacity, 0.22)
            var inner = find(d.background, "innerShadow")
            compare(inner.y - surface.y, 2)
            compare(inner.x, surface.x)
            compare(inner.x + inner.width - (surface.x + surface.width), 2)
            compare(inner.y + inner.height - (surface.y + surface.height), 4)
            d.close()
        }

        function test_header() {
            var d = openDialog()
            var title = find(d.header, "titleLabel")
            compare(title.text, "连接失败")
            compare(title.font.pixelSize, 14)
            compare(title.font.weight, Theme.weightBold)
            compare(title.elide, Text.ElideRight)
            verify(find(d.header, "titleDivider").visible)
            compare(d.header.height, title.height + 1)
            d.title = "A title much longer than the header of a three hundred pixel dialog can hold"
            tryVerify(function() { return title.truncated })
            d.close()
        }

        function test_emptyTitleHasNoHandle() {
            var d = openDialog({ title: "" })
            compare(d.header.height, 0)
            verify(!find(d.header, "titleLabel").visible)
            verify(!find(d.header, "titleDivider").visible)
            var x0 = d.x
            var y0 = d.y
            mouseDrag(root, d.x + 10, d.y + 2, 100, 100)
            compare(d.x, x0)
            compare(d.y, y0)
            d.close()
        }

        function test_footerButtons_data() {
            return [
                { tag: "default", props: {}, cancel: true, variant: "primary" },
                { tag: "danger", props: { okVariant: "danger" }, cancel: true, variant: "danger" },
                { tag: "success alone", props: { okVariant: "success", showCancel: false }, cancel: false, variant: "success" },
            ]
        }

        function test_footerButtons(data) {
            var d = openDialog(data.props)
            var ok = find(d.footer, "okButton")
            var cancel = find(d.footer, "cancelButton")
            compare(cancel.visible, data.cancel)
            compare(cancel.variant, "secondary")
            compare(ok.variant, data.variant)
            compare(ok.text, "确定")
            // right-aligned, 16 from the right and 12 from the bottom
            var p = ok.mapToItem(d.footer, 0, 0)
            compare(p.x + ok.width, d.footer.width - 16)
            compare(p.y + ok.height, d.footer.height - 12)
            compare(d.footer.height, ok.height + 24)
            if (data.cancel) {
                var q = cancel.mapToItem(d.footer, 0, 0)
                compare(q.x + cancel.width + 8, p.x)
            }
            d.close()
        }

        function test_acceptAndReject() {
            var d = openDialog()
            var accepted = 0
            var rejected = 0
            d.accepted.connect(function() { ++accepted })
            d.rejected.connect(function() { ++rejected })
            mouseClick(find(d.footer, "okButton"))
            compare(accepted, 1)
            tryCompare(d, "visible", false)
            d.open()
            tryCompare(d, "opened", true)
            mouseClick(find(d.footer, "cancelButton"))
            compare(rejected, 1)
            tryCompare(d, "visible", false)
        }

        function test_dragMovesAndClamps() {
            var d = openDialog()
            var x0 = d.x
            var y0 = d.y
            dragHeader(d, 40, 25)
            compare(d.x, x0 + 40)
            compare(d.y, y0 + 25)
            dragHeader(d, 2000, 2000)
            compare(d.x, d.parent.width - d.width)
            compare(d.y, d.parent.height - d.height)
            dragHeader(d, -3000, -3000)
            compare(d.x, 0)
            compare(d.y, 0)
            d.close()
        }

        function test_largerThanWindowHeldAtZero() {
            var d = openDialog({ width: 1000 })
            dragHeader(d, 50, 10)
            compare(d.x, 0)
            d.close()
        }

        function test_reopenCentresAgain() {
            var d = openDialog()
            dragHeader(d, -100, -60)
            verify(!centred(d))
            d.close()
            tryCompare(d, "visible", false)
            d.open()
            tryCompare(d, "opened", true)
            tryVerify(function() { return centred(d) })
        }

        function test_scaled() {
            Theme.windowWidth = 1800
            Theme.windowHeight = 1200
            var d = openDialog()
            compare(d.padding, 24)
            compare(find(d.header, "titleLabel").font.pixelSize, 21)
            compare(find(d.background, "dialogSurface").radius, 15)
            var ok = find(d.footer, "okButton")
            compare(d.footer.height, ok.height + 36)
            d.close()
        }
    }
}
