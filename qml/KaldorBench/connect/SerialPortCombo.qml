import QtQuick
import KaldorBench

// Port box of one serial side (USB or RS485) of a ConnectionBackend. It shows
// the side's port list and selection and writes back every change of its
// index (then, for a row, that row's text as the port text) and of its edit
// text, so a typed name that is no row of the list reaches the backend as the
// port text while the index keeps its value.
EditablePortCombo {
    id: box

    property ConnectionBackend backend: null
    property bool rs485: false

    model: box.backend ? (box.rs485 ? box.backend.rs485PortNames : box.backend.usbPortNames) : []
    currentIndex: {
        // Re-read after the box resets its index for a new model.
        model
        count
        if (!box.backend)
            return -1
        return box.rs485 ? box.backend.rs485PortIndex : box.backend.usbPortIndex
    }
    onCurrentIndexChanged: {
        if (!box.backend)
            return
        if (box.rs485)
            box.backend.rs485PortIndex = currentIndex
        else
            box.backend.usbPortIndex = currentIndex
        if (currentIndex >= 0 && currentIndex < count) {
            if (box.rs485)
                box.backend.rs485PortText = textAt(currentIndex)
            else
                box.backend.usbPortText = textAt(currentIndex)
        }
    }
    onEditTextChanged: {
        if (!box.backend)
            return
        if (box.rs485)
            box.backend.rs485PortText = editText
        else
            box.backend.usbPortText = editText
    }
}
