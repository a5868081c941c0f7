// The multi-device aging page with its panels connected and running, at the
// engineering window's design size and at full screen, in Chinese and in
// English: no text or control of a panel is cut, covered, or reaches past the
// panel's edges into its neighbour. With KB_SCREENSHOTS set, a picture of
// each case is left in the test's screenshots folder.
#include "AgingActions.h"
#include "support/TextFittingRows.h"
#include "support/TextLegibility.h"

#include "backends/aging/MultiAgingBackend.h"
#include "backends/control/ActionConfigService.h"

#include "kaldor/SimControl.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace sim = corvane::kaldor::sim;
using corvane::hmi::ActionConfigService;
using corvane::hmi::MultiAgingBackend;

namespace {

// Sets the number of panels asked of the backend and bounds each loop over them, so the names
// looked up run from devicePanel0 to devicePanel3.
constexpr int kDevices = 4;

// Depth-first search over the visual children, starting with the root itself; the first match wins
// and null means none was found. Each panel repeats the same control names, so a control must be
// searched from its own panel: from the window's content item, "startButton" would give the first
// panel's button every time.
QQuickItem* itemNamed(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    return nullptr;
}

// opacity() holds an item's own value, not the product with its parents', so a control inside a
// faded-out parent is found only by climbing to the top. A null item gives true.
bool shown(const QQuickItem* item)
{
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0.01)
            return false;
    return true;
}

// Texts and controls of a panel whose box lies past the panel's left or
// right edge: the panel does not clip, so they are drawn over the next one
// or off the page.
void collectOutside(QQuickItem* item, const QRectF& panel, const QString& panelName, QStringList& out)
{
    // A hidden item ends the walk for its whole subtree, since its children cannot be on screen
    // either.
    if (!item || !item->isVisible())
        return;
    // The types are matched by class name, which needs no private Qt Quick headers. Blank texts
    // and controls without width draw nothing that could be cut.
    const bool text = item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty();
    const bool control = item->inherits("QQuickControl") && item->width() > 0;
    if ((text || control) && shown(item)) {
        const QRectF box = text ? item->mapRectToScene(kbtest::legibility::paintedRect(item))
                                : item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // Both boxes are in scene coordinates, with one pixel of slack for rounding: for a panel
        // spanning 400..800, a right edge at 800.8 passes and one at 801.5 is reported. Only the
        // horizontal edges are compared.
        if (box.left() < panel.left() - 1 || box.right() > panel.right() + 1)
            out << QStringLiteral("past the edge of %1: %2 \"%3\" spans x %4..%5, the panel %6..%7")
                       .arg(panelName, item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                                     : item->objectName(),
                            item->property("text").toString().left(30))
                       .arg(box.left(), 0, 'f', 0)
                       .arg(box.right(), 0, 'f', 0)
                       .arg(panel.left(), 0, 'f', 0)
                       .arg(panel.right(), 0, 'f', 0);
    }
    // A text wider than its own box runs into the rounded ends of its
    // button or box; one that reaches under its combo's arrow is hidden there.
    if (text && shown(item)) {
        // The room for the letters is the width less both side paddings. A text 80 wide with
        // paddings of 8 has 64 px: a content width of 64.4 passes, 64.6 is reported.
        const qreal box = item->width() - item->property("leftPadding").toReal() - item->property("rightPadding").toReal();
        const qreal need = item->property("contentWidth").toReal();
        if (need > box + 0.5)
            out << QStringLiteral("wider than its box in %1: \"%2\" needs %3 px, has %4")
                       .arg(panelName, item->property("text").toString().left(30))
                       .arg(need, 0, 'f', 1)
                       .arg(box, 0, 'f', 1);
    }
    if (control && shown(item)) {
        // A control without these properties gives null pointers here and is left out of the arrow
        // check.
        auto* indicator = item->property("indicator").value<QQuickItem*>();
        auto* content = item->property("contentItem").value<QQuickItem*>();
        if (indicator && content && shown(indicator) && content->inherits("QQuickText")) {
            const QRectF letters = content->mapRectToScene(kbtest::legibility::paintedRect(content));
            const QRectF arrow = indicator->mapRectToScene(QRectF(0, 0, indicator->width(), indicator->height()));
            // Both halves are needed for an overlap. A label that stands wholly to the right of
            // its indicator, say letters at 30..90 beside a mark at 0..20, passes because 30 is
            // not less than 20.
            if (letters.right() > arrow.left() + 0.5 && letters.left() < arrow.right())
                out << QStringLiteral("under its arrow in %1: %2 \"%3\" ends at x %4, the arrow starts at %5")
                           .arg(panelName, item->objectName(), content->property("text").toString().left(30))
                           .arg(letters.right(), 0, 'f', 0)
                           .arg(arrow.left(), 0, 'f', 0);
        }
    }
    // The panel's rectangle is handed down unchanged, so deeply nested items are still measured
    // against the panel and not against their direct parent.
    for (QQuickItem* child : item->childItems())
        collectOutside(child, panel, panelName, out);
}

} // namespace

// The action store is filled once for the whole run, while panelsFit builds and tears down its own
// backend, engine and window for each data row. Rows therefore share the store and its folder, but
// no page state.
class TstMultiAgingTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void panelsFit_data();
    void panelsFit();

private:
    QTemporaryDir dir_;
    QObject storeOwner_;
};

void TstMultiAgingTexts::initTestCase()
{
    // Must come before anything asks for a standard location, so that the test works in Qt's test
    // folders and not in the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir_.isValid());
    ActionConfigService::ensureInstance(&storeOwner_);
    const QString path = dir_.filePath(QStringLiteral("actions.json"));
    QVERIFY(kbtest::writeAgingActions(path));
    ActionConfigService::instance()->loadFromFile(path);
}

void TstMultiAgingTexts::panelsFit_data()
{
    kbtest::languageSizeFaceRows(QSize(1600, 900));
}

void TstMultiAgingTexts::panelsFit()
{
    const kbtest::TextFittingRow row;
    // Missing fonts skip the row, while a missing language fails it.
    if (!row.facesInstalled())
        QSKIP(qPrintable(row.missingFaces()));
    QVERIFY(row.languageInstalled());
    sim::reset();
    // Declared outside the inner block so that it outlives the page and the engine, which may
    // still refer to it while they are destroyed.
    auto backend = std::make_unique<MultiAgingBackend>(nullptr);
    // Faults are gathered and judged at the end, so one run lists every misfit of the row instead
    // of stopping at the first.
    QStringList faults;
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport KaldorBench\nWindow { visible: true; color: Theme.panelBorder\n"
                          "  MultiAgingPage { objectName: \"page\"; anchors.fill: parent } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        // A QML error makes create() return null, the cast keeps it null, and the component's own
        // messages are printed here.
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(kbtest::showAt(window, row.size()));
        backend->setDeviceCount(kDevices);
        const QStringList names = backend->actionNames();
        // Every panel connected to a hand of its own, in the mode with the
        // most controls, recording, and running.
        for (int i = 0; i < kDevices; ++i) {
            QQuickItem* panel = nullptr;
            // The panels need not exist as soon as the device count is set, so the search is
            // repeated while events are processed; the assignment inside the condition keeps the
            // panel once it is found.
            QTRY_VERIFY((panel = itemNamed(window->contentItem(), QStringLiteral("devicePanel%1").arg(i))));
            const auto set = [panel](const char* name, const char* property, const QVariant& value) {
                QQuickItem* item = itemNamed(panel, QString::fromLatin1(name));
                QVERIFY2(item, name);
                item->setProperty(property, value);
            };
            set("devCanIndex", "currentIndex", i);
            set("devAction0", "currentIndex", names.indexOf(QStringLiteral("A")));
            set("devAction1", "currentIndex", names.indexOf(QStringLiteral("B")));
            set("devInfinite", "checked", true);
            set("devMixCtrlMode", "currentIndex", 2);
            set("devCsvLogBox", "checked", true);
            // Emits the button's signal directly, so its handlers run wherever the button lies and
            // whatever covers it.
            QVERIFY(QMetaObject::invokeMethod(itemNamed(panel, QStringLiteral("connectButton")), "clicked"));
        }
        // All connections are awaited before the first start, as the start buttons act on
        // connected devices.
        for (int i = 0; i < kDevices; ++i)
            QTRY_VERIFY(backend->isDeviceConnected(i));
        for (int i = 0; i < kDevices; ++i) {
            QQuickItem* panel = itemNamed(window->contentItem(), QStringLiteral("devicePanel%1").arg(i));
            QVERIFY(QMetaObject::invokeMethod(itemNamed(panel, QStringLiteral("startButton")), "clicked"));
        }
        for (int i = 0; i < kDevices; ++i)
            QTRY_VERIFY(backend->isAgingRunning(i) && backend->agingCount(i) > 0);
        // Readings in every tile, so the blocks show their widest numbers.
        QVariantMap tactile;
        for (const char* key : {"thumb", "index", "middle", "ring", "little", "palm", "dorsum"})
            tactile.insert(QString::fromLatin1(key), QVariantList{4095});
        // Emitting the backend's signal hands the page these readings without depending on what
        // the simulated hands send.
        for (int i = 0; i < kDevices; ++i)
            emit backend->tactileDataUpdated(i, tactile);
        // Passes at once when there is no such label; otherwise it waits until the label and all
        // its parents are visible.
        QTRY_VERIFY(!itemNamed(window->contentItem(), QStringLiteral("serialLabel"))
                     || shown(itemNamed(window->contentItem(), QStringLiteral("serialLabel"))));

        // Grabbing renders the scene, so every layout has been polished first.
        window->grabWindow();
        const QStringList found = kbtest::illegibleTexts(window);
        for (const QString& f : found)
            faults << f;
        for (int i = 0; i < kDevices; ++i) {
            const QString name = QStringLiteral("devicePanel%1").arg(i);
            QQuickItem* panel = itemNamed(window->contentItem(), name);
            // A panel that is not on screen has nothing to measure.
            if (!shown(panel))
                continue;
            collectOutside(panel, panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height())), name,
                           faults);
        }
        if (!qEnvironmentVariableIsEmpty("KB_SCREENSHOTS")) {
            const QString shots = QDir::currentPath() + QStringLiteral("/screenshots/");
            QDir().mkpath(shots);
            // Makes the row's tag usable as a file name: "a b, c" becomes "a_b_c_aging.png". The
            // picture is saved before the verdict, so failing rows leave one too.
            const QString file = QString(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))
                                     .remove(QLatin1Char(',')) + QStringLiteral("_aging.png");
            QVERIFY(window->grabWindow().save(QDir(shots).filePath(file)));
        }
        // The runs end while the page still exists; then the page goes, the engine follows at the
        // closing brace, and the backend goes last.
        backend->stopAll();
        root.reset();
    }
    backend.reset();
    for (const QString& f : std::as_const(faults))
        qWarning().noquote() << "[tst_multiagingtexts]" << f;
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts or controls do not fit").arg(faults.size())));
}

QTEST_MAIN(TstMultiAgingTexts)
#include "tst_multiagingtexts.moc"
