import QtQuick
import KaldorBench

// The hand window's tactile page, in a file of its own: the window loads it
// the first time it is shown, and compiles it then instead of with the window.
PressureMatrixQmlPage {
    objectName: "pressureMatrixPage"
    rawTactileSupported: UserMainWindow.pressureRawTactileSupported
    onPressureTabChanged: function(index) { UserMainWindow.onPressureTabSwitched(index) }
}
