#pragma once

// The single-hand aging test of the engineering window's main page, for its
// tests: a window over the real page with the test actions A and B stored, a
// simulated hand to connect, runs and the tester started as the page starts
// them, and the run's log.
#include "CorvTestSupport.h"

#include "app/AppPaths.h"
#include "backends/control/ActionConfigService.h"
#include "backends/engineering/AgingTestBackend.h"
#include "backends/engineering/MainPageBackend.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace agingtest {

using namespace corvane::hmi;
using namespace corvtest;
namespace sdk = corvane::kaldor;

constexpr int kJoints = 10;

// Stored positions of the test actions: A = 101..110, B = 2001..2010.
inline std::vector<uint16_t> actionValues(int base)
{
    std::vector<uint16_t> v;
    for (int j = 1; j <= kJoints; ++j)
        v.push_back(uint16_t(base + j));
    return v;
}

inline QString listText(const std::vector<uint16_t>& values)
{
    QStringList parts;
    for (uint16_t v : values)
        parts << QString::number(v);
    return QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeActions()
{
    QJsonArray actions;
    for (const auto& [name, base] : {std::pair{"A", 100}, std::pair{"B", 2000}}) {
        QJsonObject o{{"name", name}};
        for (int j = 1; j <= kJoints; ++j)
            o.insert(QStringLiteral("pos_axis_%1").arg(j), base + j);
        actions.append(o);
    }
    QFile f(ActionConfigService::customActionsPath(sdk::ProductType::KaldorM1));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(actions).toJson());
}

struct AgingTestFixture {
    // For the test's initTestCase(), init() and cleanup().
    static void registerTypes()
    {
        qRegisterMetaType<std::vector<uint16_t>>();
        qRegisterMetaType<std::vector<int16_t>>();
    }
    void openAgingWindow()
    {
        sim::reset();
        exe_ = std::make_unique<QTemporaryDir>();
        setHubExecutableDirForTests(exe_->path());
        QDir(exportDir() + QStringLiteral("/aging_test")).removeRecursively();
        writeActions();
        connection_ = openWindow(window_);
        page_ = window_->mainPageBackend();
        QVERIFY(page_);
        aging_ = page_->agingBackend();
        QVERIFY(aging_);
        QCOMPARE(page_->agingActionList(), (QStringList{"None", "A", "B"}));
    }
    void closeAgingWindow()
    {
        window_.reset();
        setHubExecutableDirForTests(QString());
    }

    void connectHand()
    {
        connection_->setSerialPortEnumerator([] { return QStringList{QStringLiteral("ttyUSB0")}; });
        selectProduct(*connection_, sdk::ProductType::KaldorM1);
        emit connection_->sliderConnectionChangedByUser(true);
        QTRY_VERIFY(connection_->connected());
        QTRY_VERIFY(aging_->isConnected());
        QTRY_VERIFY(callCount("GetAllAxisPos") >= 1);
    }
    // The page's start button; pressed during a run, it stops the run.
    void start(const QStringList& names, const QVariantList& intervals, int repeat, const QVariantList& torques = {},
               bool positionOnly = true, bool infinite = false)
    {
        page_->agingStartStopClicked(names, intervals, repeat, torques, positionOnly, infinite);
    }
    QStringList logLines() const { return aging_->agingLog().split(QLatin1Char('\n')); }
    void waitForEnd(int timeoutMs = 15000)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!page_->agingRunning(), timeoutMs);
        QTRY_VERIFY(!aging_->loopTaskAlive());
        drainWorker(*window_);
    }
    // The action tester over A and B, `pauseMs` after each.
    void startTester(int pauseMs)
    {
        TestActionArguments data;
        data.positions = {actionValues(100), actionValues(2000)};
        data.intervals = {pauseMs, pauseMs};
        QVERIFY(QMetaObject::invokeMethod(aging_, "recvTesterDataClicked",
                                          Q_ARG(corvane::hmi::TestActionArguments, data)));
    }
    // The slider off, then on again: a new link to a new hand object.
    void reconnect()
    {
        emit connection_->sliderConnectionChangedByUser(false);
        QTRY_VERIFY(!connection_->connected());
        emit connection_->sliderConnectionChangedByUser(true);
        QTRY_VERIFY(connection_->connected());
        QTRY_VERIFY(aging_->isConnected());
    }

    std::unique_ptr<QTemporaryDir> exe_;
    std::unique_ptr<CorvMainWindow> window_;
    ConnectionBackend* connection_ = nullptr;
    MainPageBackend* page_ = nullptr;
    AgingTestBackend* aging_ = nullptr;
};

} // namespace agingtest
