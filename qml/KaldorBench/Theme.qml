pragma Singleton
import QtQuick

// Look of every QML page: the adaptive scale, the font ladder, geometry and colours.
// Pages write only the four size properties; everything else is read-only.
QtObject {
    id: theme

    // ---- adaptive scaling ----
    property real designWidth: 1200
    property real designHeight: 800
    property real windowWidth: designWidth
    property real windowHeight: designHeight
    // Math.min keeps NaN and -0 as the script language defines them; no clamp on purpose.
    readonly property real scaleFactor: Math.min(windowWidth / designWidth, windowHeight / designHeight)

    // Math.round rounds halves up (2.5 -> 3), which is what every scaled size wants.
    function dp(value) { return Math.round(value * scaleFactor) }
    function sp(value) { return Math.round(value * scaleFactor) }

    // ---- typography and geometry ----
    readonly property string fontFamily: "Microsoft YaHei"
    function fontCaption() { return sp(10) }
    function fontBody() { return sp(12) }
    function fontMetric() { return sp(13) }
    function fontSubtitle() { return sp(14) }
    function fontTitle() { return sp(18) }
    readonly property int weightRegular: Font.Normal
    readonly property int weightMedium: Font.Medium
    readonly property int weightBold: Font.Bold
    function radiusS() { return dp(4) }
    function radiusM() { return dp(6) }
    function radiusL() { return dp(8) }
    function spaceXS() { return dp(2) }
    function spaceS() { return dp(4) }
    function spaceM() { return dp(8) }
    function spaceL() { return dp(16) }

    // ---- main pages, light green family ----
    readonly property color panelBorder: "#F0F0F0"
    readonly property color panelText: "#20262e"
    readonly property color inputBorder: "#47B1A7"
    readonly property color buttonHover: "#34C7DA"
    readonly property color buttonPressed: "#347F82"
    readonly property color highlightColor: "#00aaff"
    readonly property color sliderFill: "#3E85F2"

    // ---- debug pages, grey family ----
    readonly property color debugPanelBg: "#f0f0f0"
    readonly property color debugInputBorder: "#c0c0c0"
    readonly property color debugBtnBorder: "#c0c0c0"
    readonly property color debugBtnHover: "#e0e0e0"
    readonly property color debugBtnPressed: "#c0c0c0"
    readonly property color debugGroupTitleBg: "#3875a0"
    readonly property color debugGroupTitleText: "#ffffff"
    readonly property color debugSelectedBg: "#cce5ff"
    readonly property color debugHoverBg: "#e6f3ff"

    // ---- connection bar and navigation bar, dark ----
    readonly property color barBg: "#2b2b2b"
    readonly property color barBorder: "#444444"
    readonly property color labelColor: "#e0e0e0"
    readonly property color comboBg: "#3a3a3a"
    readonly property color comboBorder: "#555555"
    readonly property color comboText: "#ffffff"
    readonly property color statusConnected: "#4CAF50"
    readonly property color statusDisconnected: "#e0e0e0"

    // ---- navigation ----
    readonly property color navBg: "#f0f0f0"
    readonly property color navText: "#20262e"
    readonly property color navHighlight: "#00557F"
    readonly property color navHover: "#d0e8f0"

    // ---- firmware update page ----
    readonly property color otaBg: "#EFEFEF"
    readonly property color otaText: "#202730"
    readonly property color otaLogBg: "#EFEFEF"
    readonly property color otaLogBorder: "#404040"
    readonly property color otaLogFocusBorder: "#007acc"
    readonly property color otaLogText: "#2A2F55"
    readonly property color otaBtnNormal: "#005a9e"
    readonly property color otaBtnHover: "#007acc"
    readonly property color otaBtnPressed: "#004578"
    readonly property color otaBtnDisabled: "#3a3a3a"
    readonly property color otaBtnDisabledText: "#6a6a6a"

    // ---- pressure sensor pages ----
    readonly property color pressureBg: "#EFEFEF"
    readonly property color pressureLabelBg: "#f0f0f0"
    readonly property color pressureLabelText: "#333333"
    readonly property color pressureHintText: "#666666"
    readonly property color sensorTitleColor: "#005758"

    // ---- table pages ----
    readonly property color tableHeaderBg: "#D5F2F7"
    readonly property color tableHeaderText: "#3A869B"
    readonly property color tableAltRow: "#FFFFC0"
    readonly property color tableDefaultRow: "#FFFFFF"
    readonly property color tableGrid: "#C0C0C0"
    readonly property color tableHeaderBorder: "#7B95AF"

    // ---- general ----
    readonly property color white: "#FFFFFF"
    readonly property color disabledBg: "#CCCCCC"
    readonly property color disabledText: "#888888"
    readonly property color debugDisabledBg: "#e8e8e8"
    readonly property color debugDisabledText: "#a0a0a0"
    readonly property color toastBg: "#DD333333"
    readonly property color toastText: "#FFFFFF"
    readonly property color separatorLine: "#C0C0C0"

    // ---- light general (engineering calibration, debug and main pages) ----
    readonly property color lightBorder: "#d0d0d0"
    readonly property color spinBoxBg: "#f3f5f7"
    readonly property color separatorColor: "#b0b0b0"
    readonly property color buttonBlue: "#308cc6"
    readonly property color sliderTrack: "#c0c0c0"
    readonly property color sliderHandleBorder: "#a0a0a0"
    readonly property color lightCardBg: "#FAFAFC"
    readonly property color lightCardBorder: "#E0E0E0"
    readonly property color lightCardText: "#333333"
    readonly property color lightTableHeaderBg: "#f8f8f8"
    readonly property color lightTableBorder: "#e0e0e0"
    readonly property color lightTableSeparator: "#e8e8e8"
    readonly property color lightNavBorder: "#d3d3d3"
    readonly property color lightNavHoverBorder: "#cce0ff"
    readonly property color lightTableAltRow: "#fafafa"

    // ---- dark style: backgrounds ----
    readonly property color darkBg: "#141414"
    readonly property color darkBgDeep: "#0B0E14"
    readonly property color darkSurfacePrimary: "#1e1e1e"
    readonly property color darkSurfaceSecondary: "#252525"
    readonly property color darkSurfaceTertiary: "#2b2b2b"
    readonly property color darkControlBg: "#3a3a3a"

    // ---- dark style: borders and text ----
    readonly property color darkBorder: "#404040"
    readonly property color darkBorderLight: "#555555"
    readonly property color darkText: "#e0e0e0"
    readonly property color darkTextMuted: "#cccccc"
    readonly property color darkTextDim: "#888888"
    readonly property color darkTextWeak: "#666666"

    // ---- dark style: blue accent ----
    readonly property color darkAccent: "#005a9e"
    readonly property color darkAccentHover: "#007acc"
    readonly property color darkAccentPressed: "#004578"

    // ---- dark style: charts ----
    readonly property color darkChartBg: "#1A1A1D"
    readonly property color chartCyan: "#00FFFF"
    readonly property color chartPink: "#FF007F"
    readonly property color chartOrange: "#FFAA00"

    // ---- control panel, dark ----
    readonly property color darkSliderTrack: "#1A212E"
    readonly property color darkSliderHandleBorder: "#8A8D93"
    readonly property color darkCapsuleBorder: "#2D3748"
    readonly property color darkScrollbarThumb: "#5a5a5a"
    readonly property color darkJointLabel: "#7E828A"

    // ---- data labels, green; colour scale legend ----
    readonly property color darkDataLabelBg: "#1a3a1a"
    readonly property color darkDataLabelBorder: "#2a5a2a"
    readonly property color darkDataLabelText: "#4CAF50"
    readonly property color darkLegendText: "#8899aa"

    // ---- heat map scale, low to high ----
    readonly property color heatmapGrad0: "#D32F2F"
    readonly property color heatmapGrad25: "#FFCA28"
    readonly property color heatmapGrad50: "#26A69A"
    readonly property color heatmapGrad75: "#42A5F5"
    readonly property color heatmapGrad100: "#0D47A1"

    // ---- joint detail chart, device information panel ----
    readonly property color darkChartItemText: "#ecf0f1"
    readonly property color darkChartItemSubtitle: "#bdc3c7"
    readonly property color darkChartItemSelected: "#2980b9"
    readonly property color darkInfoLabel: "#CCCCCC"
    readonly property color darkInfoSeparator: "#333333"

    // ---- control panel buttons ----
    readonly property color greenBtnNormal: "#4CAF50"
    readonly property color greenBtnHover: "#43A047"
    readonly property color redBtnNormal: "#e74c3c"
    readonly property color redBtnHover: "#EF5350"
    readonly property color redBtnPressed: "#C62828"
    readonly property color greenDarkBtnNormal: "#27ae60"
    readonly property color greenDarkBtnHover: "#66BB6A"
    readonly property color greenDarkBtnPressed: "#1B5E20"
    readonly property color greenAltBtnNormal: "#2ecc71"
    readonly property color blueGrayBtnNormal: "#34495e"
    readonly property color blueGrayBtnHover: "#1E88E5"
    readonly property color blueGrayBtnPressed: "#1565C0"

    // ---- dark active texts and icons ----
    readonly property color darkActiveText: "#ffffff"
    readonly property color darkActiveTextMuted: "#dddddd"
    readonly property color darkActiveTextDim: "#cccccc"
    readonly property color darkDisabledIcon: "#333333"
    readonly property color darkFocusBorder: "#3B82F6"

    // ---- heat map canvas, errors, connection state ----
    readonly property color darkHandBaseFill: "#0D2847"
    readonly property color darkCanvasGrid: "#333333"
    readonly property color errorTextLight: "#FF6B6B"
    readonly property color connectedBtnBg: "#2e7d32"
    readonly property color disconnectedBtnBg: "#3c3c3c"
    readonly property color connectedIndicatorBorder: "#66BB6A"
    readonly property color disconnectedIndicatorBorder: "#999999"

    // ---- navigation, log panel, firmware placeholder, debug page, common controls ----
    readonly property color darkNavHover: "#2a2a2a"
    readonly property color logErrorBg: "#FFF1F0"
    readonly property color logPendingBorder: "#4A90E2"
    readonly property color otaPlaceholderText: "#606060"
    readonly property color debugHighlightBg: "#cce5ff"
    readonly property color debugSpinBoxBg: "#f5f5f5"
    readonly property color darkComboHighlight: "#505050"
    readonly property color styledSliderTrack: "#DBD4D4"
    readonly property color styledSliderHandleBorder: "#7da8cd"
    readonly property color tableBtnDefault: "#E8F5E9"

    // ---- main page status ----
    readonly property color statusWarning: "#2F6DB3"
    readonly property color statusError: "#D65C5C"

    // ---- login page ----
    readonly property color loginText: "#333333"
    readonly property color loginSubText: "#555555"
    readonly property color loginInputBorder: "#060606"
    readonly property color loginInputFocusBorder: "#4f4f4f"

    // ---- resistance test curves ----
    readonly property color chartSeriesBlue: "#1E78C8"
    readonly property color chartSeriesOrange: "#D25F23"
    readonly property color resistLogBg: "#FAFAFA"
    readonly property color resistLogBorder: "#DDDDDD"

    // ---- semantic tokens of the user-role look ----
    // surfaces
    readonly property color bg: "#0D0D0F"
    readonly property color surface: "#161719"
    readonly property color elevated: "#232427"
    // content text
    readonly property color textPrimary: "#ECEDEF"
    readonly property color textSecondary: "#9A9CA1"
    readonly property color textDisabled: "#5C5E63"
    // accent: small marks only, never a filled primary button or a slider fill
    readonly property color accent: "#5E9BE0"
    readonly property color accentHover: "#7BAEEA"
    readonly property color accentPressed: "#3F74BE"
    readonly property color textOnAccent: "#0D0D0F"
    // primary buttons
    readonly property color btnPrimaryBg: "#D6D8DC"
    readonly property color btnPrimaryHover: "#E8EAED"
    readonly property color btnPrimaryPressed: "#B8BBC0"
    readonly property color textOnBtnPrimary: "#0D0D0F"
    // user-role main sliders
    readonly property color userSliderTrack: "#2B2D32"
    readonly property color userSliderFill: "#767981"
    // secondary buttons
    readonly property color btnSecondaryBg: "#26282C"
    readonly property color btnSecondaryHover: "#303338"
    readonly property color btnSecondaryPressed: "#1E2023"
    readonly property color btnSecondaryBorder: "#3A3D44"
    readonly property color btnSecondaryText: "#D4D6DA"
    // lines
    readonly property color border: "#31333A"
    readonly property color borderStrong: "#44474F"
    // data meaning
    readonly property color statusOk: "#3DAF6B"
    readonly property color statusWarn: "#E0A458"
    // curve series, in order
    readonly property color curve0: "#4C9AFF"
    readonly property color curve1: "#48C79C"
    readonly property color curve2: "#E0A458"
    readonly property color curve3: "#E57373"
    readonly property color curve4: "#B79CEB"
    readonly property color curve5: "#5AC8E0"
    readonly property color curve6: "#D6CB6A"
    readonly property color curve7: "#E68AB8"
    readonly property var curvePalette: ["#4C9AFF", "#48C79C", "#E0A458", "#E57373",
                                         "#B79CEB", "#5AC8E0", "#D6CB6A", "#E68AB8"]
}
