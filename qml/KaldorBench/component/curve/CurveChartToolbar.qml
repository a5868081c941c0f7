pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The curve chart's top bar: its title, the time window it shows, pause and close.
Item {
    id: toolbar

    property string title
    property real timeWindow: 10
    property bool paused: false
    property bool showControls: true
    property color titleColor: Theme.textSecondary
    property color textColor: Theme.darkLegendText
    property color backgroundColor: Theme.surface
    property color accentColor: Theme.accent

    // A window picked from the list, in seconds.
    signal timeWindowPicked(real seconds)
    signal pauseClicked()
    signal closeClicked()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.dp(5)
        anchors.rightMargin: Theme.dp(5)
        spacing: Theme.dp(10)

        Text {
            objectName: "chartTitle"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.alignment: Qt.AlignVCenter
            text: toolbar.title
            color: toolbar.titleColor
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.dp(10)
            font.weight: Font.DemiBold
        }

        ComboBox {
            id: timeWindowSelector
            objectName: "timeWindowSelector"
            readonly property var _values: [1, 2, 5, 10, 30, 60, 120, 300]
            visible: toolbar.showControls
            Layout.preferredWidth: Theme.dp(64)
            Layout.preferredHeight: Theme.dp(20)
            Layout.alignment: Qt.AlignVCenter
            model: ["1s", "2s", "5s", "10s", "30s", "1m", "2m", "5m"]
            currentIndex: {
                const i = _values.indexOf(toolbar.timeWindow)
                return i >= 0 ? i : 1
            }
            indicator: null
            leftPadding: 0
            rightPadding: 0
            onActivated: function(index) { toolbar.timeWindowPicked(_values[index]) }
            background: Rectangle {
                color: toolbar.backgroundColor
                border.width: 1
                border.color: "#454d57"
                radius: Theme.dp(2)
            }
            contentItem: Text {
                text: timeWindowSelector.displayText
                color: toolbar.textColor
                font.family: "Consolas"
                font.pixelSize: Theme.dp(9)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            delegate: ItemDelegate {
                required property int index
                required property string modelData
                width: timeWindowSelector.width
                height: Theme.dp(20)
                padding: 0
                highlighted: timeWindowSelector.highlightedIndex === index
                background: Rectangle {
                    radius: Theme.dp(2)
                    color: parent.highlighted ? toolbar.accentColor : toolbar.backgroundColor
                }
                contentItem: Text {
                    text: parent.modelData
                    color: parent.highlighted ? Theme.textOnAccent : toolbar.textColor
                    font.family: "Consolas"
                    font.pixelSize: Theme.dp(9)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            popup: Popup {
                y: timeWindowSelector.height
                width: timeWindowSelector.width
                implicitHeight: contentItem.implicitHeight
                padding: 0
                contentItem: ListView {
                    clip: true
                    implicitHeight: contentHeight
                    model: timeWindowSelector.popup.visible ? timeWindowSelector.delegateModel : null
                    currentIndex: timeWindowSelector.highlightedIndex
                }
                background: Rectangle {
                    color: toolbar.backgroundColor
                    border.width: 1
                    border.color: "#454d57"
                    radius: Theme.dp(2)
                }
            }
        }

        Rectangle {
            id: pauseButton
            objectName: "pauseButton"
            visible: toolbar.showControls
            Layout.preferredWidth: Theme.dp(48)
            Layout.preferredHeight: Theme.dp(20)
            Layout.alignment: Qt.AlignVCenter
            radius: Theme.dp(2)
            color: pauseMouse.containsMouse ? "#343b44" : "transparent"
            border.width: 1
            border.color: "#454d57"
            Text {
                anchors.centerIn: parent
                text: toolbar.paused ? qsTranslate("CurveChart", "Resume") : qsTranslate("CurveChart", "Pause")
                color: toolbar.textColor
                font.pixelSize: Theme.dp(9)
                font.weight: Theme.weightMedium
            }
            MouseArea {
                id: pauseMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: toolbar.pauseClicked()
            }
        }

        Rectangle {
            objectName: "closeButton"
            visible: toolbar.showControls
            Layout.preferredWidth: Theme.dp(20)
            Layout.preferredHeight: Theme.dp(20)
            Layout.alignment: Qt.AlignVCenter
            radius: Theme.dp(2)
            color: closeMouse.containsMouse ? "#81343b44" : "transparent"
            border.width: 1
            border.color: closeMouse.containsMouse ? "#56616d" : "transparent"
            Text {
                anchors.centerIn: parent
                text: "✕"
                color: closeMouse.containsMouse ? "#e66e7a" : toolbar.textColor
                font.pixelSize: Theme.dp(10)
                font.weight: Theme.weightMedium
            }
            MouseArea {
                id: closeMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: toolbar.closeClicked()
            }
        }
    }
}
