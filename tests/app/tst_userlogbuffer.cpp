// The system log ring, its batches and files, the manual save and the size
// budget of the log folder.
#include "app/LogFileWriter.h"
#include "support/FileSizeLimit.h"
#include "app/UserLogBuffer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>
#include <thread>

using namespace corvane::hmi;

namespace {

QStringList linesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QString line(int n)
{
    return QStringLiteral("line %1").arg(n);
}

} // namespace

class tst_UserLogBuffer : public QObject {
    Q_OBJECT

private slots:
    void longLineIsCutWithNotice();
    void cutKeepsWholeCharacters_data();
    void cutKeepsWholeCharacters();
    void textShowsNewestLinesFromViewStart();
    void fullBatchGoesToOneFile();
    void cutLineAtBatchEdgeIsWrittenOnce();
    void everyLineIsWrittenBeforeTheEnd();
    void baseNameCleansDeviceTexts_data();
    void baseNameCleansDeviceTexts();
    void saveToResults();
    void writerSplitsPartFiles();
    void writerSaysWhenTheDiskIsFull();
    void pruneKeepsNewestWithinBudget();
};

void tst_UserLogBuffer::longLineIsCutWithNotice()
{
    QTemporaryDir dir;
    UserLogBuffer buffer(dir.path());
    const QString longLine(300, QLatin1Char('a'));
    QVERIFY(!buffer.appendLine(longLine));
    QCOMPARE(buffer.totalLines(), quint64(2));
    QCOMPARE(buffer.text(), QString(256, QLatin1Char('a')) + QLatin1Char('\n')
                                + QLatin1String(UserLogBuffer::kTruncatedNotice));
    QCOMPARE(qstrlen(UserLogBuffer::kTruncatedNotice), 43u);

    // Exactly 256 bytes is kept whole, without notice.
    buffer.clear();
    buffer.appendLine(QString(256, QLatin1Char('b')));
    QCOMPARE(buffer.text(), QString(256, QLatin1Char('b')));
}

void tst_UserLogBuffer::cutKeepsWholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keptBytes");
    // 3-byte characters: 85 of them fill 255 bytes; the 86th would split.
    QTest::newRow("chinese") << QString(100, QChar(0x65E5)) << 255;
    // 2-byte characters fit exactly.
    QTest::newRow("two-byte") << QString(200, QChar(0x00E9)) << 256;
    // One ASCII byte in front shifts the 3-byte boundary to 256.
    QTest::newRow("shifted") << (QStringLiteral("x") + QString(100, QChar(0x65E5))) << 256;
    // A 4-byte character (surrogate pair) straddling the limit is left out.
    QTest::newRow("emoji") << (QString(254, QLatin1Char('y')) + QString::fromUcs4(U"\U0001F600")) << 254;
}

void tst_UserLogBuffer::cutKeepsWholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, keptBytes);
    QTemporaryDir dir;
    UserLogBuffer buffer(dir.path());
    buffer.appendLine(text);
    const QStringList lines = buffer.text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first().toUtf8().size(), keptBytes);
    QVERIFY(text.startsWith(lines.first()));
    QVERIFY(!lines.first().contains(QChar::ReplacementCharacter));
}

void tst_UserLogBuffer::textShowsNewestLinesFromViewStart()
{
    QTemporaryDir dir;
    UserLogBuffer buffer(dir.path());
    QCOMPARE(buffer.text(), QString());
    for (int i = 0; i < 1500; ++i)
        buffer.appendLine(line(i));
    const QStringList lines = buffer.text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 1024);
    QCOMPARE(lines.first(), line(476));
    QCOMPARE(lines.last(), line(1499));
    buffer.clear();
    QCOMPARE(buffer.text(), QString());
    buffer.appendLine(QStringLiteral("fresh"));
    QCOMPARE(buffer.text(), QStringLiteral("fresh"));
}

void tst_UserLogBuffer::fullBatchGoesToOneFile()
{
    QTemporaryDir dir;
    UserLogBuffer buffer(dir.path());
    buffer.setDeviceInfo(QStringLiteral("KaldorM1"), QStringLiteral("SN01"), QStringLiteral("1.2"));
    for (int i = 0; i < 1023; ++i)
        QVERIFY(!buffer.appendLine(line(i)));
    QVERIFY(buffer.appendLine(line(1023)));
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    buffer.flushBatch();
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QVERIFY(!buffer.appendLine(line(1024)));

    QTRY_COMPARE(filesIn(dir.path()).size(), 1);
    const QString name = filesIn(dir.path()).first();
    const QRegularExpression re(QStringLiteral("^KaldorM1_SN01_f1\\.2_Bench2\\.7\\.2_(\\d{8}_\\d{6})\\.txt$"));
    const auto m = re.match(name);
    QVERIFY2(m.hasMatch(), qPrintable(name));
    QVERIFY(m.captured(1) >= before && m.captured(1) <= after);
    QTRY_COMPARE(linesOf(dir.filePath(name)).size(), 1024);
    const QStringList lines = linesOf(dir.filePath(name));
    QCOMPARE(lines.first(), line(0));
    QCOMPARE(lines.last(), line(1023));
}

void tst_UserLogBuffer::cutLineAtBatchEdgeIsWrittenOnce()
{
    QTemporaryDir dir;
    UserLogBuffer buffer(dir.path());
    for (int i = 0; i < 1023; ++i)
        buffer.appendLine(line(i));
    // The cut line and its notice take the waiting lines to 1025 at once.
    QVERIFY(buffer.appendLine(QStringLiteral("L") + QString(300, QLatin1Char('z'))));
    buffer.flushBatch();
    int i = 2000;
    while (!buffer.appendLine(line(i)))
        ++i;
    buffer.flushBatch();
    QCOMPARE(buffer.sentCount(), buffer.totalLines());

    // Files of one second share a name; read whatever the folder holds.
    QStringList all;
    QTRY_VERIFY([&] {
        all.clear();
        for (const QString& f : filesIn(dir.path()))
            all << linesOf(dir.filePath(f));
        return all.size() >= 2048;
    }());
    QCOMPARE(all.count(QLatin1String(UserLogBuffer::kTruncatedNotice)), 1);
    QCOMPARE(all.removeDuplicates(), 0);
    QCOMPARE(all.size(), 2048);  // all but line 0, overwritten before the first batch
    QCOMPARE(all.last(), line(i));
}

void tst_UserLogBuffer::everyLineIsWrittenBeforeTheEnd()
{
    QTemporaryDir dir;
    auto buffer = std::make_unique<UserLogBuffer>(dir.path());
    QThread* writerThread = buffer->findChild<QThread*>();
    QVERIFY(writerThread);
    QTRY_VERIFY(writerThread->eventDispatcher());

    // Hold the writer thread in a task of its own, so that the batches below
    // are still queued to it when the buffer goes.
    QSemaphore entered;
    QSemaphore release;
    QMetaObject::invokeMethod(
        writerThread->eventDispatcher(),
        [&] {
            entered.release();
            release.acquire();
        },
        Qt::QueuedConnection);
    QVERIFY(entered.tryAcquire(1, 5000));

    // Two full batches, and lines short of a third.
    const int total = 2 * UserLogBuffer::kBatchLines + 100;
    for (int i = 0; i < total; ++i)
        if (buffer->appendLine(line(i)))
            buffer->flushBatch();
    QCOMPARE(buffer->sentCount(), quint64(2 * UserLogBuffer::kBatchLines));

    // The writer is let go while the buffer's destructor already waits for
    // it; it must still write everything it was given. The delay only lets
    // the destructor reach its wait first: what is written does not depend
    // on it, only whether a writer that quits too early is caught.
    std::thread releaser([&] {
        QThread::msleep(100);
        release.release();
    });
    buffer.reset();
    releaser.join();

    QStringList all;
    for (const QString& f : filesIn(dir.path()))
        all << linesOf(dir.filePath(f));
    QCOMPARE(all.size(), total);
    std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) {
        return a.mid(5).toInt() < b.mid(5).toInt();
    });
    for (int i = 0; i < total; ++i)
        QCOMPARE(all.at(i), line(i));
}

void tst_UserLogBuffer::baseNameCleansDeviceTexts_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("space and empty") << "Kaldor M1" << "" << "3.0" << "Kaldor_M1_unknown_f3.0_Bench2.7.2_";
    QTest::newRow("path characters") << "../up" << "a/b\\c:d" << "*?\"<>|" << "___up_a_b_c_d_f_______Bench2.7.2_";
    QTest::newRow("hidden product") << ".x" << "..1" << "." << "_x___1_f__Bench2.7.2_";
    QTest::newRow("white space") << "x\ty" << "\n" << " " << "x_y___f__Bench2.7.2_";
    QTest::newRow("all unknown") << "" << "" << "" << "unknown_unknown_funknown_Bench2.7.2_";
}

void tst_UserLogBuffer::baseNameCleansDeviceTexts()
{
    QFETCH(QString, product);
    QFETCH(QString, serial);
    QFETCH(QString, firmware);
    QFETCH(QString, prefix);
    QTemporaryDir dir;
    UserLogBuffer buffer(dir.path());
    buffer.setDeviceInfo(product, serial, firmware);
    const QString base = buffer.baseName();
    QVERIFY2(base.startsWith(prefix), qPrintable(base));
    QVERIFY(!base.contains(QLatin1Char('/')));
    const QString manual = buffer.manualSaveFilePath();
    QVERIFY(manual.startsWith(dir.path() + QLatin1Char('/') + prefix));
    QVERIFY(manual.endsWith(QStringLiteral("_manual.txt")));
    QCOMPARE(QFileInfo(manual).absolutePath(), dir.path());
}

void tst_UserLogBuffer::saveToResults()
{
    QTemporaryDir dir;
    UserLogBuffer buffer(dir.path());
    QCOMPARE(buffer.saveTo(QString()), 2);
    QCOMPARE(buffer.saveTo(dir.filePath(QStringLiteral("none.txt"))), 1);
    for (int i = 0; i < 10; ++i)
        buffer.appendLine(line(i));
    // A folder in the way of the file: it does not open, the lines stay waiting.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("taken.txt")));
    QCOMPARE(buffer.saveTo(dir.filePath(QStringLiteral("taken.txt"))), 2);

    const QString target = dir.filePath(QStringLiteral("sub/dir/saved.txt"));
    QCOMPARE(buffer.saveTo(target), 0);
    QCOMPARE(linesOf(target).size(), 10);
    QCOMPARE(linesOf(target).last(), line(9));
    QCOMPARE(buffer.saveTo(target), 1);

    // The next batch starts after the saved lines.
    int i = 10;
    while (!buffer.appendLine(line(i)))
        ++i;
    QCOMPARE(i, 1033);
    buffer.flushBatch();
    QTRY_VERIFY(filesIn(dir.path()).size() == 1 && linesOf(dir.filePath(filesIn(dir.path()).first())).size() == 1024);
    QCOMPARE(linesOf(dir.filePath(filesIn(dir.path()).first())).first(), line(10));
}

void tst_UserLogBuffer::writerSplitsPartFiles()
{
    QTemporaryDir dir;
    LogFileWriter writer;
    QStringList lines;
    for (int i = 0; i < 2500; ++i)
        lines << QStringLiteral("%1 ").arg(i, 5, 10, QLatin1Char('0')) + QString(993, QLatin1Char('p'));
    const QString base = dir.filePath(QStringLiteral("Hand_SN_f1_Bench2.7.2_20240101_000000.txt"));
    writer.enqueueSnapshot(lines, base);

    QCOMPARE(filesIn(dir.path()),
             QStringList({QStringLiteral("Hand_SN_f1_Bench2.7.2_20240101_000000.txt"),
                          QStringLiteral("Hand_SN_f1_Bench2.7.2_20240101_000000_part2.txt"),
                          QStringLiteral("Hand_SN_f1_Bench2.7.2_20240101_000000_part3.txt")}));
    const QStringList first = linesOf(base);
    // 1000 bytes per line: the 1049th line passes 1 MiB and closes the file.
    QCOMPARE(first.size(), 1049);
    QVERIFY(QFileInfo(base).size() > LogFileWriter::kPartSize);
    QStringList all = first;
    all << linesOf(dir.filePath(QStringLiteral("Hand_SN_f1_Bench2.7.2_20240101_000000_part2.txt")));
    all << linesOf(dir.filePath(QStringLiteral("Hand_SN_f1_Bench2.7.2_20240101_000000_part3.txt")));
    QCOMPARE(all, lines);

    // A base name without suffix gets none on its parts.
    QTemporaryDir plain;
    writer.enqueueSnapshot(lines, plain.filePath(QStringLiteral("log")));
    QCOMPARE(filesIn(plain.path()),
             QStringList({QStringLiteral("log"), QStringLiteral("log_part2"), QStringLiteral("log_part3")}));
}

void tst_UserLogBuffer::writerSaysWhenTheDiskIsFull()
{
    // A batch the disk did not take whole keeps its whole lines; the cut one
    // is taken back, so the lines written once there is room again start a
    // line of their own. The loss is said once as it starts, not for every
    // batch, and the lines lost in all once a batch is written again.
    QTemporaryDir dir;
    const auto batch = [](int first) {
        QStringList lines;
        for (int i = first; i < first + 100; ++i)
            lines << QStringLiteral("system log line %1").arg(i);
        return lines;
    };
    const QString base = dir.filePath(QStringLiteral("Hand_SN_f1_Bench2.7.2_20240101_000000.txt"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[LogFileWriter\\] failed to write: .*Hand_SN.*$")));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("LogFileWriter")));
    LogFileWriter writer;
    {
        kbtest::FileSizeLimit guard(500);
        QVERIFY(guard.isActive());
        writer.enqueueSnapshot(batch(0), base);
        writer.enqueueSnapshot(batch(100), base);
    }
    QFile file(base);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray cut = file.readAll();
    file.close();
    QVERIFY(cut.size() > 400 && cut.size() <= 500);
    QVERIFY(cut.endsWith('\n'));
    const qsizetype kept = cut.count('\n');

    // Both batches' lost lines, told as the next batch is written.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("[LogFileWriter] %1 lines lost while writing failed")
                                                      .arg(200 - kept)));
    writer.enqueueSnapshot(batch(200), base);
    const QStringList lines = linesOf(base);
    QCOMPARE(lines, batch(0).mid(0, kept) + batch(200));

    // A spell that has not ended when the writer goes is told then.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[LogFileWriter\\] failed to write: ")));
    QTest::ignoreMessage(QtWarningMsg, "[LogFileWriter] 100 lines lost while writing failed");
    {
        LogFileWriter last;
        kbtest::FileSizeLimit guard(0);
        last.enqueueSnapshot(batch(300), dir.filePath(QStringLiteral("last.txt")));
    }
}

void tst_UserLogBuffer::pruneKeepsNewestWithinBudget()
{
    QTemporaryDir dir;
    // Sparse files: a size on paper without the disk space.
    const qint64 half = 512LL * 1024 * 1024;
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList names = {QStringLiteral("old.txt"), QStringLiteral("mid.txt"), QStringLiteral("new.txt")};
    for (int i = 0; i < names.size(); ++i) {
        QFile f(dir.filePath(names.at(i)));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(half));
        QVERIFY(f.setFileTime(now.addSecs(-3600 * (3 - i)), QFileDevice::FileModificationTime));
    }
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("subfolder")));
    LogFileWriter::pruneFolder(dir.path(), LogFileWriter::kFolderBudget);
    QCOMPARE(filesIn(dir.path()), QStringList({QStringLiteral("mid.txt"), QStringLiteral("new.txt")}));
    QVERIFY(QDir(dir.filePath(QStringLiteral("subfolder"))).exists());

    // A folder that does not exist is left alone.
    LogFileWriter::pruneFolder(dir.filePath(QStringLiteral("missing")), 0);
    QVERIFY(!QDir(dir.filePath(QStringLiteral("missing"))).exists());
}

QTEST_GUILESS_MAIN(tst_UserLogBuffer)
#include "tst_userlogbuffer.moc"
