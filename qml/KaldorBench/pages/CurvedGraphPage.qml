import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtCharts
import KaldorBench

// Motor curve tab: the joint selector and the start, stop and clear buttons
// above four live charts of the chosen joint. The page's recorder fills the
// series and moves the X axes; each chart binds itself once it is complete.
Item {
    id: root

    readonly property CurvedGraphBackend backend: backendObj
    readonly property color panelBorder: Theme.panelBorder
    readonly property color panelText: Theme.panelText
    readonly property color inputBorder: Theme.inputBorder
    readonly property color buttonHover: Theme.buttonHover
    readonly property color buttonPressed: Theme.buttonPressed

    width: sc(687)
    height: sc(854)

    function sc(n) { return Math.round(n * Theme.scaleFactor) }

    CurvedGraphBackend {
        id: backendObj
    }

    component ToolButton: Button {
        id: toolButton
        font.pixelSize: root.sc(14)
        Layout.preferredWidth: root.sc(93)
        Layout.preferredHeight: root.sc(28)
        background: Rectangle {
            radius: root.sc(3)
            border.width: 1
            border.color: root.inputBorder
            color: toolButton.pressed ? root.buttonPressed : toolButton.hovered ? root.buttonHover : root.inputBorder
        }
        contentItem: Text {
            text: toolButton.text
            font: toolButton.font
            color: root.panelText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    component IndicatorBox: Rectangle {
        property bool pressed: false
        property bool hovered: false
        property string sign: ""
        width: root.sc(28)
        radius: root.sc(3)
        border.width: 1
        border.color: root.inputBorder
        color: pressed ? root.buttonPressed : hovered ? root.buttonHover : root.inputBorder
        Text {
            anchors.centerIn: parent
            text: parent.sign
            font.pixelSize: root.sc(16)
            font.bold: true
            color: root.panelText
        }
    }

    component CurveChart: ChartView {
        id: chart
        property alias axisX: xAxis
        property alias axisY: yAxis
        property alias series: line
        property real yMax: 4096
        property color lineColor: "blue"
        property string key: ""
        Layout.fillWidth: true
        Layout.fillHeight: true
        antialiasing: true
        legend.visible: false
        margins.top: 0
        margins.bottom: 0
        margins.left: 0
        margins.right: 0

        ValueAxis {
            id: xAxis
            objectName: "axisX" + chart.key
            min: 0
            max: 1
        }
        ValueAxis {
            id: yAxis
            objectName: "axisY" + chart.key
            min: 0
            max: chart.yMax
        }
        LineSeries {
            id: line
            objectName: "series" + chart.key
            axisX: xAxis
            axisY: yAxis
            color: chart.lineColor
            width: 2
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
            Layout.fillWidth: true
            Layout.preferredHeight: root.sc(32)
            Layout.leftMargin: root.sc(8)
            Layout.rightMargin: root.sc(8)
            spacing: root.sc(8)

            Label {
                text: qsTr("当前关节")
                color: root.panelText
                font.pixelSize: root.sc(14)
            }
            SpinBox {
                id: spinJoint
                objectName: "spinJoint"
                from: 1
                to: 10
                value: backendObj.jointIndex
                font.pixelSize: root.sc(14)
                Layout.preferredWidth: root.sc(120)
                Layout.preferredHeight: root.sc(28)
                onValueChanged: backendObj.jointIndex = value

                contentItem: Text {
                    text: spinJoint.displayText
                    font.pixelSize: root.sc(16)
                    font.bold: true
                    color: root.panelText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    color: Theme.white
                    border.width: 1
                    border.color: root.inputBorder
                    radius: root.sc(3)
                }
                up.indicator: IndicatorBox {
                    x: spinJoint.width - width
                    height: spinJoint.height
                    pressed: spinJoint.up.pressed
                    hovered: spinJoint.up.hovered
                    sign: "+"
                }
                down.indicator: IndicatorBox {
                    x: 0
                    height: spinJoint.height
                    pressed: spinJoint.down.pressed
                    hovered: spinJoint.down.hovered
                    sign: "\u2212"
                }
            }
            ToolButton {
                objectName: "startButton"
                text: qsTr("开始")
                onClicked: backendObj.start()
            }
            ToolButton {
                objectName: "stopButton"
                text: qsTr("停止")
                onClicked: backendObj.stop()
            }
            ToolButton {
                objectName: "clearButton"
                text: qsTr("清空")
                onClicked: backendObj.clear()
            }
            Item {
                Layout.fillWidth: true
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: root.sc(1)
            color: Theme.separatorLine
        }

        CurveChart {
            id: chartViewJointPos
            objectName: "chartViewJointPos"
            key: "JointPos"
            title: qsTr("关节位置（位置/时间）")
            yMax: 4096
            lineColor: "blue"
            Component.onCompleted: backendObj.bindJointPosSeries(series, axisX)
        }
        CurveChart {
            id: chartViewMotorPos
            objectName: "chartViewMotorPos"
            key: "MotorPos"
            title: qsTr("电机位置（位置/时间）")
            yMax: 4096
            lineColor: "red"
            Component.onCompleted: backendObj.bindMotorPosSeries(series, axisX)
        }
        CurveChart {
            id: chartViewMotorSpeed
            objectName: "chartViewMotorSpeed"
            key: "MotorSpeed"
            title: qsTr("电机速度（速度/时间）")
            yMax: 3000
            lineColor: "green"
            Component.onCompleted: backendObj.bindMotorSpeedSeries(series, axisX)
        }
        CurveChart {
            id: chartViewMotorCur
            objectName: "chartViewMotorCur"
            key: "MotorCur"
            title: qsTr("电机电流（电流/时间）")
            yMax: 65536
            lineColor: "black"
            Component.onCompleted: backendObj.bindMotorCurSeries(series, axisX)
        }
    }
}
