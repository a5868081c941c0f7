import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Dialogs
import KaldorBench

// The strip of prepared motions over the control hub: the product's built-in
// presets, the configured actions that the action tester plays in turn, and
// the editable action sequence with its player.
// Every action here is one write or one call of the backend; both embedded
// panels share the backend's state and keep their own tab and typed fields.
// The tabs and their delegates are files of their own: PresetTile,
// ConfiguredActionsTab (ActionEntryRow), SequenceToolbar, SequenceStepsTab
// (SequenceStepCard) and AddStepDialog.
Rectangle {
    id: root

    required property ControlPanelBackend backend
    property int currentTab: 0
    readonly property real s: Theme.scaleFactor

    function actionDisplayName(name) {
        return name === "AllZero" ? qsTr("电机全零") : name
    }
    // Takes the keyboard focus from the panel's text fields, so that a value
    // still being typed is committed before the caller reads the rows.
    function clearTextInputFocus() {
        root.forceActiveFocus()
    }
    function px(v) {
        return Math.round(v * root.s)
    }

    color: Theme.surface
    radius: px(4)
    clip: true

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "tabBar"
            Layout.fillWidth: true
            Layout.leftMargin: root.px(12)
            Layout.rightMargin: root.px(8)
            Layout.topMargin: root.px(4)
            Layout.minimumHeight: root.px(18)
            Layout.preferredHeight: root.px(18)
            Layout.maximumHeight: root.px(18)
            spacing: 0

            Repeater {
                model: [qsTr("预设动作"), qsTr("配置动作"), qsTr("动作序列")]
                delegate: Rectangle {
                    required property int index
                    required property string modelData
                    objectName: "tab" + index
                    Layout.preferredWidth: root.px(60)
                    Layout.preferredHeight: root.px(18)
                    radius: root.px(4)
                    color: root.currentTab === index ? Theme.accent : "transparent"
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        font.pixelSize: root.px(11)
                        font.weight: Theme.weightMedium
                        font.family: Theme.fontFamily
                        color: root.currentTab === index ? Theme.textOnAccent : Theme.textSecondary
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.currentTab = index
                    }
                }
            }
            Item { Layout.fillWidth: true }
        }


        // The toolbar, like the rows below, scrolls sideways where the
        // panel is narrower than it, under a bar that stays in sight. Built
        // the first time the sequence tab is chosen.
        ShownLoader {
            visible: root.currentTab === 2
            shown: visible
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? root.px(38) : 0
            Layout.leftMargin: root.px(12)
            Layout.rightMargin: root.px(8)
            Layout.topMargin: visible ? root.px(8) : 0
            Layout.bottomMargin: visible ? root.px(4) : 0
            sourceComponent: SequenceToolbar {
                backend: root.backend
                panel: root
                onImportRequested: seqImportDialog.openAt()
                onExportRequested: seqExportDialog.openAt()
                onClearRequested: seqClearConfirmDialog.get().open()
            }
        }

        StackLayout {
            objectName: "pageStack"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.currentTab

            // ---- presets ----
            ColumnLayout {
                spacing: root.px(6)
                // A product has up to eighteen presets and the panel shows a few
                // of them: only the tiles in view are made, each as it scrolls in.
                ListView {
                    id: presetArea
                    objectName: "presetArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.margins: root.px(8)
                    clip: true
                    orientation: ListView.Horizontal
                    boundsBehavior: Flickable.StopAtBounds
                    spacing: root.px(12)
                    cacheBuffer: 0
                    model: root.backend ? root.backend.builtinPresetList : []
                    ScrollBar.horizontal: ScrollBar {
                        policy: presetArea.contentWidth > presetArea.width + 0.5 ? ScrollBar.AlwaysOn
                                                                                 : ScrollBar.AlwaysOff
                    }

                    delegate: PresetTile {
                        backend: root.backend
                        panel: root
                    }
                }
            }

            // ---- configured actions ----
            // Built the first time the tab is chosen (once shown: a layout
            // built in a hidden item is not laid out when the item shows).
            ShownLoader {
                shown: visible
                sourceComponent: ConfiguredActionsTab {
                    backend: root.backend
                    panel: root
                }
            }
            // ---- sequence steps ----
            ShownLoader {
                shown: visible
                sourceComponent: SequenceStepsTab {
                    backend: root.backend
                    panel: root
                    onAddStepRequested: addStepDialog.get().open()
                }
            }
        }
    }

    // ---- dialogs of the sequences tab ----

    FileDialog {
        id: seqImportDialog
        objectName: "seqImportDialog"
        title: qsTr("选择动作序列文件")
        fileMode: FileDialog.OpenFile
        nameFilters: ["JsonFile (*.json)"]
        function openAt() {
            if (root.backend)
                currentFolder = root.backend.toFileDialogUrl(root.backend.getSequencesDirectory())
            open()
        }
        onAccepted: if (root.backend) root.backend.seqImportFromFile(FileDialogPaths.toLocalPath(selectedFile))
    }

    FileDialog {
        id: seqExportDialog
        objectName: "seqExportDialog"
        title: qsTr("选择动作序列导出路径")
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("保存")
        nameFilters: ["JsonFile (*.json)"]
        defaultSuffix: "json"
        function openAt() {
            if (root.backend)
                currentFolder = root.backend.toFileDialogUrl(root.backend.getSequencesDirectory())
            open()
        }
        onAccepted: if (root.backend) root.backend.seqExportToFile(FileDialogPaths.toLocalPath(selectedFile))
    }

    // Keeps a typed export name as typed where Qt draws the dialog itself.
    SaveDialogAdapter {
        dialog: seqExportDialog
    }

    LazyPopup {
        id: addStepDialog
        owner: root
        component: Component {
            AddStepDialog {
                backend: root.backend
                panel: root
            }
        }
    }

    LazyPopup {
        id: seqClearConfirmDialog
        owner: root
        component: Component {
            UserDialog {
                id: seqClearConfirmDialogPopup
                objectName: "seqClearConfirmDialog"
                title: qsTr("清除序列")
                width: root.px(280)
                okText: qsTr("清除")
                okVariant: "danger"
                Text {
                    width: seqClearConfirmDialogPopup.availableWidth
                    text: qsTr("确定要清除当前序列的所有步骤吗？")
                    wrapMode: Text.WordWrap
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody()
                    font.family: Theme.fontFamily
                }
                onAccepted: if (root.backend) root.backend.seqClearSteps()
            }
        }
    }
}
