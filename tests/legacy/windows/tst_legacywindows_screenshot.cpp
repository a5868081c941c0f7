// Pictures of the legacy main windows connected to their simulated hands,
// at the size they open at, in Chinese and in English ("_en"), on a real
// (Xvfb) display with the tool's own style and fonts.

#include "legacy/windows/CanFdInterfaceWidget.h"
#include "legacy/windows/InterfanceNewWidge.h"
#include "legacy/windows/InterfanceWidget.h"
#include "legacy/windows/KeystoneInterfanceWidget.h"
#include "legacy/windows/SplitterWindow.h"

#include "legacy/canfd/ota/K12_CanFdOta.h"
#include "legacy/serial/ota/KeyStoneOta.h"
#include "legacy/serial/ota/UsbOtaUpdate.h"
#include "legacy/windows/InformationWidget.h"
#include "legacy/windows/TesterAction.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"
#include "serialsim/SimAnnouncement.h"
#include "serialsim/SimKeystoneHand.h"
#include "serialsim/SimVarkoHand.h"
#include "support/RecordingDialogs.h"
#include "WindowChecks.h"
#include "support/NamedFaces.h"
#include "support/SerialHandRig.h"
#include "support/SimDeviceThread.h"
#include "zlgcan/ZlgSimControl.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Drives each legacy main window through a real connection to a simulated hand and saves what it
// paints as PNG files. A test first prepares the simulator and the files the window reads, then
// builds and shows the window, slides its connect switch and polls labels until simulated data
// appears, and only then grabs the picture. The pictures are not compared with a reference here;
// the checks cover the connection, the awaited texts and the writing of the file. Language rows
// come from languages(), and useFolder(), showAndConnect() and save() hold the shared steps. The
// actions file path and the port list variable are process-wide, so tests set them again for their
// own temporary folder.
class tst_LegacyWindowsScreenshot : public QObject {
    Q_OBJECT

private slots:
    // As the tool starts: the "windows" style and its font family.
    void initTestCase()
    {
        QApplication::setStyle(QStringLiteral("windows"));
        // Substitutions are consulted when the requested family is not installed, so text asking
        // for that face falls back to the listed ones.
        QFont::insertSubstitutions(kbtest::namedFace(), kbtest::toolFaces());
        // Set on the application, so it reaches every widget created later, whichever window a
        // test builds.
        qApp->setStyleSheet(QStringLiteral("* { font-family: 'Microsoft YaHei', 'Noto Sans CJK SC', sans-serif; }"));
    }

    // Qt Test pairs a slot with its "_data" twin by name and runs it once per row, so each row
    // gets a fresh window and folder.
    void canFdConnected_data() { languages(); }
    void canFdConnected()
    {
        QFETCH(bool, english);
        // Declared before the window so that it is in place while the window builds its texts, and
        // is destroyed after it.
        const windowchecks::English translation(english);
        QTemporaryDir dir;
        TesterAction::instance()->defaultFilePath = dir.filePath("actions.json");
        kbtest::RecordingDialogs dialogs;
        // The simulated adapter's state is global to the process, so it is reset before the window
        // is built rather than carried over from an earlier row.
        zlgsim::reset();
        CanFdInterfaceWidget window(2, QStringLiteral("2.7.2"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        windowchecks::clickSwitch(window.connectSwitch, true);
        QVERIFY(window.isConnected());
        QTRY_COMPARE(window.statusValueLabels.at(4)->text(), QStringLiteral("12")); // the identity has arrived
        window.onCurrentJointClicked(3);
        // Moves the joint just selected. The wait below polls the first information label until it
        // reads 2200, so the picture shows the commanded position and not the starting one.
        window.onPositionClicked(3, 2200);
        QTRY_COMPARE(window.informationPage->valueLabels.at(0)->text().toInt(), 2200);
        // The polling above stops as soon as one label matches. This keeps the event loop running
        // a little longer so that other updates and repaints can land before the grab.
        QTest::qWait(400);
        save(window.grab().toImage(), "canfd_main_window", english);
    }

    void keystoneConnected_data() { languages(); }
    void keystoneConnected()
    {
        QFETCH(bool, english);
        const windowchecks::English translation(english);
        QTemporaryDir dir;
        useFolder(dir);
        kbtest::RecordingDialogs dialogs;
        kbtest::SimDeviceThread<serialsim::SimKeystoneHand> sim;
        // The identity is set before the port is announced and the window built, because the model
        // text is what the test later waits for.
        sim.run([](serialsim::SimKeystoneHand& d) {
            d.setModel("KS20-HAND-000001");
            d.setSerialNumber("SN0123456789AB");
        });
        // Needs useFolder() to have run, since that names the port list file, and needs the
        // simulator to exist, since its port path is the entry written.
        QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("keystone"), sim.portPath()}}));
        KeystoneInterfanceWidget window(QStringLiteral("2.7.2"));
        window.portCombo->setCurrentText(sim.portPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        windowchecks::clickSwitch(window.connectSwitch, true);
        // Polled, because the connection is not expected to be complete when the click returns.
        // The CAN FD test checks it at once.
        QTRY_VERIFY(window.isConnected());
        QTRY_COMPARE(window.statusValueLabels.at(0)->text(), QStringLiteral("KS20-HAND-000001"));
        QTest::qWait(400);
        save(window.grab().toImage(), "keystone_main_window", english);
    }

    void serialConnected_data() { languages(); }
    void serialConnected()
    {
        QFETCH(bool, english);
        const windowchecks::English translation(english);
        QTemporaryDir dir;
        useFolder(dir);
        kbtest::SerialHandRig rig;
        rig.sim.run([](serialsim::SimVarkoHand& d) { d.setSerialNumber("SN-2024-W0000000001"); });
        InterfanceNewWidge window(QStringLiteral("2.7.2"), 10);
        showAndConnect(window, rig);
        // A QVERIFY that fails inside showAndConnect() returns from that helper only, so the test
        // has to look for the failure itself and stop.
        if (QTest::currentTestFailed())
            return;
        // "--" counts as no reading yet; any other text means data has reached the page.
        QTRY_VERIFY(window.informationPage()->valueLabels.at(0)->text() != QStringLiteral("--"));
        QTest::qWait(1500);
        save(window.grab().toImage(), "serial_main_window", english);
    }

    // Only with KB_SCREENSHOTS: every page of every window the login opens,
    // connected, at the size the window opens at and at full screen, in both
    // languages, under "screenshots/pages" (nothing of it is committed).
    void everyPage_data()
    {
        // Six windows in two languages give twelve rows. The digits at the end of a name are
        // parsed later as the window's constructor argument.
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("english");
        for (const char* window : {"serial10", "serial4", "keystone", "canfd1", "canfd2", "canfd4"}) {
            QTest::newRow(QByteArray(window) + ", Chinese") << QString::fromLatin1(window) << false;
            QTest::newRow(QByteArray(window) + ", English") << QString::fromLatin1(window) << true;
        }
    }
    void everyPage()
    {
        // True for a variable that is unset and also for one set to an empty string, so either
        // skips the row.
        if (qEnvironmentVariableIsEmpty("KB_SCREENSHOTS"))
            QSKIP("KB_SCREENSHOTS not set");
        QFETCH(QString, window);
        QFETCH(bool, english);
        const windowchecks::English translation(english);
        QTemporaryDir dir;
        useFolder(dir);
        kbtest::RecordingDialogs dialogs;
        // Locals are destroyed in reverse order, so the window held by "shown" goes before the
        // simulated hand it is connected to. Keep "shown" declared after both simulators.
        std::unique_ptr<kbtest::SerialHandRig> serialRig;
        std::unique_ptr<kbtest::SimDeviceThread<serialsim::SimKeystoneHand>> keystoneHand;
        std::unique_ptr<QMainWindow> shown;
        QList<QPushButton*> navigation;
        // The three window kinds share no common call for this, so each branch stores its own. The
        // lambdas hold a raw window pointer, valid while "shown" owns the window.
        std::function<void()> queryVersion; // the firmware page's version line
        if (window.startsWith(QLatin1String("serial"))) {
            serialRig = std::make_unique<kbtest::SerialHandRig>();
            serialRig->sim.run([](serialsim::SimVarkoHand& d) { d.setSerialNumber("SN-2024-W0000000001"); });
            // mid(6) drops "serial", so "serial10" gives 10 and "serial4" gives 4.
            auto* w = new InterfanceNewWidge(QStringLiteral("2.7.2"), window.mid(6).toInt());
            // Ownership is taken before the first check that can return early, so a failed row
            // still deletes its window.
            shown.reset(w);
            showAndConnect(*w, *serialRig);
            navigation = w->navigation().buttons;
            queryVersion = [w] { w->updatePage()->on_pb_query_version_clicked(); };
            QTRY_VERIFY(w->informationPage()->valueLabels.at(0)->text() != QStringLiteral("--"));
        } else if (window == QLatin1String("keystone")) {
            keystoneHand = std::make_unique<kbtest::SimDeviceThread<serialsim::SimKeystoneHand>>();
            keystoneHand->run([](serialsim::SimKeystoneHand& d) {
                d.setModel("KS20-HAND-000001");
                d.setSerialNumber("SN0123456789AB");
            });
            QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("keystone"), keystoneHand->portPath()}}));
            auto* w = new KeystoneInterfanceWidget(QStringLiteral("2.7.2"));
            shown.reset(w);
            w->portCombo->setCurrentText(keystoneHand->portPath());
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            windowchecks::clickSwitch(w->connectSwitch, true);
            QTRY_COMPARE(w->statusValueLabels.at(0)->text(), QStringLiteral("KS20-HAND-000001"));
            navigation = w->navBar.buttons;
            queryVersion = [w] { w->firmwarePage->onCheckVersion(); };
        } else {
            zlgsim::reset();
            // mid(5) drops "canfd", so "canfd2" gives 2.
            auto* w = new CanFdInterfaceWidget(window.mid(5).toInt(), QStringLiteral("2.7.2"));
            shown.reset(w);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            windowchecks::clickSwitch(w->connectSwitch, true);
            // toInt() yields 0 for text that is not a number, so an unfilled label keeps the wait
            // going. No exact value is expected, as this branch serves three different arguments.
            QTRY_VERIFY(w->statusValueLabels.at(4)->text().toInt() > 0);
            navigation = w->navBar.buttons;
            queryVersion = [w] { w->firmwarePage->on_pb_query_version_clicked(); };
        }
        // Catches a failure inside showAndConnect(), which does not leave this function by itself.
        if (QTest::currentTestFailed())
            return;
        queryVersion();
        // The list is built before the first resize, so its first entry is the size the window
        // opened at.
        for (const QSize size : {shown->size(), QSize(1920, 1080)}) {
            shown->resize(size);
            for (int page = 0; page < navigation.size(); ++page) {
                navigation.at(page)->click();
                // Grabbing straight after the click could catch the new page before its layout has
                // taken the new size.
                windowchecks::settleLayouts();
                // The slash puts these files in a subfolder: page 0 of "canfd2" at full screen in
                // English becomes "pages/canfd2_1920x1080_page0_en.png". Pages are numbered by
                // their button's position, from 0.
                save(shown->grab().toImage(),
                     qPrintable(QStringLiteral("pages/%1_%2x%3_page%4")
                                    .arg(window)
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(page)),
                     english);
            }
        }
    }

    // The sidebar window with its joint dock open; no other window opens it.
    void sidebarConnected()
    {
        QTemporaryDir dir;
        useFolder(dir);
        kbtest::SerialHandRig rig;
        rig.sim.run([](serialsim::SimVarkoHand& d) { d.setSerialNumber("SN-2024-W0000000002"); });
        InterfanceWidget window(nullptr);
        // This window gets a fixed size, while the other tests keep the one the window opens at.
        window.resize(1450, 800);
        showAndConnect(window, rig);
        if (QTest::currentTestFailed())
            return;
        window.operations().buttons.at(0)->click();
        QVERIFY(window.dock()->isVisible());
        // Written straight to the field, without a click; the wait that follows gives the page
        // time to show readings for that joint.
        window.configurationPage()->selectedJoint = 3;
        QTest::qWait(1500);
        save(window.grab().toImage(), "sidebar_main_window", false);
    }

private:
    // The port list and the actions file of a window under test, in `dir`.
    static void useFolder(const QTemporaryDir& dir)
    {
        // Callers run this before they create a rig or write an announcement, so that the port
        // list lands in their own folder. "dir" must outlive the window, because its files vanish
        // with it.
        qputenv("KALDOR_SERIALSIM_PORTS_FILE", dir.filePath(QStringLiteral("ports")).toLocal8Bit());
        TesterAction::instance()->defaultFilePath = dir.filePath("actions.json");
    }
    // Shows a serial window, picks the rig's port and slides the switch on.
    static void showAndConnect(SerialHandWindow& window, kbtest::SerialHandRig& rig)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window fills its port list in its own time, so the rig's port is awaited before it
        // is selected.
        QTRY_VERIFY(window.portSelector()->items().contains(rig.sim.portPath()));
        window.portSelector()->setCurrentText(rig.sim.portPath());
        windowchecks::clickSwitch(window.connectSwitch(), true);
        QVERIFY(window.isConnected());
    }
    static void languages()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("Chinese") << false;
        QTest::newRow("English") << true;
    }
    // Writes below "screenshots" in the working directory, with the format taken from the ".png"
    // suffix. The name may contain folders: the file's whole parent path is created first, and an
    // existing one is fine. A failed check here marks the running test as failed but returns only
    // to the caller.
    static void save(const QImage& image, const char* name, bool english)
    {
        const QString file = QDir::currentPath() + QStringLiteral("/screenshots/") + QString::fromLatin1(name)
            + (english ? QStringLiteral("_en.png") : QStringLiteral(".png"));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(image.save(file));
    }
};

// Supplies a main() that creates the QApplication before any slot runs, which initTestCase()
// relies on when it uses qApp.
QTEST_MAIN(tst_LegacyWindowsScreenshot)
#include "tst_legacywindows_screenshot.moc"
