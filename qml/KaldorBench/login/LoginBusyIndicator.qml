import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// Beside the login button while a password is checked. A file of its own,
// loaded at the first check: its control type and the style's parts behind
// it then cost the login window's start nothing.
BusyIndicator {
    objectName: "busyIndicator"
    running: LoginBackend.busy
    visible: running
}
