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
    property bool compact: false
    property real cameraRotX: 0
    property real cameraRotY: 0
    property real cameraDistance: 30
    property real cameraPanX: 0
    property real cameraPanY: 0
    readonly property real modelScaleFactor: 95.0
    readonly property real k12ScaleMultiplier: 0.75
    readonly property real currentScaleFactor: AppContext.meshSubdir === "k12" ? modelScaleFactor * k12ScaleMultiplier
                                                                             : modelScaleFactor
    readonly property string meshPrefix: AppContext.meshBasePath + AppContext.meshSubdir + "/"
    readonly property bool isRight: hmBackend ? hmBackend.rightHand : true
    // The link is open and the hand answers its polls: what the views show
    // follows it. Open but silent: they show what it last answered.
    readonly property bool valuesLive: !!hmBackend && hmBackend.connected && hmBackend.deviceResponded
    readonly property bool valuesStale: !!hmBackend && hmBackend.connected && !hmBackend.deviceResponded
    // Qt Quick 3D draws through a graphics API: on the software scene graph,
    // which only a user's setting in the environment brings, it draws nothing.
    readonly property bool sceneDrawable: GraphicsInfo.api !== GraphicsInfo.Software
    // The 3D area shows the hand: it can be drawn and the product has a model.
    readonly property bool modelShown: sceneDrawable && AppContext.meshAvailable

    // An element of one of the backend's angle lists, 0 when it is missing.
    function angleOf(listName, i) {
        if (!hmBackend)
            return 0
        const list = hmBackend[listName]
        const v = list ? list[i] : undefined
        return v === undefined || v === null ? 0 : v
    }
    readonly property real thumbRoll: angleOf("jointAngles", 0)
    readonly property real thumbAbAd: angleOf("jointAngles", 1)
    readonly property real thumbMCP: angleOf("jointAngles", 2)
    readonly property real indexAbAd: angleOf("jointAngles", 3)
    readonly property real indexPIP: angleOf("jointAngles", 4)
    readonly property real middlePIP: angleOf("jointAngles", 5)
    readonly property real ringAbAd: angleOf("jointAngles", 6)
    readonly property real ringPIP: angleOf("jointAngles", 7)
    readonly property real pinkyAbAd: angleOf("jointAngles", 8)
    readonly property real pinkyPIP: angleOf("jointAngles", 9)
    readonly property real thumbPIP: angleOf("mimicAngles", 0)
    readonly property real thumbDIP: angleOf("mimicAngles", 1)
    readonly property real indexDIP: angleOf("mimicAngles", 2)
    readonly property real middleDIP: angleOf("mimicAngles", 3)
    readonly property real ringDIP: angleOf("mimicAngles", 4)
    readonly property real pinkyDIP: angleOf("mimicAngles", 5)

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
        color: Theme.elevated
        border.color: Theme.border
        border.width: 1
        radius: Theme.dp(4)
        RowLayout {
            id: cardRow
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

    // A force card's two lines of text within its margins, and the height a
    // column of `count` of them needs; from the texts, not from the column.
    Text {
        id: forceCardSample
        visible: false
        text: qsTr("无名指") + "0g"
        font.pixelSize: Theme.dp(9)
        font.bold: true
        font.family: Theme.fontFamily
    }
    readonly property real forceCardHeight: Math.ceil(2 * forceCardSample.implicitHeight) + 2 * Theme.dp(4)
    function cardsHeight(count) {
        return count <= 0 ? 0 : count * forceCardHeight + (count - 1) * Theme.dp(3)
    }
    // The cards share a column's height equally.
    function cardHeightIn(columnHeight, count) {
        return count <= 0 ? 0 : Math.max(forceCardHeight, (columnHeight - (count - 1) * Theme.dp(3)) / count)
    }

    // The narrow column of a tactile page's force cards: the cards share its
    // height and, when it is too low for all of them, it scrolls.
    component ForceListFlick: Flickable {
        Layout.preferredWidth: Theme.dp(72)
        Layout.maximumWidth: Theme.dp(72)
        Layout.fillHeight: true
        Layout.leftMargin: Theme.dp(6)
        Layout.topMargin: Theme.dp(2)
        Layout.bottomMargin: Theme.dp(4)
        id: forceList
        clip: true
        contentWidth: width
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        // Too low for every card: the bar stays in sight, in a strip of its
        // own beside the cards.
        readonly property bool overflowing: contentHeight > height + 0.5
        readonly property real cardsWidth: width - (overflowing ? forceBar.width : 0)
        ScrollBar.vertical: ScrollBar {
            id: forceBar
            policy: forceList.overflowing ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
    }

    // A tactile tab: the force cards at the left and the picture beside
    // them. Where the tab is smaller than the picture needs for its readings
    // and labels to stand clear of each other, the tab scrolls under bars
    // that stay in sight, each in a strip of its own.
    component TactilePage: Flickable {
        id: tactilePage
        // The size the picture needs.
        property real legibleWidth: 0
        property real legibleHeight: 0
        readonly property real listRoom: Theme.dp(6) + Theme.dp(72) + Theme.dp(6)
        readonly property bool scrollsSideways: listRoom + legibleWidth > width + 0.5
        // The sideways bar's strip stays free whether or not the bar shows:
        // what the picture needs depends on its height, which would then
        // depend on whether it scrolls.
        readonly property real pageHeight: height - pageBarH.height
        readonly property bool scrollsDown: legibleHeight > pageHeight + 0.5
        // The picture's place.
        readonly property real pictureX: listRoom
        readonly property real pictureWidth: Math.max(0, contentWidth - listRoom)
        readonly property real pictureHeight: contentHeight

        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: Math.max(width - (scrollsDown ? pageBarV.width : 0), listRoom + legibleWidth)
        contentHeight: Math.max(pageHeight, legibleHeight)
        ScrollBar.horizontal: ScrollBar {
            id: pageBarH
            policy: tactilePage.scrollsSideways ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
        ScrollBar.vertical: ScrollBar {
            id: pageBarV
            policy: tactilePage.scrollsDown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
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

        // 3D area: the connected hand as a model that follows its joints.
        Rectangle {
            objectName: "modelArea"
            visible: root.handModel3dVisible
            Layout.fillWidth: true
            Layout.fillHeight: root.previewAreaRatio === 1.0
            Layout.preferredHeight: 3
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
                    spacing: Theme.dp(8)
                    // Each text takes the width it needs while the row has it
                    // (rounded up: a fraction short would elide it) and gives
                    // way, elided, only in a narrower row.
                    Text {
                        objectName: "modelTitleText"
                        Layout.minimumWidth: 0
                        Layout.preferredWidth: Math.ceil(implicitWidth)
                        elide: Text.ElideRight
                        text: qsTr("3D 手部模型")
                        font.bold: true
                        color: Theme.textPrimary
                        font.pixelSize: Theme.dp(10)
                        font.family: Theme.fontFamily
                    }
                    Text {
                        objectName: "modelStatusText"
                        Layout.minimumWidth: 0
                        Layout.preferredWidth: Math.ceil(implicitWidth)
                        elide: Text.ElideRight
                        text: root.valuesLive ? (root.modelShown ? qsTr("● 已连接 · 实时同步中") : qsTr("● 已连接"))
                              : root.valuesStale ? qsTr("● 已连接 · 设备未响应") : qsTr("○ 未连接")
                        color: root.valuesLive ? Theme.statusOk : root.valuesStale ? Theme.statusError
                                                                                   : Theme.textSecondary
                        font.pixelSize: Theme.dp(11)
                        font.family: Theme.fontFamily
                    }
                    Text {
                        objectName: "modelSideText"
                        Layout.minimumWidth: 0
                        Layout.preferredWidth: Math.ceil(implicitWidth)
                        elide: Text.ElideRight
                        visible: root.hmBackend !== null
                        text: root.hmBackend && root.hmBackend.rightHand ? qsTr("右手") : qsTr("左手")
                        color: Theme.textSecondary
                        font.pixelSize: Theme.dp(11)
                        font.family: Theme.fontFamily
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 0 }
                }

                // The two buttons sit at the right end and wrap onto a second
                // line rather than be cut off when the column is narrow.
                Flow {
                    objectName: "modelButtonRow"
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.dp(8)
                    Layout.rightMargin: Theme.dp(8)
                    Layout.bottomMargin: Theme.dp(2)
                    layoutDirection: Qt.RightToLeft
                    spacing: Theme.dp(8)
                    UserButton {
                        objectName: "resetViewButton"
                        text: qsTr("重置视角")
                        onClicked: {
                            root.cameraRotX = 0
                            root.cameraRotY = 0
                            root.cameraDistance = 30
                            root.cameraPanX = 0
                            root.cameraPanY = 0
                        }
                    }
                    UserButton {
                        objectName: "calibratePoseButton"
                        text: qsTr("一键校准")
                        onClicked: if (root.hmBackend) root.hmBackend.syncToDefaultPose()
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    // Asynchronous, in a file of its own: the page's first
                    // frame needs neither the 3D module nor the scene.
                    Loader {
                        objectName: "modelSceneLoader"
                        anchors.fill: parent
                        asynchronous: true
                        active: root.modelShown
                        Component.onCompleted: setSource("HandModelScene.qml", { panel: root })
                    }
                    // In place of a scene that cannot show the hand, why.
                    Text {
                        objectName: "modelUnavailableText"
                        anchors.fill: parent
                        anchors.margins: Theme.dp(12)
                        visible: !root.modelShown
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.Wrap
                        text: !AppContext.meshAvailable ? qsTr("该产品没有 3D 模型")
                                                        : qsTr("3D 预览需要 OpenGL，当前的软件渲染无法绘制 3D 场景")
                        color: Theme.textSecondary
                        font.pixelSize: Theme.dp(11)
                        font.family: Theme.fontFamily
                    }
                    MouseArea {
                        objectName: "cameraMouseArea"
                        property real lastX: 0
                        property real lastY: 0
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        hoverEnabled: true
                        onPressed: mouse => { lastX = mouse.x; lastY = mouse.y }
                        onPositionChanged: mouse => {
                            const dx = mouse.x - lastX
                            const dy = mouse.y - lastY
                            if (mouse.buttons & Qt.LeftButton) {
                                root.cameraRotY -= 0.3 * dx
                                root.cameraRotX = Math.max(-89, Math.min(89, root.cameraRotX - 0.3 * dy))
                            } else if (mouse.buttons & Qt.RightButton) {
                                const panScale = root.cameraDistance * 0.005
                                root.cameraPanX -= dx * panScale
                                root.cameraPanY += dy * panScale
                            }
                            lastX = mouse.x
                            lastY = mouse.y
                        }
                        onWheel: wheel => {
                            root.cameraDistance = Math.max(5, Math.min(100, root.cameraDistance - wheel.angleDelta.y * 0.02))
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

            // Built the first time a hand with tactile readings shows it.
            ShownLoader {
                anchors.fill: parent
                // Once the panel is shown: a layout built in a hidden item
                // is not laid out when the item shows.
                shown: tactilePreviewPanel.visible
                sourceComponent: ColumnLayout {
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

                    NotLiveBanner {
                        objectName: "tactileNotLive"
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.dp(8)
                        Layout.rightMargin: Theme.dp(8)
                        Layout.preferredHeight: implicitHeight
                        visible: root.valuesStale
                    }

                    StackLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        opacity: root.valuesStale ? 0.5 : 1.0
                        currentIndex: UserMainWindow.pressureDownsampledTactileCapable
                                      ? UserMainWindow.previewPressureTabIndex : 0

                        // Raw page.
                        TactilePage {
                            id: rawPageFlick
                            objectName: "rawPageFlick"
                            legibleWidth: previewRawCanvas.minimumLegibleWidth
                            legibleHeight: previewRawCanvas.minimumLegibleHeight

                            // Placed by hand, not by a layout: nothing here is laid out
                            // again while the stack and the flickable size it.
                            ForceListFlick {
                                id: forceListFlick
                                objectName: "forceListFlick"
                                x: Theme.dp(6)
                                y: Theme.dp(2)
                                width: Theme.dp(72)
                                height: Math.max(0, rawPageFlick.pageHeight - Theme.dp(2) - Theme.dp(4))
                                contentHeight: forceListCol.height

                            Column {
                                id: forceListCol
                                objectName: "forceListCol"
                                width: forceListFlick.cardsWidth
                                height: Math.max(forceListFlick.height, root.cardsHeight(forceCardRepeater.count))
                                spacing: Theme.dp(3)
                                readonly property real cardHeight: root.cardHeightIn(height, forceCardRepeater.count)

                                function sum(arr) {
                                    void root.rawTrigger
                                    return root.listSum(arr)
                                }
                                function colorFor(value) {
                                    return root.forceColor(value)
                                }

                                Repeater {
                                    id: forceCardRepeater
                                    model: AppContext.meshSubdir === "gr3" ? root.gripperCards
                                         : AppContext.meshSubdir === "km3" ? root.smallHandCards : root.handCards
                                    ForceCard {
                                        objectName: "forceCard"
                                        width: forceListCol.width
                                        height: forceListCol.cardHeight
                                        forceValue: root.rawPressureBackend
                                                    ? forceListCol.sum(root.listOf(root.rawPressureBackend, modelData.key)) : 0
                                        valueText: modelData.name === "" ? "" : forceValue + "g"
                                    }
                                }
                            }
                            }

                            PressureTactileCanvas {
                                id: previewRawCanvas
                                objectName: "previewRawCanvas"
                                x: rawPageFlick.pictureX
                                width: rawPageFlick.pictureWidth
                                height: rawPageFlick.pictureHeight
                                isRightHand: root.hmBackend ? root.hmBackend.rightHand : true
                                pressureData: root.computeRawPressureData()
                                productKind: AppContext.meshSubdir
                                gr3TotalPoints: root.rawPressureBackend ? root.rawPressureBackend.gr3TotalPoints : 0
                                km3TotalPoints: root.rawPressureBackend ? root.rawPressureBackend.km3TotalPoints : 0
                            }
                        }

                        // Downsampled page: built the first time it is the shown one.
                        ShownLoader {
                            shown: visible
                            sourceComponent: TactilePage {
                                id: downsampledPage
                                objectName: "downsampledPage"
                                legibleWidth: previewDownsampledCanvas.minimumLegibleWidth
                                legibleHeight: previewDownsampledCanvas.minimumLegibleHeight

                                ForceListFlick {
                                    id: downsampledForceListFlick
                                    objectName: "downsampledForceListFlick"
                                    x: Theme.dp(6)
                                    y: Theme.dp(2)
                                    width: Theme.dp(72)
                                    height: Math.max(0, downsampledPage.pageHeight - Theme.dp(2) - Theme.dp(4))
                                    contentHeight: downsampledForceListCol.height

                                Column {
                                    id: downsampledForceListCol
                                    objectName: "downsampledForceListCol"
                                    property int dsTrigger: 0
                                    width: downsampledForceListFlick.cardsWidth
                                    height: Math.max(downsampledForceListFlick.height, root.cardsHeight(root.handCards.length))
                                    spacing: Theme.dp(3)
                                    readonly property real cardHeight: root.cardHeightIn(height, root.handCards.length)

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
                                            width: downsampledForceListCol.width
                                            height: downsampledForceListCol.cardHeight
                                            forceValue: UserMainWindow.pressureDownsampledBackend
                                                ? downsampledForceListCol.sum(root.listOf(UserMainWindow.pressureDownsampledBackend,
                                                                                          modelData.key)) : 0
                                            valueText: forceValue + "g"
                                        }
                                    }
                                }
                                }

                                DownsampledTactileCanvas {
                                    id: previewDownsampledCanvas
                                    objectName: "previewDownsampledCanvas"
                                    x: downsampledPage.pictureX
                                    width: downsampledPage.pictureWidth
                                    height: downsampledPage.pictureHeight
                                    backend: UserMainWindow.pressureDownsampledBackend
                                }
                            }
                        }
                    }
                }
            }
        }

        // 3D fingertip forces of a hand with 3D tactile sensors.
        Rectangle {
            id: tactile3DArea
            objectName: "tactile3DArea"
            visible: root.tactile3DAreaShown
            Layout.fillWidth: true
            Layout.fillHeight: root.previewAreaRatio === 1.0
            Layout.preferredHeight: 2
            color: Theme.bg
            radius: Theme.dp(4)

            ShownLoader {
                anchors.fill: parent
                shown: tactile3DArea.visible
                sourceComponent: ColumnLayout {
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
                    NotLiveBanner {
                        objectName: "tactile3DNotLive"
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.dp(8)
                        Layout.rightMargin: Theme.dp(8)
                        Layout.preferredHeight: implicitHeight
                        visible: root.valuesStale
                    }
                    Pressure3DPage {
                        objectName: "previewPressure3DPage"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        opacity: root.valuesStale ? 0.5 : 1.0
                    }
                }
            }
        }
    }
}
