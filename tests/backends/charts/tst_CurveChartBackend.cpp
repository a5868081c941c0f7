// The curve chart model as data: configuration, queued samples coming out as
// batched frames, trimming, out-of-order merges, and the view's queries.
#include "backends/charts/CurveChartBackend.h"

#include <QDateTime>
#include <QPoint>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using corvane::hmi::CurveChartBackend;

namespace {

// A null id leaves the key out altogether, which is how a test builds an entry without an id. A
// non-null id overwrites an "id" already present in extra.
QVariantMap entry(const QString& id, const QVariantMap& extra = {})
{
    QVariantMap m = extra;
    if (!id.isNull())
        m.insert(QStringLiteral("id"), id);
    return m;
}

// The entries carry nothing but an id, so two calls with the same names give equal configurations.
// equalConfigurationKeepsPoints depends on that.
QVariantList ids(std::initializer_list<const char*> names)
{
    QVariantList list;
    for (const char* n : names)
        list.append(entry(QString::fromLatin1(n)));
    return list;
}

QList<QPointF> toPoints(const QVariantList& maps)
{
    QList<QPointF> out;
    for (const QVariant& v : maps) {
        const QVariantMap m = v.toMap();
        out.append(QPointF(m.value("x").toDouble(), m.value("y").toDouble()));
    }
    return out;
}

// Keeps the order of the input and does not sort, so comparing the result with a literal list
// checks the order of the points as well as their values.
QList<double> xs(const QVariantList& maps)
{
    QList<double> out;
    for (const QPointF& p : toPoints(maps))
        out.append(p.x());
    return out;
}

// Plays the part of the view: holds its own copy of every series and edits it
// by the frames alone, as the chart's line series do.
struct Mirror {
    QHash<QString, QList<QPointF>> lines;
    int frames = 0;
    void apply(const QVariantList& updates)
    {
        // Counts calls, not updates, so the total can be compared with the number of frames the
        // model announced.
        ++frames;
        for (const QVariant& v : updates) {
            const QVariantMap u = v.toMap();
            // The lookup creates an empty line for an id seen for the first time, so a series
            // needs no registration before its first update.
            QList<QPointF>& line = lines[u.value("id").toString()];
            // A reset update carries the whole series, so the old points must go before the
            // append. Otherwise removeCount points leave the front first: with 4 points held,
            // removeCount 2 and 3 new points, the line ends at 5. The min keeps the removal within
            // the line's size.
            if (u.value("reset").toBool())
                line.clear();
            else
                line.remove(0, std::min<qsizetype>(u.value("removeCount").toInt(), line.size()));
            line.append(toPoints(u.value("points").toList()));
        }
    }
};

// The same view fed by the frame a view in C++ reads while it is handed over.
struct TypedMirror {
    QHash<QString, QList<QPointF>> lines;
    int frames = 0;
    // Follows the same rules as Mirror::apply, but reads the struct fields directly. Both must
    // treat reset and removeCount alike, or the two views would drift apart in the stream test.
    void apply(const QList<CurveChartBackend::FrameUpdate>& updates)
    {
        ++frames;
        for (const CurveChartBackend::FrameUpdate& u : updates) {
            QList<QPointF>& line = lines[u.id];
            if (u.reset)
                line.clear();
            else
                line.remove(0, std::min<qsizetype>(u.removeCount, line.size()));
            line.append(u.points);
        }
    }
};

// Waits for the next frame of a model whose timer was started by an append.
QVariantList nextFrame(CurveChartBackend& model)
{
    // Connecting after the append is early enough: the frame comes from a timer, and the timer can
    // fire only once wait runs the event loop. Because the spy connects to frameReady, this helper
    // cannot serve a test that needs that signal left unconnected.
    QSignalSpy spy(&model, &CurveChartBackend::frameReady);
    // A timeout gives an empty list, so callers test for isEmpty before they rely on stored
    // points.
    if (!spy.wait(5000))
        return {};
    return spy.takeFirst().at(0).toList();
}

} // namespace

// Qt Test calls the private slots as test functions, once per row where a matching _data slot
// exists. The test functions build their own model, so no points, queue or time base carry over
// from one to the next.
class tst_CurveChartBackend : public QObject {
    Q_OBJECT

private slots:
    void defaultsAndClamps_data();
    void defaultsAndClamps();
    void configurationNormalizesIds();
    void equalConfigurationKeepsPoints();
    void changedConfigurationDropsPointsAndSignalsInOrder();
    void appendSampleRules();
    void appendPointRejectsNonFinite();
    void samplesOfOneWindowMakeOneFrame();
    void inOrderFlushTrimsFromFront_data();
    void inOrderFlushTrimsFromFront();
    void outOfOrderPointsAreMergedNotReplaced();
    void mirrorFollowsModelThroughAnyStream_data();
    void mirrorFollowsModelThroughAnyStream();
    void realtimeBaseAndLateTimestamps();
    void clearEmptiesAndUnsetsBase();
    void maxPointsChangeResendsEverySeries();
    void replaceSeriesReadsEveryPointForm();
    void latestValueAndLatestX();
    void rangeInWindow_data();
    void rangeInWindow();
    void nearestPoints_data();
    void nearestPoints();
};

void tst_CurveChartBackend::defaultsAndClamps_data()
{
    QTest::addColumn<int>("maxPoints");
    QTest::addColumn<int>("expectedMax");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("expectedInterval");
    // Zero and negative settings both end at 1, the lowest value accepted for the point bound and
    // for the interval.
    QTest::newRow("zero") << 0 << 1 << 0 << 1;
    QTest::newRow("negative") << -5 << 1 << -20 << 1;
    QTest::newRow("ordinary") << 600 << 600 << 50 << 50;
}

void tst_CurveChartBackend::defaultsAndClamps()
{
    CurveChartBackend model;
    // The defaults are read before the setters run, on a fresh model for each row.
    QCOMPARE(model.maxPoints(), 5000);
    QCOMPARE(model.refreshInterval(), 50);
    QCOMPARE(model.latestX(), 0.0);
    QVERIFY(model.seriesModel().isEmpty());

    QFETCH(int, maxPoints);
    QFETCH(int, interval);
    model.setMaxPoints(maxPoints);
    model.setRefreshInterval(interval);
    // QTEST compares with the named column of the current row, so the expected values need no
    // QFETCH.
    QTEST(model.maxPoints(), "expectedMax");
    QTEST(model.refreshInterval(), "expectedInterval");
}

void tst_CurveChartBackend::configurationNormalizesIds()
{
    CurveChartBackend model;
    // The expected message has to be registered before the call that logs it. The test also fails
    // if the message never arrives, so this checks the warning as well as silencing it.
    QTest::ignoreMessage(QtWarningMsg, "[CurveChartBackend] duplicate series id: a");
    // Four entries become three. The second "a" is dropped and the first keeps its color. The
    // entry without an id and the plain number 42 both get generated ids.
    model.setSeriesModel({entry("a", {{"color", "#ff0000"}}), entry("a"), entry(QString()), QVariant(42)});
    const QVariantList normalized = model.seriesModel();
    QCOMPARE(normalized.size(), 3);
    QCOMPARE(normalized.at(0).toMap().value("id").toString(), QString("a"));
    QCOMPARE(normalized.at(0).toMap().value("color").toString(), QString("#ff0000"));
    // The generated number is the 1-based place in the normalized list, not in the input: the
    // entry without an id was third in the input but is second after the duplicate is dropped,
    // hence series_2.
    QCOMPARE(normalized.at(1).toMap().value("id").toString(), QString("series_2"));
    QCOMPARE(normalized.at(2).toMap().value("id").toString(), QString("series_3"));
    QVERIFY(model.containsSeries("a"));
    QVERIFY(model.containsSeries("series_2"));
    // Ids are matched with case.
    QVERIFY(!model.containsSeries("A"));
}

void tst_CurveChartBackend::equalConfigurationKeepsPoints()
{
    CurveChartBackend model;
    model.setRefreshInterval(1);
    model.setSeriesModel(ids({"a", "b"}));
    QVERIFY(model.appendSample(1.0, {{"a", 3.0}}));
    // The frame must arrive first, since pointsForSeries shows stored points and not queued ones.
    QVERIFY(!nextFrame(model).isEmpty());

    // The spies are created after the first configuration so that its own signals are not counted.
    QSignalSpy modelSpy(&model, &CurveChartBackend::seriesModelChanged);
    QSignalSpy clearedSpy(&model, &CurveChartBackend::cleared);
    model.setSeriesModel(ids({"a", "b"}));
    QCOMPARE(modelSpy.count(), 0);
    QCOMPARE(clearedSpy.count(), 0);
    QCOMPARE(model.pointsForSeries("a").size(), 1);
}

void tst_CurveChartBackend::changedConfigurationDropsPointsAndSignalsInOrder()
{
    CurveChartBackend model;
    model.setRefreshInterval(1);
    model.setSeriesModel(ids({"a"}));
    model.appendSample(2.0, {{"a", 1.0}});
    QVERIFY(!nextFrame(model).isEmpty());
    model.appendSample(3.0, {{"a", 1.0}}); // still queued when the configuration changes

    QStringList order;
    // The lambdas run inside the setter call, so the list records the order in which the signals
    // are emitted.
    connect(&model, &CurveChartBackend::latestXChanged, this, [&] { order << "latestX"; });
    connect(&model, &CurveChartBackend::seriesModelChanged, this, [&] { order << "seriesModel"; });
    connect(&model, &CurveChartBackend::cleared, this, [&] { order << "cleared"; });
    QSignalSpy frames(&model, &CurveChartBackend::frameReady);

    // The id is the same and only the color differs. That is enough to count as a changed
    // configuration and drop the points of "a".
    model.setSeriesModel({entry("a", {{"color", "#00ff00"}})});
    QCOMPARE(order, (QStringList{"latestX", "seriesModel", "cleared"}));
    QCOMPARE(model.latestX(), 0.0);
    QVERIFY(model.pointsForSeries("a").isEmpty());
    // The wait is far longer than the 1 ms interval, so a timer left running would have delivered
    // its frame by now.
    QTest::qWait(30);
    QCOMPARE(frames.count(), 0); // the queued point went with the old configuration
}

void tst_CurveChartBackend::appendSampleRules()
{
    CurveChartBackend model;
    model.setRefreshInterval(1);
    model.setSeriesModel(ids({"a", "b"}));
    QSignalSpy frames(&model, &CurveChartBackend::frameReady);

    // A sample without values is refused, and the return value tells the caller that nothing was
    // queued.
    QVERIFY(!model.appendSample(1.0, {}));
    QTest::qWait(20);
    QCOMPARE(frames.count(), 0); // nothing queued, no timer

    QTest::ignoreMessage(QtWarningMsg, "[CurveChartBackend] invalid value for a");
    // With its single value invalid the sample queues nothing, so the result is false.
    QVERIFY(!model.appendSample(1.0, {{"a", std::nan("")}}));

    QTest::ignoreMessage(QtWarningMsg, "[CurveChartBackend] invalid sample x: inf");
    // A non-finite x refuses the whole sample, although the value for "a" is good.
    QVERIFY(!model.appendSample(INFINITY, {{"a", 1.0}}));

    // A bad key does not stop the others; a text that reads as a number is taken.
    QTest::ignoreMessage(QtWarningMsg, "[CurveChartBackend] unknown series id: zz");
    QTest::ignoreMessage(QtWarningMsg, "[CurveChartBackend] invalid value for b");
    // One accepted value is enough for a true result: "2.5" is converted and queued for "a", while
    // "n/a" and the unknown key each log a warning and are left out.
    QVERIFY(model.appendSample(1.0, {{"a", "2.5"}, {"b", "n/a"}, {"zz", 1}}));
    QVERIFY(frames.wait(2000));
    QCOMPARE(toPoints(model.pointsForSeries("a")), (QList<QPointF>{{1.0, 2.5}}));
    QVERIFY(model.pointsForSeries("b").isEmpty());
}

void tst_CurveChartBackend::appendPointRejectsNonFinite()
{
    CurveChartBackend model;
    model.setSeriesModel(ids({"a"}));
    // The x is valid here, so the case shows that a non-finite y alone is enough to refuse the
    // point.
    QTest::ignoreMessage(QtWarningMsg, "[CurveChartBackend] invalid point for a: x=1.5 y=nan");
    QVERIFY(!model.appendPoint("a", 1.5, std::nan("")));
    QTest::ignoreMessage(QtWarningMsg, "[CurveChartBackend] unknown series id: q");
    QVERIFY(!model.appendPoint("q", 1.0, 1.0));
    QVERIFY(model.appendPoint("a", 1.0, 1.0));
}

void tst_CurveChartBackend::samplesOfOneWindowMakeOneFrame()
{
    CurveChartBackend model;
    model.setRefreshInterval(40);
    model.setSeriesModel(ids({"a", "b", "c"}));
    QSignalSpy frames(&model, &CurveChartBackend::frameReady);
    // The loop never returns to the event loop, so the timer cannot fire between samples, however
    // long the loop takes. That makes a single frame certain.
    for (int i = 0; i < 100; ++i)
        model.appendSample(i, {{"a", i}, {"b", -i}});
    QCOMPARE(frames.count(), 0); // appending only queues
    QVERIFY(frames.wait(2000));
    QCOMPARE(frames.count(), 1);
    const QVariantList updates = frames.at(0).at(0).toList();
    QCOMPARE(updates.size(), 2); // c received nothing and is not in the frame
    QCOMPARE(updates.at(0).toMap().value("id").toString(), QString("a"));
    QCOMPARE(updates.at(0).toMap().value("points").toList().size(), 100);
    // The second signal argument is the latest x, here that of the last sample, i = 99.
    QCOMPARE(frames.at(0).at(1).toDouble(), 99.0);
}

void tst_CurveChartBackend::inOrderFlushTrimsFromFront_data()
{
    QTest::addColumn<int>("maxPoints");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("removeCount");
    QTest::addColumn<int>("sent");
    // 4 stored and 8 queued make 12, which is 7 over the bound of 5. The 4 stored points go
    // through removeCount, and the other 3 are cut from the queued points before sending, which
    // leaves 5 to send.
    QTest::newRow("trim reaches new points") << 5 << 4 << 8 << 4 << 5;
    // 4 + 3 = 7 is 2 over the bound, so 2 stored points go and all 3 new ones are sent.
    QTest::newRow("trim of old points only") << 5 << 4 << 3 << 2 << 3;
    QTest::newRow("no trim") << 10 << 4 << 3 << 0 << 3;
    // The view holds nothing yet, so removeCount stays 0 although 2 of the 5 queued points are
    // dropped. removeCount counts points the view already has, never ones it was not sent.
    QTest::newRow("first frame over the bound") << 3 << 0 << 5 << 0 << 3;
}

void tst_CurveChartBackend::inOrderFlushTrimsFromFront()
{
    QFETCH(int, maxPoints);
    QFETCH(int, stored);
    QFETCH(int, queued);
    CurveChartBackend model;
    model.setRefreshInterval(1);
    model.setMaxPoints(maxPoints);
    model.setSeriesModel(ids({"a"}));
    // The stored points need a frame of their own. Without it they would still be queued and would
    // merge with the second batch, and removeCount would be 0.
    if (stored > 0) {
        for (int i = 0; i < stored; ++i)
            model.appendPoint("a", i, i * 10);
        QVERIFY(!nextFrame(model).isEmpty());
    }
    // x continues from the stored points, so the flush stays on the in-order path and reset is
    // false.
    for (int i = stored; i < stored + queued; ++i)
        model.appendPoint("a", i, i * 10);
    const QVariantList updates = nextFrame(model);
    QCOMPARE(updates.size(), 1);
    const QVariantMap u = updates.at(0).toMap();
    QCOMPARE(u.value("reset").toBool(), false);
    QTEST(u.value("removeCount").toInt(), "removeCount");
    const QList<double> sent = xs(u.value("points").toList());
    QTEST(int(sent.size()), "sent");
    // Trimming takes the oldest points, so the newest x must always be in the frame.
    QCOMPARE(sent.last(), double(stored + queued - 1));
    const QVariantList kept = model.pointsForSeries("a");
    QCOMPARE(kept.size(), std::min(maxPoints, stored + queued));
    // x equals the running index, so the first kept x is the number of points dropped: 12 - 5 = 7
    // in the first row.
    QCOMPARE(xs(kept).first(), double(stored + queued - kept.size()));
}

void tst_CurveChartBackend::outOfOrderPointsAreMergedNotReplaced()
{
    CurveChartBackend model;
    model.setRefreshInterval(1);
    model.setSeriesModel(ids({"a"}));
    for (double x : {1.0, 2.0, 3.0})
        model.appendPoint("a", x, x);
    QVERIFY(!nextFrame(model).isEmpty());

    model.setDebugLogging(true);
    QTest::ignoreMessage(QtDebugMsg, "[CurveChartBackend] reset a after out-of-order input");
    // 2.5 lies before the last stored x of 3.0, so removing from the front and appending cannot
    // describe the change. The frame resends the whole sorted series with reset set and
    // removeCount 0.
    model.appendPoint("a", 2.5, 9.0);
    const QVariantMap u = nextFrame(model).at(0).toMap();
    QCOMPARE(u.value("reset").toBool(), true);
    QCOMPARE(u.value("removeCount").toInt(), 0);
    QCOMPARE(xs(u.value("points").toList()), (QList<double>{1.0, 2.0, 2.5, 3.0}));
    QCOMPARE(xs(model.pointsForSeries("a")), (QList<double>{1.0, 2.0, 2.5, 3.0}));
    // The latest value belongs to the largest x, not to the point appended last, so it stays 3.0
    // and not 9.0.
    QCOMPARE(model.latestValue("a"), 3.0);

    // A queued point at the last stored x takes the in-order path.
    model.setDebugLogging(false);
    model.appendPoint("a", 3.0, 4.0);
    const QVariantMap same = nextFrame(model).at(0).toMap();
    QCOMPARE(same.value("reset").toBool(), false);
    // With two points at the same x, the one appended later supplies the latest value.
    QCOMPARE(model.latestValue("a"), 4.0);
}

void tst_CurveChartBackend::mirrorFollowsModelThroughAnyStream_data()
{
    // The list of maps is built only where frameReady is connected: a view in
    // C++ alone gets the same frames.
    QTest::addColumn<bool>("mapsTaken");
    QTest::newRow("frameReady and the view's frame") << true;
    QTest::newRow("the view's frame alone") << false;
}

void tst_CurveChartBackend::mirrorFollowsModelThroughAnyStream()
{
    QFETCH(bool, mapsTaken);
    // Feeds arrive with their own clocks (poll samples, commands, feedback),
    // so late points are common: a view applying frames must stay exact.
    CurveChartBackend model;
    model.setRefreshInterval(1);
    model.setMaxPoints(50);
    model.setSeriesModel(ids({"cmd", "fb"}));
    Mirror mirror;
    TypedMirror typed;
    // The connection itself is what the row varies, so nothing else in this test may connect to
    // frameReady, a spy included.
    if (mapsTaken)
        connect(&model, &CurveChartBackend::frameReady, this, [&](const QVariantList& u) { mirror.apply(u); });
    // The frame has to be read inside the slot, because the model drops it once the signal has
    // been delivered.
    connect(&model, &CurveChartBackend::viewFrameReady, this, [&] { typed.apply(model.viewFrame()); });
    // Clearing the model sends no frame, so a view has to empty its own lines on this signal.
    connect(&model, &CurveChartBackend::cleared, this, [&] {
        mirror.lines.clear();
        typed.lines.clear();
    });

    // The fixed seed gives the same stream in every run, so a failure can be repeated.
    QRandomGenerator rng(1234);
    double t = 0.0;
    for (int round = 0; round < 60; ++round) {
        const int burst = int(rng.bounded(1, 30));
        for (int i = 0; i < burst; ++i) {
            t += 0.01;
            // About one sample in ten is moved back by up to 1.0, which is as much as 100 steps of
            // t. Late points can thus land behind points stored in earlier frames.
            const double late = rng.bounded(10) == 0 ? -rng.bounded(1.0) : 0.0;
            // Each sample goes to one of the two series, so their lengths and trim counts differ
            // from frame to frame.
            model.appendSample(t + late, {{rng.bounded(2) ? "cmd" : "fb", rng.bounded(100.0)}});
        }
        // Lowering the bound in mid-stream makes the model trim stored points and resend them,
        // which the mirrors must follow through the reset.
        if (round == 20)
            model.setMaxPoints(30);
        // The second point lies before the first, so the replacement also has to be put in order.
        if (round == 40)
            model.replaceSeries("fb", {QPointF(t, 1.0), QPointF(t - 1, 2.0)});
        QSignalSpy spy(&model, &CurveChartBackend::viewFrameReady);
        // The result is not checked on purpose of the comparison below: after the replace in round
        // 40 the queue has already been flushed, so no further frame may come, and the mirrors
        // must match all the same.
        spy.wait(2000);
        for (const QString& id : {QStringLiteral("cmd"), QStringLiteral("fb")}) {
            const QList<QPointF> points = toPoints(model.pointsForSeries(id));
            QCOMPARE(typed.lines.value(id), points);
            QVERIFY(typed.lines.value(id).size() <= model.maxPoints());
            if (mapsTaken)
                QCOMPARE(mirror.lines.value(id), points);
        }
        QVERIFY(model.viewFrame().isEmpty()); // kept only while handed over
    }
    // The 60 rounds alone would give about one frame each. The replace sends two, one for the
    // flushed queue and one for the new points, which takes the total past 60.
    QVERIFY(typed.frames > 60);
    // Both signals must announce the same frames when both are connected, and the map form must
    // stay silent when it is not.
    QCOMPARE(mirror.frames, mapsTaken ? typed.frames : 0);
}

void tst_CurveChartBackend::realtimeBaseAndLateTimestamps()
{
    CurveChartBackend model;
    model.setRefreshInterval(1);
    model.setSeriesModel(ids({"a"}));
    const qlonglong t0 = 1'700'000'000'000;
    // The first timestamp becomes the base and maps to x = 0. Later ones are the difference in
    // seconds, so 500 ms gives 0.5.
    QVERIFY(model.appendRealtimeSampleAt({{"a", 1.0}}, t0));
    QVERIFY(model.appendRealtimeSampleAt({{"a", 2.0}}, t0 + 500));
    QVERIFY(!nextFrame(model).isEmpty());
    QCOMPARE(xs(model.pointsForSeries("a")), (QList<double>{0.0, 0.5}));

    // 250 ms after the base is 0.25, which falls between the stored 0.0 and 0.5, so the frame is a
    // reset.
    QVERIFY(model.appendRealtimeSampleAt({{"a", 3.0}}, t0 + 250));
    const QVariantMap u = nextFrame(model).at(0).toMap();
    QVERIFY(u.value("reset").toBool());
    QCOMPARE(xs(model.pointsForSeries("a")), (QList<double>{0.0, 0.25, 0.5}));

    // A configuration change keeps the base; a clear unsets it.
    model.setSeriesModel(ids({"a", "b"}));
    model.appendRealtimeSampleAt({{"b", 1.0}}, t0 + 1000);
    QVERIFY(!nextFrame(model).isEmpty());
    // The change dropped the points but kept t0, so 1000 ms after it is still x = 1.0. With a new
    // base it would have been 0.0.
    QCOMPARE(xs(model.pointsForSeries("b")), (QList<double>{1.0}));
    model.clear();
    model.appendRealtimeSampleAt({{"b", 1.0}}, t0 + 2000);
    // The base is the first timestamp appended after the clear, not the smallest. A sample 250 ms
    // earlier therefore gets x = -0.25 and sorts in front.
    model.appendRealtimeSampleAt({{"b", 1.0}}, t0 + 1750);
    QVERIFY(!nextFrame(model).isEmpty());
    QCOMPARE(xs(model.pointsForSeries("b")), (QList<double>{-0.25, 0.0}));

    // The clock-driven form shares the base.
    model.clear();
    QVERIFY(model.appendRealtimeSample({{"a", 1.0}}));
    QVERIFY(model.appendRealtimeSampleAt({{"a", 1.0}}, QDateTime::currentMSecsSinceEpoch() + 60'000));
    QVERIFY(!nextFrame(model).isEmpty());
    const QList<double> x = xs(model.pointsForSeries("a"));
    QCOMPARE(x.first(), 0.0);
    // The second timestamp is 60 s after a later reading of the clock, so x is about 60 and the
    // margin allows for the time between the two readings.
    QVERIFY(x.last() > 59.0 && x.last() < 61.0);
}

void tst_CurveChartBackend::clearEmptiesAndUnsetsBase()
{
    CurveChartBackend model;
    QSignalSpy cleared(&model, &CurveChartBackend::cleared);
    QSignalSpy latest(&model, &CurveChartBackend::latestXChanged);
    model.clear(); // an empty model still announces it
    QCOMPARE(cleared.count(), 1);
    // latestX was already 0.0, so there is no change to signal.
    QCOMPARE(latest.count(), 0);

    model.setRefreshInterval(1);
    model.setSeriesModel(ids({"a"}));
    // Setting the configuration emitted cleared as well, so the spy is emptied to count the next
    // clear alone.
    cleared.clear();
    model.appendPoint("a", 4.0, 1.0);
    QVERIFY(!nextFrame(model).isEmpty());
    QCOMPARE(model.latestX(), 4.0);
    model.appendPoint("a", 5.0, 1.0);
    QSignalSpy frames(&model, &CurveChartBackend::frameReady);
    model.clear();
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(model.latestX(), 0.0);
    // NaN stands for a series without stored points, which keeps it distinct from a real value of
    // 0.
    QVERIFY(std::isnan(model.latestValue("a")));
    QTest::qWait(20);
    QCOMPARE(frames.count(), 0); // the queued point is gone
    // Clearing removes points, not the configured series.
    QCOMPARE(model.seriesModel().size(), 1);
}

void tst_CurveChartBackend::maxPointsChangeResendsEverySeries()
{
    CurveChartBackend model;
    model.setRefreshInterval(1);
    model.setSeriesModel(ids({"a", "b"}));
    for (int i = 0; i < 10; ++i)
        model.appendPoint("a", i, i);
    QVERIFY(!nextFrame(model).isEmpty());

    QSignalSpy frames(&model, &CurveChartBackend::frameReady);
    model.setMaxPoints(20); // raising re-sends without trimming
    // The frame is sent within setMaxPoints, without waiting for the timer, so the spy already
    // holds it here.
    QCOMPARE(frames.count(), 1);
    QVariantList updates = frames.takeFirst().at(0).toList();
    // "b" has no points but is sent too, as an empty reset.
    QCOMPARE(updates.size(), 2);
    QCOMPARE(updates.at(0).toMap().value("points").toList().size(), 10);
    QVERIFY(updates.at(1).toMap().value("reset").toBool());
    QVERIFY(updates.at(1).toMap().value("points").toList().isEmpty());

    model.setMaxPoints(4);
    updates = frames.takeFirst().at(0).toList();
    // Lowering the bound from 20 to 4 keeps the newest four of the ten points, x = 6 to 9.
    QCOMPARE(xs(updates.at(0).toMap().value("points").toList()), (QList<double>{6, 7, 8, 9}));
    QCOMPARE(model.latestValue("a"), 9.0);
}

void tst_CurveChartBackend::replaceSeriesReadsEveryPointForm()
{
    CurveChartBackend model;
    // The long interval keeps the refresh timer out of this test: the frames counted below come
    // from replaceSeries itself.
    model.setRefreshInterval(1000);
    model.setSeriesModel(ids({"a", "b"}));
    model.appendPoint("b", 7.0, 1.0); // queued: the replace flushes it first

    QSignalSpy frames(&model, &CurveChartBackend::frameReady);
    // A QPoint, a map with x and y, and a list are read as points. The list uses its first two
    // numbers and ignores the 99. The text and the map without y are skipped, so three of the five
    // entries remain.
    const QVariantList points{QVariant::fromValue(QPoint(2, 1)),
                              QVariantMap{{"x", 1}, {"y", 5}},
                              QVariantList{3, 4, 99},
                              QStringLiteral("nope"),
                              QVariantMap{{"x", 8}}};
    QVERIFY(model.replaceSeries("a", points));
    // The first frame delivers the queued point of "b", the second the new content of "a".
    QCOMPARE(frames.count(), 2);
    QCOMPARE(frames.at(0).at(0).toList().at(0).toMap().value("id").toString(), QString("b"));
    const QVariantMap u = frames.at(1).at(0).toList().at(0).toMap();
    QVERIFY(u.value("reset").toBool());
    // The points come out sorted by x although they were given as 2, 1, 3.
    QCOMPARE(toPoints(u.value("points").toList()), (QList<QPointF>{{1, 5}, {2, 1}, {3, 4}}));
    QCOMPARE(model.latestValue("a"), 4.0);
    // latestX spans all series: "a" ends at 3, but "b" has a point at 7.
    QCOMPARE(model.latestX(), 7.0);

    QTest::ignoreMessage(QtWarningMsg, "[CurveChartBackend] unknown series id: zz");
    QVERIFY(!model.replaceSeries("zz", points));
}

void tst_CurveChartBackend::latestValueAndLatestX()
{
    CurveChartBackend model;
    model.setRefreshInterval(1);
    model.setSeriesModel(ids({"a", "b"}));
    // An unknown id gives the same NaN as a series without points.
    QVERIFY(std::isnan(model.latestValue("nope")));
    model.appendPoint("a", -3.0, 1.5);
    model.appendPoint("b", -2.0, 2.5);
    QVERIFY(std::isnan(model.latestValue("a"))); // queued only
    QVERIFY(model.pointsForSeries("a").isEmpty());
    QSignalSpy latest(&model, &CurveChartBackend::latestXChanged);
    QVERIFY(!nextFrame(model).isEmpty());
    QCOMPARE(model.latestValue("a"), 1.5);
    // The initial 0.0 must not take part in the maximum, or negative x values would never show.
    QCOMPARE(model.latestX(), -2.0); // the largest last x, negative too
    // Two series got points, but latestX is settled once per frame, so it changes from 0.0 to -2.0
    // in one signal.
    QCOMPARE(latest.count(), 1);
}

void tst_CurveChartBackend::rangeInWindow_data()
{
    QTest::addColumn<double>("minX");
    QTest::addColumn<double>("maxX");
    QTest::addColumn<QVariantList>("select");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    // The limits come from different series: the minimum -5 from "b" at x = 5, the maximum 100
    // from "a" at x = 4.
    QTest::newRow("all") << 0.0 << 10.0 << QVariantList() << true << -5.0 << 100.0;
    QTest::newRow("bounds inclusive") << 2.0 << 3.0 << QVariantList() << true << 20.0 << 30.0;
    QTest::newRow("only b") << 0.0 << 10.0 << QVariantList{"b"} << true << -5.0 << -5.0;
    // The window lies between the points at x = 3 and x = 4. No value is interpolated, so the
    // result is not valid and both limits read as 0.
    QTest::newRow("empty window") << 3.5 << 3.9 << QVariantList() << false << 0.0 << 0.0;
    QTest::newRow("inverted") << 4.0 << 1.0 << QVariantList() << false << 0.0 << 0.0;
}

void tst_CurveChartBackend::rangeInWindow()
{
    CurveChartBackend model;
    model.setSeriesModel(ids({"a", "b"}));
    // replaceSeries stores the points at once, so the queries need no frame to arrive first.
    QVERIFY(model.replaceSeries("a", {QPointF(1, 10), QPointF(2, 20), QPointF(3, 30), QPointF(4, 100)}));
    QVERIFY(model.replaceSeries("b", {QPointF(5, -5)}));
    QFETCH(double, minX);
    QFETCH(double, maxX);
    QFETCH(QVariantList, select);
    // An empty select column stands for the call without a selection, so the rows cover both ways
    // of calling.
    const QVariantMap r = select.isEmpty() ? model.rangeInWindow(minX, maxX) : model.rangeInWindow(minX, maxX, select);
    QTEST(r.value("valid").toBool(), "valid");
    QTEST(r.value("min").toDouble(), "min");
    QTEST(r.value("max").toDouble(), "max");
}

void tst_CurveChartBackend::nearestPoints_data()
{
    QTest::addColumn<QVariantList>("points");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expectedX");
    // 1.5 is 0.5 away from both points, and the later one wins.
    QTest::newRow("tie takes the later") << QVariantList{QPointF(1, 0), QPointF(2, 0)} << 1.5 << 2.0;
    QTest::newRow("past the end") << QVariantList{QPointF(1, 0), QPointF(3, 0)} << 10.0 << 3.0;
    QTest::newRow("before the start") << QVariantList{QPointF(1, 0), QPointF(3, 0)} << -10.0 << 1.0;
    // 1.9 is 0.9 from the first point and 1.1 from the second, so the search must look back and
    // not just take the next point at or after x.
    QTest::newRow("closer before") << QVariantList{QPointF(1, 0), QPointF(3, 0)} << 1.9 << 1.0;
    QTest::newRow("exact") << QVariantList{QPointF(1, 0), QPointF(3, 0)} << 3.0 << 3.0;
}

void tst_CurveChartBackend::nearestPoints()
{
    CurveChartBackend model;
    model.setSeriesModel(ids({"a", "empty", "c"}));
    QFETCH(QVariantList, points);
    QFETCH(double, x);
    model.replaceSeries("a", points);
    model.replaceSeries("c", {QPointF(0, 7)});
    // Results follow the order of the configuration, with the empty series left out and not
    // reported as a placeholder.
    const QVariantList all = model.nearestPoints(x);
    QCOMPARE(all.size(), 2); // a series without points adds nothing
    QCOMPARE(all.at(0).toMap().value("id").toString(), QString("a"));
    QTEST(all.at(0).toMap().value("x").toDouble(), "expectedX");
    QCOMPARE(all.at(1).toMap().value("id").toString(), QString("c"));
    const QVariantList onlyC = model.nearestPoints(x, {"c"});
    QCOMPARE(onlyC.size(), 1);
    QCOMPARE(onlyC.at(0).toMap().value("y").toDouble(), 7.0);
}

// This main sets up a QCoreApplication, which supplies the event loop the refresh timer needs
// without requiring a display.
QTEST_GUILESS_MAIN(tst_CurveChartBackend)
#include "tst_CurveChartBackend.moc"
