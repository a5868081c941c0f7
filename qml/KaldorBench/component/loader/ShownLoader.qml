import QtQuick

// A part built the first time `shown` holds and kept from then on: what a
// window does not show when it opens does not cost its first frame, and what
// was typed into it stays when it is hidden again.
Loader {
    property bool shown: false
    active: false
    onShownChanged: if (shown) active = true
    Component.onCompleted: if (shown) active = true
}
