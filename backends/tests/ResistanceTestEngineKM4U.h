#pragma once

#include "backends/tests/ResistanceRunHooks.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

class QTextStream;

namespace corvane::kaldor {
class Kaldor;
} // namespace corvane::kaldor

namespace corvane::hmi {

// Joint resistance test of the twenty-joint hand: after switching every joint
// to profile-position control it sweeps four cases (knuckles together,
// fingertips together, the four side swings together, then each thumb joint
// alone) ten times over the whole raw range and back in steps of 1, with a
// one-second dwell at both ends. Each swept joint gets a CSV file per case,
// the current extremes go to peaks_summary.csv. One engine serves one run;
// run() blocks and is meant for a pool thread; it reports only through the
// callbacks.
struct ResistanceTestEngineKM4U : ResistanceRunHooks {
    corvane::kaldor::Kaldor* hand = nullptr; // not owned; valid for the whole run
    bool rightHand = true;                   // carried; both sides use the same poses
    QString outputDir;                       // already created

    static constexpr int kJoints = 20;
    static constexpr int kTotalSteps = 1638400;
    static constexpr int kPasses = 10;

    void run();

    // Folder of a new run under exportDir(); not created here.
    static QString makeOutputDir(corvane::kaldor::Kaldor* hand);

    // Every joint 0 except the four side swings (1, 5, 9, 13) at 2048.
    static std::vector<uint16_t> sidePose();
    static std::vector<uint16_t> zeroPose();

    struct JointCurrentPeaks {
        bool valid = false;
        int16_t posMin = 0, posMax = 0;
        int32_t curMin = 0, curMax = 0;
        void add(int16_t pos, int32_t cur);
    };

private:
    struct Target {
        int joint = 0;
        QTextStream* out = nullptr;
    };

    QString summaryPath() const;

    bool runCase(const QString& key, const QString& displayName, const std::vector<int>& joints,
                 const std::vector<uint16_t>& basePose);
    bool runCase4();
    // One leg of passes over the range; false when a step asked to stop.
    bool sweepPasses(const QString& passLog, const std::function<bool(int, const QString&, int)>& doStep);
    bool sweepThumbJoint(int joint, int pass, const QString& leg, int from, int to, QTextStream& out);
    // Samples at the end position for one second; false when cancelled.
    bool dwell(const std::vector<Target>& targets, int pass, const QString& leg, int cmd);
    void writeSample(const Target& t, const QString& tMs, int pass, const QString& leg, int cmd,
                     const std::vector<int16_t>& positions, const std::vector<int16_t>& currents);
    QString tMsNow() const;
    void advance(int joints);
    void appendPeaksRow(const QString& caseColumn, int joint);
    void saveSummary();

    std::vector<uint16_t> positions_;
    QByteArray summary_;        // peaks_summary.csv as written so far
    bool summaryFailed_ = false; // a save of the summary failed; said once
    int stepCounter_ = 0;
    Clock::time_point t0_{};
    std::array<JointCurrentPeaks, kJoints> peaks_{};
};

} // namespace corvane::hmi
