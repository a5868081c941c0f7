// Parameter table view: rows built from parameter rows, the press report,
// the value column set by command code, the column widths and the tooltip.
#include "legacy/pressure/DBTableView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolTip>
#include <QtTest>

namespace {
// Builds a nine-field parameter row. The view shows fields 0, 1, 4, 5, 6 and 7. Fields 2 ("7"), 3
// ("读写") and 8 ("3606") do not reach the table, and the data column starts at "0" instead.
QStringList paramRow(const QString& code, const QString& name, const QString& explanation = "说明")
{
    return {code, name, "7", "读写", "1", "254", "无", explanation, "3606"};
}

// Sends the move straight to the viewport, so the handler has run by the time this returns and the
// real cursor plays no part. No button is held, which makes it a plain hover.
void moveTo(DBTableView& view, const QPoint& pos)
{
    QWidget* vp = view.viewport();
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(vp->mapToGlobal(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
}

// visualRect() answers in viewport coordinates, so the point fits both moveTo() and
// QTest::mousePress() on the viewport. Tests that use it show the view first, so that the layout
// is settled.
QPoint cellCentre(DBTableView& view, int row, int col)
{
    return view.visualRect(view.standardModel()->index(row, col)).center();
}
} // namespace

// Each test function builds its own DBTableView, so rows, widths and selection do not carry over.
// The tooltip is the exception: QToolTip is shared by the whole application.
class TestDBTableView : public QObject {
    Q_OBJECT

private slots:
    void headersAndSettings()
    {
        DBTableView view;
        QStandardItemModel* m = view.standardModel();
        QCOMPARE(view.model(), m);
        // The view is the model's parent, so the model is destroyed together with the view.
        QCOMPARE(m->parent(), &view);
        QCOMPARE(m->columnCount(), 7);
        const QStringList headers{"设备命令", "设备定义", "数据", "最小取值", "最大取值", "单位", "取值解析"};
        for (int c = 0; c < 7; ++c)
            QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), headers[c]);
        QVERIFY(view.hasMouseTracking());
        QCOMPARE(view.verticalHeader()->defaultSectionSize(), 50);
        QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(view.wordWrap());
        QVERIFY(!view.verticalHeader()->isHidden());
    }

    void rowFieldsAndAlignment()
    {
        DBTableView view;
        view.addParameterRow(paramRow("9", "最小角度限制"));
        // Minimum and maximum may be free text and must arrive unchanged. The "5" in field 2 is
        // there to show that column 2 still starts at "0".
        view.addParameterRow({"11", "最大角度限制", "5", "读写", "0（2304）1（3606）",
                              "1023（2304）4095（3606）", "步", "设置最大运行角度限制", "3606、2304"});
        QStandardItemModel* m = view.standardModel();
        QCOMPARE(m->rowCount(), 2);
        const QStringList expected{"11", "最大角度限制", "0", "0（2304）1（3606）",
                                   "1023（2304）4095（3606）", "步", "设置最大运行角度限制"};
        for (int c = 0; c < 7; ++c) {
            QStandardItem* item = m->item(1, c);
            QCOMPARE(item->text(), expected[c]);
            QVERIFY(!item->isEditable());
            QVERIFY(!(item->flags() & Qt::ItemIsEditable));
        }
        // Only columns 2 and 3 carry an alignment. The others must leave the role unset, which
        // reads back as an invalid QVariant, rather than store a default.
        const QVariant right = QVariant::fromValue(int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(m->item(0, 2)->data(Qt::TextAlignmentRole).toInt(), right.toInt());
        QCOMPARE(m->item(0, 3)->data(Qt::TextAlignmentRole).toInt(), right.toInt());
        for (int c : {0, 1, 4, 5, 6})
            QVERIFY(!m->item(0, c)->data(Qt::TextAlignmentRole).isValid());
    }

    // The highest field the view reads is index 7, the explanation, so eight fields are the least
    // it accepts. The ninth is optional, and seven is the boundary case that must be refused.
    void shortRowRefused_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << 0 << false;
        QTest::newRow("seven") << 7 << false;
        QTest::newRow("eight") << 8 << true;
        QTest::newRow("nine") << 9 << true;
    }
    void shortRowRefused()
    {
        QFETCH(int, fields);
        QFETCH(bool, accepted);
        DBTableView view;
        const QStringList row = paramRow("5", "ID").mid(0, fields);
        // The expectation has to be set before the call that warns. It also works as a check,
        // since QTest fails the test if the announced message does not arrive.
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^\\[DBTableView\\] parameter row needs at least 8 fields"));
        view.addParameterRow(row);
        QCOMPARE(view.standardModel()->rowCount(), accepted ? 1 : 0);
        if (accepted)
            QCOMPARE(view.standardModel()->item(0, 6)->text(), QString("说明"));
    }

    void pressAnyButtonReportsRow_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    void pressAnyButtonReportsRow()
    {
        QFETCH(Qt::MouseButton, button);
        DBTableView view;
        view.resize(700, 400);
        view.addParameterRow(paramRow("5", "ID"));
        view.addParameterRow(paramRow("6", "波特率"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // The report comes before the view selects the pressed row.
        int selectedAtSignal = -2;
        // Records the selection as it stands during the signal: -2 means the lambda did not run,
        // -1 that nothing was selected yet, and 0 or more is the selected row.
        connect(&view, &DBTableView::SetUpModificationsSignal, this, [&] {
            const auto rows = view.selectionModel()->selectedRows();
            selectedAtSignal = rows.isEmpty() ? -1 : rows.first().row();
        });
        QSignalSpy spy(&view, &DBTableView::SetUpModificationsSignal);
        // The press lands in column 4, yet the signal must carry columns 0 and 1 of that row, the
        // code and the name. Which cell of the row is hit makes no difference.
        QTest::mousePress(view.viewport(), button, {}, cellCentre(view, 1, 4));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("6"));
        QCOMPARE(spy.at(0).at(1).toString(), QString("波特率"));
        QCOMPARE(selectedAtSignal, -1);
        QTest::mouseRelease(view.viewport(), button, {}, cellCentre(view, 1, 4));
        // Selection is checked for the left button alone. For the other buttons the test fixes the
        // report but leaves the selection open.
        if (button == Qt::LeftButton) {
            QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
            QCOMPARE(view.selectionModel()->selectedRows().first().row(), 1);
        }

        // Below the last row: nothing.
        const QRect last = view.visualRect(view.standardModel()->index(1, 0));
        // The point is 20 pixels under row 1, still inside the viewport but over no index. The
        // count stays at 1 from the press before.
        QTest::mousePress(view.viewport(), button, {}, QPoint(last.center().x(), last.bottom() + 20));
        QCOMPARE(spy.count(), 1);
    }

    void setValueByNameFirstMatch()
    {
        DBTableView view;
        view.addParameterRow(paramRow("7", "副ID"));
        view.addParameterRow(paramRow("40", "扭矩开关"));
        view.addParameterRow(paramRow("40", "扭矩开关 (copy)"));
        QStandardItemModel* m = view.standardModel();

        // Despite the method's name the lookup goes by the code in column 0. Rows 1 and 2 both
        // hold "40", and only the first of them may change.
        view.setValueByName("40", 2.5);
        // The value is stored as a double, not as text. QStandardItem keeps one value for the edit
        // and display roles, so the display role gives "2.5" as well.
        QCOMPARE(m->item(1, 2)->data(Qt::EditRole).userType(), QMetaType::Double);
        QCOMPARE(m->item(1, 2)->data(Qt::EditRole).toDouble(), 2.5);
        QCOMPARE(m->item(1, 2)->data(Qt::DisplayRole).toString(), QString("2.5"));
        QCOMPARE(m->item(2, 2)->text(), QString("0"));
        QCOMPARE(m->item(0, 2)->text(), QString("0"));

        // Exact match only: other case, extra blank and no match change nothing.
        view.setValueByName("4", 9);
        // "4" before this is only a prefix of "40", and this one has a trailing blank. "副id"
        // differs in case from a text that stands in the name column, not the code column.
        view.setValueByName("40 ", 9);
        view.setValueByName("副id", 9);
        // Unlike the three calls above, this one matches: row 0 has code "7", so its value becomes
        // -3. Negative values are taken as they are.
        view.setValueByName("7", -3);
        QCOMPARE(m->item(1, 2)->data(Qt::EditRole).toDouble(), 2.5);
        QCOMPARE(m->item(2, 2)->text(), QString("0"));
        QCOMPARE(m->item(0, 2)->data(Qt::EditRole).toDouble(), -3.0);
    }

    void columnWidths()
    {
        DBTableView view;
        view.resize(900, 300);
        QHeaderView* header = view.horizontalHeader();
        header->setSectionResizeMode(QHeaderView::Stretch);   // as the hosts do first
        view.addParameterRow(paramRow("5", "ID"));
        // Clearing must remove rows only. QStandardItemModel::clear() would drop the columns and
        // header texts too, which the next three checks rule out.
        view.clearRows();
        QCOMPARE(view.standardModel()->rowCount(), 0);
        QCOMPARE(view.standardModel()->columnCount(), 7);
        QCOMPARE(view.standardModel()->headerData(6, Qt::Horizontal).toString(), QString("取值解析"));

        // The whole header is in Stretch mode at this point, so the call has to override the mode
        // of each column as well as set its size.
        view.applyColumnWidths();
        QCOMPARE(header->minimumSectionSize(), 70);
        QVERIFY(!header->stretchLastSection());
        const int widths[] = {70, 120, 70, 70, 70, 70};
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(header->sectionResizeMode(c), QHeaderView::Fixed);
            QCOMPARE(header->sectionSize(c), widths[c]);
        }
        QCOMPARE(header->sectionResizeMode(6), QHeaderView::Stretch);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The fixed columns add up to 70 + 120 + 4 * 70 = 470, which leaves about 430 of the 900
        // pixels, less the vertical header and frame. The stretch is laid out after showing, hence
        // the retry.
        QTRY_VERIFY(header->sectionSize(6) > 300);   // takes the rest of the width
    }

    void columnWidthsNeedSevenColumns()
    {
        DBTableView view;
        QHeaderView* header = view.horizontalHeader();
        // Starts from 20 so that the 70 found later can only come from applyColumnWidths(). The
        // minimum is therefore set even when the column count is wrong, while the resize modes
        // stay untouched.
        header->setMinimumSectionSize(20);
        header->setSectionResizeMode(QHeaderView::Stretch);
        view.standardModel()->setColumnCount(8);
        QTest::ignoreMessage(QtWarningMsg, "Table must have exactly 7 columns! Current columns: 8");
        view.applyColumnWidths();
        QCOMPARE(header->minimumSectionSize(), 70);
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(header->sectionResizeMode(6), QHeaderView::Stretch);
    }

    void hoverTooltip()
    {
        DBTableView view;
        view.resize(900, 400);
        view.addParameterRow(paramRow("5", "ID", "总线上唯一的身份识别码"));
        // The empty explanation gives cell (1, 6) no text, which the hiding step below relies on.
        view.addParameterRow(paramRow("38", "过流保护时间", ""));
        view.applyColumnWidths();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        moveTo(view, cellCentre(view, 0, 6));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("总线上唯一的身份识别码"));

        // A cell with empty text hides it.
        moveTo(view, cellCentre(view, 1, 6));
        // Hiding is waited for because QToolTip may keep the tip up briefly after it is told to
        // hide.
        QTRY_VERIFY(!QToolTip::isVisible());

        moveTo(view, cellCentre(view, 1, 1));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("过流保护时间"));
        // The very same position again hides it.
        moveTo(view, cellCentre(view, 1, 1));
        QTRY_VERIFY(!QToolTip::isVisible());

        // Below the rows: no tooltip.
        moveTo(view, cellCentre(view, 0, 0));
        // The tip must be seen first, otherwise the hidden check after the next move would pass
        // without proving anything.
        QTRY_VERIFY(QToolTip::isVisible());
        // Two rows at the default height of 50 end far above this point in a view 400 high, so no
        // index lies under it.
        moveTo(view, QPoint(20, view.viewport()->height() - 5));
        QTRY_VERIFY(!QToolTip::isVisible());

        // Leaving the view hides it.
        moveTo(view, cellCentre(view, 0, 1));
        QTRY_VERIFY(QToolTip::isVisible());
        // The leave event goes to the view itself, whereas the moves go to its viewport.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&view, &leave);
        QTRY_VERIFY(!QToolTip::isVisible());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDBTableView)
#include "tst_dbtableview.moc"
