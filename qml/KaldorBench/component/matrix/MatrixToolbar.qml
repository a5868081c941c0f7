pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// A matrix chart's toolbar: its title, the display mode buttons and the
// unit box. The chart loads it only while it shows one.
RowLayout {
    id: toolbar
    required property UniversalMatrixChart chart
    objectName: "matrixToolbar"
    spacing: Math.round(10 * Theme.scaleFactor)

    Label {
        objectName: "matrixTitle"
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        text: toolbar.chart.backend ? toolbar.chart.backend.title : ""
        color: Theme.lightCardText
        font.pixelSize: Math.max(12, Math.round(14 * Theme.scaleFactor))
        font.family: toolbar.chart.fontFamily
        font.bold: true
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    Row {
        id: modeButtons
        Layout.alignment: Qt.AlignVCenter
        spacing: 0
        Repeater {
            model: ["value", "colored"]
            Button {
                id: modeButton
                required property string modelData
                objectName: "modeButton_" + modelData
                width: toolbar.chart.modeButtonWidth
                height: toolbar.chart.modeButtonHeight
                checkable: false
                checked: !!toolbar.chart.backend && toolbar.chart.backend.displayMode === modelData
                text: toolbar.chart.modeLabel(modelData)
                onClicked: if (toolbar.chart.backend) toolbar.chart.backend.displayMode = modeButton.modelData
                background: Rectangle {
                    color: modeButton.checked ? Theme.buttonBlue : (modeButton.hovered ? "#EEF6FB" : Theme.white)
                    border.width: 1
                    border.color: modeButton.checked ? Theme.buttonBlue : Theme.lightBorder
                    radius: Math.round(3 * Theme.scaleFactor)
                }
                contentItem: Text {
                    text: modeButton.text
                    color: modeButton.checked ? Theme.white : Theme.lightCardText
                    font.pixelSize: toolbar.chart.fontSize
                    font.family: toolbar.chart.fontFamily
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }
        }
    }

    CheckBox {
        id: unitCheck
        objectName: "unitCheck"
        Layout.alignment: Qt.AlignVCenter
        text: toolbar.chart.unitCheckboxText
        checked: !!toolbar.chart.backend && toolbar.chart.backend.showUnit
        leftPadding: 0
        onToggled: if (toolbar.chart.backend) toolbar.chart.backend.showUnit = unitCheck.checked
        indicator: Rectangle {
            implicitWidth: Math.round(16 * Theme.scaleFactor)
            implicitHeight: Math.round(16 * Theme.scaleFactor)
            x: unitCheck.leftPadding
            y: unitCheck.height / 2 - height / 2
            radius: Math.round(2 * Theme.scaleFactor)
            border.width: 1
            border.color: unitCheck.checked ? Theme.buttonBlue : Theme.lightBorder
            color: unitCheck.checked ? Theme.buttonBlue : Theme.white
            Text {
                anchors.centerIn: parent
                visible: unitCheck.checked
                text: "✓"
                color: Theme.white
                font.pixelSize: Math.round(11 * Theme.scaleFactor)
                font.family: toolbar.chart.fontFamily
            }
        }
        contentItem: Text {
            leftPadding: unitCheck.indicator.width + Math.round(6 * Theme.scaleFactor)
            text: unitCheck.text
            color: Theme.lightCardText
            font.pixelSize: toolbar.chart.fontSize
            font.family: toolbar.chart.fontFamily
            verticalAlignment: Text.AlignVCenter
        }
    }
}
