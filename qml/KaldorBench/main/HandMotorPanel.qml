import QtQuick
import QtQuick.Layouts
import KaldorBench

// The current hand model with its motors numbered, and the motor enable and
// disable buttons for the products that offer them.
Item {
    id: root
    clip: true

    // KaldorM1 and KaldorM5 share the model code "k10"; only KaldorM1 has a picture.
    readonly property string pictureSource: {
        const code = AppContext.meshSubdir
        if (code === "k12")
            return "qrc:/images/hand_k12_motors.png"
        if (code === "km3")
            return "qrc:/images/hand_m3.png"
        if (code === "k10" && AppContext.productTypeInt === 0)
            return "qrc:/images/hand.png"
        return ""
    }

    Image {
        id: picture
        objectName: "motorPicture"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: enableRow.top
        anchors.margins: Theme.dp(1)
        source: root.pictureSource
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignHCenter
        verticalAlignment: Image.AlignVCenter
        asynchronous: false
        visible: root.pictureSource !== "" && status !== Image.Error
    }

    RowLayout {
        id: enableRow
        objectName: "enableRow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.dp(5)
        height: visible ? Theme.dp(32) : 0
        spacing: Theme.dp(8)
        visible: UserMainWindow.enableDisableSupported

        UserButton {
            objectName: "enableButton"
            text: qsTr("使能")
            variant: UserMainWindow.enableHighlighted ? "primary" : "secondary"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            onClicked: UserMainWindow.enableClicked()
        }

        UserButton {
            objectName: "disableButton"
            text: qsTr("失能")
            variant: UserMainWindow.enableHighlighted ? "secondary" : "primary"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            onClicked: UserMainWindow.disableClicked()
        }
    }
}
