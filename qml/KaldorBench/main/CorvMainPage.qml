import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Root page of the engineering role. It owns the role's one ConnectionBackend
// and gives it to every page; CorvMainWindow reads the page backends back
// through the properties below.
ApplicationWindow {
    id: root

    width: 1600
    height: 900
    visible: false
    title: "Kaldor-Bench"
    color: Theme.panelBorder

    ConnectionBackend {
        id: connBackend
    }

    readonly property ConnectionBackend connectionBackend: connBackend
    readonly property MainPageBackend mainPageBackend: mainPage.backend
    readonly property CalibrationBackend calibrationBackend: calibrationPage.backend
    readonly property DebugBackend debugBackend: debugPage.backend

    Component.onCompleted: {
        Theme.designWidth = 1600
        Theme.designHeight = 900
        Theme.windowWidth = root.width
        Theme.windowHeight = root.height
    }
    onWidthChanged: Theme.windowWidth = width
    onHeightChanged: Theme.windowHeight = height

    function navigate(index) {
        CorvMainWindow.currentPageIndex = index
        CorvMainWindow.pageNavigated(index)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Theme.dp(40)
            color: Theme.navBg
            border.width: 1
            border.color: Theme.lightNavBorder

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.dp(8)
                anchors.rightMargin: Theme.dp(8)
                spacing: Theme.dp(6)

                Repeater {
                    model: [qsTr("主界面"), qsTr("标定界面"), qsTr("调试界面")]
                    delegate: StyledButton {
                        required property string modelData
                        required property int index
                        objectName: "navButton" + index
                        text: modelData
                        implicitWidth: Theme.dp(110)
                        highlight: CorvMainWindow.currentPageIndex === index
                        highlightTextColor: Theme.white
                        onClicked: root.navigate(index)
                    }
                }

                Item {
                    Layout.fillWidth: true
                }

                Text {
                    text: "Kaldor-Bench " + AppContext.versionString
                    color: Theme.navText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody()
                }
            }
        }

        StackLayout {
            id: pages
            objectName: "pageStack"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: CorvMainWindow.currentPageIndex

            MainPage {
                id: mainPage
                connectionBackend: connBackend
            }
            CalibrationSdkPage {
                id: calibrationPage
                connectionBackend: connBackend
            }
            SdkDebugPage {
                id: debugPage
                connectionBackend: connBackend
            }
        }
    }

    UserDialog {
        id: messageDialog
        objectName: "messageDialog"
        property alias message: messageText.text
        showCancel: false
        width: Theme.dp(420)

        Text {
            id: messageText
            width: parent ? parent.width : implicitWidth
            wrapMode: Text.WordWrap
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody()
        }
    }

    ToastBar {
        id: toast
    }

    Connections {
        target: CorvMainWindow
        function onShowWarning(title, message) {
            messageDialog.title = title
            messageDialog.message = message
            messageDialog.open()
        }
        function onShowInfo(title, message) {
            messageDialog.title = title
            messageDialog.message = message
            messageDialog.open()
        }
        function onErrorOccurred(source, message) {
            toast.show("[" + source + "] " + message, 4000)
        }
    }
}
