import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The latest 3D tactile reading of a KaldorM2: one card per fingertip and
// one for the palm, each with its online lamp, forces, six channel values
// and four proximity values.
Item {
    id: root

    readonly property Pressure3DBackend backend: UserMainWindow ? UserMainWindow.pressure3DBackend : null
    readonly property color bgColor: Theme.darkBgDeep
    readonly property var fingerColors: ["#e74c3c", "#f39c12", "#27ae60", "#3498db", "#9b59b6", "#1abc9c"]
    readonly property string trThumb: qsTr("拇指")
    readonly property string trIndex: qsTr("食指")
    readonly property string trMiddle: qsTr("中指")
    readonly property string trRing: qsTr("无名指")
    readonly property string trPinky: qsTr("小指")
    readonly property string trPalm: qsTr("手心")

    function titleAt(position) {
        switch (position) {
        case 0: return trThumb
        case 1: return trIndex
        case 2: return trMiddle
        case 3: return trRing
        case 4: return trPinky
        case 5: return trPalm
        }
        return ""
    }

    clip: true

    // The width of a value cell that holds the longest of `values` (digits
    // share one width).
    TextMetrics {
        id: digitMetrics
        text: "0"
        font.pixelSize: Theme.dp(8)
        font.family: "Consolas"
    }
    function cellWidth(values) {
        let digits = 1
        for (let i = 0; values && i < values.length; ++i)
            digits = Math.max(digits, String(values[i]).length)
        return Math.ceil(digits * digitMetrics.advanceWidth) + Theme.dp(6)
    }

    component Separator: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: Theme.dp(1)
        color: Theme.darkBorder
    }

    component ValueRow: RowLayout {
        id: valueRow
        property string label
        property string value
        property int valueMinWidth: 40
        // The label whole beside a value of the usual width; a longer value
        // takes its room from the label.
        readonly property real neededWidth: Math.ceil(labelText.implicitWidth) + spacing + Theme.dp(valueMinWidth)
        spacing: Theme.dp(4)
        Layout.fillWidth: true
        Text {
            id: labelText
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: valueRow.label
            elide: Text.ElideRight
            color: Theme.darkTextDim
            font.pixelSize: Theme.dp(8)
            font.family: "Microsoft YaHei"
        }
        Text {
            objectName: "value"
            Layout.minimumWidth: Theme.dp(valueRow.valueMinWidth)
            Layout.preferredWidth: Math.ceil(implicitWidth)
            horizontalAlignment: Text.AlignRight
            text: valueRow.value
            color: Theme.darkText
            font.pixelSize: Theme.dp(8)
            font.bold: true
            font.family: "Consolas"
        }
    }

    component ValueCell: Rectangle {
        property var value
        Layout.fillWidth: true
        // Never narrower than its number.
        Layout.minimumWidth: Math.ceil(cellText.implicitWidth) + Theme.dp(6)
        Layout.preferredHeight: Theme.dp(17)
        color: Theme.darkSurfaceSecondary
        border.color: Theme.darkBorder
        border.width: 1
        radius: Theme.dp(3)
        Text {
            id: cellText
            objectName: "cellText"
            anchors.centerIn: parent
            // Plain decimal digits, no grouping; unsigned values stay whole.
            text: String(parent.value)
            color: Theme.darkTextMuted
            font.pixelSize: Theme.dp(8)
            font.family: "Consolas"
        }
    }

    Rectangle {
        anchors.fill: parent
        color: root.bgColor

        // The cards share the width and the height; where that is less than
        // their numbers and texts need, the row scrolls instead of running
        // them into each other.
        Flickable {
            id: cardFlick
            objectName: "cardFlick"
            anchors.fill: parent
            anchors.margins: Theme.dp(6)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // From the cards' own needs, never from the row's layout: the row
            // takes its size from here.
            readonly property var cardsNeed: {
                let w = 0
                let h = 0
                for (let i = 0; i < cardRepeater.count; ++i) {
                    const card = cardRepeater.itemAt(i)
                    if (!card)
                        continue
                    w = Math.max(w, card.neededWidth)
                    h = Math.max(h, card.neededHeight)
                }
                const n = cardRepeater.count
                return { width: n > 0 ? n * w + (n - 1) * cardRow.spacing : 0, height: h }
            }
            contentWidth: Math.max(width, cardsNeed.width)
            contentHeight: Math.max(height, cardsNeed.height)
            ScrollBar.horizontal: ScrollBar {
                policy: cardFlick.contentWidth > cardFlick.width + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }
            ScrollBar.vertical: ScrollBar {
                policy: cardFlick.contentHeight > cardFlick.height + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            // A plain row, not a layout: the cards get their share of the
            // content width directly.
            Row {
                id: cardRow
                width: cardFlick.contentWidth
                height: cardFlick.contentHeight
                spacing: Theme.dp(5)
                readonly property real cardWidth: cardRepeater.count > 0
                    ? (width - (cardRepeater.count - 1) * spacing) / cardRepeater.count : 0

                // One card per region map. The cards stay and rebind to each new
                // list: rebuilding them at the poll rate would tear items out of
                // the row while it lays them out.
                Repeater {
                    id: cardRepeater
                    model: root.backend ? root.backend.fingerData.length : 0

                    Rectangle {
                        id: card
                        required property int index
                        readonly property var fingerInfo: root.backend && index < root.backend.fingerData.length
                                                          ? root.backend.fingerData[index] : ({})
                        readonly property bool online: fingerInfo.onlineState === true
                        objectName: "forceCard"
                        width: cardRow.cardWidth
                        height: cardRow.height
                        // What its texts and numbers need, from their own sizes.
                        readonly property real neededWidth: Math.ceil(Math.max(
                            cardHeader.implicitWidth,
                            normalRow.neededWidth, tangentRow.neededWidth, angleRow.neededWidth,
                            channelTitle.implicitWidth,
                            3 * root.cellWidth(card.fingerInfo.channelValues) + 2 * Theme.dp(2),
                            capaTitle.implicitWidth,
                            4 * root.cellWidth(card.fingerInfo.capaApproach) + 3 * Theme.dp(2)))
                            + 2 * Theme.dp(5)
                        readonly property real neededHeight: Math.ceil(cardColumn.implicitHeight) + 2 * Theme.dp(5)
                        color: Theme.darkSurfacePrimary
                        border.color: Theme.darkBorder
                        border.width: 1
                        radius: Theme.dp(6)

                        ColumnLayout {
                            id: cardColumn
                            anchors.fill: parent
                            anchors.margins: Theme.dp(5)
                            spacing: Theme.dp(3)

                            RowLayout {
                                id: cardHeader
                                Layout.fillWidth: true
                                spacing: Theme.dp(4)
                                Text {
                                    id: cardTitle
                                    objectName: "cardTitle"
                                    text: root.titleAt(card.index)
                                    color: card.index < root.fingerColors.length ? root.fingerColors[card.index] : Theme.darkText
                                    font.pixelSize: Theme.dp(8)
                                    font.bold: true
                                    font.family: "Microsoft YaHei"
                                }
                                Item { Layout.fillWidth: true }
                                Rectangle {
                                    objectName: "onlineLamp"
                                    Layout.preferredWidth: Theme.dp(8)
                                    Layout.preferredHeight: Theme.dp(8)
                                    radius: Theme.dp(4)
                                    color: card.online ? "#28a745" : "#dc3545"
                                    border.color: card.online ? "#218838" : "#c82333"
                                    border.width: 1
                                }
                                Text {
                                    id: onlineText
                                    objectName: "onlineText"
                                    text: card.online ? qsTr("在线") : qsTr("离线")
                                    color: card.online ? "#28a745" : "#dc3545"
                                    font.pixelSize: Theme.dp(8)
                                    font.family: "Microsoft YaHei"
                                }
                            }

                            Separator {}

                            ValueRow {
                                id: normalRow
                                objectName: "normalRow"
                                label: qsTr("法向力")
                                value: Number(card.fingerInfo.normalForce).toFixed(1) + " N"
                            }
                            ValueRow {
                                id: tangentRow
                                objectName: "tangentRow"
                                label: qsTr("切向力")
                                value: Number(card.fingerInfo.tangentForce).toFixed(1) + " N"
                            }
                            ValueRow {
                                id: angleRow
                                objectName: "angleRow"
                                label: qsTr("方向角")
                                value: Math.round(Number(card.fingerInfo.tangentForceAngle)) + "°"
                                valueMinWidth: 32
                            }

                            Separator {}

                            Text {
                                id: channelTitle
                                text: qsTr("通道值")
                                color: Theme.darkTextDim
                                font.pixelSize: Theme.dp(8)
                                font.family: "Microsoft YaHei"
                            }
                            GridLayout {
                                id: channelGrid
                                Layout.fillWidth: true
                                columns: 3
                                rowSpacing: Theme.dp(2)
                                columnSpacing: Theme.dp(2)
                                Repeater {
                                    model: card.fingerInfo.channelValues ? card.fingerInfo.channelValues.length : 0
                                    ValueCell {
                                        required property int index
                                        objectName: "channelCell"
                                        Layout.preferredWidth: 1
                                        value: card.fingerInfo.channelValues ? card.fingerInfo.channelValues[index] : 0
                                    }
                                }
                            }

                            Separator {}

                            Text {
                                id: capaTitle
                                text: qsTr("电容接近")
                                color: Theme.darkTextDim
                                font.pixelSize: Theme.dp(8)
                                font.family: "Microsoft YaHei"
                            }
                            RowLayout {
                                id: capaRow
                                Layout.fillWidth: true
                                spacing: Theme.dp(2)
                                Repeater {
                                    model: card.fingerInfo.capaApproach ? card.fingerInfo.capaApproach.length : 0
                                    ValueCell {
                                        required property int index
                                        objectName: "capaCell"
                                        Layout.preferredWidth: 1
                                        value: card.fingerInfo.capaApproach ? card.fingerInfo.capaApproach[index] : 0
                                    }
                                }
                            }

                            Item { Layout.fillHeight: true }
                        }
                    }
                }
            }
        }
    }
}
