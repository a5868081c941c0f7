#include "backends/tests/ResistanceTestBackend.h"

#include "app/SaveFile.h"
#include "backends/tests/ResistanceTestEngine.h"
#include "backends/tests/ResistanceTestEngineKM4U.h"

#include "kaldor/kaldor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace corvane::hmi {

namespace sdk = corvane::kaldor;

namespace {

struct Twenty {
    const char* key;
    int joint;
};

// Entries 0..19 of the twenty-joint layout.
constexpr Twenty kTwentyLayout[20] = {
    {"case1", 2},  {"case1", 6},  {"case1", 10}, {"case1", 14}, {"case2", 3},  {"case2", 4},  {"case2", 7},
    {"case2", 8},  {"case2", 11}, {"case2", 12}, {"case2", 15}, {"case2", 16}, {"case3", 1},  {"case3", 5},
    {"case3", 9},  {"case3", 13}, {"case4", 17}, {"case4", 18}, {"case4", 19}, {"case4", 20},
};

} // namespace

ResistanceTestBackend::ResistanceTestBackend(QObject* parent)
    : QObject(parent)
{
    buildLayout(jointCount_);
}

ResistanceTestBackend::~ResistanceTestBackend()
{
    // The engine holds the hand and reports here until it returns: it ends
    // first, and what it still has on its way is dropped.
    tasks_.shutdown();
}

void ResistanceTestBackend::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    emit visibleChanged();
}

void ResistanceTestBackend::setLease(HandLease lease, int jointCount)
{
    // A test runs on the lease it started with: another link or session, or
    // none, ends it.
    if (!(lease == lease_))
        task_.stop();
    lease_ = std::move(lease);
    jointCount_ = jointCount;
    buildLayout(jointCount);
    emit chartModelsChanged();
}

void ResistanceTestBackend::clearLease()
{
    startPending_ = false;
    lease_.reset();
    task_.stop();
}

sdk::PrivateKaldor* ResistanceTestBackend::privateHand() const { return lease_.privateHand(); }

sdk::KaldorM4* ResistanceTestBackend::km4Hand() const { return dynamic_cast<sdk::KaldorM4*>(lease_.hand()); }

void ResistanceTestBackend::buildLayout(int jointCount)
{
    chartModels_.clear();
    chartFiles_.clear();
    chartSeries_ = QVector<ChartSeries>(kChartCount);
    for (int i = 0; i < kChartCount; ++i) {
        QString title;
        if (jointCount == 20) {
            const Twenty& e = kTwentyLayout[i];
            title = tr("关节%1 — %2").arg(e.joint).arg(QLatin1String(e.key));
            chartFiles_ << QStringLiteral("%1_joint_%2.csv").arg(QLatin1String(e.key)).arg(e.joint);
        } else {
            const int joint = i / 2 + 1;
            const bool slow = i % 2 == 0;
            title = (slow ? tr("关节%1 — 慢速") : tr("关节%1 — 快速")).arg(joint);
            chartFiles_ << QStringLiteral("joint_%1_%2.csv").arg(joint).arg(slow ? "slow" : "fast");
        }
        QVariantMap entry;
        entry.insert(QStringLiteral("title"), title);
        entry.insert(QStringLiteral("tMs"), QVariantList());
        entry.insert(QStringLiteral("fbPos"), QVariantList());
        entry.insert(QStringLiteral("cmdPos"), QVariantList());
        chartModels_.append(entry);
    }
}

QString ResistanceTestBackend::chartFileName(int entry) const
{
    return chartFiles_.value(entry);
}

void ResistanceTestBackend::setRunning(bool running)
{
    if (running == running_)
        return;
    running_ = running;
    emit runningChanged();
}

void ResistanceTestBackend::setProgress(int value)
{
    value = std::clamp(value, 0, 100);
    if (value == progressValue_)
        return;
    progressValue_ = value;
    emit progressValueChanged();
}

void ResistanceTestBackend::appendLog(const QString& line)
{
    logLines_->appendLine(line);
    emit logTextChanged();
}

bool ResistanceTestBackend::taskActive() const { return task_.isRunning(); }

bool ResistanceTestBackend::cancelRequested() const { return task_.isStopped(); }

namespace {

// The engines' wait: the test's own when it gave one, else a real wait that a
// cancel ends early, so a disconnect waits for one hand call at most rather
// than a whole one-second settle.
std::function<void(std::chrono::milliseconds)> engineSleep(TaskContext& context,
                                                           std::function<void(std::chrono::milliseconds)> given,
                                                           std::function<void()> checked)
{
    if (given)
        return given;
    return [&context, checked = std::move(checked)](std::chrono::milliseconds ms) {
        context.waitUntil(
            [&checked] {
                if (checked)
                    checked();
                return false;
            },
            int(ms.count()));
    };
}

} // namespace

void ResistanceTestBackend::cancelTest()
{
    if (startPending_) {
        startPending_ = false;
        setRunning(false);
    }
    task_.stop();
}

void ResistanceTestBackend::cancelAndWait() { task_.stopAndWait("ResistanceTestBackend"); }

void ResistanceTestBackend::startTest()
{
    const bool twenty = jointCount_ == 20;
    if ((twenty && !km4Hand()) || (!twenty && !privateHand())) {
        appendLog(tr("[错误] 无设备句柄"));
        return;
    }
    if (running_) {
        appendLog(tr("[提示] 测试正在进行"));
        return;
    }
    if (pollPause_) {
        // The run shows as running while the window's poll leaves its call;
        // it calls the hand only then.
        startPending_ = true;
        setRunning(true);
        if (twenty)
            emit requestPausePolling();
        QPointer<ResistanceTestBackend> self(this);
        pollPause_([self] {
            if (self && std::exchange(self->startPending_, false))
                self->beginTest();
        });
        return;
    }
    beginTest();
}

void ResistanceTestBackend::beginTest()
{
    const bool twenty = jointCount_ == 20;
    if ((twenty && !km4Hand()) || (!twenty && !privateHand())) {
        setRunning(false);
        appendLog(tr("[错误] 无设备句柄"));
        return;
    }
    // A task whose end was delivered may still be returning.
    if (task_.isRunning())
        cancelAndWait();
    setRunning(true);
    setProgress(0);
    logLines_->clear();
    emit logTextChanged();

    const QString stated = twenty ? ResistanceTestEngineKM4U::makeOutputDir(km4Hand())
                                  : ResistanceTestEngine::makeOutputDir(privateHand());
    // Named to the second: a run started within it gets a folder of its own
    // instead of overwriting the last run's files.
    const QString folder = freeFileName(stated, QString());
    QDir().mkpath(folder);
    outputDir_ = folder;
    emit outputDirChanged();
    appendLog(tr("[信息] 输出目录: %1").arg(folder));

    const QString source = twenty ? tr("阻力测试(KM4_M)") : tr("阻力测试");
    // Either engine reports back here the same way, through the task's posts;
    // its cancel is the task's stop, and its waits end on it at once.
    // Everything the task reads of this object is taken now: on its thread it
    // touches this object only through posts, so this object's end need not
    // wait for a call the engine is inside.
    const auto wire = [this, folder, source, right = rightHand_, now = engineNowForTest,
                       sleep = engineSleepForTest, checked = engineWaitCheckedForTest](auto& engine,
                                                                                         TaskContext& context) {
        const auto post = [&context](std::function<void()> work) { context.post(std::move(work)); };
        // Only changes of the percentage are posted: the engine reports every step.
        auto lastProgress = std::make_shared<int>(-1);
        engine.rightHand = right;
        engine.outputDir = folder;
        engine.cancelFlag = &context.stopFlag();
        engine.onLog = [post, this](const QString& line) { post([this, line] { appendLog(line); }); };
        engine.onProgress = [post, lastProgress, this](int p) {
            if (p == *lastProgress)
                return;
            *lastProgress = p;
            post([this, p] { setProgress(p); });
        };
        engine.onFileWritten = [post, this, folder] { post([this, folder] { reloadCharts(folder); }); };
        engine.onError = [post, this, source](const QString& message) {
            post([this, source, message] { emit errorOccurred(source, message); });
        };
        engine.now = now;
        engine.sleepFor = engineSleep(context, sleep, checked);
    };

    bool intervalCached = false;
    int cached = 0;
    std::function<void(TaskContext&)> body;
    // The task holds the lease: the link stays open until its last call.
    const HandLease lease = lease_;
    if (twenty) {
        if (!pollPause_)
            emit requestPausePolling();
        sdk::KaldorM4* hand = km4Hand();
        try {
            cached = hand->GetRequestInterval();
            intervalCached = true;
        } catch (const std::exception& e) {
            appendLog(tr("[警告] 读取请求间隔失败: %1").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            appendLog(tr("[警告] 读取请求间隔失败: %1").arg(tr("未知异常")));
        }
        // Without the old value the interval is left alone: it could not be
        // put back afterwards.
        if (intervalCached) {
            try {
                hand->SetRequestInterval(0);
            } catch (const std::exception& e) {
                appendLog(tr("[警告] 设置请求间隔失败: %1").arg(QString::fromLocal8Bit(e.what())));
            } catch (...) {
                appendLog(tr("[警告] 设置请求间隔失败: %1").arg(tr("未知异常")));
            }
            appendLog(tr("[信息] 已缓存请求间隔 %1ms，临时设为 0ms").arg(cached));
        }
        body = [hand, lease, wire](TaskContext& context) {
            ResistanceTestEngineKM4U engine;
            engine.hand = hand;
            wire(engine, context);
            engine.run();
        };
    } else {
        body = [hand = privateHand(), lease, wire](TaskContext& context) {
            ResistanceTestEngine engine;
            engine.hand = hand;
            wire(engine, context);
            engine.run();
        };
    }

    task_ = tasks_.start(
        [this, body, folder, source, twenty, intervalCached, cached](TaskContext& context) {
            try {
                body(context);
            } catch (...) {
                // The engines handle standard exceptions; anything else a closed
                // library may throw still ends the run the ordinary way.
                const QString message = QStringLiteral("[异常] ") + tr("未知异常");
                context.post([this, message, source] {
                    appendLog(message);
                    emit errorOccurred(source, message);
                });
            }
            context.post([this, folder, twenty, intervalCached, cached] {
                finishRun(folder, twenty, intervalCached, cached);
            });
        },
        lease.session(), OwnerAccess::PostsOnly);
}

void ResistanceTestBackend::finishRun(const QString& folder, bool twentyJoint, bool intervalCached,
                                      int cachedInterval)
{
    setProgress(100);
    appendLog(tr("[完成] 线程结束"));
    setRunning(false);
    reloadCharts(folder);
    sdk::KaldorM4* const km4 = lease_.isLive() ? km4Hand() : nullptr;
    if (twentyJoint && intervalCached && km4) {
        try {
            km4->SetRequestInterval(cachedInterval);
            appendLog(tr("[信息] 已恢复请求间隔 %1ms").arg(cachedInterval));
        } catch (const std::exception& e) {
            appendLog(tr("[警告] 设置请求间隔失败: %1").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            appendLog(tr("[警告] 设置请求间隔失败: %1").arg(tr("未知异常")));
        }
    }
    emit testFinished();
    if (twentyJoint)
        emit requestResumePolling();
}

void ResistanceTestBackend::loadFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    // The page's folder dialog hands a file URL: decoded as a URL, not by
    // cutting its scheme off, so blanks, "%", "#" and non-Latin names stay.
    const QString dir = folder.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
        ? QUrl(folder).toLocalFile()
        : folder;
    if (dir.isEmpty())
        return;
    int found = 0;
    for (const QString& name : std::as_const(chartFiles_)) {
        if (QFileInfo::exists(dir + QLatin1Char('/') + name))
            ++found;
    }
    outputDir_ = QDir::cleanPath(dir);
    emit outputDirChanged();
    reloadCharts(outputDir_);
    appendLog(tr("[信息] 已从本地文件夹加载曲线: %1（检测到 %2 个 CSV 文件）").arg(outputDir_).arg(found));
}

} // namespace corvane::hmi
