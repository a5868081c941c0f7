import QtQuick
import QtQuick.Window
import KaldorBench

// A page root with a missing model (debugBackend), a model of the wrong class
// (calibrationBackend) and tile lists holding nulls and foreign objects.
Window {
    ConnectionBackend { id: conn }
    AxisDataCache { id: cache }
    MainPageBackend { id: mainModel; dataCache: cache }
    AxisSimpleBackend { id: tile1; axisIndex: 1 }
    AxisSimpleBackend { id: tile2; axisIndex: 2 }
    AxisActualBackend { id: actual; axisIndex: 1 }

    property ConnectionBackend connectionBackend: conn
    property var mainPageBackend: mainModel
    property var mainAxisBackends: [tile1, null, actual, tile2]
    property var calibrationBackend: actual
    property var calibrationAxisBackends: [tile1, actual]
}
