import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQuick.Window
import KaldorBench

// Top-level window of the user role: navigation, the connection, motor and
// device panels, the page stacks of the hand products and of the gripper, and
// the dialogs and toast through which the window's messages reach the user.
ApplicationWindow {
    id: root
    objectName: "userMainPage"

    width: 1200
    height: 800
    minimumWidth: 800
    minimumHeight: 600
    visible: true
    visibility: Window.Maximized
    color: Theme.bg
    title: "Kaldor-Bench v" + AppContext.versionString

    property bool curveColumnVisible: true
    property bool controlHubVisible: true
    property bool actionConfigVisible: true
    property bool handModelVisible: true
    property string _msgDialogTitle: ""
    property string _msgDialogMessage: ""
    readonly property ConnectionBackend connectionBackend: UserMainWindow.connectionBackend

    readonly property bool gr1Layout: UserMainWindow.isGr1Product
    // The link is open but the hand stopped answering its polls: the joint
    // table and the curves hold what it last answered.
    readonly property bool valuesStale: UserMainWindow.handModelBackend !== null
                                        && UserMainWindow.handModelBackend.connected
                                        && !UserMainWindow.handModelBackend.deviceResponded

    readonly property var navItems: [
        { text: qsTr("主界面"), pageIndex: 0, iconNormal: "qrc:/main/images/new_home/HomePageDark.png",
          iconSelected: "qrc:/main/images/new_home/HomePageBright.png", iconChar: "" },
        { text: qsTr("压力矩阵"), pageIndex: 1, iconNormal: "qrc:/main/images/new_home/pressureDark.png",
          iconSelected: "qrc:/main/images/new_home/pressureBright.png", iconChar: "" },
        { text: qsTr("系统日志"), pageIndex: 2, iconNormal: "qrc:/main/images/new_home/logDark.png",
          iconSelected: "qrc:/main/images/new_home/logBright.png", iconChar: "" },
        { text: qsTr("固件升级"), pageIndex: 3, iconNormal: "qrc:/main/images/new_home/updateDark.png",
          iconSelected: "qrc:/main/images/new_home/updateBright.png", iconChar: "" },
        { text: qsTr("设置"), pageIndex: 4, iconNormal: "", iconSelected: "", iconChar: "\u2699" }
    ]

    readonly property var gr1NavItems: [
        { text: qsTr("控制"), pageIndex: 0, iconNormal: "qrc:/main/images/new_home/jointDark.png",
          iconSelected: "qrc:/main/images/new_home/jointBright.png", iconChar: "" },
        { text: qsTr("系统日志"), pageIndex: 1, iconNormal: "qrc:/main/images/new_home/logDark.png",
          iconSelected: "qrc:/main/images/new_home/logBright.png", iconChar: "" },
        { text: qsTr("固件升级"), pageIndex: 2, iconNormal: "qrc:/main/images/new_home/updateDark.png",
          iconSelected: "qrc:/main/images/new_home/updateBright.png", iconChar: "" },
        { text: qsTr("设置"), pageIndex: 3, iconNormal: "", iconSelected: "", iconChar: "\u2699" }
    ]

    readonly property var areaControls: [
        { controlId: "curve", label: qsTr("曲线"), tip: qsTr("显示或隐藏关节曲线栏") },
        { controlId: "control", label: qsTr("控制"), tip: qsTr("显示或隐藏手部控制栏") },
        { controlId: "action", label: qsTr("动作"), tip: qsTr("显示或隐藏动作配置区") },
        { controlId: "model", label: qsTr("模型"), tip: qsTr("显示或隐藏 3D 手部模型") },
        { controlId: "tactile", label: qsTr("触觉"), tip: qsTr("显示或隐藏触觉区，并启用或停止触觉采集") }
    ]

    function navItemShown(item) {
        const pressureOk = root.gr1Layout || item.pageIndex !== 1 || UserMainWindow.pressurePageSupported
        const gr1Backend = UserMainWindow.gr1Backend
        const firmwareOk = !root.gr1Layout || item.pageIndex !== 2
                           || (gr1Backend !== null && gr1Backend.supportsCalibration)
        return pressureOk && firmwareOk
    }

    function navigateTo(pageIndex) {
        UserMainWindow.currentPageIndex = pageIndex
        UserMainWindow.pageNavigated(pageIndex)
    }

    function areaChecked(controlId) {
        switch (controlId) {
        case "curve": return root.curveColumnVisible
        case "control": return root.controlHubVisible
        case "action": return root.actionConfigVisible
        case "model": return root.handModelVisible
        case "tactile": return UserMainWindow.tactilePollEnabled
        }
        return false
    }

    function setAreaChecked(controlId, checked) {
        switch (controlId) {
        case "curve": root.curveColumnVisible = checked; break
        case "control": root.controlHubVisible = checked; break
        case "action": root.actionConfigVisible = checked; break
        case "model": root.handModelVisible = checked; break
        case "tactile": UserMainWindow.tactilePollEnabled = checked; break
        }
    }

    // A folder as a file URL: a "#" or "%" in its path is encoded, not read
    // as URL syntax.
    function localPathToFileUrl(p) {
        return FileDialogPaths.toFileUrl(String(p))
    }

    function showMessage(title, message) {
        root._msgDialogTitle = title
        root._msgDialogMessage = message
        const dialog = msgDialog.get()
        if (!dialog.opened)
            dialog.open()
    }

    function openFirmwareDialog() {
        otaFirmwareDialog.currentFolder = root.localPathToFileUrl(UserMainWindow.getOtaFirmwareDirectory())
        otaFirmwareDialog.open()
    }

    function openSaveLogDialog() {
        otaSaveLogDialog.currentFolder = root.localPathToFileUrl(UserMainWindow.getOtaSaveLogDirectory())
        otaSaveLogDialog.selectedFile = UserMainWindow.suggestOtaSaveLogFileName()
        otaSaveLogDialog.open()
    }

    Component.onCompleted: {
        Theme.windowWidth = root.width
        Theme.windowHeight = root.height
        pageContent.active = true
    }
    onWidthChanged: Theme.windowWidth = root.width
    onHeightChanged: Theme.windowHeight = root.height

    Connections {
        target: UserMainWindow
        function onShowWarning(title, message) { root.showMessage(title, message) }
        function onShowInfo(title, message) { root.showMessage(title, message) }
        function onErrorOccurred(source, message) { toastBar.show("[" + source + "] " + message) }
    }

    Connections {
        target: UserMainWindow.otaBackend
        function onSelectFirmwareFileRequested() { root.openFirmwareDialog() }
        function onSaveLogFileRequested() { root.openSaveLogDialog() }
    }

    // The content is made once the window has the size it opens at. The
    // window shows itself maximized as it completes; where the platform
    // applies that size at once, every scaled size, font and picture is
    // worked out once, at the final scale, instead of first at the design
    // size and again before the first frame.
    Loader {
        id: pageContent
        objectName: "pageContent"
        anchors.fill: parent
        active: false

        sourceComponent: ColumnLayout {
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                // ---- navigation bar ----
                Rectangle {
                    id: navBar
                    objectName: "navBar"
                    Layout.preferredWidth: Theme.dp(80)
                    Layout.fillHeight: true
                    color: Theme.surface
                    clip: true
                    z: 1

                    Column {
                        anchors.fill: parent
                        spacing: 0

                        Item { width: parent.width; height: Theme.dp(15) }
                        Item {
                            width: parent.width
                            height: Theme.dp(60)
                            Image {
                                anchors.centerIn: parent
                                width: Theme.dp(44)
                                height: Theme.dp(44)
                                sourceSize.width: Theme.dp(44)
                                sourceSize.height: Theme.dp(44)
                                fillMode: Image.PreserveAspectFit
                                source: "qrc:/image/corvane.png"
                            }
                        }
                        Item { width: parent.width; height: Theme.dp(20) }

                        Repeater {
                            id: navRepeater
                            objectName: "navRepeater"
                            model: root.gr1Layout ? root.gr1NavItems : root.navItems

                            delegate: Item {
                                id: navCell
                                objectName: "navCell_" + modelData.pageIndex
                                required property var modelData
                                readonly property bool selected: modelData.pageIndex === UserMainWindow.currentPageIndex
                                readonly property string label: modelData.text

                                width: navBar.width
                                height: visible ? Theme.dp(76) : 0
                                visible: root.navItemShown(modelData)

                                Rectangle {
                                    id: navButton
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: Theme.dp(72)
                                    height: Theme.dp(70)
                                    radius: Theme.dp(8)
                                    color: navMouse.containsMouse ? Theme.elevated : "transparent"

                                    Column {
                                        anchors.centerIn: parent
                                        spacing: Theme.dp(5)

                                        Image {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            width: Theme.dp(28)
                                            height: Theme.dp(28)
                                            sourceSize.width: Theme.dp(28)
                                            sourceSize.height: Theme.dp(28)
                                            fillMode: Image.PreserveAspectFit
                                            visible: navCell.modelData.iconNormal !== ""
                                            source: navCell.selected ? navCell.modelData.iconSelected
                                                                     : navCell.modelData.iconNormal
                                        }
                                        Text {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            visible: navCell.modelData.iconNormal === "" && navCell.modelData.iconChar !== ""
                                            text: navCell.modelData.iconChar
                                            font.pixelSize: Theme.dp(22)
                                            horizontalAlignment: Text.AlignHCenter
                                            color: navCell.selected ? Theme.accent : Theme.textSecondary
                                        }
                                        Text {
                                            width: Theme.dp(72)
                                            text: navCell.modelData.text
                                            font.pixelSize: Theme.dp(11)
                                            font.family: Theme.fontFamily
                                            horizontalAlignment: Text.AlignHCenter
                                            wrapMode: Text.WordWrap
                                            color: navCell.selected ? Theme.accent : Theme.textSecondary
                                        }
                                    }

                                    MouseArea {
                                        id: navMouse
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: root.navigateTo(navCell.modelData.pageIndex)
                                    }
                                }
                            }
                        }
                    }
                }

                // ---- centre column ----
                Rectangle {
                    id: centerPanel
                    objectName: "centerPanel"
                    Layout.preferredWidth: Theme.dp(320)
                    Layout.fillHeight: true
                    color: Theme.bg
                    clip: true
                    visible: root.gr1Layout || UserMainWindow.currentPageIndex === 0
                             || UserMainWindow.currentPageIndex === 3

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: Theme.dp(8)
                        spacing: Theme.dp(8)

                        ConnectionScannerPanel {
                            objectName: "connectionScannerPanel"
                            Layout.fillWidth: true
                            backend: root.connectionBackend
                        }

                        // The device rows take what more they need than their
                        // design height from the motor picture, which scales down.
                        HandMotorPanel {
                            objectName: "handMotorPanel"
                            Layout.fillWidth: true
                            Layout.preferredHeight: Theme.dp(272) - Math.max(0, deviceInfoPanel.implicitHeight - Theme.dp(125))
                        }

                        Rectangle {
                            id: areaControlsRow
                            objectName: "areaControlsRow"
                            Layout.fillWidth: true
                            Layout.preferredHeight: visible ? Theme.dp(22) : 0
                            visible: !root.gr1Layout
                            color: "transparent"
                            border.width: 0

                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: Theme.dp(2)
                                anchors.rightMargin: Theme.dp(2)
                                spacing: Theme.dp(2)

                                Repeater {
                                    model: root.areaControls

                                    delegate: CheckBox {
                                        id: chip
                                        objectName: "areaControlChip"
                                        required property var modelData
                                        property string controlId: modelData.controlId

                                        Layout.fillWidth: true
                                        Layout.preferredWidth: 1
                                        Layout.preferredHeight: Theme.dp(20)
                                        padding: 0
                                        text: modelData.label
                                        checked: root.areaChecked(modelData.controlId)
                                        onToggled: root.setAreaChecked(modelData.controlId, checked)

                                        ToolTip.visible: hovered
                                        ToolTip.text: modelData.tip

                                        indicator: Rectangle {
                                            x: Theme.dp(6)
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: Theme.dp(5)
                                            height: Theme.dp(5)
                                            radius: width / 2
                                            border.width: 1
                                            border.color: chip.checked ? Theme.accent : Theme.textSecondary
                                            color: chip.checked ? Theme.accent : "transparent"
                                        }
                                        contentItem: Text {
                                            leftPadding: Theme.dp(15)
                                            rightPadding: Theme.dp(3)
                                            text: chip.text
                                            font.pixelSize: Theme.dp(9)
                                            font.bold: true
                                            font.family: Theme.fontFamily
                                            horizontalAlignment: Text.AlignHCenter
                                            verticalAlignment: Text.AlignVCenter
                                            elide: Text.ElideRight
                                            color: chip.checked ? Theme.textPrimary : Theme.textSecondary
                                        }
                                        background: Rectangle {
                                            radius: height / 2
                                            border.width: 1
                                            border.color: chip.checked ? Theme.accent : "transparent"
                                            color: chip.checked ? Theme.surface : "transparent"
                                        }
                                    }
                                }
                            }
                        }

                        DeviceInfoPanel {
                            id: deviceInfoPanel
                            objectName: "deviceInfoPanel"
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.max(Theme.dp(125), implicitHeight)
                        }

                        JointStateMatrixPanel {
                            id: jointMatrixPanel
                            objectName: "jointStateMatrixPanel"
                            visible: !root.gr1Layout
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            backend: UserMainWindow.jointMatrixBackend
                            stale: root.valuesStale
                            onParameterClicked: function(cell) {
                                UserMainWindow.currentPageIndex = 0
                                if (homeColumns.item)
                                    homeColumns.item.addCurveChart(cell)
                            }
                        }

                        // Keeps the rows at the top when the matrix is hidden.
                        Item {
                            visible: root.gr1Layout
                            Layout.fillHeight: true
                        }
                    }
                }

                // ---- gripper pages ----
                // Built the first time the gripper's layout is shown: a hand's
                // window never shows them, and they cost its first frame.
                ShownLoader {
                    objectName: "gr1PageLoader"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: root.gr1Layout
                    shown: root.gr1Layout
                    source: "UserGr1Pages.qml"
                }

                // ---- hand pages ----
                StackLayout {
                    id: pageStack
                    objectName: "pageStack"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    visible: !root.gr1Layout
                    currentIndex: UserMainWindow.currentPageIndex

                    Rectangle {
                        objectName: "mainPage"
                        color: Theme.surface

                        Loader {
                            id: homeColumns
                            objectName: "homeColumns"
                            anchors.fill: parent
                            // Set as the content completes, once everything
                            // before it is built; the window has the columns
                            // compiling meanwhile (UserMainWindow::setupEngine).
                            Component.onCompleted: setSource(UserMainWindow.homeColumnsUrl, { page: root })
                        }
                    }

                    // The pages but the first load the first time each is shown.
                    PageLoader {
                        objectName: "pressureMatrixLoader"
                        pageIndex: 1
                        source: "UserPressurePage.qml"
                    }

                    PageLoader {
                        objectName: "logPageLoader"
                        pageIndex: 2
                        source: "UserLogPage.qml"
                    }

                    PageLoader {
                        objectName: "otaPageLoader"
                        pageIndex: 3
                        source: "UserOtaPage.qml"
                    }

                    PageLoader {
                        objectName: "settingsPageLoader"
                        pageIndex: 4
                        source: "UserSettingsPage.qml"
                    }
                }
            }
        }
    }

    // A page of the hand's stack built the first time it is shown (and kept
    // from then on): a window opens on its first page, and the others cost
    // its first frame.
    component PageLoader: ShownLoader {
        property int pageIndex: 0
        shown: UserMainWindow.currentPageIndex === pageIndex
    }


    // ---- overlays ----
    LazyPopup {
        id: msgDialog
        owner: root.contentItem
        component: Component {
            UserDialog {
                id: msgDialogPopup
                objectName: "msgDialog"
                showCancel: false
                title: root._msgDialogTitle
                width: Math.min(Theme.dp(400), root.width - 40)

                Text {
                    objectName: "msgDialogText"
                    width: msgDialogPopup.availableWidth
                    text: root._msgDialogMessage
                    // Messages may carry device or file texts: never interpreted as markup.
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody()
                    font.family: Theme.fontFamily
                }
            }
        }
    }

    FileDialog {
        id: otaFirmwareDialog
        objectName: "otaFirmwareDialog"
        title: qsTr("选择固件文件")
        fileMode: FileDialog.OpenFile
        nameFilters: ["固件文件 (*.bin)"]
        // Names with blanks, '%', '#' or non-ASCII letters arrive intact.
        onAccepted: UserMainWindow.onOtaFirmwareFileSelected(FileDialogPaths.toLocalPath(selectedFile))
    }

    FileDialog {
        id: otaSaveLogDialog
        objectName: "otaSaveLogDialog"
        title: qsTr("保存日志")
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("保存")
        nameFilters: ["文本文件 (*.txt)"]
        onAccepted: UserMainWindow.onOtaSaveLogFileSelected(FileDialogPaths.toLocalPath(selectedFile))
    }

    // Keeps a typed log name as typed where Qt draws the dialog itself.
    SaveDialogAdapter {
        dialog: otaSaveLogDialog
    }

    ToastBar {
        id: toastBar
        objectName: "toastBar"
    }
}
