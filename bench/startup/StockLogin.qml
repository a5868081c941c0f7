import QtQuick
import QtQuick.Controls.Basic

// A login window as a bare Qt Quick program would make it of stock
// controls: the login's picture, two fields and a button, at the login
// window's size, in the login's control style, their texts in the login's
// default language (so that both draw the same script: its font is a good
// part of a first frame).
ApplicationWindow {
    width: 800
    height: 600
    visible: true
    title: "Login"

    Image {
        anchors.fill: parent
        source: "qrc:/image/login33.png"
    }
    Column {
        anchors.centerIn: parent
        spacing: 16
        TextField {
            width: 220
            placeholderText: "用户"
        }
        TextField {
            width: 220
            placeholderText: "密码"
            echoMode: TextInput.Password
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "登 录"
        }
    }
}
