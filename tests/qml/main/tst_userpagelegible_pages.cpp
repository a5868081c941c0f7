// The user main window's log, firmware and settings pages, and the settings
// of a serial link, are legible at the design size and at full HD, in
// Chinese and in English, for every product, on a connected hand: no text
// is elided while its parent has room, cut off or cut at a scrolling view's
// edge with nothing showing that it scrolls, spilling out, or drawn under
// another item. The first page is tst_userpagelegible_zh and _en.
#include "UserPageLegibility.h"

#include "connection/ConnectionBackend.h"
#include "support/NamedFaces.h"

using namespace legibility;

class tst_UserPagesLegible : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpCases(); }
    void cleanupTestCase() { tearDownCases(); }
    void otherPagesAreLegible_data();
    void otherPagesAreLegible();
};

void tst_UserPagesLegible::otherPagesAreLegible_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("productIndex");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QSize>("size");
    for (const Product& p : kProducts) {
        for (const bool english : {false, true}) {
            for (const QSize& size : {QSize(1200, 800), QSize(1920, 1080)})
                QTest::newRow(caseName(p, english, size)) << int(p.type) << p.index << english << size;
        }
    }
}

void tst_UserPagesLegible::otherPagesAreLegible()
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

QTEST_MAIN(tst_UserPagesLegible)
#include "tst_userpagelegible_pages.moc"
