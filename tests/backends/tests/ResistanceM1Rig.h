#pragma once

// The ten-joint resistance test engine on a fresh simulated hand, shared by
// its tests: a clock that only the engine's sleeps move, what the engine
// reports, and its sweep files read back.
#include "backends/tests/ResistanceTestEngine.h"

#include "ResistanceEngineSupport.h"

#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace m1test {

using namespace corvane::hmi;
namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

using resistancetest::readLines;
using resistancetest::sweepFileProblem;

// One engine on a fresh simulated ten-joint hand. The clock starts at an
// arbitrary point and advances only by the engine's sleeps, so dwell sample
// counts are exact.
struct Rig {
    Rig()
    {
        hand = sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0));
        priv = dynamic_cast<sdk::PrivateKaldor*>(hand.get());
        engine.hand = priv;
        engine.outputDir = dir.path();
        engine.cancelFlag = &cancel;
        engine.onLog = [this](const QString& line) {
            logs << line;
            if (!cancelOnLog.pattern().isEmpty() && cancelOnLog.match(line).hasMatch())
                cancel = true;
            // The journal keeps only its newest entries: a test clears it
            // where the calls it looks at begin.
            if (!clearJournalOnLog.pattern().isEmpty() && clearJournalOnLog.match(line).hasMatch())
                sim::clearJournal();
            if (onLogHook)
                onLogHook(line);
        };
        engine.onProgress = [this](int p) { progress << p; };
        engine.onFileWritten = [this] { ++filesWritten; };
        engine.onError = [this](const QString& e) { errors << e; };
        engine.now = [this] { return ResistanceTestEngine::Clock::time_point(std::chrono::hours(5)) + fakeNs; };
        // The simulated joints move on the same clock.
        sim::useManualClock(*hand);
        engine.sleepFor = [this](std::chrono::milliseconds ms) {
            fakeNs += ms;
            slept += ms;
            sim::advanceClock(*hand, int(ms.count()));
        };
        sim::clearJournal();
    }
    QString file(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QStringList journal(const std::string& op) const { return kbtest::journalTexts(op); }

    QTemporaryDir dir;
    std::unique_ptr<sdk::KaldorM1> hand;
    sdk::PrivateKaldor* priv = nullptr;
    std::atomic_bool cancel{false};
    QRegularExpression cancelOnLog;
    QRegularExpression clearJournalOnLog;
    std::function<void(const QString&)> onLogHook;
    QStringList logs;
    QList<int> progress;
    QStringList errors;
    int filesWritten = 0;
    std::chrono::nanoseconds fakeNs{0};
    std::chrono::milliseconds slept{0};
    ResistanceTestEngine engine;
};

inline const QString kHeader = QStringLiteral("t_ms,round,leg,cmd_pos,fb_pos,vel,cur");

} // namespace m1test
