import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// Light drop-down for white panels; its popup widens itself to the widest entry.
// Entries come from devices and files: every text is drawn as plain text.
ComboBox {
    id: control

    property color bgColor: Theme.white
    property color borderColor: Theme.inputBorder
    property color textColor: Theme.panelText
    property color highlightBg: Theme.buttonHover
    property int radius: Math.round(3 * Theme.scaleFactor)
    // Assigned, not bound: measuring writes the metrics' text, which a binding
    // would turn into a loop.
    property real _popupW: 100

    function _updatePopupWidth() {
        var w = control.width
        var m = control.model
        var byLength = m !== undefined && m !== null && typeof m.length === "number"
        var n = byLength ? m.length
              : (m !== undefined && m !== null && typeof m.count === "number") ? control.count : 0
        for (var i = 0; i < n; ++i) {
            var entry = byLength ? m[i] : control.textAt(i)
            popupMetrics.text = entry === undefined || entry === null ? "" : String(entry)
            w = Math.max(w, popupMetrics.advanceWidth + 20)
        }
        _popupW = w
    }

    font.pixelSize: Math.round(12 * Theme.scaleFactor)
    font.family: "Microsoft YaHei"
    implicitHeight: Math.round(24 * Theme.scaleFactor)

    Component.onCompleted: _updatePopupWidth()
    onModelChanged: Qt.callLater(control._updatePopupWidth)
    onWidthChanged: Qt.callLater(control._updatePopupWidth)

    TextMetrics {
        id: popupMetrics
        font: control.font
    }

    background: Rectangle {
        color: control.bgColor
        border.width: 1
        border.color: control.borderColor
        radius: control.radius
    }

    indicator: Canvas {
        id: arrow
        width: Math.round(8 * Theme.scaleFactor)
        height: Math.round(5 * Theme.scaleFactor)
        x: control.width - width - Math.round(4 * Theme.scaleFactor)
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
        leftPadding: 6
        text: control.displayText
        textFormat: Text.PlainText
        color: control.textColor
        font: control.font
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    delegate: ItemDelegate {
        id: row
        width: control._popupW
        height: Math.round(24 * Theme.scaleFactor)
        padding: 0
        topPadding: 0
        bottomPadding: 0
        rightPadding: 0
        leftPadding: Math.round(4 * Theme.scaleFactor)
        hoverEnabled: control.hoverEnabled
        highlighted: control.highlightedIndex === index

        contentItem: Text {
            text: modelData === undefined || modelData === null ? "" : String(modelData)
            textFormat: Text.PlainText
            color: control.textColor
            font: control.font
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideNone
        }

        background: Rectangle {
            color: row.highlighted ? control.highlightBg : control.bgColor
        }
    }

    popup: Popup {
        y: control.height
        width: control._popupW
        implicitHeight: popupList.implicitHeight + Math.round(2 * Theme.scaleFactor)
        padding: Math.round(1 * Theme.scaleFactor)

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
            radius: control.radius
        }
    }
}
