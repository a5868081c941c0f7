import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// The first window of every run: language choice, account and password.
ApplicationWindow {
    id: loginWindow

    width: 800
    height: 600
    minimumWidth: 800
    minimumHeight: 600
    maximumWidth: 800
    maximumHeight: 600
    title: "Kaldor Bench"
    visible: !LoginBackend.loggedIn

    onClosing: Qt.quit()

    function submit() {
        if (!LoginBackend.busy)
            LoginBackend.login(accountField.text, passwordField.text)
    }

    Image {
        objectName: "background"
        anchors.fill: parent
        source: "qrc:/image/login33.png"
        fillMode: Image.Stretch
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
        opacity: 0.05
        radius: 15
    }

    Row {
        anchors.top: parent.top
        anchors.topMargin: 30
        anchors.right: parent.right
        anchors.rightMargin: 80
        spacing: 6

        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("language：")
            font.pixelSize: 13
            font.family: "Microsoft YaHei"
            color: Theme.loginText
        }

        ComboBox {
            id: languageCombo
            objectName: "languageCombo"
            width: 110
            height: 27
            font.pixelSize: 12
            font.family: "Microsoft YaHei"
            model: LoginBackend.languages
            currentIndex: LoginBackend.languageIndex
            onCurrentIndexChanged: {
                if (currentIndex !== LoginBackend.languageIndex)
                    LoginBackend.languageIndex = currentIndex
            }
        }
    }

    Rectangle {
        id: card
        width: 371
        height: 281
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 30
        radius: 15
        color: Qt.rgba(0.86, 0.86, 0.86, 0.7)
        border.width: 1
        border.color: Qt.rgba(0.78, 0.78, 0.78, 0.5)

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 30
            spacing: 16

            Text {
                objectName: "titleText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("  登录页面")
                font.bold: true
                font.pixelSize: 22
                font.family: "Microsoft YaHei"
                color: Theme.loginSubText
            }

            TextField {
                id: accountField
                objectName: "accountField"
                width: 220
                height: 35
                anchors.horizontalCenter: parent.horizontalCenter
                text: LoginBackend.defaultAccount
                placeholderText: qsTr("用户")
                font.pixelSize: 14
                font.family: "Microsoft YaHei"
                leftPadding: 36
                verticalAlignment: TextInput.AlignVCenter
                background: Rectangle {
                    color: "white"
                    radius: 5
                    border.width: 1
                    border.color: accountField.activeFocus ? Theme.loginInputFocusBorder : Theme.loginInputBorder
                }
                onAccepted: loginWindow.submit()

                Image {
                    objectName: "accountIcon"
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    source: "qrc:/image/yonghu.svg"
                    sourceSize: Qt.size(18, 18)
                }
            }

            TextField {
                id: passwordField
                objectName: "passwordField"
                width: 220
                height: 35
                anchors.horizontalCenter: parent.horizontalCenter
                placeholderText: qsTr("密码")
                echoMode: TextInput.Password
                font.pixelSize: 14
                font.family: "Microsoft YaHei"
                leftPadding: 36
                verticalAlignment: TextInput.AlignVCenter
                background: Rectangle {
                    color: "white"
                    radius: 5
                    border.width: 1
                    border.color: passwordField.activeFocus ? Theme.loginInputFocusBorder : Theme.loginInputBorder
                }
                onAccepted: loginWindow.submit()

                Image {
                    objectName: "passwordIcon"
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    source: "qrc:/image/mima.svg"
                    sourceSize: Qt.size(18, 18)
                }
            }

            Button {
                id: loginButton
                objectName: "loginButton"
                width: 91
                height: 31
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("登 录")
                enabled: !LoginBackend.busy
                font.pixelSize: 14
                font.family: "Microsoft YaHei UI"
                background: Rectangle {
                    radius: 7
                    color: loginButton.pressed ? Qt.rgba(0.14, 0.88, 0.76, 1) : Qt.rgba(0.03, 0.75, 0.63, 1)
                    opacity: loginButton.enabled ? 1 : 0.6
                }
                contentItem: Text {
                    text: loginButton.text
                    font: loginButton.font
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: loginWindow.submit()

                // The password check takes a moment, off the UI thread. The
                // indicator is made at the first check, which the first frame
                // does not show, and kept from then on.
                Loader {
                    id: busyIndicatorLoader
                    x: parent.width + 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26
                    height: 26
                    active: false
                    source: "LoginBusyIndicator.qml"

                    Connections {
                        target: LoginBackend
                        function onBusyChanged() {
                            if (LoginBackend.busy)
                                busyIndicatorLoader.active = true
                        }
                    }
                }
            }

            Text {
                objectName: "errorText"
                anchors.horizontalCenter: parent.horizontalCenter
                // A path is long: it wraps within the card.
                width: Math.min(implicitWidth, card.width - 30)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                visible: LoginBackend.loginFailed && !LoginBackend.busy
                text: LoginBackend.accountTableFound ? qsTr("账号或密码错误")
                                                     : qsTr("未找到账号表：%1").arg(LoginBackend.accountTablePath)
                font.pixelSize: 13
                font.family: "Microsoft YaHei"
                color: Theme.statusError
            }

            Text {
                objectName: "libraryErrorText"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, card.width - 30)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                visible: LoginBackend.windowsLibraryFailed && !LoginBackend.busy
                text: qsTr("无法加载窗口程序库，请重新安装本工具（详情见日志）")
                font.pixelSize: 13
                font.family: "Microsoft YaHei"
                color: Theme.statusError
            }
        }
    }
}
