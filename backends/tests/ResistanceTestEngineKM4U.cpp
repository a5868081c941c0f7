/*
 * Sweeps joints over the raw range in four cases, writes position and current for each command and
 * keeps the extremes per joint for a summary. run() goes through the cases in order: runCase()
 * moves the joints of a case together through sweepPasses(), runCase4() moves one at a time
 * through sweepThumbJoint(). Both send the whole pose in positions_, set t0_ as time zero and
 * share writeSample(), dwell() and advance(). No joint belongs to two cases, so peaks_ needs one
 * entry per joint. File errors are logged and the test goes on.
 */
#include "backends/tests/ResistanceTestEngineKM4U.h"
#include "backends/tests/ResistanceTestEngine.h"

#include "app/AppPaths.h"
#include "app/AppVersion.h"
#include "app/SaveFile.h"

#include "kaldor/kaldor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <exception>
#include <memory>

namespace corvane::hmi {

namespace {

QString trEngine(const char* text)
{
    return QCoreApplication::translate("ResistanceTestEngineKM4U", text);
}

// Highest raw position; the legs run in steps of 1 and so meet both ends exactly, as atEnd()
// needs.
constexpr int kFullRange = 4095;
constexpr uint8_t kProfilePosition = 7;
// Must keep the column order of writeSample(); there is no velocity here.
const char kSweepHeader[] = "t_ms,round,leg,cmd_pos,fb_pos,cur\n";

// Gives 0 for a joint the list does not reach. Joint 0 gives 0 too: -1 cast to size_t becomes the
// largest value and fails the test.
int16_t valueOf(const std::vector<int16_t>& list, int joint)
{
    const size_t i = static_cast<size_t>(joint - 1);
    return i < list.size() ? list[i] : int16_t(0);
}

// True only for the last command of a leg. The 0 that opens the way up and the 4095 that opens the
// way down do not count, so each turn has one dwell.
bool atEnd(const QString& leg, int cmd)
{
    return (leg == QLatin1String("up") && cmd == kFullRange) || (leg == QLatin1String("down") && cmd == 0);
}

} // namespace

// The first sample sets both ends of the range; otherwise the starting zeros would count, and a
// current staying within 40 to 60 would show a minimum of 0.
void ResistanceTestEngineKM4U::JointCurrentPeaks::add(int16_t pos, int32_t cur)
{
    if (!valid) {
        valid = true;
        posMin = posMax = pos;
        curMin = curMax = cur;
        return;
    }
    posMin = std::min(posMin, pos);
    posMax = std::max(posMax, pos);
    curMin = std::min(curMin, cur);
    curMax = std::max(curMax, cur);
}

std::vector<uint16_t> ResistanceTestEngineKM4U::sidePose()
{
    std::vector<uint16_t> pose(kJoints, 0);
    for (int j : {1, 5, 9, 13})
        pose[j - 1] = 2048;
    return pose;
}

std::vector<uint16_t> ResistanceTestEngineKM4U::zeroPose()
{
    return std::vector<uint16_t>(kJoints, 0);
}

QString ResistanceTestEngineKM4U::summaryPath() const
{
    return outputDir + QStringLiteral("/peaks_summary.csv");
}

// Three decimals, so 2500000 ns reads 2.500. t0_ has to be set first: runCase() does it per case
// and runCase4() per joint, after the settling wait.
QString ResistanceTestEngineKM4U::tMsNow() const
{
    const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clockNow() - t0_).count();
    return QString::number(static_cast<double>(ns) / 1e6, 'f', 3);
}

// Counts joint steps, not commands: a command moving four joints adds 4. Twenty joints with ten
// passes of 8192 commands make the 1638400 of kTotalSteps, so 16384 joint steps are one percent. A
// skipped file or case adds nothing.
void ResistanceTestEngineKM4U::advance(int joints)
{
    stepCounter_ += joints;
    const qint64 percent = static_cast<qint64>(stepCounter_) * 100 / kTotalSteps;
    if (onProgress)
        onProgress(static_cast<int>(std::min<qint64>(100, percent)));
}

// Row and peaks take the same two values. The time comes from the caller, so all joints of a
// command share one.
void ResistanceTestEngineKM4U::writeSample(const Target& t, const QString& tMs, int pass, const QString& leg,
                                           int cmd, const std::vector<int16_t>& positions,
                                           const std::vector<int16_t>& currents)
{
    const int16_t fb = valueOf(positions, t.joint);
    const int16_t cur = valueOf(currents, t.joint);
    peaks_[t.joint - 1].add(fb, cur);
    *t.out << tMs << ',' << pass << ',' << leg << ',' << cmd << ',' << fb << ',' << cur << '\n';
}

// The caller has already written the sample of the arriving command; this adds further ones, with
// a 2 ms pause before each round of reads. The deadline is tested again after the pause, so no
// round starts past it.
bool ResistanceTestEngineKM4U::dwell(const std::vector<Target>& targets, int pass, const QString& leg, int cmd)
{
    const Clock::time_point deadline = clockNow() + std::chrono::seconds(1);
    for (;;) {
        if (clockNow() >= deadline)
            return true;
        if (cancelled())
            return false;
        sleepMs(2);
        if (cancelled())
            return false;
        if (clockNow() >= deadline)
            return true;
        const QString tMs = tMsNow();
        const std::vector<int16_t> positions = hand->GetAllJointPositions();
        const std::vector<int16_t> currents = hand->GetAllJointMotorCurrent();
        for (const Target& t : targets)
            writeSample(t, tMs, pass, leg, cmd, positions, currents);
    }
}

// The summary is small: it is kept whole and the file replaced with every
// change, so it never holds a cut row.
void ResistanceTestEngineKM4U::saveSummary()
{
    // Only the message is limited to the first failure; every later row tries again with the whole
    // text and can bring the file up to date.
    const SaveResult saved = saveFileAtomically(summaryPath(), summary_);
    if (saved || summaryFailed_)
        return;
    summaryFailed_ = true;
    qWarning().noquote() << "[ResistanceTestEngineKM4U]" << saved.error;
    log(trEngine("[错误] 无法写文件 %1").arg(QStringLiteral("peaks_summary.csv")));
}

// Saves after each row, so the rows of finished joints do not depend on the rest of the test. Only
// the current extremes are written, not the position extremes.
void ResistanceTestEngineKM4U::appendPeaksRow(const QString& caseColumn, int joint)
{
    const JointCurrentPeaks& p = peaks_[joint - 1];
    if (!p.valid)
        return;
    QString row;
    QTextStream(&row) << caseColumn << ',' << joint << ',' << p.curMin << ',' << p.curMax << '\n';
    summary_ += row.toUtf8();
    saveSummary();
}

// Makes ten passes of 8192 calls each and ends at the first false. t0_ must be set beforehand, as
// it is not touched here.
bool ResistanceTestEngineKM4U::sweepPasses(const QString& passLog,
                                           const std::function<bool(int, const QString&, int)>& doStep)
{
    const QString up = QStringLiteral("up");
    const QString down = QStringLiteral("down");
    for (int p = 0; p < kPasses; ++p) {
        if (p == 0 || (p + 1) % 5 == 0)
            log(passLog.arg(p + 1).arg(kPasses));
        for (int c = 0; c <= kFullRange; ++c) {
            if (!doStep(p, up, c))
                return false;
        }
        for (int c = kFullRange; c >= 0; --c) {
            if (!doStep(p, down, c))
                return false;
        }
    }
    return true;
}

// Sends one shared position to all the given joints and writes one file for each. Returns false
// only when cancelled: a file that cannot be opened skips the case before the hand moves and still
// gives true, as does a failed write at the end. Joints must lie in 1 to 20, since they index the
// arrays unchecked.
bool ResistanceTestEngineKM4U::runCase(const QString& key, const QString& displayName,
                                       const std::vector<int>& joints, const std::vector<uint16_t>& basePose)
{
    // Locals are destroyed in reverse order, so the streams go before the files they write to.
    std::vector<std::unique_ptr<StreamedFile>> files;
    std::vector<std::unique_ptr<QTextStream>> streams;
    std::vector<Target> targets;
    for (int j : joints) {
        const QString name = QStringLiteral("%1_joint_%2.csv").arg(key).arg(j);
        auto file = std::make_unique<StreamedFile>(outputDir + QLatin1Char('/') + name);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            log(trEngine("[错误] 无法写文件 %1").arg(name));
            return true;
        }
        auto stream = std::make_unique<QTextStream>(file.get());
        *stream << kSweepHeader;
        stream->flush();
        peaks_[j - 1] = JointCurrentPeaks{};
        // Moving the unique_ptr below leaves the stream itself in place, so this raw pointer stays
        // good as long as streams lives.
        targets.push_back({j, stream.get()});
        files.push_back(std::move(file));
        streams.push_back(std::move(stream));
    }

    positions_ = basePose;
    // Makes positions_[j - 1] valid for each of the twenty joints, whatever length basePose has.
    positions_.resize(kJoints, 0);
    hand->SetAllJointPositions(positions_);
    log(trEngine("[信息] %1：已置位，1s 后开始 %2 次往返").arg(displayName).arg(kPasses));
    sleepMs(1000);
    if (cancelled())
        return false;

    t0_ = clockNow();
    const int n = static_cast<int>(joints.size());
    const bool done = sweepPasses(trEngine("[信息] %1：第 %2/%3 次往返…").arg(displayName),
                                  [&](int p, const QString& leg, int c) {
                                      if (cancelled())
                                          return false;
                                      // Only these entries change between commands; the other
                                      // joints keep their value from basePose.
                                      for (int j : joints)
                                          positions_[j - 1] = static_cast<uint16_t>(c);
                                      // The positions returned by the command serve as fb_pos. The
                                      // time is taken after that answer and before the currents
                                      // are read.
                                      const std::vector<int16_t> feedback = hand->SetAllJointPositions(positions_);
                                      const QString tMs = tMsNow();
                                      const std::vector<int16_t> currents = hand->GetAllJointMotorCurrent();
                                      for (const Target& t : targets)
                                          writeSample(t, tMs, p, leg, c, feedback, currents);
                                      // The dwell comes before the count, so a step cancelled in
                                      // it adds no progress.
                                      if (atEnd(leg, c) && !dwell(targets, p, leg, c))
                                          return false;
                                      advance(n);
                                      return true;
                                  });
    if (!done)
        return false;
    // Files are settled one by one: a failed one gets a message and no summary row, while the
    // others still get theirs. The closing message and onFileWritten need all of them.
    bool complete = true;
    for (size_t i = 0; i < files.size(); ++i) {
        streams[i]->flush();
        if (const SaveResult written = files[i]->finish(); !written) {
            qWarning().noquote() << "[ResistanceTestEngineKM4U]" << written.error;
            log(trEngine("[错误] 无法写文件 %1").arg(QFileInfo(files[i]->fileName()).fileName()));
            complete = false;
            continue;
        }
        appendPeaksRow(displayName, joints[i]);
    }
    if (!complete)
        return true;
    log(trEngine("[信息] %1：已完成 %2 路 CSV 文件").arg(displayName).arg(n));
    if (onFileWritten)
        onFileWritten();
    return true;
}

// The direction follows from the two ends, both included: 0 to 4095 counts up, 4095 to 0 counts
// down. runCase4() must have set positions_ before, since only the entry of this joint changes
// here.
bool ResistanceTestEngineKM4U::sweepThumbJoint(int joint, int pass, const QString& leg, int from, int to,
                                               QTextStream& out)
{
    const int dir = from <= to ? 1 : -1;
    const std::vector<Target> targets{{joint, &out}};
    for (int c = from; dir > 0 ? c <= to : c >= to; c += dir) {
        if (cancelled())
            return false;
        positions_[joint - 1] = static_cast<uint16_t>(c);
        hand->SetAllJointPositions(positions_);
        // Unlike in runCase(), the position comes from a read of its own, so the time here lies
        // before both reads.
        const QString tMs = tMsNow();
        const std::vector<int16_t> positions = hand->GetAllJointPositions();
        const std::vector<int16_t> currents = hand->GetAllJointMotorCurrent();
        writeSample(targets.front(), tMs, pass, leg, c, positions, currents);
        if (atEnd(leg, c) && !dwell(targets, pass, leg, c))
            return false;
        advance(1);
    }
    return true;
}

// Treats each joint as a small test of its own, with its own file, time zero and start pose. A
// file error moves on to the next joint; false comes only from a cancel and makes run() end.
bool ResistanceTestEngineKM4U::runCase4()
{
    for (int j : {17, 18, 19, 20}) {
        log(trEngine("[信息] Case 4：大拇指关节 %1 开始").arg(j));
        const QString name = QStringLiteral("case4_joint_%1.csv").arg(j);
        StreamedFile file(outputDir + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            log(trEngine("[错误] 无法写文件 %1").arg(name));
            continue;
        }
        QTextStream out(&file);
        out << kSweepHeader;
        out.flush();
        peaks_[j - 1] = JointCurrentPeaks{};

        // With every joint at 0 first, just the swept one leaves that pose.
        positions_ = zeroPose();
        hand->SetAllJointPositions(positions_);
        log(trEngine("[信息] Case 4-关节%1：已置位（全部为 0），1s 后开始").arg(j));
        sleepMs(1000);
        if (cancelled())
            return false;

        t0_ = clockNow();
        const QString passLog = trEngine("[信息] Case 4-关节%1：第 %2/%3 次往返…").arg(j);
        for (int p = 0; p < kPasses; ++p) {
            if (p == 0 || (p + 1) % 5 == 0)
                log(passLog.arg(p + 1).arg(kPasses));
            if (!sweepThumbJoint(j, p, QStringLiteral("up"), 0, kFullRange, out))
                return false;
            if (!sweepThumbJoint(j, p, QStringLiteral("down"), kFullRange, 0, out))
                return false;
        }
        out.flush();
        if (const SaveResult written = file.finish(); !written) {
            qWarning().noquote() << "[ResistanceTestEngineKM4U]" << written.error;
            log(trEngine("[错误] 无法写文件 %1").arg(name));
            continue;
        }
        appendPeaksRow(QStringLiteral("case4"), j);
        log(trEngine("[信息] Case 4-关节%1：已完成 CSV").arg(j));
        if (onFileWritten)
            onFileWritten();
    }
    return true;
}

// Each case ends before the next sets its pose, and cancelled() is asked in between. The byte
// order mark stands in a literal of its own, because the letters c and a of "case" are hex digits
// and would be read as part of the \xBF escape.
void ResistanceTestEngineKM4U::run()
{
    try {
        log(trEngine("[信息] 开始 KM4_M 阻力测试"));
        // The case names are Chinese: the mark tells spreadsheet programs
        // the file is UTF-8, as in every Chinese CSV of the tool.
        summary_ = "\xEF\xBB\xBF" "case,joint,cur_min,cur_max\n";
        summaryFailed_ = false;
        saveSummary();
        stepCounter_ = 0;

        log(trEngine("[信息] 切换到 PP 模式 (Profile-Position)"));
        // A hand without this interface stays in the mode it has, and the test goes on without a
        // message.
        if (auto* modes = dynamic_cast<corvane::kaldor::IControlMode*>(hand))
            modes->SetAllJointControlMode(std::vector<uint8_t>(kJoints, kProfilePosition));

        positions_ = sidePose();
        hand->SetAllJointPositions(positions_);
        log(trEngine("[信息] 初始置位完成（四指侧摆=2048, 其余=0），等待 1 秒…"));
        sleepMs(1000);
        if (cancelled())
            return;

        log(trEngine("[信息] === Case 1: 指根弯曲(2,6,10,14) 慢行程 ==="));
        // The result is left unused: cancelled() tells a stop apart, and after a file error the
        // next case follows anyway.
        runCase(QStringLiteral("case1"), QString::fromUtf8("Case1 指根弯曲"), {2, 6, 10, 14}, sidePose());
        if (cancelled())
            return;

        log(trEngine("[信息] === Case 2: 指尖弯曲(3,4,7,8,11,12,15,16) 慢行程 ==="));
        runCase(QStringLiteral("case2"), QString::fromUtf8("Case2 指尖弯曲"), {3, 4, 7, 8, 11, 12, 15, 16},
                sidePose());
        if (cancelled())
            return;

        log(trEngine("[信息] === Case 3: 四指侧摆(1,5,9,13) 慢行程 ==="));
        positions_ = zeroPose();
        hand->SetAllJointPositions(positions_);
        log(trEngine("[信息] Case 3：侧摆全置 0，等待 1 秒…"));
        sleepMs(1000);
        if (cancelled())
            return;
        // No cancel check directly after this call, because the return to the side pose and its
        // wait have to come first.
        runCase(QStringLiteral("case3"), QString::fromUtf8("Case3 四指侧摆"), {1, 5, 9, 13}, zeroPose());
        // The side swings go back to the middle even after a cancel, so the
        // fingers do not stay folded onto each other.
        positions_ = sidePose();
        hand->SetAllJointPositions(positions_);
        log(trEngine("[信息] Case 3：侧摆恢复 2048，等待 1 秒…"));
        sleepMs(1000);
        if (cancelled())
            return;

        log(trEngine("[信息] === Case 4: 大拇指逐个关节(17,18,19,20) 慢行程 ==="));
        if (!runCase4())
            return;
        log(trEngine("[信息] KM4_M 阻力测试完成"));
    } catch (const std::exception& e) {
        const QString message = QStringLiteral("[异常] ") + QString::fromLocal8Bit(e.what());
        log(message);
        if (onError)
            onError(message);
    }
}

// The vendor info is asked for twice, in separate blocks, so a failure over one text keeps the
// other. The name itself is built by ResistanceTestEngine, so the folders of both tests follow one
// pattern.
QString ResistanceTestEngineKM4U::makeOutputDir(corvane::kaldor::Kaldor* hand)
{
    QString serial;
    QString firmware;
    // Runs on the UI thread: whatever the library throws must end here.
    if (hand) {
        try {
            serial = QString::fromStdString(hand->GetVendorInfo().serialNumber);
        } catch (...) {
            serial.clear();
        }
        try {
            firmware = QString::fromStdString(hand->GetVendorInfo().softwareVersion.ToString());
        } catch (...) {
            firmware.clear();
        }
    }
    return ResistanceTestEngine::outputDirFor(QStringLiteral("/resistance_test_km4u_"), serial, firmware);
}

} // namespace corvane::hmi
