import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// A row of per-joint values of a slot's mixed control (its torques or its
// speeds): the caption, then "n#" and a field per joint. A field starts with
// the value the slot holds for its joint; Return or leaving it holds the
// number its text begins with to 0..maximum, the fallback where it reads none.
RowLayout {
    id: jointRow

    property string caption
    // The objectNames of the row's repeater and of each of its fields.
    property string repeaterName
    property string fieldName
    property int jointCount: 0
    property int fallback: 0
    property int maximum: 0
    // What typing is held to; none by default.
    property var validator: null
    property int maximumLength: 32767
    // Whether the chosen mode uses the row.
    property bool active: false
    property bool readOnly: true
    // A function giving the values the slot holds, one per joint.
    property var configuredValues: null

    // A field's text was changed.
    signal edited()
    // A field was left or confirmed with its value held in range.
    signal committed()

    // The field of joint i, null while it is not built.
    function fieldAt(i) {
        var entry = jointRepeater.itemAt(i)
        return entry ? entry.field : null
    }

    // One value per joint, each held to 0..maximum.
    function values() {
        var out = []
        for (var i = 0; i < jointRepeater.count; ++i) {
            var field = fieldAt(i)
            var v = field ? AgingNumbers.leadingInt(field.text) : NaN
            if (isNaN(v))
                v = fallback
            out.push(Math.max(0, Math.min(maximum, v)))
        }
        return out
    }

    function resetFields() {
        for (var i = 0; i < jointRepeater.count; ++i) {
            var f = fieldAt(i)
            if (f)
                f.text = String(fallback)
        }
    }

    // Whether every field is built and holds its first value.
    function fieldsReady() {
        for (var i = 0; i < jointRepeater.count; ++i) {
            var f = fieldAt(i)
            if (!f || !f.ready)
                return false
        }
        return true
    }

    Layout.fillWidth: true
    spacing: Theme.dp(2)
    opacity: active ? 1.0 : 0.4
    Text {
        Layout.alignment: Qt.AlignVCenter
        text: jointRow.caption
        color: "#333"
        font.bold: true
        font.pixelSize: Theme.sp(9)
    }
    Flow {
        Layout.fillWidth: true
        spacing: Theme.dp(2)
        Repeater {
            id: jointRepeater
            objectName: jointRow.repeaterName
            model: jointRow.jointCount
            delegate: Row {
                required property int index
                readonly property alias field: jointField
                spacing: 1
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: (index + 1) + "#"
                    color: "#555"
                    font.pixelSize: Theme.sp(9)
                }
                TextField {
                    id: jointField
                    objectName: jointRow.fieldName
                    property int jointIndex: index
                    property bool ready: false
                    width: Theme.dp(40)
                    height: Theme.dp(22)
                    leftPadding: 1
                    rightPadding: 1
                    font.pixelSize: Theme.sp(9)
                    horizontalAlignment: Text.AlignHCenter
                    maximumLength: jointRow.maximumLength
                    validator: jointRow.validator
                    enabled: jointRow.active
                    readOnly: jointRow.readOnly

                    function syncFromConfigured() {
                        var value = jointRow.fallback
                        var list = jointRow.configuredValues()
                        if (list && list.length > jointIndex)
                            value = list[jointIndex]
                        text = String(value)
                    }
                    function commit() {
                        var v = AgingNumbers.leadingInt(text)
                        if (isNaN(v))
                            v = jointRow.fallback
                        v = Math.max(0, Math.min(jointRow.maximum, v))
                        text = String(v)
                        jointRow.committed()
                    }
                    Component.onCompleted: {
                        ready = true
                        syncFromConfigured()
                    }
                    onTextChanged: jointRow.edited()
                    onAccepted: commit()
                    onActiveFocusChanged: if (!activeFocus && ready) commit()
                }
            }
        }
    }
}
