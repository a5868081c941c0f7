#pragma once

// The twenty-joint resistance test engine on a fresh simulated hand, shared
// by its tests: a clock that only the engine's sleeps move, what the engine
// reports, and its sweep files read back.
#include "backends/tests/ResistanceTestEngineKM4U.h"

#include "ResistanceEngineSupport.h"

#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace km4utest {

using namespace corvane::hmi;
namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

using resistancetest::readLines;

inline const QString kHeader = QStringLiteral("t_ms,round,leg,cmd_pos,fb_pos,cur");

inline std::unique_ptr<sdk::KaldorM4> makeHand()
{
    return sdk::KaldorM4::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0), "127.0.0.1", 9000);
}

// One engine on a fresh simulated twenty-joint hand; the clock advances only
// by the engine's sleeps, so dwell sample counts are exact.
struct Rig {
    Rig()
    {
        hand = makeHand();
        engine.hand = hand.get();
        engine.outputDir = dir.path();
        engine.cancelFlag = &cancel;
        engine.onLog = [this](const QString& line) {
            logs << line;
            progressAtLog << (progress.isEmpty() ? -1 : progress.last());
            if (!cancelOnLog.pattern().isEmpty() && cancelOnLog.match(line).hasMatch())
                cancel = true;
            if (onLogHook)
                onLogHook(line);
        };
        engine.onProgress = [this](int p) {
            if (p > maxProgress)
                maxProgress = p;
            if (progress.isEmpty() || progress.last() != p)
                progress << p;
            ++progressCalls;
        };
        engine.onFileWritten = [this] { ++filesWritten; };
        engine.onError = [this](const QString& e) { errors << e; };
        engine.now = [this] {
            return ResistanceTestEngineKM4U::Clock::time_point(std::chrono::hours(5)) + fakeNs;
        };
        sim::useManualClock(*hand);
        engine.sleepFor = [this](std::chrono::milliseconds ms) {
            fakeNs += ms;
            sim::advanceClock(*hand, int(ms.count()));
        };
        sim::clearJournal();
    }
    QString file(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    // Blocks a sweep file: a folder in its place cannot be opened for writing.
    void block(const QString& name) const { QVERIFY(QDir(dir.path()).mkdir(name)); }
    QStringList journal(const std::string& op) const { return kbtest::journalTexts(op); }

    QTemporaryDir dir;
    std::unique_ptr<sdk::KaldorM4> hand;
    std::atomic_bool cancel{false};
    QRegularExpression cancelOnLog;
    std::function<void(const QString&)> onLogHook;
    QStringList logs;
    QList<int> progressAtLog;
    QList<int> progress; // distinct values in order
    int maxProgress = -1;
    qint64 progressCalls = 0;
    QStringList errors;
    int filesWritten = 0;
    std::chrono::nanoseconds fakeNs{0};
    ResistanceTestEngineKM4U engine;
};

inline const QString kSidePose = QStringLiteral("SetAllJointPositions(positions=[2048 0 0 0 2048 0 0 0 2048 0 0 0 2048 0 0 0 0 0 0 0])");

inline QString checkSweepFile(const QString& path)
{
    return resistancetest::sweepFileProblem(path, kHeader, 1);
}

} // namespace km4utest
