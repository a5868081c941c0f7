// Joint tile and the Enter key filter.
#include "legacy/serial/window/Axis.h"
#include "legacy/serial/window/EnterFilter.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

// Checks one joint's tile and the event filter that catches its Enter key. A value typed into the
// spin box stays local until Enter moves the slider to it, and the slider's change is what sends
// the position signal. Buttons send their target as well, while positions set by code update both
// controls silently. Each signal carries the number given to the tile's constructor, so a receiver
// can tell the tiles apart.
class TestAxisTile : public QObject {
    Q_OBJECT

private slots:
    void filterKeys_data();
    void filterKeys();
    void enterCommitsSpinValue();
    void buttons_data();
    void buttons();
    void setPositionIsSilent();
    void updateStateTexts();
};

void TestAxisTile::filterKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("swallowed");
    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("digit") << int(Qt::Key_5) << false;
    QTest::newRow("arrow") << int(Qt::Key_Up) << false;
}

// One filter serves two widgets, so a caught key counts 2, one for each. returnPressed staying at
// 0 shows that the line edit never got the key, while a digit passes through and is typed.
void TestAxisTile::filterKeys()
{
    QFETCH(int, key);
    QFETCH(bool, swallowed);
    QLineEdit a, b;
    EnterFilter filter;
    a.installEventFilter(&filter);
    b.installEventFilter(&filter);
    QSignalSpy spy(&filter, &EnterFilter::EnterPressedSignal);
    QSignalSpy aReturn(&a, &QLineEdit::returnPressed);
    QTest::keyClick(&a, Qt::Key(key));
    QTest::keyClick(&b, Qt::Key(key));
    QCOMPARE(spy.count(), swallowed ? 2 : 0);
    if (swallowed)
        QCOMPARE(aReturn.count(), 0);
    else if (key == Qt::Key_5)
        QCOMPARE(a.text(), QStringLiteral("5"));
}

void TestAxisTile::enterCommitsSpinValue()
{
    Axis tile(3);
    auto* spin = tile.findChild<QSpinBox*>(QStringLiteral("spin_pos"));
    auto* slider = tile.findChild<QSlider*>(QStringLiteral("slider_pos"));
    QCOMPARE(tile.findChild<QGroupBox*>(QStringLiteral("group_axis"))->title(), QStringLiteral("#3"));
    QSignalSpy spy(&tile, &Axis::SetPositionSignal);

    // Typing alone sends nothing; Enter passes the value on once.
    spin->setValue(1234);
    // Changing the spin box moves nothing yet; slider and signal wait for Enter.
    QCOMPARE(spy.count(), 0);
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(slider->value(), 1234);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 3);
    QCOMPARE(spy.at(0).at(1).value<uint16_t>(), uint16_t(1234));

    // Enter with the slider's own value: nothing.
    QTest::keyClick(spin, Qt::Key_Enter);
    // The slider already stands at 1234, so Enter brings no change and nothing is sent.
    QCOMPARE(spy.count(), 1);
}

// A click sends the target once, and once more if the slider has to move there: homing from 100 to
// 4095 gives 2 signals, homing at 4095 gives 1.
void TestAxisTile::buttons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("emitted");
    QTest::newRow("homing from elsewhere") << QStringLiteral("btn_homing") << 4095 << 100 << 2;
    QTest::newRow("homing already there") << QStringLiteral("btn_homing") << 4095 << 4095 << 1;
    QTest::newRow("zero from elsewhere") << QStringLiteral("btn_zero") << 0 << 100 << 2;
    QTest::newRow("zero already there") << QStringLiteral("btn_zero") << 0 << 0 << 1;
}

void TestAxisTile::buttons()
{
    QFETCH(QString, button);
    QFETCH(int, target);
    QFETCH(int, start);
    QFETCH(int, emitted);
    Axis tile(7);
    tile.setPosition(uint16_t(start));
    QSignalSpy spy(&tile, &Axis::SetPositionSignal);
    QSignalSpy show(&tile, &Axis::ShowSignal);
    tile.findChild<QPushButton*>(button)->click();
    QCOMPARE(spy.count(), emitted);
    // Both signals of a moving click must carry the target; neither may show the old position.
    for (const auto& args : spy) {
        QCOMPARE(args.at(0).toInt(), 7);
        QCOMPARE(int(args.at(1).value<uint16_t>()), target);
    }
    QCOMPARE(tile.findChild<QSpinBox*>(QStringLiteral("spin_pos"))->value(), target);
    tile.findChild<QPushButton*>(QStringLiteral("btn_show"))->click();
    QCOMPARE(show.count(), 1);
    QCOMPARE(show.at(0).at(0).toInt(), 7);
}

// Slider and spin box follow together without a signal, so showing a position does not send it out
// again as a command.
void TestAxisTile::setPositionIsSilent()
{
    Axis tile(1);
    QSignalSpy spy(&tile, &Axis::SetPositionSignal);
    tile.setPosition(2000);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(tile.findChild<QSlider*>(QStringLiteral("slider_pos"))->value(), 2000);
    QCOMPARE(tile.findChild<QSpinBox*>(QStringLiteral("spin_pos"))->value(), 2000);
}

void TestAxisTile::updateStateTexts()
{
    Axis tile(1);
    // 65535 is the largest 16-bit value; it must appear as it is, neither cut to 4095 nor shown as
    // negative.
    tile.updateState(65535, 41);
    QCOMPARE(tile.findChild<QLabel*>(QStringLiteral("label_pos_state"))->text(), QStringLiteral("65535"));
    QCOMPARE(tile.findChild<QLabel*>(QStringLiteral("le_tem"))->text(), QStringLiteral("41°"));
}

QTEST_MAIN(TestAxisTile)
#include "tst_axistile.moc"
