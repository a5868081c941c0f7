// The universal firmware page over its own backend: it loads, its buttons stay
// off without an owner, and the stage markers and colours follow the stage.

#include "backends/ota/UniversalOtaBackend.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>
#include "support/QuickItems.h"

using namespace corvane::hmi;

namespace {

// component.create() returns a QObject, so this helper and the next cast the page to QQuickItem,
// the type the item search works on.
QList<QQuickItem*> named(QObject* root, const QString& name)
{
    return kbtest::itemsNamed(qobject_cast<QQuickItem*>(root), name);
}

QQuickItem* one(QObject* root, const QString& name)
{
    return kbtest::itemNamed(qobject_cast<QQuickItem*>(root), name);
}

} // namespace

class tst_UniversalOtaPage : public QObject
{
    Q_OBJECT

private slots:
    void stagesAndButtons();
};

void tst_UniversalOtaPage::stagesAndButtons()
{
    QQmlEngine engine;
    // The modules that the page imports are then also looked for in the compiled-in resources.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/KaldorBench/component/upgrade/UniversalOtaPage.qml")));
    std::unique_ptr<QObject> page(component.create());
    // create() returns null when the QML does not load, and the error string then gives the reason
    // in the test output.
    QVERIFY2(page, qPrintable(component.errorString()));
    // The test takes the backend from the page's own property, so the reports below act on the
    // object the page is bound to.
    auto* backend = page->property("backend").value<UniversalOtaBackend*>();
    QVERIFY(backend);

    // Without an owner only the log buttons work.
    QVERIFY(!one(page.get(), "queryVersionButton")->property("enabled").toBool());
    QVERIFY(!one(page.get(), "onlineUpdateButton")->property("enabled").toBool());
    QVERIFY(one(page.get(), "saveLogButton")->property("enabled").toBool());
    QVERIFY(!one(page.get(), "exitUpgradeButton")->property("visible").toBool());

    // The colours are read from the page and not written out here, so a new palette does not break
    // the test.
    const QColor accent = page->property("accentColor").value<QColor>();
    const QColor alt = page->property("panelAltColor").value<QColor>();
    const QColor error = page->property("errorColor").value<QColor>();
    backend->markUpdateStarted(QStringLiteral("/x.bin"));
    backend->handleOtaProgress(1, 10, 4); // transmit: stage 3
    const auto markers = named(page.get(), "stageMarker");
    QCOMPARE(markers.size(), 6);
    // At stage 3 the markers 0, 1 and 2 are lit, and 3 to 5 keep the background colour.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(markers[i]->property("color").value<QColor>(), i < 3 ? accent : alt);

    // A failure recolours all six markers, including those the update had not reached.
    backend->markUpdateFailed(QStringLiteral("boom"));
    for (QObject* m : markers)
        QCOMPARE(m->property("color").value<QColor>(), error);
    QCOMPARE(one(page.get(), "percentText")->property("color").value<QColor>(), error);

    // The log opens and closes under its button.
    auto* toggle = one(page.get(), "logToggleButton");
    QQuickItem* log = one(page.get(), "logPanel");
    QVERIFY(log);
    QVERIFY(!log->isVisible());
    QCOMPARE(toggle->property("text").toString(), QStringLiteral("查看日志"));
    // The signal is emitted directly, so the click needs neither a window nor a mouse event.
    QMetaObject::invokeMethod(toggle, "clicked");
    QVERIFY(log->isVisible());
    QCOMPARE(toggle->property("text").toString(), QStringLiteral("收起日志"));
    QMetaObject::invokeMethod(toggle, "clicked");
    QVERIFY(!log->isVisible());
    // The second click brings back both the hidden panel and the first caption, so the caption
    // follows the state.
    QCOMPARE(toggle->property("text").toString(), QStringLiteral("查看日志"));
}

QTEST_MAIN(tst_UniversalOtaPage)
#include "tst_universalotapage.moc"
