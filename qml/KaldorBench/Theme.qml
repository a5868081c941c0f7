pragma Singleton
import QtQuick
QtObject { property real scaleFactor: 1.0 }
