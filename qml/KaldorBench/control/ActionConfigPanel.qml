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

    component CheckMark: CheckBox {
        id: box
        implicitWidth: root.px(16)
        implicitHeight: root.px(16)
        padding: 0
        indicator: Rectangle {
            width: root.px(12)
            height: root.px(12)
            x: (box.width - width) / 2
            y: (box.height - height) / 2
            radius: root.px(3)
            color: box.checked ? Theme.accent : Theme.elevated
            border.width: 1
            border.color: box.checked ? Theme.accentHover : Theme.border
            Text {
                anchors.centerIn: parent
                text: box.checked ? "\u2713" : ""
                color: Theme.textOnAccent
                font.pixelSize: root.px(10)
                font.bold: true
            }
        }
        contentItem: Item {}
    }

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
            sourceComponent: Flickable {
                id: seqToolbarFlick
                objectName: "seqToolbarFlick"
                clip: true
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                contentWidth: seqControlsRow.width
                contentHeight: height
                readonly property bool overflowing: seqControlsRow.implicitWidth > width + 0.5
                ScrollBar.horizontal: ScrollBar {
                    id: seqToolbarBar
                    policy: seqToolbarFlick.overflowing ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }

                RowLayout {
                    id: seqControlsRow
                    objectName: "seqControlsRow"
                    width: Math.max(seqToolbarFlick.width, implicitWidth)
                    height: seqToolbarFlick.height - (seqToolbarFlick.overflowing ? seqToolbarBar.height : 0)
                    spacing: root.px(6)
                    Text {
                        text: qsTr("次数:")
                        color: Theme.textPrimary
                        font.pixelSize: root.px(10)
                        font.family: Theme.fontFamily
                    }
                    TextField {
                        id: seqRepeatField
                        objectName: "seqRepeatField"
                        Layout.preferredWidth: root.px(40)
                        Layout.preferredHeight: root.px(22)
                        text: "1"
                        font.pixelSize: root.px(10)
                        font.family: Theme.fontFamily
                        horizontalAlignment: TextInput.AlignHCenter
                        verticalAlignment: TextInput.AlignVCenter
                        validator: IntValidator { bottom: 1; top: 9999 }
                        enabled: !seqLoopCheck.checked
                        color: enabled ? Theme.textPrimary : Theme.textDisabled
                        background: Rectangle {
                            color: Theme.elevated
                            radius: root.px(3)
                            border.width: 1
                            border.color: seqRepeatField.activeFocus ? Theme.accentHover : Theme.border
                        }
                    }
                    CheckBox {
                        id: seqLoopCheck
                        objectName: "seqLoopCheck"
                        implicitWidth: root.px(18)
                        implicitHeight: root.px(18)
                        padding: 0
                        indicator: Rectangle {
                            width: root.px(16)
                            height: root.px(16)
                            x: (seqLoopCheck.width - width) / 2
                            y: (seqLoopCheck.height - height) / 2
                            radius: root.px(3)
                            color: seqLoopCheck.checked ? Theme.accent : Theme.elevated
                            border.width: 1
                            border.color: seqLoopCheck.checked ? Theme.accentHover : Theme.border
                            Text {
                                anchors.centerIn: parent
                                visible: seqLoopCheck.checked
                                text: "\u2713"
                                color: Theme.textOnAccent
                                font.pixelSize: root.px(11)
                                font.bold: true
                            }
                        }
                        contentItem: Item {}
                    }
                    Text {
                        text: qsTr("∞")
                        color: Theme.textPrimary
                        font.pixelSize: root.px(10)
                        font.family: Theme.fontFamily
                    }
                    UserButton {
                        objectName: "seqPlayButton"
                        readonly property bool running: root.backend !== null && root.backend.seqPlayerRunning
                        // While the start waits for the hand's gesture positions the
                        // button is busy: a second press would be lost.
                        readonly property bool starting: root.backend !== null && root.backend.seqPlayerStarting
                        enabled: !starting
                        text: running ? qsTr("停止") : starting ? qsTr("播放") + "\u2026" : qsTr("播放")
                        variant: running ? "danger" : "success"
                        onClicked: {
                            root.clearTextInputFocus()
                            if (!root.backend)
                                return
                            const count = parseInt(seqRepeatField.text) || 1
                            root.backend.seqTogglePlay(count, seqLoopCheck.checked)
                        }
                    }
                    UserButton {
                        objectName: "seqImportButton"
                        text: qsTr("导入")
                        onClicked: seqImportDialog.openAt()
                    }
                    UserButton {
                        objectName: "seqExportButton"
                        text: qsTr("导出")
                        onClicked: seqExportDialog.openAt()
                    }
                    UserButton {
                        objectName: "seqClearButton"
                        text: qsTr("清空")
                        variant: "danger"
                        onClicked: seqClearConfirmDialog.get().open()
                    }
                    Item { Layout.fillWidth: true }
                }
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

                    delegate: Rectangle {
                        id: tile
                        required property int index
                        required property var modelData
                        objectName: "presetTile" + index
                        readonly property bool selected: root.backend !== null
                                                         && root.backend.selectedBuiltinPresetIndex === index
                        width: root.px(72)
                        height: root.px(72)
                        radius: root.px(8)
                        color: selected ? Theme.accent : Theme.elevated
                        border.color: selected || tileArea.containsMouse ? Theme.accentHover : Theme.border
                        border.width: selected ? 2 : 1

                        Column {
                            anchors.centerIn: parent
                            width: tile.width - root.px(8)
                            spacing: root.px(2)
                            Text {
                                objectName: "presetIcon"
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: tile.modelData && tile.modelData.icon ? tile.modelData.icon : ""
                                visible: text !== ""
                                font.pixelSize: root.px(10)
                                color: tile.selected ? Theme.textOnAccent : Theme.textPrimary
                            }
                            // A longer name (an English one) takes a second line.
                            Text {
                                objectName: "presetName"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: tile.modelData && tile.modelData.name ? tile.modelData.name : ""
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font.pixelSize: root.px(10)
                                font.weight: Theme.weightMedium
                                font.family: Theme.fontFamily
                                color: tile.selected ? Theme.textOnAccent : Theme.textPrimary
                            }
                        }
                        MouseArea {
                            id: tileArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                root.clearTextInputFocus()
                                if (!root.backend)
                                    return
                                root.backend.selectedBuiltinPresetIndex = tile.index
                                root.backend.applyBuiltinPreset(tile.index)
                            }
                        }
                    }
                }
            }

            // ---- configured actions ----
            // Built the first time the tab is chosen (once shown: a layout
            // built in a hidden item is not laid out when the item shows).
            ShownLoader {
                shown: visible
                sourceComponent: ColumnLayout {
                    spacing: root.px(6)

                    Flickable {
                        id: actionStrip
                        objectName: "actionStrip"
                        readonly property bool overflowing: contentWidth > width + 0.5
                        // The bar takes its room from the margin above the row:
                        // the tab has none to spare.
                        Layout.fillWidth: true
                        Layout.preferredHeight: root.px(22) + (overflowing ? actionStripBar.height : 0)
                        Layout.leftMargin: root.px(8)
                        Layout.rightMargin: root.px(8)
                        Layout.topMargin: overflowing ? Math.max(0, root.px(8) - actionStripBar.height) : root.px(8)
                        clip: true
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        contentWidth: actionRow.implicitWidth
                        contentHeight: actionRow.implicitHeight
                        ScrollBar.horizontal: ScrollBar {
                            id: actionStripBar
                            padding: 1
                            policy: actionStrip.overflowing ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                        }

                        Row {
                            id: actionRow
                            objectName: "actionRow"
                            spacing: root.px(4)

                            Repeater {
                                id: entryRepeater
                                model: root.backend ? root.backend.actionEntries.length : 0
                                delegate: Row {
                                    id: group
                                    required property int index
                                    objectName: "entryRow" + index
                                    spacing: root.px(4)
                                    property bool filling: false

                                    function entry() {
                                        const list = root.backend ? root.backend.actionEntries : []
                                        return index < list.length ? list[index] : null
                                    }
                                    function readInterval() {
                                        const v = parseInt(actInterval.text)
                                        return (isNaN(v) || v === 0) ? 1000 : v
                                    }
                                    function commit(name) {
                                        if (filling || !root.backend || index >= root.backend.actionEntries.length)
                                            return
                                        root.backend.setActionEntry(index, name, readInterval())
                                    }
                                    function syncFromBackend() {
                                        if (!root.backend || !entry())
                                            return
                                        filling = true
                                        const names = root.backend.actionNames
                                        const name = entry().name || ""
                                        let pos = names.indexOf(name === "" || name === "None" ? "None" : name)
                                        if (pos < 0)
                                            pos = names.indexOf("None")
                                        if (pos < 0 && names.length > 0)
                                            pos = 0
                                        if (pos >= 0)
                                            actCombo.currentIndex = pos
                                        if (!actInterval.activeFocus)
                                            actInterval.text = String(entry().interval !== undefined ? entry().interval : 1000)
                                        filling = false
                                    }
                                    Component.onCompleted: syncFromBackend()
                                    onIndexChanged: syncFromBackend()
                                    Connections {
                                        target: root.backend
                                        function onActionEntriesChanged() { group.syncFromBackend() }
                                        function onActionNamesChanged() { Qt.callLater(group.syncFromBackend) }
                                    }

                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: "#" + (group.index + 1)
                                        color: Theme.textSecondary
                                        font.pixelSize: root.px(10)
                                        font.family: Theme.fontFamily
                                    }
                                    DarkCombo {
                                        id: actCombo
                                        objectName: "actCombo"
                                        width: root.px(78)
                                        height: root.px(20)
                                        implicitHeight: root.px(20)
                                        topPadding: 0
                                        bottomPadding: 0
                                        font.pixelSize: root.px(10)
                                        model: root.backend ? root.backend.actionNames : []
                                        allZeroDisplayName: root.actionDisplayName("AllZero")
                                        minimumPopupWidth: root.px(64)
                                        expandPopupToContent: true
                                        onActivated: index => group.commit(textAt(index))
                                    }
                                    TextField {
                                        id: actInterval
                                        objectName: "actInterval"
                                        width: root.px(52)
                                        height: root.px(20)
                                        topPadding: 0
                                        bottomPadding: 0
                                        horizontalAlignment: TextInput.AlignHCenter
                                        verticalAlignment: TextInput.AlignVCenter
                                        font.pixelSize: root.px(10)
                                        font.family: Theme.fontFamily
                                        color: Theme.textPrimary
                                        maximumLength: 6
                                        background: Rectangle {
                                            color: Theme.elevated
                                            radius: root.px(4)
                                            border.width: 1
                                            border.color: actInterval.activeFocus ? Theme.accentHover : Theme.border
                                        }
                                        onAccepted: group.commit(actCombo.currentText)
                                        onEditingFinished: group.commit(actCombo.currentText)
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: "ms"
                                        color: Theme.textSecondary
                                        font.pixelSize: root.px(10)
                                        font.family: Theme.fontFamily
                                    }
                                    Rectangle {
                                        objectName: "removeDot"
                                        visible: group.index >= 4
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: root.px(16)
                                        height: root.px(16)
                                        radius: root.px(8)
                                        color: removeArea.containsMouse ? Theme.statusError : Theme.elevated
                                        Text {
                                            anchors.centerIn: parent
                                            text: "\u00D7"
                                            color: Theme.white
                                            font.pixelSize: root.px(9)
                                            font.weight: Theme.weightMedium
                                        }
                                        MouseArea {
                                            id: removeArea
                                            anchors.fill: parent
                                            hoverEnabled: true
                                            cursorShape: Qt.PointingHandCursor
                                            onClicked: {
                                                root.clearTextInputFocus()
                                                if (root.backend)
                                                    root.backend.removeActionEntry(group.index)
                                            }
                                        }
                                    }
                                }
                            }

                            Rectangle {
                                objectName: "addDot"
                                visible: !root.backend || root.backend.actionEntries.length < 8
                                anchors.verticalCenter: parent.verticalCenter
                                width: root.px(20)
                                height: root.px(20)
                                radius: root.px(10)
                                color: addArea.containsMouse ? Theme.btnPrimaryHover : Theme.btnPrimaryBg
                                Text {
                                    anchors.centerIn: parent
                                    text: "+"
                                    color: Theme.textOnBtnPrimary
                                    font.pixelSize: root.px(10)
                                    font.weight: Theme.weightMedium
                                }
                                MouseArea {
                                    id: addArea
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: {
                                        root.clearTextInputFocus()
                                        if (root.backend)
                                            root.backend.addActionEntry()
                                    }
                                }
                            }
                        }
                    }

                    RowLayout {
                        objectName: "recordRow"
                        Layout.fillWidth: true
                        Layout.leftMargin: root.px(8)
                        Layout.rightMargin: root.px(8)
                        spacing: root.px(6)
                        CheckMark {
                            id: recordCheck
                            objectName: "recordCheck"
                            checked: root.backend ? root.backend.actionCsvLogEnabled : false
                            onToggled: {
                                if (root.backend)
                                    root.backend.actionCsvLogEnabled = checked
                                // The box keeps showing the backend's flag, whoever changes it.
                                checked = Qt.binding(() => root.backend ? root.backend.actionCsvLogEnabled : false)
                            }
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("勾选后开始动作时记录数据到 CSV；取消勾选则只回放不记录")
                        }
                        Text {
                            text: qsTr("记录")
                            font.pixelSize: root.px(8)
                            font.bold: true
                            font.family: Theme.fontFamily
                            color: recordCheck.checked ? Theme.textPrimary : Theme.textSecondary
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    recordCheck.toggle()
                                    recordCheck.toggled()
                                }
                            }
                        }
                        Text {
                            id: recordPathText
                            objectName: "recordPathText"
                            Layout.fillWidth: true
                            text: (!root.backend || !root.backend.actionCsvLogEnabled) ? ""
                                  : (root.backend.actionCsvLogPath !== "" ? root.backend.actionCsvLogPath
                                                                           : qsTr("（开始动作后生成）"))
                            color: Theme.textSecondary
                            font.pixelSize: root.px(9)
                            font.family: Theme.fontFamily
                            elide: Text.ElideMiddle
                            MouseArea {
                                id: pathHoverArea
                                anchors.fill: parent
                                hoverEnabled: true
                            }
                            ToolTip.visible: pathHoverArea.containsMouse && text !== ""
                            ToolTip.text: text
                        }
                    }

                    RowLayout {
                        objectName: "runRow"
                        Layout.fillWidth: true
                        Layout.leftMargin: root.px(8)
                        Layout.rightMargin: root.px(8)
                        Layout.bottomMargin: root.px(8)
                        spacing: root.px(6)
                        Text {
                            text: qsTr("重复:")
                            color: Theme.textPrimary
                            font.pixelSize: root.px(10)
                            font.family: Theme.fontFamily
                        }
                        TextField {
                            id: repeatEdit
                            objectName: "repeatEdit"
                            Layout.preferredWidth: root.px(54)
                            Layout.preferredHeight: root.px(22)
                            text: "1"
                            maximumLength: 6
                            horizontalAlignment: TextInput.AlignHCenter
                            verticalAlignment: TextInput.AlignVCenter
                            font.pixelSize: root.px(10)
                            font.family: Theme.fontFamily
                            validator: IntValidator { bottom: 1; top: 999999 }
                            enabled: !infiniteCheck.checked
                            color: enabled ? Theme.textPrimary : Theme.textDisabled
                            background: Rectangle {
                                color: Theme.elevated
                                radius: root.px(4)
                                border.width: 1
                                border.color: repeatEdit.activeFocus ? Theme.accentHover : Theme.border
                            }
                        }
                        Text {
                            text: qsTr("次")
                            color: Theme.textPrimary
                            font.pixelSize: root.px(10)
                            font.family: Theme.fontFamily
                        }
                        CheckMark {
                            id: infiniteCheck
                            objectName: "infiniteCheck"
                        }
                        Text {
                            text: qsTr("∞")
                            font.pixelSize: root.px(8)
                            font.bold: true
                            font.family: Theme.fontFamily
                            color: infiniteCheck.checked ? Theme.textPrimary : Theme.textSecondary
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: infiniteCheck.toggle()
                            }
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            objectName: "testerCountText"
                            text: root.backend ? qsTr("已运行: %1次").arg(root.backend.testerCount) : ""
                            color: Theme.accentHover
                            font.pixelSize: root.px(10)
                            font.bold: true
                            font.family: Theme.fontFamily
                        }
                        Rectangle {
                            objectName: "startStopButton"
                            readonly property bool running: root.backend !== null && root.backend.testerRunning
                            Layout.preferredWidth: root.px(72)
                            Layout.preferredHeight: root.px(24)
                            radius: root.px(6)
                            color: running ? Theme.statusError : Theme.statusOk
                            Text {
                                objectName: "startStopLabel"
                                anchors.centerIn: parent
                                text: parent.running ? qsTr("停止") : qsTr("开始")
                                color: Theme.white
                                font.pixelSize: root.px(11)
                                font.weight: Theme.weightMedium
                                font.family: Theme.fontFamily
                            }
                            MouseArea {
                                id: startStopMa
                                objectName: "startStopMa"
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    root.clearTextInputFocus()
                                    if (root.backend)
                                        root.backend.toggleTester(root.backend.actionEntries,
                                                                  parseInt(repeatEdit.text) || 1, infiniteCheck.checked)
                                }
                            }
                        }
                    }
                }
            }
            // ---- sequence steps ----
            ShownLoader {
                shown: visible
                sourceComponent: ColumnLayout {
                    spacing: root.px(6)
                    Flickable {
                        objectName: "seqStepArea"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.margins: root.px(8)
                        clip: true
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        contentWidth: seqStepRow.implicitWidth
                        contentHeight: seqStepRow.implicitHeight

                        Row {
                            id: seqStepRow
                            objectName: "seqStepRow"
                            spacing: root.px(8)
                            Repeater {
                                model: root.backend ? root.backend.sequenceSteps : []
                                delegate: Rectangle {
                                    id: card
                                    required property int index
                                    required property var modelData
                                    objectName: "stepCard" + index
                                    readonly property bool isPlaying: root.backend !== null && root.backend.seqPlayerRunning
                                                                      && root.backend.seqPlayerCurrentStep === index
                                    readonly property int lastIndex: root.backend ? root.backend.sequenceSteps.length - 1 : -1
                                    width: root.px(72)
                                    height: root.px(72)
                                    radius: root.px(6)
                                    color: isPlaying ? Theme.accent : Theme.elevated
                                    border.color: isPlaying ? Theme.accentHover : Theme.border
                                    border.width: isPlaying ? 2 : 1

                                    ColumnLayout {
                                        anchors.fill: parent
                                        anchors.margins: root.px(6)
                                        spacing: root.px(2)
                                        RowLayout {
                                            Layout.fillWidth: true
                                            spacing: root.px(3)
                                            Text {
                                                text: "#" + (card.index + 1)
                                                font.bold: true
                                                font.pixelSize: root.px(9)
                                                font.family: Theme.fontFamily
                                                color: card.isPlaying ? Theme.textOnAccent : Theme.accentHover
                                            }
                                            Item { Layout.fillWidth: true }
                                            Text {
                                                objectName: "stepUp"
                                                text: "\u2B06"
                                                font.pixelSize: root.px(10)
                                                color: card.index > 0 ? Theme.textSecondary : Theme.darkDisabledIcon
                                                MouseArea {
                                                    anchors.fill: parent
                                                    cursorShape: card.index > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                                                    onClicked: if (root.backend && card.index > 0) root.backend.seqMoveStepUp(card.index)
                                                }
                                            }
                                            Text {
                                                objectName: "stepDown"
                                                text: "\u2B07"
                                                font.pixelSize: root.px(10)
                                                color: card.index < card.lastIndex ? Theme.textSecondary : Theme.darkDisabledIcon
                                                MouseArea {
                                                    anchors.fill: parent
                                                    cursorShape: card.index < card.lastIndex ? Qt.PointingHandCursor : Qt.ArrowCursor
                                                    onClicked: {
                                                        if (root.backend && card.index < root.backend.sequenceSteps.length - 1)
                                                            root.backend.seqMoveStepDown(card.index)
                                                    }
                                                }
                                            }
                                            Text {
                                                objectName: "stepRemove"
                                                text: "\uD83D\uDDD1"
                                                font.pixelSize: root.px(10)
                                                color: Theme.textSecondary
                                                MouseArea {
                                                    anchors.fill: parent
                                                    cursorShape: Qt.PointingHandCursor
                                                    onClicked: if (root.backend) root.backend.seqRemoveStep(card.index)
                                                }
                                            }
                                        }
                                        Text {
                                            objectName: "stepName"
                                            Layout.fillWidth: true
                                            text: card.modelData.source === "action" ? root.actionDisplayName(card.modelData.name)
                                                                                     : card.modelData.name
                                            font.bold: true
                                            font.pixelSize: root.px(10)
                                            font.family: Theme.fontFamily
                                            horizontalAlignment: Text.AlignHCenter
                                            elide: Text.ElideRight
                                            color: card.isPlaying ? Theme.textOnAccent : Theme.textPrimary
                                        }
                                        Text {
                                            objectName: "stepDelay"
                                            Layout.fillWidth: true
                                            text: card.modelData.delay + "ms"
                                            font.pixelSize: root.px(9)
                                            font.family: Theme.fontFamily
                                            horizontalAlignment: Text.AlignHCenter
                                            color: card.isPlaying ? Theme.textOnAccent : Theme.textSecondary
                                        }
                                    }
                                }
                            }
                            Rectangle {
                                objectName: "addStepCard"
                                width: root.px(72)
                                height: root.px(72)
                                radius: root.px(6)
                                color: Theme.elevated
                                border.width: 1
                                border.color: Theme.border
                                Column {
                                    anchors.centerIn: parent
                                    spacing: root.px(2)
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: "+"
                                        color: Theme.textSecondary
                                        font.pixelSize: root.px(10)
                                        font.weight: Theme.weightMedium
                                    }
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: qsTr("添加")
                                        color: Theme.textSecondary
                                        font.pixelSize: root.px(9)
                                        font.weight: Theme.weightMedium
                                        font.family: Theme.fontFamily
                                    }
                                }
                                MouseArea {
                                    objectName: "addStepMa"
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: addStepDialog.get().open()
                                }
                            }
                        }
                    }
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
            UserDialog {
                id: addStepDialogPopup
                objectName: "addStepDialog"
                title: qsTr("添加步骤")
                width: root.px(320)
                property var sourceList: []
                readonly property int minDelay: root.backend ? root.backend.seqStepMinDelayMs : 0

                // The delay sent with a new step: held to the offered range; an empty
                // field gives the usual 500 ms rather than no pause at all.
                function delayValue() {
                    const v = parseInt(addStepDelayField.text)
                    if (isNaN(v))
                        return 500
                    return Math.max(minDelay, Math.min(v, 60000))
                }
                onAboutToShow: {
                    if (root.backend)
                        sourceList = root.backend.seqGetAvailableSources()
                    addStepSourceCombo.currentIndex = 0
                }
                ColumnLayout {
                    width: addStepDialogPopup.availableWidth
                    spacing: root.px(10)
                    Text {
                        text: qsTr("选择动作来源:")
                        color: Theme.textPrimary
                        font.pixelSize: Theme.fontBody()
                        font.family: Theme.fontFamily
                    }
                    DarkCombo {
                        id: addStepSourceCombo
                        objectName: "addStepSourceCombo"
                        Layout.fillWidth: true
                        expandPopupToContent: true
                        model: addStepDialogPopup.sourceList.map(e => e.source === "action"
                                                            ? qsTr("[动作] %1").arg(root.actionDisplayName(e.name)) : e.label)
                    }
                    RowLayout {
                        spacing: root.px(8)
                        Text {
                            text: qsTr("间隔时间(ms):")
                            color: Theme.textPrimary
                            font.pixelSize: Theme.fontBody()
                            font.family: Theme.fontFamily
                        }
                        TextField {
                            id: addStepDelayField
                            objectName: "addStepDelayField"
                            Layout.preferredWidth: root.px(80)
                            text: "500"
                            font.pixelSize: Theme.fontBody()
                            font.family: Theme.fontFamily
                            color: Theme.textPrimary
                            horizontalAlignment: TextInput.AlignHCenter
                            validator: IntValidator { bottom: addStepDialogPopup.minDelay; top: 60000 }
                            background: Rectangle {
                                color: Theme.elevated
                                radius: root.px(6)
                                border.width: 1
                                border.color: addStepDelayField.activeFocus ? Theme.accent : Theme.border
                            }
                        }
                    }
                }
                onAccepted: {
                    const i = addStepSourceCombo.currentIndex
                    if (!root.backend || i < 0 || i >= sourceList.length)
                        return
                    root.backend.seqAddStep(sourceList[i].source, sourceList[i].name, delayValue())
                }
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
