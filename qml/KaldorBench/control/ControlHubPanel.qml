import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Dialogs
import KaldorBench

// The control hub column of the user main page: control mode, send debounce,
// stored actions, the initial position, the action library and one block of
// value rows per joint for the current mode. A view over ControlPanelBackend:
// every value comes from it and every action is one call into it.
Rectangle {
    id: root
    objectName: "controlHubPanel"

    required property ControlPanelBackend backend

    readonly property real s: Theme.scaleFactor
    readonly property int selectedModeId: {
        if (!backend)
            return ControlConfig.Position
        const ids = backend.hubControlModeIds
        const i = backend.currentHubControlModeIndex
        return (ids && i >= 0 && i < ids.length) ? ids[i] : ControlConfig.Position
    }
    readonly property bool hasPosition: selectedModeId !== ControlConfig.Voltage
    readonly property bool hasTorque: selectedModeId === ControlConfig.Torque
                                      || selectedModeId === ControlConfig.PositionTorque
                                      || selectedModeId === ControlConfig.PositionVelocityTorque
    readonly property bool hasVelocity: selectedModeId === ControlConfig.Velocity
                                        || selectedModeId === ControlConfig.PositionVelocityTorque
    readonly property bool hasVoltage: selectedModeId === ControlConfig.Voltage
    readonly property int sliderFeedbackWidth: Math.round(30 * s)

    function clamp(value, minValue, maxValue) {
        const v = Math.round(value)
        return Math.max(minValue, Math.min(v, maxValue))
    }
    function valueAt(list, index, fallback) {
        return (list && index >= 0 && index < list.length) ? list[index] : fallback
    }
    function sendValue(paramId, jointIndex, value, commit) {
        if (!backend)
            return
        backend.hubSetValue(selectedModeId, paramId, jointIndex, Math.round(value), commit)
    }
    function modeRequires(paramId) {
        switch (paramId) {
        case "position": return hasPosition
        case "torque": return hasTorque
        case "velocity": return hasVelocity
        case "voltage": return hasVoltage
        default: return false
        }
    }
    function actionDisplayName(name) {
        return name === "AllZero" ? qsTr("电机全零") : name
    }
    // A click that calls the backend first takes the focus from the text
    // fields, so that a value still being typed is committed.
    function takeFocus() {
        root.forceActiveFocus()
    }

    color: Theme.surface
    clip: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Math.round(8 * root.s)
        spacing: Math.round(1 * root.s)

        RowLayout {
            Layout.fillWidth: true
            spacing: Math.round(8 * root.s)
            Text {
                text: qsTr("控制模式")
                color: Theme.textSecondary
                font.pixelSize: Math.round(10 * root.s)
                font.family: Theme.fontFamily
            }
            DarkCombo {
                id: modeCombo
                objectName: "hubModeCombo"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.round(16 * root.s)
                font.pixelSize: Math.round(10 * root.s)
                font.family: Theme.fontFamily
                model: root.backend ? root.backend.hubControlModeOptions : []
                currentIndex: root.backend ? root.backend.currentHubControlModeIndex : 0
                onActivated: index => {
                    root.takeFocus()
                    if (root.backend)
                        root.backend.currentHubControlModeIndex = index
                }
            }
        }

        Item { Layout.fillWidth: true; Layout.preferredHeight: 1 }

        // The debounce and action row. When a longer translation leaves the
        // action combo too little room for a name, the combo and "执行" move
        // to a second line, the combo under the label and the field.
        GridLayout {
            id: debounceRow
            objectName: "debounceRow"
            Layout.fillWidth: true
            columnSpacing: Math.round(4 * root.s)
            rowSpacing: Math.round(4 * root.s)
            readonly property real oneLineFixedWidth: debounceLabel.Layout.preferredWidth
                + debounceInput.Layout.preferredWidth + debounceConfirmButton.implicitWidth
                + Math.round(6 * root.s) + executeButton.implicitWidth + 5 * columnSpacing
            // Judged on the width the row is given, not on its own (which follows the choice).
            readonly property bool oneLine: parent.width - oneLineFixedWidth >= Math.round(64 * root.s)
            // Two lines: label, field, "确认" and a filler; then the combo across the
            // first three columns and "执行".
            columns: oneLine ? 6 : 4
            Text {
                id: debounceLabel
                objectName: "debounceLabel"
                text: qsTr("防抖(ms)")
                color: Theme.textSecondary
                font.pixelSize: Math.round(10 * root.s)
                font.family: Theme.fontFamily
                // At least its design width, wider for a longer translation:
                // the action combo beside it gives the room.
                Layout.preferredWidth: Math.max(Math.round(45 * root.s), Math.ceil(implicitWidth))
                Layout.alignment: Qt.AlignVCenter
                elide: Text.ElideRight
            }
            StyledTextField {
                id: debounceInput
                objectName: "debounceInput"
                Layout.preferredWidth: Math.round(45 * root.s)
                Layout.preferredHeight: Math.round(24 * root.s)
                font.pixelSize: Math.round(10 * root.s)
                font.family: Theme.fontFamily
                color: Theme.textPrimary
                bgColor: Theme.elevated
                borderColor: Theme.border
                horizontalAlignment: TextInput.AlignHCenter
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true
                inputMethodHints: Qt.ImhDigitsOnly
                validator: IntValidator { bottom: 0; top: 500 }
                text: String(UserMainWindow.debounceIntervalMs)

                function applyValue() {
                    let v = parseInt(text, 10)
                    if (isNaN(v))
                        v = UserMainWindow.debounceIntervalMs
                    v = root.clamp(v, 0, 500)
                    text = String(v)
                    UserMainWindow.debounceIntervalMs = v
                }
                onEditingFinished: applyValue()
                Keys.onReturnPressed: root.takeFocus()
                Keys.onEnterPressed: root.takeFocus()
                Connections {
                    target: UserMainWindow
                    function onDebounceIntervalMsChanged() {
                        if (!debounceInput.activeFocus)
                            debounceInput.text = String(UserMainWindow.debounceIntervalMs)
                    }
                }
            }
            UserButton {
                id: debounceConfirmButton
                objectName: "debounceConfirmButton"
                text: qsTr("确认")
                variant: "secondary"
                onClicked: debounceInput.applyValue()
            }
            Item {
                Layout.preferredWidth: Math.round(6 * root.s)
                Layout.fillWidth: !debounceRow.oneLine
            }
            DarkCombo {
                id: hubActionCombo
                objectName: "hubActionCombo"
                property string lastSelectedAction: ""
                Layout.fillWidth: true
                Layout.columnSpan: debounceRow.oneLine ? 1 : 3
                Layout.preferredHeight: Math.round(16 * root.s)
                font.pixelSize: Math.round(10 * root.s)
                font.family: Theme.fontFamily
                model: root.backend ? root.backend.actionNames : []
                allZeroDisplayName: root.actionDisplayName("AllZero")
                minimumPopupWidth: Math.round(120 * root.s)
                expandPopupToContent: true
                itemsDeletable: true
                onActivated: index => {
                    root.takeFocus()
                    const name = textAt(index)
                    lastSelectedAction = name
                    if (root.backend)
                        root.backend.selectAction(name)
                }
                onItemDeleteRequested: name => deleteActionDialog.get().ask(name)
                Connections {
                    target: root.backend
                    function onActionNamesChanged() { Qt.callLater(hubActionCombo.reselect) }
                }
                function reselect() {
                    if (!root.backend || lastSelectedAction === "")
                        return
                    const i = root.backend.actionNames.indexOf(lastSelectedAction)
                    if (i < 0)
                        return
                    currentIndex = i
                    root.backend.selectAction(lastSelectedAction)
                }
            }
            UserButton {
                id: executeButton
                objectName: "executeButton"
                text: qsTr("执行")
                variant: "primary"
                onClicked: {
                    root.takeFocus()
                    if (root.backend)
                        root.backend.executeAllSliders()
                }
            }
        }

        Item { Layout.fillWidth: true; Layout.preferredHeight: 1 }

        RowLayout {
            Layout.fillWidth: true
            spacing: Math.round(4 * root.s)
            UserButton {
                objectName: "initialPositionButton"
                Layout.fillWidth: true
                text: qsTr("初始化")
                onClicked: {
                    root.takeFocus()
                    if (root.backend)
                        root.backend.sendInitialPosition()
                }
            }
            UserButton {
                objectName: "saveActionButton"
                Layout.fillWidth: true
                text: qsTr("保存动作")
                onClicked: {
                    root.takeFocus()
                    actionNameDialog.get().open()
                }
            }
            UserButton {
                objectName: "exportActionsButton"
                Layout.fillWidth: true
                text: qsTr("导出动作库")
                onClicked: exportDialog.openAt()
            }
            UserButton {
                objectName: "importActionsButton"
                Layout.fillWidth: true
                text: qsTr("导入动作库")
                onClicked: loadDialog.openAt()
            }
        }

        Item { Layout.fillWidth: true; Layout.preferredHeight: 1 }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.round(1 * root.s)
            color: Theme.border
        }

        Flickable {
            id: sliderArea
            objectName: "sliderArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: sliderColumn.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // More joints than rows of room: the bar stays in sight, in a
            // strip of its own beside the rows.
            readonly property bool overflowing: contentHeight > height + 0.5
            ScrollBar.vertical: ScrollBar {
                id: sliderScrollBar
                policy: sliderArea.overflowing ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                contentItem: Rectangle {
                    implicitWidth: Math.round(6 * root.s)
                    radius: Math.round(3 * root.s)
                    color: Theme.darkScrollbarThumb
                }
                background: Rectangle {
                    implicitWidth: Math.round(6 * root.s)
                    radius: Math.round(3 * root.s)
                    color: Theme.elevated
                }
            }

            Column {
                id: sliderColumn
                objectName: "sliderColumn"
                width: sliderArea.width - (sliderArea.overflowing ? sliderScrollBar.width + Math.round(2 * root.s) : 0)
                spacing: Math.round(1 * root.s)

                Repeater {
                    model: root.backend ? root.backend.jointCount : 0
                    delegate: Column {
                        id: block
                        required property int index
                        objectName: "jointBlock" + index
                        width: sliderColumn.width
                        spacing: Math.round(1 * root.s)

                        Text {
                            objectName: "jointHeader"
                            text: (root.backend && root.backend.jointLabels && block.index < root.backend.jointLabels.length)
                                  ? root.backend.jointLabels[block.index] : qsTr("关节") + (block.index + 1)
                            color: Theme.darkJointLabel
                            font.pixelSize: Math.round(10 * root.s)
                            font.bold: true
                            font.family: Theme.fontFamily
                        }

                        // The rows of the other modes are built the first time
                        // the mode needs them, once shown: a layout built in a
                        // hidden item is not laid out when the item shows.
                        HubValueRow {
                            objectName: "positionRow"
                            visible: root.modeRequires("position")
                            width: block.width
                            hub: root
                            paramId: "position"
                            jointIndex: block.index
                            name: qsTr("位置")
                            minimumValue: root.backend ? root.backend.positionMin : 0
                            maximumValue: root.backend ? root.backend.positionMax : 2000
                            value: root.backend ? root.valueAt(root.backend.sliderValues, block.index, root.backend.positionMin) : 0
                            firmwareValue: root.backend ? root.valueAt(root.backend.dataLabels, block.index, 0) : 0
                        }
                        ShownLoader {
                            visible: root.modeRequires("velocity")
                            shown: visible
                            width: block.width
                            sourceComponent: HubValueRow {
                                objectName: "velocityRow"
                                width: block.width
                                hub: root
                                paramId: "velocity"
                                jointIndex: block.index
                                name: (root.backend && root.backend.isK12 && root.selectedModeId === ControlConfig.Velocity)
                                      ? qsTr("速度(tick/s)") : qsTr("速度(rpm)")
                                minimumValue: root.backend ? root.backend.velocityMin : 0
                                maximumValue: root.backend ? root.backend.velocityMax : 32767
                                value: root.backend
                                       ? root.valueAt(root.backend.singleCtrlVelocityValues, block.index,
                                                      root.valueAt(root.backend.mixCtrlVelocityValues, block.index,
                                                                   root.backend.velocityDefault))
                                       : 0
                                firmwareValue: NaN
                            }
                        }
                        ShownLoader {
                            visible: root.modeRequires("torque")
                            shown: visible
                            width: block.width
                            sourceComponent: HubValueRow {
                                objectName: "torqueRow"
                                width: block.width
                                hub: root
                                paramId: "torque"
                                jointIndex: block.index
                                name: (root.backend && root.backend.isK12
                                       && (root.selectedModeId === ControlConfig.PositionTorque
                                           || root.selectedModeId === ControlConfig.PositionVelocityTorque))
                                      ? qsTr("力矩(0.01N)") : qsTr("力矩(mA)")
                                minimumValue: root.backend ? root.backend.torqueMinForMode(root.selectedModeId, block.index) : 0
                                maximumValue: root.backend ? root.backend.torqueMaxForMode(root.selectedModeId, block.index) : 350
                                value: {
                                    if (!root.backend)
                                        return 0
                                    const list = root.selectedModeId === ControlConfig.Torque
                                            ? root.backend.singleCtrlTorqueValues : root.backend.mixCtrlTorqueValues
                                    return root.valueAt(list, block.index,
                                                        root.backend.torqueDefaultForMode(root.selectedModeId, block.index))
                                }
                                firmwareValue: NaN
                            }
                        }

                        ShownLoader {
                            visible: root.modeRequires("voltage")
                            shown: visible
                            width: block.width
                            sourceComponent: Column {
                                width: block.width
                                spacing: Math.round(2 * root.s)
                                RowLayout {
                                    width: parent.width
                                    spacing: Math.round(4 * root.s)
                                    Text {
                                        text: qsTr("电压(‰)")
                                        color: Theme.textSecondary
                                        font.pixelSize: Math.round(10 * root.s)
                                        font.family: Theme.fontFamily
                                        Layout.preferredWidth: Math.round(55 * root.s)
                                        Layout.alignment: Qt.AlignVCenter
                                    }
                                    StyledTextField {
                                        id: voltageInput
                                        objectName: "voltageInput"
                                        Layout.fillWidth: true
                                        Layout.preferredHeight: Math.round(22 * root.s)
                                        font.pixelSize: Math.round(10 * root.s)
                                        font.family: Theme.fontFamily
                                        color: Theme.textPrimary
                                        bgColor: Theme.elevated
                                        borderColor: Theme.border
                                        horizontalAlignment: TextInput.AlignHCenter
                                        verticalAlignment: TextInput.AlignVCenter
                                        selectByMouse: true
                                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                                        readonly property int vMin: root.backend ? root.backend.voltageMin : -1000
                                        readonly property int vMax: root.backend ? root.backend.voltageMax : 1000
                                        readonly property int vDefault: root.backend ? root.backend.voltageDefault : 0
                                        validator: IntValidator { bottom: voltageInput.vMin; top: voltageInput.vMax }
                                        text: String(root.backend ? root.valueAt(root.backend.singleCtrlVoltageValues, block.index, vDefault) : 0)

                                        function commitDraft() {
                                            let v = parseInt(text, 10)
                                            if (isNaN(v))
                                                v = vDefault
                                            v = root.clamp(v, vMin, vMax)
                                            text = String(v)
                                            root.sendValue("voltage", block.index, v, false)
                                        }
                                        onTextEdited: commitDraft()
                                        onEditingFinished: commitDraft()
                                        Keys.onReturnPressed: root.takeFocus()
                                        Keys.onEnterPressed: root.takeFocus()
                                        Connections {
                                            target: root.backend
                                            function onSingleCtrlVoltageValuesChanged() {
                                                if (!voltageInput.activeFocus)
                                                    voltageInput.text = String(root.valueAt(root.backend.singleCtrlVoltageValues,
                                                                                            block.index, voltageInput.vDefault))
                                            }
                                        }
                                    }
                                    UserButton {
                                        objectName: "voltageConfirmButton"
                                        text: qsTr("确认")
                                        onClicked: {
                                            voltageInput.commitDraft()
                                            if (root.backend)
                                                root.backend.hubConfirmVoltageAt(block.index)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                Item {
                    width: sliderColumn.width
                    height: root.hasVoltage ? Math.round(24 * root.s) : 0
                    visible: root.hasVoltage
                    UserButton {
                        objectName: "confirmAllVoltagesButton"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("全部确认")
                        onClicked: {
                            root.takeFocus()
                            if (root.backend)
                                root.backend.hubConfirmAllVoltages()
                        }
                    }
                }
            }
        }
    }

    // ---- action library dialogs ----

    LazyPopup {
        id: actionNameDialog
        owner: root
        component: Component {
            UserDialog {
                id: actionNameDialogPopup
                objectName: "actionNameDialog"
                title: qsTr("保存动作")
                width: Math.round(320 * root.s)
                okVariant: "primary"

                ColumnLayout {
                    width: actionNameDialogPopup.availableWidth
                    spacing: Math.round(10 * root.s)
                    Text {
                        text: qsTr("请输入动作名称:")
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody()
                        font.family: Theme.fontFamily
                    }
                    TextField {
                        id: actionNameInput
                        objectName: "actionNameInput"
                        Layout.fillWidth: true
                        font.pixelSize: Theme.fontBody()
                        font.family: Theme.fontFamily
                        color: Theme.textPrimary
                        placeholderText: qsTr("动作名称")
                        placeholderTextColor: Theme.textDisabled
                        background: Rectangle {
                            color: Theme.elevated
                            radius: Math.round(6 * root.s)
                            border.width: 1
                            border.color: actionNameInput.activeFocus ? Theme.accent : Theme.border
                        }
                        onAccepted: actionNameDialogPopup.accept()
                    }
                }
                onAccepted: {
                    if (root.backend)
                        root.backend.saveAction(actionNameInput.text)
                    actionNameInput.text = ""
                }
                onRejected: actionNameInput.text = ""
            }
        }
    }

    LazyPopup {
        id: deleteActionDialog
        owner: root
        component: Component {
            UserDialog {
                id: deleteActionDialogPopup
                objectName: "deleteActionDialog"
                property string pendingName: ""
                property bool deletable: false
                property string message: ""
                title: qsTr("删除动作")
                width: Math.round(360 * root.s)
                showCancel: deletable
                okText: deletable ? qsTr("删除") : qsTr("知道了")
                okVariant: deletable ? "danger" : "primary"

                function ask(name) {
                    if (!root.backend || name === "" || name === "None")
                        return
                    pendingName = name
                    deletable = root.backend.canDeleteAction(name)
                    message = root.backend.actionDeleteConfirmText(name)
                    open()
                }

                Text {
                    width: deleteActionDialogPopup.availableWidth
                    text: deleteActionDialogPopup.message
                    wrapMode: Text.Wrap
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontBody()
                    font.family: Theme.fontFamily
                }
                onAccepted: {
                    if (!deletable || !root.backend)
                        return
                    // The list changes inside deleteAction, so the combo's text is read first.
                    const shown = hubActionCombo.currentText === pendingName
                    root.backend.deleteAction(pendingName)
                    if (hubActionCombo.lastSelectedAction === pendingName)
                        hubActionCombo.lastSelectedAction = ""
                    if (shown && root.backend.actionNames.indexOf(pendingName) < 0)
                        hubActionCombo.currentIndex = 0
                }
            }
        }
    }

    // Both file dialogs answer with a local path; the adapter keeps a typed
    // export name as typed where Qt draws the dialog itself.
    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        title: qsTr("导出动作库到")
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("保存")
        nameFilters: ["JsonFile (*.json)"]
        function openAt() {
            if (root.backend)
                currentFolder = root.backend.toFileDialogUrl(root.backend.getActionsDirectory())
            open()
        }
        onAccepted: {
            if (root.backend)
                root.backend.exportActionsJson(FileDialogPaths.toLocalPath(selectedFile))
        }
    }

    SaveDialogAdapter {
        dialog: exportDialog
    }

    FileDialog {
        id: loadDialog
        objectName: "loadDialog"
        title: qsTr("选择要导入的动作库文件")
        fileMode: FileDialog.OpenFile
        nameFilters: ["JsonFile (*.json)"]
        function openAt() {
            if (root.backend)
                currentFolder = root.backend.toFileDialogUrl(root.backend.getActionsDirectory())
            open()
        }
        onAccepted: {
            if (root.backend)
                root.backend.loadActionsJson(FileDialogPaths.toLocalPath(selectedFile))
        }
    }

    LazyPopup {
        id: importConfirmDialog
        owner: root
        component: Component {
            UserDialog {
                id: importConfirmDialogPopup
                objectName: "importConfirmDialog"
                property string token: ""
                property var addedNames: []
                property var overwrittenNames: []
                title: qsTr("确认导入动作")
                okText: qsTr("导入")
                okVariant: overwrittenNames.length > 0 ? "danger" : "primary"
                width: parent ? Math.min(Math.round(460 * root.s), parent.width - 40) : Math.round(460 * root.s)

                function _section(label, names) {
                    if (!names || names.length === 0)
                        return ""
                    let out = qsTr("%1（%2 个）").arg(label).arg(names.length)
                    for (let i = 0; i < names.length; ++i)
                        out += "\n  " + names[i]
                    return out
                }
                readonly property string listText: {
                    const parts = []
                    const o = _section(qsTr("覆盖"), overwrittenNames)
                    const a = _section(qsTr("新增"), addedNames)
                    if (o !== "") parts.push(o)
                    if (a !== "") parts.push(a)
                    return parts.join("\n\n")
                }

                ColumnLayout {
                    width: importConfirmDialogPopup.availableWidth
                    spacing: Math.round(8 * root.s)
                    Text {
                        objectName: "importHeadline"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody()
                        font.family: Theme.fontFamily
                        text: importConfirmDialogPopup.overwrittenNames.length > 0
                              ? qsTr("其中 %1 个同名动作将被覆盖，且无法撤销。").arg(importConfirmDialogPopup.overwrittenNames.length)
                              : qsTr("以下动作将被写入自定义动作库。")
                    }
                    ScrollView {
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(nameList.implicitHeight, Math.round(220 * root.s))
                        clip: true
                        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                        Text {
                            id: nameList
                            objectName: "importNameList"
                            width: importConfirmDialogPopup.availableWidth - 12
                            text: importConfirmDialogPopup.listText
                            wrapMode: Text.Wrap
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontBody()
                            font.family: Theme.fontFamily
                        }
                    }
                }
                onAccepted: {
                    if (root.backend)
                        root.backend.commitActionsImport(token)
                    token = ""
                }
                onRejected: {
                    if (root.backend)
                        root.backend.cancelActionsImport(token)
                    token = ""
                }
            }
        }
    }

    Connections {
        target: root.backend
        function onActionsImportPreview(token, filePath, addedNames, overwrittenNames) {
            const dialog = importConfirmDialog.get()
            dialog.token = token
            dialog.addedNames = addedNames
            dialog.overwrittenNames = overwrittenNames
            dialog.open()
        }
    }
}
