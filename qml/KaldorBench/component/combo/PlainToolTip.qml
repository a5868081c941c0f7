import QtQuick
import QtQuick.Controls.Basic

// A tool tip that shows its text as it is: texts from devices and files are
// never read as markup. Looks like the attached tool tip of the style.
ToolTip {
    id: tip

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.palette.toolTipText
    }
}
