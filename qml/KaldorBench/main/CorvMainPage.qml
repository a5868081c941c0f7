import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQuick.Templates as T
import KaldorBench

// Top-level window of the engineering role: the navigation bar over the four
// pages, the one ConnectionBackend the first three share, and the role's one
// dialog layer. CorvMainWindow reads the pages' models back through the root
// properties below and asks for dialogs through its signals.
ApplicationWindow {
    id: root

    width: 1600
    height: 900
    minimumWidth: 800
    minimumHeight: 600
    visible: true
    title: "Kaldor Bench"
    color: navBg

    ConnectionBackend {
        id: connectionBackendObj
    }

    readonly property ConnectionBackend connectionBackend: connectionBackendObj
    readonly property var mainPageBackend: mainPage.pageBackend
    readonly property var mainAxisBackends: mainPage.axisBackends
    readonly property var mainAxisPlotBackend: mainPage.axisPlotBackend
    readonly property var mainPressureBackend: mainPage.mainPressureBackend
    readonly property var mainResistanceBackend: mainPage.mainResistanceBackend
    readonly property var calibrationBackend: calibrationPage.panelBackend
    readonly property var calibrationAxisBackends: calibrationPage.axisBackends
    readonly property var debugBackend: debugPage.debugBackend
    readonly property var smcBackend: debugPage.smcBackend
    readonly property var swBackend: debugPage.swBackend
    readonly property var cgBackend: debugPage.cgBackend
    readonly property var twBackend: debugPage.twBackend
    readonly property var otaBackend: debugPage.otaBackend
    readonly property var pdwBackend: debugPage.pdwBackend
    readonly property var fpdwBackend: debugPage.fpdwBackend

    readonly property color navBg: Theme.navBg
    readonly property color navText: Theme.navText
    readonly property color navHighlight: Theme.navHighlight
    readonly property color navHover: Theme.navHover

    property string _msgDialogTitle: ""
    property string _msgDialogMessage: ""
    property string _saveFileTag: ""
    property string _openFileTag: ""
    property string _folderDialogTag: ""

    function s(n) { return Math.round(n * Theme.scaleFactor) }

    // A filter of several entries ("Text Files (*.txt);;All Files (*)") as
    // one entry per filter, for the dialogs' filter list.
    function nameFilterList(filter) {
        return filter.split(";;").filter(function (entry) { return entry !== "" })
    }

    // The extension of the first "*.ext" pattern of a filter, else "txt".
    function defaultSuffix(filter) {
        const match = /\*\.(\w+)/.exec(filter)
        return match ? match[1] : "txt"
    }

    function navigate(pageIndex) {
        if (pageIndex === 2 && !CorvMainWindow.debugPageSupported) {
            CorvMainWindow.unsupportedPageClicked(qsTr("调试界面"))
            return
        }
        CorvMainWindow.currentPageIndex = pageIndex
        CorvMainWindow.pageNavigated(pageIndex)
    }

    Component.onCompleted: {
        Theme.designWidth = 1600
        Theme.designHeight = 900
        Theme.windowWidth = root.width
        Theme.windowHeight = root.height
    }
    onWidthChanged: Theme.windowWidth = width
    onHeightChanged: Theme.windowHeight = height

    ColumnLayout {
        anchors.fill: parent
        spacing: 3

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: root.s(35)
            Layout.maximumHeight: root.s(35)
            color: root.navBg

            Row {
                spacing: 0
                Repeater {
                    model: [qsTr("主界面"), qsTr("标定界面"), qsTr("调试界面"), qsTr("多设备测试")]
                    delegate: Button {
                        id: navButton
                        required property string modelData
                        required property int index
                        readonly property bool current: CorvMainWindow.currentPageIndex === index
                        objectName: "navButton" + index
                        // The Chinese labels fit the 90 of the design; a longer
                        // one (the English "Multi-Device Aging Test") widens
                        // its own button rather than run into its neighbour.
                        width: Math.max(root.s(90), Math.ceil(navLabel.implicitWidth) + leftPadding + rightPadding)
                        height: root.s(35)
                        flat: true
                        text: modelData
                        font.family: "Microsoft YaHei"
                        font.pixelSize: root.s(14)
                        contentItem: Text {
                            id: navLabel
                            objectName: "navLabel"
                            text: navButton.text
                            font: navButton.font
                            color: navButton.current ? Theme.white : root.navText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                        }
                        background: Rectangle {
                            color: navButton.current ? root.navHighlight
                                                     : (navButton.hovered ? root.navHover : "transparent")
                        }
                        onClicked: root.navigate(index)
                    }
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
                connectionBackend: connectionBackendObj
            }
            CalibrationSdkPage {
                id: calibrationPage
                connectionBackend: connectionBackendObj
            }
            SdkDebugPage {
                id: debugPage
                connectionBackend: connectionBackendObj
            }
            MultiAgingPage {
                id: multiAgingPage
            }
        }
    }

    Dialog {
        id: messageDialog
        objectName: "messageDialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(400, root.width - 40)
        title: root._msgDialogTitle
        standardButtons: Dialog.Ok

        Text {
            objectName: "messageText"
            width: messageDialog.availableWidth
            text: root._msgDialogMessage
            wrapMode: Text.WordWrap
            font.pixelSize: root.s(13)
            font.family: "Microsoft YaHei"
        }
    }

    Dialog {
        id: textInputDialog
        objectName: "textInputDialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: ""
        standardButtons: Dialog.Ok | Dialog.Cancel
        property alias label: inputLabel.text
        property alias field: inputField

        ColumnLayout {
            spacing: 10
            Text {
                id: inputLabel
                font.pixelSize: root.s(13)
                font.family: "Microsoft YaHei"
            }
            TextField {
                id: inputField
                objectName: "textInputField"
                Layout.minimumWidth: 260
                font.pixelSize: root.s(13)
                font.family: "Microsoft YaHei"
            }
        }
        onAccepted: {
            CorvMainWindow.onTextInputResult(inputField.text)
            inputField.text = ""
        }
        onRejected: inputField.text = ""
    }

    // File dialogs take folders as file URLs and answer with local paths,
    // both converted by the window, so blanks, '%', '#' and non-ASCII names
    // arrive intact. The adapter keeps a typed name as typed where Qt draws
    // the save dialog itself.
    FileDialog {
        id: saveFileDialog
        objectName: "saveFileDialog"
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("保存")
        onAccepted: CorvMainWindow.onFileDialogResult(root._saveFileTag,
                                                      CorvMainWindow.fileUrlToLocalPath(selectedFile))
    }

    SaveDialogAdapter {
        dialog: saveFileDialog
    }

    FileDialog {
        id: openFileDialog
        objectName: "openFileDialog"
        fileMode: FileDialog.OpenFile
        onAccepted: CorvMainWindow.onFileDialogResult(root._openFileTag,
                                                      CorvMainWindow.fileUrlToLocalPath(selectedFile))
    }

    FolderDialog {
        id: folderDialog
        objectName: "folderDialog"
        onAccepted: CorvMainWindow.onFolderDialogResult(root._folderDialogTag,
                                                        CorvMainWindow.fileUrlToLocalPath(selectedFolder))
    }

    ToastBar {
        id: toast
        objectName: "toastBar"
    }

    Connections {
        target: CorvMainWindow
        function onShowWarning(title, message) {
            root._msgDialogTitle = title
            root._msgDialogMessage = message
            messageDialog.open()
        }
        function onShowInfo(title, message) {
            root._msgDialogTitle = title
            root._msgDialogMessage = message
            messageDialog.open()
        }
        function onShowSaveFileDialog(tag, title, filter, folder, defaultFileName) {
            root._saveFileTag = tag
            saveFileDialog.title = title
            saveFileDialog.nameFilters = root.nameFilterList(filter)
            saveFileDialog.defaultSuffix = root.defaultSuffix(filter)
            if (folder !== "")
                saveFileDialog.currentFolder = CorvMainWindow.localPathToFileUrl(folder)
            saveFileDialog.selectedFile = (folder !== "" && defaultFileName !== "")
                    ? CorvMainWindow.localPathToFileUrl(folder + "/" + defaultFileName) : ""
            saveFileDialog.open()
        }
        function onShowOpenFileDialog(tag, title, folder, filter) {
            root._openFileTag = tag
            openFileDialog.title = title
            openFileDialog.nameFilters = root.nameFilterList(filter)
            if (folder !== "")
                openFileDialog.currentFolder = CorvMainWindow.localPathToFileUrl(folder)
            openFileDialog.open()
        }
        function onShowFolderDialog(tag, title, folder) {
            root._folderDialogTag = tag
            folderDialog.title = title
            if (folder !== "")
                folderDialog.currentFolder = CorvMainWindow.localPathToFileUrl(folder)
            folderDialog.open()
        }
        function onShowTextInputDialog(title, label, placeholder) {
            textInputDialog.title = title
            textInputDialog.label = label
            inputField.placeholderText = placeholder
            inputField.text = ""
            textInputDialog.open()
        }
        function onErrorOccurred(source, message) {
            toast.show("[" + source + "] " + message, 4000)
        }
    }
}
