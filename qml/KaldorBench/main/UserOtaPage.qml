import QtQuick
import KaldorBench

// The user window's firmware update page, the hand's and the gripper's, in a
// file of its own: the window loads it the first time it is shown, and
// compiles it then instead of with the window.
OtaPage {
    objectName: "otaPage"
    backend: UserMainWindow.otaBackend
    userStyle: true
    bgColor: Theme.bg
    textColor: Theme.textSecondary
    logBgColor: Theme.elevated
    logBorderColor: Theme.border
    logBorderWidth: 1
    logFocusBorderColor: Theme.accentHover
    logTextColor: Theme.textPrimary
}
