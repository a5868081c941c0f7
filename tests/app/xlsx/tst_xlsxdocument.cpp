// Workbooks written by Document are read back by our own reader and by an
// independent one (openpyxl, through Debian's Python), and workbooks written
// by other programs are read by ours. Our writer stores text as shared
// strings, openpyxl as inline strings.
#include "app/xlsx/XlsxDocument.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>
#include <QTest>

#include <cmath>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvane::hmi::xlsx;

namespace {

// An absolute path, so the scripts do not run under whatever Python comes first in PATH, which may
// have no openpyxl.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Runs one of the scripts beside this test with Debian's Python.
bool runPython(const QString& script, const QStringList& args, QByteArray* output)
{
    // Returns true only when the script ran to its end and exited with 0. The cases put the call
    // in QVERIFY or check what it produced, since a failed script leaves no usable workbook
    // behind.
    QProcess python;
    // KB_XLSX_SCRIPTS has to be a string literal set by the build, because it is joined to the
    // slash by literal concatenation. The script's path is the first argument, and the caller's
    // arguments follow it.
    python.start(kPython, QStringList { QStringLiteral(KB_XLSX_SCRIPTS "/") + script } + args);
    // waitForFinished() returns false after 60 seconds and also when the interpreter never
    // started. The exit status is looked at before the exit code, because the code means nothing
    // after a crash. A script still running here is killed when the QProcess goes out of scope.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        // noquote() keeps the line breaks of a Python traceback readable in the test log.
        qWarning().noquote() << python.readAllStandardError();
        return false;
    }
    // A caller that only wants the script's file passes nullptr. On failure the caller's array
    // stays as it was.
    if (output)
        *output = python.readAllStandardOutput();
    return true;
}


// Gives back what the script printed as JSON: "sheets" lists the names in order, and "data" holds
// for each sheet its cells, merges, widths and heights. A failed script and output that is not a
// JSON object both give an empty object, so callers check isEmpty() before comparing details.
QJsonObject dumpWithOpenpyxl(const QString& path)
{
    QByteArray json;
    if (!runPython(QStringLiteral("dump_openpyxl.py"), { path }, &json))
        return {};
    return QJsonDocument::fromJson(json).object();
}

// Whether a library of that name is mapped into this process.
bool mapped(const char* library)
{
    // Linux lists each mapped file of the process here with its path. The search is for a part of
    // the text, so "libzip.so" also matches a name with a version behind it. If the file cannot be
    // opened the answer is false, the same as for a library that is not loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() ahead of them
// all, and calls a case once for each row of its _data function. The first declared case depends
// on that order. The others build their own documents and files and can run alone.
class tst_XlsxDocument : public QObject {
    Q_OBJECT

private:
    // One folder for the whole run, removed with the test object. Rows of one case may write the
    // same name again, such as value.xlsx, so a row must not count on a file that another row
    // left.
    QTemporaryDir m_dir;
    // Only joins the name to the folder and creates nothing, so a name below a folder that no case
    // has made stays unwritable.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The report-like workbook that several cases look at.
    Document sampleReport()
    {
        // addSheet() also makes the new sheet the current one, and write(), mergeCells() and the
        // size setters act on the current sheet. The order of the calls below therefore decides
        // which sheet gets what, and the document is returned with "Data" selected.
        Document doc;
        Format title;
        title.setFontSize(16);
        title.setBold(true);
        title.setHorizontalAlignment(Format::HorizontalAlignment::Center);
        Format header;
        header.setBold(true);
        // 200 is C8 in hexadecimal, so openpyxl is expected to report this fill as FFC8C8C8, with
        // the opaque alpha in front.
        header.setFillColor(QColor(200, 200, 200));
        header.setBorderStyle(Format::BorderStyle::Thin);
        Format twoDecimals;
        twoDecimals.setNumberFormat(QStringLiteral("0.00"));

        doc.addSheet(QStringLiteral("报告"));
        doc.write(1, 1, QStringLiteral("设备测试报告"), title);
        // The arguments are first row, first column, last row, last column: this is A1:I1.
        doc.mergeCells(CellRange(1, 1, 1, 9));
        doc.write(QStringLiteral("A2"), QStringLiteral("测试人员:"));
        doc.write(2, 2, QStringLiteral("张三"));
        doc.write(3, 1, QStringLiteral("序号"), header);
        doc.write(3, 2, 42);
        doc.write(3, 3, -3.25, twoDecimals);
        doc.write(3, 4, true);
        doc.write(3, 5, false);
        // Text that starts with an equals sign is stored as text and not as a formula. Both
        // readers are checked to return it unchanged.
        doc.write(3, 6, QStringLiteral("=1+1"));
        // Without the format this call would remove the cell. With it, G3 exists without a value
        // and stretches the sheet's dimension to column G.
        doc.write(3, 7, QVariant(), header); // an empty cell that keeps its look
        // No cell is written in A7:A9, and row 5 below gets only a height. The expected dimension
        // still ends at row 3, so merges and sizes do not count towards it.
        doc.mergeCells(CellRange::fromString(QStringLiteral("A7:A9")));
        // The file holds 20.7109375 for this width, the 20 characters plus cell padding, and our
        // reader takes the padding off again, so columnWidth(2) gives 20.0.
        doc.setColumnWidth(2, 20);
        doc.setRowHeight(5, 10);
        doc.addSheet(QStringLiteral("Data"));
        doc.write(1, 1, QStringLiteral("first"));
        // Column 30 is AD, as 26 + 4 = 30. With A1 it spans 1000 x 30 cells of which two hold a
        // value, so the gaps get tested too.
        doc.write(1000, 30, 7);
        return doc;
    }

private slots:
    // First: no other case may have read or written a workbook yet.
    void librariesLoadWithTheFirstWorkbook();
    // Runs before the library case above although it is declared after it. It must not touch a
    // Document, or the libraries would already be mapped when that case looks.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Row 0 marks a text that must be refused; its canonical form is then the empty string.
    void cellReferences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("A1") << "A1" << 1 << 1 << "A1";
        QTest::newRow("Z9") << "Z9" << 9 << 26 << "Z9";
        // Column letters count in base 26 without a zero: AA is 1 x 26 + 1 = 27, and AZ is 26 + 26
        // = 52.
        QTest::newRow("AA10") << "AA10" << 10 << 27 << "AA10";
        QTest::newRow("AZ1") << "AZ1" << 1 << 52 << "AZ1";
        // XFD is 24 x 676 + 6 x 26 + 4 = 16384, the last column, and 1048576 is the last row. The
        // rows for XFE1 and A1048577 go one past each.
        QTest::newRow("last cell") << "XFD1048576" << 1048576 << 16384 << "XFD1048576";
        QTest::newRow("absolute") << "$B$7" << 7 << 2 << "B7";
        QTest::newRow("lower case") << "c3" << 3 << 3 << "C3";
        QTest::newRow("empty") << "" << 0 << 0 << "";
        QTest::newRow("row zero") << "A0" << 0 << 0 << "";
        QTest::newRow("digits first") << "1A" << 0 << 0 << "";
        QTest::newRow("column past XFD") << "XFE1" << 0 << 0 << "";
        QTest::newRow("row past the end") << "A1048577" << 0 << 0 << "";
        QTest::newRow("trailing text") << "A1x" << 0 << 0 << "";
        // Ä is a letter to Unicode but names no column, so a parser that asked only whether a
        // character is a letter would go wrong here.
        QTest::newRow("non-ASCII") << "Ä1" << 0 << 0 << "";
    }

    void cellReferences()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, canonical);
        const CellReference ref = CellReference::fromString(text);
        // An invalid reference must say so and print as nothing. Its row and column are not
        // compared, so the zeros in those table rows only serve as the mark for refusal.
        QCOMPARE(ref.isValid(), row > 0);
        if (row > 0) {
            QCOMPARE(ref.row(), row);
            QCOMPARE(ref.column(), column);
        }
        QCOMPARE(ref.toString(), canonical);
    }

    void ranges()
    {
        // The corners come in the wrong order and are sorted: C5:A1 becomes A1:C5, with 5 rows and
        // 3 columns, both ends counted.
        const CellRange r = CellRange::fromString(QStringLiteral("C5:A1"));
        QCOMPARE(r.toString(), QStringLiteral("A1:C5"));
        QCOMPARE(r.rowCount(), 5);
        QCOMPARE(r.columnCount(), 3);
        // The two ranges share the single cell C5, which is enough to intersect. D1:D9 starts in
        // the column right after C and shares none.
        QVERIFY(r.intersects(CellRange::fromString(QStringLiteral("C5:D9"))));
        QVERIFY(!r.intersects(CellRange::fromString(QStringLiteral("D1:D9"))));
        QVERIFY(!CellRange::fromString(QStringLiteral("A1:B2:C3")).isValid());
        // A range made without corners must count 0 rows. Taking last minus first plus 1 on zeros
        // would give 1.
        QCOMPARE(CellRange().rowCount(), 0);
    }

    void valuesSurviveSaveAndLoad_data()
    {
        // The expected value is a column of its own because a workbook does not give everything
        // back as written: numbers return as double, whatever integer type went in, and an empty
        // text returns as no value.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("text") << QVariant(QStringLiteral("text")) << QVariant(QStringLiteral("text"));
        QTest::newRow("chinese") << QVariant(QStringLiteral("中文 测试")) << QVariant(QStringLiteral("中文 测试"));
        QTest::newRow("outer spaces") << QVariant(QStringLiteral("  padded  ")) << QVariant(QStringLiteral("  padded  "));
        QTest::newRow("line break and tab") << QVariant(QStringLiteral("a\nb\tc")) << QVariant(QStringLiteral("a\nb\tc"));
        // XML 1.0 cannot hold the character U+0001, so the workbook has to carry it as an escape
        // of the form _x0001_. In the literal the z ends the hexadecimal escape, as it is no
        // hexadecimal digit.
        QTest::newRow("control character") << QVariant(QStringLiteral("a\x01z")) << QVariant(QStringLiteral("a\x01z"));
        // The other side of that escape: text that already looks like one must be protected when
        // written, or it would be read back as the letter A.
        QTest::newRow("escape lookalike") << QVariant(QStringLiteral("_x0041_")) << QVariant(QStringLiteral("_x0041_"));
        QTest::newRow("formula text stays text") << QVariant(QStringLiteral("=SUM(A1:A2)")) << QVariant(QStringLiteral("=SUM(A1:A2)"));
        QTest::newRow("int") << QVariant(42) << QVariant(42.0);
        QTest::newRow("negative double") << QVariant(-3.25) << QVariant(-3.25);
        // Below 2^53, so a double holds it exactly and the comparison needs no tolerance.
        QTest::newRow("large integer") << QVariant(qint64(123456789012345)) << QVariant(123456789012345.0);
        QTest::newRow("tiny") << QVariant(1e-10) << QVariant(1e-10);
        QTest::newRow("true") << QVariant(true) << QVariant(true);
        QTest::newRow("false") << QVariant(false) << QVariant(false);
        QTest::newRow("empty text") << QVariant(QString()) << QVariant();
    }

    void valuesSurviveSaveAndLoad()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        Document doc;
        QVERIFY(doc.write(2, 3, value));
        // A cell behind the tested one shows that the value's markup did not disturb the reading
        // of what follows.
        doc.write(4, 4, QStringLiteral("after"));
        const QString file = path(QStringLiteral("value.xlsx"));
        QVERIFY2(doc.saveAs(file), qPrintable(doc.errorString()));

        const Document loaded(file);
        QVERIFY2(loaded.isLoaded(), qPrintable(loaded.errorString()));
        const QVariant back = loaded.read(2, 3);
        // The types are compared on their own because QVariant's equality converts between numeric
        // types: an int 42 would pass as equal to 42.0. For the empty text both types are invalid.
        QCOMPARE(back.metaType(), expected.metaType());
        QCOMPARE(back, expected);
        QCOMPARE(loaded.read(QStringLiteral("D4")).toString(), QStringLiteral("after"));
    }

    void ourReaderReadsTheWholeReport()
    {
        const QString file = path(QStringLiteral("report.xlsx"));
        Document doc = sampleReport();
        QVERIFY2(doc.saveAs(file), qPrintable(doc.errorString()));

        Document loaded(file);
        QVERIFY2(loaded.isLoaded(), qPrintable(loaded.errorString()));
        // No blank "Sheet1" in front: the first named sheet took its place.
        QCOMPARE(loaded.sheetNames(), (QStringList { "报告", "Data" }));
        QVERIFY(loaded.selectSheet(QStringLiteral("报告")));
        QCOMPARE(loaded.read(QStringLiteral("A1")).toString(), QStringLiteral("设备测试报告"));
        QCOMPARE(loaded.read(2, 2).toString(), QStringLiteral("张三"));
        QCOMPARE(loaded.read(3, 2).toInt(), 42);
        QCOMPARE(loaded.read(3, 6).toString(), QStringLiteral("=1+1"));
        // G3 has a format but no value and reads the same as a cell that was never written, such
        // as (50, 50).
        QVERIFY(!loaded.read(3, 7).isValid());
        QVERIFY(!loaded.read(50, 50).isValid());
        QCOMPARE(loaded.mergedCells(), (QList<CellRange> { CellRange(1, 1, 1, 9), CellRange(7, 1, 9, 1) }));
        QCOMPARE(loaded.columnWidth(2), 20.0);
        // 0 means that no width was set for the column.
        QCOMPARE(loaded.columnWidth(3), 0.0);
        QCOMPARE(loaded.rowHeight(5), 10.0);
        // Column G comes from the formatted empty cell G3. Row 3 is the last with a cell, as the
        // merge at A7:A9 and the height of row 5 are not counted.
        QCOMPARE(loaded.dimension().toString(), QStringLiteral("A1:G3"));

        QVERIFY(loaded.selectSheet(1));
        QCOMPARE(loaded.dimension().toString(), QStringLiteral("A1:AD1000"));
        // The grid counts from 0 while read() counts from 1, so the cell written at (1000, 30) is
        // grid[999][29]. Each row is as long as the dimension is wide, and gaps are filled with
        // invalid values.
        const QList<QVariantList> grid = loaded.grid();
        QCOMPARE(grid.size(), 1000);
        QCOMPARE(grid.first().size(), 30);
        QCOMPARE(grid[0][0].toString(), QStringLiteral("first"));
        QCOMPARE(grid[999][29].toInt(), 7);
        QVERIFY(!grid[500][10].isValid());

        // The new sheet becomes the current one, so the next two checks look at "Empty". A sheet
        // without cells has an invalid dimension and an empty grid.
        QVERIFY(loaded.addSheet(QStringLiteral("Empty")));
        QVERIFY(!loaded.dimension().isValid());
        QVERIFY(loaded.grid().isEmpty());
    }

    void firstNamedSheetReplacesTheStandIn()
    {
        // A fresh workbook: the first sheet added is the first sheet, even
        // under the stand-in's own name in another case.
        Document named;
        // Names are compared without case, so "sheet1" would be refused as taken if the blank
        // first sheet still counted as a sheet of its own.
        QVERIFY(named.addSheet(QStringLiteral("sheet1")));
        QCOMPARE(named.sheetNames(), QStringList { "sheet1" });
        QVERIFY(named.addSheet(QStringLiteral("Two")));
        QCOMPARE(named.sheetNames(), (QStringList { "sheet1", "Two" }));

        // "Sheet1" written to before a sheet is added holds data and stays.
        Document used;
        // A write before any addSheet() goes to the blank "Sheet1" and makes it a real sheet.
        used.write(1, 1, QStringLiteral("kept"));
        QVERIFY(used.addSheet(QStringLiteral("Later")));
        QCOMPARE(used.sheetNames(), (QStringList { "Sheet1", "Later" }));
        // A column width alone is enough to keep "Sheet1", although it holds no cell.
        Document widened;
        widened.setColumnWidth(1, 12);
        QVERIFY(widened.addSheet(QStringLiteral("Later")));
        QCOMPARE(widened.sheetNames(), (QStringList { "Sheet1", "Later" }));

        // A loaded workbook's first sheet is never a stand-in, even if empty.
        const QString file = path(QStringLiteral("stand-in.xlsx"));
        // A document nobody wrote to can be saved as well. Its file holds one empty sheet named
        // "Sheet1".
        QVERIFY(Document().saveAs(file));
        Document loaded(file);
        QVERIFY(loaded.isLoaded());
        QVERIFY(loaded.addSheet(QStringLiteral("Added")));
        QCOMPARE(loaded.sheetNames(), (QStringList { "Sheet1", "Added" }));
    }

    void gridRefusesASheetPastTheBudget()
    {
        // One value in the far corner would ask for rows x columns cells.
        Document doc;
        QVERIFY(doc.write(1, 1, QStringLiteral("a")));
        // This asks for 1048576 x 16384 cells, about 17 billion, for two values. grid() has to see
        // that from the dimension before it allocates anything.
        QVERIFY(doc.write(kMaxRows, kMaxColumns, 1));
        QVERIFY(doc.grid().isEmpty());
        QVERIFY2(doc.errorString().contains(QLatin1String("more than")), qPrintable(doc.errorString()));
        // Only the grid is refused. Single cells of the same sheet can still be read.
        QCOMPARE(doc.read(kMaxRows, kMaxColumns).toInt(), 1);

        // The same read from a file that someone chose.
        const QString file = path(QStringLiteral("far-corner.xlsx"));
        QVERIFY2(doc.saveAs(file), qPrintable(doc.errorString()));
        const Document loaded(file);
        QVERIFY2(loaded.isLoaded(), qPrintable(loaded.errorString()));
        // An empty grid can mean an empty sheet or a refused one; errorString() tells them apart.
        // It is set even though this document is const.
        QVERIFY(loaded.grid().isEmpty());
        QVERIFY(loaded.errorString().contains(QLatin1String("XFD1048576")));

        // A sheet exactly at the budget still comes back whole.
        Document edge;
        // 1024 x 1024 is 1048576, exactly the budget. One more row, as in the next document, makes
        // 1049600 and is refused.
        QVERIFY(edge.write(1024, 1024, 5));
        QCOMPARE(qint64(1024) * 1024, Document::kMaxGridCells);
        const QList<QVariantList> grid = edge.grid();
        QCOMPARE(grid.size(), 1024);
        QCOMPARE(grid.last().size(), 1024);
        QCOMPARE(grid[1023][1023].toInt(), 5);
        Document over;
        QVERIFY(over.write(1025, 1024, 5));
        QVERIFY(over.grid().isEmpty());
    }

    void openpyxlReadsTheReport()
    {
        const QString file = path(QStringLiteral("report-openpyxl.xlsx"));
        Document doc = sampleReport();
        QVERIFY2(doc.saveAs(file), qPrintable(doc.errorString()));

        const QJsonObject dump = dumpWithOpenpyxl(file);
        // Stops here if the script failed, instead of reporting a mismatch for a missing key
        // below.
        QVERIFY(!dump.isEmpty());
        QCOMPARE(dump.value("sheets").toArray(), (QJsonArray { "报告", "Data" }));

        // QJson returns an empty object for a missing key, so a sheet or cell that is absent shows
        // up as a failed comparison and not as a crash.
        const QJsonObject report = dump.value("data").toObject().value("报告").toObject();
        const QJsonObject cells = report.value("cells").toObject();
        const QJsonObject a1 = cells.value("A1").toObject();
        QCOMPARE(a1.value("v").toString(), QStringLiteral("设备测试报告"));
        QCOMPARE(a1.value("bold").toBool(), true);
        QCOMPARE(a1.value("size").toDouble(), 16.0);
        QCOMPARE(a1.value("align").toString(), QStringLiteral("center"));
        const QJsonObject a3 = cells.value("A3").toObject();
        QCOMPARE(a3.value("bold").toBool(), true);
        QCOMPARE(a3.value("fill").toString(), QStringLiteral("FFC8C8C8"));
        QCOMPARE(a3.value("border").toString(), QStringLiteral("thin"));
        // B2 was written without a format. It shows that the header's and the title's formats did
        // not spread to other cells.
        QCOMPARE(cells.value("B2").toObject().value("bold").toBool(), false);
        QCOMPARE(cells.value("B3").toObject().value("v").toInt(), 42);
        QCOMPARE(cells.value("B3").toObject().value("t").toString(), QStringLiteral("int"));
        QCOMPARE(cells.value("C3").toObject().value("v").toDouble(), -3.25);
        QCOMPARE(cells.value("C3").toObject().value("numfmt").toString(), QStringLiteral("0.00"));
        QCOMPARE(cells.value("D3").toObject().value("t").toString(), QStringLiteral("bool"));
        QCOMPARE(cells.value("D3").toObject().value("v").toBool(), true);
        QCOMPARE(cells.value("E3").toObject().value("v").toBool(), false);
        QCOMPARE(cells.value("F3").toObject().value("v").toString(), QStringLiteral("=1+1"));
        QCOMPARE(cells.value("F3").toObject().value("t").toString(), QStringLiteral("str"));
        // isNull() is false for a key that is missing, so this also demands that G3 is in the
        // dump, with an explicit null as its value.
        QVERIFY(cells.value("G3").toObject().value("v").isNull());
        QCOMPARE(cells.value("G3").toObject().value("fill").toString(), QStringLiteral("FFC8C8C8"));

        QCOMPARE(report.value("merged").toArray(), (QJsonArray { "A1:I1", "A7:A9" }));
        // 20 characters are stored as the width spreadsheet programs use for them.
        QCOMPARE(report.value("widths").toObject().value("B").toDouble(), 20.7109375);
        QCOMPARE(report.value("heights").toObject().value("5").toDouble(), 10.0);

        const QJsonObject data = dump.value("data").toObject().value("Data").toObject().value("cells").toObject();
        QCOMPARE(data.value("AD1000").toObject().value("v").toInt(), 7);
    }

    void writesOutsideTheRulesAreRefused()
    {
        Document doc;
        // Rows and columns count from 1. Each refused write returns false, and the document can be
        // used further.
        QVERIFY(!doc.write(0, 1, 1));
        QVERIFY(!doc.write(1, 0, 1));
        QVERIFY(!doc.write(kMaxRows + 1, 1, 1));
        QVERIFY(!doc.write(1, kMaxColumns + 1, 1));
        QVERIFY(!doc.write(QStringLiteral("A0"), 1));
        // A cell has no number form for NaN or infinity, so both are refused at the write and not
        // only when saving.
        QVERIFY(!doc.write(1, 1, std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!doc.write(1, 1, std::numeric_limits<double>::infinity()));
        // 32767 characters is the most a cell may hold in spreadsheet programs. The text of
        // exactly that length goes through two lines below.
        QVERIFY(!doc.write(1, 1, QString(32768, u'x')));
        QVERIFY(!doc.errorString().isEmpty());
        QVERIFY(doc.write(1, 1, QString(32767, u'x')));
        QVERIFY(doc.write(kMaxRows, kMaxColumns, 1));
        // Sizes have limits at both ends: a width of 0 or 256 characters and a height of 410
        // points are refused, as is a row 0.
        QVERIFY(!doc.setColumnWidth(1, 0));
        QVERIFY(!doc.setColumnWidth(1, 256));
        QVERIFY(!doc.setRowHeight(1, 410));
        QVERIFY(!doc.setRowHeight(0, 10));

        // Clearing a cell: an invalid value without a format removes it.
        QVERIFY(doc.write(2, 2, 5));
        QVERIFY(doc.write(2, 2, QVariant()));
        QVERIFY(!doc.read(2, 2).isValid());
        // The range still runs from the long text in A1 to the number in the last cell, both of
        // which were accepted above.
        QCOMPARE(doc.dimension().toString(), QStringLiteral("A1:XFD1048576"));
    }

    void mergesMayNotOverlap()
    {
        Document doc;
        QVERIFY(doc.mergeCells(CellRange::fromString(QStringLiteral("B2:D4"))));
        // D4:E5 shares only the corner D4 with the accepted B2:D4, and A1:B2 shares only B2. A
        // single common cell is enough to refuse a merge.
        QVERIFY(!doc.mergeCells(CellRange::fromString(QStringLiteral("D4:E5"))));
        QVERIFY(!doc.mergeCells(CellRange::fromString(QStringLiteral("A1:B2"))));
        // A single cell is not a merge, and neither is an invalid range.
        QVERIFY(!doc.mergeCells(CellRange::fromString(QStringLiteral("F6"))));
        QVERIFY(!doc.mergeCells(CellRange()));
        // E5 was part of the refused D4:E5. That this merge is accepted shows that a refused one
        // leaves nothing behind.
        QVERIFY(doc.mergeCells(CellRange::fromString(QStringLiteral("E5:F5"))));
        QCOMPARE(doc.mergedCells().size(), 2);

        // A format given with the merge reaches every cell of the range.
        Format bold;
        bold.setBold(true);
        doc.write(7, 1, QStringLiteral("kept"));
        // A1-style this is A7:B8. The format is laid over the text already in A7 without replacing
        // it, and B8, never written, gets the format too.
        QVERIFY(doc.mergeCells(CellRange(7, 1, 8, 2), bold));
        QVERIFY(doc.cellFormat(8, 2).isBold());
        QCOMPARE(doc.read(7, 1).toString(), QStringLiteral("kept"));
    }

    void sheetNames_data()
    {
        // The limits follow what spreadsheet programs accept: at most 31 characters, none of the
        // reserved signs, no apostrophe in front, and no name twice even in another case.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "Data" << true;
        QTest::newRow("chinese") << "老化测试" << true;
        QTest::newRow("31 characters") << QString(31, u'a') << true;
        QTest::newRow("32 characters") << QString(32, u'a') << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("bracket") << "a[1]" << false;
        QTest::newRow("star") << "a*" << false;
        QTest::newRow("apostrophe first") << "'a" << false;
        QTest::newRow("taken, other case") << "SHEET1" << false;
    }

    void sheetNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        Document doc;
        // Makes "Sheet1" a real sheet first. Otherwise the name under test would take the place of
        // the blank first sheet: the count would stay at 1, and "SHEET1" would not be taken.
        QVERIFY(doc.addSheet(QStringLiteral("Sheet1")));
        QCOMPARE(doc.addSheet(name), accepted);
        // A refused name changes neither the list nor the selection, so the writes that follow
        // would still go to "Sheet1".
        QCOMPARE(doc.sheetNames().size(), accepted ? 2 : 1);
        QCOMPARE(doc.currentSheetName(), accepted ? name : QStringLiteral("Sheet1"));
        if (accepted) {
            const QString file = path(QStringLiteral("sheet-name.xlsx"));
            QVERIFY2(doc.saveAs(file), qPrintable(doc.errorString()));
            QCOMPARE(Document(file).sheetNames().last(), name);
        }
    }

    void saveReplacesAFileAndLeavesNoTemporaryFile()
    {
        // A folder of its own, because the check on its entries below would otherwise see the
        // files of other cases.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("report.xlsx"));
        Document first;
        first.write(1, 1, QStringLiteral("old"));
        QVERIFY(first.saveAs(file));
        Document second;
        second.write(1, 1, QStringLiteral("new"));
        QVERIFY(second.saveAs(file));
        QCOMPARE(Document(file).read(1, 1).toString(), QStringLiteral("new"));
        // QDir::Hidden is needed to catch a temporary file whose name starts with a dot.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "report.xlsx" });

        // save() goes back to the same file.
        second.write(1, 1, QStringLiteral("again"));
        // save() takes the path of the last successful saveAs(). A new document has none, so its
        // save() fails, as the last line of the case checks.
        QVERIFY(second.save());
        QCOMPARE(Document(file).read(1, 1).toString(), QStringLiteral("again"));
        QVERIFY(!Document().save());
    }

    // On a disk with room for less than the workbook the save fails, and the
    // older workbook of that name stays as it was. The writer library does
    // not check its own temporary part files: a cut part would still be
    // zipped and closed without an error, so the package is read back.
    void fullDiskKeepsTheOlderWorkbook_data()
    {
        QTest::addColumn<qint64>("room"); // bytes below the new workbook's size
        // The limit is the new workbook's size minus this value: 1 leaves out just the last byte.
        // Minus one is a marker for the fixed limit of 200 bytes, not an amount.
        QTest::newRow("one byte short") << qint64(1);
        QTest::newRow("a part cut") << qint64(1300);
        QTest::newRow("almost nothing") << qint64(-1); // a limit of 200 bytes
    }
    void fullDiskKeepsTheOlderWorkbook()
    {
        QFETCH(qint64, room);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("report.xlsx"));
        Document old;
        old.write(1, 1, QStringLiteral("old"));
        QVERIFY(old.saveAs(file));
        // The raw bytes are kept, not the cell values, so that a file that was rewritten with the
        // same content but other bytes would be noticed too.
        const QByteArray oldBytes = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        Document fresh;
        for (int r = 1; r <= 40; ++r)
            for (int c = 1; c <= 8; ++c)
                fresh.write(r, c, QStringLiteral("行 %1 列 %2").arg(r).arg(c));
        // Saved once without a limit to learn the size that the limit is then derived from. The
        // file is removed again because the folder must hold only report.xlsx at the end.
        const QString probe = folder.filePath(QStringLiteral("probe.xlsx"));
        QVERIFY(fresh.saveAs(probe));
        const qint64 size = QFileInfo(probe).size();
        QFile::remove(probe);

        // Starts as true, the value that fails the check, and carries the result out of the block
        // so that the limit is lifted before anything is compared.
        bool saved = true;
        {
            kbtest::FileSizeLimit guard(room < 0 ? 200 : size - room);
            saved = fresh.saveAs(file);
        }
        QVERIFY(!saved);
        QVERIFY(!fresh.errorString().isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), oldBytes);
        // The failed save has to remove its temporary file as well, hidden or not.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "report.xlsx" });
    }

    void saveFailuresAreReported()
    {
        Document doc;
        doc.write(1, 1, 1);
        // saveAs() does not create the missing folder, and the error names it so that the user
        // sees which path was meant.
        QVERIFY(!doc.saveAs(path(QStringLiteral("missing-folder/report.xlsx"))));
        QVERIFY(doc.errorString().contains(QLatin1String("missing-folder")));
        // The path of an existing folder and an empty path are refused in the same way.
        QVERIFY(!doc.saveAs(m_dir.path()));
        QVERIFY(!doc.saveAs(QString()));
    }

    void readsAWorkbookThatOpenpyxlWrote()
    {
        const QString file = path(QStringLiteral("from-openpyxl.xlsx"));

        // This script only writes a file, so there is no output to collect.
        QVERIFY(runPython(QStringLiteral("write_openpyxl.py"), { file }, nullptr));

        Document doc(file);
        QVERIFY2(doc.isLoaded(), qPrintable(doc.errorString()));
        QCOMPARE(doc.sheetNames(), (QStringList { "结果", "Second" }));
        QCOMPARE(doc.read(QStringLiteral("A1")).toString(), QStringLiteral("序号"));
        QCOMPARE(doc.read(QStringLiteral("A7")).toString(), QStringLiteral("序号"));
        QCOMPARE(doc.read(QStringLiteral("B1")).toString(), QStringLiteral("温度过高"));
        // openpyxl's whole numbers also arrive as double, hence 51.0.
        QCOMPARE(doc.read(5, 3), QVariant(51.0));
        QCOMPARE(doc.read(5, 4), QVariant(-2.5));
        QCOMPARE(doc.read(5, 5), QVariant(true));
        QCOMPARE(doc.read(QStringLiteral("Z100")).toString(), QStringLiteral("far"));
        QVERIFY(!doc.read(3, 3).isValid());
        QCOMPARE(doc.mergedCells(), QList<CellRange> { CellRange::fromString(QStringLiteral("A10:C10")) });
        // openpyxl stores the width as given; programs show it a little narrower.
        QCOMPARE(doc.columnWidth(2), 29.29);
        // The cell Z100 read above sets the last row, far below the others.
        QCOMPARE(doc.dimension().lastRow(), 100);
        // The sheet is called "Second": selecting by name ignores case, as the check for taken
        // names does.
        QVERIFY(doc.selectSheet(QStringLiteral("second")));
        QCOMPARE(doc.read(2, 2).toString(), QStringLiteral("x"));
    }

    void readsSharedAndRichStringsAndCachedValues()
    {
        // Shared, inline and rich strings, prefixed names, cells without
        // positions, cached formula values, errors, an absolute relationship
        // target.
        const QString file = path(QStringLiteral("handmade.xlsx"));
        QVERIFY(runPython(QStringLiteral("write_handmade.py"), { file }, nullptr));

        Document doc(file);
        QVERIFY2(doc.isLoaded(), qPrintable(doc.errorString()));
        QCOMPARE(doc.sheetNames(), QStringList { "Inline" });
        QCOMPARE(doc.read(QStringLiteral("A1")).toString(), QStringLiteral("内联"));
        // The runs of a rich string are joined to one plain text; their formatting is not part of
        // the value.
        QCOMPARE(doc.read(QStringLiteral("B1")).toString(), QStringLiteral("rich text"));
        QCOMPARE(doc.read(QStringLiteral("C1")).toString(), QStringLiteral(" spaced "));
        // A formula cell gives the result that the file stored for it, here a text and in B2 a
        // number. The formula itself is not evaluated.
        QCOMPARE(doc.read(QStringLiteral("A2")).toString(), QStringLiteral("cached"));
        QCOMPARE(doc.read(QStringLiteral("B2")), QVariant(2.0));
        // An error value is read as its text.
        QCOMPARE(doc.read(QStringLiteral("C2")).toString(), QStringLiteral("#N/A"));
        QCOMPARE(doc.read(QStringLiteral("D2")), QVariant(false));
        QCOMPARE(doc.read(QStringLiteral("C4")).toString(), QStringLiteral("ab"));
        QVERIFY(!doc.read(QStringLiteral("E4")).isValid());
        // E4 reads as no value and still sets the last column, like the formatted empty cell in
        // the sample report.
        QCOMPARE(doc.dimension().toString(), QStringLiteral("A1:E4"));
    }

    void unreadableFilesAreReported_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        // The content of this row is not used: the case leaves the file out for this name. The
        // empty file further down does exist, with 0 bytes.
        QTest::newRow("missing") << "missing.xlsx" << QByteArray();
        QTest::newRow("not a zip") << "text.xlsx" << QByteArray("hello, this is no workbook");
        QTest::newRow("empty file") << "empty.xlsx" << QByteArray("");
    }

    void unreadableFilesAreReported()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        const QString file = path(fileName);
        if (fileName != QLatin1String("missing.xlsx")) {
            // The inner block closes the file, and so flushes it, before the Document opens it.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        Document doc(file);
        QVERIFY(!doc.isLoaded());
        QVERIFY(!doc.errorString().isEmpty());
        // The document is still usable, as a new one.
        QCOMPARE(doc.sheetNames(), QStringList { "Sheet1" });
        QVERIFY(doc.write(1, 1, 1));
    }

    void workbooksAreWrittenFromSeveralThreadsAtOnce()
    {
        // Reports are saved from worker threads and pool tasks, each with its own document.
        const QList<int> ids { 1, 2, 3, 4, 5, 6, 7, 8 };
        // The results come back in the order of the ids. The tasks return their result instead of
        // using QVERIFY, which would return from the lambda only, and the shared test object is
        // only read, through path().
        const QList<bool> saved = QtConcurrent::blockingMapped(ids, [this](int id) {
            Document doc;
            for (int r = 1; r <= 200; ++r)
                doc.write(r, 1, id * 1000 + r);
            return doc.saveAs(path(QStringLiteral("thread-%1.xlsx").arg(id)));
        });
        QCOMPARE(saved, QList<bool>(ids.size(), true));
        for (int id : ids) {
            const Document doc(path(QStringLiteral("thread-%1.xlsx").arg(id)));
            // The numbers differ between documents, 3200 for id 3 and 4200 for id 4, so a mix-up
            // of two saves would be seen and not only a damaged file.
            QCOMPARE(doc.read(200, 1).toInt(), id * 1000 + 200);
        }
    }

    void hostileWorkbooksAreRefused_data()
    {
        // A few bytes of XML can ask for a great deal: each such workbook is
        // refused with the reason, not read at the cost it asks for.
        QTest::addColumn<QString>("kind");
        // What is counted depends on the kind: sheets, cells, merges, attributes or padding. The
        // script gets it as its second argument.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("limit"); // "name=value" tightened for the case; empty: the defaults
        QTest::addColumn<QString>("reason");
        QTest::newRow("one part for two sheets") << "shared" << 0 << "" << "names the part xl/worksheets/sheet1.xml";
        // One more than the default limit, which applies as the limit column is empty.
        QTest::newRow("more sheets than the limit") << "sheets" << 257 << "" << "more than 256 sheets";
        QTest::newRow("more column entries than columns") << "columns" << 16385 << "" << "more than 16384 column entries";
        // The limit is lowered so that 1001 cells are enough to pass it and the script need not
        // write a huge file.
        QTest::newRow("more cells than the limit") << "cells" << 1001 << "cells=1000" << "more than 1000 cells";
        QTest::newRow("more merges than the limit") << "merges" << 101 << "merges=100" << "more than 100 merged ranges";
        QTest::newRow("more shared strings than the limit")
            << "strings" << 101 << "sharedStrings=100" << "more than 100 shared strings";
        QTest::newRow("a part that unpacks past its limit")
            << "padded" << (4 << 20) << "partBytes=1048576" << "part xl/worksheets/sheet1.xml is too large";
        // The same 4 MiB of padding as in the row above, now held against the sum over the parts
        // instead of the size of one. Both are refused with the same message.
        QTest::newRow("parts that unpack past the total")
            << "padded" << (4 << 20) << "totalBytes=1048576" << "part xl/worksheets/sheet1.xml is too large";
        QTest::newRow("a file larger than the limit") << "cells" << 2000 << "fileBytes=1000" << "larger than 1000 bytes";
        // The XML reader's work for one element grows with the square of its
        // attributes: 40000 of them in 318 KB held it for 15 s.
        QTest::newRow("an element with more attributes than a sheet's have")
            << "attributes" << 65 << "attributes=64" << "xl/worksheets/sheet1.xml: an element with more than 64 attributes";
        QTest::newRow("forty thousand attributes") << "attributes" << 40000 << "" << "more than 64 attributes";
        QTest::newRow("more namespaces in scope than a workbook declares")
            << "namespaces" << 65 << "namespaces=64" << "more than 64 namespace declarations in scope";
        QTest::newRow("elements nested deeper than a workbook's")
            << "depth" << 257 << "depth=256" << "elements nested deeper than 256";
        // Such a declaration can define entities that expand to far more text than the file holds.
        QTest::newRow("a document type declaration") << "doctype" << 0 << "" << "a document type declaration";
        QTest::newRow("an encoding that reads markup otherwise")
            << "ebcdic" << 0 << "" << "declares the encoding \"IBM037\"";
    }

    void hostileWorkbooksAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QString, limit);
        QFETCH(QString, reason);
        const QString file = path(QStringLiteral("hostile-%1-%2.xlsx").arg(kind).arg(count));
        QVERIFY(runPython(QStringLiteral("write_hostile.py"), { kind, QString::number(count), file }, nullptr));
        ReadLimits limits;
        // For an empty limit the name is empty and the value 0, and the defaults stay in force.
        // Otherwise "cells=1000" gives "cells" and 1000.
        const QString name = limit.section(QLatin1Char('='), 0, 0);
        const qint64 value = limit.section(QLatin1Char('='), 1).toLongLong();
        // An unknown name ends in the last branch, where only an empty limit passes. A misspelt
        // name thus fails the row instead of running it with the defaults.
        if (name == QLatin1String("cells"))
            limits.cells = value;
        else if (name == QLatin1String("merges"))
            limits.merges = value;
        else if (name == QLatin1String("sharedStrings"))
            limits.sharedStrings = value;
        else if (name == QLatin1String("partBytes"))
            limits.partBytes = value;
        else if (name == QLatin1String("totalBytes"))
            limits.totalBytes = value;
        else if (name == QLatin1String("fileBytes"))
            limits.fileBytes = value;
        else if (name == QLatin1String("attributes"))
            limits.attributes = int(value);
        else if (name == QLatin1String("namespaces"))
            limits.namespaces = int(value);
        else if (name == QLatin1String("depth"))
            limits.depth = int(value);
        else
            QVERIFY(limit.isEmpty());
        Document doc;
        QVERIFY(!doc.load(file, limits));
        // The reason is compared too, as a workbook refused for some other fault would prove
        // nothing about the limit.
        QVERIFY2(doc.errorString().contains(reason), qPrintable(doc.errorString()));

        // Just inside the limit the same kind of workbook reads.
        if (!limit.isEmpty() && kind != QLatin1String("padded") && name != QLatin1String("fileBytes")) {
            // The limit itself is still allowed: with cells=1000 a workbook of 1000 cells reads,
            // while 1001 were refused. The byte limits are left out, because their value is not a
            // count the script could be given.
            const QString within = path(QStringLiteral("within-%1.xlsx").arg(kind));
            QVERIFY(runPython(QStringLiteral("write_hostile.py"), { kind, QString::number(value), within }, nullptr));
            // Loaded into the same document that has just failed, which shows that a refused load
            // does not spoil the object for the next one.
            QVERIFY2(doc.load(within, limits), qPrintable(doc.errorString()));
        }
    }

    // A part in UTF-16 is looked at in its own units and read as any other.
    void aSheetInUtf16Reads()
    {
        // UTF-16 takes at least two bytes for a character, so a check that looked for markup byte
        // by byte would miss it or stumble over the zeros.
        const QString file = path(QStringLiteral("utf16.xlsx"));
        QVERIFY(runPython(QStringLiteral("write_hostile.py"), { QStringLiteral("utf16"), QStringLiteral("0"), file },
                          nullptr));
        Document doc;
        QVERIFY2(doc.load(file), qPrintable(doc.errorString()));
        QCOMPARE(doc.read(QStringLiteral("A1")).toString(), QStringLiteral("\u5bbd\u5b57\u7b26"));
    }

    void columnWidthsAreKeptAsRanges()
    {
        // As many entries as a sheet has columns, each for all 16384 of
        // them: read as ranges, this costs no more than any other sheet.
        const QString file = path(QStringLiteral("wide.xlsx"));
        // 16384 entries are exactly the most a sheet may have; 16385 are refused above. Spread out
        // column by column they would come to 16384 x 16384, about 268 million widths.
        QVERIFY(runPython(QStringLiteral("write_hostile.py"), { QStringLiteral("columns"), QStringLiteral("16384"), file },
                          nullptr));
        // Started after the script has ended, so that only our reader's time counts.
        QElapsedTimer clock;
        clock.start();
        Document doc;
        QVERIFY2(doc.load(file), qPrintable(doc.errorString()));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(doc.columnWidth(1), 8.43);
        QCOMPARE(doc.columnWidth(16384), 8.43);
        // The column after the last one has no width, although the entries cover all the others.
        QCOMPARE(doc.columnWidth(16385), 0.0);

        // Set over parts of other ranges, and written back as ranges.
        QVERIFY(doc.setColumnWidth(3, 5, 20));
        // The overload for one column. Together with the call before, it cuts the full range into
        // 1 to 2, 3 to 5, 6 to 16383 and 16384.
        QVERIFY(doc.setColumnWidth(16384, 30));
        const QString saved = path(QStringLiteral("wide-saved.xlsx"));
        QVERIFY2(doc.saveAs(saved), qPrintable(doc.errorString()));
        const Document again(saved);
        QVERIFY2(again.isLoaded(), qPrintable(again.errorString()));
        // The columns read are chosen at the edges of those ranges: 2 and 6 lie right beside the
        // changed 3 to 5, and 16383 right before the last.
        const QList<double> expected { 8.43, 8.43, 20, 20, 20, 8.43, 8.43, 30 };
        QList<double> read;
        for (int column : { 1, 2, 3, 4, 5, 6, 16383, 16384 })
            read << again.columnWidth(column);
        QCOMPARE(read, expected);
    }

    void savesGoWhereALinkLeadsAndIntoAPipeInPlace()
    {
        // Through a link to a workbook in another folder: the workbook it
        // leads to is replaced, and the link stays a link.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("real")));
        const QString real = path(QStringLiteral("real/limits.xlsx"));
        Document old;
        old.write(1, 1, QStringLiteral("old"));
        QVERIFY(old.saveAs(real));
        const QString link = path(QStringLiteral("link.xlsx"));
        QVERIFY(QFile::link(real, link));
        Document doc;
        doc.write(1, 1, QStringLiteral("new"));
        QVERIFY2(doc.saveAs(link), qPrintable(doc.errorString()));
        // Renaming a finished file onto the link's own name would turn the link into a plain file
        // and leave the real workbook old.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), real);
        QCOMPARE(Document(real).read(1, 1).toString(), QStringLiteral("new"));
        // No temporary file may stay in the folder the link leads to.
        QCOMPARE(QDir(path(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList { QStringLiteral("limits.xlsx") });

        // A pipe is written in place, never replaced: with nobody reading it
        // the save fails at once, with a reader the workbook goes into it.
        const QString pipe = path(QStringLiteral("pipe.xlsx"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const auto isPipe = [&pipe] {
            struct stat st {};
            return ::stat(QFile::encodeName(pipe).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
        };
        // Opening a pipe for writing normally waits until someone reads. The save must not hang
        // there, so with no reader it has to return false.
        QVERIFY(!doc.saveAs(pipe));
        QVERIFY(isPipe());
        // O_NONBLOCK lets this open return at once; without it the call would wait for a writer
        // that only comes below, in the same thread.
        const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        // Closes the descriptor also when a failed QVERIFY returns from the case early.
        const auto closeReader = qScopeGuard([reader] { ::close(reader); });
        // Nobody reads during the save, so the whole workbook has to fit into the pipe's buffer,
        // 64 KiB by default on Linux. One cell stays well below that; a large document here would
        // not get through.
        QVERIFY2(doc.saveAs(pipe), qPrintable(doc.errorString()));
        QVERIFY(isPipe());
        QByteArray bytes(1 << 20, Qt::Uninitialized);
        // The writer has finished, so one read fetches all that waits in the pipe. The array is
        // then cut to the bytes received, as the rest of it was never initialised.
        const ssize_t n = ::read(reader, bytes.data(), size_t(bytes.size()));
        QVERIFY(n > 0);
        bytes.resize(qsizetype(n));
        const QString copy = path(QStringLiteral("from-pipe.xlsx"));
        QFile out(copy);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closed by hand, since the file is read again while the QFile is still in scope.
        out.close();
        QCOMPARE(Document(copy).read(1, 1).toString(), QStringLiteral("new"));
    }

    void brokenPackagesAreReported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("zip without a workbook") << "noworkbook";
        QTest::newRow("missing shared string") << "badshared";
    }

    void brokenPackagesAreReported()
    {
        // Both packages open as zip files and fail only on what is inside, unlike the files in
        // unreadableFilesAreReported().
        QFETCH(QString, kind);
        const QString file = path(kind + QStringLiteral(".xlsx"));
        QVERIFY(runPython(QStringLiteral("write_broken.py"), { kind, file }, nullptr));
        Document doc(file);
        QVERIFY(!doc.isLoaded());
        QVERIFY(!doc.errorString().isEmpty());
    }
};

// libzip and libxlsxwriter come with the first workbook read or written, not
// with the application (a save reads its package back, so it brings both).
void tst_XlsxDocument::librariesLoadWithTheFirstWorkbook()
{
    // Holds only while nothing in this process has read or written a workbook, which is why this
    // case is declared first. Linking either library directly to the test would also break it.
    QVERIFY(!mapped("libxlsxwriter.so"));
    QVERIFY(!mapped("libzip.so"));
    Document doc;
    doc.write(1, 1, 7);
    QVERIFY2(doc.saveAs(path(QStringLiteral("first.xlsx"))), qPrintable(doc.errorString()));
    // Needed as the counterpart of the first two checks: had /proc/self/maps not been readable,
    // those would have passed for the wrong reason, but this one fails.
    QVERIFY(mapped("libxlsxwriter.so"));
    QVERIFY(mapped("libzip.so"));
    Document read(path(QStringLiteral("first.xlsx")));
    QVERIFY2(read.isLoaded(), qPrintable(read.errorString()));
    QCOMPARE(read.read(1, 1).toInt(), 7);
}

// Runs the cases with a QCoreApplication, so no display is needed; QColor, the one GUI class used
// here, works without a GUI application.
QTEST_GUILESS_MAIN(tst_XlsxDocument)
#include "tst_xlsxdocument.moc"
