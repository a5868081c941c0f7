/*
 * Drives a hand through slow and fast position sweeps, writes the samples as CSV rows and collects
 * the extremes per joint and speed. run() calls sweepJoint() and then sweepGroup(); both hand
 * their movement to passes() as a callback, and each command ends in stepCommon(), which samples,
 * dwells and counts progress. peaks_ is filled by sample() and read by appendSummary() once both
 * speeds have run. The sweeps return nothing, so run() asks cancelled() after each of them.
 */
#include "backends/tests/ResistanceTestEngine.h"

#include "app/AppPaths.h"
#include "app/AppVersion.h"
#include "app/SaveFile.h"

#include "kaldor/kaldor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QTextStream>

#include <exception>
#include <memory>

namespace corvane::hmi {

namespace {

QString trEngine(const char* text)
{
    return QCoreApplication::translate("ResistanceTestEngine", text);
}

// Highest raw position. A step must divide it evenly, or a leg misses the end value stepCommon()
// waits for: 4095 / 15 = 273, so 1 and 15 both fit.
constexpr int kFullRange = 4095;
constexpr int kGroup[4] = {5, 6, 8, 10};

// Second index of peaks_; every name other than "slow" lands in the fast column.
int speedIndex(const QString& name)
{
    return name == QLatin1String("slow") ? 0 : 1;
}

// Commands in one pass, both ends counted in each leg: step 15 gives 273 * 2 + 2 = 548, step 1
// gives 8192. Ten passes of each make 87400, and joints 1, 2, 3 and the group together give the
// 349600 of kTotalSteps, which has to follow a change of steps or passes.
int stepsPerPass(int step)
{
    return step == 1 ? 8192 : kFullRange / step * 2 + 2;
}

QString summaryPath(const QString& dir)
{
    return dir + QStringLiteral("/peaks_summary.csv");
}

const char kSweepHeader[] = "t_ms,round,leg,cmd_pos,fb_pos,vel,cur\n";

} // namespace

// The first sample becomes both minimum and maximum, so the zeros the fields start with do not
// count: 300 and then 280 gives 280 to 300, not 0 to 300.
void ResistanceTestEngine::JointPeaks::add(int16_t pos, int32_t vel, int32_t cur)
{
    if (!valid) {
        valid = true;
        posMin = posMax = pos;
        velMin = velMax = vel;
        curMin = curMax = cur;
        return;
    }
    posMin = std::min(posMin, pos);
    posMax = std::max(posMax, pos);
    velMin = std::min(velMin, vel);
    velMax = std::max(velMax, vel);
    curMin = std::min(curMin, cur);
    curMax = std::max(curMax, cur);
}

// Reads little-endian signed 16-bit values from three blocks of 20 bytes: position, velocity,
// current.
ResistanceTestEngine::Cvp ResistanceTestEngine::decode(const std::vector<uint8_t>& report, int joint)
{
    Cvp v;
    const int i = joint - 1;
    // The size covers the farthest read: joint 10 has i = 9, and its current takes bytes 58 and
    // 59.
    if (report.size() < 60 || i < 0 || i > 9)
        return v;
    // Joined as unsigned and then cast, so the top bit becomes the sign: bytes FF FF give -1.
    auto at = [&](int offset) {
        return static_cast<int16_t>(static_cast<uint16_t>(report[offset])
                                    | (static_cast<uint16_t>(report[offset + 1]) << 8));
    };
    v.pos = at(2 * i);
    v.vel = at(20 + 2 * i);
    v.cur = at(40 + 2 * i);
    return v;
}

// Starts from full range with joints 4 and 7 at 0, then puts the joint to be swept, or the whole
// group, at 0. joint must be 0 to 10, as it indexes the pose unchecked.
std::vector<uint16_t> ResistanceTestEngine::startPose(int joint, bool rightHand)
{
    std::vector<uint16_t> pose(10, kFullRange);
    pose[3] = 0;
    pose[6] = 0;
    if (joint == 0) {
        for (int j : kGroup)
            pose[j - 1] = 0;
    } else {
        pose[joint - 1] = 0;
    }
    // Mirroring comes last, so it works on the finished pose: joint 4 goes from 0 to 4095.
    if (!rightHand) {
        for (int j : {2, 4, 7, 9})
            pose[j - 1] = static_cast<uint16_t>(kFullRange - pose[j - 1]);
    }
    return pose;
}

// A cancel leaves the loops with break instead of returning, so the report interval is put back to
// 0 on that way out too. A CSV file that cannot be opened does not stop the run; the next sweep
// follows.
void ResistanceTestEngine::run()
{
    try {
        bool confirmed = false;
        for (int attempt = 0; attempt < 3 && !confirmed; ++attempt) {
            confirmed = hand->SetCvpReportInterval(2);
            if (!confirmed)
                sleepMs(50);
        }
        if (confirmed)
            log(trEngine("[信息] 已设置 PLOT/CVP 上报间隔 2ms (0x28)"));
        else
            log(trEngine("[警告] 0x28 设置 2ms 未确认成功（已重试 3 次），继续测试"));

        // Saving the header at once brings a write error to light before the first sweep.
        summary_ = "joint,mode,pos_min,pos_max,vel_min,vel_max,cur_min,cur_max\n";
        summaryFailed_ = false;
        saveSummary();

        stepCounter_ = 0;
        for (int j = 1; j <= 3; ++j) {
            sweepJoint(j, QStringLiteral("slow"), 1);
            if (cancelled())
                break;
            sweepJoint(j, QStringLiteral("fast"), 15);
            if (cancelled())
                break;
            // Reached only when neither speed was cancelled, so a joint with a half-done sweep
            // gets no summary rows.
            appendSummary({j});
        }
        if (!cancelled()) {
            sweepGroup(QStringLiteral("slow"), 1);
            if (!cancelled())
                sweepGroup(QStringLiteral("fast"), 15);
            if (!cancelled())
                appendSummary({5, 6, 8, 10});
        }

        hand->SetCvpReportInterval(0);
        log(trEngine("[信息] 已恢复 CVP 上报间隔 0 (0x28)"));
    } catch (const std::exception& e) {
        const QString what = QString::fromLocal8Bit(e.what());
        log(trEngine("[异常] %1").arg(what));
        if (onError)
            onError(trEngine("扫描异常: %1").arg(what));
        // The hand may be what threw, so a second exception is swallowed here; otherwise it would
        // leave run().
        try {
            hand->SetCvpReportInterval(0);
        } catch (...) {
        }
    }
}

// The summary is small: it is kept whole and the file replaced with every
// change, so it never holds a cut row.
void ResistanceTestEngine::saveSummary()
{
    // summaryFailed_ silences only the message: each later change still tries to save the whole
    // text, so a passing fault costs no rows.
    const SaveResult saved = saveFileAtomically(summaryPath(outputDir), summary_);
    if (saved || summaryFailed_)
        return;
    summaryFailed_ = true;
    qWarning().noquote() << "[ResistanceTestEngine]" << saved.error;
    log(trEngine("[错误] 无法写文件 %1").arg(QStringLiteral("peaks_summary.csv")));
}

// Adds the slow and then the fast row of each joint and saves them in one go. A speed without
// samples is left out, as when its CSV file could not be opened.
void ResistanceTestEngine::appendSummary(const std::vector<int>& joints)
{
    QString rows;
    QTextStream out(&rows);
    for (int j : joints) {
        for (int speed = 0; speed < 2; ++speed) {
            const JointPeaks& p = peaks_[j - 1][speed];
            if (!p.valid)
                continue;
            out << j << ',' << (speed == 0 ? "slow" : "fast") << ',' << p.posMin << ',' << p.posMax << ','
                << p.velMin << ',' << p.velMax << ',' << p.curMin << ',' << p.curMax << '\n';
        }
    }
    out.flush();
    if (rows.isEmpty())
        return;
    summary_ += rows.toUtf8();
    saveSummary();
}

// Serves all targets from a single report, so the joints of the group share one time, taken just
// after the report is read.
void ResistanceTestEngine::sample(const std::vector<Target>& targets, int pass, const QString& leg, int cmd)
{
    const std::vector<uint8_t> report = hand->GetCvpReport();
    const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clockNow() - t0_).count();
    const QString tMs = QString::number(static_cast<double>(ns) / 1e6, 'f', 3);
    for (const Target& t : targets) {
        const Cvp v = decode(report, t.joint);
        t.peaks->add(v.pos, v.vel, v.cur);
        *t.out << tMs << ',' << pass << ',' << leg << ',' << cmd << ',' << v.pos << ',' << v.vel << ','
               << v.cur << '\n';
    }
}

// Does what follows a position command. takeSample hides whether one joint or the group is read;
// joint is needed only for the log line. Returns false only when cancelled during the dwell, and
// then the step is not counted.
bool ResistanceTestEngine::stepCommon(int joint, bool logSteps, int pass, const QString& leg, int cmd,
                                      const std::function<void(int, const QString&, int)>& takeSample)
{
    takeSample(pass, leg, cmd);
    // The leg matters as well as the value: 4095 is commanded twice in a row, last going up and
    // first going down, and just the first of the two gets the dwell.
    const bool atEnd = (leg == QLatin1String("up") && cmd == kFullRange)
        || (leg == QLatin1String("down") && cmd == 0);
    if (atEnd) {
        const Clock::time_point deadline = clockNow() + std::chrono::seconds(1);
        for (;;) {
            if (clockNow() >= deadline)
                break;
            if (cancelled())
                return false;
            sleepMs(2);
            if (cancelled())
                return false;
            // Checked again after the pause, so no sample starts once the second is over.
            if (clockNow() >= deadline)
                break;
            takeSample(pass, leg, cmd);
        }
    }
    ++stepCounter_;
    if (onProgress)
        onProgress(static_cast<int>(static_cast<qint64>(stepCounter_) * 100 / kTotalSteps));
    // The counter runs on through the whole test, while the time starts anew with each sweep.
    if (logSteps && stepCounter_ % 4000 == 0) {
        const double secs =
            std::chrono::duration_cast<std::chrono::duration<double>>(clockNow() - t0_).count();
        log(trEngine("[信息] 关节%1 已完成 %2 步, cmd=%3, 耗时 %4s")
                .arg(joint)
                .arg(stepCounter_)
                .arg(cmd)
                .arg(QString::number(secs, 'f', 1)));
    }
    return true;
}

// Runs the command sequence and stops at the first false from doStep. Setting t0_ here starts t_ms
// anew with each sweep, after the settling wait.
bool ResistanceTestEngine::passes(const QString& logPrefix, int step,
                                  const std::function<bool(int, const QString&, int)>& doStep)
{
    t0_ = clockNow();
    const QString up = QStringLiteral("up");
    const QString down = QStringLiteral("down");
    for (int p = 0; p < kPasses; ++p) {
        // Logs passes 1, 5 and 10. arg() fills the lowest marker left, so callers must fill their
        // own markers first.
        if (p == 0 || (p + 1) % 5 == 0)
            log(logPrefix.arg(p + 1).arg(kPasses));
        for (int c = 0; c <= kFullRange; c += step) {
            if (!doStep(p, up, c))
                return false;
        }
        // c has to be signed, because the loop ends by going below 0, to -1 or -15.
        for (int c = kFullRange; c >= 0; c -= step) {
            if (!doStep(p, down, c))
                return false;
        }
    }
    return true;
}

// Opens the file before moving anything, so an unwritable folder costs no hand movement. After a
// cancel or a failed write, onFileWritten is not called.
void ResistanceTestEngine::sweepJoint(int joint, const QString& name, int step)
{
    const QString fileName = QStringLiteral("joint_%1_%2.csv").arg(joint).arg(name);
    StreamedFile file(outputDir + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        log(trEngine("[错误] 无法写文件 %1").arg(fileName));
        return;
    }
    // Declared after file so that it is destroyed first: a QTextStream writes its remaining text
    // to the device when it goes.
    QTextStream out(&file);
    out << kSweepHeader;
    JointPeaks& peaks = peaks_[joint - 1][speedIndex(name)];
    peaks = JointPeaks{};

    hand->SetAllAxisPos(startPose(joint, rightHand));
    log(trEngine("[信息] 关节%1 %2：已置位，1s 后开始 %3 次往返").arg(joint).arg(name).arg(kPasses));
    sleepMs(1000);
    if (cancelled())
        return;
    log(trEngine("[信息] 关节%1 %2：开始扫描（共 %3 步/次往返）").arg(joint).arg(name).arg(stepsPerPass(step)));

    const std::vector<Target> targets{{joint, &out, &peaks}};
    auto takeSample = [&](int p, const QString& leg, int c) { sample(targets, p, leg, c); };
    const QString passLog = trEngine("[信息] 关节%1 %2：第 %3/%4 次往返…").arg(joint).arg(name);
    const bool done = passes(passLog, step, [&](int p, const QString& leg, int c) {
        // Asked before the command, so a cancelled run sends no further position.
        if (cancelled())
            return false;
        hand->SetSingleAxisPos(static_cast<uint8_t>(joint), static_cast<uint16_t>(c));
        return stepCommon(joint, true, p, leg, c, takeSample);
    });
    if (!done)
        return;
    out.flush();
    if (const SaveResult written = file.finish(); !written) {
        qWarning().noquote() << "[ResistanceTestEngine]" << written.error;
        log(trEngine("[错误] 无法写文件 %1").arg(fileName));
        return;
    }
    log(trEngine("[信息] 关节%1 %2 已写入 %3").arg(joint).arg(name).arg(fileName));
    if (onFileWritten)
        onFileWritten();
}

// Moves the four joints with whole-hand commands and writes one file for each. If one file cannot
// be opened, the sweep is given up before the hand moves. A command counts as one progress step,
// not four.
void ResistanceTestEngine::sweepGroup(const QString& name, int step)
{
    // Held by pointer, because streams and targets keep raw addresses that must survive growth of
    // the vectors. The streams come second, so they are destroyed before their files.
    std::vector<std::unique_ptr<StreamedFile>> files;
    std::vector<std::unique_ptr<QTextStream>> streams;
    for (int j : kGroup) {
        auto file = std::make_unique<StreamedFile>(outputDir + QStringLiteral("/joint_%1_%2.csv").arg(j).arg(name));
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            log(trEngine("[错误] 无法写入并联关节 CSV（5/6/8/10）"));
            return;
        }
        files.push_back(std::move(file));
    }
    std::vector<Target> targets;
    // files was filled in the order of kGroup, so one index serves for file and joint.
    for (size_t i = 0; i < files.size(); ++i) {
        streams.push_back(std::make_unique<QTextStream>(files[i].get()));
        *streams.back() << kSweepHeader;
        JointPeaks& peaks = peaks_[kGroup[i] - 1][speedIndex(name)];
        peaks = JointPeaks{};
        targets.push_back({kGroup[i], streams.back().get(), &peaks});
    }

    hand->SetAllAxisPos(startPose(0, rightHand));
    log(trEngine("[信息] 关节5/6/8/10 并联 %1：已置位，1s 后开始 %2 次往返").arg(name).arg(kPasses));
    sleepMs(1000);
    if (cancelled())
        return;

    // Every command sends all ten positions, so joints outside the group need a value to hold. It
    // comes from the pose the hand returns after the wait; entries not delivered become 2048.
    std::vector<uint16_t> base = hand->GetAllAxisPos();
    if (base.size() < 10)
        base.resize(10, 2048);

    auto takeSample = [&](int p, const QString& leg, int c) { sample(targets, p, leg, c); };
    const QString passLog = trEngine("[信息] 关节5/6/8/10 并联 %1：第 %2/%3 次往返…").arg(name);
    const bool done = passes(passLog, step, [&](int p, const QString& leg, int c) {
        if (cancelled())
            return false;
        for (int j : kGroup)
            base[j - 1] = static_cast<uint16_t>(c);
        hand->SetAllAxisPos(base);
        return stepCommon(0, false, p, leg, c, takeSample);
    });
    if (!done)
        return;
    for (auto& s : streams)
        s->flush();
    // Each file is finished even after one has failed, but the closing message and onFileWritten
    // need all four.
    bool complete = true;
    for (auto& f : files) {
        if (const SaveResult written = f->finish(); !written) {
            qWarning().noquote() << "[ResistanceTestEngine]" << written.error;
            complete = false;
        }
    }
    if (!complete) {
        log(trEngine("[错误] 无法写入并联关节 CSV（5/6/8/10）"));
        return;
    }
    log(trEngine("[信息] 关节5/6/8/10 并联 %1：已完成 joint_5/6/8/10 四路 CSV").arg(name));
    if (onFileWritten)
        onFileWritten();
}

// Serial and firmware are asked for in separate blocks, so a failure of one does not lose the
// other.
QString ResistanceTestEngine::makeOutputDir(corvane::kaldor::PrivateKaldor* hand)
{
    QString serial;
    QString firmware;
    // Runs on the UI thread: whatever the library throws must end here.
    if (hand) {
        try {
            serial = QString::fromStdString(hand->GetProductSerialNumber().ToString());
        } catch (...) {
            serial.clear();
        }
        try {
            firmware = QString::fromStdString(hand->GetVersionInfo().softwareVersion.ToString());
        } catch (...) {
            firmware.clear();
        }
    }
    return outputDirFor(QStringLiteral("/resistance_test_"), serial, firmware);
}

// The prefix is not cleaned, as it brings the leading slash. The time goes down to seconds, so two
// calls with the same texts in the same second give the same folder.
QString ResistanceTestEngine::outputDirFor(const QString& prefix, const QString& serial, QString firmware)
{
    if (firmware.isEmpty())
        firmware = QStringLiteral("unknown");
    QString tool = QString::fromLatin1(kAppVersion);
    if (tool.isEmpty())
        tool = QCoreApplication::applicationVersion();
    if (tool.isEmpty())
        tool = QStringLiteral("unknown");

    return exportDir() + prefix + sanitizeFileComponent(serial) + QLatin1Char('_')
        + sanitizeFileComponent(QStringLiteral("f") + firmware) + QLatin1Char('_')
        + sanitizeFileComponent(QStringLiteral("h") + tool) + QLatin1Char('_')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

} // namespace corvane::hmi
