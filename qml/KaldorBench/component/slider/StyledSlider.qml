import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// Slider with a rounded track, a fill up to the handle and a rectangular handle.
// Track and handle sizes are plain pixels; only the implicit width scales.
Slider {
    id: control

    property int trackHeight: 12
    property int trackRadius: 6
    property color trackColor: Theme.styledSliderTrack
    property color fillColor: Theme.sliderFill
    property int handleWidth: 15
    property int handleHeight: 20
    property int handleRadius: 7
    property color handleColor: Theme.white
    property color handleBorderColor: Theme.styledSliderHandleBorder

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: Math.round(200 * Theme.scaleFactor)
        implicitHeight: control.trackHeight
        width: control.availableWidth
        height: control.trackHeight
        radius: control.trackRadius
        color: control.trackColor

        Rectangle {
            objectName: "fill"
            width: control.visualPosition * parent.width
            height: parent.height
            radius: control.trackRadius
            color: control.fillColor
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: control.handleWidth
        height: control.handleHeight
        radius: control.handleRadius
        color: control.handleColor
        border.width: 1
        border.color: control.handleBorderColor
    }
}
