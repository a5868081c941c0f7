import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The preview block of the main page: the hand's joints as it follows the
// poll, and the tactile views while tactile acquisition runs.
Rectangle {
    id: root

    property var hmBackend: null
    property var rawPressureBackend: null
    property bool handModel3dVisible: true
    property real previewAreaRatio: 1.0
    // Raised by every region signal of the raw backend; only its change matters.
    property int rawTrigger: 0

    readonly property var handCards: [
        { name: qsTr("拇指"), key: "thumb" }, { name: qsTr("食指"), key: "index" },
        { name: qsTr("中指"), key: "middle" }, { name: qsTr("无名指"), key: "ring" },
        { name: qsTr("小指"), key: "pinky" }, { name: qsTr("手心"), key: "palm" },
        { name: qsTr("手背"), key: "back" }
    ]
    readonly property var smallHandCards: [
        { name: qsTr("拇指"), key: "thumb" }, { name: qsTr("食指"), key: "index" },
        { name: qsTr("中指"), key: "middle" }, { name: qsTr("无名指"), key: "ring" },
        { name: qsTr("小指"), key: "pinky" }, { name: qsTr("掌心"), key: "palm" },
        { name: "", key: "space" }
    ]
    readonly property var gripperCards: [
        { name: qsTr("夹爪面 A"), key: "thumb" }, { name: qsTr("夹爪面 B"), key: "index" }
    ]
    readonly property var _listProps: ({ thumb: "thumbData", index: "indexFingerData", middle: "middleFingerData",
                                         ring: "ringFingerData", pinky: "pinkyFingerData", palm: "palmData",
                                         back: "backData" })

    function listOf(backend, key) {
        const prop = _listProps[key]
        return backend && prop ? backend[prop] : undefined
    }

    function listSum(arr) {
        if (arr === null || arr === undefined)
            return 0
        let s = 0
        for (let i = 0; i < arr.length; ++i) {
            const v = Number(arr[i])
            s += isNaN(v) ? 0 : v
        }
        return s
    }

    // Bar colour of a region's sum: the five-stop tactile scale over 0..2000.
    function forceColor(value) {
        const stops = [[0x0D, 0x47, 0xA1], [0x42, 0xA5, 0xF5], [0x26, 0xA6, 0x9A], [0xFF, 0xCA, 0x28],
                       [0xD3, 0x2F, 0x2F]]
        const ratio = Math.max(0, Math.min(1, value / 2000))
        const seg = ratio * 4
        const i = Math.min(3, Math.floor(seg))
        const t = seg - i
        const a = stops[i], b = stops[i + 1]
        return Qt.rgba((a[0] + t * (b[0] - a[0])) / 255, (a[1] + t * (b[1] - a[1])) / 255,
                       (a[2] + t * (b[2] - a[2])) / 255, 1.0)
    }

    function computeRawPressureData() {
        void rawTrigger
        const b = rawPressureBackend
        if (!b)
            return { 0: [], 1: [], 2: [], 3: [], 4: [], 5: [], 6: [] }
        return { 0: b.thumbData, 1: b.indexFingerData, 2: b.middleFingerData, 3: b.ringFingerData,
                 4: b.pinkyFingerData, 5: b.palmData, 6: b.backData }
    }

    Connections {
        target: root.rawPressureBackend
        function onThumbDataChanged() { root.rawTrigger++ }
        function onIndexFingerDataChanged() { root.rawTrigger++ }
        function onMiddleFingerDataChanged() { root.rawTrigger++ }
        function onRingFingerDataChanged() { root.rawTrigger++ }
        function onPinkyFingerDataChanged() { root.rawTrigger++ }
        function onPalmDataChanged() { root.rawTrigger++ }
        function onBackDataChanged() { root.rawTrigger++ }
    }

    // One region's summed reading with a colour bar.
    component ForceCard: Rectangle {
        id: card
        required property var modelData
        property int forceValue: 0
        property string valueText: ""
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: 1
        color: Theme.elevated
        border.color: Theme.border
        border.width: 1
        radius: Theme.dp(4)
        RowLayout {
            anchors.fill: parent
            anchors.margins: Theme.dp(4)
            spacing: Theme.dp(5)
            Rectangle {
                objectName: "forceBar"
                Layout.preferredWidth: Theme.dp(4)
                Layout.fillHeight: true
                radius: Theme.dp(2)
                color: card.forceValue > 0 ? root.forceColor(card.forceValue) : Theme.border
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    Layout.fillWidth: true
                    text: card.modelData.name
                    elide: Text.ElideRight
                    color: Theme.textPrimary
                    font.pixelSize: Theme.dp(9)
                    font.bold: true
                    font.family: Theme.fontFamily
                }
                Text {
                    objectName: "forceValueText"
                    Layout.fillWidth: true
                    text: card.valueText
                    elide: Text.ElideRight
                    color: card.forceValue > 0 ? Theme.textPrimary : Theme.textDisabled
                    font.pixelSize: Theme.dp(9)
                    font.bold: true
                    font.family: Theme.fontFamily
                }
            }
        }
    }

    readonly property bool tactileAreaShown: UserMainWindow.tactilePollEnabled
        && (UserMainWindow.pressureRawTactileCapable || UserMainWindow.pressureDownsampledTactileCapable)
        && !UserMainWindow.pressure3DInControlCapable
    readonly property bool tactile3DAreaShown: UserMainWindow.tactilePollEnabled
        && UserMainWindow.pressure3DInControlSupported

    color: Theme.bg
    radius: Theme.dp(6)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(8)
        spacing: Theme.dp(8)

        // Model area: one bar per joint, the share of its travel. The bars and
        // their gaps share the area's width, however many joints there are.
        Rectangle {
            objectName: "modelArea"
            visible: root.handModel3dVisible
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 3
            color: Theme.surface
            radius: Theme.dp(6)
            clip: true

            Text {
                id: status
                x: Theme.dp(8)
                y: Theme.dp(6)
                width: parent.width - 2 * Theme.dp(8)
                elide: Text.ElideRight
                text: !root.hmBackend || !root.hmBackend.connected ? qsTr("未连接")
                      : (root.hmBackend.deviceResponded ? qsTr("设备已响应") : qsTr("等待设备响应"))
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.dp(11)
            }

            Row {
                id: bars
                readonly property int count: root.hmBackend ? root.hmBackend.jointCount : 0
                readonly property real barWidth: count > 0 ? (width - spacing * (count - 1)) / count : 0
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: status.bottom
                anchors.bottom: parent.bottom
                anchors.margins: Theme.dp(10)
                spacing: count > 1 ? Math.min(Theme.dp(6), width * 0.4 / (count - 1)) : 0

                Repeater {
                    model: bars.count
                    Item {
                        objectName: "jointBar"
                        required property int index
                        readonly property real share: {
                            const list = root.hmBackend.jointPositions
                            const max = Math.max(1, root.hmBackend.positionMax)
                            return list.length > index ? Math.max(0, Math.min(1, list[index] / max)) : 0
                        }
                        width: bars.barWidth
                        height: parent.height

                        Rectangle {
                            anchors.bottom: jointLabel.top
                            anchors.bottomMargin: Theme.dp(4)
                            width: parent.width
                            height: parent.height - jointLabel.height - Theme.dp(4)
                            radius: Math.min(Theme.dp(3), width / 2)
                            color: Theme.userSliderTrack
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: parent.height * share
                                radius: parent.radius
                                color: Theme.accent
                            }
                        }
                        Text {
                            id: jointLabel
                            anchors.bottom: parent.bottom
                            anchors.horizontalCenter: parent.horizontalCenter
                            // A number shrinks rather than run into its neighbour's.
                            width: bars.barWidth + bars.spacing
                            horizontalAlignment: Text.AlignHCenter
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 5
                            text: index + 1
                            color: Theme.textSecondary
                            font.pixelSize: Theme.dp(10)
                        }
                    }
                }
            }
        }

        // Tactile tabs: the raw and the downsampled readings, each a column of
        // force cards beside its picture. The chosen tab also chooses what the
        // window's poll reads.
        Rectangle {
            id: tactilePreviewPanel
            objectName: "tactilePreviewPanel"
            visible: root.tactileAreaShown
            Layout.fillWidth: true
            Layout.fillHeight: root.previewAreaRatio === 1.0
            Layout.preferredHeight: 2
            color: Theme.bg
            radius: Theme.dp(4)
            clip: true

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.dp(8)
                    Layout.rightMargin: Theme.dp(8)
                    Layout.topMargin: Theme.dp(4)
                    Layout.bottomMargin: Theme.dp(2)
                    spacing: Theme.dp(6)

                    Repeater {
                        model: [
                            { label: qsTr("原始压力数据"), index: 0, supportedProp: "pressureRawTactileSupported",
                              visibilityProp: "raw" },
                            { label: qsTr("降采样压力数据"), index: 1,
                              supportedProp: "pressureDownsampledTactileSupported", visibilityProp: "ds" }
                        ]
                        Rectangle {
                            id: tab
                            required property var modelData
                            readonly property bool tabSupported: modelData.supportedProp === "pressureRawTactileSupported"
                                ? UserMainWindow.pressureRawTactileSupported
                                : UserMainWindow.pressureDownsampledTactileSupported
                            readonly property bool tabVisible: modelData.visibilityProp === "raw"
                                ? UserMainWindow.pressureRawTactileCapable
                                : UserMainWindow.pressureDownsampledTactileCapable
                            readonly property bool selected: UserMainWindow.previewPressureTabIndex === modelData.index
                            objectName: "previewTab" + modelData.index
                            visible: tabVisible
                            // Narrow panels shrink the tabs rather than push the pages out.
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            Layout.maximumWidth: Theme.dp(108)
                            Layout.preferredWidth: Theme.dp(108)
                            Layout.preferredHeight: Theme.dp(20)
                            radius: Theme.dp(4)
                            color: selected ? Theme.accent : "transparent"
                            opacity: tabSupported ? 1.0 : 0.55
                            Text {
                                anchors.centerIn: parent
                                width: Math.min(implicitWidth, parent.width)
                                elide: Text.ElideRight
                                text: tab.modelData.label
                                color: tab.selected ? Theme.textOnAccent : Theme.textSecondary
                                font.pixelSize: Theme.dp(10)
                                font.weight: Theme.weightMedium
                                font.family: Theme.fontFamily
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: UserMainWindow.previewPressureTabIndex = tab.modelData.index
                            }
                        }
                    }
                    Item { Layout.fillWidth: true }
                }

                StackLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    currentIndex: UserMainWindow.pressureDownsampledTactileCapable
                                  ? UserMainWindow.previewPressureTabIndex : 0

                    // Raw page.
                    RowLayout {
                        spacing: Theme.dp(6)

                        ColumnLayout {
                            id: forceListCol
                            objectName: "forceListCol"
                            Layout.preferredWidth: Theme.dp(72)
                            Layout.maximumWidth: Theme.dp(72)
                            Layout.fillHeight: true
                            Layout.leftMargin: Theme.dp(6)
                            Layout.topMargin: Theme.dp(2)
                            Layout.bottomMargin: Theme.dp(4)
                            spacing: Theme.dp(3)

                            function sum(arr) {
                                void root.rawTrigger
                                return root.listSum(arr)
                            }
                            function colorFor(value) {
                                return root.forceColor(value)
                            }

                            Repeater {
                                model: AppContext.meshSubdir === "gr3" ? root.gripperCards
                                     : AppContext.meshSubdir === "km3" ? root.smallHandCards : root.handCards
                                ForceCard {
                                    objectName: "forceCard"
                                    forceValue: root.rawPressureBackend
                                                ? forceListCol.sum(root.listOf(root.rawPressureBackend, modelData.key)) : 0
                                    valueText: modelData.name === "" ? "" : forceValue + "g"
                                }
                            }
                        }

                        PressureTactileCanvas {
                            objectName: "previewRawCanvas"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            isRightHand: root.hmBackend ? root.hmBackend.rightHand : true
                            pressureData: root.computeRawPressureData()
                            productKind: AppContext.meshSubdir
                            gr3TotalPoints: root.rawPressureBackend ? root.rawPressureBackend.gr3TotalPoints : 0
                            km3TotalPoints: root.rawPressureBackend ? root.rawPressureBackend.km3TotalPoints : 0
                        }
                    }

                    // Downsampled page.
                    RowLayout {
                        spacing: Theme.dp(6)

                        ColumnLayout {
                            id: downsampledForceListCol
                            objectName: "downsampledForceListCol"
                            property int dsTrigger: 0
                            Layout.preferredWidth: Theme.dp(72)
                            Layout.maximumWidth: Theme.dp(72)
                            Layout.fillHeight: true
                            Layout.leftMargin: Theme.dp(6)
                            Layout.topMargin: Theme.dp(2)
                            Layout.bottomMargin: Theme.dp(4)
                            spacing: Theme.dp(3)

                            function sum(arr) {
                                void dsTrigger
                                return root.listSum(arr)
                            }
                            function colorFor(value) {
                                return forceListCol.colorFor(value)
                            }

                            Connections {
                                target: UserMainWindow.pressureDownsampledBackend
                                function onThumbDataChanged() { downsampledForceListCol.dsTrigger++ }
                                function onIndexFingerDataChanged() { downsampledForceListCol.dsTrigger++ }
                                function onMiddleFingerDataChanged() { downsampledForceListCol.dsTrigger++ }
                                function onRingFingerDataChanged() { downsampledForceListCol.dsTrigger++ }
                                function onPinkyFingerDataChanged() { downsampledForceListCol.dsTrigger++ }
                                function onPalmDataChanged() { downsampledForceListCol.dsTrigger++ }
                                function onBackDataChanged() { downsampledForceListCol.dsTrigger++ }
                            }

                            Repeater {
                                model: root.handCards
                                ForceCard {
                                    objectName: "dsForceCard"
                                    forceValue: UserMainWindow.pressureDownsampledBackend
                                        ? downsampledForceListCol.sum(root.listOf(UserMainWindow.pressureDownsampledBackend,
                                                                                  modelData.key)) : 0
                                    valueText: forceValue + "g"
                                }
                            }
                        }

                        DownsampledTactileCanvas {
                            objectName: "previewDownsampledCanvas"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            backend: UserMainWindow.pressureDownsampledBackend
                        }
                    }
                }
            }
        }

        // 3D fingertip forces of a hand with 3D tactile sensors.
        Rectangle {
            objectName: "tactile3DArea"
            visible: root.tactile3DAreaShown
            Layout.fillWidth: true
            Layout.fillHeight: root.previewAreaRatio === 1.0
            Layout.preferredHeight: 2
            color: Theme.bg
            radius: Theme.dp(4)

            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                Text {
                    Layout.leftMargin: Theme.dp(8)
                    Layout.topMargin: Theme.dp(4)
                    Layout.bottomMargin: Theme.dp(2)
                    text: qsTr("3D 触觉数据")
                    color: Theme.textPrimary
                    font.pixelSize: Theme.dp(10)
                    font.bold: true
                    font.family: Theme.fontFamily
                }
                Pressure3DPage {
                    objectName: "previewPressure3DPage"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }
    }
}
