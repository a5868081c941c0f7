import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Register browser tab: the ten joint servos on the left, the chosen servo's
// registers as a table on the right, and below it the panel that writes the
// chosen register or reads the servo again. Everything shown comes from the
// page's own backend; a click only asks it.
Item {
    id: root

    readonly property SeleteWidgetBackend swBackend: swBackendObj
    readonly property color panelBg: Theme.debugPanelBg
    readonly property color panelText: Theme.panelText
    readonly property color inputBorder: Theme.debugInputBorder
    readonly property color selectedBg: Theme.debugSelectedBg
    readonly property color hoverBg: Theme.debugHoverBg
    readonly property real fontSize: sc(12)

    // N scaled: rounded to whole pixels, halves up.
    function sc(n) { return Math.round(n * Theme.scaleFactor) }
    function columnWidth(column) {
        if (column === 0 || (column >= 2 && column <= 5))
            return 70
        if (column === 1)
            return 120
        return 0
    }

    SeleteWidgetBackend {
        id: swBackendObj
    }

    component WButton: StyledButton {
        normalColor: Theme.white
        hoverColor: Theme.debugBtnHover
        pressedColor: Theme.debugBtnPressed
        borderColor: root.inputBorder
        disabledColor: Theme.debugDisabledBg
        disabledTextColor: Theme.debugDisabledText
        radius: root.sc(2)
        font.pixelSize: root.fontSize
    }

    Rectangle {
        anchors.fill: parent
        color: root.panelBg
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: root.sc(4)
        spacing: root.sc(4)

        Rectangle {
            objectName: "navPanel"
            Layout.preferredWidth: root.sc(150)
            Layout.minimumWidth: root.sc(150)
            Layout.maximumWidth: root.sc(150)
            Layout.fillHeight: true
            color: Theme.white
            border.width: 1
            border.color: Theme.lightNavBorder
            radius: root.sc(4)

            ListView {
                id: navList
                objectName: "navList"
                anchors.fill: parent
                anchors.leftMargin: root.sc(4)
                anchors.rightMargin: root.sc(4)
                anchors.bottomMargin: root.sc(4)
                anchors.topMargin: root.sc(8)
                clip: true
                model: swBackendObj.navigationItems
                currentIndex: swBackendObj.currentNavIndex

                delegate: Rectangle {
                    id: navItem
                    required property int index
                    required property string modelData
                    readonly property bool current: index === swBackendObj.currentNavIndex
                    objectName: "navItem_" + index
                    width: navList.width
                    height: root.sc(28)
                    radius: root.sc(2)
                    border.width: 1
                    color: current ? root.selectedBg : navMouse.containsMouse ? root.hoverBg : "transparent"
                    border.color: current ? root.selectedBg
                                  : navMouse.containsMouse ? Theme.lightNavHoverBorder : "transparent"

                    Text {
                        objectName: "navLabel"
                        anchors.fill: parent
                        anchors.leftMargin: root.sc(8)
                        text: navItem.modelData
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: root.sc(11)
                        font.family: "Microsoft YaHei"
                        color: navItem.current ? "white" : root.panelText
                        elide: Text.ElideRight
                    }
                    MouseArea {
                        id: navMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: swBackendObj.selectNavItem(navItem.index)
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: root.sc(4)

            Rectangle {
                objectName: "registerTable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: Theme.white
                border.width: 1
                border.color: Theme.lightNavBorder
                radius: root.sc(2)

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    Rectangle {
                        objectName: "headerRow"
                        Layout.fillWidth: true
                        Layout.preferredHeight: root.sc(30)
                        color: Theme.lightTableHeaderBg
                        border.width: 1
                        border.color: Theme.lightTableBorder

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: root.sc(2)
                            anchors.rightMargin: root.sc(2)
                            spacing: 0

                            Repeater {
                                model: swBackendObj.tableHeaders
                                delegate: Item {
                                    required property int index
                                    required property string modelData
                                    objectName: "headerCell_" + index
                                    Layout.fillHeight: true
                                    Layout.fillWidth: index === 6
                                    Layout.preferredWidth: index === 6 ? -1 : root.columnWidth(index)
                                    implicitWidth: 0

                                    Text {
                                        anchors.fill: parent
                                        anchors.leftMargin: root.sc(4)
                                        text: parent.modelData
                                        font.pixelSize: root.fontSize
                                        font.bold: true
                                        color: root.panelText
                                        verticalAlignment: Text.AlignVCenter
                                        elide: Text.ElideRight
                                    }
                                    Rectangle {
                                        visible: parent.index <= 5
                                        anchors.right: parent.right
                                        width: root.sc(1)
                                        height: parent.height
                                        color: Theme.lightTableBorder
                                    }
                                }
                            }
                        }
                    }

                    ListView {
                        id: rowList
                        objectName: "rowList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        model: swBackendObj.tableRowCount

                        delegate: Rectangle {
                            id: rowItem
                            required property int index
                            readonly property var cells: {
                                var data = swBackendObj.tableData
                                var entry = index < data.length ? data[index] : null
                                return entry === null || entry === undefined ? [] : entry
                            }
                            objectName: "row_" + index
                            width: rowList.width
                            height: root.sc(50)
                            color: swBackendObj.selectedRowIndex === index ? root.selectedBg
                                   : index % 2 === 0 ? Theme.white : Theme.lightTableAltRow

                            MouseArea {
                                objectName: "rowMouse"
                                anchors.fill: parent
                                onClicked: swBackendObj.selectTableRow(rowItem.index)
                            }

                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: root.sc(2)
                                anchors.rightMargin: root.sc(2)
                                spacing: 0

                                Repeater {
                                    model: rowItem.cells.length
                                    delegate: Item {
                                        id: cellItem
                                        required property int index
                                        readonly property var value: rowItem.cells[index]
                                        readonly property string cellText: value === undefined ? "" : String(value)
                                        // The shared tooltip this cell asks for.
                                        readonly property var cellToolTip: ToolTip.toolTip
                                        objectName: "cell_" + index
                                        Layout.fillHeight: true
                                        Layout.fillWidth: index === 6
                                        Layout.preferredWidth: index === 6 ? -1 : root.columnWidth(index)
                                        implicitWidth: 0

                                        Text {
                                            id: cellLabel
                                            objectName: "cellText"
                                            anchors.fill: parent
                                            anchors.leftMargin: root.sc(4)
                                            anchors.rightMargin: root.sc(4)
                                            text: cellItem.cellText
                                            font.pixelSize: root.sc(11)
                                            color: root.panelText
                                            horizontalAlignment: Text.AlignLeft
                                            verticalAlignment: Text.AlignVCenter
                                            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                                            maximumLineCount: 3
                                            elide: Text.ElideRight
                                        }
                                        Rectangle {
                                            visible: cellItem.index <= 5
                                            anchors.right: parent.right
                                            width: root.sc(1)
                                            height: parent.height
                                            color: Theme.lightTableSeparator
                                        }
                                        // Hover only: presses and clicks go on to the row.
                                        MouseArea {
                                            id: cellHover
                                            anchors.fill: parent
                                            hoverEnabled: true
                                            acceptedButtons: Qt.NoButton
                                        }
                                        ToolTip.visible: cellHover.containsMouse && cellItem.cellText !== ""
                                        ToolTip.delay: 500
                                        ToolTip.text: cellItem.cellText
                                    }
                                }
                            }

                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: root.sc(1)
                                color: Theme.lightTableSeparator
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "modifyPanel"
                Layout.fillWidth: true
                Layout.preferredHeight: root.sc(120)
                Layout.maximumHeight: root.sc(120)
                color: root.panelBg

                RowLayout {
                    anchors.fill: parent
                    spacing: 0

                    Item {
                        Layout.fillWidth: true
                    }

                    GroupBox {
                        id: groupBox
                        objectName: "modifyGroup"
                        title: qsTr("设置关节参数")
                        Layout.preferredWidth: root.sc(250)
                        Layout.maximumWidth: root.sc(250)
                        Layout.preferredHeight: root.sc(110)
                        Layout.maximumHeight: root.sc(110)
                        Layout.alignment: Qt.AlignVCenter
                        leftPadding: 8
                        rightPadding: 8
                        bottomPadding: 8
                        topPadding: 24

                        background: Rectangle {
                            y: groupBox.topPadding - groupBox.bottomPadding
                            width: parent.width
                            height: parent.height - groupBox.topPadding + groupBox.bottomPadding
                            color: Theme.white
                            border.width: 1
                            border.color: root.inputBorder
                            radius: root.sc(4)
                        }
                        label: Label {
                            x: 8
                            y: 0
                            text: groupBox.title
                            color: root.panelText
                            font.pixelSize: root.fontSize
                        }

                        GridLayout {
                            anchors.fill: parent
                            columns: 2
                            rows: 2
                            columnSpacing: root.sc(8)
                            rowSpacing: root.sc(6)

                            Label {
                                objectName: "paramName"
                                Layout.fillWidth: true
                                text: swBackendObj.selectedParamName
                                color: root.panelText
                                font.pixelSize: root.fontSize
                                elide: Text.ElideRight
                            }
                            WButton {
                                objectName: "refreshButton"
                                text: qsTr("刷新数据")
                                implicitWidth: root.sc(80)
                                implicitHeight: root.sc(28)
                                onClicked: swBackendObj.refreshData()
                            }
                            StyledTextField {
                                id: modifyInput
                                objectName: "modifyInput"
                                Layout.fillWidth: true
                                implicitHeight: root.sc(28)
                                font.pixelSize: root.fontSize
                                borderColor: root.inputBorder
                                radius: root.sc(2)
                            }
                            WButton {
                                objectName: "modifyButton"
                                text: qsTr("修改")
                                implicitWidth: root.sc(80)
                                implicitHeight: root.sc(28)
                                enabled: swBackendObj.modifyEnabled
                                onClicked: swBackendObj.modifyParam(modifyInput.text)
                            }
                        }
                    }
                }
            }
        }
    }
}
