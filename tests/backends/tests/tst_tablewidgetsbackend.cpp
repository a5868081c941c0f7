// The test report backend: the checks before each save, the tester fields
// copied at the click, the forwarded cell writes, and the three report files
// (CSV byte for byte, the report workbook read back by our reader and by
// openpyxl, the seven category workbooks).
#include "backends/tests/TableWidgetsBackend.h"

#include "app/xlsx/XlsxDocument.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using corvane::hmi::TableWidgetsBackend;
using corvane::hmi::xlsx::CellRange;
using corvane::hmi::xlsx::Document;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Joins the two texts of each recorded signal as "title|text", in the order of emission, so one
// comparison checks both the wording and the number of messages.
QStringList messages(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString() + "|" + args.at(1).toString();
    return out;
}

// Holds the size a file of this process may grow to, so that a write fails
// part way as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write
        // returns an error instead. The signal stays ignored after the object is gone.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Just the soft limit is lowered. The hard limit stays as read, so the destructor may
        // raise the soft limit back without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

} // namespace

// Each test makes its own backend, but the temporary folder is shared between them. A new test
// therefore needs file names that no other test writes.
class TstTableWidgetsBackend : public QObject {
    Q_OBJECT

private slots:
    void saveChecks_data();
    void saveChecks();
    void testerFieldsAreTakenAtTheClick();
    void propertiesSignalOnlyOnChange();
    void forwardsCellWrites();
    void csvOfTheTemplate();
    void csvQuotingAndExtension_data();
    void csvQuotingAndExtension();
    void csvFailureKeepsTheOldFile();
    void emptyPathsDoNothing();
    void reportWorkbook();
    void reportWorkbookThroughOpenpyxl();
    void reportWorkbookFailure();
    void categoryWorkbooks();
    void categoryWorkbookSubfolderFails();

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
};

// The last three columns hold what a click must lead to: "request" for the signal that asks for a
// path, or the warning as "title|text".
void TstTableWidgetsBackend::saveChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("xlsx");
    QTest::addColumn<QString>("split");
    const QString ok = "request";
    QTest::newRow("all") << "张三" << "007" << "SN1" << ok << ok << ok;
    QTest::newRow("no hand yet") << "张三" << "007" << "" << ok << "导出报告|失败，测试人/工号/sn为空" << ok;
    QTest::newRow("name only") << "张三" << "" << "SN1" << "警告|用户名或工号输入为空"
                               << "导出报告|失败，测试人/工号/sn为空" << "输入工号|工号为空";
    // The category export asks for the id alone, so it passes here without a name, while the other
    // two are refused.
    QTest::newRow("id only") << "" << "007" << "SN1" << "警告|用户名或工号输入为空"
                             << "导出报告|失败，测试人/工号/sn为空" << ok;
}

void TstTableWidgetsBackend::saveChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, sn);
    QFETCH(QString, csv);
    QFETCH(QString, xlsx);
    QFETCH(QString, split);
    TableWidgetsBackend b;
    b.setUserName(name);
    b.setUserId(id);
    b.sn = sn;
    QSignalSpy warnings(&b, &TableWidgetsBackend::warningRequested);
    QSignalSpy csvReq(&b, &TableWidgetsBackend::exportCsvFileRequested);
    QSignalSpy xlsxReq(&b, &TableWidgetsBackend::exportXlsxFileRequested);
    QSignalSpy splitReq(&b, &TableWidgetsBackend::exportXlsxSplitFolderRequested);
    // Gives "request" if the click's own signal came once, else the first warning. With neither,
    // value(0) gives an empty string, which matches no row. The warnings are cleared so that the
    // next click is not judged by an old one; the request spies need no clearing, as each save
    // runs once per row.
    const auto outcome = [&](QSignalSpy& req) {
        const QString r = req.count() == 1 ? QStringLiteral("request") : messages(warnings).value(0);
        warnings.clear();
        return r;
    };
    b.saveCsv();
    QCOMPARE(outcome(csvReq), csv);
    b.saveXlsx();
    QCOMPARE(outcome(xlsxReq), xlsx);
    b.saveXlsxSplit();
    QCOMPARE(outcome(splitReq), split);
    // The sum catches a click that also emits another export's signal. For "no hand yet" it is 1 +
    // 0 + 1 = 2.
    QCOMPARE(csvReq.count() + xlsxReq.count() + splitReq.count(),
             int(csv == "request") + int(xlsx == "request") + int(split == "request"));
}

// The save calls take copies of name and id, and the slots called with a path write the files from
// those copies. Changing the fields between the two steps tells a copy from the live value.
void TstTableWidgetsBackend::testerFieldsAreTakenAtTheClick()
{
    TableWidgetsBackend b;
    b.sn = "SN-9";
    b.setUserName("甲");
    b.setUserId("1");
    b.saveCsv();
    b.saveXlsx();
    b.saveXlsxSplit();
    // Typed after the clicks: reaches none of the files of those exports.
    b.setUserName("乙");
    b.setUserId("2");
    b.onExportCsvFileSelected(path("snap.csv"));
    QVERIFY(readAll(path("snap.csv")).startsWith("\xEF\xBB\xBF测试人,甲\n工号,1\nsn,SN-9\n"));
    b.onExportXlsxFileSelected(path("snap.xlsx"));
    Document doc(path("snap.xlsx"));
    QVERIFY(doc.isLoaded());
    QCOMPARE(doc.read(2, 2).toString(), QString("甲"));
    QCOMPARE(doc.read(3, 2).toString(), QString("1"));
    b.onExportXlsxSplitFolderSelected(path("snap"));
    const QStringList files = QDir(path("snap/noise_test")).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QCOMPARE(Document(path("snap/noise_test/") + files.first()).read(2, 1).toString(), QString("1"));

    // A failed check keeps the copies of the last export.
    b.setUserName("");
    // The name is empty and the id is "2", so the check fails on the name. Had the fields been
    // copied before the check, the next file would show an empty name.
    b.saveCsv();
    b.onExportCsvFileSelected(path("snap2.csv"));
    QVERIFY(readAll(path("snap2.csv")).contains("测试人,甲\n"));
}

void TstTableWidgetsBackend::propertiesSignalOnlyOnChange()
{
    TableWidgetsBackend b;
    QSignalSpy names(&b, &TableWidgetsBackend::userNameChanged);
    QSignalSpy ids(&b, &TableWidgetsBackend::userIdChanged);
    b.setUserName("a");
    b.setUserName("a");
    b.setUserName("A");
    b.setUserId("");
    b.setUserId("7");
    QCOMPARE(names.count(), 2);
    QCOMPARE(ids.count(), 1);
    QVERIFY(b.tableModel() != nullptr);
    // With the backend as parent the model is deleted along with it, so a pointer from
    // tableModel() must not outlive the backend.
    QCOMPARE(b.tableModel()->parent(), &b);
}

void TstTableWidgetsBackend::forwardsCellWrites()
{
    TableWidgetsBackend b;
    TestReportTableModel* m = b.tableModel();
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    // Measured columns count from 1, unlike those of setCellValue(), so column 1 lands in model
    // column 0.
    b.setMeasuredValue(4, 1, "col0");
    QCOMPARE(m->cellText(4, 0), QString("col0"));
    b.setMeasuredValue(4, 0, "no");
    b.testPass(39);
    b.testPass(-1);
    b.setCellValue(0, 10, "no");
    // The four calls above fall outside the grid: measured column 0 becomes -1, the rows end at 38
    // and the columns at 9. They are dropped without a signal, so the count stays at the first
    // write.
    QCOMPARE(changed.count(), 1);
    b.setCellValue(2, 6, "备注文字");
    QCOMPARE(m->cellText(2, 6), QString("备注文字"));
    b.testPass(2);
    QCOMPARE(m->cellText(2, 3), QString("合格"));
    QCOMPARE(changed.count(), 3);
}

void TstTableWidgetsBackend::csvOfTheTemplate()
{
    TableWidgetsBackend b;
    b.setUserName("测试员");
    b.setUserId("A01");
    b.saveCsv();
    QSignalSpy infos(&b, &TableWidgetsBackend::infoRequested);
    b.onExportCsvFileSelected(path("report.csv"));
    QCOMPARE(messages(infos), QStringList{"成功|CSV文件已保存！"});

    const QByteArray bytes = readAll(path("report.csv"));
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\n"));
    QVERIFY(!bytes.contains('\r'));
    // Skips the three bytes of the byte order mark. Splitting at line feeds works because no cell
    // of the template holds one; such a cell would raise the count below.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split('\n');
    QCOMPARE(lines.size(), 4 + 39 + 1); // the last line feed leaves an empty tail
    QCOMPARE(lines.last(), QString());
    QCOMPARE(lines[0], QString("测试人,测试员"));
    QCOMPARE(lines[1], QString("工号,A01"));
    QCOMPARE(lines[2], QString("sn,test"));
    QCOMPARE(lines[3], QString("序号,分类,测试项,合格/不合格,设置按钮, ,备注,备注,备注,备注"));
    QCOMPARE(lines[4], QString("1,大拇指功能测试,检查老化各自由度关节运动是否异常,,,,,,,"));
    QCOMPARE(lines[9], QString("4,供电测试,\"供电电压分别使用24V,27V\",,,,,,,"));
    QCOMPARE(lines[4 + 28], QString("15,灵巧手手指运动精度测试,") + b.tableModel()->cellText(28, 2)
                                + ",,,舵机,最大值,中间值,最小值,差值");
    // Merged texts repeat on each of their lines.
    QCOMPARE(lines[4 + 27].section(',', 0, 1), QString("14,灵巧手手指力测试"));
}

// Each row pairs the chosen path with the name really written, and a cell text with its bytes in
// the file. A ".csv" ending is accepted in lower, upper or mixed case; "d.txt" and "e" get ".csv"
// added.
void TstTableWidgetsBackend::csvQuotingAndExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("field");
    // Each inner quote is doubled and the field is enclosed in quotes, so 8 characters become 12.
    QTest::newRow("quote") << "a.csv" << "a.csv" << "say \"hi\"" << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("comma") << "b.CSV" << "b.CSV" << "1,2" << QByteArray("\"1,2\"");
    QTest::newRow("line feed") << "c.Csv" << "c.Csv" << "a\nb" << QByteArray("\"a\nb\"");
    // A lone carriage return does not lead to quotes, nor do the outer spaces and the full-width
    // comma of the next row. They are written as they are.
    QTest::newRow("carriage return") << "d.txt" << "d.txt.csv" << "a\rb" << QByteArray("a\rb");
    QTest::newRow("spaces and Chinese comma") << "e" << "e.csv" << " 合格，好 " << QByteArray(" 合格，好 ");
}

void TstTableWidgetsBackend::csvQuotingAndExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(QString, cell);
    QFETCH(QByteArray, field);
    TableWidgetsBackend b;
    // The serial passes through the same quoting as a cell. It is read when the file is written:
    // no save call comes first here.
    b.sn = "SN\"1";
    b.setCellValue(0, 3, cell);
    b.onExportCsvFileSelected(path(chosen));
    const QByteArray bytes = readAll(path(written));
    QVERIFY2(!bytes.isEmpty(), qPrintable(written));
    QVERIFY(bytes.contains("\nsn,\"SN\"\"1\"\n"));
    // The field is column 3 of row 0. Six commas follow it for columns 4 to 9, and the line feeds
    // at both ends make the match cover the whole line.
    QVERIFY(bytes.contains("\n1,大拇指功能测试,检查老化各自由度关节运动是否异常," + field + ",,,,,,\n"));
}

void TstTableWidgetsBackend::csvFailureKeepsTheOldFile()
{
    TableWidgetsBackend b;
    QSignalSpy warnings(&b, &TableWidgetsBackend::warningRequested);
    QSignalSpy infos(&b, &TableWidgetsBackend::infoRequested);

    // No such folder.
    b.onExportCsvFileSelected(path("missing/dir/r.csv"));
    QCOMPARE(messages(warnings), QStringList{"错误|无法创建文件！"});

    // A write that fails part way, as on a full disk.
    const QString target = path("old.csv");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous report\n");
    old.close();
    {
        // The report is larger than 512 bytes, so its write breaks off part way. The inner block
        // lifts the limit again before the checks below read any file.
        FileSizeLimit limit(512);
        b.onExportCsvFileSelected(target);
    }
    QCOMPARE(messages(warnings), (QStringList{"错误|无法创建文件！", "错误|无法创建文件！"}));
    QCOMPARE(infos.count(), 0);
    QCOMPARE(readAll(target), QByteArray("previous report\n"));
    // The pattern also matches longer names that begin with "old.csv", so a temporary file left
    // beside the target would fail the test.
    QCOMPARE(QDir(dir_.path()).entryList(QStringList{"old.csv*"}, QDir::Files), QStringList{"old.csv"});
}

void TstTableWidgetsBackend::emptyPathsDoNothing()
{
    TableWidgetsBackend b;
    QSignalSpy warnings(&b, &TableWidgetsBackend::warningRequested);
    QSignalSpy infos(&b, &TableWidgetsBackend::infoRequested);
    b.onExportCsvFileSelected(QString());
    b.onExportXlsxFileSelected(QString());
    b.onExportXlsxSplitFolderSelected(QString());
    QCOMPARE(warnings.count() + infos.count(), 0);
}

// The sheet has the title in row 1, the identity block in rows 2 to 4, a thin row 5, the header in
// row 6 and model row r in row r + 7. Model columns 0 to 3 move up by one; column 4, the buttons,
// is left out, so columns 5 to 9 keep their numbers.
void TstTableWidgetsBackend::reportWorkbook()
{
    TableWidgetsBackend b;
    b.sn = "KB2024";
    b.device = "3";
    b.softwareVersion = "1.2.3";
    b.hardwareVersion = "4.5.6";
    b.setUserName("测试员");
    b.setUserId("A01");
    b.saveXlsx();
    // Written after the save call and still found in the file: cell texts are read at the export,
    // while name and id date from the click.
    b.setCellValue(1, 3, "合格");
    b.setCellValue(28, 6, "9.9");
    QSignalSpy infos(&b, &TableWidgetsBackend::infoRequested);
    b.onExportXlsxFileSelected(path("book.txt"));
    QCOMPARE(messages(infos), QStringList{"导出报告|xlsx文件已保存！\n" + path("book.txt.xlsx")});

    Document doc(path("book.txt.xlsx"));
    QVERIFY2(doc.isLoaded(), qPrintable(doc.errorString()));
    QCOMPARE(doc.sheetNames().size(), 1);
    QCOMPARE(doc.read(1, 1).toString(), QString("设备测试报告"));
    const QList<QList<QString>> identity{{"测试人员:", "测试员", "3", ""},
                                         {"工号:", "A01", "软件版本", "1.2.3"},
                                         {"SN:", "KB2024", "硬件版本", "4.5.6"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            QCOMPARE(doc.read(r + 2, c + 1).toString(), identity[r][c]);
    QCOMPARE(doc.rowHeight(5), 10.0);
    const QStringList header{"序号", "分类", "测试项", "合格/不合格", " ", "备注", "备注", "备注", "备注"};
    for (int c = 0; c < header.size(); ++c)
        QCOMPARE(doc.read(6, c + 1).toString(), header[c]);
    QVERIFY(!doc.read(6, 10).isValid());
    QCOMPARE(doc.read(7, 1).toString(), QString("1"));
    QCOMPARE(doc.read(8, 4).toString(), QString("合格"));
    QCOMPARE(doc.read(35, 5).toString(), QString("舵机"));
    QCOMPARE(doc.read(35, 6).toString(), QString("9.9"));
    QCOMPARE(doc.read(45, 5).toString(), QString("10号"));
    QCOMPARE(doc.dimension().lastRow(), 45);
    // Empty texts leave no cell.
    QVERIFY(!doc.read(7, 4).isValid());

    QList<CellRange> merges = doc.mergedCells();
    QVERIFY(merges.contains(CellRange(1, 1, 1, 9)));
    // The 18 blocks of the model plus the title make 19.
    QCOMPARE(merges.size(), 19);
    QVERIFY(merges.contains(CellRange(9, 1, 11, 1)));    // rows 2..4, column 0
    QVERIFY(merges.contains(CellRange(30, 2, 34, 2)));   // rows 23..27, column 1
    QVERIFY(merges.contains(CellRange(35, 3, 45, 3)));   // rows 28..38, column 2
    for (const CellRange& r : merges)
        QVERIFY(r.firstRow() == 1 || (r.firstColumn() == r.lastColumn() && r.lastColumn() <= 3));
}

void TstTableWidgetsBackend::reportWorkbookThroughOpenpyxl()
{
    TableWidgetsBackend b;
    b.sn = "KB2024";
    b.setUserName("u");
    b.setUserId("1");
    b.saveXlsx();
    b.onExportXlsxFileSelected(path("styled.xlsx"));

    QProcess python;
    python.start("/usr/bin/python3", {QStringLiteral(KB_XLSX_SCRIPTS "/dump_openpyxl.py"), path("styled.xlsx")});
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    const QJsonObject sheets = QJsonDocument::fromJson(python.readAllStandardOutput()).object()["data"].toObject();
    // A parse error or a missing "data" key gives an empty object, so this count fails before
    // begin() is dereferenced.
    QCOMPARE(sheets.size(), 1);
    const QJsonObject sheet = sheets.begin().value().toObject();
    const QJsonObject cells = sheet["cells"].toObject();
    const QJsonObject title = cells["A1"].toObject();
    QCOMPARE(title["bold"].toBool(), true);
    QCOMPARE(title["size"].toDouble(), 16.0);
    QCOMPARE(title["align"].toString(), QString("center"));
    QCOMPARE(cells["B4"].toObject()["size"].toDouble(), 12.0);
    QCOMPARE(cells["A3"].toObject()["bold"].toBool(), false);
    const QJsonObject header = cells["E6"].toObject();
    QCOMPARE(header["v"].toString(), QString(" "));
    QCOMPARE(header["bold"].toBool(), true);
    // openpyxl gives a colour as ARGB, so the last six digits are compared and the alpha digits
    // are left open.
    QVERIFY2(header["fill"].toString().endsWith("C8C8C8"), qPrintable(header["fill"].toString()));
    QCOMPARE(header["align"].toString(), QString("center"));
    const QJsonObject data = cells["C7"].toObject();
    QCOMPARE(data["bold"].toBool(), false);
    // A missing key would be undefined and not null, so this also proves that the dump has an
    // entry for C7.
    QVERIFY(data["fill"].isNull());
    QCOMPARE(sheet["heights"].toObject()["5"].toDouble(), 10.0);
    QVERIFY(sheet["merged"].toArray().contains(QJsonValue("A1:I1")));
}

void TstTableWidgetsBackend::reportWorkbookFailure()
{
    TableWidgetsBackend b;
    QSignalSpy warnings(&b, &TableWidgetsBackend::warningRequested);
    b.onExportXlsxFileSelected(path("no/such/folder/r.xlsx"));
    QCOMPARE(messages(warnings), QStringList{"导出报告|导出失败！"});
}

void TstTableWidgetsBackend::categoryWorkbooks()
{
    TableWidgetsBackend b;
    // In the file name the leading dots and the slashes become "_", so "../SN/7" turns into
    // "___SN_7". The cells keep the serial unchanged.
    b.sn = "../SN/7";
    b.device = "2";
    b.softwareVersion = "1.0.0";
    b.hardwareVersion = "2.0.0";
    b.setUserId("E9");
    b.saveXlsxSplit();
    b.setCellValue(17, 3, "合格");
    QSignalSpy infos(&b, &TableWidgetsBackend::infoRequested);
    const QDateTime before = QDateTime::currentDateTime();
    b.onExportXlsxSplitFolderSelected(path("split"));
    QCOMPARE(messages(infos), QStringList{"导出报告|分类xlsx文件已全部保存！"});

    const QStringList keys{"single_finger_function_test", "comm_interface_test", "power_supply_test",
                           "finger_motion_test", "noise_test", "high_temp_test", "finger_inspection"};
    QCOMPARE(QDir(path("split")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).size(), 7);
    QString stamp;
    for (const QString& key : keys) {
        const QStringList files = QDir(path("split/" + key)).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // The serial's "/" and leading dots cannot make a path of the name.
        QVERIFY2(files.first().startsWith("___SN_7_"), qPrintable(files.first()));
        QVERIFY(files.first().endsWith(".xlsx"));
        // Cuts the 8 characters of "___SN_7_" and the 5 of ".xlsx", which leaves the time.
        const QString fileStamp = files.first().mid(8).chopped(5);
        // One time serves the whole export. Seven separate readings could differ when a second
        // passes in between.
        QVERIFY(stamp.isEmpty() || stamp == fileStamp);
        stamp = fileStamp;
    }
    const QDateTime taken = QDateTime::fromString(stamp, "yyyy-MM-dd_HH-mm-ss");
    QVERIFY(taken.isValid());
    // The name holds whole seconds, so its time can lie slightly before or after the reading taken
    // above. Both signs are accepted, up to two seconds.
    QVERIFY(qAbs(taken.secsTo(before)) <= 2);

    Document noise(path("split/noise_test/___SN_7_" + stamp + ".xlsx"));
    QVERIFY(noise.isLoaded());
    const QStringList row1{"测试人工号", "SN", "测试项", "设备", "软件版本", "硬件版本", "测试时间"};
    const QStringList row2{"E9", "../SN/7", "噪音测试", "2", "1.0.0", "2.0.0", stamp};
    for (int c = 0; c < 7; ++c) {
        QCOMPARE(noise.read(1, c + 1).toString(), row1[c]);
        QCOMPARE(noise.read(2, c + 1).toString(), row2[c]);
    }
    QCOMPARE(noise.read(3, 1).toString(), QString("噪音测试"));
    QCOMPARE(noise.read(4, 1).toString(), QString("噪音异响测试"));
    QCOMPARE(noise.read(4, 2).toString().left(6), QString("检测人员通过"));
    QCOMPARE(noise.read(4, 3).toString(), QString("合格"));
    QCOMPARE(noise.read(5, 2).toString().left(5), QString("噪声传感器"));
    QCOMPARE(noise.read(5, 3).toString(), QString());
    QVERIFY(!noise.read(6, 1).isValid());
    QVERIFY(noise.mergedCells().isEmpty());

    Document comm(path("split/comm_interface_test/___SN_7_" + stamp + ".xlsx"));
    QCOMPARE(comm.read(6, 2).toString(), QString("位置指令控制手指运动正常"));
    QVERIFY(!comm.read(7, 1).isValid());

    // Without a serial the name keeps its bare "_<time>" form.
    b.sn.clear();
    // No new save call is made: the serial is read anew at the export, so clearing it is enough to
    // change the name.
    b.onExportXlsxSplitFolderSelected(path("nosn"));
    const QStringList files = QDir(path("nosn/high_temp_test")).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression("^_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.xlsx$").match(files.first()).hasMatch(),
             qPrintable(files.first()));
    QVERIFY(!Document(path("nosn/high_temp_test/") + files.first()).read(2, 2).isValid()
            || Document(path("nosn/high_temp_test/") + files.first()).read(2, 2).toString().isEmpty());
}

void TstTableWidgetsBackend::categoryWorkbookSubfolderFails()
{
    TableWidgetsBackend b;
    b.sn = "S";
    b.setUserId("1");
    b.saveXlsxSplit();
    QVERIFY(QDir().mkpath(path("blocked")));
    // A plain file with the name of a category folder makes the creation of that folder fail.
    QFile blocker(path("blocked/noise_test"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSignalSpy warnings(&b, &TableWidgetsBackend::warningRequested);
    QSignalSpy infos(&b, &TableWidgetsBackend::infoRequested);
    b.onExportXlsxSplitFolderSelected(path("blocked"));
    QCOMPARE(messages(warnings), QStringList{"导出报告|部分分类导出失败，请检查！"});
    QCOMPARE(infos.count(), 0);
    int written = 0;
    // Listing "noise_test" gives nothing, as it is not a folder, so six of the seven categories
    // count. One failure does not stop the others.
    for (const auto& c : TableWidgetsBackend::reportCategories())
        written += int(QDir(path("blocked/" + c.key)).entryList(QDir::Files).size());
    QCOMPARE(written, 6);
}

QTEST_GUILESS_MAIN(TstTableWidgetsBackend)
#include "tst_tablewidgetsbackend.moc"
