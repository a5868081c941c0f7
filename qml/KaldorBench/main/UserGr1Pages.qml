import QtQuick
import QtQuick.Layouts
import KaldorBench

// The gripper's pages of the user main window, in a file of its own: a hand's
// window never shows them, and compiles them only if it does.
StackLayout {
    objectName: "gr1PageStack"
    clip: true
    currentIndex: UserMainWindow.currentPageIndex

    Gr1Page {
        objectName: "gr1Page"
        backend: UserMainWindow.gr1Backend
    }

    LogPage {
        objectName: "gr1LogPage"
    }

    OtaPage {
        objectName: "gr1OtaPage"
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

    UserSettingsPage {
        objectName: "gr1SettingsPage"
    }
}
