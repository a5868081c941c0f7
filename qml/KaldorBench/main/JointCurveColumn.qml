pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Column of live joint curves: one chart card per chosen joint quantity, fed
// by the joint curve backend's per-joint samples, with the poll read
// switches, a shared time window, pause all, clear all and an add popup.
Rectangle {
    id: root
    required property JointCurveBackend backend
    // The curves no longer follow the hand (it stopped answering): marked
    // as such, and shown dimmed.
    property bool stale: false

    readonly property int curveChartHeight: Theme.dp(170)
    property string selectedCurveKey: ""
    property var curveChartBackends: ({})
    property var curveChartViews: ({})
    property var curveSeriesByKey: ({})
    readonly property var timeWindowOptions: [
        { label: qsTr("1秒"), seconds: 1 }, { label: qsTr("2秒"), seconds: 2 }, { label: qsTr("5秒"), seconds: 5 },
        { label: qsTr("10秒"), seconds: 10 }, { label: qsTr("20秒"), seconds: 20 },
        { label: qsTr("30秒"), seconds: 30 }, { label: qsTr("60秒"), seconds: 60 }
    ]
    property int globalTimeWindow: 10
    property bool allPaused: false
    readonly property var pollingControls: [
        { controlId: "position", label: qsTr("位置"), tip: qsTr("启用或停止位置数据更新") },
        { controlId: "current", label: qsTr("电流"), tip: qsTr("启用或停止电流数据更新") },
        { controlId: "temperature", label: qsTr("温度"), tip: qsTr("启用或停止温度数据更新") },
        { controlId: "error", label: qsTr("错误码"), tip: qsTr("启用或停止错误码数据更新") }
    ]
    readonly property var _tactileRegionIds: ["thumb", "index", "middle", "ring", "pinky", "palm", "dorsum"]

    color: Theme.surface
    clip: true

    ListModel { id: curveChartModel }

    function pollingControlEnabled(controlId) {
        switch (controlId) {
        case "position": return UserMainWindow.pollPositionEnabled
        case "current": return UserMainWindow.pollCurrentEnabled
        case "temperature": return UserMainWindow.pollTemperatureEnabled
        case "error": return UserMainWindow.pollErrorEnabled
        }
        return false
    }

    function setPollingControlEnabled(controlId, enabled) {
        switch (controlId) {
        case "position": UserMainWindow.pollPositionEnabled = enabled; break
        case "current": UserMainWindow.pollCurrentEnabled = enabled; break
        case "temperature": UserMainWindow.pollTemperatureEnabled = enabled; break
        case "error": UserMainWindow.pollErrorEnabled = enabled; break
        }
    }

    // The registries are replaced, never edited in place: an edit through a
    // `var` property can land on a copy once the function is compiled ahead
    // of time, and the registry would silently stay empty.
    function _withKey(registry, key, value) {
        const next = {}
        for (const k in registry) {
            if (k !== key)
                next[k] = registry[k]
        }
        if (value !== undefined)
            next[key] = value
        return next
    }

    function findCurveIndex(chartKey) {
        for (let i = 0; i < curveChartModel.count; ++i) {
            if (curveChartModel.get(i).chartKey === chartKey)
                return i
        }
        return -1
    }

    function scrollToCurve(chartKey) {
        const index = root.findCurveIndex(chartKey)
        if (index < 0 || !curveFlick)
            return
        const target = index * (root.curveChartHeight + curveColumn.spacing)
        curveFlick.contentY = Math.max(0, Math.min(target, curveFlick.contentHeight - curveFlick.height))
    }

    function addCurveChart(cell) {
        if (!cell || !cell.chartKey)
            return
        const key = cell.chartKey
        root.selectedCurveKey = key
        if (root.findCurveIndex(key) >= 0) {
            root.scrollToCurve(key)
            return
        }
        root.curveSeriesByKey = root._withKey(root.curveSeriesByKey, key, cell.seriesList ? cell.seriesList : [])
        curveChartModel.append({ chartKey: key, jointIndex: Number(cell.jointIndex) || 0,
                                 jointName: String(cell.jointName || ""), paramName: String(cell.paramName || "") })
        Qt.callLater(function() { root.scrollToCurve(key) })
    }

    function removeCurveChart(chartKey) {
        const index = root.findCurveIndex(chartKey)
        if (index < 0)
            return
        root.curveChartBackends = root._withKey(root.curveChartBackends, chartKey, undefined)
        root.curveChartViews = root._withKey(root.curveChartViews, chartKey, undefined)
        root.curveSeriesByKey = root._withKey(root.curveSeriesByKey, chartKey, undefined)
        curveChartModel.remove(index)
        if (root.selectedCurveKey === chartKey) {
            root.selectedCurveKey = curveChartModel.count > 0
                    ? curveChartModel.get(Math.min(index, curveChartModel.count - 1)).chartKey : ""
        }
    }

    function pruneCurveCharts() {
        for (let i = curveChartModel.count - 1; i >= 0; --i) {
            const row = curveChartModel.get(i)
            if (root.backend && row.jointIndex > root.backend.jointCount)
                root.removeCurveChart(row.chartKey)
        }
    }

    function applyPausedToAll(paused) {
        for (const key in root.curveChartViews) {
            if (root.curveChartViews[key])
                root.curveChartViews[key].paused = paused
        }
    }

    function togglePauseAll() {
        root.allPaused = !root.allPaused
        root.applyPausedToAll(root.allPaused)
    }

    function clearAllCurves() {
        root.curveChartBackends = {}
        root.curveChartViews = {}
        root.curveSeriesByKey = {}
        curveChartModel.clear()
        root.selectedCurveKey = ""
    }

    function sampleForJoint(samples, jointIndex) {
        if (!samples)
            return null
        for (let i = 0; i < samples.length; ++i) {
            if (samples[i].jointIndex === jointIndex)
                return samples[i]
        }
        return null
    }

    function _seriesForChart(chart, predicate) {
        const list = root.curveSeriesByKey[chart.chartKey] || []
        const out = []
        for (let i = 0; i < list.length; ++i) {
            if (predicate(list[i]))
                out.push(list[i])
        }
        return out
    }

    function _isNumber(value) {
        return value !== undefined && value !== null && !isNaN(Number(value))
    }

    function appendCurveSamples(samples, timestampMs) {
        for (let i = 0; i < curveChartModel.count; ++i) {
            const chart = curveChartModel.get(i)
            const backend = root.curveChartBackends[chart.chartKey]
            const sample = root.sampleForJoint(samples, chart.jointIndex)
            if (!backend || !sample)
                continue
            const matches = root._seriesForChart(chart, function(s) {
                return typeof s.source === "string" && s.source.indexOf("poll-") === 0
            })
            if (matches.length === 0)
                continue
            const update = {}
            let any = false
            for (let m = 0; m < matches.length; ++m) {
                const value = sample[matches[m].source.substring(5)]
                if (!root._isNumber(value))
                    continue
                update[matches[m].id] = Number(value)
                any = true
            }
            if (any)
                backend.appendRealtimeSampleAt(update, timestampMs)
        }
    }

    function _appendPositionStream(jointIndex, timestampMs, value, wantSource) {
        root._appendStream(jointIndex, timestampMs, value, wantSource)
    }

    function _appendStream(jointIndex, timestampMs, value, wantSource) {
        if (!root._isNumber(value))
            return
        for (let i = 0; i < curveChartModel.count; ++i) {
            const chart = curveChartModel.get(i)
            if (chart.jointIndex !== jointIndex)
                continue
            const matches = root._seriesForChart(chart, function(s) { return s.source === wantSource })
            const backend = root.curveChartBackends[chart.chartKey]
            if (matches.length === 0 || !backend)
                continue
            const update = {}
            for (let m = 0; m < matches.length; ++m)
                update[matches[m].id] = Number(value)
            backend.appendRealtimeSampleAt(update, timestampMs)
        }
    }

    function appendPositionCommand(jointIndex, timestampMs, value) { root._appendPositionStream(jointIndex, timestampMs, value, "position-cmd") }
    function appendPositionFeedback(jointIndex, timestampMs, value, source) { root._appendPositionStream(jointIndex, timestampMs, value, "position-fb") }
    function appendTorqueCommand(jointIndex, timestampMs, value) { root._appendStream(jointIndex, timestampMs, value, "torque-cmd") }
    function appendTorqueFeedback(jointIndex, timestampMs, value, source) { root._appendStream(jointIndex, timestampMs, value, "torque-fb") }
    function appendVelocityCommand(jointIndex, timestampMs, value) { root._appendStream(jointIndex, timestampMs, value, "velocity-cmd") }
    function appendVelocityFeedback(jointIndex, timestampMs, value, source) { root._appendStream(jointIndex, timestampMs, value, "velocity-fb") }

    function appendTactileSum(regionIndex, timestampMs, sum) {
        if (!root._isNumber(sum))
            return
        if (regionIndex < 0 || regionIndex >= root._tactileRegionIds.length)
            return
        const key = "tactile:" + root._tactileRegionIds[regionIndex]
        const backend = root.curveChartBackends[key]
        if (!backend)
            return
        const update = {}
        update[key] = Number(sum)
        backend.appendRealtimeSampleAt(update, timestampMs)
    }

    function curveIndexAtGlobalY(globalY) {
        if (curveChartModel.count === 0)
            return 0
        const local = curveColumn.mapFromGlobal(0, globalY)
        const row = Math.floor(local.y / Math.max(1, root.curveChartHeight + curveColumn.spacing))
        return Math.max(0, Math.min(curveChartModel.count - 1, row))
    }

    function moveCurveChart(fromIndex, toIndex) {
        const n = curveChartModel.count
        if (fromIndex < 0 || fromIndex >= n || toIndex < 0 || toIndex >= n || fromIndex === toIndex)
            return
        curveChartModel.move(fromIndex, toIndex, 1)
    }

    Connections {
        target: root.backend
        enabled: root.backend !== null
        function onAllJointSampleAppended(samples, timestampMs) { root.appendCurveSamples(samples, timestampMs) }
        function onJointCountChanged() { root.pruneCurveCharts() }
        function onPositionCommandAppended(jointIndex, timestampMs, value) { root.appendPositionCommand(jointIndex, timestampMs, value) }
        function onPositionFeedbackAppended(jointIndex, timestampMs, value, source) { root.appendPositionFeedback(jointIndex, timestampMs, value, source) }
        function onTorqueCommandAppended(jointIndex, timestampMs, value) { root.appendTorqueCommand(jointIndex, timestampMs, value) }
        function onTorqueFeedbackAppended(jointIndex, timestampMs, value, source) { root.appendTorqueFeedback(jointIndex, timestampMs, value, source) }
        function onVelocityCommandAppended(jointIndex, timestampMs, value) { root.appendVelocityCommand(jointIndex, timestampMs, value) }
        function onVelocityFeedbackAppended(jointIndex, timestampMs, value, source) { root.appendVelocityFeedback(jointIndex, timestampMs, value, source) }
        function onTactileSumAppended(regionIndex, timestampMs, sum) { root.appendTactileSum(regionIndex, timestampMs, sum) }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: Theme.dp(8)
        spacing: Theme.dp(6)

        // ---- header: the poll read switches ----
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.dp(24)
            color: "transparent"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.dp(2)
                anchors.rightMargin: Theme.dp(2)
                spacing: Theme.dp(2)
                Text {
                    objectName: "captureTitle"
                    // Its design width, or the width a longer translation needs:
                    // the chips share what is left.
                    Layout.preferredWidth: Math.max(Theme.dp(30), Math.ceil(implicitWidth))
                    text: qsTr("采集")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.dp(9)
                    font.bold: true
                    font.family: Theme.fontFamily
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                Repeater {
                    model: root.pollingControls
                    CheckBox {
                        id: chip
                        required property var modelData
                        objectName: "metricPollingChip"
                        Layout.fillWidth: true
                        Layout.preferredHeight: Theme.dp(20)
                        padding: 0
                        text: modelData.label
                        checked: root.pollingControlEnabled(modelData.controlId)
                        onToggled: root.setPollingControlEnabled(chip.modelData.controlId, chip.checked)
                        ToolTip.visible: hovered
                        ToolTip.text: modelData.tip
                        indicator: Rectangle {
                            x: Theme.dp(6)
                            width: Theme.dp(5)
                            height: Theme.dp(5)
                            radius: width / 2
                            anchors.verticalCenter: parent.verticalCenter
                            color: chip.checked ? Theme.accent : "transparent"
                            border.width: 1
                            border.color: chip.checked ? Theme.accent : Theme.textSecondary
                        }
                        contentItem: Text {
                            leftPadding: Theme.dp(15)
                            rightPadding: Theme.dp(3)
                            text: chip.text
                            color: chip.checked ? Theme.textPrimary : Theme.textSecondary
                            font.pixelSize: Theme.dp(9)
                            font.bold: true
                            font.family: Theme.fontFamily
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                        }
                        background: Rectangle {
                            radius: height / 2
                            color: chip.checked ? Theme.surface : "transparent"
                            border.width: 1
                            border.color: chip.checked ? Theme.accent : "transparent"
                        }
                    }
                }
            }
        }

        // ---- toolbar ----
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.dp(26)
            spacing: Theme.dp(6)

            DarkCombo {
                id: timeWindowCombo
                objectName: "timeWindowCombo"
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.dp(24)
                implicitHeight: Theme.dp(24)
                topPadding: 0
                bottomPadding: 0
                fontPixelSize: Theme.dp(11)
                model: root.timeWindowOptions.map(function(o) { return o.label })
                currentIndex: {
                    for (let i = 0; i < root.timeWindowOptions.length; ++i) {
                        if (root.timeWindowOptions[i].seconds === root.globalTimeWindow)
                            return i
                    }
                    return 3
                }
                onActivated: function(index) {
                    if (index >= 0 && index < root.timeWindowOptions.length)
                        root.globalTimeWindow = root.timeWindowOptions[index].seconds
                }
            }
            UserButton {
                objectName: "pauseAllButton"
                text: root.allPaused ? qsTr("继续全部") : qsTr("暂停全部")
                variant: root.allPaused ? "success" : "danger"
                onClicked: root.togglePauseAll()
            }
            UserButton {
                objectName: "clearAllButton"
                text: qsTr("清空全部")
                onClicked: root.clearAllCurves()
            }
            UserButton {
                objectName: "addCurveButton"
                text: qsTr("添加")
                onClicked: addCurvePopup.get().open()
            }
            Item { Layout.fillWidth: true }
        }

        // ---- add-curve popup ----
        LazyPopup {
            id: addCurvePopup
            owner: content
            component: Component {
                Popup {
                    id: addCurvePicker
                    objectName: "addCurvePopup"
                    readonly property var paramOptions: [
                        { id: "position-poll", name: qsTr("位置"), color: Theme.curve0 },
                        { id: "position-cmdfb", name: qsTr("位置(指令-反馈)"), color: Theme.curve0 },
                        { id: "torque-cmdfb", name: qsTr("力矩(mA)(指令-反馈)"), color: Theme.curve2 },
                        { id: "velocity-cmdfb", name: qsTr("速度(rpm)(指令-反馈)"), color: Theme.curve1 },
                        { id: "current", name: qsTr("电流(mA)"), color: Theme.curve3 },
                        { id: "temperature", name: qsTr("温度(℃)"), color: Theme.curve6 },
                        { id: "error", name: qsTr("错误码"), color: Theme.curve7 },
                        { id: "tactile", name: qsTr("触觉(g)"), color: Theme.curve4 }
                    ]
                    property int selectedJoint: 1
                    property int selectedParamIndex: 0
                    property int selectedTactileRegion: 0
                    readonly property var tactileRegions: [
                        { id: "thumb", name: qsTr("拇指") }, { id: "index", name: qsTr("食指") },
                        { id: "middle", name: qsTr("中指") }, { id: "ring", name: qsTr("无名指") },
                        { id: "pinky", name: qsTr("小指") }, { id: "palm", name: qsTr("手心") },
                        { id: "dorsum", name: qsTr("手背") }
                    ]
                    readonly property bool isTactileParam: paramOptions.length > 0 && selectedParamIndex < paramOptions.length
                                                           && paramOptions[selectedParamIndex].id === "tactile"

                    function confirm() {
                        const p = paramOptions[selectedParamIndex]
                        if (p.id === "tactile") {
                            const r = tactileRegions[selectedTactileRegion]
                            const key = "tactile:" + r.id
                            root.addCurveChart({ chartKey: key, jointIndex: 0, jointName: r.name, paramName: p.name,
                                                 seriesList: [{ id: key, name: r.name, color: p.color, width: 2.0, source: "tactile-sum" }] })
                            close()
                            return
                        }
                        const n = String(selectedJoint)
                        let key
                        let series
                        if (p.id === "position-cmdfb" || p.id === "torque-cmdfb" || p.id === "velocity-cmdfb") {
                            const quantity = p.id.substring(0, p.id.indexOf("-"))
                            key = "j" + n + "_" + p.id
                            series = [
                                { id: key + "_fb", name: qsTr("反馈"), color: p.color, width: 2.0, source: quantity + "-fb" },
                                { id: key + "_cmd", name: qsTr("命令"), color: Theme.textSecondary, width: 1.6, opacity: 0.85,
                                  source: quantity + "-cmd" }
                            ]
                        } else if (p.id === "position-poll") {
                            key = "j" + n + ":position"
                            series = [{ id: key, name: p.name, color: p.color, width: 2.0, source: "poll-position" }]
                        } else {
                            key = "j" + n + ":" + p.id
                            series = [{ id: key, name: p.name, color: p.color, width: 2.0, source: "poll-" + p.id }]
                        }
                        root.addCurveChart({ chartKey: key, jointIndex: selectedJoint, jointName: qsTr("关节 ") + n,
                                             paramName: p.name, seriesList: series })
                        close()
                    }

                    modal: true
                    focus: true
                    width: Theme.dp(260)
                    padding: Theme.dp(10)
                    x: Math.round((root.width - width) / 2)
                    y: Theme.dp(40)
                    onAboutToShow: {
                        selectedJoint = 1
                        selectedParamIndex = 0
                        selectedTactileRegion = 0
                    }
                    background: Rectangle {
                        color: Theme.elevated
                        border.width: 1
                        border.color: Theme.border
                        radius: Theme.dp(4)
                    }

                    contentItem: ColumnLayout {
                        spacing: Theme.dp(8)
                        Text {
                            text: qsTr("添加曲线")
                            color: Theme.textPrimary
                            font.pixelSize: Theme.dp(12)
                            font.bold: true
                            font.family: Theme.fontFamily
                        }
                        RowLayout {
                            visible: !addCurvePicker.isTactileParam
                            spacing: Theme.dp(6)
                            Text {
                                Layout.preferredWidth: Theme.dp(40)
                                text: qsTr("关节")
                                color: Theme.textSecondary
                                font.pixelSize: Theme.dp(11)
                                font.family: Theme.fontFamily
                            }
                            DarkCombo {
                                id: jointCombo
                                objectName: "jointCombo"
                                Layout.fillWidth: true
                                Layout.preferredHeight: Theme.dp(22)
                                implicitHeight: Theme.dp(22)
                                topPadding: 0
                                bottomPadding: 0
                                fontPixelSize: Theme.dp(11)
                                model: {
                                    const items = []
                                    const count = root.backend ? root.backend.jointCount : 0
                                    for (let i = 1; i <= count; ++i)
                                        items.push(qsTr("关节 ") + i)
                                    return items
                                }
                                currentIndex: addCurvePicker.selectedJoint - 1
                                onActivated: function(index) { addCurvePicker.selectedJoint = index + 1 }
                            }
                        }
                        RowLayout {
                            visible: addCurvePicker.isTactileParam
                            spacing: Theme.dp(6)
                            Text {
                                Layout.preferredWidth: Theme.dp(40)
                                text: qsTr("区域")
                                color: Theme.textSecondary
                                font.pixelSize: Theme.dp(11)
                                font.family: Theme.fontFamily
                            }
                            DarkCombo {
                                id: tactileRegionCombo
                                objectName: "tactileRegionCombo"
                                Layout.fillWidth: true
                                Layout.preferredHeight: Theme.dp(22)
                                implicitHeight: Theme.dp(22)
                                topPadding: 0
                                bottomPadding: 0
                                fontPixelSize: Theme.dp(11)
                                model: addCurvePicker.tactileRegions.map(function(r) { return r.name })
                                currentIndex: addCurvePicker.selectedTactileRegion
                                onActivated: function(index) { addCurvePicker.selectedTactileRegion = index }
                            }
                        }
                        RowLayout {
                            spacing: Theme.dp(6)
                            Text {
                                Layout.preferredWidth: Theme.dp(40)
                                text: qsTr("参数")
                                color: Theme.textSecondary
                                font.pixelSize: Theme.dp(11)
                                font.family: Theme.fontFamily
                            }
                            DarkCombo {
                                id: paramCombo
                                objectName: "paramCombo"
                                Layout.fillWidth: true
                                Layout.preferredHeight: Theme.dp(22)
                                implicitHeight: Theme.dp(22)
                                topPadding: 0
                                bottomPadding: 0
                                fontPixelSize: Theme.dp(11)
                                model: addCurvePicker.paramOptions.map(function(o) { return o.name })
                                currentIndex: addCurvePicker.selectedParamIndex
                                onActivated: function(index) { addCurvePicker.selectedParamIndex = index }
                            }
                        }
                        RowLayout {
                            spacing: Theme.dp(6)
                            Item { Layout.fillWidth: true }
                            Rectangle {
                                objectName: "addCurveCancel"
                                Layout.preferredWidth: Theme.dp(54)
                                Layout.preferredHeight: Theme.dp(22)
                                radius: Theme.dp(3)
                                color: cancelMouse.containsMouse ? Theme.elevated : Theme.surface
                                border.width: 1
                                border.color: Theme.border
                                Text {
                                    anchors.centerIn: parent
                                    text: qsTr("取消")
                                    color: Theme.textPrimary
                                    font.pixelSize: Theme.dp(10)
                                    font.weight: Theme.weightMedium
                                    font.family: Theme.fontFamily
                                }
                                MouseArea {
                                    id: cancelMouse
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: addCurvePicker.close()
                                }
                            }
                            Rectangle {
                                objectName: "addCurveConfirm"
                                Layout.preferredWidth: Theme.dp(54)
                                Layout.preferredHeight: Theme.dp(22)
                                radius: Theme.dp(3)
                                color: addMouse.containsMouse ? Theme.greenBtnHover : Theme.greenBtnNormal
                                Text {
                                    anchors.centerIn: parent
                                    text: qsTr("添加")
                                    color: Theme.white
                                    font.pixelSize: Theme.dp(10)
                                    font.weight: Theme.weightMedium
                                    font.family: Theme.fontFamily
                                }
                                MouseArea {
                                    id: addMouse
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: addCurvePicker.confirm()
                                }
                            }
                        }
                    }
                }
            }
        }

        NotLiveBanner {
            objectName: "curvesNotLive"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            visible: root.stale && curveChartModel.count > 0
        }

        // ---- chart list ----
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            opacity: root.stale ? 0.5 : 1.0

            Text {
                anchors.centerIn: parent
                visible: curveChartModel.count === 0
                text: qsTr("点击左侧矩阵参数添加曲线")
                color: Theme.textSecondary
                font.pixelSize: Theme.dp(13)
                font.family: Theme.fontFamily
            }

            Flickable {
                id: curveFlick
                objectName: "curveFlick"
                anchors.fill: parent
                clip: true
                contentWidth: width
                contentHeight: curveColumn.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                // More cards than room: the bar stays in sight, in a strip of
                // its own beside them.
                readonly property bool overflowing: contentHeight > height + 0.5
                ScrollBar.vertical: ScrollBar {
                    id: curveBar
                    policy: curveFlick.overflowing ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }

                Column {
                    id: curveColumn
                    objectName: "curveColumn"
                    width: curveFlick.width - (curveFlick.overflowing ? curveBar.width : 0)
                    spacing: Theme.dp(8)

                    Repeater {
                        objectName: "curveCharts"
                        model: curveChartModel
                        CurveChart {
                            id: curveCard
                            required property string chartKey
                            required property int index
                            required property int jointIndex
                            required property string jointName
                            required property string paramName
                            readonly property var seriesList: root.curveSeriesByKey[chartKey] || []

                            objectName: "curveCard_" + chartKey
                            model: CurveChartBackend {
                                id: curveBackend
                                maxPoints: 600
                                refreshInterval: 50
                                seriesModel: curveCard.seriesList
                                Component.onCompleted: root.curveChartBackends = root._withKey(root.curveChartBackends, curveCard.chartKey, curveBackend)
                            }
                            width: curveColumn.width
                            chartWidth: curveColumn.width
                            chartHeight: root.curveChartHeight
                            title: jointName + " - " + paramName
                            timeWindow: root.globalTimeWindow
                            autoScaleY: true
                            showLegend: seriesList.length > 1
                            showControls: true
                            showLatestValue: true
                            countdownAxis: true
                            selected: root.selectedCurveKey === chartKey
                            draggable: true

                            Component.onCompleted: {
                                root.curveChartViews = root._withKey(root.curveChartViews, curveCard.chartKey, curveCard)
                                curveCard.paused = root.allPaused
                            }
                            onActivated: root.selectedCurveKey = curveCard.chartKey
                            onCloseRequested: root.removeCurveChart(curveCard.chartKey)
                            onReorderMoved: function(globalY) {
                                root.moveCurveChart(curveCard.index, root.curveIndexAtGlobalY(globalY))
                            }
                            onReorderDropped: function(fromIndex, toIndex) { curveCard.dragYOffset = 0 }
                        }
                    }
                }
            }
        }
    }
}
