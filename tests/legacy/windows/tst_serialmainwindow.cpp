// The serial main window's pages: the models and their pages, every status
// row in view at the opening size, every page read in both languages when
// connected to the simulated serial hand, the file dialogs, and the joints'
// degrees.

#include "SerialMainWindowFixture.h"
#include "legacy/pressure/PressureNewWidget.h"
#include "legacy/pressure/PressureVessel.h"
#include "legacy/serial/ota/FirmwareTransfer.h"
#include "legacy/serial/ota/UsbOtaUpdate.h"
#include "legacy/serial/protocol/Crc16.h"
#include "legacy/serial/protocol/LegacyPortList.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/serial/protocol/VarkoProtocol.h"
#include "legacy/windows/ControlPanelWidget.h"
#include "legacy/windows/InformationWidget.h"
#include "legacy/windows/InterfanceNewWidge.h"
#include "legacy/windows/TesterAction.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"
#include "WindowChecks.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace serialmainwindowtest;

class tst_SerialMainWindow : public QObject, SerialMainWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { usePrivatePortsAndActions(); }
    void jointDegrees();
    void modelsAndPages();
    void opensWithEveryStatusRowInView_data();
    void opensWithEveryStatusRowInView();
    void everyPageReads_data();
    void everyPageReads();
    void fileDialogsRead();
};

void tst_SerialMainWindow::jointDegrees()
{
    QCOMPARE(InterfanceNewWidge::jointDegrees(1, 0), -10.0);
    QCOMPARE(InterfanceNewWidge::jointDegrees(1, 4096), 50.0);
    QCOMPARE(InterfanceNewWidge::jointDegrees(2, 2048), -50.0);
    QCOMPARE(InterfanceNewWidge::jointDegrees(10, 1024), 22.5);
    QCOMPARE(InterfanceNewWidge::jointDegrees(11, 1024), 0.0);
    QCOMPARE(InterfanceNewWidge::jointDegrees(0, 1024), 0.0);
}

void tst_SerialMainWindow::modelsAndPages()
{
    kbtest::RecordingDialogs dialogs;
    for (int model : {0, -3}) {
        InterfanceNewWidge w(QStringLiteral("2.7.2"), model);
        QCOMPARE(w.model(), 10);
        QCOMPARE(w.controlPanel()->jointSliders.size(), 10);
    }
    InterfanceNewWidge four(QStringLiteral("2.7.2"), 4);
    QCOMPARE(four.controlPanel()->jointSliders.size(), 4);
    QCOMPARE(four.informationPage()->jointSpinBox->maximum(), 4);
    QCOMPARE(four.statusValues().size(), 7);
    four.show();
    QVERIFY(QTest::qWaitForWindowExposed(&four));
    for (int page : {1, 2, 3, 0}) {
        four.navigation().buttons.at(page)->click();
        QCOMPARE(four.currentPageIndex(), page);
        QCOMPARE(four.leftPanelWidget()->isVisible(), page == 0 || page == 3);
        QVERIFY(four.navigation().buttons.at(page)->isChecked());
    }
}

void tst_SerialMainWindow::opensWithEveryStatusRowInView_data()
{
    windowchecks::languageAndFaceRows();
}

// At its opening size the status group holds the operation buttons and,
// below them, every status row and the serial number block, none covering
// another, and no caption of the opening page is cut; the stated minimum
// stays as it is.
void tst_SerialMainWindow::opensWithEveryStatusRowInView()
{
    QFETCH(bool, english);
    QFETCH(QStringList, faces);
    const windowchecks::LanguageAndFaces setting(english, faces);
    if (!setting.available())
        QSKIP(qPrintable(setting.missing()));
    kbtest::RecordingDialogs dialogs;
    InterfanceNewWidge w(QStringLiteral("2.7.2"), 10);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.width() >= 1200 && w.height() >= 820);
    QCOMPARE(w.minimumSize(), QSize(1200, 820));
    const auto top = [&](QWidget* x) { return x->mapTo(&w, QPoint(0, 0)).y(); };
    const auto bottom = [&](QWidget* x) { return top(x) + x->height(); };
    QWidget* box = w.statusValues().first()->parentWidget()->parentWidget();
    int reached = 0;
    for (QPushButton* b : w.operations().buttons)
        reached = std::max(reached, bottom(b));
    for (QLabel* value : w.statusValues()) {
        QWidget* row = value->parentWidget();
        QVERIFY2(top(row) >= reached, qPrintable(value->text()));
        reached = bottom(row);
    }
    QVERIFY(reached <= bottom(box));
    QVERIFY(bottom(box) <= w.height());
    // The longer English texts wrap rather than being cut.
    QCOMPARE(windowchecks::cutLabels(w.navigation().widget), QStringList());
    QCOMPARE(windowchecks::cutLabels(w.leftPanelWidget()), QStringList());
    QCOMPARE(windowchecks::cutLabels(w.informationPage()), QStringList());
}

void tst_SerialMainWindow::everyPageReads_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("faces");
    QTest::addColumn<int>("model");
    for (int model : {10, 4}) {
        const QByteArray joints = QByteArray::number(model) + " joints, ";
        windowchecks::addLanguageAndFaceRows(joints, {}, model);
    }
}

// Connected to the hand, every page (with the firmware page's version line)
// reads at the opening size and at full screen: in English nothing is left
// in Chinese, and in either language nothing is cut.
void tst_SerialMainWindow::everyPageReads()
{
    QFETCH(bool, english);
    QFETCH(QStringList, faces);
    QFETCH(int, model);
    const windowchecks::LanguageAndFaces setting(english, faces);
    if (!setting.available())
        QSKIP(qPrintable(setting.missing()));
    Rig rig(model, "SN-2024-W0000000001");
    rig.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.w.get()));
    QVERIFY(rig.connect());
    QTRY_VERIFY_WITH_TIMEOUT(rig.w->informationPage()->valueLabels.at(0)->text() != QStringLiteral("--"), kTimeout);
    const auto queryVersion = [&rig](int page) {
        if (page == 3)
            rig.page()->on_pb_query_version_clicked();
    };
    const QSize opening = rig.w->size();
    windowchecks::checkEveryPageReads(rig.w.get(), rig.w->navigation().buttons, english, queryVersion);
    if (QTest::currentTestFailed())
        return;
    windowchecks::checkStatusCaptionAtEachSize(rig.w.get(), rig.w->statusText(),
                                               QCoreApplication::translate("SerialHandWindow", "连接状态:"), opening);
    if (QTest::currentTestFailed())
        return;
    if (english)
        for (const QString& line : rig.dialogs.messageLines())
            QVERIFY2(!windowchecks::isChinese(line), qPrintable(line));
}

// The file dialogs of the action panel and of the update page.
void tst_SerialMainWindow::fileDialogsRead()
{
    kbtest::RecordingDialogs dialogs;
    InterfanceNewWidge w(QStringLiteral("2.7.2"), 10);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    windowchecks::checkFileDialogCaptionsRead(w.controlPanel());
    windowchecks::checkFileDialogCaptionsRead(w.updatePage());
}

QTEST_MAIN(tst_SerialMainWindow)
#include "tst_serialmainwindow.moc"
