import QtQuick
import QtQuick.Layouts
import KaldorBench

// The CAN adapter's index (0 to 2) and channel (0 or 1) of a
// ConnectionBackend, each written back on change. The connection bar and the
// connection panel both use it with their own label texts and label look.
RowLayout {
    id: row

    property ConnectionBackend backend: null
    property string indexLabel
    property string channelLabel
    property color labelColor: Theme.labelColor
    property int labelPixelSize: Theme.dp(12)
    property string labelFamily: Theme.fontFamily

    component RowLabel: Text {
        color: row.labelColor
        font.pixelSize: row.labelPixelSize
        font.family: row.labelFamily
        verticalAlignment: Text.AlignVCenter
    }

    RowLabel {
        objectName: "canFdIndexLabel"
        text: row.indexLabel
    }
    DarkCombo {
        objectName: "canFdIndexCombo"
        Layout.minimumWidth: Theme.dp(40)
        model: ["0", "1", "2"]
        currentIndex: row.backend ? row.backend.canFdIndex : 0
        onCurrentIndexChanged: {
            if (row.backend)
                row.backend.canFdIndex = currentIndex
        }
    }
    RowLabel {
        objectName: "canFdChannelLabel"
        text: row.channelLabel
    }
    DarkCombo {
        objectName: "canFdChannelCombo"
        Layout.minimumWidth: Theme.dp(40)
        model: ["0", "1"]
        currentIndex: row.backend ? row.backend.canFdChannel : 0
        onCurrentIndexChanged: {
            if (row.backend)
                row.backend.canFdChannel = currentIndex
        }
    }
    Item { Layout.fillWidth: true }
}
