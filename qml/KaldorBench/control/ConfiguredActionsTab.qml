import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The configured actions tab: the rows of actions the tester plays in turn
// (up to eight, scrolling sideways where the panel is narrower), the switch
// that records a run to CSV, and the tester's repeat count and start.
ColumnLayout {
    id: tab

    required property ControlPanelBackend backend
    // The action panel: its display names, and the focus it takes from its
    // text fields.
    required property Item panel

    spacing: Theme.dp(6)

    Flickable {
        id: actionStrip
        objectName: "actionStrip"
        readonly property bool overflowing: contentWidth > width + 0.5
        // The bar takes its room from the margin above the row:
        // the tab has none to spare.
        Layout.fillWidth: true
        Layout.preferredHeight: Theme.dp(22) + (overflowing ? actionStripBar.height : 0)
        Layout.leftMargin: Theme.dp(8)
        Layout.rightMargin: Theme.dp(8)
        Layout.topMargin: overflowing ? Math.max(0, Theme.dp(8) - actionStripBar.height) : Theme.dp(8)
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
            spacing: Theme.dp(4)

            Repeater {
                id: entryRepeater
                model: tab.backend ? tab.backend.actionEntries.length : 0
                delegate: ActionEntryRow {
                    backend: tab.backend
                    panel: tab.panel
                }
            }

            Rectangle {
                objectName: "addDot"
                visible: !tab.backend || tab.backend.actionEntries.length < 8
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.dp(20)
                height: Theme.dp(20)
                radius: Theme.dp(10)
                color: addArea.containsMouse ? Theme.btnPrimaryHover : Theme.btnPrimaryBg
                Text {
                    anchors.centerIn: parent
                    text: "+"
                    color: Theme.textOnBtnPrimary
                    font.pixelSize: Theme.dp(10)
                    font.weight: Theme.weightMedium
                }
                MouseArea {
                    id: addArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        tab.panel.clearTextInputFocus()
                        if (tab.backend)
                            tab.backend.addActionEntry()
                    }
                }
            }
        }
    }

    RowLayout {
        objectName: "recordRow"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.dp(8)
        Layout.rightMargin: Theme.dp(8)
        spacing: Theme.dp(6)
        ActionCheckMark {
            id: recordCheck
            objectName: "recordCheck"
            checked: tab.backend ? tab.backend.actionCsvLogEnabled : false
            onToggled: {
                if (tab.backend)
                    tab.backend.actionCsvLogEnabled = checked
                // The box keeps showing the backend's flag, whoever changes it.
                checked = Qt.binding(() => tab.backend ? tab.backend.actionCsvLogEnabled : false)
            }
            ToolTip.visible: hovered
            ToolTip.text: qsTr("勾选后开始动作时记录数据到 CSV；取消勾选则只回放不记录")
        }
        Text {
            text: qsTr("记录")
            font.pixelSize: Theme.dp(8)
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
            text: (!tab.backend || !tab.backend.actionCsvLogEnabled) ? ""
                  : (tab.backend.actionCsvLogPath !== "" ? tab.backend.actionCsvLogPath
                                                          : qsTr("（开始动作后生成）"))
            color: Theme.textSecondary
            font.pixelSize: Theme.dp(9)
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
        Layout.leftMargin: Theme.dp(8)
        Layout.rightMargin: Theme.dp(8)
        Layout.bottomMargin: Theme.dp(8)
        spacing: Theme.dp(6)
        Text {
            text: qsTr("重复:")
            color: Theme.textPrimary
            font.pixelSize: Theme.dp(10)
            font.family: Theme.fontFamily
        }
        TextField {
            id: repeatEdit
            objectName: "repeatEdit"
            Layout.preferredWidth: Theme.dp(54)
            Layout.preferredHeight: Theme.dp(22)
            text: "1"
            maximumLength: 6
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            font.pixelSize: Theme.dp(10)
            font.family: Theme.fontFamily
            validator: IntValidator { bottom: 1; top: 999999 }
            enabled: !infiniteCheck.checked
            color: enabled ? Theme.textPrimary : Theme.textDisabled
            background: Rectangle {
                color: Theme.elevated
                radius: Theme.dp(4)
                border.width: 1
                border.color: repeatEdit.activeFocus ? Theme.accentHover : Theme.border
            }
        }
        Text {
            text: qsTr("次")
            color: Theme.textPrimary
            font.pixelSize: Theme.dp(10)
            font.family: Theme.fontFamily
        }
        ActionCheckMark {
            id: infiniteCheck
            objectName: "infiniteCheck"
        }
        Text {
            text: qsTr("∞")
            font.pixelSize: Theme.dp(8)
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
            text: tab.backend ? qsTr("已运行: %1次").arg(tab.backend.testerCount) : ""
            color: Theme.accentHover
            font.pixelSize: Theme.dp(10)
            font.bold: true
            font.family: Theme.fontFamily
        }
        Rectangle {
            objectName: "startStopButton"
            readonly property bool running: tab.backend !== null && tab.backend.testerRunning
            Layout.preferredWidth: Theme.dp(72)
            Layout.preferredHeight: Theme.dp(24)
            radius: Theme.dp(6)
            color: running ? Theme.statusError : Theme.statusOk
            Text {
                objectName: "startStopLabel"
                anchors.centerIn: parent
                text: parent.running ? qsTr("停止") : qsTr("开始")
                color: Theme.white
                font.pixelSize: Theme.dp(11)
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
                    tab.panel.clearTextInputFocus()
                    if (tab.backend)
                        tab.backend.toggleTester(tab.backend.actionEntries,
                                                 parseInt(repeatEdit.text) || 1, infiniteCheck.checked)
                }
            }
        }
    }
}
