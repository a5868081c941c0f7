import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Engineering main page: the grid of joint tiles fed by the poll manager, and
// the right-hand column with the connection panel and the device status.
Item {
    id: page

    property ConnectionBackend connectionBackend: null
    readonly property MainPageBackend backend: mainBackend
    readonly property MainPageBackend pageBackend: mainBackend
    readonly property bool deviceConnected: connectionBackend !== null && connectionBackend.connected
    // The twenty joint tiles' models, in creation order.
    property var axisBackends: []
    readonly property AxisPlotBackend axisPlotBackend: plotBackend
    readonly property PressureDisplayBackend mainPressureBackend: pressureBackendObj
    readonly property ResistanceTestBackend mainResistanceBackend: resistanceBackendObj

    MainPageBackend {
        id: mainBackend
        axisPlotBackend: plotBackend
        pressureBackend: pressureBackendObj
        resistanceBackend: resistanceBackendObj
        dataCache: dataCacheObj
        actionBackend: actionBackendObj
        agingBackend: agingBackendObj
    }
    AgingTestBackend {
        id: agingBackendObj
    }
    AxisDataCache {
        id: dataCacheObj
    }
    ActionPlaybackBackend {
        id: actionBackendObj
    }
    AxisPlotBackend {
        id: plotBackend
    }
    PressureDisplayBackend {
        id: pressureBackendObj
    }
    ResistanceTestBackend {
        id: resistanceBackendObj
    }

    // The tab pages' editable number box: its text centred, "+" over "-"
    // at the right edge.
    component TabSpinBox: SpinBox {
        id: box
        editable: true
        rightPadding: page.s(18)
        background: Rectangle {
            color: Theme.white
            border.width: 1
            border.color: Theme.inputBorder
            radius: page.s(3)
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
            width: page.s(18)
            height: box.height / 2
            color: box.up.pressed ? Theme.buttonPressed : (box.up.hovered ? Theme.buttonHover : Theme.spinBoxBg)
            border.color: Theme.inputBorder
            Text { anchors.centerIn: parent; text: "+"; color: Theme.panelText }
        }
        down.indicator: Rectangle {
            x: box.width - width
            y: box.height / 2
            width: page.s(18)
            height: box.height / 2
            color: box.down.pressed ? Theme.buttonPressed : (box.down.hovered ? Theme.buttonHover : Theme.spinBoxBg)
            border.color: Theme.inputBorder
            Text { anchors.centerIn: parent; text: "-"; color: Theme.panelText }
        }
    }

    function s(n) { return Math.round(n * Theme.scaleFactor) }

    // The action position fields, read with parseInt (0 for no number).
    function collectActionPositions() {
        const list = []
        const count = Math.min(mainBackend.jointCount, 12)
        for (let joint = 1; joint <= count; ++joint) {
            const field = findField(page, "actionPos" + joint)
            const value = field ? parseInt(field.text) : NaN
            list.push(isNaN(value) ? 0 : value)
        }
        return list
    }
    function findField(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name)
                return child
            const found = findField(child, name)
            if (found)
                return found
        }
        return null
    }

    // The joint curve window: its page is loaded each time it shows and
    // unloaded while it is hidden.
    Window {
        id: plotWindow
        objectName: "plotWindow"
        title: qsTr("关节曲线 #")
        width: page.s(590)
        height: page.s(762)
        visible: plotBackend.visible
        onClosing: plotBackend.onWindowClosing()
        Loader {
            id: plotLoader
            objectName: "plotLoader"
            anchors.fill: parent
            active: plotWindow.visible
            onActiveChanged: {
                if (active)
                    setSource("qrc:/KaldorBench/axis/AxisPlotPage.qml", { "backend": plotBackend })
            }
        }
    }

    // The resistance test window; closing it resumes polling. It cannot be
    // closed while a test runs. The page exists only while the window shows;
    // the backend keeps the log, the folder and the curves.
    Window {
        id: resistanceWindow
        objectName: "resistanceWindow"
        title: qsTr("阻力测试")
        width: page.s(980)
        height: page.s(800)
        visible: resistanceBackendObj.visible
        onClosing: close => {
            if (resistanceBackendObj.running) {
                close.accepted = false
                return
            }
            resistanceBackendObj.visible = false
        }

        Loader {
            objectName: "resistancePageLoader"
            anchors.fill: parent
            active: resistanceWindow.visible
            sourceComponent: ResistanceTestPage {
                backend: resistanceBackendObj
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.panelBorder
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
                            visible: index < mainBackend.jointCount
                            Layout.fillWidth: true
                            Layout.preferredHeight: page.s(110)
                            Layout.minimumWidth: page.s(300)
                            Component.onCompleted: {
                                backend.axisIndex = index + 1
                                const list = page.axisBackends
                                list.push(backend)
                                page.axisBackends = list
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "tabArea"
                Layout.fillWidth: true
                Layout.preferredHeight: page.s(250)
                Layout.maximumHeight: page.s(250)
                color: Theme.panelBorder

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    TabBar {
                        id: tabBar
                        objectName: "tabBar"
                        Layout.alignment: Qt.AlignHCenter
                        background: Rectangle { color: Theme.panelBorder }
                        Repeater {
                            model: [qsTr("关节详情"), qsTr("动作播放")]
                            delegate: TabButton {
                                id: tabButton
                                required property string modelData
                                required property int index
                                text: modelData
                                width: implicitWidth
                                background: Rectangle {
                                    color: tabBar.currentIndex === tabButton.index ? Theme.white : Theme.panelBorder
                                    border.width: 1
                                    border.color: Theme.lightBorder
                                }
                                contentItem: Text {
                                    text: tabButton.text
                                    color: Theme.panelText
                                    font.pixelSize: page.s(12)
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                }
                            }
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
                                anchors.margins: page.s(6)
                                spacing: 0

                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.fillHeight: true
                                    Layout.preferredWidth: page.s(3)
                                    spacing: page.s(6)

                                    RowLayout {
                                        spacing: page.s(6)
                                        Label {
                                            text: qsTr("当前关节：")
                                            color: Theme.panelText
                                            font.pixelSize: page.s(12)
                                        }
                                        TabSpinBox {
                                            id: spinDetailJoint
                                            objectName: "spinDetailJoint"
                                            implicitWidth: page.s(70)
                                            editable: true
                                            from: 1
                                            to: mainBackend.jointCount
                                            value: mainBackend.currentDetailJoint
                                        }
                                        StyledButton {
                                            objectName: "switchDetailButton"
                                            text: qsTr("切换")
                                            implicitWidth: page.s(60)
                                            onClicked: mainBackend.switchDetailJoint(spinDetailJoint.value)
                                        }
                                        StyledButton {
                                            objectName: "realtimePlotButton"
                                            text: qsTr("实时曲线")
                                            implicitWidth: page.s(80)
                                            onClicked: mainBackend.realtimePlotClicked()
                                        }
                                    }

                                    GridLayout {
                                        Layout.fillWidth: true
                                        columns: 6
                                        rowSpacing: page.s(4)
                                        columnSpacing: page.s(8)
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
                                                spacing: page.s(8)
                                                Label {
                                                    text: cell.modelData[0]
                                                    color: Theme.panelText
                                                    font.pixelSize: page.s(12)
                                                }
                                                Label {
                                                    objectName: cell.modelData[1]
                                                    Layout.preferredWidth: page.s(60)
                                                    horizontalAlignment: Text.AlignRight
                                                    text: mainBackend[cell.modelData[1]]
                                                    color: Theme.panelText
                                                    font.pixelSize: page.s(12)
                                                }
                                                Label {
                                                    text: cell.modelData[2]
                                                    color: Theme.panelText
                                                    font.pixelSize: page.s(12)
                                                }
                                            }
                                        }
                                    }
                                    Item { Layout.fillHeight: true }
                                }

                                Rectangle {
                                    Layout.preferredWidth: 1
                                    Layout.fillHeight: true
                                    Layout.topMargin: page.s(4)
                                    Layout.bottomMargin: page.s(4)
                                    Layout.leftMargin: page.s(8)
                                    Layout.rightMargin: page.s(8)
                                    color: Theme.lightBorder
                                }

                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.fillHeight: true
                                    Layout.preferredWidth: page.s(2)
                                    spacing: page.s(8)
                                    RowLayout {
                                        Layout.alignment: Qt.AlignRight
                                        spacing: page.s(4)
                                        Label {
                                            text: qsTr("实时数据刷新")
                                            color: Theme.panelText
                                            font.pixelSize: page.s(12)
                                        }
                                        CheckBox {
                                            id: checkRealtimeRefresh
                                            checked: true
                                        }
                                    }
                                    RowLayout {
                                        spacing: page.s(4)
                                        Label {
                                            text: qsTr("实时数据刷新间隔：")
                                            color: Theme.panelText
                                            font.pixelSize: page.s(12)
                                        }
                                        StyledTextField {
                                            id: leRefreshInterval
                                            Layout.preferredWidth: page.s(50)
                                            text: "10"
                                            horizontalAlignment: TextInput.AlignRight
                                            font.pixelSize: page.s(12)
                                        }
                                        Label {
                                            text: qsTr("毫秒")
                                            color: Theme.panelText
                                            font.pixelSize: page.s(12)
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
                                anchors.margins: page.s(6)
                                spacing: page.s(6)

                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: page.s(6)
                                    Label {
                                        text: qsTr("控制模式")
                                        visible: mainBackend.controlModeSupported
                                        color: Theme.panelText
                                        font.pixelSize: page.s(12)
                                    }
                                    StyledComboBox {
                                        id: comboControlMode
                                        objectName: "comboControlMode"
                                        Layout.preferredWidth: page.s(120)
                                        visible: mainBackend.controlModeSupported
                                        model: mainBackend.controlModeOptions
                                        currentIndex: mainBackend.currentControlModeIndex
                                        onActivated: mainBackend.applyControlMode(currentIndex)
                                    }
                                    Item {
                                        Layout.preferredWidth: page.s(10)
                                        visible: mainBackend.controlModeSupported
                                    }
                                    Label {
                                        text: qsTr("配置动作选取：")
                                        color: Theme.panelText
                                        font.pixelSize: page.s(12)
                                    }
                                    StyledComboBox {
                                        id: comboAction
                                        objectName: "comboAction"
                                        Layout.preferredWidth: page.s(160)
                                        model: mainBackend.actionList
                                    }
                                    StyledButton {
                                        objectName: "loadActionButton"
                                        text: qsTr("加载")
                                        implicitWidth: page.s(60)
                                        onClicked: mainBackend.loadActionClicked(comboAction.currentText)
                                    }
                                    StyledButton {
                                        objectName: "playActionButton"
                                        text: qsTr("播放")
                                        implicitWidth: page.s(60)
                                        onClicked: mainBackend.playActionClicked(page.collectActionPositions())
                                    }
                                    Item { Layout.preferredWidth: page.s(20) }
                                    Label {
                                        text: qsTr("预设动作选取：")
                                        color: Theme.panelText
                                        font.pixelSize: page.s(12)
                                    }
                                    TabSpinBox {
                                        id: spinInternalAction
                                        objectName: "spinInternalAction"
                                        implicitWidth: page.s(65)
                                        editable: true
                                        from: 0
                                        to: 17
                                        value: 0
                                    }
                                    StyledButton {
                                        objectName: "presetPlayButton"
                                        text: qsTr("播放")
                                        implicitWidth: page.s(60)
                                        onClicked: {
                                            console.debug("[MainPage.qml] preset play button clicked, presetGestureId=",
                                                          spinInternalAction.value)
                                            mainBackend.presetPlayClicked(spinInternalAction.value)
                                        }
                                    }
                                    Item { Layout.fillWidth: true }
                                }

                                Repeater {
                                    id: actionPosRows
                                    model: 2
                                    delegate: RowLayout {
                                        id: posRow
                                        required property int index
                                        readonly property int firstJoint: index * 6 + 1
                                        readonly property int fieldCount:
                                            Math.max(0, Math.min(mainBackend.jointCount, 12) - index * 6) > 6
                                            ? 6 : Math.max(0, Math.min(mainBackend.jointCount, 12) - index * 6)
                                        Layout.fillWidth: true
                                        spacing: page.s(4)
                                        visible: fieldCount > 0
                                        Repeater {
                                            model: posRow.fieldCount
                                            delegate: RowLayout {
                                                id: posEntry
                                                required property int index
                                                readonly property int joint: posRow.firstJoint + index
                                                spacing: page.s(2)
                                                Label {
                                                    text: "#" + posEntry.joint
                                                    color: Theme.panelText
                                                    font.pixelSize: page.s(12)
                                                }
                                                StyledTextField {
                                                    id: posField
                                                    objectName: "actionPos" + posEntry.joint
                                                    Layout.fillWidth: true
                                                    Layout.preferredWidth: page.s(60)
                                                    text: "0"
                                                    horizontalAlignment: TextInput.AlignRight
                                                    font.pixelSize: page.s(12)
                                                    Connections {
                                                        target: mainBackend
                                                        function onActionPositionsLoaded(positions) {
                                                            if (posEntry.joint - 1 < positions.length)
                                                                posField.text = String(positions[posEntry.joint - 1])
                                                        }
                                                    }
                                                }
                                            }
                                        }
                                    }
                                }

                                Item { Layout.fillHeight: true }
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            color: Theme.panelBorder
            Layout.preferredWidth: Math.round(270 * Theme.scaleFactor)
            Layout.minimumWidth: Math.round(270 * Theme.scaleFactor)
            Layout.maximumWidth: Math.round(270 * Theme.scaleFactor)
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Math.round(4 * Theme.scaleFactor)
                spacing: Math.round(4 * Theme.scaleFactor)

                ConnectionPanel {
                    Layout.fillWidth: true
                    backend: page.connectionBackend
                }

                StyledGroupBox {
                    title: qsTr("状态")
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    ColumnLayout {
                        anchors.fill: parent
                        spacing: Theme.dp(6)

                        Text {
                            objectName: "connectState"
                            text: page.deviceConnected ? qsTr("设备在线") : qsTr("设备离线")
                            color: page.deviceConnected ? Theme.statusConnected : Theme.panelText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody()
                        }
                        GridLayout {
                            columns: 2
                            Layout.fillWidth: true
                            columnSpacing: page.s(4)
                            rowSpacing: page.s(4)
                            StyledButton {
                                objectName: "enableButton"
                                text: qsTr("使能")
                                Layout.fillWidth: true
                                highlight: mainBackend.enableHighlighted
                                onClicked: mainBackend.enableClicked()
                            }
                            StyledButton {
                                objectName: "disableButton"
                                text: qsTr("失能")
                                Layout.fillWidth: true
                                onClicked: mainBackend.disableClicked()
                            }
                            StyledButton {
                                objectName: "saveConfigButton"
                                text: qsTr("保存")
                                Layout.fillWidth: true
                                onClicked: mainBackend.saveClicked()
                            }
                            StyledButton {
                                objectName: "faultListButton"
                                text: qsTr("故障列表")
                                Layout.fillWidth: true
                                onClicked: mainBackend.faultListClicked()
                            }
                            StyledButton {
                                objectName: "initialPosButton"
                                text: qsTr("初始位置")
                                Layout.fillWidth: true
                                onClicked: mainBackend.initialPosClicked()
                            }
                            StyledButton {
                                objectName: "resistanceButton"
                                text: qsTr("阻力测试")
                                Layout.fillWidth: true
                                visible: mainBackend.resistanceButtonVisible
                                onClicked: mainBackend.resistanceTestClicked()
                            }
                            StyledButton {
                                objectName: "refreshConfigButton"
                                text: qsTr("刷新配置")
                                Layout.fillWidth: true
                                onClicked: mainBackend.refreshConfigClicked()
                            }
                            StyledButton {
                                objectName: "openConfigButton"
                                text: qsTr("打开配置")
                                Layout.fillWidth: true
                                onClicked: mainBackend.openConfigClicked()
                            }
                            StyledButton {
                                objectName: "saveCurrentPosButton"
                                text: qsTr("保存当前位置")
                                Layout.fillWidth: true
                                onClicked: mainBackend.saveCurrentPosClicked()
                            }
                        }
                        Text {
                            text: qsTr("关节数：%1").arg(mainBackend.jointCount)
                            color: Theme.panelText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody()
                        }
                        Item {
                            Layout.fillHeight: true
                        }
                    }
                }
            }
        }
    }
}
