// The user main window's first page is legible at its design size and at
// full HD for every product, in the language this program is built for
// (KB_LEGIBLE_ENGLISH, the Chinese and the English program running side by
// side): with every area on and a connected hand, no text of the first page
// (both tactile tabs where the product has them) is elided while its parent
// has room, cut off or cut at a scrolling view's edge with nothing showing
// that it scrolls, spilling out, or drawn under another item; the readings
// drawn on the tactile pictures stand clear of each other and of the
// pictures' labels. The page is also checked with a wider Latin face. The
// other pages are tst_userpagelegible_pages.
#include "UserPageLegibility.h"

#include "support/TextFittingRows.h"

using namespace legibility;

namespace {

constexpr bool kEnglish = KB_LEGIBLE_ENGLISH;

} // namespace

class tst_UserPageLegible : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpCases(); }
    void cleanupTestCase() { tearDownCases(); }
    void firstPageIsLegible_data();
    void firstPageIsLegible();
};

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
            for (const QSize& size : {QSize(1200, 800), QSize(1920, 1080)})
                QTest::newRow(caseName(p, kEnglish, size) + fonts) << int(p.type) << p.index << kEnglish << size << faces;
        }
    }
}

void tst_UserPageLegible::firstPageIsLegible()
{
    QFETCH(int, product);
    QFETCH(int, productIndex);
    // The case installs the language itself.
    const kbtest::TextFittingRow row(kbtest::TextFittingRow::Translation::ByTheCase);
    if (!row.facesInstalled())
        QSKIP(qPrintable(row.missingFaces()));
    const QSize size = row.size();

    LegibilityCase c(static_cast<kal::ProductType>(product), row.english());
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

QTEST_MAIN(tst_UserPageLegible)
#include "tst_userpagelegible.moc"
