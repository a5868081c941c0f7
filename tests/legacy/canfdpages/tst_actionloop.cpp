// The checkable action model and the action loop page: the grid, ticks and
// partial loads, the actions file read with its boxes and log lines, the
// ticked rows listed and turned into steps, and the check box column's delegate.
#include "legacy/canfd/pages/ActionLoop.h"
#include "legacy/canfd/pages/CheckableTableModel.h"
#include "legacy/canfd/pages/K12ActionsPath.h"
#include "support/HostileFiles.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Once initTestCase has installed the handler, this collects the text of each Qt log message in
// order. init empties it before each test function and data row, so last() and contains() refer to
// the current test.
QStringList g_log;
QtMessageHandler g_previous = nullptr;
// Records the text, then hands the message on to the handler that was installed before, so the
// test run's own output still shows it.
void capture(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    g_log.append(msg);
    if (g_previous)
        g_previous(type, ctx, msg);
}

// Overrides the page's box hook so that no modal box stops the test run. Each call is kept as
// kind, title and text instead.
class TestLoop : public ActionLoop {
public:
    QList<QStringList> boxes;

protected:
    void showBox(bool warning, const QString& title, const QString& text) override
    {
        boxes.append({ warning ? QStringLiteral("warning") : QStringLiteral("information"), title, text });
    }
};

// The keys run from 1 and hold base + k, so action("c", 10) has pos_axis_2 = 12. No interval is
// written, and passing 10 for keys leaves out pos_axis_11 and pos_axis_12.
QJsonObject action(const QString& name, int base, int keys = 12)
{
    QJsonObject o { { "name", name } };
    for (int k = 1; k <= keys; ++k)
        o.insert(QStringLiteral("pos_axis_%1").arg(k), base + k);
    return o;
}

// The table row expected for action(name, base): the name, base + 1 to base + 12, then "1000", 14
// texts in all. Column k therefore holds base + k, so column 5 of row("a2", 200) is "205".
QStringList row(const QString& name, int base)
{
    QStringList r { name };
    for (int k = 1; k <= 12; ++k)
        r.append(QString::number(base + k));
    r.append(QStringLiteral("1000"));
    return r;
}

// Reads across all 14 columns by display role. A cell without a value comes out as an empty
// string, so an untouched row equals 14 empty texts.
QStringList texts(const CheckableTableModel& m, int r)
{
    QStringList out;
    for (int c = 0; c < 14; ++c)
        out.append(m.data(m.index(r, c)).toString());
    return out;
}

} // namespace

class TstActionLoop : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path() const { return m_dir.filePath(QStringLiteral("actions.json")); }
    // QVERIFY returns from this helper only: a failed open marks the test as failed, but the
    // caller goes on. The file is closed when f goes out of scope, so the bytes are on disk before
    // the page reads them.
    void write(const QByteArray& bytes)
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void write(const QJsonArray& a) { write(QJsonDocument(a).toJson()); }
    // Goes through the button's object name, so the page's own signal connections are tested too.
    // The name must match an existing button, as the pointer is used directly.
    void click(QWidget& page, const char* name) { page.findChild<QPushButton*>(QLatin1String(name))->click(); }

private slots:
    void initTestCase()
    {
        g_previous = qInstallMessageHandler(capture);
        // Points the page at the temporary folder, so the tests read the file that write() makes.
        k12pages::setActionsPathForTest(path());
    }
    // Runs before each test function and each data row. Starting without an actions file is what
    // the first click in loadFailuresLeaveTheTable relies on.
    void init()
    {
        g_log.clear();
        QFile::remove(path());
    }

    void newModel()
    {
        CheckableTableModel m;
        QCOMPARE(m.rowCount(), 10);
        QCOMPARE(m.columnCount(), 14);
        QCOMPARE(texts(m, 9), QStringList(14, QString()));
        QCOMPARE(m.data(m.index(0, 0), Qt::CheckStateRole).toInt(), 0);
        // Only the name column carries a tick. An invalid value, unlike 0 for unticked, makes a
        // view draw no box at all.
        QVERIFY(!m.data(m.index(0, 1), Qt::CheckStateRole).isValid());
        QVERIFY(!m.data(m.index(0, 1), Qt::ToolTipRole).isValid());
        QCOMPARE(m.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        QCOMPARE(m.headerData(9, Qt::Vertical).toString(), QStringLiteral("10"));
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("动作名称"));
        QCOMPARE(m.headerData(12, Qt::Horizontal).toString(), QStringLiteral("12#关节"));
        QCOMPARE(m.headerData(13, Qt::Horizontal).toString(), QStringLiteral("间隔时间"));
        // Section 14 lies one past the last column and gets a generic title that counts from 1,
        // hence 15.
        QCOMPARE(m.headerData(14, Qt::Horizontal).toString(), QStringLiteral("列 15"));
        QVERIFY(!m.headerData(13, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(m.flags(m.index(0, 0)) & Qt::ItemIsUserCheckable);
        QVERIFY(!(m.flags(m.index(0, 3)) & Qt::ItemIsUserCheckable));
        QVERIFY(m.flags(m.index(0, 3)) & Qt::ItemIsEditable);
        QVERIFY(m.checkedRows().isEmpty());
        QVERIFY(!m.data(QModelIndex()).isValid());
        QVERIFY(!m.setData(QModelIndex(), QStringLiteral("x")));
    }

    void setDataRoles()
    {
        CheckableTableModel m;
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        // A tick outside column 0 is refused and must not signal, which the count at the end
        // confirms.
        QVERIFY(!m.setData(m.index(2, 3), int(Qt::Checked), Qt::CheckStateRole));
        QVERIFY(m.setData(m.index(2, 0), int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(changed.last().at(2).value<QList<int>>(), (QList<int> { Qt::CheckStateRole, Qt::DisplayRole }));
        QVERIFY(m.setData(m.index(2, 0), QStringLiteral("renamed"), Qt::EditRole));
        QCOMPARE(m.data(m.index(2, 0), Qt::CheckStateRole).toInt(), 2); // the rename keeps the tick
        QCOMPARE(m.checkedRows().size(), 1);
        QCOMPARE(m.checkedRows()[0][0], QStringLiteral("renamed"));
        // A partial tick is accepted as a value, but checkedRows lists fully ticked rows only.
        QVERIFY(m.setData(m.index(2, 0), int(Qt::PartiallyChecked), Qt::CheckStateRole));
        QVERIFY(m.checkedRows().isEmpty());
        QVERIFY(!m.setData(m.index(2, 0), QStringLiteral("x"), Qt::ToolTipRole));
        // Three accepted changes: the tick, the rename and the partial tick. The two refused calls
        // add no signal.
        QCOMPARE(changed.size(), 3);
    }

    // Loads twelve rows into a grid of ten, then three rows over the top, to show which cells and
    // ticks a shorter load replaces.
    void partialLoadsKeepWhatTheyDoNotReach()
    {
        CheckableTableModel m;
        QList<QStringList> twelve;
        for (int i = 0; i < 12; ++i)
            twelve.append(row(QStringLiteral("a%1").arg(i), i * 100));
        twelve[0] = QStringList(20, QStringLiteral("w")); // 20 texts fill 14 cells
        m.setActions(twelve);
        QCOMPARE(texts(m, 0), QStringList(14, QStringLiteral("w")));
        QCOMPARE(texts(m, 9), row(QStringLiteral("a9"), 900));
        // Ticked out of row order on purpose: rows 5 and 6 lie beyond the next load, row 0 within
        // it.
        m.setData(m.index(5, 0), int(Qt::Checked), Qt::CheckStateRole);
        m.setData(m.index(6, 0), int(Qt::Checked), Qt::CheckStateRole);
        m.setData(m.index(0, 0), int(Qt::Checked), Qt::CheckStateRole);
        m.setActions({ row(QStringLiteral("n0"), 1), row(QStringLiteral("n1"), 2), { "x", "y", "z", "u", "v" } });
        QCOMPARE(texts(m, 1), row(QStringLiteral("n1"), 2));
        QCOMPARE(texts(m, 2).mid(0, 5), (QStringList { "x", "y", "z", "u", "v" }));
        // Five texts replace columns 0 to 4 only; the rest keep "205" to "212" and "1000" from the
        // earlier load.
        QCOMPARE(texts(m, 2).mid(5), row(QStringLiteral("a2"), 200).mid(5));
        QCOMPARE(texts(m, 3), row(QStringLiteral("a3"), 300));
        // Row 0 lost its tick when its action was replaced, while the rows the load did not reach
        // kept theirs.
        QCOMPARE(m.checkedRows(), (QList<QStringList> { row(QStringLiteral("a5"), 500), row(QStringLiteral("a6"), 600) }));
    }

    void loadFailuresLeaveTheTable()
    {
        TestLoop page;
        click(page, "pushButton");
        QCOMPARE(page.boxes.last(), (QStringList { "warning", "错误", "配置文件不存在: " + path() }));
        write(QByteArray("{\"a\": 1}"));
        click(page, "pushButton");
        QCOMPARE(page.boxes.last(), (QStringList { "warning", "格式错误", "根元素必须是数组" }));
        write(QByteArray("[{"));
        // Broken JSON is only logged. The box count stays at the two from the missing file and the
        // wrong root.
        QVERIFY(!page.loadActions());
        QVERIFY(g_log.last().startsWith(QLatin1String("JSON parse error:")));
        QCOMPARE(page.boxes.size(), 2);
        QCOMPARE(texts(*page.model(), 0), QStringList(14, QString()));
    }

    void loadRefusesWhatIsNoFile_data()
    {
        kbtest::addHostileFileRows();
    }

    // An actions file that is no file is refused at once with its box; the
    // table stays as it was.
    void loadRefusesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        TestLoop page;
        QVERIFY(kbtest::makeHostileFile(kind, path()));
        const kbtest::PipeRelease release(path());
        QVERIFY(!page.loadActions());
        QVERIFY(!release.released());
        // The box gives the same general text for each kind; the reason appears only in the log.
        QCOMPARE(page.boxes, (QList<QStringList> { { "warning", "错误", "无法打开配置文件" } }));
        QVERIFY(g_log.last().startsWith(QStringLiteral("[ActionLoop] cannot read %1: not a regular file").arg(path())));
        QCOMPARE(texts(*page.model(), 0), QStringList(14, QString()));
        QFile::remove(path());
    }

    // Six elements go in and two come out, "a" and "c". They fill rows 0 and 1, with no gap left
    // for the skipped ones.
    void loadSkipsBadElements()
    {
        TestLoop page;
        QJsonArray a;
        a.append(action(QStringLiteral("a"), 0));
        a.append(5);
        a.append(QJsonObject { { "pos_axis_1", 1 } });
        QJsonObject noSeventh = action(QStringLiteral("b"), 0);
        noSeventh.remove(QStringLiteral("pos_axis_7"));
        a.append(noSeventh);
        QJsonObject odd = action(QStringLiteral("c"), 10);
        odd.insert(QStringLiteral("pos_axis_2"), 2.5);
        odd.insert(QStringLiteral("pos_axis_3"), 70000);
        // The interval in the file is not taken over: the row expected for "c" still ends in
        // "1000".
        odd.insert(QStringLiteral("interval"), 5);
        a.append(odd);
        QJsonObject textual = action(QStringLiteral("d"), 0);
        // A number written as text counts as a missing field, unlike the fraction in "c", which is
        // loaded as 0.
        textual.insert(QStringLiteral("pos_axis_3"), QStringLiteral("3"));
        a.append(textual);
        write(a);
        click(page, "pushButton");
        QVERIFY(g_log.contains(QStringLiteral("跳过非对象元素")));
        QVERIFY(g_log.contains(QStringLiteral("动作配置缺少name字段，已跳过")));
        QCOMPARE(page.boxes, (QList<QStringList> { { "warning", "字段缺失", "动作'b'缺少字段: pos_axis_7" },
                                 { "warning", "字段缺失", "动作'd'缺少字段: pos_axis_3" } }));
        QCOMPARE(page.actions().size(), 2);
        QCOMPARE(texts(*page.model(), 0), row(QStringLiteral("a"), 0));
        QStringList c = row(QStringLiteral("c"), 10);
        c[2] = QStringLiteral("0");     // a fraction is not a whole int
        c[3] = QStringLiteral("70000"); // kept as the int it is; the steps cut it later
        QCOMPARE(texts(*page.model(), 1), c);
        QCOMPARE(page.model()->data(page.model()->index(0, 0), Qt::CheckStateRole).toInt(), 0);
    }

    void tenJointFileAndFifteenActions()
    {
        TestLoop page;
        QJsonArray ten;
        ten.append(action(QStringLiteral("t1"), 0, 10));
        ten.append(action(QStringLiteral("t2"), 0, 10));
        write(ten);
        QVERIFY(!page.loadActions());
        // One box for each refused action, although each lacks two axes. With no usable action
        // left, the load returns false.
        QCOMPARE(page.boxes.size(), 2);
        QJsonArray fifteen;
        for (int i = 0; i < 15; ++i)
            fifteen.append(action(QStringLiteral("f%1").arg(i), i));
        write(fifteen);
        click(page, "pushButton");
        QCOMPARE(texts(*page.model(), 9)[0], QStringLiteral("f9"));
        // The page keeps all 15 actions; only the table stops at its tenth row, "f9".
        QCOMPARE(page.actions().size(), 15);
    }

    void listAndBuildTickedRows()
    {
        TestLoop page;
        click(page, "pushButton_2");
        QCOMPARE(page.boxes.last(), (QStringList { "information", "提示", "没有选择任何行！" }));
        CheckableTableModel& m = *page.model();
        m.setActions({ row("r1", 0), row("r2", 10), row("r3", 20), row("r4", 30), row("r5", 40) });
        m.setData(m.index(1, 0), int(Qt::Checked), Qt::CheckStateRole);
        m.setData(m.index(4, 0), int(Qt::Checked), Qt::CheckStateRole);
        // Drops earlier messages so that the count below covers this click alone.
        g_log.clear();
        click(page, "pushButton_2");
        QCOMPARE(g_log.size(), 1);
        QCOMPARE(g_log[0], QStringLiteral("已保存以下行数据:\n[") + row("r2", 10).join(", ") + "]\n[" + row("r5", 40).join(", ") + "]\n");
        // Column k feeds position k - 1, so these edits land in positions 2, 3 and 4. 70000 does
        // not fit in 16 bits and "abc" is no number, so both become 0, while 65535 is the largest
        // value that passes. The neighbours keep 10 + k, giving 11, 12, 0, 0, 65535, 16.
        m.setData(m.index(1, 3), QStringLiteral("70000"), Qt::EditRole);
        m.setData(m.index(1, 4), QStringLiteral("abc"), Qt::EditRole);
        m.setData(m.index(1, 5), QStringLiteral("65535"), Qt::EditRole);
        m.setData(m.index(4, 13), QStringLiteral("x"), Qt::EditRole);
        click(page, "pushButton_3");
        QCOMPARE(page.lastSteps().size(), 2);
        const auto& s = page.lastSteps()[0].positions;
        QCOMPARE(std::vector<uint16_t>(s.begin(), s.begin() + 6), (std::vector<uint16_t> { 11, 12, 0, 0, 65535, 16 }));
        QCOMPARE(page.lastSteps()[0].intervalMs, 1000);
        // An interval that is not a number also becomes 0, and the step is still built.
        QCOMPARE(page.lastSteps()[1].intervalMs, 0);
    }

    void checkBoxColumn()
    {
        TestLoop page;
        page.resize(1200, 700);
        page.show();
        // The clicks below use real cell geometry, so the window has to be shown and laid out
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.model()->setActions({ row("one", 0) });
        QTableView* view = page.tableView();
        QCOMPARE(view->verticalHeader()->defaultSectionSize(), 40);
        const QRect cell = view->visualRect(page.model()->index(0, 0));
        QCOMPARE(EnhancedCheckBoxDelegate::checkBoxRect(cell).width(), 20);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, EnhancedCheckBoxDelegate::checkBoxRect(cell).center());
        QCOMPARE(page.model()->checkedRows().size(), 1);
        // The second click on the same spot takes the tick away again, so the name edit below
        // starts from an unticked row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, EnhancedCheckBoxDelegate::checkBoxRect(cell).center());
        QVERIFY(page.model()->checkedRows().isEmpty());
        // A double click on the name opens the line editor beside the box.
        const QPoint name = EnhancedCheckBoxDelegate::textRect(cell).center();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, name);
        QLineEdit* edit = nullptr;
        QTRY_VERIFY((edit = view->viewport()->findChild<QLineEdit*>()) != nullptr);
        QCOMPARE(edit->text(), QStringLiteral("one"));
        // The editor starts 25 pixels into the cell, which leaves the 20-pixel box uncovered while
        // the name is edited.
        QCOMPARE(edit->geometry().left(), cell.left() + 25);
        edit->setText(QStringLiteral("two"));
        QTest::keyClick(edit, Qt::Key_Return);
        // Polls because the delegate may commit the text from the event loop, after the key press
        // has returned.
        QTRY_COMPARE(page.model()->data(page.model()->index(0, 0)).toString(), QStringLiteral("two"));
        // Neither the double click on the name nor the committed edit may tick the row.
        QVERIFY(page.model()->checkedRows().isEmpty());
    }
};

// Supplies a main with a QApplication, which the page and its table view need. The moc include
// after it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstActionLoop)
#include "tst_actionloop.moc"
