// Picture of the serial hand window connected to the simulated hand, with
// its joint curve window beside it, on a real (Xvfb) display.
#include "legacy/serial/plot/AxisPlot.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/serial/window/ActionsFile.h"
#include "legacy/serial/window/Widget.h"
#include "serialsim/SimAnnouncement.h"
#include "serialsim/SimVarkoHand.h"
#include "support/RecordingDialogs.h"
#include "support/SimDeviceThread.h"

#include <QChartView>
#include <QComboBox>
#include <QXYSeries>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Drives the serial hand window end to end against a simulated hand and writes a picture of the
// result. Both tests follow the same path: point the ports file and the actions file into a
// temporary directory, start the simulator, announce its port, then pick that port in the combo
// box and click connect. The first test then checks that curves grow only while the curve window
// is open. The second moves the hand through three poses and paints both windows into one image.
// The environment variable and the actions path are process-wide, so each test sets its own before
// building a window.
class TestSerialHandWindowScreenshot : public QObject {
    Q_OBJECT

private slots:
    // The curve window's OpenGL series need a real display, hence here.
    void curveWindowButton()
    {
        QTemporaryDir dir;
        qputenv("KALDOR_SERIALSIM_PORTS_FILE", dir.filePath(QStringLiteral("ports")).toLocal8Bit());
        // The file is not created, so the window is built with no stored actions at this path.
        ActionsFile::overrideDefaultPath(dir.filePath(QStringLiteral("absent.json")));
        kbtest::RecordingDialogs dialogs;
        // Declared before the window, so it is destroyed after it: the simulated port outlives the
        // window that is connected to it.
        kbtest::SimDeviceThread<serialsim::SimVarkoHand> sim;
        QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("varko"), sim.portPath()}}));
        Widget window;
        auto* ports = window.findChild<QComboBox*>(QStringLiteral("combo_serial_list"));
        // The port shows up in the list some time after the window is built, so the test polls for
        // up to 8 seconds while events keep running. Selecting by findText is valid only once the
        // result is no longer -1.
        QTRY_VERIFY_WITH_TIMEOUT(ports->findText(sim.portPath()) >= 0, 8000);
        ports->setCurrentIndex(ports->findText(sim.portPath()));
        window.findChild<QPushButton*>(QStringLiteral("btn_connect"))->click();
        QVERIFY(window.isConnected());
        QPushButton* button = window.findChild<QPushButton*>(QStringLiteral("btn_axis_plot"));
        button->click();
        AxisPlot* curves = window.curveWindow();
        QVERIFY(QTest::qWaitForWindowExposed(curves));
        // The button stays disabled while the curve window is open and is enabled again when it
        // closes, which rules out a second click in between.
        QVERIFY(!button->isEnabled());
        // The refresh feeds the current joint's readings while it runs.
        const auto views = curves->findChildren<QChartView*>();
        QCOMPARE(views.size(), 3);
        // value(0) gives null for a chart without series, and the cast gives null for another
        // series type, so the check below covers both before position is used.
        auto* position = qobject_cast<QXYSeries*>(views.first()->chart()->series().value(0));
        QVERIFY(position);
        const int before = int(position->count());
        // Three points beyond the starting count show a repeated feed, not a single sample taken
        // when the window opened.
        QTRY_VERIFY_WITH_TIMEOUT(position->count() >= before + 3, 8000);
        QCOMPARE(position->points().last().y(), double(window.handController().jointPositions[0]));
        curves->close();
        QVERIFY(button->isEnabled());
        const int stopped = int(position->count());
        // qWait keeps the event loop running, so a refresh timer still feeding the series would
        // add points here and fail the comparison.
        QTest::qWait(600);
        QCOMPARE(int(position->count()), stopped);
        // A second round shows that closing left the button able to open the window again.
        button->click();
        QVERIFY(!button->isEnabled());
        curves->close();
        ActionsFile::overrideDefaultPath(QString());
    }

    void connectedWithCurves()
    {
        QTemporaryDir dir;
        qputenv("KALDOR_SERIALSIM_PORTS_FILE", dir.filePath(QStringLiteral("ports")).toLocal8Bit());
        QJsonArray actions;
        const char* names[] = {"张开", "握拳", "捏取"};
        for (int a = 0; a < 3; ++a) {
            QJsonObject o;
            o.insert(QStringLiteral("name"), QString::fromUtf8(names[a]));
            // Axes 1 to 10 get distinct values per action and axes 11 and 12 get 0. For a = 1 and
            // i = 3 the value is 500 + 1200 + 150 = 1850.
            for (int i = 1; i <= 12; ++i)
                o.insert(QStringLiteral("pos_axis_%1").arg(i), i > 10 ? 0 : 500 + 1200 * a + 50 * i);
            actions.append(o);
        }
        QFile file(dir.filePath(QStringLiteral("actions.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(actions).toJson());
        // Closing flushes the JSON to disk before the window gets the path to read.
        file.close();
        ActionsFile::overrideDefaultPath(file.fileName());

        kbtest::RecordingDialogs dialogs;
        kbtest::SimDeviceThread<serialsim::SimVarkoHand> sim;
        QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("varko"), sim.portPath()}}));
        {
            // The inner block destroys the window before the path override is changed at the end
            // of the test.
            Widget window;
            window.move(0, 0);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto* ports = window.findChild<QComboBox*>(QStringLiteral("combo_serial_list"));
            QTRY_VERIFY_WITH_TIMEOUT(ports->findText(sim.portPath()) >= 0, 8000);
            ports->setCurrentIndex(ports->findText(sim.portPath()));
            window.findChild<QPushButton*>(QStringLiteral("btn_connect"))->click();
            QVERIFY(window.isConnected());
            window.findChild<QPushButton*>(QStringLiteral("btn_axis_plot"))->click();
            AxisPlot* curves = window.curveWindow();
            curves->resize(720, window.height());
            // Places the curves 6 pixels right of the main window, but no further than x = 1200,
            // so that 720 pixels still fit a 1920 wide screen. A right edge at 999 gives 1005; one
            // at 1500 gives 1200 and the windows overlap.
            curves->move(qMin(window.frameGeometry().right() + 6, 1920 - 720), 0);
            QVERIFY(QTest::qWaitForWindowExposed(curves));
            // Let the hand move through a few poses while the curves record.
            const uint16_t poses[3][10] = {{400, 3600, 500, 3500, 600, 3400, 700, 3300, 800, 3200},
                                           {3800, 300, 3700, 400, 3600, 500, 3500, 600, 3400, 500},
                                           {2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000}};
            for (int round = 0; round < 3; ++round) {
                // The pose table is const, so the controller is handed a writable copy.
                uint16_t target[10];
                std::copy(std::begin(poses[round]), std::end(poses[round]), target);
                window.handController().setAllPositions(target);
                // Keeps events running for 1.5 seconds per pose, so the hand can move and the
                // curves can record it.
                QTest::qWait(1500);
            }
            QVERIFY(dialogs.messages.isEmpty());
            // Each window as it draws itself, side by side.
            const QImage left = window.grab().toImage();
            const QImage right = curves->grab().toImage();
            // Wide enough for both pictures and an 8 pixel gap, as tall as the taller one. The
            // fill below matters because a new QImage is uninitialised, and the gap and the space
            // under the shorter picture are not painted over.
            QImage shot(left.width() + 8 + right.width(), qMax(left.height(), right.height()), QImage::Format_RGB32);
            shot.fill(QColor(60, 60, 60));
            QPainter painter(&shot);
            painter.drawImage(0, 0, left);
            painter.drawImage(left.width() + 8, 0, right);
            painter.end();
            const QString out = QDir::currentPath() + QStringLiteral("/screenshots");
            // mkpath also succeeds when the directory exists, so repeated runs work; a directory
            // that cannot be written shows up as a failed save below.
            QDir().mkpath(out);
            QVERIFY(shot.save(out + QStringLiteral("/serial_hand_window.png")));
            curves->close();
        }
        ActionsFile::overrideDefaultPath(QString());
    }
};

// Creates the application object the widgets need and runs the private slots in the order they are
// declared. The moc include after it is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_MAIN(TestSerialHandWindowScreenshot)
#include "tst_serialhandwindow_screenshot.moc"
