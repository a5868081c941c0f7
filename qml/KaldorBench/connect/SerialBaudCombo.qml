import QtQuick
import KaldorBench

// Baud box of one serial side (USB or RS485) of a ConnectionBackend. The rows
// stand in the order of the backend's baud table, 460800 first; the box
// writes its row index on every change.
DarkCombo {
    id: box

    property ConnectionBackend backend: null
    property bool rs485: false

    model: ["460800", "115200", "921600"]
    currentIndex: box.backend ? (box.rs485 ? box.backend.rs485BaudIndex : box.backend.usbBaudIndex) : 0
    onCurrentIndexChanged: {
        if (!box.backend)
            return
        if (box.rs485)
            box.backend.rs485BaudIndex = currentIndex
        else
            box.backend.usbBaudIndex = currentIndex
    }
}
