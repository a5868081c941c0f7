// The one save helper: a save that cannot put every byte on disk fails and
// leaves the old file as it was; appends are flushed and checked; a new file
// never takes an existing one's name.
#include "app/SaveFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvane::hmi;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeRaw(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

} // namespace

class tst_SaveFile : public QObject {
    Q_OBJECT

private slots:
    void atomicSave_data();
    void atomicSave();
    void copyKeepsTargetOnFailure();
    void appendIsFlushedAndChecked();
    void devicesAreWrittenInPlace();
    void aPipeNobodyReadsFailsAtOnce();
    void streamedFileSeesAFullDisk();
    void freeName_data();
    void freeName();
    void freeNameWithGivenExtension_data();
    void freeNameWithGivenExtension();

private:
    QTemporaryDir dir_;
};

void tst_SaveFile::atomicSave_data()
{
    QTest::addColumn<qint64>("limit"); // 0: none
    QTest::addColumn<int>("newSize");
    QTest::addColumn<bool>("expectOk");
    // A small file fits QSaveFile's buffer: the case where a buffered write
    // reports success and the commit renames a cut file over the old one.
    QTest::newRow("small, fits") << qint64(0) << 500 << true;
    QTest::newRow("small, one byte short") << qint64(499) << 500 << false;
    QTest::newRow("large, fits") << qint64(0) << 300000 << true;
    QTest::newRow("large, cut midway") << qint64(65536) << 300000 << false;
    QTest::newRow("empty file") << qint64(0) << 0 << true;
}

void tst_SaveFile::atomicSave()
{
    QFETCH(qint64, limit);
    QFETCH(int, newSize);
    QFETCH(bool, expectOk);
    const QString path = dir_.filePath(QStringLiteral("sub/data.json"));
    QDir().mkpath(dir_.filePath(QStringLiteral("sub")));
    const QByteArray old(100, 'o');
    writeRaw(path, old);
    const QByteArray fresh(newSize, 'n');

    SaveResult result;
    {
        kbtest::FileSizeLimit guard(limit > 0 ? limit : RLIM_INFINITY);
        QVERIFY(guard.isActive());
        result = saveFileAtomically(path, fresh);
    }
    QCOMPARE(result.ok, expectOk);
    QCOMPARE(result.error.isEmpty(), expectOk);
    QCOMPARE(readAll(path), expectOk ? fresh : old);
    // No temporary file is left behind either way.
    QCOMPARE(QDir(dir_.filePath(QStringLiteral("sub"))).entryList(QDir::Files), QStringList { QStringLiteral("data.json") });
}

void tst_SaveFile::copyKeepsTargetOnFailure()
{
    const QString from = dir_.filePath(QStringLiteral("source.json"));
    const QString to = dir_.filePath(QStringLiteral("source.json.bak"));
    writeRaw(from, QByteArray(4000, 's'));
    writeRaw(to, QByteArray("previous backup"));
    {
        kbtest::FileSizeLimit guard(3000);
        QVERIFY(!copyFileAtomically(from, to).ok);
    }
    QCOMPARE(readAll(to), QByteArray("previous backup"));
    QVERIFY(copyFileAtomically(from, to).ok);
    QCOMPARE(readAll(to), QByteArray(4000, 's'));
    QVERIFY(!copyFileAtomically(dir_.filePath(QStringLiteral("missing")), to).ok);
}

void tst_SaveFile::appendIsFlushedAndChecked()
{
    const QString path = dir_.filePath(QStringLiteral("rows.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(writeAndFlush(file, "a,b\n").ok);
    // Flushed: another reader sees the row at once.
    QCOMPARE(readAll(path), QByteArray("a,b\n"));
    {
        kbtest::FileSizeLimit guard(10);
        QVERIFY(!writeAndFlush(file, "1,2,3,4,5,6\n").ok);
        file.close();
    }
    QCOMPARE(readAll(path).size(), 10);

    // Unbuffered, the count of bytes that reached the file comes back.
    QFile unbuffered(path);
    QVERIFY(unbuffered.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    qint64 written = -1;
    QVERIFY(writeAndFlush(unbuffered, "0123", &written).ok);
    QCOMPARE(written, 4);
    {
        kbtest::FileSizeLimit guard(10);
        QVERIFY(!writeAndFlush(unbuffered, "456789abcdef", &written).ok);
    }
    QCOMPARE(written, 6);
    unbuffered.close();
    QCOMPARE(readAll(path), QByteArray("0123456789"));
}

void tst_SaveFile::devicesAreWrittenInPlace()
{
    // A device cannot be replaced by a renamed file: it is written directly,
    // and a device that takes nothing is a failed save, not a saved one.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    const SaveResult full = saveFileAtomically(QStringLiteral("/dev/full"), QByteArray(100, 'x'));
    QVERIFY(!full.ok);
    // The error names the device written to.
    QVERIFY2(full.error.startsWith(QStringLiteral("cannot write /dev/full: ")), qPrintable(full.error));
    QVERIFY(saveFileAtomically(QStringLiteral("/dev/null"), QByteArray(100, 'x')).ok);
}

void tst_SaveFile::aPipeNobodyReadsFailsAtOnce()
{
    // A save to a pipe goes into it in place; with nobody at the other end
    // it fails at once instead of waiting for a reader for good.
    const QString pipe = dir_.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFuture<SaveResult> save = QtConcurrent::run([pipe] { return saveFileAtomically(pipe, QByteArray("x")); });
    const bool done = QTest::qWaitFor([&save] { return save.isFinished(); }, 5000);
    if (!done) {
        // Lets the waiting save go on, so that the test can end.
        const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
        save.waitForFinished();
        ::close(reader);
    }
    QVERIFY(done);
    QVERIFY(!save.result().ok);
    QVERIFY2(save.result().error.startsWith(QStringLiteral("cannot open ") + pipe), qPrintable(save.result().error));
}

void tst_SaveFile::streamedFileSeesAFullDisk()
{
    // A text stream writes into the file in pieces; what the disk did not
    // take shows in finish(), not only in a cut file.
    const QString path = dir_.filePath(QStringLiteral("sweep.csv"));
    const auto write = [&path](int lines) {
        StreamedFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return SaveResult { false, QStringLiteral("not opened") };
        QTextStream out(&file);
        for (int i = 0; i < lines; ++i)
            out << i << ",up," << i * 2 << '\n';
        out.flush();
        return file.finish();
    };
    QVERIFY(write(20000).ok);
    const QByteArray whole = readAll(path);
    QVERIFY(whole.startsWith("0,up,0\n1,up,2\n"));
    QVERIFY(whole.endsWith("19999,up,39998\n"));
    {
        kbtest::FileSizeLimit guard(whole.size() - 1);
        QVERIFY(!write(20000).ok);
    }
    // The line the disk cut is taken back: the file holds whole lines only,
    // those it took.
    const QByteArray cut = readAll(path);
    QVERIFY2(cut.endsWith('\n'), cut.right(20).constData());
    QVERIFY(cut.size() > whole.size() / 2);
    QVERIFY(whole.startsWith(cut));
    // A small file that only reaches the disk at finish() fails there too.
    {
        kbtest::FileSizeLimit guard(5);
        QVERIFY(!write(1).ok);
    }
    QVERIFY(!StreamedFile(dir_.filePath(QStringLiteral("missing/x.csv"))).open(QIODevice::WriteOnly));
}

void tst_SaveFile::freeName_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList {} << "report.xlsx" << "report.xlsx";
    QTest::newRow("taken") << QStringList { "report.xlsx" } << "report.xlsx" << "report_2.xlsx";
    QTest::newRow("taken twice") << QStringList { "report.xlsx", "report_2.xlsx" } << "report.xlsx" << "report_3.xlsx";
    QTest::newRow("double extension") << QStringList { "log.tar.gz" } << "log.tar.gz" << "log_2.tar.gz";
    QTest::newRow("folder") << QStringList { "run_20261218" } << "run_20261218" << "run_20261218_2";
}

void tst_SaveFile::freeName()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, wanted);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    for (const QString& name : existing)
        writeRaw(dir.filePath(name), "x");
    QCOMPARE(freeFileName(dir.filePath(wanted)), dir.filePath(expected));
}

void tst_SaveFile::freeNameWithGivenExtension_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    // Names made of device texts: a firmware "1.2.3" is not the extension.
    QTest::newRow("free") << QStringList {} << "SN_f1.2.3_20261218-101010.csv" << ".csv"
                          << "SN_f1.2.3_20261218-101010.csv";
    QTest::newRow("dotted name taken") << QStringList { "SN_f1.2.3_20261218-101010.csv" }
                                       << "SN_f1.2.3_20261218-101010.csv" << ".csv"
                                       << "SN_f1.2.3_20261218-101010_2.csv";
    QTest::newRow("taken twice") << QStringList { "a_f1.0.csv", "a_f1.0_2.csv" } << "a_f1.0.csv" << ".csv"
                                 << "a_f1.0_3.csv";
    QTest::newRow("percent signs stay") << QStringList { "a%1%2.csv" } << "a%1%2.csv" << ".csv" << "a%1%2_2.csv";
    QTest::newRow("folder") << QStringList { "resistance_test_f1.2_20261218" } << "resistance_test_f1.2_20261218"
                            << "" << "resistance_test_f1.2_20261218_2";
}

void tst_SaveFile::freeNameWithGivenExtension()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, wanted);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    for (const QString& name : existing)
        writeRaw(dir.filePath(name), "x");
    QCOMPARE(freeFileName(dir.filePath(wanted), extension), dir.filePath(expected));
}

QTEST_GUILESS_MAIN(tst_SaveFile)
#include "tst_savefile.moc"
