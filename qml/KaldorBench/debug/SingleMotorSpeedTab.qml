import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Speed tab of the single-motor page: the four-finger and thumb speed tests
// with their mean time per move, and the speed report. Both test buttons
// follow the model's one running flag.
Item {
    id: speedRoot

    required property SingleMotorControlBackend backend
    required property color panelText
    required property color inputBorder
    required property color buttonHover
    required property color buttonPressed
    required property color sliderFill
    readonly property real fontSize: Math.round(12 * Theme.scaleFactor)

    function s(n) { return Math.round(n * Theme.scaleFactor) }
    // Both rows' titles share one width, so their buttons stand in line; a
    // longer (English) title widens both.
    readonly property real titleWidth: Math.max(s(140), fingersRow.titleImplicitWidth, thumbRow.titleImplicitWidth)

    component WButton: StyledButton {
        normalColor: Theme.white
        hoverColor: speedRoot.buttonHover
        pressedColor: speedRoot.buttonPressed
        borderColor: speedRoot.inputBorder
        radius: speedRoot.s(2)
        font.pixelSize: speedRoot.fontSize
        // English captions are longer than the Chinese the sizes were made for.
        fitText: true
        leftPadding: speedRoot.s(4)
        rightPadding: speedRoot.s(4)
        topPadding: speedRoot.s(2)
        bottomPadding: speedRoot.s(2)
    }

    component TabLabel: Label {
        color: speedRoot.panelText
        font.pixelSize: speedRoot.fontSize
        font.family: Theme.fontFamily
    }

    // One test row: its title, the test button, the mean time and "ms".
    component SpeedRow: RowLayout {
        id: row
        property string title
        property string result
        property string buttonName
        property string resultName
        readonly property alias titleImplicitWidth: titleLabel.implicitWidth
        signal testClicked()
        spacing: speedRoot.s(10)
        TabLabel {
            id: titleLabel
            text: row.title
            Layout.preferredWidth: speedRoot.titleWidth
        }
        WButton {
            objectName: row.buttonName
            text: speedRoot.backend.speedTestRunning ? qsTr("测试中...") : qsTr("测试")
            enabled: !speedRoot.backend.speedTestRunning
            Layout.preferredWidth: speedRoot.s(60)
            Layout.preferredHeight: speedRoot.s(30)
            onClicked: row.testClicked()
        }
        Item {
            Layout.preferredWidth: speedRoot.s(20)
        }
        TabLabel {
            text: qsTr("平均用时：")
        }
        TabLabel {
            objectName: row.resultName
            text: row.result
            Layout.preferredWidth: speedRoot.s(50)
        }
        TabLabel {
            text: "ms"
        }
        Item {
            Layout.fillWidth: true
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: speedRoot.s(10)
        spacing: speedRoot.s(10)

        SpeedRow {
            id: fingersRow
            title: qsTr("测试四指运动速度")
            result: speedRoot.backend.speed1Result
            buttonName: "fingersTestButton"
            resultName: "fingersResult"
            onTestClicked: speedRoot.backend.testSpeed1()
        }
        SpeedRow {
            id: thumbRow
            title: qsTr("测试大拇指运行速度")
            result: speedRoot.backend.speed2Result
            buttonName: "thumbTestButton"
            resultName: "thumbResult"
            onTestClicked: speedRoot.backend.testSpeed2()
        }
        Item {
            Layout.preferredHeight: speedRoot.s(10)
        }
        RowLayout {
            spacing: speedRoot.s(10)
            Item {
                Layout.preferredWidth: speedRoot.s(380)
            }
            WButton {
                objectName: "exportSpeedButton"
                text: qsTr("导出运动速度报告")
                Layout.preferredWidth: speedRoot.s(130)
                Layout.preferredHeight: speedRoot.s(50)
                onClicked: speedRoot.backend.exportSpeedReport()
            }
            Item {
                Layout.fillWidth: true
            }
        }
        Item {
            Layout.fillHeight: true
        }
        TabLabel {
            Layout.fillWidth: true
            Layout.bottomMargin: speedRoot.s(10)
            text: qsTr("采用的方法是：使拇指或四指从伸直状态到弯曲状态，往返十次，测量平均值")
            wrapMode: Text.WordWrap
        }
    }
}
