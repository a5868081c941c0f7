import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// Drop-down for dark areas. The model strings are the owner's keys: everything
// a signal or `currentText` passes stays the key; a display name for "AllZero"
// is substituted only where text is drawn or measured. Entries come from
// devices and files, so every text is drawn as plain text, never as markup.
ComboBox {
    id: control

    property int fontPixelSize: Math.round(12 * Theme.scaleFactor)
    property color bgColor: Theme.comboBg
    property color borderColor: Theme.comboBorder
    property color textColor: Theme.comboText
    property color highlightBg: Theme.darkComboHighlight
    property string allZeroDisplayName: ""
    property int minimumPopupWidth: 0
    property bool expandPopupToContent: false
    property bool itemsDeletable: false

    signal itemDeleteRequested(string name)

    function displayTextForValue(value) {
        if (value === "AllZero" && allZeroDisplayName !== "")
            return allZeroDisplayName
        return value
    }

    function popupContentWidth() {
        var widest = 0
        for (var i = 0; i < count; ++i) {
            var text = String(displayTextForValue(textAt(i)))
            var w = popupFontMetrics.advanceWidth(text)
            if (!isFinite(w) || !(w > 0))
                w = text.length * fontPixelSize
            widest = Math.max(widest, w)
        }
        var rowPadding = Math.round(14 * Theme.scaleFactor)
        if (itemsDeletable)
            rowPadding += Math.round(24 * Theme.scaleFactor)
        return Math.ceil(widest) + rowPadding
    }

    function popupWidth() {
        var base = Math.max(width, minimumPopupWidth)
        if (!expandPopupToContent)
            return base
        var content = popupContentWidth()
        return isFinite(content) && content > 0 ? Math.max(base, content) : base
    }

    // The measuring calls hide the model, its texts and the font from a
    // binding; passing them in makes the popup's width follow them.
    function _popupWidthFor(model, count, font) {
        return popupWidth()
    }

    font.pixelSize: fontPixelSize
    font.family: Theme.fontFamily
    topPadding: 0
    bottomPadding: 0
    leftPadding: Math.round(6 * Theme.scaleFactor)
    rightPadding: Math.round(20 * Theme.scaleFactor)
    hoverEnabled: true
    opacity: enabled ? 1.0 : 0.45

    // Built the first time the pointer is on the box: a window holds a dozen
    // boxes whose tips it may never show, and each tip built with its box
    // lays its text out in the window's first frame.
    LazyPopup {
        id: comboToolTip
        owner: control
        component: Component {
            PlainToolTip {
                objectName: "comboToolTip"
                visible: control.hovered && control.displayText !== ""
                delay: 500
                text: control.displayTextForValue(control.displayText)
            }
        }
    }
    onHoveredChanged: if (hovered) comboToolTip.get()

    FontMetrics {
        id: popupFontMetrics
        font: control.font
    }

    background: Rectangle {
        implicitHeight: Math.round(24 * Theme.scaleFactor)
        color: control.bgColor
        border.width: 1
        border.color: control.borderColor
        radius: Math.round(4 * Theme.scaleFactor)
    }

    indicator: Canvas {
        id: arrow
        width: Math.round(10 * Theme.scaleFactor)
        height: Math.round(6 * Theme.scaleFactor)
        x: control.width - width - Math.round(6 * Theme.scaleFactor)
        y: control.topPadding + (control.availableHeight - height) / 2
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.beginPath()
            ctx.moveTo(0, 0)
            ctx.lineTo(width, 0)
            ctx.lineTo(width / 2, height)
            ctx.closePath()
            ctx.fillStyle = control.textColor
            ctx.fill()
        }
        Connections {
            target: control
            function onTextColorChanged() { arrow.requestPaint() }
        }
    }

    contentItem: Text {
        text: control.displayTextForValue(control.displayText)
        textFormat: Text.PlainText
        font: control.font
        color: control.textColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    delegate: ItemDelegate {
        id: row

        readonly property string key: modelData === undefined || modelData === null ? "" : String(modelData)
        readonly property string shownText: String(control.displayTextForValue(key))

        // Closing the popup first lets a dialog opened in reply come out on top.
        // Closing also tears this delegate down, so take what is needed beforehand.
        function requestDelete() {
            var combo = control
            var name = key
            combo.popup.close()
            combo.itemDeleteRequested(name)
        }

        width: ListView.view ? ListView.view.width : control.width
        height: Math.round(28 * Theme.scaleFactor)
        padding: 0
        topPadding: 0
        bottomPadding: 0
        leftPadding: Math.round(6 * Theme.scaleFactor)
        rightPadding: control.itemsDeletable ? Math.round(24 * Theme.scaleFactor) : 0
        hoverEnabled: true
        highlighted: control.highlightedIndex === index

        contentItem: Text {
            id: rowText
            text: row.shownText
            textFormat: Text.PlainText
            color: control.textColor
            font.pixelSize: control.fontPixelSize
            font.family: Theme.fontFamily
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }

        background: Rectangle {
            color: row.highlighted ? control.highlightBg : control.bgColor
        }

        PlainToolTip {
            objectName: "rowToolTip"
            visible: row.hovered && rowText.truncated
            delay: 500
            text: row.shownText
        }

        // A right click anywhere on the row is the delete request; left clicks pass on.
        MouseArea {
            anchors.fill: parent
            enabled: control.itemsDeletable
            acceptedButtons: Qt.RightButton
            onClicked: row.requestDelete()
        }

        Rectangle {
            id: badge
            objectName: "deleteBadge"
            width: Math.round(16 * Theme.scaleFactor)
            height: width
            radius: width / 2
            anchors.right: parent.right
            anchors.rightMargin: Math.round(6 * Theme.scaleFactor)
            anchors.verticalCenter: parent.verticalCenter
            // Hidden by opacity only, so it never vanishes from under the pointer.
            opacity: control.itemsDeletable && (row.hovered || badgeArea.containsMouse) ? 1 : 0
            color: badgeArea.containsMouse ? Theme.statusError : "transparent"

            Text {
                anchors.centerIn: parent
                text: "\u2715"
                textFormat: Text.PlainText
                color: badgeArea.containsMouse ? Theme.white : Theme.textSecondary
                font.pixelSize: Math.round(0.95 * control.fontPixelSize)
                font.weight: Theme.weightBold
            }

            MouseArea {
                id: badgeArea
                anchors.fill: parent
                enabled: control.itemsDeletable
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: row.requestDelete()
            }
        }
    }

    popup: Popup {
        y: control.height
        width: control._popupWidthFor(control.model, control.count, popupFontMetrics.font)
        implicitHeight: popupList.implicitHeight + Math.round(2 * Theme.scaleFactor)
        padding: Math.round(1 * Theme.scaleFactor)
        leftMargin: Math.round(8 * Theme.scaleFactor)
        rightMargin: Math.round(8 * Theme.scaleFactor)

        contentItem: ListView {
            id: popupList
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            ScrollIndicator.vertical: ScrollIndicator {}
        }

        background: Rectangle {
            color: control.bgColor
            border.width: 1
            border.color: control.borderColor
            radius: Math.round(4 * Theme.scaleFactor)
        }
    }
}
