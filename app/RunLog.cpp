#include "RunLog.h"

#include "FileLog.h"

#include <QPointer>

#include <vector>

namespace corvane::hmi {

// What the log's notices reach: held by the log, and looked up by a notice
// on its way, which finds it gone once the log is.
struct RunLog::State {
    QPointer<QObject> context;
    FailureReport report;
    std::shared_ptr<FileLog> writer = std::make_shared<FileLog>();
    // Writers of earlier runs still writing their last rows.
    std::vector<std::shared_ptr<FileLog>> retired;
    QMetaObject::Connection notices;
    QString file;
    bool running = false;
    bool recording = true;
    // The run's failure as its writer first named it, and whether it is told.
    QString failedPath;
    QString failedReason;
    bool told = false;

    ~State()
    {
        // Each writer writes what is queued before it goes.
        for (const auto& w : retired)
            w->stop();
        writer->stop();
    }

    void noticeFailure(const QString& path, const QString& reason)
    {
        if (!failedPath.isEmpty() || !FileLog::isFileOfRun(path, file))
            return;
        failedPath = path;
        failedReason = reason;
        tell();
    }

    // Once a run, and only when rows were meant for the file.
    void tell()
    {
        if (failedPath.isEmpty() || told || !context || !report)
            return;
        if (!recording && writer->enqueuedCount() == 0)
            return;
        told = true;
        report(failedPath, failedReason);
    }
};

RunLog::RunLog()
    : state_(std::make_shared<State>())
{
}

RunLog::RunLog(QObject* context, FailureReport report)
    : RunLog()
{
    setFailureReport(context, std::move(report));
}

RunLog::~RunLog() = default;

void RunLog::setFailureReport(QObject* context, FailureReport report)
{
    state_->context = context;
    state_->report = std::move(report);
}

QString RunLog::begin(const QString& folder, const QString& baseName, const QStringList& header)
{
    State& s = *state_;
    std::erase_if(s.retired, [](const std::shared_ptr<FileLog>& w) { return w->isFinished(); });
    if (s.writer->isRunning()) {
        // Still writing the last run's rows: it finishes on its own, and
        // this run gets a writer of its own.
        s.retired.push_back(std::move(s.writer));
        s.writer = std::make_shared<FileLog>();
    }
    QObject::disconnect(s.notices);
    if (s.context) {
        s.notices = QObject::connect(s.writer.get(), &FileLog::writeFailed, s.context.data(),
                                     [weak = std::weak_ptr<State>(state_)](const QString& path, const QString& reason) {
                                         if (const auto state = weak.lock())
                                             state->noticeFailure(path, reason);
                                     });
    }
    // An ended writer's queues are empty: what it could not write was its
    // own run's, counted failed when it ended.
    s.writer->reset(true);
    s.writer->setDirectory(folder);
    s.writer->setFileName(baseName);
    s.writer->setHeader(header);
    s.file = FileLog::filePathOf(folder, baseName);
    s.failedPath.clear();
    s.failedReason.clear();
    s.told = false;
    s.running = true;
    s.writer->start(QThread::InheritPriority);
    return s.file;
}

void RunLog::end()
{
    state_->running = false;
    state_->writer->stop();
}

FileLog* RunLog::writer() const { return state_->writer.get(); }

std::shared_ptr<FileLog> RunLog::sharedWriter() const { return state_->writer; }

QString RunLog::filePath() const { return state_->file; }

bool RunLog::running() const { return state_->running; }

bool RunLog::failed() const { return state_->told; }

void RunLog::setRecording(bool recording)
{
    state_->recording = recording;
    if (recording && state_->running)
        state_->tell();
}

} // namespace corvane::hmi
