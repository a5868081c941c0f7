/*
 * Turns queued rows into one workbook on a background thread. enqueueRow and stop wake run(),
 * which takes the rows in order, places them by arrival and kind, and saves once running is false
 * and the queue is empty. For a further run the caller waits for the thread to finish, then sets
 * the running flag and the file name before it calls start().
 */
#include "legacy/serial/aging/FileWriter.h"

#include "app/AppPaths.h"
#include "app/SaveFile.h"
#include "app/WriterQueue.h"
#include "app/xlsx/XlsxDocument.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>

namespace {

QString agingFolder()
{
    return corvane::hmi::exportDir() + QStringLiteral("/aging_test");
}

} // namespace

FileWriter::FileWriter(QObject* parent)
    : QThread(parent)
{
}

FileWriter::~FileWriter()
{
    stop();
    wait();
    quit();
}

void FileWriter::setFileName(const QString& name)
{
    QMutexLocker lock(&mutex);
    fileName = name;
    // Forgets the last run's path, so filePath() answers from the new name until the next save
    // succeeds.
    savedPath.clear();
}

QString FileWriter::filePath() const
{
    QMutexLocker lock(&mutex);
    if (!savedPath.isEmpty())
        return savedPath;
    return agingFolder() + QLatin1Char('/') + fileName + QStringLiteral(".xlsx");
}

void FileWriter::setRunning(bool value)
{
    QMutexLocker lock(&mutex);
    running = value;
}

void FileWriter::enqueueRow(const LogRow& row)
{
    // The row is copied before the lock is taken, which keeps the locked part down to the append.
    LogRow own = corvane::hmi::detachedRow(row);
    QMutexLocker lock(&mutex);
    queue.append(std::move(own));
    condition.wakeOne();
}

// Ends the wait but drops nothing: run() leaves its loop only when the queue is empty too.
void FileWriter::stop()
{
    QMutexLocker lock(&mutex);
    running = false;
    condition.wakeAll();
}

int FileWriter::pendingRows()
{
    QMutexLocker lock(&mutex);
    return int(queue.size());
}

void FileWriter::run()
{
    using namespace corvane::hmi::xlsx;
    const QString folder = agingFolder();
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        qDebug().noquote() << "[FileWriter] 目录创建失败：" + folder;
        return;
    }
    // The name carries the start to the second; a run started within it
    // keeps the last run's workbook and takes a name of its own.
    const QString path =
        corvane::hmi::freeFileName(folder + QLatin1Char('/') + fileName + QStringLiteral(".xlsx"), QStringLiteral(".xlsx"));
    Document document;
    Format normal;
    normal.setFontSize(16);
    Format hot;
    hot.setFillColor(QColor(Qt::yellow));
    hot.setBorderStyle(Format::BorderStyle::Thin);
    int counter = 1;

    mutex.lock();
    for (;;) {
        while (queue.isEmpty() && running)
            corvane::hmi::waitReleasing(condition, mutex);
        if (queue.isEmpty() && !running)
            break; // leaves with the mutex held: the save below runs under it
        const LogRow row = queue.takeFirst();
        mutex.unlock();

        if (!row.cells.isEmpty()) {
            if (counter < 4) {
                const int target = counter == 2 ? 3 : counter;
                for (int i = 0; i < row.cells.size(); ++i)
                    document.write(target, i + 1, row.cells[i], normal);
                counter = target + 1;
            } else if (row.isResult) {
                for (int i = 0; i < row.cells.size(); ++i)
                    document.write(2, i + 1, row.cells[i], normal);
                // The mutex was released above, so it can be taken here, and this locker frees it
                // again before the loop locks it. Rows already queued behind the result are still
                // written.
                QMutexLocker lock(&mutex);
                running = false;
                condition.wakeAll();
            } else {
                document.write(counter, 1,
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")), normal);
                for (int i = 0; i < row.cells.size(); ++i) {
                    bool ok = false;
                    const int value = row.cells[i].trimmed().toInt(&ok);
                    // Text that is no number is written as 0. The time stamp fills column 1, so
                    // values start in column 2; 51 is marked and 50 is not.
                    const int number = ok ? value : 0;
                    document.write(counter, i + 2, number, number > 50 ? hot : normal);
                }
                ++counter;
            }
        }
        mutex.lock();
    }
    // Holding the mutex through the save makes filePath() and enqueueRow() wait until the outcome
    // is known.
    const bool saved = document.saveAs(path);
    if (saved)
        savedPath = path;
    mutex.unlock();
    if (saved)
        qDebug().noquote() << "[FileWriter] 导出成功：" + path;
    else
        qDebug().noquote() << "[FileWriter] 导出失败！" << document.errorString();
}
