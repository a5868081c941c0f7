import QtQuick
import KaldorBench

// A strip over values that have stopped following the hand: the link is
// open but the hand no longer answers, so what shows below is what it
// last answered. A layout gives it room only while it is shown.
Rectangle {
    id: root
    objectName: "notLiveBanner"

    implicitHeight: Math.ceil(label.implicitHeight) + Theme.dp(4)
    radius: Theme.dp(3)
    color: Qt.rgba(Theme.statusError.r, Theme.statusError.g, Theme.statusError.b, 0.16)
    border.width: 1
    border.color: Theme.statusError

    Text {
        id: label
        objectName: "notLiveText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Theme.dp(6)
        anchors.rightMargin: Theme.dp(6)
        text: qsTr("设备无响应 · 数值未更新")
        color: Theme.statusError
        font.pixelSize: Theme.dp(10)
        font.bold: true
        font.family: Theme.fontFamily
        elide: Text.ElideRight
    }
}
