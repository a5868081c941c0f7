import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// A recording switch of an aging panel: a 16 × 16 box, its label and a bar
// shown while it is ticked. With `alwaysOn` the box cannot be cleared.
RowLayout {
    id: sw
    property alias checked: box.checked
    property alias box: box
    property string label: ""
    property color fillColor: Theme.buttonBlue
    property bool alwaysOn: false

    spacing: Theme.dp(2)

    CheckBox {
        id: box
        objectName: sw.objectName + "Box"
        padding: 0
        implicitWidth: indicator.width
        implicitHeight: indicator.height
        indicator: Rectangle {
            width: Theme.dp(16)
            height: Theme.dp(16)
            radius: Theme.dp(3)
            border.width: 1
            border.color: Theme.comboBorder
            color: box.checked ? sw.fillColor : Theme.white
            Text {
                anchors.centerIn: parent
                visible: box.checked
                text: "✓"
                font.pixelSize: Theme.sp(10)
                color: Theme.white
            }
        }
        contentItem: Item {}
        onClicked: if (sw.alwaysOn) checked = true
    }
    Text {
        text: sw.label
        color: "#000000"
        font.pixelSize: Theme.sp(10)
        font.family: "Microsoft YaHei"
    }
    Rectangle {
        visible: box.checked
        Layout.preferredWidth: Theme.dp(3)
        Layout.preferredHeight: Theme.dp(16)
        color: "#cccccc"
    }
}
