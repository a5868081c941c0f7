import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import KaldorBench

// Engineering main page: the joint tiles over the bottom tabs (joint detail,
// action playback, aging test), the right panel with the connection, the
// device status and the functions, and three popup windows. The page creates
// its model objects; the shell publishes them for the engineering window.
Item {
    id: root

    readonly property MainPageBackend pageBackend: pageBackendObj
    property ConnectionBackend connectionBackend: null
    // The twenty joint tiles' models, in creation order.
    property var axisBackends: []
    readonly property AxisPlotBackend axisPlotBackend: axisPlotObj
    readonly property PressureDisplayBackend mainPressureBackend: pressureBackendObj
    readonly property ResistanceTestBackend mainResistanceBackend: resistanceBackendObj

    readonly property color panelBorder: Theme.panelBorder
    readonly property color panelText: Theme.panelText
    readonly property color inputBorder: Theme.inputBorder
    readonly property color buttonHover: Theme.buttonHover
    readonly property color buttonPressed: Theme.buttonPressed
    readonly property color highlightColor: Theme.highlightColor
    readonly property color sliderFill: Theme.sliderFill

    MainPageBackend {
        id: pageBackendObj
        axisPlotBackend: axisPlotObj
        pressureBackend: pressureBackendObj
        resistanceBackend: resistanceBackendObj
        agingBackend: agingBackendObj
        actionBackend: actionBackendObj
        dataCache: dataCacheObj
    }
    AxisPlotBackend {
        id: axisPlotObj
    }
    PressureDisplayBackend {
        id: pressureBackendObj
    }
    ResistanceTestBackend {
        id: resistanceBackendObj
    }
    AgingTestBackend {
        id: agingBackendObj
    }
    ActionPlaybackBackend {
        id: actionBackendObj
    }
    AxisDataCache {
        id: dataCacheObj
    }

    // The tab pages' editable number box: its text centred, "+" over "-"
    // at the right edge.
    component TabSpinBox: SpinBox {
        id: box
        // The preset box is drawn on white; the detail joint box keeps the
        // style's own background.
        property bool framed: true
        editable: true
        rightPadding: root.s(18)
        background: Rectangle {
            visible: box.framed
            implicitWidth: root.s(60)
            implicitHeight: root.s(24)
            color: Theme.white
            border.width: 1
            border.color: root.inputBorder
            radius: root.s(3)
        }
        contentItem: TextInput {
            text: box.displayText
            font: box.font
            color: Theme.panelText
            horizontalAlignment: Qt.AlignHCenter
            verticalAlignment: Qt.AlignVCenter
            readOnly: !box.editable
            validator: box.validator
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
        up.indicator: Rectangle {
            x: box.width - width
            width: root.s(18)
            height: box.height / 2
            color: box.up.pressed ? root.buttonPressed : Theme.spinBoxBg
            border.color: root.inputBorder
            Text { anchors.centerIn: parent; text: "+" }
        }
        down.indicator: Rectangle {
            x: box.width - width
            y: box.height / 2
            width: root.s(18)
            height: box.height / 2
            color: box.down.pressed ? root.buttonPressed : Theme.spinBoxBg
            border.color: root.inputBorder
            Text { anchors.centerIn: parent; text: "-" }
        }
    }

    // A tab of the bottom tab bar, as wide as its text.
    component PageTabButton: TabButton {
        id: tabButton
        width: implicitWidth
        background: Rectangle {
            color: tabButton.checked ? Theme.white : Theme.panelBorder
            border.width: 1
            border.color: Theme.lightBorder
        }
        contentItem: Text {
            text: tabButton.text
            color: Theme.panelText
            font.pixelSize: root.s(12)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // The aging tab's check boxes: no text of their own, a 16 x 16 box with
    // a filled square while checked.
    component PageCheckBox: CheckBox {
        id: check
        padding: 0
        indicator: Rectangle {
            x: check.leftPadding
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: root.s(16)
            implicitHeight: root.s(16)
            radius: root.s(3)
            color: Theme.white
            border.width: 1
            border.color: Theme.inputBorder
            Rectangle {
                anchors.centerIn: parent
                width: root.s(10)
                height: root.s(10)
                radius: root.s(2)
                color: Theme.sliderFill
                visible: check.checked
            }
        }
    }

    // One action slot of the aging tab: label, action box, interval field.
    component AgingSlot: RowLayout {
        id: slot
        property int number: 1
        property alias combo: slotCombo
        property alias interval: slotInterval
        Layout.fillWidth: true
        Layout.preferredWidth: root.s(1)
        spacing: root.s(2)
        Label {
            text: qsTr("动作%1：").arg(slot.number)
            color: Theme.panelText
            font.pixelSize: root.s(11)
        }
        StyledComboBox {
            id: slotCombo
            objectName: "agingCombo" + slot.number
            Layout.fillWidth: true
            Layout.preferredWidth: root.s(1)
            Layout.minimumWidth: root.s(50)
            model: pageBackendObj.agingActionList
        }
        StyledTextField {
            id: slotInterval
            objectName: "agingInterval" + slot.number
            Layout.preferredWidth: root.s(55)
            text: "1000"
            horizontalAlignment: TextInput.AlignRight
            font.pixelSize: root.s(11)
        }
        Label {
            text: "ms"
            color: Theme.panelText
            font.pixelSize: root.s(9)
        }
    }

    function s(n) { return Math.round(n * Theme.scaleFactor) }

    // A row of action position entries.
    component PositionRow: RowLayout {
        Layout.fillWidth: true
        spacing: root.s(4)
    }

    // One action position entry: "#n" and its field, which a loaded action
    // fills.
    component PositionEntry: RowLayout {
        id: entry
        required property int index
        property int firstJoint: 1
        readonly property int joint: firstJoint + index
        property alias field: posField
        spacing: root.s(2)
        Label {
            text: "#" + entry.joint
            color: root.panelText
            font.pixelSize: root.s(12)
        }
        StyledTextField {
            id: posField
            objectName: "actionPos" + entry.joint
            Layout.fillWidth: true
            Layout.preferredWidth: root.s(60)
            text: "0"
            horizontalAlignment: TextInput.AlignRight
            font.pixelSize: root.s(12)
            Connections {
                target: pageBackendObj
                function onActionPositionsLoaded(positions) {
                    if (entry.joint - 1 < positions.length)
                        posField.text = String(positions[entry.joint - 1])
                }
            }
        }
    }

    // A caption and a value of the status group.
    component StatusRow: RowLayout {
        id: statusRow
        property string caption
        property string value
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            Layout.preferredWidth: root.s(1)
            text: statusRow.caption
            color: root.panelText
            font.pixelSize: root.s(13)
        }
        Label {
            objectName: statusRow.objectName + "Value"
            Layout.fillWidth: true
            Layout.preferredWidth: root.s(2)
            horizontalAlignment: Text.AlignHCenter
            text: statusRow.value
            color: root.panelText
            font.pixelSize: root.s(13)
        }
    }

    // The right panel's two group boxes: a light frame under a plain title.
    component PanelGroup: GroupBox {
        id: group
        padding: 8
        topPadding: 28
        background: Rectangle {
            y: group.topPadding - group.bottomPadding
            width: group.width
            height: group.height - 20
            color: root.panelBorder
            border.width: 1
            border.color: Theme.lightBorder
            radius: root.s(4)
        }
        label: Label {
            x: 8
            text: group.title
            color: root.panelText
            font.pixelSize: root.s(13)
        }
    }

    // A function button taking half of its row.
    component FunctionButton: StyledButton {
        Layout.fillWidth: true
        Layout.preferredWidth: root.s(1)
    }

    // A number typed into the aging tab; `fallback` replaces text that reads
    // no number and a 0.
    function agingNumber(text, fallback) {
        const value = parseInt(text)
        return isNaN(value) || value === 0 ? fallback : value
    }

    // One torque per joint from the torque fields, held to 0..the maximum and
    // written back into the fields.
    function collectAgingTorques() {
        const maxT = pageBackendObj ? pageBackendObj.agingMixTorqueMax : 1000
        const defT = pageBackendObj ? pageBackendObj.agingMixTorqueDefault : 300
        const torques = []
        for (let i = 0; i < torqueRepeater.count; ++i) {
            const group = torqueRepeater.itemAt(i)
            if (!group || group.children.length < 2) {
                torques.push(defT)
                continue
            }
            const field = group.children[1]
            let value = parseInt(field.text)
            if (isNaN(value))
                value = defT
            value = Math.min(maxT, Math.max(0, value))
            field.text = String(value)
            torques.push(value)
        }
        return torques
    }

    // The positions typed into the playback fields, joint 1 first, each read
    // with parseInt (0 where it reads no number).
    function collectActionPositions() {
        const list = []
        for (const row of [actionPosRow1, actionPosRow2]) {
            for (let i = 0; i < row.count; ++i) {
                const entry = row.itemAt(i)
                const value = entry ? parseInt(entry.field.text) : NaN
                list.push(isNaN(value) ? 0 : value)
            }
        }
        return list
    }

    // Popup content: a window's page is created while the window shows.
    function loadPlot() {
        if (axisPlotLoader.active && !axisPlotLoader.item && pageBackendObj.axisPlotBackend)
            axisPlotLoader.setSource("qrc:/KaldorBench/axis/AxisPlotPage.qml",
                                     { "backend": pageBackendObj.axisPlotBackend })
    }
    function loadPage(loader, url, model) {
        if (loader.active && !loader.item && model)
            loader.setSource(url, { "backend": model })
    }

    function agingStartStop() {
        const torques = collectAgingTorques()
        const slots = [agingSlot1, agingSlot2, agingSlot3, agingSlot4]
        const names = slots.map(slot => slot.combo.currentText)
        const intervals = slots.map(slot => agingNumber(slot.interval.text, 1000))
        const repeat = agingNumber(leAgingRepeat.text, 10)
        pageBackendObj.agingStartStopClicked(names, intervals, repeat, torques, checkPositionControl.checked,
                                          checkInfiniteRepeat.checked)
    }

    function infoText(key) {
        const value = pageBackendObj.deviceInfo[key]
        return value === undefined || value === null ? "" : String(value)
    }

    Window {
        id: axisPlotWindow
        objectName: "axisPlotWindow"
        title: qsTr("关节曲线 #")
        width: root.s(590)
        height: root.s(762)
        visible: pageBackendObj.axisPlotBackend !== null && pageBackendObj.axisPlotBackend.visible
        onClosing: {
            if (pageBackendObj.axisPlotBackend)
                pageBackendObj.axisPlotBackend.onWindowClosing()
        }
        Loader {
            id: axisPlotLoader
            objectName: "axisPlotLoader"
            anchors.fill: parent
            active: axisPlotWindow.visible
            onActiveChanged: {
                if (!active)
                    source = ""
                root.loadPlot()
            }
            Component.onCompleted: root.loadPlot()
        }
    }

    Window {
        id: pressureWindow
        objectName: "pressureWindow"
        title: qsTr("压力传感器")
        width: root.s(700)
        height: root.s(500)
        color: Theme.pressureBg
        visible: pageBackendObj.pressureWindowVisible
        onClosing: pageBackendObj.pressureWindowVisible = false
        Loader {
            id: pressureLoader
            objectName: "pressureLoader"
            anchors.fill: parent
            active: pressureWindow.visible
            function load() {
                root.loadPage(pressureLoader, "qrc:/KaldorBench/pressurematrix/PressureDisplayPage.qml",
                              pageBackendObj.pressureBackend)
            }
            onActiveChanged: {
                if (!active)
                    source = ""
                load()
            }
            Component.onCompleted: load()
        }
    }

    // Cannot be closed while a test runs.
    Window {
        id: resistanceWindow
        objectName: "resistanceWindow"
        title: qsTr("阻力测试")
        width: root.s(980)
        height: root.s(800)
        visible: pageBackendObj.resistanceBackend !== null && pageBackendObj.resistanceBackend.visible
        onClosing: close => {
            const test = pageBackendObj.resistanceBackend
            if (test && test.running) {
                close.accepted = false
                return
            }
            if (test)
                test.visible = false
        }
        Loader {
            id: resistanceLoader
            objectName: "resistanceLoader"
            anchors.fill: parent
            active: resistanceWindow.visible
            function load() {
                root.loadPage(resistanceLoader, "qrc:/KaldorBench/main/ResistanceTestPage.qml",
                              pageBackendObj.resistanceBackend)
            }
            onActiveChanged: {
                if (!active)
                    source = ""
                load()
            }
            Component.onCompleted: load()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: root.panelBorder
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ScrollView {
                id: tileScroll
                objectName: "tileScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                GridLayout {
                    id: tileGrid
                    objectName: "tileGrid"
                    width: tileScroll.availableWidth
                    columns: 3
                    rowSpacing: 0
                    columnSpacing: 0

                    Repeater {
                        model: 20
                        delegate: AxisSimple {
                            required property int index
                            objectName: "mainTile" + index
                            visible: index < pageBackendObj.jointCount
                            Layout.fillWidth: true
                            Layout.preferredHeight: root.s(110)
                            Layout.minimumWidth: root.s(300)
                            Component.onCompleted: {
                                backend.axisIndex = index + 1
                                const list = root.axisBackends
                                list.push(backend)
                                root.axisBackends = list
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "tabArea"
                Layout.fillWidth: true
                Layout.preferredHeight: root.s(250)
                Layout.maximumHeight: root.s(250)
                color: Theme.panelBorder

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    TabBar {
                        id: tabBar
                        objectName: "tabBar"
                        Layout.alignment: Qt.AlignHCenter
                        background: Rectangle { color: Theme.panelBorder }
                        PageTabButton {
                            id: jointbut
                            objectName: "jointbut"
                            text: qsTr("关节详情")
                        }
                        PageTabButton {
                            id: actionbut
                            objectName: "actionbut"
                            text: qsTr("动作播放")
                        }
                        PageTabButton {
                            id: agingbut
                            objectName: "agingbut"
                            text: qsTr("老化测试复合控制")
                        }
                    }

                    StackLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        currentIndex: tabBar.currentIndex

                        // Joint detail: the detail joint's six live values.
                        Item {
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: root.s(6)
                                spacing: 0

                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.fillHeight: true
                                    Layout.preferredWidth: root.s(3)
                                    spacing: root.s(6)

                                    RowLayout {
                                        spacing: root.s(6)
                                        Label {
                                            text: qsTr("当前关节：")
                                            color: Theme.panelText
                                            font.pixelSize: root.s(12)
                                        }
                                        TabSpinBox {
                                            id: spinDetailJoint
                                            framed: false
                                            objectName: "spinDetailJoint"
                                            implicitWidth: root.s(70)
                                            editable: true
                                            from: 1
                                            to: pageBackendObj.jointCount
                                            value: pageBackendObj.currentDetailJoint
                                        }
                                        StyledButton {
                                            objectName: "switchDetailButton"
                                            text: qsTr("切换")
                                            implicitWidth: root.s(60)
                                            onClicked: pageBackendObj.switchDetailJoint(spinDetailJoint.value)
                                        }
                                        StyledButton {
                                            objectName: "realtimePlotButton"
                                            text: qsTr("实时曲线")
                                            implicitWidth: root.s(80)
                                            onClicked: pageBackendObj.realtimePlotClicked()
                                        }
                                    }

                                    GridLayout {
                                        Layout.fillWidth: true
                                        columns: 6
                                        rowSpacing: root.s(4)
                                        columnSpacing: root.s(8)
                                        Repeater {
                                            model: [
                                                [qsTr("位置量程:"), "detailPosRange", "°"],
                                                [qsTr("实时电流:"), "detailCurrent", "0.01A"],
                                                [qsTr("角度换算:"), "detailAngle", "°"],
                                                [qsTr("实时速度:"), "detailVelocity", "m/s"],
                                                [qsTr("电机温度:"), "detailMotorTemp", "℃"],
                                                [qsTr("负载信息:"), "detailLoad", "0.1%"]
                                            ]
                                            delegate: RowLayout {
                                                id: cell
                                                required property var modelData
                                                Layout.columnSpan: 3
                                                spacing: root.s(8)
                                                Label {
                                                    text: cell.modelData[0]
                                                    color: Theme.panelText
                                                    font.pixelSize: root.s(12)
                                                }
                                                Label {
                                                    objectName: cell.modelData[1]
                                                    Layout.preferredWidth: root.s(60)
                                                    horizontalAlignment: Text.AlignRight
                                                    text: pageBackendObj[cell.modelData[1]]
                                                    color: Theme.panelText
                                                    font.pixelSize: root.s(12)
                                                }
                                                Label {
                                                    text: cell.modelData[2]
                                                    color: Theme.panelText
                                                    font.pixelSize: root.s(12)
                                                }
                                            }
                                        }
                                    }
                                    Item { Layout.fillHeight: true }
                                }

                                Rectangle {
                                    Layout.preferredWidth: 1
                                    Layout.fillHeight: true
                                    Layout.topMargin: root.s(4)
                                    Layout.bottomMargin: root.s(4)
                                    Layout.leftMargin: root.s(8)
                                    Layout.rightMargin: root.s(8)
                                    color: Theme.lightBorder
                                }

                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.fillHeight: true
                                    Layout.preferredWidth: root.s(2)
                                    spacing: root.s(8)
                                    RowLayout {
                                        Layout.alignment: Qt.AlignRight
                                        spacing: root.s(4)
                                        Label {
                                            text: qsTr("实时数据刷新")
                                            color: Theme.panelText
                                            font.pixelSize: root.s(12)
                                        }
                                        PageCheckBox {
                                            id: checkRealtimeRefresh
                                            objectName: "checkRealtimeRefresh"
                                            checked: true
                                        }
                                    }
                                    RowLayout {
                                        spacing: root.s(4)
                                        Label {
                                            text: qsTr("实时数据刷新间隔：")
                                            color: Theme.panelText
                                            font.pixelSize: root.s(12)
                                        }
                                        StyledTextField {
                                            id: leRefreshInterval
                                            Layout.preferredWidth: root.s(50)
                                            text: "10"
                                            horizontalAlignment: TextInput.AlignRight
                                            font.pixelSize: root.s(12)
                                        }
                                        Label {
                                            text: qsTr("毫秒")
                                            color: Theme.panelText
                                            font.pixelSize: root.s(12)
                                        }
                                    }
                                    Item { Layout.fillHeight: true }
                                }
                            }
                        }

                        // Action playback: stored actions into the position
                        // fields, the fields to the hand, preset gestures.
                        Item {
                            ColumnLayout {
                                anchors.fill: parent
                                anchors.margins: root.s(6)
                                spacing: root.s(6)

                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: root.s(6)
                                    Label {
                                        text: qsTr("控制模式")
                                        visible: pageBackendObj.controlModeSupported
                                        color: Theme.panelText
                                        font.pixelSize: root.s(12)
                                    }
                                    StyledComboBox {
                                        id: comboControlMode
                                        objectName: "comboControlMode"
                                        Layout.preferredWidth: root.s(120)
                                        visible: pageBackendObj.controlModeSupported
                                        model: pageBackendObj.controlModeOptions
                                        currentIndex: pageBackendObj.currentControlModeIndex
                                        onActivated: pageBackendObj.applyControlMode(currentIndex)
                                    }
                                    Item {
                                        Layout.preferredWidth: root.s(10)
                                        visible: pageBackendObj.controlModeSupported
                                    }
                                    Label {
                                        text: qsTr("配置动作选取：")
                                        color: Theme.panelText
                                        font.pixelSize: root.s(12)
                                    }
                                    StyledComboBox {
                                        id: comboAction
                                        objectName: "comboAction"
                                        Layout.preferredWidth: root.s(160)
                                        model: pageBackendObj.actionList
                                    }
                                    StyledButton {
                                        objectName: "loadActionButton"
                                        text: qsTr("加载")
                                        implicitWidth: root.s(60)
                                        onClicked: pageBackendObj.loadActionClicked(comboAction.currentText)
                                    }
                                    StyledButton {
                                        objectName: "playActionButton"
                                        text: qsTr("播放")
                                        implicitWidth: root.s(60)
                                        onClicked: pageBackendObj.playActionClicked(root.collectActionPositions())
                                    }
                                    Item { Layout.preferredWidth: root.s(20) }
                                    Label {
                                        text: qsTr("预设动作选取：")
                                        color: Theme.panelText
                                        font.pixelSize: root.s(12)
                                    }
                                    TabSpinBox {
                                        id: spinInternalAction
                                        objectName: "spinInternalAction"
                                        implicitWidth: root.s(65)
                                        editable: true
                                        from: 0
                                        to: 17
                                        value: 0
                                    }
                                    StyledButton {
                                        objectName: "presetPlayButton"
                                        text: qsTr("播放")
                                        implicitWidth: root.s(60)
                                        onClicked: {
                                            console.debug("[MainPage] preset play button clicked, presetGestureId=",
                                                          spinInternalAction.value)
                                            pageBackendObj.presetPlayClicked(spinInternalAction.value)
                                        }
                                    }
                                    Item { Layout.fillWidth: true }
                                }

                                PositionRow {
                                    objectName: "actionPosRow1"
                                    Repeater {
                                        id: actionPosRow1
                                        model: Math.min(pageBackendObj.jointCount, 6)
                                        delegate: PositionEntry { firstJoint: 1 }
                                    }
                                }
                                PositionRow {
                                    objectName: "actionPosRow2"
                                    visible: pageBackendObj.jointCount > 6
                                    Repeater {
                                        id: actionPosRow2
                                        model: Math.max(0, Math.min(pageBackendObj.jointCount, 12) - 6)
                                        delegate: PositionEntry { firstJoint: 7 }
                                    }
                                }

                                Item { Layout.fillHeight: true }
                            }
                        }

                        // Aging test: up to four actions with their pauses,
                        // a torque per joint, the run's options, its CSV
                        // statistics and its log.
                        Item {
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: root.s(6)
                                spacing: root.s(8)

                                // Rows stacked from the top; the torque groups wrap.
                                Column {
                                    id: agingInputs
                                    Layout.fillWidth: true
                                    Layout.fillHeight: true
                                    Layout.preferredWidth: root.s(3)
                                    spacing: root.s(2)

                                    RowLayout {
                                        width: agingInputs.width
                                        spacing: root.s(2)
                                        AgingSlot { id: agingSlot1; number: 1 }
                                        AgingSlot { id: agingSlot2; number: 2 }
                                        AgingSlot { id: agingSlot3; number: 3 }
                                        AgingSlot { id: agingSlot4; number: 4 }
                                    }

                                    Flow {
                                        id: torqueFlow
                                        objectName: "torqueFlow"
                                        width: agingInputs.width
                                        spacing: root.s(2)
                                        Repeater {
                                            id: torqueRepeater
                                            objectName: "torqueRepeater"
                                            model: pageBackendObj.jointCount
                                            delegate: Row {
                                                required property int index
                                                spacing: root.s(2)
                                                Label {
                                                    anchors.verticalCenter: parent.verticalCenter
                                                    text: (index + 1) + "#" + qsTr("力矩：")
                                                    color: Theme.panelText
                                                    font.pixelSize: root.s(11)
                                                }
                                                StyledTextField {
                                                    objectName: "agingTorque" + (index + 1)
                                                    width: root.s(42)
                                                    text: String(pageBackendObj ? pageBackendObj.agingMixTorqueDefault : 300)
                                                    maximumLength: 4
                                                    horizontalAlignment: TextInput.AlignRight
                                                    font.pixelSize: root.s(11)
                                                    validator: IntValidator {
                                                        bottom: 0
                                                        top: pageBackendObj ? pageBackendObj.agingMixTorqueMax : 1000
                                                    }
                                                }
                                                Label {
                                                    anchors.verticalCenter: parent.verticalCenter
                                                    text: "1‰"
                                                    color: Theme.panelText
                                                    font.pixelSize: root.s(9)
                                                }
                                            }
                                        }
                                    }

                                    RowLayout {
                                        spacing: root.s(4)
                                        Label {
                                            text: qsTr("重复次数：")
                                            color: Theme.panelText
                                            font.pixelSize: root.s(11)
                                        }
                                        StyledTextField {
                                            id: leAgingRepeat
                                            objectName: "leAgingRepeat"
                                            Layout.preferredWidth: root.s(50)
                                            text: "10"
                                            maximumLength: 5
                                            horizontalAlignment: TextInput.AlignRight
                                            font.pixelSize: root.s(11)
                                        }
                                        Label {
                                            Layout.leftMargin: root.s(6)
                                            text: qsTr("位置控制")
                                            color: Theme.panelText
                                            font.pixelSize: root.s(11)
                                        }
                                        PageCheckBox {
                                            id: checkPositionControl
                                            objectName: "checkPositionControl"
                                        }
                                        Label {
                                            Layout.leftMargin: root.s(6)
                                            text: qsTr("一键带载老化")
                                            color: Theme.panelText
                                            font.pixelSize: root.s(11)
                                        }
                                        PageCheckBox {
                                            id: checkAutoAging
                                            objectName: "checkAutoAging"
                                        }
                                        Label {
                                            Layout.leftMargin: root.s(6)
                                            text: qsTr("当前次数：")
                                            color: Theme.panelText
                                            font.pixelSize: root.s(11)
                                        }
                                        Label {
                                            objectName: "agingCountLabel"
                                            Layout.preferredWidth: root.s(40)
                                            text: pageBackendObj.agingCountText
                                            color: Theme.panelText
                                            font.pixelSize: root.s(11)
                                        }
                                        Item { Layout.fillWidth: true }
                                    }

                                    RowLayout {
                                        spacing: root.s(4)
                                        Label {
                                            text: qsTr("无限循环")
                                            color: Theme.panelText
                                            font.pixelSize: root.s(11)
                                        }
                                        PageCheckBox {
                                            id: checkInfiniteRepeat
                                            objectName: "checkInfiniteRepeat"
                                        }
                                        Label {
                                            Layout.leftMargin: root.s(6)
                                            text: qsTr("日志记录")
                                            color: Theme.panelText
                                            font.pixelSize: root.s(11)
                                        }
                                        PageCheckBox {
                                            id: checkLogRecord
                                            objectName: "checkLogRecord"
                                            checked: pageBackendObj.agingLogRecordEnabled
                                            onToggled: pageBackendObj.agingLogRecordEnabled = checked
                                        }
                                        StyledButton {
                                            objectName: "agingStartStopButton"
                                            implicitWidth: root.s(100)
                                            implicitHeight: root.s(36)
                                            font.pixelSize: root.s(12)
                                            text: pageBackendObj.agingRunning ? qsTr("停止测试") : qsTr("开始测试")
                                            onClicked: root.agingStartStop()
                                        }
                                        StyledButton {
                                            objectName: "agingSaveLogButton"
                                            implicitWidth: root.s(70)
                                            implicitHeight: root.s(28)
                                            text: qsTr("保存日志")
                                            onClicked: pageBackendObj.agingSaveLogClicked()
                                        }
                                        StyledButton {
                                            objectName: "agingClearLogButton"
                                            implicitWidth: root.s(70)
                                            implicitHeight: root.s(28)
                                            text: qsTr("清除日志")
                                            onClicked: pageBackendObj.agingClearLogClicked()
                                        }
                                        Item { Layout.fillWidth: true }
                                    }

                                }

                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.fillHeight: true
                                    Layout.preferredWidth: root.s(2)
                                    spacing: root.s(4)

                                    Rectangle {
                                        objectName: "csvStatusStrip"
                                        Layout.fillWidth: true
                                        Layout.preferredHeight: root.s(26)
                                        radius: root.s(3)
                                        border.width: 1
                                        color: pageBackendObj.csvLogWriteErrorCount > 0 || pageBackendObj.csvLogWriteFailed
                                               ? Theme.logErrorBg : Theme.white
                                        border.color: pageBackendObj.csvLogPendingQueueSize > 0
                                                      ? Theme.logPendingBorder : Theme.lightBorder
                                        RowLayout {
                                            anchors.fill: parent
                                            anchors.leftMargin: root.s(8)
                                            anchors.rightMargin: root.s(8)
                                            spacing: root.s(8)
                                            Text {
                                                objectName: "csvStatusText"
                                                Layout.fillWidth: true
                                                Layout.alignment: Qt.AlignVCenter
                                                text: pageBackendObj.csvLogStatusText
                                                color: Theme.panelText
                                                font.pixelSize: root.s(11)
                                                elide: Text.ElideRight
                                            }
                                            Text {
                                                objectName: "csvBacklogMark"
                                                Layout.alignment: Qt.AlignVCenter
                                                visible: pageBackendObj.csvLogPendingQueueSize > 0
                                                text: qsTr("队列积压")
                                                color: Theme.statusWarning
                                                font.pixelSize: root.s(11)
                                            }
                                            Text {
                                                objectName: "csvErrorMark"
                                                Layout.alignment: Qt.AlignVCenter
                                                visible: pageBackendObj.csvLogWriteErrorCount > 0 || pageBackendObj.csvLogWriteFailed
                                                text: qsTr("写入异常")
                                                color: Theme.statusError
                                                font.pixelSize: root.s(11)
                                            }
                                        }
                                    }

                                    // The test's log, its newest lines.
                                    LogLinesView {
                                        id: agingLogView
                                        objectName: "agingLogArea"
                                        Layout.fillWidth: true
                                        Layout.fillHeight: true
                                        follow: LogLinesView.Follow.Never
                                        model: pageBackendObj.agingLogLines
                                        padding: root.s(4)
                                        color: Theme.white
                                        border.width: 1
                                        border.color: Theme.lightBorder
                                        radius: root.s(3)
                                        textColor: Theme.panelText
                                        font.pixelSize: root.s(11)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }


        Rectangle {
            objectName: "sidePanel"
            color: root.panelBorder
            Layout.preferredWidth: root.s(270)
            Layout.minimumWidth: root.s(270)
            Layout.maximumWidth: root.s(270)
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: root.s(4)
                spacing: root.s(4)

                ConnectionPanel {
                    Layout.fillWidth: true
                    backend: root.connectionBackend
                }

                PanelGroup {
                    id: groupStatus
                    objectName: "groupStatus"
                    title: qsTr("状态")
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    ColumnLayout {
                        anchors.fill: parent
                        spacing: root.s(7)
                        StatusRow {
                            objectName: "statusConnect"
                            caption: qsTr("连接状态:")
                            value: root.infoText("connectState")
                        }
                        StatusRow {
                            objectName: "statusModel"
                            caption: qsTr("设备型号:")
                            value: root.infoText("deviceType")
                        }
                        StatusRow {
                            objectName: "statusSoftware"
                            caption: qsTr("软件版本:")
                            value: root.infoText("softwareVersion")
                        }
                        StatusRow {
                            objectName: "statusHardware"
                            caption: qsTr("硬件版本:")
                            value: root.infoText("hardwareVersion")
                        }
                        StatusRow {
                            objectName: "statusMotor"
                            caption: qsTr("电机状态:")
                            value: pageBackendObj.enableState
                        }
                        StatusRow {
                            objectName: "statusError"
                            caption: qsTr("错误信息:")
                            value: root.infoText("errorCode")
                        }
                        StatusRow {
                            objectName: "statusDeviceId"
                            caption: qsTr("设备 ID :")
                            value: root.infoText("deviceId")
                        }
                    }
                }

                PanelGroup {
                    id: groupFunction
                    objectName: "groupFunction"
                    title: qsTr("功能")
                    Layout.fillWidth: true

                    ColumnLayout {
                        anchors.fill: parent
                        spacing: root.s(4)
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: root.s(4)
                            FunctionButton {
                                objectName: "enableButton"
                                text: qsTr("使能")
                                highlight: pageBackendObj.enableHighlighted
                                onClicked: pageBackendObj.enableClicked()
                            }
                            FunctionButton {
                                objectName: "disableButton"
                                text: qsTr("失能")
                                highlight: !pageBackendObj.enableHighlighted
                                onClicked: pageBackendObj.disableClicked()
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: root.s(4)
                            FunctionButton {
                                objectName: "refreshConfigButton"
                                text: qsTr("刷新配置")
                                onClicked: pageBackendObj.refreshConfigClicked()
                            }
                            FunctionButton {
                                objectName: "saveConfigButton"
                                text: qsTr("保存")
                                onClicked: pageBackendObj.saveClicked()
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: root.s(4)
                            FunctionButton {
                                objectName: "faultListButton"
                                text: qsTr("故障列表")
                                onClicked: pageBackendObj.faultListClicked()
                            }
                            FunctionButton {
                                objectName: "openConfigButton"
                                text: qsTr("打开配置")
                                onClicked: pageBackendObj.openConfigClicked()
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: root.s(4)
                            FunctionButton {
                                objectName: "initialPosButton"
                                text: qsTr("初始位置")
                                onClicked: pageBackendObj.initialPosClicked()
                            }
                            FunctionButton {
                                objectName: "saveCurrentPosButton"
                                text: qsTr("保存当前位置")
                                onClicked: pageBackendObj.saveCurrentPosClicked()
                            }
                        }
                        RowLayout {
                            objectName: "functionRow5"
                            Layout.fillWidth: true
                            spacing: root.s(4)
                            visible: pageBackendObj.pressureButtonVisible || pageBackendObj.resistanceButtonVisible
                            FunctionButton {
                                objectName: "pressureButton"
                                text: qsTr("压力传感器")
                                visible: pageBackendObj.pressureButtonVisible
                                onClicked: pageBackendObj.pressureSensorClicked()
                            }
                            FunctionButton {
                                objectName: "resistanceButton"
                                text: qsTr("阻力测试")
                                visible: pageBackendObj.resistanceButtonVisible
                                onClicked: pageBackendObj.resistanceTestClicked()
                            }
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }
    }
}
