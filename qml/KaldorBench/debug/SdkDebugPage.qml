import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Engineering SDK debug page: a bar of seven tabs over the stack of tool
// pages, and on the right the connection panel, the hand's device
// information, its motor ids and the live motor currents. Everything shown
// comes from the page's DebugBackend; the tool pages (all made with this
// page, so their models exist at once) are published for the window, which
// wires them to the debug model.
Item {
    id: page

    // The page's own model and the tool pages' models, read back by the window.
    readonly property var debugBackend: debugBackendObj
    property ConnectionBackend connectionBackend: null
    readonly property var smcBackend: smcPage.smcBackend
    readonly property var swBackend: swPage.swBackend
    readonly property var cgBackend: cgLoader.item ? cgLoader.item.backend : null
    readonly property var twBackend: twLoader.item ? twLoader.item.backend : null
    readonly property var otaBackend: otaLoader.item ? otaLoader.item.backend : null
    readonly property var pdwBackend: pdwLoader.item ? pdwLoader.item.backend : null
    readonly property var fpdwBackend: fpdwLoader.item ? fpdwLoader.item.backend : null

    readonly property color panelBg: Theme.debugPanelBg
    readonly property color panelText: Theme.panelText
    readonly property color btnBorder: Theme.debugBtnBorder
    readonly property color btnHover: Theme.debugBtnHover
    readonly property color btnPressed: Theme.debugBtnPressed
    readonly property color groupTitleBg: Theme.debugGroupTitleBg
    readonly property color groupTitleText: Theme.debugGroupTitleText
    readonly property real fontSize: Math.round(12 * Theme.scaleFactor)

    readonly property var tabTexts: [qsTr("单电机数据"), qsTr("设置"), qsTr("曲线图"), qsTr("测试报告"), qsTr("OTA"),
        qsTr("压力测试"), qsTr("指尖压力")]
    readonly property var infoRows: [
        { label: qsTr("软件版本："), key: "softwareVersion" },
        { label: qsTr("硬件版本："), key: "hardwareVersion" },
        { label: qsTr("SN："), key: "serialNumber" },
        { label: qsTr("供电电压："), key: "voltage" },
        { label: qsTr("电机信息："), key: "motorInfo" }
    ]

    function s(n) { return Math.round(n * Theme.scaleFactor) }
    function infoText(key) {
        var value = debugBackendObj.deviceInfo[key]
        return value !== undefined && value !== null && value !== "" ? String(value) : ""
    }
    function motorIdText(i) {
        var ids = debugBackendObj.motorIds
        return i < ids.length && ids[i] !== "" ? String(ids[i]) : ""
    }
    function currentText(i) {
        var values = debugBackendObj.currentValues
        return i < values.length ? String(values[i]) : "-"
    }

    DebugBackend {
        id: debugBackendObj
    }

    // The frame of a group below its title bar.
    component GroupFrame: Rectangle {
        required property StyledGroupBox box
        y: box.titleBarHeight
        width: box.width
        height: box.height - box.titleBarHeight
        color: page.panelBg
        border.width: 1
        border.color: Theme.lightBorder
        radius: page.s(2)
    }

    Rectangle {
        anchors.fill: parent
        color: page.panelBg
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Row {
                id: tabBar
                objectName: "debugTabBar"
                Layout.preferredHeight: page.s(35)
                Layout.maximumHeight: page.s(35)
                spacing: 0

                Repeater {
                    model: page.tabTexts
                    delegate: Button {
                        id: tabButton
                        required property string modelData
                        required property int index
                        objectName: "debugTab" + index
                        width: page.s(91)
                        height: page.s(35)
                        flat: true
                        text: modelData
                        font.family: Theme.fontFamily
                        font.pixelSize: page.fontSize
                        leftPadding: page.s(3)
                        rightPadding: page.s(3)
                        topPadding: page.s(2)
                        bottomPadding: page.s(2)
                        onClicked: debugBackendObj.switchTab(index)
                        // A name longer than the tab (in English) takes two
                        // lines and, if need be, a smaller font.
                        contentItem: Text {
                            text: tabButton.text
                            font: tabButton.font
                            color: page.panelText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            wrapMode: Text.WordWrap
                            fontSizeMode: Text.Fit
                            lineHeight: 0.8
                            minimumPixelSize: page.s(8)
                            elide: Text.ElideRight
                        }
                        background: Rectangle {
                            color: tabButton.index === debugBackendObj.currentTabIndex ? Theme.debugHighlightBg
                                 : tabButton.pressed ? page.btnPressed
                                 : tabButton.hovered ? page.btnHover
                                 : page.panelBg
                            border.width: 1
                            border.color: page.btnBorder
                        }
                    }
                }
            }

            StackLayout {
                id: tabStack
                objectName: "debugTabStack"
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: debugBackendObj.currentTabIndex

                SingleMotorControlPage {
                    id: smcPage
                    objectName: "smcPage"
                }

                SeleteWidgetPage {
                    id: swPage
                    objectName: "swPage"
                }

                Loader {
                    id: cgLoader
                    objectName: "cgLoader"
                    asynchronous: false
                    source: "qrc:/KaldorBench/pages/CurvedGraphPage.qml"
                }

                Loader {
                    id: twLoader
                    objectName: "twLoader"
                    asynchronous: false
                    source: "qrc:/KaldorBench/pages/TableWidgetsPage.qml"
                }

                Loader {
                    id: otaLoader
                    objectName: "otaLoader"
                    asynchronous: false
                    source: "qrc:/KaldorBench/ota/OtaPage.qml"
                }

                Loader {
                    id: pdwLoader
                    objectName: "pdwLoader"
                    asynchronous: false
                    source: "qrc:/KaldorBench/pressurematrix/PressureDisplayPage.qml"
                }

                Loader {
                    id: fpdwLoader
                    objectName: "fpdwLoader"
                    asynchronous: false
                    source: "qrc:/KaldorBench/pressurematrix/FingertipPressurePage.qml"
                }
            }
        }

        ColumnLayout {
            objectName: "debugRightPanel"
            Layout.fillWidth: false
            Layout.preferredWidth: page.s(270)
            Layout.minimumWidth: page.s(270)
            Layout.fillHeight: true
            spacing: page.s(4)

            ConnectionPanel {
                Layout.fillWidth: true
                backend: page.connectionBackend
            }

            StyledGroupBox {
                id: infoGroup
                objectName: "deviceInfoGroup"
                title: qsTr("设备信息")
                titleBg: page.groupTitleBg
                titleTextColor: page.groupTitleText
                Layout.fillWidth: true
                background: GroupFrame { box: infoGroup }

                GridLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    columns: 2
                    rowSpacing: page.s(6)
                    columnSpacing: page.s(4)

                    Repeater {
                        model: page.infoRows
                        delegate: Text {
                            required property var modelData
                            required property int index
                            Layout.row: index
                            Layout.column: 0
                            text: modelData.label
                            color: page.panelText
                            font.family: Theme.fontFamily
                            font.pixelSize: page.s(13)
                        }
                    }
                    Repeater {
                        model: page.infoRows
                        delegate: Text {
                            required property var modelData
                            required property int index
                            objectName: "deviceInfo_" + modelData.key
                            Layout.row: index
                            Layout.column: 1
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: page.infoText(modelData.key)
                            color: page.panelText
                            font.family: Theme.fontFamily
                            font.pixelSize: modelData.key === "serialNumber" ? page.s(12) : page.s(13)
                        }
                    }
                }
            }

            StyledGroupBox {
                id: idGroup
                objectName: "motorIdGroup"
                title: qsTr("电机ID")
                titleBg: page.groupTitleBg
                titleTextColor: page.groupTitleText
                Layout.fillWidth: true
                background: GroupFrame { box: idGroup }

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: page.s(4)

                    GridLayout {
                        objectName: "motorIdGrid"
                        columns: 4
                        rowSpacing: page.s(6)
                        columnSpacing: page.s(6)

                        Repeater {
                            model: debugBackendObj.maxAxisCount
                            delegate: Row {
                                required property int index
                                objectName: "motorIdCell" + index
                                Layout.row: Math.floor(index / 2)
                                Layout.column: (index % 2) * 2
                                spacing: page.s(2)

                                Text {
                                    width: page.s(30)
                                    text: (parent.index + 1) + "#"
                                    color: page.panelText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: page.s(13)
                                }
                                Text {
                                    objectName: "motorIdText"
                                    width: page.s(41)
                                    horizontalAlignment: Text.AlignHCenter
                                    text: page.motorIdText(parent.index)
                                    color: page.panelText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: page.s(13)
                                }
                            }
                        }
                    }

                    Button {
                        id: readIdsButton
                        objectName: "readMotorIdsButton"
                        Layout.alignment: Qt.AlignRight
                        implicitWidth: page.s(81)
                        implicitHeight: page.s(31)
                        text: qsTr("一键读取")
                        font.family: Theme.fontFamily
                        font.pixelSize: page.s(13)
                        onClicked: debugBackendObj.readAllMotorIds()
                        contentItem: Text {
                            text: readIdsButton.text
                            font: readIdsButton.font
                            color: page.panelText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            color: readIdsButton.pressed ? page.btnPressed : readIdsButton.hovered ? page.btnHover
                                                                                                   : page.panelBg
                            border.width: 1
                            border.color: page.btnBorder
                            radius: page.s(3)
                        }
                    }
                }
            }

            StyledGroupBox {
                id: currentGroup
                objectName: "currentGroup"
                title: qsTr("实时电流（×0.01A）")
                titleBg: page.groupTitleBg
                titleTextColor: page.groupTitleText
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: page.s(170)
                background: GroupFrame { box: currentGroup }

                GridLayout {
                    objectName: "currentGrid"
                    anchors.fill: parent
                    columns: 4
                    rowSpacing: page.s(8)
                    columnSpacing: page.s(6)

                    Repeater {
                        model: debugBackendObj.maxAxisCount
                        delegate: Item {
                            id: currentCell
                            required property int index
                            objectName: "currentCell" + index
                            Layout.row: Math.floor(index / 2)
                            Layout.column: (index % 2) * 2
                            Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                            visible: index < debugBackendObj.visibleCount
                            implicitWidth: numberLabel.implicitWidth + 6 + valueLabel.implicitWidth
                            implicitHeight: numberLabel.implicitHeight

                            Text {
                                id: numberLabel
                                text: (currentCell.index + 1) + "#"
                                color: page.panelText
                                font.family: Theme.fontFamily
                                font.pixelSize: page.s(13)
                            }
                            Text {
                                id: valueLabel
                                objectName: "currentValue"
                                x: numberLabel.implicitWidth + page.s(6)
                                text: page.currentText(currentCell.index)
                                color: page.panelText
                                font.family: Theme.fontFamily
                                font.pixelSize: page.s(13)
                            }
                        }
                    }
                }
            }
        }
    }
}
