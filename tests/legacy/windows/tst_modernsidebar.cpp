// The joint control sidebar: one signal per committed set-point (slider
// release, Enter in the number field, a changed value from the host), the
// reported values shown without a signal, and the painted card's hover fill.

#include "legacy/windows/ModernSidebar.h"

#include <QGraphicsEffect>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>

// Drives real sidebars through the child widgets of their cards and reads the outcome from those
// same widgets and from spies on sendValueSignal. Each test builds its own ModernSidebar, so no
// widget state passes between tests and their order does not matter. Only the drag test shows its
// window, because it needs real slider geometry; the others send events or call setters on hidden
// widgets. The checks treat a card's slider as the committed set-point, its spin box as the editor
// beside it and its value label as the separate reported value.
class tst_ModernSidebar : public QObject {
    Q_OBJECT

private slots:
    void buildsCardsInTitleOrder();
    void sliderDragSendsOnceOnRelease();
    void enterCommitsTypedValue();
    void setSliderValuesSignalsOnlyChangedCards();
    void setActualValuesShowsWithoutSignal();
    void pastTheCardsIsIgnored();
    void clampsBothEnds_data();
    void clampsBothEnds();
    void hoverAnimatesFillAndPaints();

private:
    static QList<QSignalSpy*> spyAll(ModernSidebar& bar, QObject* owner);
};

// Attaches a spy for each card index, so a spy's place in the list is the index of its card.
// Indices 10 and 11 resolve to the same card, so the last two spies watch one object. The sidebar
// must have all twelve cards, since card() returns null past the end.
QList<QSignalSpy*> tst_ModernSidebar::spyAll(ModernSidebar& bar, QObject* owner)
{
    QList<QSignalSpy*> spies;
    for (int i = 0; i < 12; ++i) {
        auto* spy = new QSignalSpy(bar.card(i), &ControlCard::sendValueSignal);
        // A failing QCOMPARE returns from the test before its qDeleteAll; the owner then still
        // frees the spies.
        spy->setParent(owner);
        spies << spy;
    }
    return spies;
}

void tst_ModernSidebar::buildsCardsInTitleOrder()
{
    ModernSidebar bar(12);
    QCOMPARE(bar.cardTitles.size(), 12);
    // The two reserved cards share one key: the map keeps the last.
    QCOMPARE(bar.cards.size(), 11);
    QCOMPARE(bar.card(10), bar.card(11));
    QStringList shown;
    // The layout ends in a spacer, whose widget() is null, so the cast skips it. Counting here
    // finds both reserved cards, although the map can reach just one of them.
    for (int i = 0; i < bar.contentLayout->count(); ++i)
        if (auto* card = qobject_cast<ControlCard*>(bar.contentLayout->itemAt(i)->widget()))
            shown << card->titleLabel->text();
    QCOMPARE(shown.size(), 12);
    QCOMPARE(shown.first(), QStringLiteral("1#拇指自旋"));
    QCOMPARE(shown.at(9), QStringLiteral("10#小指弯曲"));
    QCOMPARE(shown.at(11), QStringLiteral("预留"));
    QVERIFY(bar.contentLayout->itemAt(bar.contentLayout->count() - 1)->spacerItem() != nullptr);
    ControlCard* five = bar.card(4);
    // The reported value starts at 4095 while the set-point starts at 0: the two are independent.
    QCOMPARE(five->valueLabel->text(), QStringLiteral("4095"));
    QCOMPARE(five->slider->value(), 0);
    QCOMPARE(five->height(), 53);
    // With tracking off, QSlider holds back valueChanged until the handle is released, which is
    // what keeps a drag from sending a stream of set-points.
    QVERIFY(!five->slider->hasTracking());
}

void tst_ModernSidebar::sliderDragSendsOnceOnRelease()
{
    ModernSidebar bar(12);
    bar.resize(500, 900);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    ControlCard* card = bar.card(4);
    QSignalSpy spy(card, &ControlCard::sendValueSignal);

    QSlider* slider = card->slider;
    // QSlider's own initStyleOption is protected, so the option is filled by hand to ask the style
    // where the handle lies. The press must land on the handle, or no drag begins.
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.orientation = Qt::Horizontal;
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = slider->sliderPosition();
    opt.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider);
    const QPoint start = handle.center();
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    for (int dx = 10; dx <= 60; dx += 10) {
        // A move event names no changed button but lists the left one as held.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)), slider->mapToGlobal(QPointF(start + QPoint(dx, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    QCOMPARE(spy.count(), 0); // nothing while dragging
    QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(60, 0));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("5#食指弯曲"));
    const int value = spy.at(0).at(1).toInt();
    QVERIFY(value > 0);
    QCOMPARE(card->spinBox->value(), value);

    // The value it already has sends nothing.
    card->slider->setValue(value);
    QCOMPARE(spy.count(), 1);
}

void tst_ModernSidebar::enterCommitsTypedValue()
{
    ModernSidebar bar(12);
    ControlCard* card = bar.card(2);
    QSignalSpy spy(card, &ControlCard::sendValueSignal);
    // Changing the spin box from code commits nothing either; the Up key then steps 1234 to 1235,
    // and the slider takes that number at Return.
    card->spinBox->setValue(1234);
    QTest::keyClick(card->spinBox, Qt::Key_Up);
    QCOMPARE(spy.count(), 0); // typed or stepped, not yet committed
    QCOMPARE(card->spinBox->value(), 1235);
    QTest::keyClick(card->spinBox, Qt::Key_Return);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toInt(), 1235);
    QCOMPARE(card->slider->value(), 1235);
    // Return and the keypad's Enter are different key codes, and both have to commit.
    card->spinBox->setValue(7);
    QTest::keyClick(card->spinBox, Qt::Key_Enter);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1), (QList<QVariant>{QStringLiteral("3#拇指弯曲"), 7}));
    // Enter with the slider's own value sends nothing.
    QTest::keyClick(card->spinBox, Qt::Key_Return);
    QCOMPARE(spy.count(), 2);
}

void tst_ModernSidebar::setSliderValuesSignalsOnlyChangedCards()
{
    ModernSidebar bar(12);
    // Set before the spies exist, so this change is not counted.
    bar.card(1)->slider->setValue(200);
    const QList<QSignalSpy*> spies = spyAll(bar, this);
    // Ten values for twelve cards: indices 10 and 11 receive none.
    bar.setSliderValues({100, 200, 0, 4000, 5, 6, 7, 8, 9, 10});
    QList<int> counts;
    for (QSignalSpy* s : spies)
        counts << s->count();
    // Card 1 kept 200 and card 2 kept 0; the reserved cards are untouched.
    QCOMPARE(counts, (QList<int>{1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
    QCOMPARE(spies.at(3)->at(0), (QList<QVariant>{QStringLiteral("4#食指侧摆"), 4000}));
    QCOMPARE(bar.card(3)->spinBox->value(), 4000);
    qDeleteAll(spies);
}

void tst_ModernSidebar::setActualValuesShowsWithoutSignal()
{
    ModernSidebar bar(12);
    const QList<QSignalSpy*> spies = spyAll(bar, this);
    bar.setActualValues({11, 22, 33, 44, 55, 66, 77, 88, 99, 1010});
    for (QSignalSpy* s : spies)
        QCOMPARE(s->count(), 0);
    QCOMPARE(bar.card(0)->valueLabel->text(), QStringLiteral("11"));
    QCOMPARE(bar.card(9)->valueLabel->text(), QStringLiteral("1010"));
    QCOMPARE(bar.card(11)->valueLabel->text(), QStringLiteral("4095"));
    // A reported value must not move the set-point, or the sidebar would command the joint to
    // wherever it happens to be.
    QCOMPARE(bar.card(0)->slider->value(), 0);
    qDeleteAll(spies);
}

void tst_ModernSidebar::pastTheCardsIsIgnored()
{
    // A sidebar of fewer cards and a host passing more values than cards.
    ModernSidebar few(3);
    QCOMPARE(few.cards.size(), 3);
    few.setSliderValues(std::vector<uint16_t>(20, 9));
    few.setActualValues(std::vector<uint16_t>(20, 8));
    QCOMPARE(few.card(2)->slider->value(), 9);
    QCOMPARE(few.card(2)->valueLabel->text(), QStringLiteral("8"));
    QVERIFY(few.card(3) == nullptr);

    // Thirty is capped at the twelve titles, which again gives 11 map entries. With 40 values the
    // reserved card is reached too, unlike with a host's usual ten.
    ModernSidebar tooMany(30);
    QCOMPARE(tooMany.cards.size(), 11);
    tooMany.setSliderValues(std::vector<uint16_t>(40, 1));
    QCOMPARE(tooMany.card(11)->slider->value(), 1);
}

void tst_ModernSidebar::clampsBothEnds_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("expected");
    // The clamp has to work on the signed number: -5 narrowed to 16 bits first would be 65531 and
    // end at 4095 instead of 0.
    QTest::newRow("below") << -5 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("top") << 4095 << 4095;
    QTest::newRow("above") << 70000 << 4095;
}

void tst_ModernSidebar::clampsBothEnds()
{
    QFETCH(int, typed);
    QFETCH(int, expected);
    ModernSidebar bar(12);
    ControlCard* card = bar.card(0);
    card->slider->setValue(typed);
    QCOMPARE(card->slider->value(), expected);
    card->spinBox->setValue(typed);
    QCOMPARE(card->spinBox->value(), expected);
}

void tst_ModernSidebar::hoverAnimatesFillAndPaints()
{
    ModernSidebar bar(12);
    ControlCard* card = bar.card(0);
    card->resize(300, 53);
    QCOMPARE(card->getBackgroundColor(), QColor(45, 45, 48));

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(card, &enter);
    // The fill is animated, so the colour is polled until it arrives.
    QTRY_COMPARE(card->getBackgroundColor(), QColor(60, 60, 65));

    // Leaving half-way starts from the colour shown at that moment.
    QEvent leave(QEvent::Leave);
    // No event loop runs between these two events, so the fade out is turned round before it can
    // finish.
    QApplication::sendEvent(card, &leave);
    QApplication::sendEvent(card, &enter);
    QTRY_COMPARE(card->getBackgroundColor(), QColor(60, 60, 65));
    QApplication::sendEvent(card, &leave);
    QTRY_COMPARE(card->getBackgroundColor(), QColor(45, 45, 48));

    // A colour unlike both hover colours proves that the painting uses the property.
    card->setBackgroundColor(QColor(200, 10, 10));
    card->graphicsEffect()->setEnabled(false); // the shadow is drawn around, not in, the card
    QImage image(card->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Leaving out DrawWindowBackground keeps pixels the card does not paint transparent, which the
    // corner check relies on.
    card->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Row 26 is the middle of the 53 pixel height, so x = 3 is clear of the rounded corners.
    QCOMPARE(QColor(image.pixel(3, 26)), QColor(200, 10, 10));
    // The corner lies outside the rounded fill.
    QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
}

QTEST_MAIN(tst_ModernSidebar)
#include "tst_modernsidebar.moc"
