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
class PrivateKaldor;
} // namespace corvane::kaldor

namespace corvane::hmi {

// Joint resistance test of a ten-joint hand: each of joints 1, 2, 3 and the
// group 5/6/8/10 is swept over the whole raw range and back, ten passes at
// step 1 and ten at step 15, with a one-second dwell at both ends; every
// sample goes to a CSV file per joint and speed, the extremes to
// peaks_summary.csv. One engine serves one run; run() blocks and is meant for
// a pool thread. It reports only through the callbacks.
struct ResistanceTestEngine : ResistanceRunHooks {
    corvane::kaldor::PrivateKaldor* hand = nullptr; // not owned; valid for the whole run
    bool rightHand = true;
    QString outputDir; // already created

    static constexpr int kTotalSteps = 349600;
    static constexpr int kPasses = 10;

    void run();

    // Folder of a new run under exportDir(); not created here.
    static QString makeOutputDir(corvane::kaldor::PrivateKaldor* hand);
    // "<exportDir>/<prefix><serial>_f<firmware>_h<tool>_<time>", each text
    // part cleaned for a file name; an empty firmware reads "unknown".
    static QString outputDirFor(const QString& prefix, const QString& serial, QString firmware);

    // Start pose of a single joint (1-based) or of the group (joint 0).
    static std::vector<uint16_t> startPose(int joint, bool rightHand);

    struct JointPeaks {
        bool valid = false;
        int16_t posMin = 0, posMax = 0;
        int32_t velMin = 0, velMax = 0;
        int32_t curMin = 0, curMax = 0;
        void add(int16_t pos, int32_t vel, int32_t cur);
    };

    // Position, velocity and current of joint j (1-based) in a report; all
    // three 0 for a report shorter than 60 bytes or a joint above 10.
    struct Cvp {
        int16_t pos = 0;
        int16_t vel = 0;
        int16_t cur = 0;
    };
    static Cvp decode(const std::vector<uint8_t>& report, int joint);

private:
    struct Target {
        int joint = 0;
        QTextStream* out = nullptr;
        JointPeaks* peaks = nullptr;
    };

    void sweepJoint(int joint, const QString& name, int step);
    void sweepGroup(const QString& name, int step);
    bool passes(const QString& logPrefix, int step,
                const std::function<bool(int pass, const QString& leg, int cmd)>& doStep);
    bool stepCommon(int joint, bool logSteps, int pass, const QString& leg, int cmd,
                    const std::function<void(int pass, const QString& leg, int cmd)>& sample);
    void sample(const std::vector<Target>& targets, int pass, const QString& leg, int cmd);
    void appendSummary(const std::vector<int>& joints);
    void saveSummary();

    QByteArray summary_;        // peaks_summary.csv as written so far
    bool summaryFailed_ = false; // a save of the summary failed; said once
    int stepCounter_ = 0;
    Clock::time_point t0_{};
    // Peaks per joint (index j - 1) and speed (0 slow, 1 fast).
    std::array<std::array<JointPeaks, 2>, 10> peaks_{};
};

} // namespace corvane::hmi
