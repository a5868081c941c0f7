// The user window's CSV logs: the poll log and the action log, their files,
// their rows and their ends.
#include "backends/user/UserMainWindow.h"
#include "backends/user/UserMainWindowParts.h"

#include "app/AppContext.h"
#include "app/AppPaths.h"
#include "app/AppVersion.h"
#include "app/FileLog.h"
#include "app/RunLog.h"
#include "app/SaveFile.h"
#include "backends/control/ControlPanelBackend.h"
#include "backends/engineering/DirectoryHelpers.h"
#include "connection/ConnectionBackend.h"
#include "poll/MainPollWorker.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace corvane::hmi {

namespace {

// Header of a CSV log: "timestamp", then each group for joints 1 to n.
QStringList csvHeader(std::initializer_list<const char*> groups, int n)
{
    QStringList header{QStringLiteral("timestamp")};
    for (const char* group : groups) {
        for (int j = 1; j <= n; ++j)
            header << QString::fromLatin1(group).arg(j);
    }
    return header;
}

// A CSV log of the window that tells once when its rows do not reach its
// file (a full disk, a read-only folder): a line in the system log, a toast,
// and the path no longer shown as the one being recorded. `shownPath` and
// `setShownPath` are the hub's path of that log; once the hub shows another
// file, the notice is left alone.
RunLog* newRunLog(UserMainWindow* window, ControlPanelBackend* hub, QString (ControlPanelBackend::*shownPath)() const,
                   void (ControlPanelBackend::*setShownPath)(const QString&))
{
    return new RunLog(window, [window, hub = QPointer<ControlPanelBackend>(hub), shownPath,
                               setShownPath](const QString& path, const QString& reason) {
        if (!hub || !FileLog::isFileOfRun(path, (hub->*shownPath)()))
            return;
        qWarning().noquote() << "[UserMainWindow] CSV log:" << reason;
        const QString message = UserMainWindow::tr("CSV 写入失败: %1").arg(path);
        (hub->*setShownPath)(QString());
        hub->appendLogLine(message);
        emit window->errorOccurred(UserMainWindow::tr("CSV 日志"), message);
    });
}

} // namespace

using namespace userwindow;

void UserMainWindow::startPollCsvLog()
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    if (!connection)
        return;
    closeFileLog(pollCsvLog_);
    const QString folder = ensureDirectory(exportDir() + QStringLiteral("/poll_log"));
    // Named to the second: a log switched off and on again within it gets a
    // file of its own instead of a second header in the first one.
    const QString baseName = FileLog::freeBaseName(
        folder, QStringLiteral("%1_%2_f%3_h%4_%5")
                    .arg(productTag(connection->productType()),
                         sanitizeFileComponent(deviceInfo_.value(QStringLiteral("serialNumber")).toString().trimmed()),
                         sanitizeFileComponent(deviceInfo_.value(QStringLiteral("swVersion")).toString().trimmed()),
                         QString::fromLatin1(kAppVersion),
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));

    const int n = csvJointCount();
    pollCsvColumns_ = n;
    const QString path = FileLog::filePathOf(folder, baseName);
    if (controlPanelBackend_)
        controlPanelBackend_->setCsvLogPath(path);
    pollCsvLog_ = newRunLog(this, controlPanelBackend_, &ControlPanelBackend::csvLogPath,
                             &ControlPanelBackend::setCsvLogPath);
    pollCsvLog_->begin(folder, baseName, csvHeader({"pos_%1", "temp_%1", "current_%1", "err_%1"}, n));

    qDebug() << "[UserMainWindow] CSV log started:" << path;
}

FileLog* UserMainWindow::pollCsvLog() const { return pollCsvLog_ ? pollCsvLog_->writer() : nullptr; }

FileLog* UserMainWindow::actionCsvLog() const { return actionCsvLog_ ? actionCsvLog_->writer() : nullptr; }

void UserMainWindow::appendPollCsvRow()
{
    // Every group has exactly as many cells as the header names, so columns never
    // shift when the hand returns fewer (or more) values than at the log's start.
    const int n = pollCsvColumns_;
    QStringList cells;
    cells.reserve(4 * n);
    auto group = [&](const auto& values) {
        for (int i = 0; i < n; ++i)
            cells << (i < static_cast<int>(values.size()) ? QString::number(values[static_cast<size_t>(i)])
                                                          : QStringLiteral("0"));
    };
    group(lastPositions_);
    group(lastTemperatures_);
    group(lastCurrents_);
    group(lastErrorCodes_);
    pollCsvLog_->writer()->enqueueRow(cells);
}

void UserMainWindow::stopPollCsvLog()
{
    if (pollCsvLog_) {
        qDebug() << "[UserMainWindow] CSV log stopped";
        closeFileLog(pollCsvLog_);
    }
    if (controlPanelBackend_)
        controlPanelBackend_->setCsvLogPath(QString());
}

void UserMainWindow::updateActionCsvLogPath()
{
    if (!controlPanelBackend_)
        return;
    if (!controlPanelBackend_->actionCsvLogEnabled()) {
        controlPanelBackend_->setActionCsvLogPath(QString());
        return;
    }
    const QString folder = ensureDirectory(exportDir() + QStringLiteral("/action_log"));
    // A free name: a switch turned on twice within a second must not
    // continue the first file.
    controlPanelBackend_->setActionCsvLogPath(freeFileName(
        folder + QLatin1Char('/') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
            + QStringLiteral("_action.csv"),
        QStringLiteral(".csv")));
}

void UserMainWindow::startActionCsvLog()
{
    if (actionCsvLog_)
        return;
    const QString path = controlPanelBackend_ ? controlPanelBackend_->actionCsvLogPath() : QString();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);

    const int n = csvJointCount();
    actionCsvLog_ = newRunLog(this, controlPanelBackend_, &ControlPanelBackend::actionCsvLogPath,
                               &ControlPanelBackend::setActionCsvLogPath);
    actionCsvLog_->begin(info.absolutePath(), info.completeBaseName(),
                         csvHeader({"cmd_pos_%1", "feed_pos_%1", "torque_%1", "velocity_%1", "current_%1", "temp_%1",
                                    "err_%1"},
                                   n));

    savedPollTimerEnabled_ = pollTimerEnabled_;
    if (pollWorker_) {
        pollWorker_->setActionCsvColumns(n);
        pollWorker_->setActionCsvLog(actionCsvLog_->sharedWriter());
        pollWorker_->setActionCsvLogEnabled(true);
    }
    if (pollTimer_)
        pollTimer_->stop();
    qDebug() << "[UserMainWindow] Action CSV log started, poll stopped (saved pollTimerEnabled="
             << savedPollTimerEnabled_ << "):" << path;
}

// Takes the action log away from the worker and ends it without waiting for
// the worker: a row the worker is making meanwhile still goes to the log it
// began with, which the worker's share keeps until then, and is dropped
// there. The log's own writer drains what was queued and closes the file
// before this returns, so a log begun next on the same file follows it.
void UserMainWindow::endActionLog()
{
    if (pollWorker_) {
        pollWorker_->setActionCsvLogEnabled(false);
        pollWorker_->setActionCsvLog(nullptr);
    }
    if (!actionCsvLog_)
        return;
    actionCsvLog_->end();
    actionCsvLog_->writer()->wait();
    closeFileLog(actionCsvLog_);
}

void UserMainWindow::endActionCsvLog()
{
    if (!actionCsvLog_)
        return;
    qDebug() << "[UserMainWindow] Action CSV log stopped";
    endActionLog();
    if (savedPollTimerEnabled_)
        startPollTimerIfReady();
    qDebug() << "[UserMainWindow] Action CSV log ended, poll timer restored to enabled=" << savedPollTimerEnabled_;
}

} // namespace corvane::hmi
