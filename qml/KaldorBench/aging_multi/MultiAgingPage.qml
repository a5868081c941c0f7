import QtQuick
import KaldorBench

// Page 3 of the engineering window: the multi-device aging test. Its model is
// the window's MultiAgingBackend singleton.
Rectangle {
    id: page
    objectName: "multiAgingPage"
    color: Theme.panelBorder
}
