// Fault list dialog: rows in the table, delete, and its CSV files read back.
#include "backends/engineering/ErrorData.h"
#include "backends/engineering/MainPageBackend.h"
#include "support/HostileFiles.h"
#include "support/LimitedSave.h"

#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvane::hmi;

namespace {

// An unopenable file and an empty one both come back as an empty array, so callers first check
// that the save itself returned true.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY leaves only this helper, not the calling test, so after a failed open the test runs on
// and fails at its own load. The bytes go out without text translation, which keeps a "\r\n"
// exactly as given, and the closing of f at the end flushes them before anyone reads.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Qt Test runs a slot ending in _data first and then the slot of the same name once per row. Each
// test builds its own dialogs and directories, so none depends on another having run.
class TstErrorData : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void leadingQuotes_data();
    void leadingQuotes();
    void oldUnquotedFileLoads();
    void deleteThenSaveWritesOnlyShownRows();
    void twoRoundTripsGiveTheSameFile();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void fullDiskKeepsTheOlderList();
    void pageOpensTheDialog();
};

// Every field is followed by a comma, the last one too. The comma therefore ends a field rather
// than separating two, and "t,E,," holds three fields, not four.
void TstErrorData::lines_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << QStringList{"a", "b", "c"} << "a,b,c,";
    QTest::newRow("comma") << QStringList{"10:00", "E1", "over, current"} << "10:00,E1,\"over, current\",";
    // Inner quotes are doubled and the whole field is wrapped, so the line ends in three quotes:
    // two for the one after hi, one that closes the field.
    QTest::newRow("quote") << QStringList{"t", "E2", "say \"hi\""} << "t,E2,\"say \"\"hi\"\"\",";
    QTest::newRow("empty middle") << QStringList{"t", "", "x"} << "t,,x,";
    QTest::newRow("empty last") << QStringList{"t", "E", ""} << "t,E,,";
    QTest::newRow("chinese") << QStringList{"时间", "错误码", "过流"} << "时间,错误码,过流,";
}

// Each row is checked in both directions, so a change to the quoting in formatLine must be matched
// in parseLine.
void TstErrorData::lines()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, line);
    QCOMPARE(ErrorData::formatLine(fields), line);
    QCOMPARE(ErrorData::parseLine(line), fields);
}

void TstErrorData::leadingQuotes_data()
{
    // A quote at a field's start quotes it only when its closing quote ends
    // the field; otherwise it is text of an older, unquoted file.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    // After the closing quote comes a blank and more text instead of a comma, so the quotes stay
    // part of the field.
    QTest::newRow("text after the closing quote") << "\"urgent\" stop,E9,overheat,"
                                                  << QStringList{"\"urgent\" stop", "E9", "overheat"};
    QTest::newRow("quoted whole field") << "\"urgent\",E9,x," << QStringList{"urgent", "E9", "x"};
    // The end of the line closes a quoted field just as a comma does.
    QTest::newRow("quoted last field, no final comma") << "t,E,\"a, b\"" << QStringList{"t", "E", "a, b"};
    QTest::newRow("blank after the closing quote") << "\"q\" ,E1," << QStringList{"\"q\"", "E1"};
    // With no closing quote the comma splits as usual, and the lone quote stays in front of the a.
    QTest::newRow("never closed") << "10:00,\"a,b," << QStringList{"10:00", "\"a", "b"};
    // A field that turns out to be plain text is kept raw: its doubled quotes are not reduced to
    // single ones.
    QTest::newRow("doubled quotes, then text") << "\"say \"\"hi\"\"\" now,E2,"
                                               << QStringList{"\"say \"\"hi\"\"\" now", "E2"};
    // The quote before y is neither doubled nor followed by a comma, so the field counts as text,
    // and the later quote that does stand before a comma cannot change that.
    QTest::newRow("quote inside, closed later") << "\"x\"y\",z," << QStringList{"\"x\"y\"", "z"};
    QTest::newRow("empty quoted field") << "\"\",E," << QStringList{"", "E"};
    QTest::newRow("quote in the middle") << "a \"b\",c," << QStringList{"a \"b\"", "c"};
}

void TstErrorData::leadingQuotes()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(ErrorData::parseLine(line), fields);
}

// The five line ends hide one empty line and one of blanks only, both skipped, which leaves three
// records. Blanks around a field are cut, so " E1 " loads as "E1".
void TstErrorData::oldUnquotedFileLoads()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.csv");
    writeAll(path, "10:00, E1 ,overheat,\r\n\r\n   \n10:01,E2,stall,\n12:00,E3\n");
    ErrorData dialog;
    QVERIFY(dialog.loadFromFile(path));
    QCOMPARE(dialog.table()->rowCount(), 3);
    QCOMPARE(dialog.records()[0], (QStringList{"10:00", "E1", "overheat"}));
    // Column 0 holds the check box, so field n of a record stands in column n + 1: the code, field
    // 1, is found in column 2.
    QCOMPARE(dialog.table()->item(0, 2)->text(), QStringLiteral("E1"));
    QCOMPARE(dialog.table()->item(1, 3)->text(), QStringLiteral("stall"));
    QCOMPARE(dialog.table()->item(1, 4)->text(), QStringLiteral(" "));
    QCOMPARE(dialog.table()->item(1, 0)->checkState(), Qt::Unchecked);
    // A short record shows its missing texts empty.
    QCOMPARE(dialog.table()->item(2, 3)->text(), QString());
    // Loading again adds the rows once more.
    QVERIFY(dialog.loadFromFile(path));
    QCOMPARE(dialog.table()->rowCount(), 6);
}

void TstErrorData::deleteThenSaveWritesOnlyShownRows()
{
    QTemporaryDir dir;
    ErrorData dialog;
    dialog.appendErrorRow({"t1", "E1", "one"});
    dialog.appendErrorRow({"t2", "E2", "two"});
    dialog.appendErrorRow({"t3", "E3", "three"});
    dialog.deleteSelectedRows(); // nothing checked
    QCOMPARE(dialog.table()->rowCount(), 3);
    // Row 0 is highlighted while row 1 is checked. Only the check box decides what is deleted, so
    // t2 goes and t1 stays.
    dialog.table()->selectRow(0);
    dialog.table()->item(1, 0)->setCheckState(Qt::Checked);
    dialog.deleteSelectedRows();
    QCOMPARE(dialog.table()->rowCount(), 2);
    QCOMPARE(dialog.table()->item(1, 1)->text(), QStringLiteral("t3"));
    const QString path = dir.filePath("faults.csv");
    QVERIFY(dialog.saveToFile(path));
    // Carriage returns are dropped before comparing, so the test holds whichever line end the
    // platform writes.
    QCOMPARE(QString::fromUtf8(readAll(path)).remove('\r'), QStringLiteral("t1,E1,one,\nt3,E3,three,\n"));

    ErrorData empty;
    QVERIFY(empty.saveToFile(dir.filePath("empty.csv")));
    QCOMPARE(readAll(dir.filePath("empty.csv")), QByteArray());
}

// The text holds both a comma and quotes. If quoting were not undone exactly on loading, quotes
// would pile up with each pass and b or c would differ from a.
void TstErrorData::twoRoundTripsGiveTheSameFile()
{
    QTemporaryDir dir;
    ErrorData first;
    first.appendErrorRow({"2026-01-01 10:00", "0x12", "over, current \"fast\""});
    first.appendErrorRow({"t", "E", "stall"});
    const QString a = dir.filePath("a.csv");
    const QString b = dir.filePath("b.csv");
    const QString c = dir.filePath("c.csv");
    QVERIFY(first.saveToFile(a));
    ErrorData second;
    QVERIFY(second.loadFromFile(a));
    QCOMPARE(second.records(), first.records());
    QCOMPARE(second.table()->item(0, 3)->text(), QStringLiteral("over, current \"fast\""));
    QVERIFY(second.saveToFile(b));
    ErrorData third;
    QVERIFY(third.loadFromFile(b));
    QVERIFY(third.saveToFile(c));
    QCOMPARE(readAll(b), readAll(a));
    QCOMPARE(readAll(c), readAll(a));
}

void TstErrorData::unreadableFileChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // An empty kind creates nothing, so the path does not exist and the reason is the system's own
    // error text.
    QTest::newRow("missing") << "" << "No such file or directory";
    // Read whole, these filled the memory or waited for ever: refused at once.
    QTest::newRow("a link to /dev/zero") << "zero" << "not a regular file";
    QTest::newRow("a pipe") << "pipe" << "not a regular file";
}

void TstErrorData::unreadableFileChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    ErrorData dialog;
    dialog.appendErrorRow({"t", "E", "x"});
    const QString file = dir.filePath("list.csv");
    if (!kind.isEmpty())
        QVERIFY(kbtest::makeHostileFile(kind, file));
    // The guard has to exist before the load starts; released() still being false afterwards shows
    // that the load came back by itself.
    const kbtest::PipeRelease release(file);
    // An announced message that never arrives fails the test, so this also pins the exact wording
    // of the warning.
    QTest::ignoreMessage(QtWarningMsg,
                         QString("[ErrorData] cannot read %1: %2").arg(file, reason).toUtf8().constData());
    QVERIFY(!dialog.loadFromFile(file));
    QVERIFY(!release.released());
    QCOMPARE(dialog.table()->rowCount(), 1);
    QTest::ignoreMessage(QtDebugMsg, "open file fail");
    QVERIFY(!dialog.saveToFile(dir.filePath("no/such/dir/x.csv")));
    QCOMPARE(dialog.table()->rowCount(), 1);
}

void TstErrorData::fullDiskKeepsTheOlderList()
{
    // The disk has room for one byte less than the list: the save fails and
    // the older list of that name is still there, whole.
    QTemporaryDir dir;
    ErrorData dialog;
    for (int i = 0; i < 50; ++i)
        dialog.appendErrorRow({QStringLiteral("12:00:%1").arg(i), QStringLiteral("E%1").arg(i), "过流, 关节堵转"});
    const QString path = dir.filePath("ErrorData.csv");
    const QByteArray old("older,list,\n");
    bool saved = true;
    int tries = 0;
    const kbtest::LimitedSave result = kbtest::saveOverTheLimit(path, old, [&] {
        // The message is announced for the second try only: the first one succeeds, and an
        // expectation left unmet would fail the test.
        if (++tries == 2) // the second try, on the full disk
            QTest::ignoreMessage(QtDebugMsg, "open file fail");
        saved = dialog.saveToFile(path);
        return QString();
    });
    // The new list must be the longer one, otherwise the older list itself would not fit under the
    // limit and the comparison below would prove nothing.
    QVERIFY(result.fresh.size() > old.size());
    QVERIFY(!saved);
    QCOMPARE(result.after, old);
    QCOMPARE(result.strays, QStringList());
}

void TstErrorData::pageOpensTheDialog()
{
    MainPageBackend page;
    QVERIFY(page.faultDialog());
    QVERIFY(!page.faultDialog()->isVisible());
    page.faultListClicked();
    QVERIFY(page.faultDialog()->isVisible());
    QCOMPARE(page.faultDialog()->windowTitle(), QStringLiteral("故障"));
    // A second click leaves the dialog open; the button does not toggle it.
    page.faultListClicked();
    QVERIFY(page.faultDialog()->isVisible());
}

QTEST_MAIN(TstErrorData)
#include "tst_errordata.moc"
