// The engineering main window end to end on the simulated hand: its page and
// backends, the vendor probe, the poll stack it feeds, page switching, the
// firmware pause, failed polls and teardown while a call is under way.
#include "app/AppContext.h"
#include "backends/engineering/CorvMainWindow.h"
#include "backends/engineering/MainPageBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/tests/DebugBackend.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"
#include "poll/PollManager.h"
#include "poll/PrivateMainPollWorker.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(KaldorBenchPlugin)

using namespace corvane::hmi;
namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

int callCount(const char* op)
{
    int n = 0;
    for (const sim::JournalEntry& e : sim::journal())
        n += e.operation == op ? 1 : 0;
    return n;
}

QStringList callTexts(const char* op)
{
    QStringList out;
    for (const sim::JournalEntry& e : sim::journal())
        if (e.operation == op)
            out << QString::fromStdString(e.text);
    return out;
}

sim::Fault fault(sim::FaultKind kind, const char* op, int count, int latencyMs = 0)
{
    sim::Fault f;
    f.kind = kind;
    f.operation = op;
    f.count = count;
    f.latencyMs = latencyMs;
    return f;
}

QQuickWindow* pageWindow(CorvMainWindow& window)
{
    const QList<QObject*> roots = window.engine()->rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.last());
}

// Delegates of a Repeater are found through the visual item tree only.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

int countItems(QQuickItem* item, const QString& name)
{
    if (!item)
        return 0;
    int n = item->objectName() == name ? 1 : 0;
    for (QQuickItem* child : item->childItems())
        n += countItems(child, name);
    return n;
}

} // namespace

class TstCorvMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsPageAndReadsBackendsBack();
    void connectProbesThenPolls();
    void probeRetriesUntilTheHandAnswers();
    void handThatNeverAnswersIsDisconnected();
    void failedPollsEndTheConnection();
    void pagesSwitchTheirOwnPolling();
    void firmwareUpdatePausesPolling();
    void connectFailureIsShown();
    void disconnectDuringASlowPoll();
    void destroyedDuringASlowPoll();
    void englishTexts();

private:
    void connectHand();
    std::unique_ptr<CorvMainWindow> window_;
    ConnectionBackend* connection_ = nullptr;
};

void TstCorvMainWindow::init()
{
    sim::reset();
    window_ = std::make_unique<CorvMainWindow>(0, nullptr, nullptr);
    window_->setVendorProbeIntervals(20, 40);
    connection_ = AppContext::instance() ? AppContext::instance()->connectionBackend() : nullptr;
    QVERIFY(connection_);
}

void TstCorvMainWindow::cleanup()
{
    window_.reset();
    connection_ = nullptr;
}

void TstCorvMainWindow::connectHand()
{
    emit connection_->sliderConnectionChangedByUser(true);
    QVERIFY(connection_->hand());
    QTRY_VERIFY(connection_->connected());
}

void TstCorvMainWindow::loadsPageAndReadsBackendsBack()
{
    QQuickWindow* page = pageWindow(*window_);
    QVERIFY(page);
    QVERIFY(window_->mainPageBackend());
    QVERIFY(window_->calibrationBackend());
    QVERIFY(window_->debugBackend());
    QCOMPARE(connection_->corvMode(), 1);
    QVERIFY(window_->pollManager());
    QCOMPARE(window_->pollManager()->jointPositions.size(), std::size_t(10));
    QCOMPARE(CorvMainWindow::instance(), window_.get());
    // All three pages exist at once, each with its connection panel.
    QCOMPARE(countItems(page->contentItem(), QStringLiteral("productCombo")), 3);

    QSignalSpy closed(window_.get(), &CorvMainWindow::windowClosed);
    window_->show();
    QVERIFY(page->isVisible());
    page->close();
    QCOMPARE(closed.count(), 1);
}

void TstCorvMainWindow::connectProbesThenPolls()
{
    emit connection_->sliderConnectionChangedByUser(true);
    // Until the hand has answered the vendor query the bar does not show it
    // connected and nothing polls.
    QVERIFY(!connection_->connected());
    QCOMPARE(callTexts("SetReceiveTimeout"), QStringList{"SetReceiveTimeout(ms=150)"});
    QCOMPARE(callTexts("SetSendTimeout"), QStringList{"SetSendTimeout(ms=100)"});
    QTRY_VERIFY(connection_->connected());
    QCOMPARE(callCount("GetVendorInfo"), 1);
    QVERIFY(AppContext::instance()->connected());

    // The main page shows live rows from the poll, one per joint.
    MainPageBackend* mainPage = window_->mainPageBackend();
    QTRY_COMPARE(mainPage->jointRows().size(), 10);
    auto* list = pageWindow(*window_)->findChild<QQuickItem*>("jointList");
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 10);
    QVERIFY(window_->pollManager()->isPollTimerActive());
    QVERIFY(callCount("GetAllAxisPos") >= 1);
}

void TstCorvMainWindow::probeRetriesUntilTheHandAnswers()
{
    sim::HandScript script;
    script.vendorEmptyTries = 2;
    sim::setNextHandScript(script);
    emit connection_->sliderConnectionChangedByUser(true);
    QTRY_VERIFY(connection_->connected());
    QCOMPARE(callCount("GetVendorInfo"), 3);
    QCOMPARE(window_->vendorRetryCount(), 0u);
}

void TstCorvMainWindow::handThatNeverAnswersIsDisconnected()
{
    sim::HandScript script;
    script.vendorEmptyTries = 1000;
    sim::setNextHandScript(script);
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    emit connection_->sliderConnectionChangedByUser(true);
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, 5000);
    QCOMPARE(warnings.first().at(1).toString(), QStringLiteral("设备无响应，已断开连接"));
    QCOMPARE(callCount("GetVendorInfo"), 10);
    QVERIFY(!connection_->connected());
    QVERIFY(!AppContext::instance()->connected());
    QCOMPARE(window_->vendorRetryCount(), 0u);
    QCOMPARE(callCount("GetAllAxisPos"), 0);
}

void TstCorvMainWindow::failedPollsEndTheConnection()
{
    connectHand();
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Throw, "GetAllAxisPos", -1));
    QTRY_VERIFY_WITH_TIMEOUT(!connection_->connected(), 5000);
    QVERIFY(!AppContext::instance()->connected());
    QVERIFY(!window_->pollManager()->isPollTimerActive());
    // Nothing polls the hand any more.
    const int polls = callCount("GetAllAxisPos");
    QMetaObject::invokeMethod(window_->pollManager()->pollWorker(), [] {}, Qt::BlockingQueuedConnection);
    QCOMPARE(callCount("GetAllAxisPos"), polls);
}

void TstCorvMainWindow::pagesSwitchTheirOwnPolling()
{
    connectHand();
    window_->setCurrentPageIndex(1);
    emit window_->pageNavigated(1);
    QVERIFY(window_->calibrationBackend()->pollingActive());
    QVERIFY(!window_->pollManager()->isPollTimerActive());
    QTRY_VERIFY(!window_->calibrationBackend()->actualPositions().isEmpty());

    window_->setCurrentPageIndex(2);
    emit window_->pageNavigated(2);
    QVERIFY(!window_->calibrationBackend()->pollingActive());
    QVERIFY(window_->debugBackend()->pollingActive());
    QCOMPARE(window_->debugBackend()->currentValues().size(), 10);

    auto* stack = pageWindow(*window_)->findChild<QQuickItem*>("pageStack");
    QVERIFY(stack);
    QCOMPARE(stack->property("currentIndex").toInt(), 2);

    window_->setCurrentPageIndex(0);
    emit window_->pageNavigated(0);
    QVERIFY(!window_->debugBackend()->pollingActive());
    QVERIFY(window_->pollManager()->isPollTimerActive());
    QVERIFY(connection_->connected());
}

void TstCorvMainWindow::firmwareUpdatePausesPolling()
{
    connectHand();
    QTRY_VERIFY(callCount("GetAllAxisPos") >= 1);
    emit window_->debugBackend()->pausePollingForOta();
    QVERIFY(!window_->pollManager()->isPollTimerActive());
    const int polls = callCount("GetAllAxisPos");
    emit window_->pollManager()->requestPoll();
    QMetaObject::invokeMethod(window_->pollManager()->pollWorker(), [] {}, Qt::BlockingQueuedConnection);
    QCOMPARE(callCount("GetAllAxisPos"), polls);

    emit window_->debugBackend()->resumePollingAfterOta();
    QVERIFY(window_->pollManager()->isPollTimerActive());
    QTRY_VERIFY(callCount("GetAllAxisPos") > polls);
}

void TstCorvMainWindow::connectFailureIsShown()
{
    sim::Fault refuse = fault(sim::FaultKind::Empty, "KaldorM1::createHandByZlgcan", 1);
    sim::addLibraryFault(refuse);
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    emit connection_->sliderConnectionChangedByUser(true);
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().at(0).toString(), QStringLiteral("连接失败"));
    QVERIFY(!warnings.first().at(1).toString().isEmpty());
}

void TstCorvMainWindow::disconnectDuringASlowPoll()
{
    connectHand();
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Latency, "GetAllAxisCurrent", 1, 400));
    const int before = callCount("GetAllAxisCurrent");
    QTRY_COMPARE(callCount("GetAllAxisCurrent"), before + 1);
    // The link closes (and the hand is deleted) only once the worker is out.
    emit connection_->sliderConnectionChangedByUser(false);
    QVERIFY(!connection_->hand());
    QVERIFY(!window_->pollManager()->isPollTimerActive());
}

void TstCorvMainWindow::destroyedDuringASlowPoll()
{
    connectHand();
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Latency, "GetAllAxisCurrent", 1, 400));
    const int before = callCount("GetAllAxisCurrent");
    QTRY_COMPARE(callCount("GetAllAxisCurrent"), before + 1);
    window_.reset();
    QCOMPARE(CorvMainWindow::instance(), nullptr);
    QCOMPARE(callCount("Close"), 1);
}

void TstCorvMainWindow::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
    QCoreApplication::installTranslator(&english);
    window_->engine()->retranslate();

    QQuickItem* nav = findItem(pageWindow(*window_)->contentItem(), QStringLiteral("navButton1"));
    QVERIFY(nav);
    QCOMPARE(nav->property("text").toString(), QStringLiteral("Calibration"));
    sim::HandScript script;
    script.vendorEmptyTries = 1000;
    sim::setNextHandScript(script);
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    emit connection_->sliderConnectionChangedByUser(true);
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, 5000);
    QCOMPARE(warnings.first().at(1).toString(),
             QStringLiteral("The device does not respond and has been disconnected."));
    QCoreApplication::removeTranslator(&english);
}

QTEST_MAIN(TstCorvMainWindow)
#include "tst_corvmainwindow.moc"
