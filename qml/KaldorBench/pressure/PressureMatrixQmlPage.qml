import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The user role's tactile page: a hand picture with glows and region totals
// from the downsampled data, the raw sensor grid from the raw data, or, for a
// hand with 3D tactile sensors, the 3D fingertip force page. It tells the main
// window which view it shows; the window chooses the poll's tactile read.
Item {
    id: root

    readonly property PressureDisplayBackend downsampledBackend: UserMainWindow ? UserMainWindow.pressureDownsampledBackend : null
    readonly property PressureDisplayBackend rawBackend: UserMainWindow ? UserMainWindow.pressureRawBackend : null
    readonly property Pressure3DBackend pressure3DBackend: UserMainWindow ? UserMainWindow.pressure3DBackend : null
    readonly property bool is3DMode: pressure3DBackend ? pressure3DBackend.active : false
    property alias currentTabIndex: tabBar.currentIndex
    property bool rawTactileSupported: true
    readonly property color bgColor: Theme.darkBgDeep
    property int _regionTrigger: 0
    property int _rawTrigger: 0

    readonly property bool _rightHand: UserMainWindow && UserMainWindow.handModelBackend
                                       ? UserMainWindow.handModelBackend.rightHand : true

    signal pressureTabChanged(int index)

    readonly property var _regionKeys: ["thumbData", "indexFingerData", "middleFingerData", "ringFingerData",
                                        "pinkyFingerData", "palmData", "backData"]
    readonly property var _regionNames: [qsTr("拇指"), qsTr("食指"), qsTr("中指"), qsTr("无名指"), qsTr("小指"),
                                         qsTr("手心"), qsTr("手背")]

    // Glow values of the hand picture: three sums per finger (points 0-4,
    // 5-9, 10-15, over the points that exist), all points of palm and back.
    function toRegionValues() {
        const out = []
        for (let r = 0; r < 7; ++r) {
            const list = downsampledBackend ? downsampledBackend[_regionKeys[r]] : null
            if (!list || list.length === 0) {
                out.push([])
                continue
            }
            if (r < 5) {
                const sum = (from, to) => {
                    let s = 0
                    for (let i = from; i <= to && i < list.length; ++i)
                        s += Number(list[i]) || 0
                    return s
                }
                out.push([sum(0, 4), sum(5, 9), sum(10, 15)])
            } else {
                out.push(Array.from(list))
            }
        }
        return out
    }

    function regionSum(arr) {
        if (!arr || arr.length === 0)
            return 0
        let s = 0
        for (let i = 0; i < arr.length; ++i)
            s += Number(arr[i]) || 0
        return s
    }

    function _computeRegionValues() {
        void _regionTrigger
        return toRegionValues()
    }

    function _computeRawPressureData() {
        void _rawTrigger
        if (!rawBackend)
            return ({})
        return { 0: rawBackend.thumbData, 1: rawBackend.indexFingerData, 2: rawBackend.middleFingerData,
                 3: rawBackend.ringFingerData, 4: rawBackend.pinkyFingerData, 5: rawBackend.palmData,
                 6: rawBackend.backData }
    }

    function _labelText(r) {
        void _regionTrigger
        const list = downsampledBackend ? downsampledBackend[_regionKeys[r]] : null
        return _regionNames[r] + ": " + regionSum(list) + " g"
    }

    clip: true

    Connections {
        target: root.downsampledBackend
        function onThumbDataChanged() { root._regionTrigger++ }
        function onIndexFingerDataChanged() { root._regionTrigger++ }
        function onMiddleFingerDataChanged() { root._regionTrigger++ }
        function onRingFingerDataChanged() { root._regionTrigger++ }
        function onPinkyFingerDataChanged() { root._regionTrigger++ }
        function onPalmDataChanged() { root._regionTrigger++ }
        function onBackDataChanged() { root._regionTrigger++ }
    }

    Connections {
        target: root.rawBackend
        function onThumbDataChanged() { root._rawTrigger++ }
        function onIndexFingerDataChanged() { root._rawTrigger++ }
        function onMiddleFingerDataChanged() { root._rawTrigger++ }
        function onRingFingerDataChanged() { root._rawTrigger++ }
        function onPinkyFingerDataChanged() { root._rawTrigger++ }
        function onPalmDataChanged() { root._rawTrigger++ }
        function onBackDataChanged() { root._rawTrigger++ }
    }

    onIs3DModeChanged: pressureTabChanged(is3DMode ? -1 : tabBar.currentIndex)

    Rectangle {
        anchors.fill: parent
        color: root.bgColor

        Pressure3DPage {
            objectName: "pressure3DPage"
            anchors.fill: parent
            visible: root.is3DMode
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            visible: !root.is3DMode

            TabBar {
                id: tabBar
                objectName: "pressureTabBar"
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.dp(40)
                background: Rectangle { color: Theme.darkChartBg }
                onCurrentIndexChanged: root.pressureTabChanged(currentIndex)

                Repeater {
                    model: [qsTr("降采样压力数据"), qsTr("原始压力数据")]
                    TabButton {
                        id: tabButton
                        required property string modelData
                        required property int index
                        readonly property bool selected: tabBar.currentIndex === index
                        objectName: "pressureTab" + index
                        text: modelData
                        width: implicitWidth
                        height: tabBar.height
                        contentItem: Text {
                            text: tabButton.text
                            font.pixelSize: Theme.dp(13)
                            font.family: Theme.fontFamily
                            font.weight: tabButton.selected ? Theme.weightMedium : Theme.weightRegular
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: tabButton.selected ? Theme.darkText : Theme.darkTextDim
                        }
                        background: Rectangle {
                            color: tabButton.selected ? Theme.darkSurfaceTertiary : Theme.darkChartBg
                            Rectangle {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                height: Theme.dp(3)
                                color: Theme.accent
                                visible: tabButton.selected
                            }
                        }
                    }
                }
            }

            StackLayout {
                id: contentStack
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: tabBar.currentIndex

                Rectangle {
                    id: downsampledTab
                    objectName: "downsampledTab"
                    color: Theme.darkBgDeep

                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 0

                        PressureHandCanvas {
                            id: handCanvas
                            objectName: "handCanvas"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            isRightHand: root._rightHand
                            regionValues: root._computeRegionValues()
                        }

                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: Theme.dp(170)
                            Layout.maximumHeight: Theme.dp(170)
                            color: Theme.darkChartBg

                            ColumnLayout {
                                anchors.fill: parent
                                anchors.margins: Theme.dp(8)
                                spacing: Theme.dp(8)

                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: Theme.dp(8)
                                    Repeater {
                                        model: 7
                                        Rectangle {
                                            required property int index
                                            objectName: "regionLabel" + index
                                            Layout.fillWidth: true
                                            Layout.preferredWidth: 1
                                            Layout.preferredHeight: Theme.dp(40)
                                            color: Theme.pressureLabelBg
                                            border.color: Theme.darkTextMuted
                                            border.width: 1
                                            radius: Theme.dp(8)
                                            Text {
                                                objectName: "labelText"
                                                anchors.centerIn: parent
                                                text: root._labelText(parent.index)
                                                color: Theme.pressureLabelText
                                                font.pixelSize: Theme.dp(12)
                                                font.bold: true
                                                font.family: "Arial, sans-serif"
                                            }
                                        }
                                    }
                                }

                                Text {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignHCenter
                                    text: qsTr("实时压力监控 - 所有压力值实时更新")
                                    color: Theme.pressureHintText
                                    font.pixelSize: Theme.dp(11)
                                    font.family: Theme.fontFamily
                                }
                            }
                        }
                    }
                }

                Item {
                    id: rawTab
                    objectName: "rawTab"

                    Rectangle {
                        anchors.fill: parent
                        visible: !root.rawTactileSupported
                        color: Theme.darkBgDeep
                        Text {
                            objectName: "rawUnsupportedText"
                            anchors.centerIn: parent
                            horizontalAlignment: Text.AlignHCenter
                            text: qsTr("固件不支持原始压力数据\n（仅 CAN-FD 连接支持）")
                            color: Theme.darkTextDim
                            font.pixelSize: Theme.dp(14)
                            font.family: Theme.fontFamily
                        }
                    }

                    PressureTactileCanvas {
                        objectName: "rawCanvas"
                        anchors.fill: parent
                        visible: root.rawTactileSupported
                        isRightHand: root._rightHand
                        pressureData: root._computeRawPressureData()
                        productKind: AppContext ? AppContext.meshSubdir : "k10"
                        gr3TotalPoints: root.rawBackend ? root.rawBackend.gr3TotalPoints : 0
                        km3TotalPoints: root.rawBackend ? root.rawBackend.km3TotalPoints : 0
                    }
                }
            }
        }
    }
}
