import QtQuick
import KaldorBench

// One value row of the control hub: the shared look of its position,
// velocity and torque rows; every edit goes to the hub as one hubSetValue.
ValueSliderRow {
    id: row

    required property var hub
    required property string paramId
    required property int jointIndex

    nameFontPixelSize: Math.round(10 * Theme.scaleFactor)
    nameFontWeight: Theme.weightRegular
    nameColor: Theme.textSecondary
    rangeLabelsVisible: false
    hoverRangeTooltipEnabled: true
    rangeFontPixelSize: Math.round(10 * Theme.scaleFactor)
    inputFontPixelSize: Math.round(10 * Theme.scaleFactor)
    firmwareFontPixelSize: Math.round(10 * Theme.scaleFactor)
    fontWeight: Font.Bold
    fontFamily: "Microsoft YaHei"
    textColor: Theme.textPrimary
    inputBackgroundColor: Theme.elevated
    inputBorderColor: Theme.border
    feedbackColor: Theme.textSecondary
    firmwareValueWidth: hub.sliderFeedbackWidth
    trackColor: Theme.userSliderTrack
    fillColor: Theme.userSliderFill
    handleColor: Theme.accent
    handleBorderColor: Theme.accentPressed
    trackHeight: 6
    trackRadius: 3
    handleWidth: 14
    handleHeight: 14
    handleRadius: 7
    stepSize: 1
    decimals: 0
    editable: true

    onValueEdited: v => hub.sendValue(paramId, jointIndex, v, false)
    onValueCommitted: v => hub.sendValue(paramId, jointIndex, v, true)
}
