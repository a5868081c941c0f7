import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// One action selector of an aging panel: the stored action names, "None" first.
ComboBox {
    id: combo
    Layout.preferredWidth: Theme.dp(70)
    Layout.preferredHeight: Theme.dp(22)
    leftPadding: 1
    rightPadding: 1
    font.pixelSize: Theme.sp(9)
    model: MultiAgingBackend.actionNames
    indicator: SmallArrow { target: combo }
}
