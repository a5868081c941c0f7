import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The home page's three right-hand columns: the joint curves, the control hub
// and the preview column with the action tabs. A file of its own, loaded by
// the page, so that it compiles while the window builds what comes before it.
//
// The curve column and the hub keep their widths and the preview column keeps
// room for its views; a window too narrow for all of them scrolls the row
// sideways under a scroll bar. Drags stay with the panels: only the bar (and a
// horizontal wheel) moves the row.
Flickable {
    id: mainPageFlick

    // The window whose switches show and hide the columns.
    required property UserMainPage page

    // Opens a curve card for a cell of the joint matrix.
    function addCurveChart(cell) {
        jointCurveColumn.addCurveChart(cell)
    }

    objectName: "mainPageFlick"
    clip: true
    interactive: false
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    // From the columns' own widths, never from the row's layout:
    // the row takes its width from here.
    readonly property real columnsWidth: (page.curveColumnVisible ? Theme.dp(320) + Theme.dp(8) : 0)
        + (page.controlHubVisible ? Theme.dp(320) + Theme.dp(8) : 0) + Theme.dp(360)
    contentWidth: Math.max(width, columnsWidth)
    contentHeight: height
    readonly property bool scrolls: contentWidth > width + 0.5
    ScrollBar.horizontal: ScrollBar {
        id: mainPageScrollBar
        objectName: "mainPageScrollBar"
        policy: mainPageFlick.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

RowLayout {
    id: mainPageRow
    width: mainPageFlick.contentWidth
    // The bar gets a strip of its own under the panels.
    height: mainPageFlick.height - (mainPageFlick.scrolls ? mainPageScrollBar.height : 0)
    spacing: Theme.dp(8)

    JointCurveColumn {
        id: jointCurveColumn
        objectName: "jointCurveColumn"
        visible: page.curveColumnVisible
        Layout.fillHeight: true
        Layout.preferredWidth: Theme.dp(320)
        Layout.maximumWidth: Theme.dp(320)
        backend: UserMainWindow.jointCurveBackend
        stale: page.valuesStale
    }

    ControlHubPanel {
        objectName: "controlHubPanel"
        visible: page.controlHubVisible
        Layout.fillHeight: true
        Layout.preferredWidth: Theme.dp(320)
        Layout.maximumWidth: Theme.dp(320)
        backend: UserMainWindow.controlPanelBackend
    }

    ColumnLayout {
        objectName: "previewColumn"
        Layout.fillWidth: true
        Layout.fillHeight: true
        // Room for the preview's views, its tactile picture and the action tabs.
        Layout.minimumWidth: Theme.dp(360)
        Layout.preferredWidth: Theme.dp(360)
        spacing: Theme.dp(8)

        ActionConfigPanel {
            objectName: "actionConfigPanel"
            visible: page.actionConfigVisible
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.dp(150)
            Layout.maximumHeight: Theme.dp(150)
            backend: UserMainWindow.controlPanelBackend
        }

        HandPreviewPanel {
            objectName: "handPreviewPanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            handModel3dVisible: page.handModelVisible
            hmBackend: UserMainWindow.handModelBackend
            rawPressureBackend: UserMainWindow.pressureRawBackend
        }
    }
}
}
