// Every log view of the tool that grows line by line costs the UI thread
// about as much for a line at 5 000 lines as at 100: a view that lays its
// whole text out again for each new line (as a text area bound to the log
// does) costs ever more as the log grows, which froze the window for
// minutes during a firmware update. Each view is on screen in its page and
// fed through its model; a line's cost is the UI thread's processor time from
// adding it to the frame that follows.

#include "support/LogViewPages.h"
#include "support/QuickItems.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

#include <time.h>

#include <algorithm>
#include <vector>

namespace {

using kbtest::logviews::nextFrame;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The median cost of `lines` lines, numbered from `first`.
double lineCostMs(const kbtest::LogView& view, int first, int lines)
{
    std::vector<double> costs;
    for (int i = first; i < first + lines; ++i) {
        const double before = threadCpuMs();
        view.addLine(i);
        if (view.settle)
            view.settle();
        if (!nextFrame(view.window))
            return -1;
        costs.push_back(threadCpuMs() - before);
    }
    std::sort(costs.begin(), costs.end());
    return costs[costs.size() / 2];
}

void addLines(const kbtest::LogView& view, int first, int last)
{
    for (int i = first; i < last; ++i) {
        view.addLine(i);
        if (i % 50 == 49)
            QCoreApplication::processEvents();
    }
    if (view.settle)
        view.settle();
}

} // namespace

class tst_LogViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void lineCostStaysFlat_data();
    void lineCostStaysFlat();
};

void tst_LogViews::initTestCase()
{
    // The pages' models trace every call; thousands of lines would drown the report.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void tst_LogViews::lineCostStaysFlat_data()
{
    QTest::addColumn<QString>("view");
    for (const QString& name : kbtest::LogViewPages::names())
        QTest::newRow(qPrintable(name)) << name;
}

void tst_LogViews::lineCostStaysFlat()
{
    QFETCH(QString, view);
    constexpr int kMeasured = 15;
    kbtest::LogViewPages pages;
    const kbtest::LogView log = pages.open(view);
    QVERIFY2(log.window, qPrintable(pages.error()));

    addLines(log, 0, 100);
    const double early = lineCostMs(log, 100, kMeasured);
    QVERIFY(early >= 0);
    addLines(log, 100 + kMeasured, 5000 - kMeasured);
    // A margin for a loaded machine; a view that lays the whole log out
    // again costs at 5 000 lines three times more (the system log's 1024
    // lines) to tens of times more (an uncapped log), at every line. Work of
    // the window's own timers (the system log's refresh) that falls into the
    // measured frames of a machine loaded so much that each frame takes long
    // is not the view's: the late lines are measured again, up to three
    // times, and the cheapest round counts, which a view that lays its log
    // out again fails every time.
    int next = 5000 - kMeasured;
    double late = -1;
    for (int round = 0; round < 3 && (late < 0 || late >= 2 * early + 2); ++round) {
        const double cost = lineCostMs(log, next, kMeasured);
        QVERIFY(cost >= 0);
        next += kMeasured;
        late = late < 0 ? cost : std::min(late, cost);
    }
    qInfo("%s: %.2f ms a line at 100 lines, %.2f ms at 5000", qPrintable(view), early, late);
    QVERIFY2(late < 2 * early + 2, qPrintable(QStringLiteral("%1 ms at 5000 lines against %2 ms at 100")
                                                  .arg(late, 0, 'f', 2)
                                                  .arg(early, 0, 'f', 2)));
    // The view shows the newest line.
    const QString newest = QString::number(next - 1);
    QQuickItem* item = kbtest::logviews::shownItem(log.window->contentItem(), log.logItem);
    QTRY_VERIFY2(kbtest::shownLog(item).contains(newest), qPrintable(kbtest::shownLog(item).right(200)));

}

QTEST_MAIN(tst_LogViews)
#include "tst_logviews.moc"
