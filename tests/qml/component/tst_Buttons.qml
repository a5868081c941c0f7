import QtQuick
import QtQuick.Layouts
import QtTest
import KaldorBench

Item {
    id: root
    width: 600
    height: 300

    Component {
        id: styledComp
        StyledButton { text: "Run"; hoverEnabled: true }
    }
    Component {
        id: userComp
        UserButton { text: "OK"; hoverEnabled: true }
    }
    Component {
        id: debugWrapperComp
        StyledButton {
            // the debug pages' local wrapper
            normalColor: Theme.white
            hoverColor: Theme.debugBtnHover
            pressedColor: Theme.debugBtnPressed
            borderColor: Theme.debugInputBorder
            radius: Math.round(2 * Theme.scaleFactor)
            font.pixelSize: Math.round(12 * Theme.scaleFactor)
            text: "Read"
        }
    }
    Component {
        id: rowComp
        RowLayout {
            width: 300
            height: 60
            property alias button: b
            property alias centred: c
            UserButton { id: b; text: "Go" }
            UserButton { id: c; text: "Cal"; Layout.alignment: Qt.AlignHCenter }
            Rectangle { implicitWidth: 10; implicitHeight: 60 }
        }
    }

    TestCase {
        name: "Buttons"
        when: windowShown

        function sameColor(actual, expected, what) {
            verify(Qt.colorEqual(actual, expected), what + ": " + actual + " != " + expected)
        }

        function setScale(s) {
            Theme.windowWidth = 1200 * s
            Theme.windowHeight = 800 * s
        }

        function cleanup() {
            setScale(1)
            mouseMove(root, root.width - 1, root.height - 1)
        }

        // ---- StyledButton ----

        function test_styled_fillRule_data() {
            return [
                { tag: "rest", enabled: true, highlight: false, hover: false, press: false, fill: "inputBorder", text: "panelText" },
                { tag: "hover", enabled: true, highlight: false, hover: true, press: false, fill: "buttonHover", text: "panelText" },
                { tag: "pressed under pointer", enabled: true, highlight: false, hover: true, press: true, fill: "buttonPressed", text: "panelText" },
                { tag: "highlight", enabled: true, highlight: true, hover: false, press: false, fill: "highlightColor", text: "panelText" },
                { tag: "highlight hovered", enabled: true, highlight: true, hover: true, press: false, fill: "highlightColor", text: "panelText" },
                { tag: "highlight pressed", enabled: true, highlight: true, hover: true, press: true, fill: "highlightColor", text: "panelText" },
                { tag: "disabled", enabled: false, highlight: false, hover: false, press: false, fill: "disabledBg", text: "disabledText" },
                { tag: "disabled highlight hovered", enabled: false, highlight: true, hover: true, press: true, fill: "disabledBg", text: "disabledText" },
            ]
        }

        function test_styled_fillRule(data) {
            var b = createTemporaryObject(styledComp, root, { enabled: data.enabled, highlight: data.highlight })
            waitForRendering(b)
            if (data.hover) {
                mouseMove(b, b.width / 2, b.height / 2)
                if (data.enabled)
                    tryCompare(b, "hovered", true)
            }
            if (data.press)
                mousePress(b, b.width / 2, b.height / 2)
            if (data.press && data.enabled)
                verify(b.pressed)
            sameColor(b.background.color, Theme[data.fill], "fill")
            sameColor(b.contentItem.color, Theme[data.text], "label")
            sameColor(b.background.border.color, Theme.inputBorder, "border")
            compare(b.background.border.width, 1)
            if (data.press)
                mouseRelease(b, b.width / 2, b.height / 2)
        }

        function test_styled_highlightTextFollowsTextColor() {
            var b = createTemporaryObject(styledComp, root, { highlight: true })
            b.textColor = "#123456"
            sameColor(b.contentItem.color, "#123456", "highlighted label follows textColor")
            b.highlightTextColor = "#abcdef"
            sameColor(b.contentItem.color, "#abcdef", "own highlight label colour")
            b.highlight = false
            sameColor(b.contentItem.color, "#123456", "label after highlight off")
        }

        function test_styled_pressedNotDown() {
            var b = createTemporaryObject(styledComp, root, { checkable: true, checked: true })
            verify(b.down === false || b.checked)
            sameColor(b.background.color, Theme.inputBorder, "a checked button at rest shows the rest fill")
        }

        function test_styled_geometry_data() {
            return [
                { tag: "s=1", s: 1, h: 24, r: 3, f: 12 },
                { tag: "s=1.5", s: 1.5, h: 36, r: 5, f: 18 },
                { tag: "s=0.75", s: 0.75, h: 18, r: 2, f: 9 },
            ]
        }

        function test_styled_geometry(data) {
            setScale(data.s)
            var b = createTemporaryObject(styledComp, root)
            compare(b.implicitHeight, data.h)
            compare(b.radius, data.r)
            compare(b.background.radius, data.r)
            compare(b.font.pixelSize, data.f)
            compare(b.contentItem.font.pixelSize, data.f)
            compare(b.background.border.width, 1)
            compare(b.font.family, "Microsoft YaHei")
            compare(b.font.weight, Theme.weightRegular)
            b.buttonWeight = Theme.weightBold
            compare(b.contentItem.font.weight, Theme.weightBold)
        }

        function test_styled_implicitWidthIsLabelPlusPadding() {
            var b = createTemporaryObject(styledComp, root)
            compare(b.implicitWidth, b.contentItem.implicitWidth + b.leftPadding + b.rightPadding)
        }

        function test_styled_debugWrapper() {
            var b = createTemporaryObject(debugWrapperComp, root)
            compare(b.radius, 2)
            sameColor(b.background.color, Theme.white, "white at rest")
            sameColor(b.background.border.color, Theme.debugInputBorder, "border")
        }

        function test_styled_longLabelNotElided() {
            var b = createTemporaryObject(styledComp, root, { text: "A very long label for a narrow button", width: 40 })
            compare(b.contentItem.elide, Text.ElideNone)
            verify(!b.contentItem.truncated)
            verify(!b.contentItem.clip && !b.clip)
        }

        function test_styled_clicked() {
            var b = createTemporaryObject(styledComp, root)
            var n = 0
            b.clicked.connect(function() { ++n })
            mouseClick(b)
            compare(n, 1)
        }

        // ---- UserButton ----

        function test_user_variants_data() {
            var lighter = function(c) { return Qt.lighter(c, 1.15) }
            var darker = function(c) { return Qt.darker(c, 1.12) }
            return [
                { tag: "primary", v: "primary", fill: Theme.btnPrimaryBg, hover: Theme.btnPrimaryHover, pressed: Theme.btnPrimaryPressed, fg: Theme.textOnBtnPrimary, border: 0 },
                { tag: "secondary", v: "secondary", fill: Theme.btnSecondaryBg, hover: Theme.btnSecondaryHover, pressed: Theme.btnSecondaryPressed, fg: Theme.btnSecondaryText, border: 1 },
                { tag: "danger", v: "danger", fill: Theme.statusError, hover: lighter(Theme.statusError), pressed: darker(Theme.statusError), fg: Theme.white, border: 0 },
                { tag: "success", v: "success", fill: Theme.statusOk, hover: lighter(Theme.statusOk), pressed: darker(Theme.statusOk), fg: Theme.white, border: 0 },
                { tag: "empty", v: "", fill: Theme.btnSecondaryBg, hover: lighter(Theme.btnSecondaryBg), pressed: darker(Theme.btnSecondaryBg), fg: Theme.white, border: 0 },
                { tag: "capitals", v: "Primary", fill: Theme.btnSecondaryBg, hover: lighter(Theme.btnSecondaryBg), pressed: darker(Theme.btnSecondaryBg), fg: Theme.white, border: 0 },
                { tag: "other word", v: "warning", fill: Theme.btnSecondaryBg, hover: lighter(Theme.btnSecondaryBg), pressed: darker(Theme.btnSecondaryBg), fg: Theme.white, border: 0 },
            ]
        }

        function test_user_variants(data) {
            var b = createTemporaryObject(userComp, root, { variant: data.v })
            waitForRendering(b)
            sameColor(b.background.color, data.fill, "rest")
            sameColor(b.contentItem.color, data.fg, "label")
            compare(b.background.border.width, data.border)
            compare(b._bordered, data.border === 1)
            sameColor(b.background.border.color, Theme.btnSecondaryBorder, "border colour")

            mouseMove(b, b.width / 2, b.height / 2)
            tryCompare(b, "hovered", true)
            sameColor(b.background.color, data.hover, "hover")
            sameColor(b.contentItem.color, data.fg, "label while hovered")

            mousePress(b, b.width / 2, b.height / 2)
            verify(b.pressed)
            sameColor(b.background.color, data.pressed, "pressed under the pointer")
            sameColor(b.contentItem.color, data.fg, "label while pressed")
            mouseRelease(b, b.width / 2, b.height / 2)

            b.enabled = false
            sameColor(b.background.color, Theme.elevated, "disabled fill")
            sameColor(b.contentItem.color, Theme.textDisabled, "disabled label")
            compare(b.background.border.width, data.border)
        }

        function test_user_variantChangeAtRunTime() {
            var b = createTemporaryObject(userComp, root)
            compare(b.variant, "secondary")
            compare(b.background.border.width, 1)
            b.variant = "danger"
            sameColor(b.background.color, Theme.statusError, "fill")
            sameColor(b.contentItem.color, Theme.white, "label")
            compare(b.background.border.width, 0)
        }

        function test_user_checkedChangesNothing() {
            var b = createTemporaryObject(userComp, root, { variant: "primary", checkable: true, checked: true })
            sameColor(b.background.color, Theme.btnPrimaryBg, "checked looks like rest")
        }

        function test_user_geometry_data() {
            return [
                { tag: "s=1", s: 1, h: 24, pad: 12, r: 4, f: 11, minW: 56 },
                { tag: "s=1.5", s: 1.5, h: 36, pad: 18, r: 6, f: 17, minW: 84 },
            ]
        }

        function test_user_geometry(data) {
            setScale(data.s)
            var b = createTemporaryObject(userComp, root, { text: "" })
            compare(b.implicitHeight, data.h)
            compare(b.leftPadding, data.pad)
            compare(b.rightPadding, data.pad)
            compare(b.topPadding, 0)
            compare(b.bottomPadding, 0)
            compare(b.radius, data.r)
            compare(b.background.radius, data.r)
            compare(b.font.pixelSize, data.f)
            compare(b.font.weight, Theme.weightMedium)
            compare(b.font.family, Theme.fontFamily)
            compare(b.implicitWidth, data.minW)
            compare(b.background.border.width, 1)
            b.text = "A much longer label than the minimum width allows"
            compare(b.implicitWidth, b.contentItem.implicitWidth + 2 * data.pad)
            verify(b.implicitWidth > data.minW)
        }

        function test_user_narrowedByLayoutElides() {
            var b = createTemporaryObject(userComp, root, { text: "A much longer label than the room", width: 60 })
            compare(b.contentItem.elide, Text.ElideRight)
            waitForRendering(b)
            verify(b.contentItem.truncated)
        }

        function test_user_layoutAlignment() {
            var r = createTemporaryObject(rowComp, root)
            waitForRendering(r)
            compare(r.button.height, 24)
            compare(r.button.y, (60 - 24) / 2)
            compare(r.button.Layout.alignment, Qt.AlignVCenter)
            // an instance's own alignment replaces the component's
            compare(r.centred.Layout.alignment, Qt.AlignHCenter)
            compare(r.centred.height, 24)
        }
    }
}
