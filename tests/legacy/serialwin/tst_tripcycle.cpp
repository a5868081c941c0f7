// The action cycle page: columns, the record it hands over, its field rules,
// and the fixed-prefix loop field.
#include "legacy/serial/window/FixedPrefixLineEdit.h"
#include "legacy/serial/window/TripCycle.h"
#include "support/RecordingDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Tests the action cycle page through its widgets, the way a user would work it. A test writes
// JSON to a temporary file, loads it into a fresh Page, selects actions in the tree, reads the
// table rows built from them, and clicks run while a signal spy catches the record that is sent.
// Loading has to come before selecting, and selecting before running, since a run without a
// selection only shows a message. The tests share just the temporary directory. The last two leave
// the page out and work the prefix field alone with keys and mouse.
const QString kPrefix = QStringLiteral("循环次数:");

// A page with its recorder of dialogs. The recorder is declared first, so it exists before the
// page is built and until after it is destroyed. The accessors look the widgets up by object name
// on each call.
struct Page {
    kbtest::RecordingDialogs dialogs;
    TripCycle page;
    QTreeWidget* tree() { return page.findChild<QTreeWidget*>(QStringLiteral("actionTree")); }
    QTableWidget* table() { return page.findChild<QTableWidget*>(QStringLiteral("stepTable")); }
    FixedPrefixLineEdit* loop() { return page.findChild<FixedPrefixLineEdit*>(QStringLiteral("loopEdit")); }
    QPushButton* run() { return page.findChild<QPushButton*>(QStringLiteral("runButton")); }
    QCheckBox* infinite() { return page.findChild<QCheckBox*>(QStringLiteral("infiniteCheck")); }
    // Reads the header texts from left to right. A column without a header item would be a null
    // dereference, so this relies on the page giving every column one.
    QStringList headers()
    {
        QStringList h;
        for (int c = 0; c < table()->columnCount(); ++c)
            h.append(table()->horizontalHeaderItem(c)->text());
        return h;
    }
    QStringList row(int r)
    {
        QStringList cells;
        for (int c = 0; c < table()->columnCount(); ++c)
            cells.append(table()->item(r, c) ? table()->item(r, c)->text() : QStringLiteral("<none>"));
        return cells;
    }
    // Adds to the current selection and clears nothing. Names are selected one after another in
    // the order given, which decides the row order in the table. Where several items share a name,
    // all of them are selected.
    void select(const QStringList& names)
    {
        for (const QString& name : names) {
            const auto items = tree()->findItems(name, Qt::MatchExactly);
            for (QTreeWidgetItem* item : items)
                item->setSelected(true);
        }
    }
};

// The name comes from a hash of the content, so different texts normally get different files in
// the shared directory, and the same text rewrites its own. The file is closed when f goes out of
// scope, before the caller can use the path.
QString writeJson(QTemporaryDir& dir, const QByteArray& json)
{
    const QString path = dir.filePath(QStringLiteral("actions-%1.json").arg(qHash(json)));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(json);
    return path;
}

// Two usable actions, a bare number and an object without a name. The values cover a number above
// 16 bits (70000), a fraction (1500.5), text (hand_type) and keys that only some objects have. It
// yields two tree items and seven columns, counting the time column.
const QByteArray kMixed = R"([
  {"name": "A", "pos_axis_1": 100, "pos_axis_2": 70000, "pos_axis_10": 1500.5, "hand_type": "left"},
  {"name": "B", "pos_axis_1": 4000, "pos_axis_2": 20, "hand_type": "right"},
  7,
  {"pos_axis_3": 5}
])";

} // namespace

class TestTripCycle : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // per row. The two names have to stay in step.
    void columnOrder_data();
    void columnOrder();
    void axisKeyLess_data();
    void axisKeyLess();
    void recordFromRows();
    void loopField_data();
    void loopField();
    void timeCell_data();
    void timeCell();
    void selectionRebuildResetsTimes();
    void duplicateNamesShowLaterObject();
    void runAndStop();
    void loadFailures_data();
    void loadFailures();
    void loadThroughDialog();
    void prefixKeys();
    void prefixMouse();

private:
    // Lives as long as the test object, so files written by one test are still there for later
    // ones; the directory is removed at the end.
    QTemporaryDir dir;
};

void TestTripCycle::columnOrder_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("tree");
    // Plain text order would put pos_axis_10 before pos_axis_2, so this list shows that the
    // numbers are compared.
    const QStringList axisOrder {"name", "pos_axis_1", "pos_axis_2", "pos_axis_10", "hand_type", "时间(ms)"};
    QTest::newRow("array: name, axes by number, others by text")
        << QByteArray(R"([{"hand_type":"left","pos_axis_10":3,"pos_axis_2":2,"name":"A","pos_axis_1":1}])")
        << axisOrder << QStringList {"A"};
    // The nameless object gets no tree item, yet its key pos_axis_3 still becomes a column.
    QTest::newRow("keys of every object; non-objects and nameless ones are not actions")
        << kMixed << QStringList {"name", "pos_axis_1", "pos_axis_2", "pos_axis_3", "pos_axis_10", "hand_type", "时间(ms)"}
        << QStringList {"A", "B"};
    // "Zeta" comes before "alpha" because text is compared by character code, where capitals
    // precede small letters.
    QTest::newRow("axis keys with other endings after numbered ones, then by text")
        << QByteArray(R"([{"name":"A","pos_axis_b":1,"pos_axis_3":1,"pos_axis_a":1,"Zeta":1,"alpha":1}])")
        << QStringList {"name", "pos_axis_3", "pos_axis_a", "pos_axis_b", "Zeta", "alpha", "时间(ms)"}
        << QStringList {"A"};
    // QJsonObject keeps its keys sorted as text, whatever order the file has. That gives
    // hand_type, pos_axis_1, pos_axis_10, pos_axis_2, with no numeric sorting of the axes as in an
    // array.
    QTest::newRow("one object: name first, the rest as the object lists them")
        << QByteArray(R"({"hand_type":"left","pos_axis_10":3,"pos_axis_2":2,"name":"A","pos_axis_1":1})")
        << QStringList {"name", "hand_type", "pos_axis_1", "pos_axis_10", "pos_axis_2", "时间(ms)"}
        << QStringList {"A"};
}

void TestTripCycle::columnOrder()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, tree);
    Page p;
    p.page.loadJsonFile(writeJson(dir, json));
    QCOMPARE(p.headers(), headers);
    QStringList listed;
    for (int i = 0; i < p.tree()->topLevelItemCount(); ++i)
        listed.append(p.tree()->topLevelItem(i)->text(0));
    QCOMPARE(listed, tree);
    // Entries that are skipped, such as the 7 in kMixed, must not raise a dialog.
    QVERIFY(p.dialogs.messages.isEmpty());
}

// Covers both directions of a pair and the equal case. Equal keys must give false, since a sort
// needs a strict order.
void TestTripCycle::axisKeyLess_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less");
    QTest::newRow("2 < 10") << "pos_axis_2" << "pos_axis_10" << true;
    QTest::newRow("10 > 2") << "pos_axis_10" << "pos_axis_2" << false;
    QTest::newRow("number before text") << "pos_axis_9" << "pos_axis_x" << true;
    QTest::newRow("text after number") << "pos_axis_x" << "pos_axis_9" << false;
    // 'B' has a lower character code than 'a', so it sorts first; ignoring case would reverse
    // this.
    QTest::newRow("texts compared") << "pos_axis_B" << "pos_axis_a" << true;
    QTest::newRow("equal") << "pos_axis_4" << "pos_axis_4" << false;
}

void TestTripCycle::axisKeyLess()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    QCOMPARE(TripCycle::axisKeyLess(a, b), less);
}

void TestTripCycle::recordFromRows()
{
    Page p;
    p.page.loadJsonFile(writeJson(dir, kMixed));
    // B is picked first although A comes first in the tree, so the checks below show that rows and
    // record follow the order of selection.
    p.select({"B", "A"});
    QCOMPARE(p.page.selection(), (QStringList {"B", "A"}));
    QCOMPARE(p.row(0), (QStringList {"B", "4000", "20", "", "", "right", "1000"}));
    QCOMPARE(p.row(1), (QStringList {"A", "100", "70000", "", "1500.5", "left", "1000"}));
    // Column 1 holds an axis value and is read-only; column 6, the last, is the step time and can
    // be edited.
    QVERIFY(!(p.table()->item(0, 1)->flags() & Qt::ItemIsEditable));
    QVERIFY(p.table()->item(0, 6)->flags() & Qt::ItemIsEditable);
    QCOMPARE(p.table()->item(0, 0)->font().weight(), QFont::Weight(700));
    // Only A's time changes, so the record must carry 1000 for B and 250 for A.
    p.table()->item(1, 6)->setText(QStringLiteral("250"));

    QSignalSpy data(&p.page, &TripCycle::sendTesterDataSignal);
    p.loop()->setText(kPrefix + QStringLiteral("3"));
    // The loop count is still read from the field when infinite is ticked; the record carries
    // both.
    p.infinite()->setChecked(true);
    p.run()->click();
    QCOMPARE(data.size(), 1);
    const auto args = data.first().first().value<TestActionArguments>();
    // Every key column but "name", the time column excluded; values that are
    // not whole decimal numbers give 0, the rest keep their low 16 bits.
    QCOMPARE(args.positions.size(), size_t(2));
    // The five values are pos_axis_1, 2, 3, 10 and hand_type. B lacks axes 3 and 10, and "right"
    // is not a number, so the last three are 0.
    QCOMPARE(args.positions[0], (std::vector<uint16_t> {4000, 20, 0, 0, 0}));
    // 70000 - 65536 = 4464 is what remains in 16 bits. 1500.5 becomes 0 and is not rounded.
    QCOMPARE(args.positions[1], (std::vector<uint16_t> {100, 4464, 0, 0, 0}));
    QCOMPARE(args.stepTimesMs, (std::vector<int> {1000, 250}));
    QCOMPARE(args.loopCount, 3);
    QVERIFY(args.infinite);
    QVERIFY(!args.reserved);
}

// The tail is what follows the prefix. Empty, zero and non-numeric tails fall back to 5, while a
// negative number is passed on unchanged.
void TestTripCycle::loopField_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<int>("count");
    QTest::newRow("prefix only") << "" << 5;
    QTest::newRow("zero") << "0" << 5;
    QTest::newRow("letters") << "abc" << 5;
    QTest::newRow("negative kept") << "-3" << -3;
    QTest::newRow("twelve") << "12" << 12;
    // The prefix itself ends in a colon, so the field holds two of them; only the part between
    // them, 7, counts.
    QTest::newRow("text after a second colon ignored") << "7:9" << 7;
}

void TestTripCycle::loopField()
{
    QFETCH(QString, tail);
    QFETCH(int, count);
    Page p;
    p.page.loadJsonFile(writeJson(dir, kMixed));
    p.select({"A"});
    p.loop()->setText(kPrefix + tail);
    QSignalSpy data(&p.page, &TripCycle::sendTesterDataSignal);
    p.run()->click();
    // Checked before first() is used, which must not be called on an empty list.
    QCOMPARE(data.size(), 1);
    QCOMPARE(data.first().first().value<TestActionArguments>().loopCount, count);
    QVERIFY(!data.first().first().value<TestActionArguments>().infinite);
}

// The test sets 700 before each entry, so 700 in the shown column means that the entry was
// rejected.
void TestTripCycle::timeCell_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("warned");
    QTest::newRow("positive") << "300" << "300" << false;
    // The cell shows the parsed number written back, not the text as typed.
    QTest::newRow("leading zeros dropped") << "0250" << "250" << false;
    QTest::newRow("zero restores") << "0" << "700" << true;
    QTest::newRow("negative restores") << "-5" << "700" << true;
    QTest::newRow("letters restore") << "abc" << "700" << true;
    QTest::newRow("fraction restores") << "2.5" << "700" << true;
}

void TestTripCycle::timeCell()
{
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QFETCH(bool, warned);
    Page p;
    p.page.loadJsonFile(writeJson(dir, kMixed));
    p.select({"A"});
    QTableWidgetItem* time = p.table()->item(0, 6);
    // Differs from the initial 1000, so a restore to the last valid value can be told from a
    // restore to the default.
    time->setText(QStringLiteral("700")); // the last valid value
    time->setText(entry);
    QCOMPARE(time->text(), shown);
    // Exactly one warning: writing the old value back also changes the cell, and that must not
    // bring up a second dialog.
    QCOMPARE(p.dialogs.count(QStringLiteral("输入错误"), QStringLiteral("请输入有效的正整数作为时间值")), warned ? 1 : 0);
    QCOMPARE(p.dialogs.messages.size(), warned ? 1 : 0);
}

void TestTripCycle::selectionRebuildResetsTimes()
{
    Page p;
    p.page.loadJsonFile(writeJson(dir, kMixed));
    p.select({"A"});
    p.table()->item(0, 6)->setText(QStringLiteral("4321"));
    // A stays selected, so this makes two rows. The table is built anew, and the time typed for A
    // is lost with the old rows.
    p.select({"B"});
    QCOMPARE(p.table()->rowCount(), 2);
    QCOMPARE(p.table()->item(0, 6)->text(), QStringLiteral("1000"));
    QCOMPARE(p.table()->item(1, 6)->text(), QStringLiteral("1000"));
    // A later bad entry falls back on the reset value, not the old 4321.
    p.table()->item(0, 6)->setText(QStringLiteral("x"));
    QCOMPARE(p.table()->item(0, 6)->text(), QStringLiteral("1000"));
    // Deselecting A removes its row, and B moves up from row 1 to row 0.
    p.tree()->findItems(QStringLiteral("A"), Qt::MatchExactly).first()->setSelected(false);
    QCOMPARE(p.table()->rowCount(), 1);
    QCOMPARE(p.row(0).first(), QStringLiteral("B"));
}

// Values are found by name, so both items show the later object's 2 and the first object's 1 does
// not appear. The tree still lists both, and each selected item gives a row of its own.
void TestTripCycle::duplicateNamesShowLaterObject()
{
    Page p;
    p.page.loadJsonFile(writeJson(dir, R"([{"name":"X","pos_axis_1":1},{"name":"X","pos_axis_1":2}])"));
    QCOMPARE(p.tree()->topLevelItemCount(), 2);
    p.tree()->topLevelItem(0)->setSelected(true);
    p.tree()->topLevelItem(1)->setSelected(true);
    QCOMPARE(p.table()->rowCount(), 2);
    QCOMPARE(p.row(0), (QStringList {"X", "2", "1000"}));
    QCOMPARE(p.row(1), (QStringList {"X", "2", "1000"}));
}

void TestTripCycle::runAndStop()
{
    Page p;
    QSignalSpy data(&p.page, &TripCycle::sendTesterDataSignal);
    QSignalSpy stop(&p.page, &TripCycle::sendTesterStopSignal);
    // With nothing selected the click ends in a message: no record is sent and the page does not
    // enter the running state.
    p.run()->click();
    QCOMPARE(p.dialogs.messageLines(), QStringList {QStringLiteral("提示|请先选择要运行的动作")});
    QCOMPARE(data.size(), 0);
    QVERIFY(!p.page.isRunning());

    p.page.loadJsonFile(writeJson(dir, kMixed));
    p.select({"A"});
    p.run()->click();
    QCOMPARE(data.size(), 1);
    QVERIFY(p.page.isRunning());
    QCOMPARE(p.run()->text(), QStringLiteral("停止测试"));
    // The selection is locked during a run and opened again by the stop below.
    QCOMPARE(p.tree()->selectionMode(), QAbstractItemView::NoSelection);
    // Loading while running replaces the lists but keeps the run.
    p.page.loadJsonFile(writeJson(dir, kMixed));
    QVERIFY(p.page.isRunning());
    // The same button now stops the run. It sends one stop signal, and the count of records stays
    // at 1.
    p.run()->click();
    QCOMPARE(stop.size(), 1);
    QCOMPARE(data.size(), 1);
    QVERIFY(!p.page.isRunning());
    QCOMPARE(p.run()->text(), QStringLiteral("开始测试"));
    QCOMPARE(p.tree()->selectionMode(), QAbstractItemView::MultiSelection);
}

// Each row is loaded after kMixed, so 2 tree items and 7 columns mean that the earlier content was
// kept. A file that cannot be opened or parsed leaves it alone and shows a dialog. A valid object
// without a name empties the tree without a dialog, yet the columns stay.
void TestTripCycle::loadFailures_data()
{
    QTest::addColumn<QByteArray>("json"); // "-": no file
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");
    QTest::addColumn<int>("treeAfter");
    QTest::addColumn<int>("columnsAfter");
    QTest::newRow("missing file") << QByteArray("-") << "错误" << "无法打开文件: " << 2 << 7;
    QTest::newRow("bad JSON") << QByteArray("[{") << "JSON解析错误" << "" << 2 << 7;
    QTest::newRow("object without name keeps the columns") << QByteArray(R"({"pos_axis_1":1})") << "" << "" << 0 << 7;
}

void TestTripCycle::loadFailures()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, title);
    QFETCH(QString, textStart);
    QFETCH(int, treeAfter);
    QFETCH(int, columnsAfter);
    Page p;
    p.page.loadJsonFile(writeJson(dir, kMixed));
    // No test writes absent.json, and writeJson names its files differently, so this path stays
    // missing.
    const QString path = json == "-" ? dir.filePath(QStringLiteral("absent.json")) : writeJson(dir, json);
    p.page.loadJsonFile(path);
    // An empty title in the row stands for a load that must stay silent.
    if (title.isEmpty()) {
        QVERIFY(p.dialogs.messages.isEmpty());
    } else {
        QCOMPARE(p.dialogs.messages.size(), 1);
        QCOMPARE(p.dialogs.messages[0].title, title);
        QVERIFY(p.dialogs.messages[0].text.startsWith(textStart));
        // The parser's own wording is not fixed here; the message only has to say something.
        QVERIFY(!p.dialogs.messages[0].text.isEmpty());
    }
    QCOMPARE(p.tree()->topLevelItemCount(), treeAfter);
    QCOMPARE(p.table()->columnCount(), columnsAfter);
}

void TestTripCycle::loadThroughDialog()
{
    Page p;
    // One answer is queued for two clicks, so the second dialog finds the queue empty and counts
    // as cancelled.
    p.dialogs.fileAnswers.enqueue(writeJson(dir, kMixed));
    p.page.findChild<QPushButton*>(QStringLiteral("loadButton"))->click();
    QCOMPARE(p.dialogs.fileQuestions.size(), 1);
    QCOMPARE(p.dialogs.fileQuestions[0].caption, QStringLiteral("选择JSON文件"));
    QCOMPARE(p.dialogs.fileQuestions[0].filter, QStringLiteral("JSON文件 (*.json);;所有文件 (*)"));
    QCOMPARE(p.tree()->topLevelItemCount(), 2);
    // A cancelled dialog loads nothing.
    p.page.findChild<QPushButton*>(QStringLiteral("loadButton"))->click();
    QCOMPARE(p.tree()->topLevelItemCount(), 2);
}

void TestTripCycle::prefixKeys()
{
    FixedPrefixLineEdit edit(kPrefix);
    QCOMPARE(edit.text(), kPrefix);
    QCOMPARE(edit.height(), 20);
    // A character typed inside the prefix pushes its last character past it.
    edit.setCursorPosition(2);
    QTest::keyClick(&edit, Qt::Key_X);
    // The prefix has five characters. Typing X at position 2 makes six, the field puts the prefix
    // back over the first five, and the sixth, the ":" that was pushed along, stays as the tail.
    // The cursor ends up behind it.
    QCOMPARE(edit.text(), kPrefix + QStringLiteral(":"));
    QCOMPARE(edit.cursorPosition(), int(edit.text().size()));

    edit.setText(kPrefix);
    edit.setCursorPosition(kPrefix.size());
    // At the end of the prefix Backspace would take its ":", so the key must have no effect there.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), kPrefix);
    // Delete in front of the prefix's ":" leaves it whole.
    edit.setCursorPosition(kPrefix.size() - 1);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QCOMPARE(edit.text(), kPrefix);
    // Typing after the prefix and erasing it back works as usual.
    edit.setCursorPosition(kPrefix.size());
    QTest::keyClicks(&edit, QStringLiteral("42"));
    QCOMPARE(edit.text(), kPrefix + QStringLiteral("42"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // One Backspace more than the two digits typed; the third meets the prefix and changes
    // nothing.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), kPrefix);
    // Select-all and delete cannot remove the prefix either.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    // Only the prefix is checked, so what may follow it after this deletion is left open.
    QVERIFY(edit.text().startsWith(kPrefix));
}

void TestTripCycle::prefixMouse()
{
    FixedPrefixLineEdit edit(kPrefix);
    edit.resize(200, 20);
    edit.show();
    // The field must be on screen before a mouse position inside it means anything.
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setCursorPosition(edit.text().size());
    // x = 3 is at the left edge, where a plain line edit would put the cursor near the start. The
    // field moves it to position 5, just behind the prefix.
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(3, 10));
    QCOMPARE(edit.cursorPosition(), int(kPrefix.size()));
}

QTEST_MAIN(TestTripCycle)
#include "tst_tripcycle.moc"
