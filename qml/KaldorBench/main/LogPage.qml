import QtQuick
import KaldorBench

// The user role's system log page.
Rectangle {
    color: Theme.bg

    LogPanel {
        anchors.fill: parent
        anchors.margins: Math.round(8 * Theme.scaleFactor)
    }
}
