import QtQuick
import QtQuick.Controls
import KaldorBench

ApplicationWindow {
    id: root
    width: 1600
    height: 900
    visible: false
    title: "Kaldor-Bench"
    color: Theme.panelBorder
}
