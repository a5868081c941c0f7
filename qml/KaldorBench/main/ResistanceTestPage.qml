pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Dialogs
import QtCharts
import KaldorBench

// Content of the resistance test window: a thin view over one
// ResistanceTestBackend. It starts and cancels a run, shows the output folder,
// the progress and the log, draws the fed-back and commanded positions of
// every chart entry and loads the curves of an earlier run from a folder.
Item {
    id: page

    property ResistanceTestBackend backend: null
    readonly property bool running: page.backend !== null && page.backend.running

    implicitWidth: Theme.dp(960)
    implicitHeight: Theme.dp(780)

    FolderDialog {
        id: folderDialog
        objectName: "resistanceFolderDialog"
        title: qsTr("选择含 joint_N_slow.csv / joint_N_fast.csv 的文件夹")
        // Handed on as a local path: blanks, "%", "#" and non-Latin names
        // stay intact.
        onAccepted: page.loadFolderUrl(FileDialogPaths.toLocalPath(selectedFolder))
    }

    onBackendChanged: cards.rebuild()

    Connections {
        target: page.backend
        function onChartModelsChanged() { cards.rebuild() }
    }

    function loadFolderUrl(url) {
        if (page.backend)
            page.backend.loadFolder(url)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(12)
        spacing: Theme.dp(8)

        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: Theme.panelText
            text: qsTr("输出目录将显示在下方。测试耗时很长，请勿断开连接。")
        }

        Label {
            objectName: "outputDirLabel"
            Layout.fillWidth: true
            wrapMode: Text.WrapAnywhere
            elide: Text.ElideMiddle
            color: Theme.darkBorderLight
            text: page.backend ? page.backend.outputDir : ""
        }

        ProgressBar {
            objectName: "progressBar"
            Layout.fillWidth: true
            from: 0
            to: 100
            value: page.backend ? page.backend.progressValue : 0
        }

        // The run's log, the newest line in view.
        LogLinesView {
            id: logView
            objectName: "logArea"
            model: page.backend ? page.backend.logLines : null
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Theme.dp(1)
            padding: Theme.dp(4)
            color: Theme.resistLogBg
            border.color: Theme.resistLogBorder
            radius: Theme.dp(3)
            font.family: "Consolas"
            font.pixelSize: Theme.sp(12)
            textColor: Theme.panelText
        }

        Label {
            Layout.fillWidth: true
            font.weight: Font.DemiBold
            color: Theme.panelText
            text: qsTr("测试结果曲线：蓝=反馈 fb_pos，橙=指令 cmd_pos（均相对 t_ms）")
        }

        ScrollView {
            id: chartScroll
            objectName: "chartScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Theme.dp(2)
            clip: true
            contentWidth: chartGrid.width
            contentHeight: chartGrid.implicitHeight

            GridLayout {
                id: chartGrid
                objectName: "chartGrid"
                width: Math.max(page.width - 40, 600)
                columns: 2
                // A card's width in device pixels, which its plot area never
                // exceeds: the cards draw each series with at most this many
                // pixel columns' worth of points.
                readonly property int plotColumns: Math.ceil(Math.max((chartGrid.width - chartGrid.columnSpacing) / 2,
                                                                      Theme.dp(280)) * Screen.devicePixelRatio)
                columnSpacing: Theme.dp(6)
                rowSpacing: Theme.dp(6)

                Repeater {
                    id: cards
                    objectName: "chartCards"
                    // Every change of the list replaces every card, also when
                    // the new list equals the old; each card plots itself once.
                    // The model is the entry count: the cards take their title
                    // and points from the backend by index, so the long series
                    // never pass through script values.
                    function rebuild() {
                        cards.model = 0
                        cards.model = page.backend ? page.backend.chartCount() : 0
                        // The cards take their sizes now, before their charts
                        // first lay themselves out: left to the next frame,
                        // each chart is laid out at a size of its own choosing
                        // first and at its card's after.
                        chartGrid.ensurePolished()
                    }
                    Component.onCompleted: rebuild()

                    delegate: Rectangle {
                        id: card
                        required property int index
                        readonly property bool hasData: page.backend !== null
                                                        && page.backend.chartPointCount(card.index) > 0
                        objectName: "chartCard" + index
                        Layout.fillWidth: true
                        Layout.preferredHeight: Theme.dp(160)
                        Layout.minimumWidth: Theme.dp(280)
                        color: Theme.lightCardBg
                        border.color: Theme.lightCardBorder
                        radius: Theme.dp(4)

                        // Pixel columns the series were reduced for (0: none yet).
                        property int sampledColumns: 0

                        function updateData() {
                            const columns = chartGrid.plotColumns
                            const range = page.backend
                                          ? page.backend.plotEntry(card.index, fbSeries, cmdSeries, columns) : []
                            card.sampledColumns = columns
                            if (range.length < 2)
                                return
                            axisX.min = range[0]
                            axisX.max = range[1] > range[0] ? range[1] : range[0] + 1
                            axisY.min = 0
                            axisY.max = 4095
                        }

                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: Theme.dp(4)
                            spacing: Theme.dp(2)

                            Label {
                                objectName: "cardTitle"
                                Layout.fillWidth: true
                                text: page.backend ? page.backend.chartTitle(card.index) : ""
                                font.weight: Font.DemiBold
                                font.pixelSize: Theme.sp(11)
                                color: Theme.lightCardText
                            }

                            // The chart holds the series, axes and legend; the
                            // painter over it draws them.
                            Item {
                                Layout.fillWidth: true
                                Layout.fillHeight: true

                                ChartView {
                                    id: chart
                                    objectName: "cardChart"
                                    anchors.fill: parent
                                    antialiasing: true
                                    margins.left: 0
                                    margins.right: 0
                                    margins.top: 0
                                    margins.bottom: 0
                                    legend.alignment: Qt.AlignBottom
                                    legend.font.pixelSize: Theme.sp(8)
                                    legend.visible: card.hasData

                                    // The series hold what sampledColumns pixels can
                                    // show; a plot grown wider than that takes them
                                    // again at its new width.
                                    onPlotAreaChanged: {
                                        const need = Math.ceil(chart.plotArea.width * Screen.devicePixelRatio)
                                        if (card.hasData && need > card.sampledColumns)
                                            Qt.callLater(card.updateData)
                                    }

                                    ValueAxis {
                                        id: axisX
                                        objectName: "axisX"
                                        titleText: "t (ms)"
                                        labelFormat: "%.0f"
                                        titleFont.pixelSize: Theme.sp(8)
                                        labelsFont.pixelSize: Theme.sp(7)
                                    }
                                    ValueAxis {
                                        id: axisY
                                        objectName: "axisY"
                                        titleText: qsTr("位置")
                                        labelFormat: "%d"
                                        tickCount: 3
                                        titleFont.pixelSize: Theme.sp(8)
                                        labelsFont.pixelSize: Theme.sp(7)
                                        min: 0
                                        max: 4095
                                    }
                                    LineSeries {
                                        id: fbSeries
                                        objectName: "fbSeries"
                                        name: "fb_pos"
                                        color: Theme.chartSeriesBlue
                                        width: 1.2
                                        axisX: axisX
                                        axisY: axisY
                                        // The painter draws the line: this keeps
                                        // the chart from laying out a path of its
                                        // own for it.
                                        useOpenGL: true
                                    }
                                    LineSeries {
                                        id: cmdSeries
                                        objectName: "cmdSeries"
                                        name: "cmd_pos"
                                        color: Theme.chartSeriesOrange
                                        width: 1.2
                                        axisX: axisX
                                        axisY: axisY
                                        useOpenGL: true
                                    }
                                }
                                ChartPlotPainter {
                                    objectName: "cardPainter"
                                    anchors.fill: chart
                                    chart: chart
                                }
                            }
                        }

                        Component.onCompleted: card.updateData()
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.dp(8)

            StyledButton {
                objectName: "startButton"
                text: qsTr("开始测试")
                enabled: page.backend !== null && !page.backend.running
                onClicked: page.backend.startTest()
            }
            StyledButton {
                objectName: "cancelButton"
                text: qsTr("取消")
                enabled: page.backend !== null && page.backend.running
                onClicked: page.backend.cancelTest()
            }
            StyledButton {
                objectName: "loadFolderButton"
                text: qsTr("从文件夹加载曲线…")
                enabled: page.backend === null || !page.backend.running
                onClicked: folderDialog.open()
            }
            Item {
                Layout.fillWidth: true
            }
            StyledButton {
                objectName: "closeButton"
                text: qsTr("关闭")
                enabled: page.backend === null || !page.backend.running
                onClicked: {
                    if (page.backend)
                        page.backend.visible = false
                }
            }
        }
    }
}
