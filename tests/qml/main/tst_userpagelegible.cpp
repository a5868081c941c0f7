// The user main window is legible at its design size and at full HD, in
// Chinese and in English, for every product: with every area on and a
// connected hand, no text of the first page (both tactile tabs where the
// product has them), of the log, firmware and settings pages is elided while
// its parent has room, cut off or cut at a scrolling view's edge with nothing
// showing that it scrolls, spilling out, or drawn under another item; the
// readings drawn on the tactile pictures stand clear of each other and of the
// pictures' labels. The first page is also checked with a wider Latin face.
// With KB_SCREENSHOTS set, a picture of each case is left in the test's
// screenshots folder: of every view with "1", else of the views it lists
// (e.g. "scrolled,firmware").

#include "app/AppContext.h"
#include "backends/user/UserMainWindow.h"
#include "backends/user/WindowHarness.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <memory>
#include "support/NamedFaces.h"
#include "support/QuickItems.h"
#include "support/TextLegibility.h"

using namespace corvane::hmi;
namespace kal = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

struct Product {
    const char* name;
    kal::ProductType type;
    int index;
};

const Product kProducts[] = {
    {"M1", kal::ProductType::KaldorM1, usertest::kIndexKaldorM1},
    {"M2", kal::ProductType::KaldorM2, usertest::kIndexKaldorM2},
    {"M3", kal::ProductType::KaldorM3, usertest::kIndexKaldorM3},
    {"M4", kal::ProductType::KaldorM4, usertest::kIndexKaldorM4},
    {"M5", kal::ProductType::KaldorM5, usertest::kIndexKaldorM5},
    {"G3", kal::ProductType::GrapnelG3, usertest::kIndexGrapnelG3},
};

// A user window on a connected simulated hand, in the language and at the
// size of the case, with pictures of what it shows when KB_SCREENSHOTS is set.
class LegibilityCase {
public:
    LegibilityCase(kal::ProductType product, bool english)
        : english_(english)
    {
        sim::reset();
        if (english_) {
            loaded_ = translator_.load(QStringLiteral(":/i18n/app_en_US.qm"));
            QCoreApplication::installTranslator(&translator_);
        }
        harness_ = std::make_unique<usertest::WindowHarness>(product);
    }
    ~LegibilityCase()
    {
        harness_.reset();
        if (english_)
            QCoreApplication::removeTranslator(&translator_);
    }

    // Shows the page at `size` with the hand connected and polled.
    bool open(int productIndex, const QSize& size)
    {
        if (english_ && !loaded_)
            return false;
        page_ = usertest::showPage(*harness_->window);
        if (!page_)
            return false;
        harness_->window->findChild<QQmlApplicationEngine*>()->retranslate();
        if (!harness_->openPolling(productIndex, 100))
            return false;
        page_->resize(size);
        const qreal scale = std::min(size.width() / 1200.0, size.height() / 800.0);
        return QTest::qWaitFor([&] { return kbtest::itemNamed(root(), "navBar")->width() == std::round(80 * scale); });
    }

    UserMainWindow& window() const { return *harness_->window; }
    QQuickWindow* page() const { return page_; }
    QQuickItem* root() const { return page_->contentItem(); }

    // The problems on screen now; `view` names the picture. The tactile
    // pictures have first been drawn at the size they now have.
    QStringList check(const QString& view) const
    {
        const bool settled = QTest::qWaitFor([&] { return picturesDrawnAtTheirSize(page_->contentItem()); }, 5000);
        const QString pictures = qEnvironmentVariable("KB_SCREENSHOTS");
        if (pictures == QLatin1String("1") || pictures.split(QLatin1Char(',')).contains(view)) {
            const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
            QDir().mkpath(dir);
            const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
            page_->grabWindow().save(dir + QStringLiteral("/legible_%1_%2.png").arg(tag, view));
        }
        QStringList problems = kbtest::illegibleTexts(page_);
        if (!settled)
            problems << QStringLiteral("a tactile picture never took the size it needs");
        for (QString& problem : problems)
            problem.prepend(view + QStringLiteral(": "));
        return problems;
    }

private:
    static bool picturesDrawnAtTheirSize(QQuickItem* item)
    {
        if (!item || !item->isVisible())
            return true;
        if (item->inherits("QQuickCanvasItem") && item->property("drawnSize").isValid()) {
            if (item->property("drawnSize").toSizeF() != item->size())
                return false;
            // The picture has the size it asked for at that paint.
            const QQuickItem* picture = item->parentItem();
            if (picture && (picture->property("minimumLegibleWidth").toReal() > picture->width() + 1
                            || picture->property("minimumLegibleHeight").toReal() > picture->height() + 1))
                return false;
        }
        const QList<QQuickItem*> children = item->childItems();
        return std::all_of(children.begin(), children.end(), picturesDrawnAtTheirSize);
    }

    bool english_;
    bool loaded_ = false;
    QTranslator translator_;
    std::unique_ptr<usertest::WindowHarness> harness_;
    QQuickWindow* page_ = nullptr;
};

void report(const QStringList& problems)
{
    for (const QString& problem : problems)
        qInfo().noquote() << "[legibility]" << problem;
}

} // namespace

class tst_UserPageLegible : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstPageIsLegible_data();
    void firstPageIsLegible();
    void otherPagesAreLegible_data();
    void otherPagesAreLegible();
};

void tst_UserPageLegible::initTestCase()
{
    AppContext::overrideMeshRoot(QStringLiteral(KB_MESH_DIR));
    UserMainWindow::setTimingsForTesting(usertest::fastTimings());
}

void tst_UserPageLegible::cleanupTestCase()
{
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
}

void tst_UserPageLegible::firstPageIsLegible_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("productIndex");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("faces");

    for (const bool toolFaces : {true, false}) {
        const QStringList faces = toolFaces ? kbtest::toolFaces() : kbtest::wideLatinFaces();
        const QByteArray fonts = toolFaces ? "" : " wide";
        for (const Product& p : kProducts) {
            // The wider face matters where the English texts are longest.
            if (!toolFaces && p.type != kal::ProductType::KaldorM1 && p.type != kal::ProductType::KaldorM2)
                continue;
            for (const bool english : {false, true}) {
                for (const QSize& size : {QSize(1200, 800), QSize(1920, 1080)}) {
                    QTest::newRow(QByteArray(p.name) + " " + (english ? "en " : "zh ") + QByteArray::number(size.width())
                                  + "x" + QByteArray::number(size.height()) + fonts)
                        << int(p.type) << p.index << english << size << faces;
                }
            }
        }
    }
}

void tst_UserPageLegible::firstPageIsLegible()
{
    QFETCH(int, product);
    QFETCH(int, productIndex);
    QFETCH(bool, english);
    QFETCH(QSize, size);
    QFETCH(QStringList, faces);
    const kbtest::NamedFaces face(faces);
    if (!face.available())
        QSKIP(qPrintable(face.missing()));

    LegibilityCase c(static_cast<kal::ProductType>(product), english);
    QVERIFY(c.open(productIndex, size));
    QQuickWindow* page = c.page();
    QQuickItem* root = c.root();
    // Every area of the first page is on, the tactile views showing data.
    for (const char* flag : {"curveColumnVisible", "controlHubVisible", "actionConfigVisible", "handModelVisible"})
        QVERIFY(page->property(flag).toBool());
    if (c.window().pressure3DInControlCapable())
        QTRY_VERIFY_WITH_TIMEOUT(kbtest::shown(kbtest::itemNamed(root, "tactile3DArea")), 5000);
    else if (c.window().pressureRawTactileCapable())
        QTRY_VERIFY_WITH_TIMEOUT(kbtest::shown(kbtest::itemNamed(root, "tactilePreviewPanel")), 5000);
    QTest::qWait(400); // a few polls: the live values at their widths

    // The texts of fixed design widths that a longer translation outgrows stand whole.
    for (const char* name : {"debounceLabel", "captureTitle", "modelTitleText", "modelStatusText"}) {
        QQuickItem* text = kbtest::itemNamed(root, name);
        QVERIFY2(text && kbtest::shown(text), name);
        QVERIFY2(!text->property("truncated").toBool(), name);
    }
    // The joint table's row names tell the rows apart ("Joint10" and
    // "Joint11" must not both read "Joint...").
    const QList<QQuickItem*> rowNames = kbtest::itemsNamed(kbtest::itemNamed(root, "jointStateTable"), "rowHeaderText");
    QVERIFY(!rowNames.isEmpty());
    for (QQuickItem* text : rowNames)
        QVERIFY2(!text->property("truncated").toBool(), qPrintable(text->property("text").toString()));

    QStringList problems = c.check(QStringLiteral("main"));

    // A window too narrow for every column scrolls the row: the far end reads as well.
    QQuickItem* flick = kbtest::itemNamed(root, "mainPageFlick");
    QVERIFY(flick);
    const qreal overflow = flick->property("contentWidth").toReal() - flick->width();
    QCOMPARE(overflow > 0.5, size == QSize(1200, 800));
    QQuickItem* preview = kbtest::itemNamed(root, "previewColumn");
    const auto scrollToPreview = [&] {
        if (overflow <= 0.5)
            return true;
        flick->setProperty("contentX", overflow);
        return QTest::qWaitFor([&] {
            return std::abs(preview->mapToScene(QPointF(preview->width(), 0)).x()
                            - flick->mapToScene(QPointF(flick->width(), 0)).x()) < 0.5;
        });
    };
    if (overflow > 0.5) {
        QVERIFY(scrollToPreview());
        QTest::qWait(200);
        problems += c.check(QStringLiteral("scrolled"));
    }
    // The action panel's other tabs: the configured actions, the sequence.
    QQuickItem* actions = kbtest::itemNamed(root, "actionConfigPanel");
    QVERIFY(actions);
    for (const int tab : {1, 2}) {
        actions->setProperty("currentTab", tab);
        QTRY_VERIFY(kbtest::shown(kbtest::itemNamed(actions, tab == 1 ? "actionStrip" : "seqToolbarFlick")));
        QTest::qWait(100);
        problems += c.check(QStringLiteral("actions%1").arg(tab));
    }
    actions->setProperty("currentTab", 0);
    // The downsampled readings, where the product has them beside the raw ones.
    if (c.window().pressureDownsampledTactileCapable()) {
        c.window().setPreviewPressureTabIndex(1);
        QTRY_VERIFY(kbtest::shown(kbtest::itemNamed(root, "previewDownsampledCanvas")));
        QTest::qWait(400);
        problems += c.check(QStringLiteral("downsampled"));
    }
    report(problems);
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 texts:\n").arg(problems.size()) + problems.join('\n')));
}

void tst_UserPageLegible::otherPagesAreLegible_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("productIndex");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QSize>("size");
    for (const Product& p : kProducts) {
        for (const bool english : {false, true}) {
            for (const QSize& size : {QSize(1200, 800), QSize(1920, 1080)}) {
                QTest::newRow(QByteArray(p.name) + " " + (english ? "en " : "zh ") + QByteArray::number(size.width())
                              + "x" + QByteArray::number(size.height()))
                    << int(p.type) << p.index << english << size;
            }
        }
    }
}

void tst_UserPageLegible::otherPagesAreLegible()
{
    QFETCH(int, product);
    QFETCH(int, productIndex);
    QFETCH(bool, english);
    QFETCH(QSize, size);
    const kbtest::NamedFaces face(kbtest::toolFaces());
    if (!face.available())
        QSKIP(qPrintable(face.missing()));

    LegibilityCase c(static_cast<kal::ProductType>(product), english);
    QVERIFY(c.open(productIndex, size));
    QStringList problems;
    const struct {
        int index;
        const char* view;
        const char* item;
    } pages[] = {{2, "log", "logPage"}, {3, "firmware", "otaPage"}, {4, "settings", "settingsPage"}};
    for (const auto& p : pages) {
        c.window().setCurrentPageIndex(p.index);
        QTRY_VERIFY(kbtest::shown(kbtest::itemNamed(c.root(), p.item)));
        QTest::qWait(200);
        problems += c.check(QString::fromLatin1(p.view));
    }
    // The settings of a serial link, while none is open: the port box.
    ConnectionBackend* connection = c.window().connectionBackend();
    emit connection->sliderConnectionChangedByUser(false);
    QTRY_VERIFY(!connection->connected());
    if (usertest::selectLink(*connection, QStringLiteral("USB"))) {
        const auto portBoxShown = [&] {
            const QList<QQuickItem*> boxes = kbtest::itemsNamed(c.root(), QStringLiteral("usbPortCombo"));
            return std::any_of(boxes.begin(), boxes.end(), [](QQuickItem* b) { return kbtest::shown(b); });
        };
        QTRY_VERIFY(portBoxShown());
        QTest::qWait(200);
        problems += c.check(QStringLiteral("serial"));
    }
    report(problems);
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 texts:\n").arg(problems.size()) + problems.join('\n')));
}

QTEST_MAIN(tst_UserPageLegible)
#include "tst_userpagelegible.moc"
