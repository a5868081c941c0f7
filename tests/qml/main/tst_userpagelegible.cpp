// The user main page is legible at its design size and at full HD, in Chinese
// and in English, with the tool's own fonts and with a wider Latin face: with
// every area on and a connected hand, no text of the first page is elided
// while its parent has room, cut off, spilling out, or drawn under another
// item. With KB_SCREENSHOTS set, a picture of each case is left in the test's
// screenshots folder.

#include "app/AppContext.h"
#include "backends/user/UserMainWindow.h"
#include "backends/user/WindowHarness.h"
#include "kaldor/SimControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTranslator>

#include <cmath>
#include "support/NamedFaces.h"
#include "support/QuickItems.h"
#include "support/TextLegibility.h"

using namespace corvane::hmi;
namespace kal = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

class tst_UserPageLegible : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstPageIsLegible_data();
    void firstPageIsLegible();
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

    const QSize design(1200, 800);
    const QSize fullHd(1920, 1080);
    for (const bool toolFaces : {true, false}) {
        const QStringList faces = toolFaces ? kbtest::toolFaces() : kbtest::wideLatinFaces();
        const QByteArray fonts = toolFaces ? "" : " wide";
        for (const bool english : {false, true}) {
            const char* lang = english ? "en" : "zh";
            for (const QSize& size : {design, fullHd}) {
                const QByteArray tail = QByteArray(lang) + " " + QByteArray::number(size.width()) + "x"
                                        + QByteArray::number(size.height()) + fonts;
                QTest::newRow("M1 " + tail) << int(kal::ProductType::KaldorM1) << usertest::kIndexKaldorM1
                                            << english << size << faces;
                QTest::newRow("M2 " + tail) << int(kal::ProductType::KaldorM2) << usertest::kIndexKaldorM2
                                            << english << size << faces;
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

    sim::reset();
    QTranslator translator;
    if (english) {
        QVERIFY(translator.load(QStringLiteral(":/i18n/app_en_US.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    usertest::WindowHarness h(static_cast<kal::ProductType>(product));
    QQuickWindow* page = usertest::showPage(*h.window);
    QVERIFY(page);
    h.window->findChild<QQmlApplicationEngine*>()->retranslate();
    QVERIFY(h.openPolling(productIndex, 100));
    page->resize(size);
    const qreal scale = std::min(size.width() / 1200.0, size.height() / 800.0);
    QQuickItem* root = page->contentItem();
    QTRY_COMPARE(kbtest::itemNamed(root, "navBar")->width(), std::round(80 * scale));
    // Every area of the first page is on, the tactile views showing data.
    for (const char* flag : {"curveColumnVisible", "controlHubVisible", "actionConfigVisible", "handModelVisible"})
        QVERIFY(page->property(flag).toBool());
    const char* tactileArea = product == int(kal::ProductType::KaldorM2) ? "tactile3DArea" : "tactilePreviewPanel";
    QTRY_VERIFY_WITH_TIMEOUT(kbtest::shown(kbtest::itemNamed(root, tactileArea)), 5000);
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

    // Pictures for a person to look at.
    const bool pictures = !qEnvironmentVariableIsEmpty("KB_SCREENSHOTS");
    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    if (pictures) {
        QDir().mkpath(dir);
        page->grabWindow().save(dir + QStringLiteral("/legible_%1.png").arg(tag));
    }
    QStringList problems = kbtest::illegibleTexts(page);

    // A window too narrow for every column scrolls the row: the far end reads as well.
    QQuickItem* flick = kbtest::itemNamed(root, "mainPageFlick");
    QVERIFY(flick);
    const qreal overflow = flick->property("contentWidth").toReal() - flick->width();
    QCOMPARE(overflow > 0.5, size == QSize(1200, 800));
    if (overflow > 0.5) {
        flick->setProperty("contentX", overflow);
        QTRY_COMPARE(kbtest::itemNamed(root, "previewColumn")->mapToScene(QPointF(0, 0)).x()
                         + kbtest::itemNamed(root, "previewColumn")->width(),
                     flick->mapToScene(QPointF(flick->width(), 0)).x());
        QTest::qWait(200);
        if (pictures)
            page->grabWindow().save(dir + QStringLiteral("/legible_%1_scrolled.png").arg(tag));
        problems += kbtest::illegibleTexts(page);
    }
    if (english)
        QCoreApplication::removeTranslator(&translator);
    for (const QString& problem : problems)
        qInfo().noquote() << "[legibility]" << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 texts:\n").arg(problems.size()) + problems.join('\n')));
}

QTEST_MAIN(tst_UserPageLegible)
#include "tst_userpagelegible.moc"
