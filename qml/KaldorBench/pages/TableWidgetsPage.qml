import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Factory test report tab: tester name and employee number, the three save
// buttons, and the report table under a fixed header row. Merged blocks of
// the report are drawn once, by the overlay of their top cell.
Item {
    id: root

    readonly property TableWidgetsBackend backend: backendObj
    readonly property color panelBorder: Theme.panelBorder
    readonly property color panelText: Theme.panelText
    readonly property color inputBorder: Theme.inputBorder
    readonly property color buttonHover: Theme.buttonHover
    readonly property color buttonPressed: Theme.buttonPressed
    readonly property color headerBg: Theme.tableHeaderBg
    readonly property color headerText: Theme.tableHeaderText
    readonly property color altRowColor: Theme.tableAltRow
    readonly property color defaultRowColor: Theme.tableDefaultRow
    readonly property color gridColor: Theme.tableGrid
    readonly property var columnWidths: [30, 100, 450, 60, 70, 55, 55, 55, 55, 55]
    readonly property int rowHeight: 40

    width: sc(900)
    height: sc(610)

    // N scaled: rounded to whole pixels, halves up.
    function sc(n) { return Math.round(n * Theme.scaleFactor) }

    function spanWidth(startCol, span) {
        var w = 0
        for (var i = startCol; i < startCol + span && i < columnWidths.length; ++i)
            w += columnWidths[i]
        return w
    }

    TableWidgetsBackend {
        id: backendObj
    }

    component SaveButton: Button {
        id: saveButton
        font.pixelSize: root.sc(12)
        background: Rectangle {
            radius: root.sc(3)
            border.width: 1
            border.color: root.inputBorder
            color: saveButton.pressed ? root.buttonPressed : saveButton.hovered ? root.buttonHover : root.inputBorder
        }
        contentItem: Text {
            text: saveButton.text
            font: saveButton.font
            color: root.panelText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Rectangle {
        anchors.fill: parent
        color: root.panelBorder
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "toolbar"
            Layout.fillWidth: true
            Layout.preferredHeight: root.sc(36)
            Layout.leftMargin: root.sc(8)
            Layout.rightMargin: root.sc(8)
            spacing: root.sc(8)

            Label {
                text: qsTr("输入用户名和工号")
                color: root.panelText
                font.pixelSize: root.sc(12)
                Layout.alignment: Qt.AlignVCenter
            }
            StyledTextField {
                id: tfName
                objectName: "tfName"
                placeholderText: qsTr("用户名")
                text: backendObj.userName
                color: root.panelText
                font.pixelSize: root.sc(12)
                Layout.preferredWidth: root.sc(71)
                Layout.preferredHeight: root.sc(28)
                Layout.alignment: Qt.AlignVCenter
                onTextChanged: backendObj.userName = text
            }
            StyledTextField {
                id: tfId
                objectName: "tfId"
                placeholderText: qsTr("工号")
                text: backendObj.userId
                color: root.panelText
                font.pixelSize: root.sc(12)
                Layout.preferredWidth: root.sc(71)
                Layout.preferredHeight: root.sc(28)
                Layout.alignment: Qt.AlignVCenter
                onTextChanged: backendObj.userId = text
            }
            SaveButton {
                objectName: "saveCsvButton"
                text: qsTr("保存csv格式")
                Layout.preferredWidth: root.sc(108)
                Layout.preferredHeight: root.sc(28)
                Layout.alignment: Qt.AlignVCenter
                onClicked: backendObj.saveCsv()
            }
            SaveButton {
                objectName: "saveXlsxButton"
                text: qsTr("保存为xlsx格式")
                Layout.preferredWidth: root.sc(121)
                Layout.preferredHeight: root.sc(28)
                Layout.alignment: Qt.AlignVCenter
                onClicked: backendObj.saveXlsx()
            }
            SaveButton {
                objectName: "saveXlsxSplitButton"
                text: qsTr("保存为xlsx格式(分类)")
                Layout.preferredWidth: root.sc(135)
                Layout.preferredHeight: root.sc(28)
                Layout.alignment: Qt.AlignVCenter
                onClicked: backendObj.saveXlsxSplit()
            }
            Item {
                Layout.fillWidth: true
            }
        }

        Rectangle {
            objectName: "separator"
            Layout.fillWidth: true
            Layout.preferredHeight: root.sc(1)
            color: Theme.separatorLine
        }

        Item {
            id: tableArea
            Layout.fillWidth: true
            Layout.fillHeight: true

            Row {
                id: headerRow
                objectName: "headerRow"
                x: -tableView.contentX
                y: 0
                z: 2

                Repeater {
                    model: root.columnWidths.length
                    delegate: Rectangle {
                        required property int index
                        width: root.columnWidths[index]
                        height: root.sc(28)
                        color: root.headerBg
                        border.width: 1
                        border.color: Theme.tableHeaderBorder

                        Text {
                            anchors.fill: parent
                            text: {
                                var t = backendObj.tableModel.headerData(index, Qt.Horizontal)
                                return t === undefined || t === null ? "" : t
                            }
                            color: root.headerText
                            font.pixelSize: root.sc(12)
                            font.bold: true
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }

            TableView {
                id: tableView
                objectName: "tableView"
                anchors.top: headerRow.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                rowSpacing: 0
                columnSpacing: 0
                model: backendObj.tableModel
                columnWidthProvider: function (column) {
                    return column >= 0 && column < root.columnWidths.length ? root.columnWidths[column] : 55
                }
                rowHeightProvider: function (row) { return root.rowHeight }
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }

                delegate: Rectangle {
                    id: cellDelegate
                    objectName: "cell_" + row + "_" + column

                    required property int row
                    required property int column
                    required property string display
                    required property int mergeRowSpan
                    required property int mergeColSpan
                    required property bool isMergedAway
                    required property bool isEditable
                    required property bool hasTestButton

                    readonly property bool merged: mergeRowSpan > 1 || mergeColSpan > 1
                    readonly property color rowColor: row % 2 === 1 ? root.altRowColor : root.defaultRowColor

                    implicitWidth: isMergedAway ? 0
                                   : (column >= 0 && column < root.columnWidths.length ? root.columnWidths[column] : 55)
                    implicitHeight: isMergedAway ? 0 : root.rowHeight
                    visible: !isMergedAway
                    color: rowColor
                    border.width: 1
                    border.color: root.gridColor

                    onDisplayChanged: editField.text = display
                    // A cell taken from the view's pool can still hold text
                    // typed into the cell it served before: that edit is
                    // committed only as the cell leaves the view, too late to
                    // reach the pooled field, and no display change resets it
                    // when both cells held the same text.
                    TableView.onReused: editField.text = display

                    Item {
                        id: mergeOverlay
                        objectName: "mergeOverlay"
                        x: 0
                        y: 0
                        width: root.spanWidth(cellDelegate.column, cellDelegate.mergeColSpan)
                        height: cellDelegate.mergeRowSpan * root.rowHeight
                        z: cellDelegate.merged ? 10 : 0
                        visible: !cellDelegate.isMergedAway

                        Rectangle {
                            objectName: "mergeBackground"
                            anchors.fill: parent
                            visible: cellDelegate.merged
                            color: cellDelegate.rowColor
                            border.width: 1
                            border.color: root.gridColor

                            Repeater {
                                model: Math.max(0, cellDelegate.mergeRowSpan - 1)
                                delegate: Rectangle {
                                    required property int index
                                    objectName: "mergeLine"
                                    y: (index + 1) * root.rowHeight
                                    width: parent.width
                                    height: root.sc(1)
                                    color: root.gridColor
                                    opacity: 0.4
                                }
                            }
                        }

                        Text {
                            objectName: "mergeText"
                            anchors.fill: parent
                            anchors.leftMargin: root.sc(4)
                            anchors.rightMargin: root.sc(4)
                            visible: cellDelegate.merged && !cellDelegate.hasTestButton
                            text: cellDelegate.display
                            color: "red"
                            font.pixelSize: root.sc(11)
                            wrapMode: Text.WordWrap
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            verticalAlignment: Text.AlignVCenter
                        }
                    }

                    Button {
                        id: passButton
                        objectName: "testButton"
                        anchors.centerIn: parent
                        width: parent.width - 8
                        height: Math.min(parent.height - 8, 26)
                        visible: cellDelegate.hasTestButton && !cellDelegate.merged
                        text: qsTr("测试通过")
                        font.pixelSize: root.sc(10)
                        background: Rectangle {
                            radius: root.sc(2)
                            border.width: 1
                            border.color: root.inputBorder
                            color: passButton.pressed ? root.buttonPressed
                                 : passButton.hovered ? root.buttonHover : Theme.tableBtnDefault
                        }
                        contentItem: Text {
                            text: passButton.text
                            font: passButton.font
                            color: root.panelText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        onClicked: backendObj.testPass(cellDelegate.row)
                    }

                    StyledTextField {
                        id: editField
                        objectName: "editField"
                        anchors.fill: parent
                        anchors.margins: root.sc(1)
                        visible: cellDelegate.isEditable && !cellDelegate.hasTestButton && !cellDelegate.merged
                        text: cellDelegate.display
                        color: "red"
                        font.pixelSize: root.sc(11)
                        verticalAlignment: TextInput.AlignVCenter
                        background: Rectangle {
                            color: "transparent"
                            border.width: 0
                        }
                        onEditingFinished: backendObj.setCellValue(cellDelegate.row, cellDelegate.column, text)
                    }

                    Text {
                        objectName: "readOnlyText"
                        anchors.fill: parent
                        anchors.leftMargin: root.sc(4)
                        anchors.rightMargin: root.sc(4)
                        visible: !cellDelegate.isEditable && !cellDelegate.hasTestButton && !cellDelegate.merged
                        text: cellDelegate.display
                        color: "red"
                        font.pixelSize: root.sc(11)
                        wrapMode: Text.WordWrap
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
}
