import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// Push button of the engineering pages: a rounded fill and a centred label,
// every colour overridable, defaults from the main-page tokens of Theme.
Button {
    id: control

    property int buttonWeight: Theme.weightRegular
    property bool highlight: false
    property color normalColor: Theme.inputBorder
    property color hoverColor: Theme.buttonHover
    property color pressedColor: Theme.buttonPressed
    property color highlightColor: Theme.highlightColor
    property color borderColor: Theme.inputBorder
    property color textColor: Theme.panelText
    property color highlightTextColor: textColor
    property color disabledColor: Theme.disabledBg
    property color disabledTextColor: Theme.disabledText
    property int radius: Math.round(3 * Theme.scaleFactor)
    // A caption longer than the button breaks into lines and, if need
    // be, takes a smaller font instead of running over the edges; one that
    // fits keeps its size. Off by default.
    property bool fitText: false

    font.pixelSize: Math.round(12 * Theme.scaleFactor)
    font.family: Theme.fontFamily
    font.weight: buttonWeight
    implicitHeight: Math.round(24 * Theme.scaleFactor)

    // `pressed`, not `down`: a checked button shows the pressed fill only while held.
    background: Rectangle {
        radius: control.radius
        border.width: 1
        border.color: control.borderColor
        color: !control.enabled ? control.disabledColor
             : control.highlight ? control.highlightColor
             : control.pressed ? control.pressedColor
             : control.hovered ? control.hoverColor
             : control.normalColor
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: !control.enabled ? control.disabledTextColor
             : control.highlight ? control.highlightTextColor
             : control.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: control.fitText ? Text.WordWrap : Text.NoWrap
        fontSizeMode: control.fitText ? Text.Fit : Text.FixedSize
        lineHeight: control.fitText ? 0.8 : 1
        minimumPixelSize: Math.round(8 * Theme.scaleFactor)
        elide: control.fitText ? Text.ElideRight : Text.ElideNone
    }
}
