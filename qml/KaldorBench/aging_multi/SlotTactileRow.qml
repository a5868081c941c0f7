import QtQuick
import QtQuick.Layouts
import KaldorBench

// The tactile switch of a slot and, while it is on, one block per region of
// the product with the region's largest reading.
RowLayout {
    id: tactileRow
    property alias checked: devTactile.checked
    property int productIndex: 0
    // The latest readings, a list per region key.
    property var values: null

    // Largest element of a region's list, 0 when there is none.
    function tactileMax(key) {
        var list = values ? values[key] : undefined
        var best = 0
        if (list) {
            for (var i = 0; i < list.length; ++i)
                if (list[i] > best)
                    best = list[i]
        }
        return best
    }

    function tactileRegions(productIndex) {
        if (productIndex === 0)
            return [{ key: "thumb", title: qsTr("拇") }, { key: "index", title: qsTr("食") },
                    { key: "middle", title: qsTr("中") }, { key: "ring", title: qsTr("无") },
                    { key: "little", title: qsTr("小") }, { key: "palm", title: qsTr("掌") },
                    { key: "dorsum", title: qsTr("背") }]
        if (productIndex === 2)
            return [{ key: "thumb", title: qsTr("夹爪面A") }, { key: "index", title: qsTr("夹爪面B") }]
        return []
    }

    Layout.fillWidth: true
    Layout.preferredHeight: Theme.dp(24)
    spacing: Theme.dp(2)
    MonitorSwitch {
        id: devTactile
        objectName: "devTactile"
        label: qsTr("触觉")
        fillColor: "#AB47BC"
        checked: true
    }
    Repeater {
        objectName: "tactileBlocks"
        model: devTactile.checked ? tactileRow.tactileRegions(tactileRow.productIndex) : []
        delegate: Rectangle {
            required property var modelData
            objectName: "tactileBlock_" + modelData.key
            readonly property string valueText: modelData.title + " " + tactileRow.tactileMax(modelData.key)
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            // Each block is at least as wide as its reading.
            Layout.minimumWidth: Math.ceil(blockText.implicitWidth) + Theme.dp(6)
            Layout.preferredHeight: Theme.dp(22)
            radius: Theme.dp(3)
            color: "#2E8CF0"
            border.width: 1
            border.color: "#44000000"
            Text {
                id: blockText
                anchors.centerIn: parent
                text: parent.valueText
                color: "white"
                font.bold: true
                font.pixelSize: Theme.sp(9)
            }
        }
    }
    Item { Layout.fillWidth: true; visible: !devTactile.checked || tactileRow.tactileRegions(tactileRow.productIndex).length === 0 }
}
