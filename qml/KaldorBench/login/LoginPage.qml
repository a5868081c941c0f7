import QtQuick
import QtQuick.Window
import KaldorBench
Window {
    width: 200; height: 100; visible: true
    Probe { id: p }
    Text { text: "v" + p.value + " " + Theme.scaleFactor }
}
