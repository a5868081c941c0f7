// SingleMotorControlBackend: readouts and commands, the captured log, the
// aging run with its report, the temperature watches, the speed tests with
// their report, the self check and the gesture check. The tests' waits and
// time of day run on a clock of the test's own.

#include "app/AppPaths.h"
#include "app/xlsx/XlsxDocument.h"
#include "backends/control/ActionConfigService.h"
#include "backends/tests/DebugBackend.h"
#include "backends/tests/SingleMotorControlBackend.h"
#include "backends/tests/TableWidgetsBackend.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTranslator>

#include <condition_variable>
#include <csignal>
#include <functional>
#include <iostream>
#include <mutex>

#include <sys/resource.h>

using namespace corvane::hmi;

// Pool tasks emit send_all_pos_signal with a uint16_t vector, and a queued delivery copies its
// arguments through the meta-type system. The int8_t vector is a test data column in
// watchStopVerdicts_data.
Q_DECLARE_METATYPE(std::vector<uint16_t>)
Q_DECLARE_METATYPE(std::vector<int8_t>)

namespace {

// Virtual time. Automatic: a wait adds its length (plus a one-off extra at
// the first wait) and returns at once. Manual: a wait blocks until advance()
// has moved the time past its end, until manual mode is switched off, or
// until the backend cancels it (a stop, or the backend's end).
class FakeClock : public SingleMotorClock {
public:
    // This start time is written out in the expected log stamps and report names further down, so
    // a change here has to be made there too.
    explicit FakeClock(QDateTime base = QDateTime(QDate(2026, 3, 14), QTime(10, 20, 30)))
        : base_(std::move(base))
    {
    }

    QDateTime now() override
    {
        std::lock_guard l(m_);
        return base_.addMSecs(t_);
    }
    // The length is recorded before the mode is looked at, so sleeps() lists each wait that was
    // asked for, including one that is cancelled later. Automatic waits ignore the cancel test and
    // do not count in waiting().
    void sleepMs(qint64 ms, const std::function<bool()>& cancelled) override
    {
        std::unique_lock l(m_);
        sleeps_.push_back(ms);
        if (!manual_) {
            // The extra is used up by one wait: 20 waits of 700 ms with an extra of 100 give 14100
            // ms in total, not 16000.
            t_ += ms + extra_;
            extra_ = 0;
            return;
        }
        // The end is fixed on entry, so several advance() calls add up towards it and time moved
        // before the wait does not count.
        const qint64 until = t_ + ms;
        ++waiting_;
        // The condition is looked at again only after a notify, so a cancel needs a wake() to be
        // noticed. cancelled() runs with m_ held: it must not call back into this clock, whose
        // mutex is not recursive.
        cv_.wait(l, [&] { return t_ >= until || !manual_ || cancelled(); });
        --waiting_;
    }
    // Taking the lock first closes a gap: a task that has just found its condition false, but does
    // not sleep yet, still holds m_ and so cannot miss the notify. The caller must set its cancel
    // state before it calls this.
    void wake() override
    {
        std::lock_guard l(m_);
        cv_.notify_all();
    }

    // Switching manual mode off releases the blocked waits without moving the time, so a wait
    // ended this way adds nothing to now(). Later waits are automatic again.
    void setManual(bool on)
    {
        std::lock_guard l(m_);
        manual_ = on;
        cv_.notify_all();
    }
    // One call can end several waits, since each blocked task compares the shared time with an end
    // of its own.
    void advance(qint64 ms)
    {
        std::lock_guard l(m_);
        t_ += ms;
        cv_.notify_all();
    }
    // Only an automatic wait uses the extra up. In manual mode it stays pending until manual mode
    // is off and the next wait begins.
    void setExtra(qint64 ms)
    {
        std::lock_guard l(m_);
        extra_ = ms;
    }
    // The count rises under the same lock that the wait gives up. A test that reads 1 therefore
    // knows that the task has fixed its end, and that a following advance() counts in full.
    int waiting()
    {
        std::lock_guard l(m_);
        return waiting_;
    }
    // Returns a copy taken under the lock, because tasks may append while the test compares. A
    // wait still in progress is already in it.
    std::vector<qint64> sleeps()
    {
        std::lock_guard l(m_);
        return sleeps_;
    }
    void clearSleeps()
    {
        std::lock_guard l(m_);
        sleeps_.clear();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    QDateTime base_;
    // Virtual milliseconds since base_. Only automatic waits and advance() move it.
    qint64 t_ = 0;
    qint64 extra_ = 0;
    bool manual_ = false;
    int waiting_ = 0;
    std::vector<qint64> sleeps_;
};

// Collects the backend's requests on the test's thread, as the debug model
// receives them (queued when a pool task emits).
struct Requests : QObject {
    QList<std::vector<uint16_t>> allPos;
    QList<QPair<int, int>> actual;
    QList<QPair<int, int>> percentage;
    QList<bool> temperatureFlags;
    QList<bool> agingResults;
    // The verdict and the test it belongs to: flag 0 is testSpeed1(), the fingers, and flag 1 is
    // testSpeed2(), the thumb.
    QList<QPair<bool, int>> timeFlags;
    QList<int> flashes;

    // Each connection names this object as receiver, which brings a pool task's signal to the
    // test's thread and ends the connection with the object. The lists therefore grow from tasks
    // only while events run (QTRY_ macros, processEvents()), but at once when the test's own call
    // emits.
    explicit Requests(SingleMotorControlBackend* b)
    {
        connect(b, &SingleMotorControlBackend::send_all_pos_signal, this,
                [this](std::vector<uint16_t> p) { allPos.append(p); });
        connect(b, &SingleMotorControlBackend::setActualPosSignal, this,
                [this](uint8_t id, uint16_t p) { actual.append({id, p}); });
        connect(b, &SingleMotorControlBackend::setPercentagePosSignal, this,
                [this](uint8_t id, uint16_t p) { percentage.append({id, p}); });
        connect(b, &SingleMotorControlBackend::setTemperatureFlag, this,
                [this](bool hot) { temperatureFlags.append(hot); });
        connect(b, &SingleMotorControlBackend::Aging_test_results, this,
                [this](bool ok) { agingResults.append(ok); });
        connect(b, &SingleMotorControlBackend::sendTestTimeFlag, this,
                [this](bool ok, int flag) { timeFlags.append({ok, flag}); });
        connect(b, &SingleMotorControlBackend::flashNodeSignal, this, [this](int id) { flashes.append(id); });
    }
};

// Joint j gets base + j, so base 100 gives 101, 102 and so on. A sent pose thus shows which action
// it came from: its first value minus one is the base.
QJsonObject action(const QString& name, int joints, int base)
{
    QJsonObject o{{"name", name}};
    for (int j = 1; j <= joints; ++j)
        o.insert(QStringLiteral("pos_axis_%1").arg(j), base + j);
    return o;
}

// The pose the backend should send for action() with the same arguments. Keep the two formulas
// alike.
std::vector<uint16_t> positionsOf(int joints, int base)
{
    std::vector<uint16_t> p;
    for (int j = 1; j <= joints; ++j)
        p.push_back(uint16_t(base + j));
    return p;
}

// Sorted by name so that lists compare directly. A folder that does not exist gives an empty list,
// which lets tests check that no report was written.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QVariantList ints(std::initializer_list<int> values)
{
    QVariantList out;
    for (int v : values)
        out << v;
    return out;
}

} // namespace

class TstSingleMotorBackend : public QObject {
    Q_OBJECT

    std::unique_ptr<QObject> storeOwner_;
    std::unique_ptr<QTemporaryDir> dir_;
    // Shared with the backend, whose tasks wait on it. The fixture's own reference keeps it alive
    // for drain(), which uses it after the backend is gone.
    std::shared_ptr<FakeClock> clock_;
    std::unique_ptr<SingleMotorControlBackend> b_;
    // The connection's hand link as the debug model hands its session over.
    HandLink link_;

    // Calling this with false and then true plays a hand that was lost and came back. Tasks
    // started before the loss must treat that as a loss although a hand is ready again.
    void setHandReady(bool ready)
    {
        link_.setReady(ready);
        b_->setHandSession(ready ? link_.session() : HandSession::ended());
    }

    QString agingFolder() const { return exportDir() + QStringLiteral("/aging_test"); }
    QString speedFolder() const { return exportDir() + QStringLiteral("/joint_speed"); }

    // A QVERIFY that fails here returns from this helper only; the calling test goes on and fails
    // later on its missing actions.
    void loadActions(const QJsonArray& actions)
    {
        const QString path = dir_->filePath(QStringLiteral("actions.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(actions).toJson());
        // Closed before the store reads the path, so that buffered bytes are in the file.
        f.close();
        QVERIFY(ActionConfigService::instance()->loadFromFile(path));
    }

    // A backend with a hand, the test clock and readouts of `temps`.
    void makeReady(std::vector<int8_t> temps = {30, 31, 32})
    {
        b_->setClockForTests(clock_);
        setHandReady(true);
        // The third value is the error word. It has to be 0 here, because an aging run that finds
        // it set ends as failed before its first step.
        b_->updateMotorData({100, 0, 0, 0}, {}, std::move(temps));
    }

    // Lets every task end: the backend's destructor wakes and waits for its
    // own tasks, and none runs on the global pool.
    void drain()
    {
        // The backend goes first, while a manual clock still blocks its tasks. Its destructor has
        // to release them itself; switching the clock to automatic beforehand would hide a task
        // that it forgot to wake.
        b_.reset();
        clock_->setManual(false);
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        // Delivers what tasks queued before they ended, so that no event of this test runs in the
        // next one.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<std::vector<uint16_t>>();
        // Tests compare the complete file list of these folders, so reports left by an earlier run
        // would break them. removeRecursively() also succeeds when the folder is not there.
        QVERIFY(QDir(agingFolder()).removeRecursively());
        QVERIFY(QDir(speedFolder()).removeRecursively());
    }

    // The action store exists before the backend is made, and cleanup() takes them down in the
    // reverse order. With a new store for each test, a backend starts with "None" as its only
    // action.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        storeOwner_ = std::make_unique<QObject>();
        ActionConfigService::ensureInstance(storeOwner_.get());
        clock_ = std::make_shared<FakeClock>();
        b_ = std::make_unique<SingleMotorControlBackend>();
    }

    void cleanup()
    {
        drain();
        storeOwner_.reset();
        QDir(agingFolder()).removeRecursively();
        QDir(speedFolder()).removeRecursively();
    }

    void startValuesAndReadouts()
    {
        QCOMPARE(b_->currentText(), QStringLiteral("N/A"));
        QCOMPARE(b_->temperatures(), QVariantList(10, 0));
        QCOMPARE(b_->gesturePositions(), QVariantList(10, 0));
        QVERIFY(b_->positionText().isEmpty() && b_->velocityText().isEmpty() && b_->loadText().isEmpty());
        QCOMPARE(b_->visibleAxisCount(), 10);
        QCOMPARE(b_->actionList(), QStringList{"None"}); // store empty
        QCOMPARE(b_->tempTimerText(), QStringLiteral("30"));
        QCOMPARE(b_->timerIntervalText(), QStringLiteral("60"));

        QSignalSpy data(b_.get(), &SingleMotorControlBackend::dataChanged);
        QSignalSpy temps(b_.get(), &SingleMotorControlBackend::temperaturesChanged);
        // The first vector is position, velocity, error word and load, in this order. The
        // temperatures are signed, so -5 has to show as -5.
        b_->updateMotorData({1200, 35, 0, 17}, {1, 2}, {30, 31, -5});
        QCOMPARE(b_->positionText(), QStringLiteral("1200"));
        QCOMPARE(b_->velocityText(), QStringLiteral("35"));
        QCOMPARE(b_->errorCode(), 0);
        QCOMPARE(b_->loadText(), QStringLiteral("17"));
        QCOMPARE(b_->temperatures(), ints({30, 31, -5, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(data.count(), 1);
        QCOMPARE(temps.count(), 1);

        // Short vectors count as 0; only ten temperatures are shown, all are kept.
        b_->updateMotorData({-7}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        QCOMPARE(b_->velocityText(), QStringLiteral("0"));
        QCOMPARE(b_->positionText(), QStringLiteral("-7"));
        QCOMPARE(b_->temperatures().size(), 10);
        QCOMPARE(b_->jointTemperatures().size(), std::size_t(12));
        QCOMPARE(b_->lastErrorCode(), 0);
        // 0x40 sits in the third place, the error word. The plain lists around it are empty on
        // purpose: missing readings do not hinder the error code.
        b_->updateMotorData({0, 0, 0x40, 0}, {}, {});
        QCOMPARE(b_->lastErrorCode(), 0x40);
        QCOMPARE(b_->errorCode(), 0x40);

        // Current of the active joint; a change only signals when the text changes.
        data.clear();
        // Currents arrive in hundredths of an ampere: -1234 shows as "-12.34 A". Only the active
        // joint's entry counts, so the second call, which drops the other joints but keeps -1234,
        // signals nothing.
        b_->updateCurrentValues({-1234, 250, 7});
        QCOMPARE(b_->currentText(), QStringLiteral("-12.34 A"));
        QCOMPARE(data.count(), 1);
        b_->updateCurrentValues({-1234});
        QCOMPARE(data.count(), 1);
        // With no entry for the active joint the text goes back to "N/A" and does not keep the
        // last reading.
        b_->updateCurrentValues({});
        QCOMPARE(b_->currentText(), QStringLiteral("N/A"));
    }

    void commandsFollowTheActiveJoint()
    {
        Requests req(b_.get());
        QSignalSpy actualChanged(b_.get(), &SingleMotorControlBackend::actualPositionChanged);
        // Choosing joint 4 does not make it active yet: activeJoint() is still 1 below, and the
        // first position sent with a hand goes to joint 1.
        b_->setCurrentJoint(4);
        b_->setActualPosFromUi(500); // no hand: the property only
        QCOMPARE(b_->actualPosition(), 500);
        QCOMPARE(actualChanged.count(), 1);
        b_->flashNode();
        QCOMPARE(b_->activeJoint(), 1);
        QVERIFY(req.actual.isEmpty() && req.flashes.isEmpty());

        setHandReady(true);
        b_->setActualPosFromUi(500); // same value: signalled all the same
        QCOMPARE(actualChanged.count(), 2);
        QCOMPARE(req.actual, (QList<QPair<int, int>>{{1, 500}})); // joint 1 until a refresh

        b_->updateCurrentValues({100, 200, 300});
        // With currents at hand the new choice acts at once: the flash goes to joint 3 and the
        // text shows the third reading, 300 hundredths, as "3.00 A".
        b_->setCurrentJoint(3);
        b_->flashNode();
        QCOMPARE(req.flashes, QList<int>{3});
        QCOMPARE(b_->currentText(), QStringLiteral("3.00 A"));
        b_->setPercentagePosFromUi(70000);
        QCOMPARE(b_->percentagePosition(), 70000);
        // The property keeps the 70000 it was given, but the signal carries 16 bits: 70000 - 65536
        // = 4464.
        QCOMPARE(req.percentage, (QList<QPair<int, int>>{{3, 4464}}));

        QSignalSpy initial(b_.get(), &SingleMotorControlBackend::send_initial_position_signal);
        setHandReady(false);
        b_->goToInitialPos(); // the debug model handles the missing hand
        QCOMPARE(initial.count(), 1);
    }

    void captureStampsEachTickAndClears()
    {
        // The log's stamps come from the backend's clock, so the test clock has to be in place
        // before the first line is captured.
        b_->setClockForTests(clock_);
        QSignalSpy logChanged(b_.get(), &SingleMotorControlBackend::agingLogChanged);
        std::cout << "first line\n";
        std::cout << "第二行\n";
        QTRY_VERIFY(!b_->agingLog().isEmpty());
        // Both lines were written before events ran, so one tick collects them and only the first
        // carries a stamp. The captured text is passed on as UTF-8, unbroken.
        QCOMPARE(b_->agingLog(), QStringLiteral("[2026-03-14 10:20:30] first line\n第二行\n"));
        std::cout << "later\n";
        // The blank line comes from joining: the first part ends with its own newline, and another
        // one goes between the parts.
        QTRY_COMPARE(b_->agingLog(),
                     QStringLiteral("[2026-03-14 10:20:30] first line\n第二行\n\n[2026-03-14 10:20:30] later\n"));
        const int changes = logChanged.count();
        b_->agingClearLog();
        QVERIFY(b_->agingLog().isEmpty());
        QCOMPARE(logChanged.count(), changes + 1);
        b_->agingClearLog();
        // Clearing a log that is already empty signals nothing.
        QCOMPARE(logChanged.count(), changes + 1);
    }

    // Lines written at once from many pool threads arrive whole, each once.
    void captureFromSeveralPoolThreads()
    {
        constexpr int kThreads = 8;
        constexpr int kLines = 200;
        for (int t = 0; t < kThreads; ++t) {
            QThreadPool::globalInstance()->start([t] {
                for (int i = 0; i < kLines; ++i)
                    stdout_capture::writeLine(QStringLiteral("线程%1-行%2-%3").arg(t).arg(i).arg(QString(40, 'x')).toStdString());
            });
        }
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        // The stamp is optional because only the first line of each tick has one. The anchors and
        // the fixed run of 40 x reject a line that was cut or mixed with another.
        const QRegularExpression whole(QStringLiteral("^(\\[[-0-9 :]+\\] )?线程(\\d+)-行(\\d+)-x{40}$"));
        QSet<QString> seen;
        // Each line holds this word once, so 1600 hits mean that all 8 × 200 lines are in.
        QTRY_VERIFY_WITH_TIMEOUT(b_->agingLog().count(QStringLiteral("线程")) == kThreads * kLines, 10000);
        for (const QString& line : b_->agingLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const auto m = whole.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            seen.insert(m.captured(2) + '-' + m.captured(3));
        }
        // The set swallows repeats. 1600 different thread and line pairs among 1600 lines
        // therefore mean that none is missing and none came twice.
        QCOMPARE(seen.size(), kThreads * kLines);
    }

    void twoBackendsDestroyedInEitherOrder_data()
    {
        QTest::addColumn<bool>("olderFirst");
        QTest::newRow("older first") << true;
        QTest::newRow("newer first") << false;
    }

    void twoBackendsDestroyedInEitherOrder()
    {
        QFETCH(bool, olderFirst);
        // The fixture's backend redirects std::cout as well. It has to go first, or the buffer
        // remembered next would be its capture and not the original one.
        b_.reset();
        std::streambuf* const original = std::cout.rdbuf();
        auto older = std::make_unique<SingleMotorControlBackend>();
        auto newer = std::make_unique<SingleMotorControlBackend>();
        SingleMotorControlBackend* survivor = olderFirst ? newer.get() : older.get();
        (olderFirst ? older : newer).reset();
        // Whichever backend goes first, the capture stays in place for the other. The original
        // buffer returns only with the last one, as the end of this test checks.
        QVERIFY(std::cout.rdbuf() != original);
        stdout_capture::writeLine("to the survivor");
        QTRY_VERIFY(survivor->agingLog().contains(QStringLiteral("to the survivor")));
        // One of the two pointers is already empty, and resetting it again does nothing. This way
        // the same lines serve both orders.
        older.reset();
        newer.reset();
        QVERIFY(std::cout.rdbuf() == original);
        b_ = std::make_unique<SingleMotorControlBackend>();
    }

    void saveLog()
    {
        QSignalSpy info(b_.get(), &SingleMotorControlBackend::infoRequested);
        QSignalSpy warning(b_.get(), &SingleMotorControlBackend::warningRequested);
        QSignalSpy ask(b_.get(), &SingleMotorControlBackend::agingSaveLogFileRequested);
        b_->agingSaveLog();
        QCOMPARE(ask.count(), 1);
        std::cout << "温度 line\n";
        QTRY_VERIFY(!b_->agingLog().isEmpty());

        const QString path = dir_->filePath(QStringLiteral("log.txt"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the log that replaces it, so a save that only wrote over the beginning would
        // leave a tail and fail the comparison below.
        old.write("an older, longer content that must go");
        old.close();
        b_->onAgingSaveLogFileSelected(path);
        QCOMPARE(info.count(), 1);
        QCOMPARE(info.at(0).at(0).toString(), QStringLiteral("提示"));
        QCOMPARE(info.at(0).at(1).toString(), QStringLiteral("日志保存成功"));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), b_->agingLog());

        // An empty path means that no file was chosen: neither message appears, and the sum stays
        // at the one success from before.
        b_->onAgingSaveLogFileSelected(QString());
        QCOMPARE(info.count() + warning.count(), 1);

        // A folder that does not exist, and a folder in place of the file.
        for (const QString& bad : {dir_->filePath(QStringLiteral("missing/log.txt")), dir_->path()}) {
            b_->onAgingSaveLogFileSelected(bad);
            QCOMPARE(info.count(), 1);
            QCOMPARE(warning.last().at(0).toString(), QStringLiteral("警告"));
            QCOMPARE(warning.last().at(1).toString(), QStringLiteral("无法打开文件进行保存"));
        }
        QCOMPARE(warning.count(), 2);

        // A write that fails half-way (the file size limit) is no saved log,
        // and the older file stays as it was.
        std::cout << std::string(8000, 'y') << "\n";
        // The log has to be longer than the 4096 bytes allowed below, or the save would simply
        // succeed.
        QTRY_VERIFY(b_->agingLog().size() > 8000);
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        struct rlimit oldLimit {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
        // Exceeding the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored, the write fails with an error that the backend can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = oldLimit;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        b_->onAgingSaveLogFileSelected(path);
        // Limit and handler are put back before any check of the result: a failing QCOMPARE leaves
        // the function, and the limit holds for every file this process writes, the later reports
        // included.
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(info.count(), 1);
        QCOMPARE(warning.count(), 3);
        QCOMPARE(warning.last().at(1).toString(), QStringLiteral("无法打开文件进行保存"));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
    }

    // ---- aging ----

    void agingSequences_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QVariantList>("intervals");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QList<int>>("bases");   // action bases sent, in order
        QTest::addColumn<QList<qint64>>("waits"); // every wait of the task, in order
        QTest::addColumn<QStringList>("intervalCells");

        // Intervals belong to the place among the chosen actions, not to the slot: with "None"
        // skipped, B is second and waits 400, not the 500 of its own slot. Each step is its
        // interval plus 200 ms, and the report still lists all four intervals as typed.
        QTest::newRow("A B three times") << QStringList{"A", "None", "B", "None"} << ints({300, 400, 500, 600}) << 3
                                         << QList<int>{100, 200, 100, 200, 100, 200}
                                         << QList<qint64>{300, 200, 400, 200, 300, 200, 400, 200, 300, 200, 400, 200}
                                         << QStringList{"300", "400", "500", "600"};
        QTest::newRow("repeat 0 sends nothing") << QStringList{"A"} << ints({10}) << 0 << QList<int>{}
                                                << QList<qint64>{} << QStringList{"10", "1000", "1000", "1000"};
        // An interval of 0, or one that is no number, waits 1000 ms, but the report shows 0 for
        // it. Places with no interval at all show the default of 1000.
        QTest::newRow("zero, bad and missing intervals") << QStringList{"None", "B", "A", ""}
                                                         << QVariantList{0, QStringLiteral("abc")} << 1
                                                         << QList<int>{200, 100}
                                                         << QList<qint64>{1000, 200, 1000, 200}
                                                         << QStringList{"0", "0", "1000", "1000"};
        QTest::newRow("unknown names left out, repeats kept")
            << QStringList{"nope", "A", "A", "B", "B"} << ints({-5, 20, 30, 40}) << 1 << QList<int>{100, 100, 200, 200}
            << QList<qint64>{1000, 200, 20, 200, 30, 200, 40, 200} << QStringList{"-5", "20", "30", "40"};
        // Four intervals are the most a run uses, so the fifth step goes straight to its 200 ms.
        QTest::newRow("fifth action has only the extra wait")
            << QStringList{"A", "B", "A", "B", "A"} << ints({1, 2, 3, 4}) << 1 << QList<int>{100, 200, 100, 200, 100}
            << QList<qint64>{1, 200, 2, 200, 3, 200, 4, 200, 200} << QStringList{"1", "2", "3", "4"};
    }

    void agingSequences()
    {
        QFETCH(QStringList, names);
        QFETCH(QVariantList, intervals);
        QFETCH(int, repeat);
        QFETCH(QList<int>, bases);
        QFETCH(QList<qint64>, waits);
        QFETCH(QStringList, intervalCells);

        loadActions({action("A", 10, 100), action("B", 12, 200)});
        makeReady({45, 51, 60});
        // The serial holds characters that cannot stay in a file name, "/" and ":". The report's
        // name has "_" for both, while its cell keeps the serial as typed.
        b_->serialNumber = QStringLiteral("SN/01:x");
        Requests req(b_.get());
        QSignalSpy running(b_.get(), &SingleMotorControlBackend::agingRunningChanged);
        b_->agingStartStop(names, intervals, repeat, false, true);
        QVERIFY(b_->agingRunning());
        QTRY_COMPARE(req.agingResults, QList<bool>{true});
        QVERIFY(!b_->agingRunning());
        QCOMPARE(running.count(), 2);

        QList<int> sent;
        // Turns each pose back into its action's base: a first value of 201 means base 200, action
        // B.
        for (const auto& p : req.allPos)
            sent << p.front() - 1;
        QCOMPARE(sent, bases);
        // A pose has as many values as its action has joints, 10 for A and 12 for B. It is neither
        // cut nor filled up to ten.
        if (!req.allPos.isEmpty())
            QCOMPARE(req.allPos.front(), positionsOf(bases.front() == 100 ? 10 : 12, bases.front()));
        const auto w = clock_->sleeps();
        QCOMPARE(QList<qint64>(w.begin(), w.end()), waits);

        // Polled, because printed lines reach the log with the next capture tick, which can come
        // after the result signal.
        QTRY_VERIFY(b_->agingLog().contains(QStringLiteral("测试结束, 共循环测试%1次").arg(repeat)));
        QVERIFY(b_->agingLog().contains(QStringLiteral("测试开始")));
        // The hottest joint is at exactly 60, and the warning needs more than 60.
        QVERIFY(!b_->agingLog().contains(QStringLiteral("温度超过60摄氏度")));

        // The report: raw serial in the cell, cleaned in the name.
        const QStringList files = filesIn(agingFolder());
        QCOMPARE(files, QStringList{QStringLiteral("SN_01_x_2026-03-14_10-20-30.xlsx")});
        corvane::hmi::xlsx::Document doc(agingFolder() + '/' + files.first());
        QVERIFY(doc.isLoaded());
        const QStringList header{"SN", "测试项", "开始时间", "结束时间", "测试次数", "最高温度",
                                 "动作1时间", "动作2时间", "动作3时间", "动作4时间"};
        for (int c = 0; c < header.size(); ++c)
            QCOMPARE(doc.read(1, c + 1).toString(), header[c]);
        QCOMPARE(doc.read(2, 1).toString(), QStringLiteral("SN/01:x"));
        QCOMPARE(doc.read(2, 2).toString(), QStringLiteral("老化测试"));
        QCOMPARE(doc.read(2, 3).toString(), QStringLiteral("2026-03-14_10-20-30"));
        QCOMPARE(doc.read(2, 5).toString(), QString::number(repeat));
        QCOMPARE(doc.read(2, 6).toString(), QStringLiteral("60"));
        for (int k = 0; k < 4; ++k)
            QCOMPARE(doc.read(2, 7 + k).toString(), intervalCells[k]);
        // From row 3 on there is one row per delivered temperature. The report is stricter than
        // the run's warning: 45 is normal, while 51 already counts as too high.
        QCOMPARE(doc.read(3, 1).toString(), QStringLiteral("1#"));
        QCOMPARE(doc.read(3, 3).toString(), QStringLiteral("温度正常"));
        QCOMPARE(doc.read(4, 2).toString(), QStringLiteral("51"));
        QCOMPARE(doc.read(4, 3).toString(), QStringLiteral("温度过高"));
        QCOMPARE(doc.read(5, 3).toString(), QStringLiteral("温度过高"));
        QVERIFY(!doc.read(6, 1).isValid()); // the font size is read back by openpyxl below
    }

    // The report is named to the second of the start: a second run started
    // within it keeps the first report and takes a name of its own.
    void agingReportsOfOneSecondKeepTheirFiles()
    {
        loadActions({action("A", 10, 100)});
        makeReady({40});
        b_->serialNumber = QStringLiteral("SN7");
        Requests req(b_.get());
        b_->agingStartStop({"A"}, ints({1}), 1, false, false);
        QTRY_COMPARE(req.agingResults, QList<bool>{true});
        // This run moves the clock by 1 + 200 ms only, so the second run still starts within the
        // same second and meets the same file name.
        QCOMPARE(filesIn(agingFolder()), QStringList{QStringLiteral("SN7_2026-03-14_10-20-30.xlsx")});
        QFile first(agingFolder() + QStringLiteral("/SN7_2026-03-14_10-20-30.xlsx"));
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray firstBytes = first.readAll();
        first.close();

        b_->agingStartStop({"A"}, ints({1}), 2, false, false);
        QTRY_COMPARE(req.agingResults, (QList<bool>{true, true}));
        QCOMPARE(filesIn(agingFolder()), (QStringList{QStringLiteral("SN7_2026-03-14_10-20-30.xlsx"),
                                                      QStringLiteral("SN7_2026-03-14_10-20-30_2.xlsx")}));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), firstBytes);
        corvane::hmi::xlsx::Document second(agingFolder() + QStringLiteral("/SN7_2026-03-14_10-20-30_2.xlsx"));
        // The repeat count of 2 shows that the new file belongs to the second run and is not a
        // copy of the first report.
        QCOMPARE(second.read(2, 5).toString(), QStringLiteral("2"));
    }

    void agingWithoutActionsOrHand()
    {
        loadActions({action("A", 10, 100)});
        QSignalSpy warning(b_.get(), &SingleMotorControlBackend::warningRequested);
        // No hand is ready in this test, yet the warning comes: the choice of actions is checked
        // before the hand. The next call has a valid action and ends silently at the hand check.
        b_->agingStartStop({"None", "None", "None", "None"}, ints({1, 2, 3, 4}), 10, false, false);
        QCOMPARE(warning.count(), 1);
        QCOMPARE(warning.at(0).at(0).toString(), QStringLiteral("警告"));
        QCOMPARE(warning.at(0).at(1).toString(), QStringLiteral("未选择任何动作"));
        b_->agingStartStop({"A"}, {}, 10, false, false); // no hand: nothing, silently
        QVERIFY(!b_->agingRunning());
        QCOMPARE(warning.count(), 1);
        QVERIFY(filesIn(agingFolder()).isEmpty());
    }

    // A stop during a wait ends the run at once with one report, and wakes
    // the task: it sends nothing more, ends no run of its own and gives its
    // thread back without waiting out its interval.
    void agingStopDuringAWait()
    {
        loadActions({action("A", 10, 100), action("B", 10, 200)});
        makeReady();
        clock_->setManual(true);
        Requests req(b_.get());
        // With true as fourth argument the run goes on past its count until it is stopped. Other
        // tests start with a count of 0 this way and still get a first step.
        b_->agingStartStop({"A", "B"}, ints({5000, 5000}), 5, true, false);
        QTRY_COMPARE(clock_->waiting(), 1);
        // The step was emitted by the task and is queued for this thread, so the blocked task
        // alone does not mean that the request has arrived.
        QTRY_COMPARE(req.allPos.size(), 1);
        // The same call stops the run while one is going. Result and report are there when it
        // returns, hence the plain checks that follow.
        b_->agingStartStop({}, {}, 0, false, false); // the arguments do not matter
        QVERIFY(!b_->agingRunning());
        QCOMPARE(req.agingResults, QList<bool>{true});
        QCOMPARE(filesIn(agingFolder()).size(), 1);
        QVERIFY(b_->tasksForTests().waitForAll(5000));
        QCOMPARE(clock_->waiting(), 0);
        QCOMPARE(clock_->sleeps(), std::vector<qint64>{5000}); // its extra 200 ms never began

        // A new run has a stop of its own: the earlier stop does not end it.
        clock_->clearSleeps();
        b_->agingStartStop({"B"}, ints({7000}), 1, false, false);
        QTRY_COMPARE(clock_->waiting(), 1);
        QTRY_COMPARE(req.allPos.size(), 2);
        QCOMPARE(req.allPos.last().front(), uint16_t(201));
        // Ends B's 7000 ms exactly. The task then enters its 200 ms wait and blocks again, which
        // is why the run is still going at the next check.
        clock_->advance(7000);
        QTRY_COMPARE(clock_->sleeps(), (std::vector<qint64>{7000, 200}));
        QVERIFY(b_->agingRunning());
        clock_->setManual(false);
        QTRY_COMPARE(req.agingResults, (QList<bool>{true, true}));
        QVERIFY(b_->tasksForTests().waitForAll(10000));
        // Gives a stray request or a second result the chance to arrive before the final counts
        // are taken.
        QCoreApplication::processEvents();
        QCOMPARE(req.allPos.size(), 2);
        QCOMPARE(req.agingResults.size(), 2);
    }

    // Many start and stop cycles of a long-waiting tool leave no task behind:
    // every stop wakes its own task, a later start does not revive an earlier
    // one, and none of them sits on the global pool that firmware updates,
    // calibration and port scans share.
    void stoppedToolsLeaveNoThread_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("realClock"); // else the test clock, whose waits end only when woken
        QTest::newRow("temperature monitor") << "monitor" << false;
        QTest::newRow("test timer") << "timer" << false;
        QTest::newRow("aging, real clock") << "aging" << true;
        QTest::newRow("aging") << "aging" << false;
    }

    void stoppedToolsLeaveNoThread()
    {
        QFETCH(QString, tool);
        QFETCH(bool, realClock);
        loadActions({action("A", 10, 100)});
        // Ten-minute waits; on the test clock no time passes at all.
        if (!realClock) {
            b_->setClockForTests(clock_);
            clock_->setManual(true);
        }
        setHandReady(true);
        b_->updateMotorData({}, {}, {30});
        b_->setTempTimerText(QStringLiteral("600"));
        b_->setTimerIntervalText(QStringLiteral("600"));
        Requests req(b_.get());
        // More cycles than the global pool has threads: if each stop left a task behind there, the
        // pool would be full before the loop ends.
        const int cycles = QThreadPool::globalInstance()->maxThreadCount() + 20;
        const auto start = [&] {
            if (tool == QLatin1String("monitor"))
                b_->startTempMonitor();
            else if (tool == QLatin1String("timer"))
                b_->startTimer();
            else
                b_->agingStartStop({"A"}, ints({600000}), 1, true, false);
        };
        const auto stop = [&] {
            if (tool == QLatin1String("monitor"))
                b_->stopTempMonitor();
            else if (tool == QLatin1String("timer"))
                b_->stopTimer();
            else
                b_->agingStartStop({}, {}, 0, false, false);
        };
        for (int i = 0; i < cycles; ++i) {
            start();
            // The aging run is stopped only after its first step has gone out, so each cycle
            // covers a task that really began. The watches are stopped straight after their start.
            if (tool == QLatin1String("aging"))
                QTRY_COMPARE(int(req.allPos.size()), i + 1); // its first step is out, it waits
            if (i == 0) {
                // The task waits on a thread of the backend's own.
                QCOMPARE(b_->tasksForTests().activeCount(), 1);
                QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
            }
            stop();
        }
        QVERIFY(!b_->tempMonitorRunning() && !b_->timerRunning() && !b_->agingRunning());
        QElapsedTimer joined;
        joined.start();
        QVERIFY(b_->tasksForTests().waitForAll(5000));
        QVERIFY(joined.elapsed() < 5000);

        // The global pool is free, and so is the backend's own for a new test.
        std::atomic<bool> ran{false};
        QThreadPool::globalInstance()->start([&ran] { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran.load(), 2000);
        const int sent = int(req.allPos.size());
        // A speed test sends its first pose before its first wait, so a new pose appears even on
        // the manual clock, provided that the backend still has a thread for it.
        b_->testSpeed1();
        QTRY_VERIFY_WITH_TIMEOUT(int(req.allPos.size()) > sent, 2000);
    }

    void agingEndedByErrorOrHandLoss_data()
    {
        QTest::addColumn<bool>("errorAtStart");
        QTest::addColumn<bool>("dropHand");
        QTest::addColumn<bool>("handBack");
        QTest::addColumn<int>("sends");
        QTest::addColumn<QString>("errorLine");
        // 16 is the error word the test sets. The rows with a lost hand report code 0, since no
        // error word was set there and the loss alone ended the run.
        QTest::newRow("error word at the start") << true << false << false << 0 << "设备出错，测试停止。错误码: 16";
        QTest::newRow("error word during the run") << false << false << false << 1 << "设备出错，测试停止。错误码: 16";
        QTest::newRow("hand lost during the run") << false << true << false << 1 << "设备出错，测试停止。错误码: 0";
        // The steps sent while the hand was away never reached it: no pass.
        QTest::newRow("hand lost and back between two looks")
            << false << true << true << 1 << "设备出错，测试停止。错误码: 0";
    }

    void agingEndedByErrorOrHandLoss()
    {
        QFETCH(bool, errorAtStart);
        QFETCH(bool, dropHand);
        QFETCH(bool, handBack);
        QFETCH(int, sends);
        QFETCH(QString, errorLine);
        loadActions({action("A", 10, 100)});
        makeReady();
        if (errorAtStart)
            b_->updateMotorData({0, 0, 16, 0}, {}, {30});
        clock_->setManual(true);
        Requests req(b_.get());
        // A count of 0 with the endless flag: nothing but the error or the hand's loss can end
        // this run as failed.
        b_->agingStartStop({"A"}, ints({100}), 0, true, false);
        if (!errorAtStart) {
            QTRY_COMPARE(clock_->waiting(), 1);
            if (dropHand) {
                setHandReady(false);
                // The hand is back while the task is still in its wait, so a look at the current
                // state alone would find a ready hand and miss the loss.
                if (handBack)
                    setHandReady(true);
            } else
                b_->updateMotorData({0, 0, 16, 0}, {}, {30});
            clock_->setManual(false);
        }
        QTRY_COMPARE(req.agingResults, QList<bool>{false});
        QVERIFY(!b_->agingRunning());
        QCOMPARE(req.allPos.size(), sends);
        // The round that was cut short counts: one pose sent gives one round in the closing line,
        // and an error at the start gives 0.
        QTRY_VERIFY(b_->agingLog().contains(QStringLiteral("测试结束, 共循环测试%1次").arg(sends)));
        const QString log = b_->agingLog();
        QVERIFY2(log.contains(errorLine), qPrintable(log));
        QVERIFY(log.indexOf(errorLine) < log.indexOf(QStringLiteral("测试结束")));
        QCOMPARE(filesIn(agingFolder()).size(), 1);
    }

    void agingWarnsAbove60AndGoesOn()
    {
        loadActions({action("A", 10, 100)});
        makeReady({61});
        Requests req(b_.get());
        b_->agingStartStop({"A"}, ints({1}), 2, false, false);
        QTRY_COMPARE(req.agingResults, QList<bool>{true});
        // One warning per round: 61 is above 60 at both looks, and the run still sends its two
        // poses and passes.
        QTRY_COMPARE(b_->agingLog().count(QStringLiteral("温度超过60摄氏度")), 2);
        QCOMPARE(req.allPos.size(), 2);
    }

    // Python's reader sees the same cells; an empty serial keeps "_<time>".
    void agingReportReadByOpenpyxl()
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
            QSKIP("no /usr/bin/python3");
        loadActions({action("A", 10, 100)});
        makeReady({-3, 55});
        Requests req(b_.get());
        b_->agingStartStop({"A"}, ints({250}), 1, false, false);
        QTRY_COMPARE(req.agingResults, QList<bool>{true});
        const QStringList files = filesIn(agingFolder());
        QCOMPARE(files, QStringList{QStringLiteral("_2026-03-14_10-20-30.xlsx")});
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, json, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "rows = [[c.value for c in r] for r in ws.iter_rows()]\n"
                                 "print(json.dumps({'rows': rows, 'size': ws['A1'].font.sz}))\n"),
                  agingFolder() + '/' + files.first()});
        QVERIFY(py.waitForFinished(60000));
        // Also fails where python3 is there but openpyxl is not; only a missing interpreter skips
        // the test.
        QCOMPARE(py.exitCode(), 0);
        const QJsonObject out = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
        QCOMPARE(out.value("size").toDouble(), 16.0);
        const QJsonArray rows = out.value("rows").toArray();
        // The header, the run's own row and one row for each of the two temperatures.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].toArray()[9].toString(), QStringLiteral("动作4时间"));
        const QJsonArray data = rows[1].toArray();
        // A cell without text can come back as no value or as an empty text, depending on how it
        // was stored, so both are accepted.
        QVERIFY(data[0].isNull() || data[0].toString().isEmpty());
        QCOMPARE(data[4].toString(), QStringLiteral("1"));
        QCOMPARE(data[5].toString(), QStringLiteral("55"));
        QCOMPARE(data[6].toString(), QStringLiteral("250"));
        QCOMPARE(rows[2].toArray()[1].toString(), QStringLiteral("-3"));
        QCOMPARE(rows[3].toArray()[2].toString(), QStringLiteral("温度过高"));
    }

    void destructorEndsTheRunWithItsReport()
    {
        loadActions({action("A", 10, 100)});
        makeReady();
        clock_->setManual(true);
        Requests req(b_.get());
        b_->agingStartStop({"A"}, ints({100}), 0, true, false);
        QTRY_COMPARE(clock_->waiting(), 1);
        // The run is ended on this thread inside the destructor, so its result is in the list
        // without any event processing, and the report is already written.
        b_.reset();
        QCOMPARE(req.agingResults, QList<bool>{true});
        QCOMPARE(filesIn(agingFolder()).size(), 1);
        b_ = std::make_unique<SingleMotorControlBackend>();
    }

    // A watch asleep for its typed period on the real clock does not hold
    // the backend's end (and so the application's exit): the destructor
    // wakes it and has waited for it when it returns.
    void destroyedBackendReleasesSleepingWatches()
    {
        setHandReady(true);
        b_->updateMotorData({}, {}, {30});
        b_->setTempTimerText(QStringLiteral("100000"));
        b_->startTempMonitor();
        // The first look comes after 2 seconds, so 2.5 seconds lead past it, and the 100000 s wait
        // has begun when the backend is destroyed.
        QTest::qWait(2500); // past the first look, into the long wait
        QElapsedTimer waited;
        waited.start();
        b_.reset();
        QVERIFY(waited.elapsed() < 5000);
        b_ = std::make_unique<SingleMotorControlBackend>();
    }

    // ---- watches ----

    void watchPeriods_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("timer");
        QTest::addColumn<qint64>("period");
        // The text is a period in seconds. Text that is no positive number falls back to the
        // tool's default, 30 s for the monitor and 60 s for the timer.
        QTest::newRow("monitor 5") << "5" << false << qint64(5000);
        QTest::newRow("monitor abc") << "abc" << false << qint64(30000);
        QTest::newRow("monitor 0") << "0" << false << qint64(30000);
        QTest::newRow("monitor -4") << "-4" << false << qint64(30000);
        QTest::newRow("timer 7") << "7" << true << qint64(7000);
        QTest::newRow("timer empty") << "" << true << qint64(60000);
    }

    void watchPeriods()
    {
        QFETCH(QString, text);
        QFETCH(bool, timer);
        QFETCH(qint64, period);
        makeReady({60, 40});
        clock_->setManual(true);
        Requests req(b_.get());
        if (timer) {
            b_->setTimerIntervalText(text);
            b_->startTimer();
            QVERIFY(b_->timerRunning());
        } else {
            b_->setTempTimerText(text);
            b_->startTempMonitor();
            QVERIFY(b_->tempMonitorRunning());
        }
        QTRY_COMPARE(clock_->waiting(), 1);
        // The first look comes 2000 ms after the start whatever period was typed; the period holds
        // only from the second wait on.
        QCOMPARE(clock_->sleeps(), std::vector<qint64>{2000});
        clock_->advance(2000); // first look: 60 is not above the limit
        QTRY_COMPARE(clock_->sleeps().size(), std::size_t(2));
        QCOMPARE(clock_->sleeps()[1], period);
        // One degree above the limit that the first look accepted. The next look has to end the
        // watch by itself, without a stop call.
        b_->updateMotorData({}, {}, {61});
        clock_->advance(period);
        QTRY_COMPARE(req.temperatureFlags, QList<bool>{true});
        QVERIFY(!b_->tempMonitorRunning() && !b_->timerRunning());
        QTRY_VERIFY(b_->agingLog().contains(QStringLiteral("当前电机温度超过设定温度，测温实验停止 !")));
    }

    void watchStopVerdicts_data()
    {
        QTest::addColumn<std::vector<int8_t>>("temps");
        QTest::addColumn<bool>("hot");
        // A stop judges by its own limit, above 40, and not by the 60 that ends a running watch.
        // One joint is enough, and with no readings the verdict is not hot.
        QTest::newRow("all at 40") << std::vector<int8_t>{40, 40, -2} << false;
        QTest::newRow("one at 41") << std::vector<int8_t>{30, 41} << true;
        QTest::newRow("none delivered") << std::vector<int8_t>{} << false;
    }

    void watchStopVerdicts()
    {
        QFETCH(std::vector<int8_t>, temps);
        QFETCH(bool, hot);
        makeReady(temps);
        clock_->setManual(true);
        Requests req(b_.get());
        b_->startTempMonitor();
        b_->startTimer();
        QTRY_COMPARE(clock_->waiting(), 2);
        b_->stopTimer(); // ends the timer's task at once; the monitor's goes on
        // The verdict is given inside the stop call. Nothing has advanced the clock, so it rests
        // on the last readings and not on a look of the task.
        QCOMPARE(req.temperatureFlags, QList<bool>{hot});
        QVERIFY(!b_->timerRunning());
        QVERIFY(b_->tempMonitorRunning());
        QTRY_COMPARE(clock_->waiting(), 1);
        b_->stopTempMonitor();
        QCOMPARE(req.temperatureFlags, (QList<bool>{hot, hot}));
        QVERIFY(!b_->tempMonitorRunning());
        QVERIFY(b_->tasksForTests().waitForAll(5000));
        QCOMPARE(clock_->sleeps().size(), std::size_t(2)); // neither waited out its first look
        b_->stopTempMonitor(); // stops nothing running, still gives the verdict
        QCOMPARE(req.temperatureFlags, (QList<bool>{hot, hot, hot}));

        // A start while the watch runs replaces its task.
        b_->startTempMonitor();
        QTRY_COMPARE(clock_->waiting(), 1);
        b_->startTempMonitor();
        // Two waits from the first part and one from each of these two starts; the second start
        // began a wait of its own.
        QTRY_COMPARE(clock_->sleeps().size(), std::size_t(4));
        // The replaced task leaves its wait on its own thread, after the stop
        // woke it.
        QTRY_COMPARE(clock_->waiting(), 1);
        b_->stopTempMonitor();
        QVERIFY(b_->tasksForTests().waitForAll(5000));

        setHandReady(false);
        b_->startTempMonitor();
        b_->stopTempMonitor();
        QVERIFY(!b_->tempMonitorRunning());
        // Three verdicts from the first part and one from the stop before the hand was dropped.
        // Without a hand, start and stop add none.
        QCOMPARE(req.temperatureFlags.size(), 4);
    }

    // An over-temperature end that arrives after the watch was stopped and
    // started again leaves the new watch running.
    void staleHotEndIsDropped()
    {
        makeReady({30});
        clock_->setManual(true);
        Requests req(b_.get());
        b_->startTempMonitor();
        QTRY_COMPARE(clock_->waiting(), 1);
        b_->updateMotorData({}, {}, {61});
        clock_->advance(2000); // the first look finds it hot and queues its end
        // Waits for the task without running events, so its queued end stays undelivered. A QTRY
        // macro here would deliver it too early and spoil the case.
        QVERIFY(b_->tasksForTests().waitForAll(5000));
        // Stopped and started before the queued end runs.
        b_->updateMotorData({}, {}, {30});
        b_->stopTempMonitor();
        b_->startTempMonitor();
        // Now the old end is delivered. It belongs to a task that was already replaced, so it must
        // neither stop the new watch nor report hot.
        QCoreApplication::processEvents();
        QVERIFY(b_->tempMonitorRunning());
        QCOMPARE(req.temperatureFlags, QList<bool>{false}); // only the stop's verdict
    }

    // ---- speed tests ----

    void speedResults_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<qint64>("extra");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("pass");
        // The 20 moves of 700 ms make 14000 ms, plus the extra. The result is the time per move
        // with its fraction cut off: 14100 / 20 = 705 passes, 16010 / 20 = 800.5 shows 800 and
        // fails, 15999 / 20 shows 799 and passes.
        QTest::newRow("fingers 14100 ms") << 0 << qint64(100) << "705" << true;
        QTest::newRow("fingers 16010 ms") << 0 << qint64(2010) << "800" << false;
        QTest::newRow("thumb 16040 ms") << 1 << qint64(2040) << "802" << false;
        QTest::newRow("thumb 15999 ms") << 1 << qint64(1999) << "799" << true;
    }

    void speedResults()
    {
        QFETCH(int, flag);
        QFETCH(qint64, extra);
        QFETCH(QString, result);
        QFETCH(bool, pass);
        makeReady();
        // The moves' own waits are fixed, so the extra is what sets the measured time of each row.
        clock_->setExtra(extra);
        Requests req(b_.get());
        QSignalSpy running(b_.get(), &SingleMotorControlBackend::speedTestRunningChanged);
        flag == 0 ? b_->testSpeed1() : b_->testSpeed2();
        QVERIFY(b_->speedTestRunning());
        QTRY_COMPARE(req.timeFlags.size(), 1);
        QCOMPARE(req.timeFlags.first(), qMakePair(pass, flag));
        QCOMPARE(flag == 0 ? b_->speed1Result() : b_->speed2Result(), result);
        QVERIFY((flag == 0 ? b_->speed2Result() : b_->speed1Result()).isEmpty());
        QVERIFY(!b_->speedTestRunning());
        QCOMPARE(running.count(), 2);
        QCOMPARE(clock_->sleeps(), std::vector<qint64>(20, 700));
        if (flag == 0) {
            QCOMPARE(req.allPos.size(), 20);
            // The finger test alternates between two full poses, the even entries being this one
            // and the odd ones the next.
            QCOMPARE(req.allPos[0], (std::vector<uint16_t>{970, 2007, 4056, 2048, 100, 100, 2048, 100, 2048, 100}));
            QCOMPARE(req.allPos[1], (std::vector<uint16_t>{910, 1990, 4055, 2048, 4055, 4055, 2048, 4055, 2048, 4055}));
        } else {
            QCOMPARE(req.percentage.size(), 20);
            // The thumb test moves joint 3 alone, between 100 and 4055, and uses the percentage
            // request instead of full poses.
            QCOMPARE(req.percentage[0], qMakePair(3, 100));
            QCOMPARE(req.percentage[19], qMakePair(3, 4055));
        }
    }

    void speedTestWithoutHandOrLosingIt()
    {
        Requests req(b_.get());
        b_->setClockForTests(clock_);
        b_->testSpeed1(); // no hand: nothing
        QVERIFY(!b_->speedTestRunning());

        makeReady();
        clock_->setManual(true);
        b_->testSpeed2();
        QTRY_COMPARE(clock_->waiting(), 1);
        QTRY_COMPARE(req.percentage.size(), 1);
        setHandReady(false); // lost, and back before the test looks
        setHandReady(true);
        // The loss ends the test at once: no further move, to this hand or
        // the next, a failed verdict and no result from the cut-short run.
        QTRY_COMPARE(req.timeFlags.size(), 1);
        QCOMPARE(req.timeFlags.first(), qMakePair(false, 1));
        QVERIFY(!b_->speedTestRunning());
        // Nobody advanced the clock or switched it to automatic, so only the loss itself can have
        // ended this wait.
        QCOMPARE(clock_->waiting(), 0);
        QVERIFY(b_->tasksForTests().waitForAll(5000));
        QCoreApplication::processEvents();
        QCOMPARE(req.percentage.size(), 1);
        QCOMPARE(b_->speed2Result(), QString());
    }

    void speedReport()
    {
        makeReady();
        QSignalSpy info(b_.get(), &SingleMotorControlBackend::infoRequested);
        Requests req(b_.get());
        b_->testSpeed1();
        QTRY_COMPARE(req.timeFlags.size(), 1);
        // Both results are needed. With one missing the message comes through infoRequested, under
        // a warning title, and no file is written.
        b_->exportSpeedReport(); // the thumb result is missing
        QCOMPARE(info.count(), 1);
        QCOMPARE(info.at(0).at(0).toString(), QStringLiteral("警告"));
        QCOMPARE(info.at(0).at(1).toString(), QStringLiteral("当前没有运动测试数据"));
        QVERIFY(!QDir(speedFolder()).exists() || filesIn(speedFolder()).isEmpty());

        // Makes the thumb run 14000 + 2040 = 16040 ms, 802 per move and too slow, so that the
        // report shows one failed and one passed row.
        clock_->setExtra(2040);
        b_->testSpeed2();
        QTRY_COMPARE(req.timeFlags.size(), 2);
        b_->serialNumber = QStringLiteral(" ../SN 7 ");
        b_->deviceModel = QStringLiteral("3");
        b_->softwareVersion = QStringLiteral("1.2.3");
        b_->hardwareVersion = QStringLiteral("4.5.6");
        b_->exportSpeedReport();
        QCOMPARE(info.count(), 2);
        // 14000 + 16040 ms after 10:20:30.
        const QString ts = QStringLiteral("2026-03-14_10-21-00");
        const QStringList files = filesIn(speedFolder());
        // The serial holds a path step and blanks. The name must be the cleaned form, so that the
        // report stays in its folder, while the cell below keeps the text as typed.
        QCOMPARE(files, QStringList{sanitizeFileComponent(QStringLiteral(" ../SN 7 ")) + '_' + ts + ".xlsx"});
        QVERIFY(!files[0].contains(QLatin1Char('/')) && !files[0].startsWith(QLatin1Char('.')));
        const QString path = speedFolder() + '/' + files[0];
        QCOMPARE(info.at(1).at(1).toString(), QStringLiteral("导出成功，导出位置位于：%1").arg(path));
        corvane::hmi::xlsx::Document doc(path);
        QVERIFY(doc.isLoaded());
        // The rows differ in length and the loop checks only the cells listed here. The thumb's
        // row comes before the fingers', although the finger test ran first.
        const QList<QStringList> expected{
            {"SN", "测试项目", "设备型号", "软件版本", "硬件版本", "测试时间"},
            {" ../SN 7 ", "运动速度测试", "3", "1.2.3", "4.5.6", ts},
            {"测试数据"},
            {"关节运动速度", "测试数据", "是否合格"},
            {"大拇指", "802", "不合格"},
            {"四指", "700", "合格"},
        };
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < expected[r].size(); ++c)
                QCOMPARE(doc.read(r + 1, c + 1).toString(), expected[r][c]);
        QVERIFY(!doc.read(7, 1).isValid());
    }

    void selfCheck()
    {
        makeReady();
        Requests req(b_.get());
        b_->youCheck();
        QTRY_COMPARE(req.actual.size(), 20);
        // Entry j belongs to joint j + 1. Each joint gets its start and then its end before the
        // next joint moves, which puts them at 2j and 2j + 1 in the request list.
        const int start[10]{910, 300, 300, 300, 300, 300, 300, 300, 300, 300};
        const int end[10]{4087, 4087, 3963, 2026, 4094, 4094, 2072, 4094, 39, 4093};
        for (int j = 0; j < 10; ++j) {
            QCOMPARE(req.actual[2 * j], qMakePair(j + 1, start[j]));
            QCOMPARE(req.actual[2 * j + 1], qMakePair(j + 1, end[j]));
        }
        QVERIFY(b_->tasksForTests().waitForAll(10000));
        // 20 moves but 19 waits: the check ends with its last move and does not wait after it.
        QCOMPARE(clock_->sleeps(), std::vector<qint64>(19, 1000));
    }

    // The self check sends only to the hand it started on: none without a
    // hand, nothing more once that hand was lost (also when a hand is back
    // before its next move), and a second click while it runs is refused.
    void selfCheckFollowsItsHand_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("moves");
        QTest::newRow("no hand") << "no hand" << 0;
        QTest::newRow("disconnect and reconnect mid check") << "reconnect" << 1;
        QTest::newRow("two clicks") << "two clicks" << 20;
    }

    void selfCheckFollowsItsHand()
    {
        QFETCH(QString, what);
        QFETCH(int, moves);
        b_->setClockForTests(clock_);
        if (what != QLatin1String("no hand"))
            setHandReady(true);
        clock_->setManual(true);
        Requests req(b_.get());
        b_->youCheck();
        if (what == QLatin1String("no hand")) {
            QVERIFY(b_->tasksForTests().waitForAll(5000));
        } else {
            QTRY_COMPARE(clock_->waiting(), 1);
            QTRY_COMPARE(req.actual.size(), 1);
            QVERIFY(b_->selfCheckRunning());
            if (what == QLatin1String("reconnect")) {
                setHandReady(false);
                setHandReady(true);
                // Waits for the task while the clock is still manual: the loss has to end the
                // check, since no time passes that could.
                QVERIFY(b_->tasksForTests().waitForAll(5000));
            } else {
                b_->youCheck();
                // Still one task: the second click was refused and not lined up behind the first.
                // A second check would also show as 40 moves at the end instead of 20.
                QCOMPARE(b_->tasksForTests().activeCount(), 1);
            }
            clock_->setManual(false);
        }
        QVERIFY(b_->tasksForTests().waitForAll(10000));
        QVERIFY(!b_->selfCheckRunning());
        QCoreApplication::processEvents();
        QCOMPARE(int(req.actual.size()), moves);
        // Moves 0 and 1 belong to joint 1, moves 2 and 3 to joint 2, and so on up to joint 10.
        for (int i = 0; i < int(req.actual.size()); ++i)
            QCOMPARE(req.actual[i].first, i / 2 + 1); // one joint after the other
    }

    // The hand's loss wakes the aging run's wait at once (on the test's clock
    // and on the real one): the run ends failed without sitting out its step.
    void handLossWakesTheAgingWait_data()
    {
        QTest::addColumn<bool>("realClock");
        QTest::newRow("test clock") << false;
        QTest::newRow("real clock") << true;
    }

    void handLossWakesTheAgingWait()
    {
        QFETCH(bool, realClock);
        loadActions({action("A", 10, 100), action("B", 10, 200)});
        setHandReady(true);
        b_->updateMotorData({100, 0, 0, 0}, {}, {30});
        if (!realClock) {
            b_->setClockForTests(clock_);
            clock_->setManual(true);
        }
        Requests req(b_.get());
        b_->agingStartStop({"A", "B"}, ints({600000, 600000}), 3, false, false);
        QTRY_COMPARE(req.allPos.size(), 1);
        // Only the test clock can tell that the task is blocked. On the real clock the first step
        // having arrived has to do.
        if (!realClock)
            QTRY_COMPARE(clock_->waiting(), 1);
        QElapsedTimer sinceLoss;
        sinceLoss.start();
        setHandReady(false);
        QTRY_COMPARE(req.agingResults, QList<bool>{false});
        QVERIFY(b_->tasksForTests().waitForAll(5000));
        // The steps last ten minutes, so an end within 5 seconds proves that the loss woke the
        // wait.
        QVERIFY2(sinceLoss.elapsed() < 5000, qPrintable(QString::number(sinceLoss.elapsed())));
        // The second action was never sent: after the loss the task leaves without going on to B.
        QCOMPARE(req.allPos.size(), 1);
        QVERIFY(b_->agingLog().contains(QStringLiteral("设备出错，测试停止。错误码: 0")));
    }

    // The verdicts reach the report of the report tab through the debug
    // model: a failure never reads as a pass, speed rows by their test.
    void verdictsReachTheReport()
    {
        loadActions({action("A", 10, 100)});
        makeReady({45});
        TableWidgetsBackend report;
        DebugBackend debug;
        debug.init(b_.get(), nullptr, nullptr, &report, nullptr, nullptr, nullptr, nullptr);
        // Column index 3 holds the verdict. The rows read below are 13 for the fingers' speed, 14
        // for the thumb's, 19 for the temperature and 20 and 21 for aging.
        const auto cell = [&](int row) {
            return report.tableModel()->data(report.tableModel()->index(row, 3)).toString();
        };

        b_->updateMotorData({0, 0, 16, 0}, {}, {45}); // error word set: the run fails at once
        b_->agingStartStop({"A"}, ints({100}), 3, false, false);
        // A failed run has to write its verdict into both aging rows and not leave them empty. The
        // run after it then turns row 21 into a pass.
        QTRY_COMPARE(cell(21), QStringLiteral("不合格"));
        QCOMPARE(cell(20), QStringLiteral("不合格"));
        b_->updateMotorData({0, 0, 0, 0}, {}, {45});
        b_->agingStartStop({"A"}, ints({100}), 1, false, false);
        QTRY_COMPARE(cell(21), QStringLiteral("合格"));

        b_->testSpeed1(); // 14000 ms: passes
        QTRY_COMPARE(cell(13), QStringLiteral("合格"));
        QVERIFY(cell(14).isEmpty());
        // 14000 + 3000 = 17000 ms, 850 per move. The thumb's failure goes to row 14 and must leave
        // the fingers' pass in row 13 alone.
        clock_->setExtra(3000);
        b_->testSpeed2(); // 17000 ms: fails
        QTRY_COMPARE(cell(14), QStringLiteral("不合格"));
        QCOMPARE(cell(13), QStringLiteral("合格"));

        // No monitor was started, but a stop gives its verdict all the same, and that verdict
        // fills the temperature row.
        b_->stopTempMonitor(); // 45 is above 40
        QCOMPARE(cell(19), QStringLiteral("不合格"));
    }

    // The pages' and the speed report's texts have their English entries.
    void englishTexts()
    {
        QTranslator english;
        // Loaded from the program's resources. translate() gives an empty text for a missing
        // entry, so a source text or context that is renamed without a new catalogue fails here.
        QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
        QCOMPARE(english.translate("SingleMotorSpeedTab", "测试中..."), QStringLiteral("Testing..."));
        QCOMPARE(english.translate("SingleMotorAgingTab", "开启温度监测"), QStringLiteral("Start Temperature Monitoring"));
        QCOMPARE(english.translate("SingleMotorGestureTab", "配置动作选取："), QStringLiteral("Configured Action Selection:"));
        QCOMPARE(english.translate("SingleMotorControlPage", "自定义手势检查"), QStringLiteral("Custom Gesture Check"));
        // The context is the class name with its namespaces, as tr() uses it for a class within
        // them.
        QCOMPARE(english.translate("corvane::hmi::SingleMotorControlBackend", "导出成功，导出位置位于：%1"),
                 QStringLiteral("Export successful, saved to: %1"));
    }

    // ---- gestures and action names ----

    void actionListFollowsTheStore()
    {
        QSignalSpy changed(b_.get(), &SingleMotorControlBackend::actionListChanged);
        loadActions({action("wave", 10, 0), action("fist", 6, 50)});
        // "None" stays first and the store's names follow in sorted order, not in the order of the
        // file.
        QCOMPARE(b_->actionList(), (QStringList{"None", "fist", "wave"}));
        QCOMPARE(changed.count(), 1);
        // The same names again: the list does not change, so the signal count stays at 1.
        loadActions({action("wave", 10, 0), action("fist", 6, 50)});
        QCOMPARE(changed.count(), 1);
    }

    void gestureLoadAndPlay()
    {
        loadActions({action("twelve", 12, 1000), action("six", 6, 50)});
        QSignalSpy positionsChanged(b_.get(), &SingleMotorControlBackend::gesturePositionsChanged);
        QSignalSpy loaded(b_.get(), &SingleMotorControlBackend::gestureActionLoaded);
        b_->loadGestureAction(QStringLiteral("None"));
        b_->loadGestureAction(QStringLiteral("missing"));
        QCOMPARE(positionsChanged.count() + loaded.count(), 0);
        b_->loadGestureAction(QStringLiteral("twelve"));
        // The action has twelve joints, but the page shows ten, so 1011 and 1012 are left out.
        QCOMPARE(b_->gesturePositions(), ints({1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010}));
        b_->loadGestureAction(QStringLiteral("six"));
        // Loading the same action twice signals both times: one load of "twelve" and two of "six"
        // make the three counted below.
        b_->loadGestureAction(QStringLiteral("six"));
        // The four joints that "six" lacks go to 0 and do not keep the values 1007 to 1010 of the
        // action before.
        const QVariantList six = ints({51, 52, 53, 54, 55, 56, 0, 0, 0, 0});
        QCOMPARE(b_->gesturePositions(), six);
        QCOMPARE(positionsChanged.count(), 3);
        QCOMPARE(loaded.count(), 3);
        QCOMPARE(loaded.last().at(0).toList(), six);

        Requests req(b_.get());
        b_->playGestureAction(ints({1, 2}));
        QVERIFY(req.allPos.isEmpty()); // no hand
        setHandReady(true);
        // Values are narrowed to 16 bits, not clamped: 70000 becomes 4464 and -1 becomes 65535.
        // The text "12" is read as a number, and "x" becomes 0.
        b_->playGestureAction(QVariantList{70000, -1, QStringLiteral("12"), QStringLiteral("x"), 4095});
        b_->playGestureAction({});
        // The pose is as long as the list given, five values here, and an empty list still sends
        // an empty pose. The call made without a hand left no entry.
        QCOMPARE(req.allPos, (QList<std::vector<uint16_t>>{{4464, 65535, 12, 0, 4095}, {}}));
    }
};

QTEST_GUILESS_MAIN(TstSingleMotorBackend)
#include "tst_singlemotorbackend.moc"
