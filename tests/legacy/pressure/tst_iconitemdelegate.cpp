// Icon item delegate: rows painted into a QImage for each state, with and
// without an icon, and the row height.
#include "legacy/pressure/IconItemDelegate.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The height of 30 is also the row height rowHeight() expects, and the icon positions checked in
// icon() are worked out from it.
const QRect kRow(0, 0, 240, 30);
const QColor kTextColour(255, 150, 150); // reads on the plain dark band

// Paints one row off screen with a fresh delegate, so no state carries over between calls. Callers
// pass only the state under test, since State_Enabled is always added.
QImage paintRow(const QModelIndex& index, QStyle::State state, const QColor& textColour = kTextColour)
{
    IconItemDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = kRow;
    option.state = QStyle::State_Enabled | state;
    option.palette.setColor(QPalette::Text, textColour);
    QFont font;
    // A size in pixels keeps the text independent of the screen's DPI; a point size would not.
    font.setPixelSize(18);
    option.font = font;
    QImage image(kRow.size(), QImage::Format_ARGB32);
    // A pixel the delegate leaves unpainted stays black, which matches none of the expected band
    // colours.
    image.fill(Qt::black);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    // The painter must let go of the image before the image is handed back.
    painter.end();
    return image;
}

// Leftmost column holding a pixel of `colour` (give or take antialiasing), or -1.
int firstColumnWith(const QImage& image, const QColor& colour, int tolerance = 60)
{
    // Columns form the outer loop, so the first hit is the leftmost one, whatever its height in
    // the row.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // The differences of the three channels are summed. The plain band (50, 50, 50)
            // against kTextColour gives 205 + 100 + 100 = 405, far above 60, so only pixels close
            // to the text colour count.
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue())
                < tolerance)
                return x;
        }
    return -1;
}
} // namespace

class TestIconItemDelegate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The tests address these rows by number, so their order matters: 0 has no icon data, 1 a
        // real file, 2 a path that does not load, 3 an empty string.
        model_.appendRow(new QStandardItem("Wave"));
        auto* withIcon = new QStandardItem("Wave");
        QVERIFY(iconDir_.isValid());
        iconPath_ = iconDir_.filePath("icon.png");
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(QColor(0, 200, 0));
        // The icon goes to disk because the delegate is given a path under Qt::UserRole, not a
        // picture.
        QVERIFY(icon.save(iconPath_));
        withIcon->setData(iconPath_, Qt::UserRole);
        model_.appendRow(withIcon);
        auto* badIcon = new QStandardItem("Wave");
        badIcon->setData(QString(":/no/such/icon.png"), Qt::UserRole);
        model_.appendRow(badIcon);
        auto* emptyIcon = new QStandardItem("Wave");
        emptyIcon->setData(QString(), Qt::UserRole);
        model_.appendRow(emptyIcon);
    }
    // The band follows the row's state; the text takes the palette's colour
    // where that reads on the band, else a grey that does.
    void backgrounds_data()
    {
        // The state flags travel as an int and are turned back with QStyle::State() in
        // backgrounds().
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("palette");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        const QColor light(224, 224, 224);
        const QColor dark(26, 26, 26);
        const QColor black(Qt::black);
        const QColor white(Qt::white);
        const QColor pale(255, 200, 120);
        const QColor plain(50, 50, 50);
        const QColor hover(236, 245, 255);
        const QColor selected(64, 158, 255);
        const int none = int(QStyle::State_None);
        const int over = int(QStyle::State_MouseOver);
        const int chosen = int(QStyle::State_Selected);
        // Black would not read on the dark band, so the light grey is expected; on the pale hover
        // band the same black is kept.
        QTest::newRow("plain, default black text") << none << black << plain << light;
        QTest::newRow("plain, light text kept") << none << pale << plain << pale;
        QTest::newRow("hover, default black text") << over << black << hover << black;
        QTest::newRow("hover, dark theme's white text") << over << white << hover << dark;
        QTest::newRow("selected") << chosen << black << selected << white;
        // With both flags set the selected band wins over the hover band.
        QTest::newRow("selected and hover") << (chosen | over) << black << selected << white;
    }
    void backgrounds()
    {
        QFETCH(int, state);
        QFETCH(QColor, palette);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        const QImage row = paintRow(model_.index(0, 0), QStyle::State(state), palette);
        // Two pixels near opposite corners, both clear of the text, show that the band fills the
        // whole row.
        QCOMPARE(row.pixelColor(2, 2), background);
        QCOMPARE(row.pixelColor(kRow.width() - 2, kRow.height() - 2), background);
        // The text, in its colour, starts 25 pixels in.
        const int textStart = firstColumnWith(row, text);
        // The 15 pixels of slack allow for the glyph's side bearing and antialiasing. If no text
        // is found, the -1 fails the lower bound.
        QVERIFY2(textStart >= 25 && textStart < 40, qPrintable(QString::number(textStart)));
    }

    void icon()
    {
        const QImage row = paintRow(model_.index(1, 0), QStyle::State_None);
        // 16 x 16 square at x 5, vertically centred: (30 - 16) / 2 = 7.
        QCOMPARE(row.pixelColor(5, 7), QColor(0, 200, 0));
        // The square covers x 5 to 20 (5 + 16 - 1) and y 7 to 22, so this is its last pixel. The
        // four checks after it look one pixel beyond each edge.
        QCOMPARE(row.pixelColor(20, 22), QColor(0, 200, 0));
        QCOMPARE(row.pixelColor(4, 7), QColor(50, 50, 50));
        QCOMPARE(row.pixelColor(21, 7), QColor(50, 50, 50));
        QCOMPARE(row.pixelColor(5, 6), QColor(50, 50, 50));
        QCOMPARE(row.pixelColor(5, 23), QColor(50, 50, 50));
        const int textStart = firstColumnWith(row, kTextColour);
        QVERIFY(textStart >= 25 && textStart < 40);
    }

    void noIcon_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("no data") << 0;
        QTest::newRow("does not load") << 2;
        QTest::newRow("empty text") << 3;
    }
    void noIcon()
    {
        QFETCH(int, row);
        const QImage image = paintRow(model_.index(row, 0), QStyle::State_None);
        // All 25 columns left of the text must be bare band, so no placeholder is drawn. The text
        // still starts at 25 or later, which means the icon's room is kept.
        for (int x = 0; x < 25; ++x)
            for (int y = 0; y < kRow.height(); ++y)
                QCOMPARE(image.pixelColor(x, y), QColor(50, 50, 50));
        const int textStart = firstColumnWith(image, kTextColour);
        QVERIFY(textStart >= 25 && textStart < 40);
    }

    void rowHeight()
    {
        IconItemDelegate delegate;
        QStyleOptionViewItem option;
        // The sizes run from far smaller than the row to larger than it, so the height cannot come
        // from the font.
        for (int pixels : {6, 14, 48}) {
            QFont font;
            font.setPixelSize(pixels);
            option.font = font;
            // The option holds its metrics apart from its font; setting the font alone would leave
            // the old metrics in place.
            option.fontMetrics = QFontMetrics(font);
            QCOMPARE(delegate.sizeHint(option, model_.index(0, 0)).height(), 30);
        }
    }

    void installedOnACombo()
    {
        QComboBox combo;
        auto* delegate = new IconItemDelegate(&combo);
        combo.setItemDelegate(delegate);
        combo.addItems({"a", "b"});
        QCOMPARE(combo.itemDelegate(), delegate);
        QCOMPARE(delegate->parent(), &combo);
    }

private:
    QStandardItemModel model_;
    // The folder is deleted with this object. As a member it outlives each test, so the icon file
    // is there whenever row 1 is painted.
    QTemporaryDir iconDir_;
    QString iconPath_;
};

QTEST_MAIN(TestIconItemDelegate)
#include "tst_iconitemdelegate.moc"
