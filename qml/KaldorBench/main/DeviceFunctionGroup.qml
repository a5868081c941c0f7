import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The function group of the engineering main page's side panel: enable and
// disable, the configuration, the fault list, the stored positions, and the
// pressure and resistance windows of the products that have them.
PanelGroup {
    id: groupFunction
    objectName: "groupFunction"
    required property MainPageBackend backend
    title: qsTr("功能")

    // A function button taking half of its row.
    component FunctionButton: StyledButton {
        Layout.fillWidth: true
        Layout.preferredWidth: Theme.dp(1)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.dp(4)
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.dp(4)
            FunctionButton {
                objectName: "enableButton"
                text: qsTr("使能")
                highlight: groupFunction.backend.enableHighlighted
                onClicked: groupFunction.backend.enableClicked()
            }
            FunctionButton {
                objectName: "disableButton"
                text: qsTr("失能")
                highlight: !groupFunction.backend.enableHighlighted
                onClicked: groupFunction.backend.disableClicked()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.dp(4)
            FunctionButton {
                objectName: "refreshConfigButton"
                text: qsTr("刷新配置")
                onClicked: groupFunction.backend.refreshConfigClicked()
            }
            FunctionButton {
                objectName: "saveConfigButton"
                text: qsTr("保存")
                onClicked: groupFunction.backend.saveClicked()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.dp(4)
            FunctionButton {
                objectName: "faultListButton"
                text: qsTr("故障列表")
                onClicked: groupFunction.backend.faultListClicked()
            }
            FunctionButton {
                objectName: "openConfigButton"
                text: qsTr("打开配置")
                onClicked: groupFunction.backend.openConfigClicked()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.dp(4)
            FunctionButton {
                objectName: "initialPosButton"
                text: qsTr("初始位置")
                onClicked: groupFunction.backend.initialPosClicked()
            }
            FunctionButton {
                objectName: "saveCurrentPosButton"
                text: qsTr("保存当前位置")
                onClicked: groupFunction.backend.saveCurrentPosClicked()
            }
        }
        RowLayout {
            objectName: "functionRow5"
            Layout.fillWidth: true
            spacing: Theme.dp(4)
            visible: groupFunction.backend.pressureButtonVisible || groupFunction.backend.resistanceButtonVisible
            FunctionButton {
                objectName: "pressureButton"
                text: qsTr("压力传感器")
                visible: groupFunction.backend.pressureButtonVisible
                onClicked: groupFunction.backend.pressureSensorClicked()
            }
            FunctionButton {
                objectName: "resistanceButton"
                text: qsTr("阻力测试")
                visible: groupFunction.backend.resistanceButtonVisible
                onClicked: groupFunction.backend.resistanceTestClicked()
            }
        }
    }
}
