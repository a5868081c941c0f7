import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Eight rows about the connected hand, read from UserMainWindow.deviceInfo.
Item {
    id: root

    readonly property var info: UserMainWindow.deviceInfo

    // What a row shows for its key; empty means "no value" (the row then reads 未连接).
    function valueForKey(key) {
        const map = root.info || {}
        if (!map["connected"]) {
            const host = map["upperComputer"]
            if (key === "upperComputer" && host !== undefined && String(host) !== "")
                return String(host)
            if (map["canConnected"])
                return "0"
            return ""
        }
        const v = map[key]
        return (v === undefined || v === null) ? "" : String(v)
    }

    // One line of the rows' own texts, fallback fonts included, at its
    // natural height: the height of a row. (A fixed line height below the
    // font's own does not make a text lower; rows set closer than that
    // overlap, and the panel's height left the last row out of sight.)
    Text {
        id: rowSample
        visible: false
        text: root.rows.map(row => row.label).join("") + "0Ag"
        font.family: Theme.fontFamily
        font.pixelSize: Theme.dp(10)
        font.bold: true
    }
    readonly property real rowHeight: Math.ceil(rowSample.implicitHeight)
    // The height all eight rows take in one line each; a panel given less
    // scrolls.
    implicitHeight: root.rows.length * rowHeight + 2 * Theme.dp(8)

    readonly property var rows: [
        { label: qsTr("设备型号"), key: "productModel" },
        { label: qsTr("上位机版本"), key: "upperComputer" },
        { label: qsTr("固件版本"), key: "swVersion" },
        { label: qsTr("硬件版本"), key: "hwVersion" },
        { label: qsTr("供电电压"), key: "voltage" },
        { label: qsTr("自由度"), key: "dof" },
        { label: qsTr("设备ID"), key: "deviceId" },
        { label: qsTr("序列号"), key: "serialNumber" }
    ]

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
        clip: true

        // The rows keep their size; a panel too low for all eight scrolls.
        Flickable {
            id: rowsFlick
            objectName: "deviceInfoFlick"
            anchors.fill: parent
            anchors.margins: Theme.dp(8)
            clip: true
            contentWidth: width
            contentHeight: rowsColumn.implicitHeight
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            readonly property bool overflowing: contentHeight > height + 0.5
            ScrollBar.vertical: ScrollBar {
                id: rowsBar
                policy: rowsFlick.overflowing ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

        ColumnLayout {
            id: rowsColumn
            // The bar's strip stays free whether or not the rows need it: a
            // row's height depends on its width (a long value wraps), so
            // making room only when they overflow would go round in a loop.
            width: rowsFlick.width - rowsBar.width
            spacing: 0

            Repeater {
                model: root.rows

                delegate: RowLayout {
                    id: row
                    objectName: "deviceInfoRow_" + modelData.key
                    Layout.fillWidth: true
                    spacing: Theme.dp(6)

                    Text {
                        objectName: "label"
                        text: modelData.label
                        color: Theme.darkInfoLabel
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.dp(10)
                        textFormat: Text.PlainText
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: Theme.dp(90)
                        Layout.minimumWidth: Theme.dp(90)
                    }

                    Text {
                        id: valueText
                        objectName: "value"
                        property string realValue: root.valueForKey(modelData.key)
                        text: realValue !== "" ? realValue : qsTr("未连接")
                        color: realValue !== "" ? Theme.textPrimary : Theme.statusError
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.dp(10)
                        font.bold: true
                        // Device texts are shown as they are, never as markup.
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        Layout.preferredWidth: Theme.dp(80)
                        Layout.minimumWidth: Theme.dp(40)

                        MouseArea {
                            id: hoverArea
                            anchors.fill: parent
                            hoverEnabled: true
                            acceptedButtons: Qt.NoButton
                            onContainsMouseChanged: if (containsMouse) valueToolTip.get()
                        }

                        // Built the first time the pointer rests on the value.
                        LazyPopup {
                            id: valueToolTip
                            owner: valueText
                            component: Component {
                                ToolTip {
                                    objectName: "valueToolTip"
                                    visible: hoverArea.containsMouse && valueText.realValue !== ""
                                    delay: 400
                                    contentItem: Text {
                                        text: valueText.realValue
                                        textFormat: Text.PlainText
                                        color: Theme.textPrimary
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.dp(10)
                                    }
                                    background: Rectangle {
                                        color: Theme.elevated
                                        border.color: Theme.border
                                        radius: Theme.dp(4)
                                    }
                                }
                            }
                        }
                    }
                }
            }

        }
        }
    }
}
