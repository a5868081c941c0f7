import QtQuick
import KaldorBench

// The user role's page "系统日志": one log panel over the page.
Item {
    id: root

    Rectangle {
        anchors.fill: parent
        color: Theme.bg

        LogPanel {
            anchors.fill: parent
            anchors.margins: Math.round(8 * Theme.scaleFactor)
        }
    }
}
