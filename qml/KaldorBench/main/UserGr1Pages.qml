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

    UserOtaPage {
        objectName: "gr1OtaPage"
    }

    UserSettingsPage {
        objectName: "gr1SettingsPage"
    }
}
