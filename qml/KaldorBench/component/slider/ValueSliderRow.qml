import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// One labelled value line: name, range, slider, input field and the value read
// back from the device. Every input goes through the row's own backend, which
// holds it to range, step and decimals; `valueEdited` is transient (dragging,
// typing) and `valueCommitted` final (release, Enter, leaving the field).
Item {
    id: root

    implicitWidth: Math.round(620 * Theme.scaleFactor)
    implicitHeight: Math.round(24 * Theme.scaleFactor)

    property alias backend: backendObj
    property alias name: backendObj.name
    property alias minimumValue: backendObj.minimumValue
    property alias maximumValue: backendObj.maximumValue
    property alias value: backendObj.value
    property alias firmwareValue: backendObj.firmwareValue
    property alias stepSize: backendObj.stepSize
    property alias decimals: backendObj.decimals
    property alias editable: backendObj.editable

    property bool firmwareValueVisible: true
    property bool reserveFirmwareValueWidth: false
    property int nameWidth: Math.round(60 * Theme.scaleFactor)
    property int rangeTextWidth: Math.round(40 * Theme.scaleFactor)
    property int inputWidth: Math.round(50 * Theme.scaleFactor)
    property int firmwareValueWidth: Math.round(50 * Theme.scaleFactor)
    property int firmwareValueRightMargin: Math.round(6 * Theme.scaleFactor)
    property int controlHeight: Math.round(22 * Theme.scaleFactor)
    property int spacing: Math.round(1 * Theme.scaleFactor)
    property bool rangeLabelsVisible: true
    property bool hoverRangeTooltipEnabled: false
    property int hoverRangeTooltipDelay: 400
    property int nameFontPixelSize: Math.round(10 * Theme.scaleFactor)
    property int rangeFontPixelSize: Math.round(10 * Theme.scaleFactor)
    property int inputFontPixelSize: Math.round(10 * Theme.scaleFactor)
    property int firmwareFontPixelSize: Math.round(10 * Theme.scaleFactor)
    property string fontFamily: "Microsoft YaHei"
    property int fontWeight: Font.Normal
    property int nameFontWeight: fontWeight
    property color nameColor: textColor
    property color textColor: Theme.panelText
    property color feedbackColor: Theme.darkTextDim
    property color inputBackgroundColor: Theme.white
    property color inputBorderColor: Theme.inputBorder
    property color disabledBackgroundColor: Theme.disabledBg
    property color disabledTextColor: Theme.disabledText

    property alias trackColor: valueSlider.trackColor
    property alias fillColor: valueSlider.fillColor
    property alias handleColor: valueSlider.handleColor
    property alias handleBorderColor: valueSlider.handleBorderColor
    property alias trackHeight: valueSlider.trackHeight
    property alias trackRadius: valueSlider.trackRadius
    property alias handleWidth: valueSlider.handleWidth
    property alias handleHeight: valueSlider.handleHeight
    property alias handleRadius: valueSlider.handleRadius

    signal valueEdited(real value)
    signal valueCommitted(real value)

    // The user has typed a non-blank text that is not committed yet: value
    // changes must not overwrite it.
    property bool _manualInputActive: false
    // A slider move waits for its commit at the release.
    property bool _sliderMoved: false

    function formatNumber(number) {
        if (typeof number !== "number" || !isFinite(number))
            return "nan"
        return number.toFixed(Math.max(0, decimals))
    }

    function rangeToolTipText() {
        return formatNumber(minimumValue) + " ~ " + formatNumber(maximumValue)
    }

    function syncInputFromSlider() {
        valueInput.text = formatNumber(backendObj.value)
    }

    function applyInputText(commit) {
        var accepted = commit ? backendObj.commitText(valueInput.text)
                              : backendObj.editText(valueInput.text)
        if (commit) {
            _manualInputActive = false
            syncInputFromSlider()
        }
        return accepted
    }

    ValueSliderRowBackend {
        id: backendObj
    }

    Connections {
        target: backendObj
        function onValueEdited(value) { root.valueEdited(value) }
        function onValueCommitted(value) { root.valueCommitted(value) }
    }

    RowLayout {
        anchors.fill: parent
        spacing: root.spacing

        Text {
            id: nameLabel
            objectName: "nameLabel"
            text: root.name
            textFormat: Text.PlainText
            color: root.nameColor
            font.pixelSize: root.nameFontPixelSize
            font.family: root.fontFamily
            font.weight: root.nameFontWeight
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            Layout.preferredWidth: root.nameWidth
            Layout.fillHeight: true
        }

        Text {
            id: minimumLabel
            objectName: "minimumLabel"
            visible: root.rangeLabelsVisible
            text: root.formatNumber(root.minimumValue)
            color: root.textColor
            font.pixelSize: root.rangeFontPixelSize
            font.family: root.fontFamily
            font.weight: root.fontWeight
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            Layout.preferredWidth: root.rangeTextWidth
            Layout.fillHeight: true
        }

        StyledSlider {
            id: valueSlider
            objectName: "valueSlider"
            from: Math.min(backendObj.minimumValue, backendObj.maximumValue)
            to: Math.max(backendObj.minimumValue, backendObj.maximumValue)
            value: backendObj.value
            stepSize: backendObj.stepSize
            snapMode: Slider.SnapAlways
            enabled: root.editable
            hoverEnabled: true
            Layout.fillWidth: true
            Layout.minimumWidth: Math.round(60 * Theme.scaleFactor)
            Layout.preferredHeight: root.controlHeight

            ToolTip.visible: root.hoverRangeTooltipEnabled && hovered
            ToolTip.delay: root.hoverRangeTooltipDelay
            ToolTip.text: root.rangeToolTipText()

            // `moved` comes only from the user, after the snapped value is set.
            onMoved: {
                root._sliderMoved = true
                root._manualInputActive = false
                backendObj.editValue(value)
                root.syncInputFromSlider()
                if (!pressed) {
                    // wheel and similar moves have no release to wait for
                    root._sliderMoved = false
                    backendObj.commitValue(value)
                }
            }
            onPressedChanged: {
                if (!pressed && root._sliderMoved) {
                    root._sliderMoved = false
                    backendObj.commitValue(value)
                }
            }
            onValueChanged: {
                if (!root._manualInputActive)
                    root.syncInputFromSlider()
            }
        }

        Text {
            id: maximumLabel
            objectName: "maximumLabel"
            visible: root.rangeLabelsVisible
            text: root.formatNumber(root.maximumValue)
            color: root.textColor
            font.pixelSize: root.rangeFontPixelSize
            font.family: root.fontFamily
            font.weight: root.fontWeight
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            Layout.preferredWidth: root.rangeTextWidth
            Layout.fillHeight: true
        }

        StyledTextField {
            id: valueInput
            objectName: "valueInput"
            enabled: root.editable
            color: enabled ? root.textColor : root.disabledTextColor
            bgColor: enabled ? root.inputBackgroundColor : root.disabledBackgroundColor
            borderColor: root.inputBorderColor
            font.pixelSize: root.inputFontPixelSize
            font.family: root.fontFamily
            font.weight: root.fontWeight
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            selectByMouse: true
            // No validator on purpose: the backend judges the text.
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            hoverEnabled: true
            Layout.preferredWidth: root.inputWidth
            Layout.preferredHeight: root.controlHeight

            ToolTip.visible: root.hoverRangeTooltipEnabled && activeFocus
            ToolTip.delay: root.hoverRangeTooltipDelay
            ToolTip.text: root.rangeToolTipText()

            onTextEdited: {
                var blank = text.trim().length === 0
                root._manualInputActive = !blank
                if (blank)
                    root.syncInputFromSlider()
                else
                    root.applyInputText(false)
            }
            // Also reached through Enter, Return and Escape, which only drop the focus.
            onEditingFinished: root.applyInputText(true)

            Keys.onReturnPressed: focus = false
            Keys.onEnterPressed: focus = false
            Keys.onEscapePressed: {
                root._manualInputActive = false
                root.syncInputFromSlider()
                focus = false
            }
        }

        Item {
            id: feedbackColumn
            objectName: "feedbackColumn"
            visible: root.firmwareValueVisible || root.reserveFirmwareValueWidth
            Layout.preferredWidth: root.firmwareValueWidth + root.firmwareValueRightMargin
            Layout.fillHeight: true

            Text {
                id: feedbackLabel
                objectName: "feedbackLabel"
                anchors.fill: parent
                visible: root.firmwareValueVisible
                text: root.formatNumber(root.firmwareValue)
                color: root.feedbackColor
                font.pixelSize: root.firmwareFontPixelSize
                font.family: root.fontFamily
                font.weight: root.fontWeight
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                rightPadding: root.firmwareValueRightMargin
            }
        }
    }

    Component.onCompleted: syncInputFromSlider()
}
