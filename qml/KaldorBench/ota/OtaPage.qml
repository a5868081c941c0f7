import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Firmware page: the action buttons and the upgrade log of its OtaBackend.
// File dialogs and messages belong to the host.
Item {
    id: root

    OtaBackend { id: internalBackend }

    property OtaBackend backend: internalBackend
    property color bgColor: Theme.otaBg
    property color textColor: Theme.otaText
    property color logBgColor: Theme.otaLogBg
    property color logBorderColor: Theme.otaLogBorder
    property color logFocusBorderColor: Theme.otaLogFocusBorder
    property color logTextColor: Theme.otaLogText
    property bool userStyle: false
    property int logBorderWidth: 2

    implicitWidth: Math.round(600 * Theme.scaleFactor)
    implicitHeight: Math.round(400 * Theme.scaleFactor)

    component OtaActionButton: Button {
        id: button
        property bool primary: false
        height: root.userStyle ? Math.round(24 * Theme.scaleFactor) : Math.round(38 * Theme.scaleFactor)
        leftPadding: Math.round(12 * Theme.scaleFactor)
        rightPadding: Math.round(12 * Theme.scaleFactor)
        font.family: Theme.fontFamily
        font.pixelSize: root.userStyle ? Math.round(11 * Theme.scaleFactor) : Math.round(13 * Theme.scaleFactor)
        font.bold: !root.userStyle
        contentItem: Text {
            text: button.text
            font: button.font
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: !button.enabled ? (root.userStyle ? Theme.textDisabled : Theme.otaBtnDisabledText)
                  : (root.userStyle ? (button.primary ? Theme.textOnBtnPrimary : Theme.btnSecondaryText) : "white")
        }
        background: Rectangle {
            radius: root.userStyle ? Math.round(4 * Theme.scaleFactor) : Math.round(6 * Theme.scaleFactor)
            border.width: root.userStyle && !button.primary ? 1 : 0
            border.color: Theme.btnSecondaryBorder
            color: {
                if (!button.enabled)
                    return root.userStyle ? Theme.elevated : Theme.otaBtnDisabled
                if (!root.userStyle)
                    return button.down ? Theme.otaBtnPressed : (button.hovered ? Theme.otaBtnHover : Theme.otaBtnNormal)
                if (button.primary)
                    return button.down ? Theme.btnPrimaryPressed : (button.hovered ? Theme.btnPrimaryHover : Theme.btnPrimaryBg)
                return button.down ? Theme.btnSecondaryPressed : (button.hovered ? Theme.btnSecondaryHover : Theme.btnSecondaryBg)
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: root.bgColor
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Math.round(15 * Theme.scaleFactor)
        spacing: Math.round(10 * Theme.scaleFactor)

        Label {
            objectName: "versionLine"
            Layout.fillWidth: true
            text: root.backend.versionDisplayText
            // The serial number is device text: shown as it is.
            textFormat: Text.PlainText
            color: root.textColor
            font.pixelSize: Math.round(12 * Theme.scaleFactor)
            padding: 5
        }

        // A row that places its buttons again whenever one comes or goes, also
        // while the page is hidden (the exit button of a product change).
        Row {
            objectName: "otaButtonRow"
            Layout.fillWidth: true
            spacing: Math.round(10 * Theme.scaleFactor)

            OtaActionButton {
                objectName: "queryVersionButton"
                text: qsTr("查询版本")
                enabled: root.backend.queryEnabled
                onClicked: root.backend.queryVersion()
            }
            OtaActionButton {
                objectName: "startUpdateButton"
                primary: true
                text: qsTr("开始升级")
                enabled: root.backend.startUpdateEnabled
                onClicked: root.backend.startUpdate()
            }
            OtaActionButton {
                objectName: "exitUpgradeButton"
                text: qsTr("退出升级")
                visible: root.backend.exitUpgradeButtonVisible
                enabled: root.backend.exitEnabled
                onClicked: root.backend.exitUpgrade()
            }
            OtaActionButton {
                objectName: "saveLogButton"
                text: qsTr("保存日志")
                onClicked: root.backend.saveLog()
            }
            OtaActionButton {
                objectName: "clearLogButton"
                text: qsTr("清空日志")
                onClicked: root.backend.clearLog()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: root.logBgColor
            border.width: root.logBorderWidth
            border.color: logView.view.activeFocus ? root.logFocusBorderColor : root.logBorderColor
            radius: Math.round(6 * Theme.scaleFactor)

            // An update of thousands of packets adds a line each.
            LogLinesView {
                id: logView
                objectName: "otaLog"
                model: root.backend ? root.backend.logLines : null
                anchors.fill: parent
                anchors.margins: Math.round(10 * Theme.scaleFactor)
                textColor: root.logTextColor
                font.family: root.backend.logFontFamily
                font.pixelSize: Math.round(12 * Theme.scaleFactor)
                placeholderText: qsTr("升级日志将显示在这里...")
                placeholderTextColor: Theme.textSecondary
            }
        }
    }
}
