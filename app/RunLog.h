#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvane::hmi {

class FileLog;

// The CSV log of the runs of a test, one file a run: a writer (FileLog) for
// the run's file that starts each run with empty queues, and one report a
// run when its rows cannot reach that file. A writer still writing the last
// run's rows when the next run begins is left to finish on its own, and a
// late notice of it is not taken for the new run's.
//
// Used on the thread of the report's context object (the UI thread); the
// writer it hands out queues rows from any thread. The log may be let go on
// another thread (a run that held it last): a notice on its way then finds
// nothing to tell.
class RunLog {
public:
    // Told once a run, on the context's thread: the run's file (or the part
    // of it) that its rows cannot reach, and why.
    using FailureReport = std::function<void(const QString& path, const QString& reason)>;

    RunLog();
    RunLog(QObject* context, FailureReport report);
    // Stops the writers; the last of them to go waits until it has written
    // the rows still queued.
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Where failures are told from the next run on; a report of the context
    // gone is dropped.
    void setFailureReport(QObject* context, FailureReport report);

    // Starts the log of a new run: its writer writes "<baseName>.csv" in
    // `folder` (empty: the writer's default one; made when missing), `header`
    // first. Returns the file's path.
    QString begin(const QString& folder, const QString& baseName, const QStringList& header);
    // The run ends: its writer writes what is queued and ends. Does not wait.
    void end();

    // The current run's writer (the last run's after end()); never null.
    FileLog* writer() const;
    // The same, for a run on another thread that must keep it while it queues.
    std::shared_ptr<FileLog> sharedWriter() const;
    // The current (or last) run's file; empty before the first run.
    QString filePath() const;
    // Between begin() and end().
    bool running() const;
    // The run's failure has been told.
    bool failed() const;

    // Whether the run means to write rows. While it does not, a failure is
    // told only once the run has queued a row; switched on during the run,
    // a failure found meanwhile is told then.
    void setRecording(bool recording);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace corvane::hmi
