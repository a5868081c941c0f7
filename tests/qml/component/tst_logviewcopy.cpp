// Every log view of the tool, on screen in its page, copies what a user
// selects: a drag across four lines puts those four lines on the clipboard,
// and Ctrl+A then Ctrl+C the whole log. The clipboard is the display's.

#include "support/LogViewPages.h"
#include "support/QuickItems.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

namespace {

using kbtest::logviews::nextFrame;

QQuickItem* rowItem(QQuickItem* list, int row)
{
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
    return item;
}

// The rows wholly in view, in order.
QList<int> rowsInView(QQuickItem* list)
{
    QList<int> rows;
    const qreal top = list->property("contentY").toReal();
    const qreal bottom = top + list->height();
    const int count = list->property("count").toInt();
    for (int row = 0; row < count; ++row) {
        QQuickItem* item = rowItem(list, row);
        if (item && item->isVisible() && item->y() >= top && item->y() + item->height() <= bottom)
            rows << row;
    }
    return rows;
}

} // namespace

class tst_LogViewCopy : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dragAndSelectAllCopy_data();
    void dragAndSelectAllCopy();
};

void tst_LogViewCopy::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void tst_LogViewCopy::dragAndSelectAllCopy_data()
{
    QTest::addColumn<QString>("view");
    for (const QString& name : kbtest::LogViewPages::names())
        QTest::newRow(qPrintable(name)) << name;
}

void tst_LogViewCopy::dragAndSelectAllCopy()
{
    QFETCH(QString, view);
    kbtest::LogViewPages pages;
    const kbtest::LogView log = pages.open(view);
    QVERIFY2(log.window, qPrintable(pages.error()));
    QVERIFY(log.lines);
    for (int i = 0; i < 30; ++i)
        log.addLine(i);
    log.settle();
    QVERIFY(log.lines->isSettled());
    QVERIFY(nextFrame(log.window));

    QQuickItem* item = kbtest::logviews::shownItem(log.window->contentItem(), log.logItem);
    QVERIFY(item);
    auto* list = item->property("view").value<QQuickItem*>();
    QVERIFY(list);
    const QList<int> rows = rowsInView(list);
    QVERIFY2(rows.size() >= 4, qPrintable(QStringLiteral("%1 rows in view").arg(rows.size())));
    const int first = rows.at(rows.size() - 4);
    const int last = rows.last();
    QCOMPARE(last - first, 3);

    // From the start of the first line to the end of the fourth (its last
    // row of text when it wraps).
    QQuickItem* from = rowItem(list, first);
    QQuickItem* to = rowItem(list, last);
    const QPoint start = from->mapToScene(QPointF(1, 3)).toPoint();
    const QPoint end = to->mapToScene(QPointF(to->width() - 2, to->height() - 2)).toPoint();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("nothing copied"));
    QTRY_COMPARE(clipboard->text(), QStringLiteral("nothing copied"));
    QTest::mousePress(log.window, Qt::LeftButton, {}, start);
    QTest::mouseMove(log.window, (start + end) / 2);
    QTest::mouseMove(log.window, end);
    QTest::mouseRelease(log.window, Qt::LeftButton, {}, end);
    QTest::keyClick(log.window, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = log.lines->lines();
    const QString covered = lines.mid(first, 4).join(QLatin1Char('\n'));
    QTRY_COMPARE(clipboard->text(), covered);

    QTest::keyClick(log.window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(log.window, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboard->text(), log.lines->text());
    QVERIFY(log.lines->lineCount() >= 30);
}

QTEST_MAIN(tst_LogViewCopy)
#include "tst_logviewcopy.moc"
