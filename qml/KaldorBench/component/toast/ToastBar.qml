import QtQuick
import KaldorBench

// Page-wide message bar: one message at a time, fades in, stays for the given
// time, fades out by itself or on a click. Declare it as the page's last child.
Item {
    id: toast
    anchors.fill: parent

    function show(message, durationMs) {
        if (durationMs === undefined)
            durationMs = 4000
        toastLabel.text = message
        toastRect._fadeTo(1)
        hideTimer.interval = durationMs
        hideTimer.restart()
    }

    Timer {
        id: hideTimer
        objectName: "hideTimer"
        repeat: false
        running: false
        onTriggered: toastRect._fadeTo(0)
    }

    Rectangle {
        id: toastRect
        objectName: "toastRect"

        // The value the bar is at or heading for: a repeated request for it
        // must not restart the fade.
        property real _target: 0

        function _fadeTo(target) {
            if (_target === target && (fade.running || opacity === target))
                return
            _target = target
            fade.stop()
            fade.from = opacity
            fade.to = target
            fade.start()
        }

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Math.round(32 * Theme.scaleFactor)
        width: Math.min(toastLabel.implicitWidth + 40, toast.width - 40)
        height: toastLabel.height + 20
        radius: Math.round(6 * Theme.scaleFactor)
        color: Theme.toastBg
        opacity: 0
        visible: opacity > 0

        NumberAnimation {
            id: fade
            target: toastRect
            property: "opacity"
            duration: 300
            easing.type: Easing.InOutQuad
        }

        Text {
            id: toastLabel
            objectName: "toastLabel"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, toastRect.width - 40)
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            color: Theme.toastText
            font.pixelSize: Math.round(13 * Theme.scaleFactor)
            font.family: "Microsoft YaHei"
        }

        MouseArea {
            anchors.fill: parent
            onClicked: {
                hideTimer.stop()
                toastRect._fadeTo(0)
            }
        }
    }
}
