pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Live table of the joints (position, current, temperature, error code),
// rebuilt from the backend after every poll, with the main window's poll
// switch and poll interval above it. A click on a cell asks for its curve.
Item {
    id: root
    required property JointMatrixBackend backend
    // The values no longer follow the hand (it stopped answering): marked
    // as such, and shown dimmed.
    property bool stale: false
    signal parameterClicked(var cell)

    function parameterDisplayName(paramId) {
        switch (paramId) {
        case "position": return qsTr("位置")
        case "current": return qsTr("电流(mA)")
        case "temperature": return qsTr("温度(℃)")
        case "error": return qsTr("错误码")
        }
        return paramId
    }

    function parameterColor(paramId) {
        switch (paramId) {
        case "position": return Theme.curve0
        case "current": return Theme.curve3
        case "temperature": return Theme.curve2
        }
        return Theme.curve7
    }

    // An empty or unreadable field changes nothing; other input is held to the
    // field's own range, so the button can never set a 1 ms poll.
    function confirmInterval() {
        const v = parseInt(pollIntervalEdit.text, 10)
        if (!isNaN(v))
            UserMainWindow.mainPollIntervalMs = Math.min(2000, Math.max(50, v))
        pollIntervalEdit.text = String(UserMainWindow.mainPollIntervalMs)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.dp(2)

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.dp(4)
            Layout.topMargin: Theme.dp(4)
            spacing: Theme.dp(4)

            Switch {
                id: pollTimerSwitch
                objectName: "pollTimerSwitch"
                // Its design width, or what a longer translation of its label needs.
                Layout.preferredWidth: Math.max(Theme.dp(66), Math.ceil(implicitWidth))
                Layout.preferredHeight: Theme.dp(22)
                padding: 0
                text: qsTr("轮询")
                checked: UserMainWindow.pollTimerEnabled
                onToggled: UserMainWindow.pollTimerEnabled = pollTimerSwitch.checked
                ToolTip.visible: hovered
                ToolTip.text: qsTr("开启或停止周期采集")
                indicator: Rectangle {
                    x: 0
                    width: Theme.dp(28)
                    height: Theme.dp(15)
                    anchors.verticalCenter: parent.verticalCenter
                    radius: height / 2
                    color: pollTimerSwitch.checked ? Theme.accent : Theme.elevated
                    border.width: 1
                    border.color: pollTimerSwitch.checked ? Theme.accentHover : Theme.border
                    Rectangle {
                        width: Theme.dp(11)
                        height: Theme.dp(11)
                        radius: width / 2
                        anchors.verticalCenter: parent.verticalCenter
                        x: pollTimerSwitch.checked ? parent.width - width - Theme.dp(2) : Theme.dp(2)
                        color: pollTimerSwitch.checked ? Theme.textOnAccent : Theme.textSecondary
                    }
                }
                contentItem: Text {
                    leftPadding: Theme.dp(34)
                    text: pollTimerSwitch.text
                    color: pollTimerSwitch.checked ? Theme.textPrimary : Theme.textSecondary
                    font.pixelSize: Theme.dp(9)
                    font.bold: true
                    font.family: Theme.fontFamily
                    verticalAlignment: Text.AlignVCenter
                }
            }

            Text {
                text: qsTr("间隔(ms)")
                color: Theme.textSecondary
                font.pixelSize: Theme.dp(10)
                font.family: Theme.fontFamily
            }

            TextField {
                id: pollIntervalEdit
                objectName: "pollIntervalEdit"
                Layout.preferredWidth: Theme.dp(60)
                Layout.preferredHeight: Theme.dp(22)
                horizontalAlignment: TextInput.AlignHCenter
                font.pixelSize: Theme.dp(10)
                font.family: Theme.fontFamily
                color: Theme.textPrimary
                padding: 0
                validator: IntValidator { bottom: 50; top: 2000 }
                text: String(UserMainWindow.mainPollIntervalMs)
                onAccepted: pollIntervalConfirmBtn.clicked()
                background: Rectangle {
                    color: Theme.elevated
                    border.width: 1
                    border.color: pollIntervalEdit.activeFocus ? Theme.accentHover : Theme.border
                    radius: Theme.dp(3)
                }
                Connections {
                    target: UserMainWindow
                    function onMainPollIntervalMsChanged() {
                        if (!pollIntervalEdit.activeFocus)
                            pollIntervalEdit.text = String(UserMainWindow.mainPollIntervalMs)
                    }
                }
            }

            UserButton {
                id: pollIntervalConfirmBtn
                objectName: "pollIntervalConfirmBtn"
                text: qsTr("确认")
                onClicked: root.confirmInterval()
            }

            Item { Layout.fillWidth: true }
        }

        // In the face, size and weight the row names are drawn in.
        TextMetrics {
            id: longestRowName
            font.family: jointStateTable.fontFamily
            font.pixelSize: jointStateTable.fontSize
            font.bold: true
            text: qsTr("关节") + Math.max(10, root.backend ? root.backend.jointCount : 0)
        }

        NotLiveBanner {
            objectName: "jointTableNotLive"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.dp(4)
            Layout.rightMargin: Theme.dp(4)
            Layout.preferredHeight: implicitHeight
            visible: root.stale
        }

        UniversalMatrixChart {
            id: jointStateTable
            objectName: "jointStateTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            opacity: root.stale ? 0.5 : 1.0
            showToolbar: false
            editable: false
            cornerLabel: qsTr("关节")
            // 45 wide, or as wide as the longest row name needs (a translation
            // longer than "关节12"), so no two rows read alike.
            rowHeaderWidth: Math.max(Theme.dp(45),
                                     Math.ceil(longestRowName.advanceWidth) + 2 * Math.round(8 * Theme.scaleFactor) + 1)
            cellWidth: Math.floor(Math.max(Theme.dp(48), (root.width - rowHeaderWidth) / 4))
            headerHeight: Theme.dp(24)
            rowHeight: Theme.dp(22)
            fontSize: Theme.dp(8)
            maxVisibleColumnCount: 4
            maxVisibleRowCount: Math.max(1, root.backend ? root.backend.jointCount : 1)
            chartBorderColor: Theme.border
            chartColor: "transparent"
            chartBorderWidth: 0
            emptyHintText: qsTr("暂无关节数据")
            headerBg: Theme.elevated
            headerText: Theme.textSecondary
            headerBorderColor: Theme.border
            rowHeaderAltColor: Theme.surface
            rowHeaderBaseColor: Theme.bg
            rowHeaderTextColor: Theme.textPrimary
            cellFallbackBg: Theme.surface
            cellFallbackText: Theme.textPrimary
            selectedBorderColorProvider: function(row, column, cell) {
                return (cell && cell.curveColor) ? cell.curveColor : Theme.highlightColor
            }

            function metricColumns() {
                return ["position", "current", "temperature", "error"].map(function(id) {
                    return { id: id, name: root.parameterDisplayName(id) }
                })
            }

            function jointRows() {
                const rows = []
                const count = root.backend ? root.backend.jointCount : 0
                for (let i = 1; i <= count; ++i)
                    rows.push({ id: "j" + i, name: qsTr("关节") + i })
                return rows
            }

            function valueAt(values, index) {
                if (!root.backend || !root.backend.connected || !values || index >= values.length)
                    return "--"
                return values[index]
            }

            function appendCell(cells, paramId, jointId, jointIndex, value, status) {
                const chartKey = jointId + ":" + paramId
                const name = root.parameterDisplayName(paramId)
                const color = root.parameterColor(paramId)
                cells.push({
                    xId: paramId, yId: jointId, value: value, status: status ? status : "normal",
                    chartKey: chartKey, jointIndex: jointIndex, jointName: qsTr("关节") + jointIndex,
                    paramId: paramId, paramName: name, curveColor: color,
                    seriesList: [{ id: chartKey, name: name, color: color, width: 2.0, source: "poll-" + paramId }]
                })
            }

            function rebuild() {
                const cells = []
                const count = root.backend ? root.backend.jointCount : 0
                for (let i = 0; i < count; ++i) {
                    const jointId = "j" + (i + 1)
                    const error = valueAt(root.backend.allErrorCodes, i)
                    appendCell(cells, "position", jointId, i + 1, valueAt(root.backend.allPositions, i), "normal")
                    appendCell(cells, "current", jointId, i + 1, valueAt(root.backend.allCurrents, i), "normal")
                    appendCell(cells, "temperature", jointId, i + 1, valueAt(root.backend.allTemperatures, i), "normal")
                    appendCell(cells, "error", jointId, i + 1, error,
                               (typeof error === "number" && error > 0) ? "error" : "normal")
                }
                configure(Object.assign({
                    title: qsTr("关节状态"),
                    xAxis: { label: qsTr("参数"), items: metricColumns() },
                    yAxis: { label: qsTr("关节"), items: jointRows() },
                    cells: cells
                }, look()))
            }

            // How the cells look, the same on every rebuild.
            function look() {
                return {
                    display: { mode: "value", showUnit: false, showGridLine: true, stickyHeader: true },
                    appearance: {
                        emptyCellText: "--", valuePrecision: 0,
                        valueModeBackground: String(Theme.elevated), valueModeTextColor: String(Theme.textPrimary),
                        emptyCellTextColor: String(Theme.textSecondary),
                        noRuleBackground: String(Theme.elevated), noRuleTextColor: String(Theme.textPrimary)
                    }
                }
            }

            // The look goes first, while the chart has no rows: each of its
            // changes re-reads every cell, and the first rebuild then builds
            // the rows once in their final look.
            Component.onCompleted: {
                configure(look())
                rebuild()
            }
            onCellClicked: function(row, column, cell) { root.parameterClicked(cell) }

            Connections {
                target: root.backend
                function onAllJointDataChanged() { jointStateTable.rebuild() }
                function onJointCountChanged() { jointStateTable.rebuild() }
                function onConnectedChanged() { jointStateTable.rebuild() }
            }
        }
    }
}
