pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// The chart's small tool buttons down its left edge: the drag handle (when
// the chart can be reordered), Y zoom, reset and clear. A button's action
// goes to the chart by name; the handle reports a drag as it goes.
Column {
    id: tools

    property bool draggable: false
    property color textColor: Theme.textSecondary
    // A drag of the handle is under way.
    property bool dragging: false
    property real _grabGlobalY: 0

    // "zoomYIn", "zoomYOut", "reset" or "clear".
    signal toolClicked(string action)
    signal dragStarted()
    // The pointer's offset from where the handle was grabbed, and where it is.
    signal dragMoved(real offset, real globalY)
    signal dragDropped()
    signal dragCanceled()

    spacing: Theme.dp(3)

    Repeater {
        model: [
            { text: "\u2921", tip: qsTranslate("CurveChart", "Drag to reorder"), action: "drag", visible: tools.draggable },
            { text: "Y+", tip: qsTranslate("CurveChart", "Zoom Y in"), action: "zoomYIn" },
            { text: "Y-", tip: qsTranslate("CurveChart", "Zoom Y out"), action: "zoomYOut" },
            { text: "R", tip: qsTranslate("CurveChart", "Reset view"), action: "reset" },
            { text: "X", tip: qsTranslate("CurveChart", "Clear"), action: "clear" }
        ]
        Rectangle {
            id: toolButton
            required property var modelData
            readonly property bool isDrag: modelData.action === "drag"
            objectName: "tool_" + modelData.action
            visible: modelData.visible === undefined || modelData.visible
            width: Theme.dp(22)
            height: Theme.dp(16)
            radius: Theme.dp(2)
            color: (toolMouse.containsMouse || (isDrag && tools.dragging)) ? "#81343b44" : "transparent"
            border.width: 1
            border.color: (toolMouse.containsMouse || (isDrag && tools.dragging)) ? "#56616d" : "transparent"

            Text {
                anchors.centerIn: parent
                text: toolButton.modelData.text
                color: tools.textColor
                font.family: "Consolas"
                font.pixelSize: Theme.dp(9)
                font.weight: Theme.weightMedium
            }
            ToolTip.visible: toolMouse.containsMouse
            ToolTip.delay: 500
            ToolTip.text: toolButton.modelData.tip

            MouseArea {
                id: toolMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: toolButton.isDrag ? Qt.SizeAllCursor : Qt.PointingHandCursor
                onClicked: {
                    if (!toolButton.isDrag)
                        tools.toolClicked(toolButton.modelData.action)
                }
                onPressed: function(mouse) {
                    if (!toolButton.isDrag)
                        return
                    tools.dragging = true
                    tools._grabGlobalY = toolMouse.mapToGlobal(mouse.x, mouse.y).y
                    tools.dragStarted()
                }
                onPositionChanged: function(mouse) {
                    if (!toolButton.isDrag || !tools.dragging)
                        return
                    const globalY = toolMouse.mapToGlobal(mouse.x, mouse.y).y
                    tools.dragMoved(globalY - tools._grabGlobalY, globalY)
                }
                onReleased: {
                    if (!toolButton.isDrag || !tools.dragging)
                        return
                    tools.dragging = false
                    tools.dragDropped()
                }
                onCanceled: {
                    if (!toolButton.isDrag || !tools.dragging)
                        return
                    tools.dragging = false
                    tools.dragCanceled()
                }
            }
        }
    }
}
