import QtQuick
import QtTest
import QtCharts
import KaldorBench
import KaldorBenchTest

// The motor curve page over its real recorder: charts bound on completion
// with their first ranges, the joint selector within 1..10 writing through,
// the buttons reaching the recorder.
Item {
    id: root
    width: 700
    height: 860

    Component {
        id: pageComp
        CurvedGraphPage {}
    }

    TestCase {
        name: "CurvedGraphPage"
        when: windowShown

        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            var kids = item.children
            for (var i = 0; i < kids.length; ++i) {
                var f = find(kids[i], name)
                if (f)
                    return f
            }
            return null
        }

        function test_firstShow() {
            var page = createTemporaryObject(pageComp, root)
            waitForRendering(page)
            compare(page.width, 687)
            compare(page.height, 854)
            var spin = find(page, "spinJoint")
            compare(spin.value, 1)
            var keys = ["JointPos", "MotorPos", "MotorSpeed", "MotorCur"]
            var ymax = [4096, 4096, 3000, 65536]
            var colours = ["blue", "red", "green", "black"]
            var titles = ["关节位置（位置/时间）", "电机位置（位置/时间）", "电机速度（速度/时间）", "电机电流（电流/时间）"]
            for (var i = 0; i < 4; ++i) {
                var chart = find(page, "chartView" + keys[i])
                verify(chart, keys[i])
                compare(chart.title, titles[i])
                compare(chart.legend.visible, false)
                compare(chart.axisX.min, 0)
                compare(chart.axisX.max, 1)
                compare(chart.axisY.max, ymax[i])
                compare(chart.series.count, 0)
                verify(Qt.colorEqual(chart.series.color, colours[i]))
            }
        }

        function test_recordingReachesTheBoundCharts() {
            var page = createTemporaryObject(pageComp, root)
            waitForRendering(page)
            var keys = ["JointPos", "MotorPos", "MotorSpeed", "MotorCur"]
            CurveFeeder.push(page.backend, 1, 2, 3, 4)
            compare(find(page, "chartViewJointPos").series.count, 0)
            mouseClick(find(page, "startButton"))
            CurveFeeder.push(page.backend, 100, 200, 3500, 65535)
            for (var i = 0; i < 4; ++i) {
                var chart = find(page, "chartView" + keys[i])
                compare(chart.series.count, 1)
                verify(chart.axisX.max > 0)
                verify(chart.axisX.max - chart.axisX.min <= 40)
            }
            // Values are plotted as they come; the Y range stays.
            compare(find(page, "chartViewMotorSpeed").series.at(0).y, 3500)
            compare(find(page, "chartViewMotorSpeed").axisY.max, 3000)
            compare(find(page, "chartViewMotorCur").series.at(0).y, 65535)
            mouseClick(find(page, "stopButton"))
            CurveFeeder.push(page.backend, 1, 1, 1, 1)
            compare(find(page, "chartViewJointPos").series.count, 1)
            mouseClick(find(page, "clearButton"))
            compare(find(page, "chartViewJointPos").series.count, 0)
        }

        function test_jointSelector() {
            var page = createTemporaryObject(pageComp, root)
            waitForRendering(page)
            var spin = find(page, "spinJoint")
            spin.increase()
            compare(page.backend.jointIndex, 2)
            for (var i = 0; i < 12; ++i)
                spin.increase()
            compare(spin.value, 10)
            compare(page.backend.jointIndex, 10)
            for (var j = 0; j < 12; ++j)
                spin.decrease()
            compare(page.backend.jointIndex, 1)
            // The selector shows the recorder's joint.
            page.backend.jointIndex = 7
            compare(spin.value, 7)
            compare(spin.down.indicator.x, 0)
            compare(spin.up.indicator.x, spin.width - spin.up.indicator.width)
        }
    }
}
