#pragma once

#include "app/FileLog.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

// Background writer of the serial aging test: lays queued rows into one XLSX
// workbook per test under exportDir() + "/aging_test" and saves it once,
// when the test has ended and the queue is empty. Row 1 takes the first row
// (the result header), row 3 the second (the sample header), row 2 the
// result row, rows 4 onwards the temperature samples with a time stamp in
// front; a sample above 50 is marked.
class FileWriter : public QThread {
    Q_OBJECT

public:
    using LogRow = corvane::hmi::LogRow;

    explicit FileWriter(QObject* parent = nullptr);
    ~FileWriter() override;

    void setFileName(const QString& name);
    void setRunning(bool running);
    void enqueueRow(const LogRow& row);
    void stop();

    // The workbook's path: where it was saved once it is, else where the
    // current file name puts it.
    QString filePath() const;
    int pendingRows();

protected:
    void run() override;

private:
    QString fileName;
    QString savedPath; // guarded by mutex
    QList<LogRow> queue;
    mutable QMutex mutex;
    QWaitCondition condition;
    bool running = true;
};
