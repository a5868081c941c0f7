import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// The drop-down arrow of the aging panels' small combo boxes: a filled
// downward triangle 7 × 4, 3 from the right edge, centred in the height.
Canvas {
    id: arrow
    required property ComboBox target
    x: target.width - width - Theme.dp(3)
    y: target.topPadding + (target.availableHeight - height) / 2
    width: Theme.dp(7)
    height: Theme.dp(4)
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.moveTo(0, 0)
        ctx.lineTo(width, 0)
        ctx.lineTo(width / 2, height)
        ctx.closePath()
        ctx.fillStyle = "#333333"
        ctx.fill()
    }
}
