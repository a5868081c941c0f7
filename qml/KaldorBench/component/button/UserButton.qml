import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Action button of the user-role pages: one geometry for every instance,
// the colour tier chosen by `variant`.
Button {
    id: control

    property string variant: "secondary"
    property int radius: Math.round(4 * Theme.scaleFactor)

    readonly property color _fill: variant === "primary" ? Theme.btnPrimaryBg
                                 : variant === "danger" ? Theme.statusError
                                 : variant === "success" ? Theme.statusOk
                                 : Theme.btnSecondaryBg
    readonly property color _fillHover: variant === "primary" ? Theme.btnPrimaryHover
                                      : variant === "secondary" ? Theme.btnSecondaryHover
                                      : Qt.lighter(_fill, 1.15)
    readonly property color _fillPressed: variant === "primary" ? Theme.btnPrimaryPressed
                                        : variant === "secondary" ? Theme.btnSecondaryPressed
                                        : Qt.darker(_fill, 1.12)
    readonly property color _fg: variant === "secondary" ? Theme.btnSecondaryText
                               : variant === "primary" ? Theme.textOnBtnPrimary
                               : Theme.white
    readonly property bool _bordered: variant === "secondary"

    implicitHeight: Math.round(24 * Theme.scaleFactor)
    leftPadding: Math.round(12 * Theme.scaleFactor)
    rightPadding: Math.round(12 * Theme.scaleFactor)
    topPadding: 0
    bottomPadding: 0
    implicitWidth: Math.max(Math.round(56 * Theme.scaleFactor),
                            implicitContentWidth + leftPadding + rightPadding)

    font.pixelSize: Math.round(11 * Theme.scaleFactor)
    font.family: Theme.fontFamily
    font.weight: Theme.weightMedium

    // Keeps its own height and sits in the middle of a taller row.
    Layout.alignment: Qt.AlignVCenter

    background: Rectangle {
        radius: control.radius
        border.width: control._bordered ? 1 : 0
        border.color: Theme.btnSecondaryBorder
        color: !control.enabled ? Theme.elevated
             : control.pressed ? control._fillPressed
             : control.hovered ? control._fillHover
             : control._fill
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? control._fg : Theme.textDisabled
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
