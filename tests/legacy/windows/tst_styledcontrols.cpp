// The painted controls of the legacy windows driven with real mouse and key
// events: the connect switch, the dark combo box, the picture label, the
// repeating spin box, the tab bar, the navigation button and the table
// button delegate.

#include "legacy/windows/controls/ScaledPictureLabel.h"
#include "legacy/windows/controls/ButtonDelegate.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/ModernSpinBox.h"
#include "legacy/windows/controls/NavButton.h"
#include "legacy/windows/controls/OverlayNavBar.h"
#include "legacy/windows/controls/SliderConnectWidget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// Delivers a move with the left button marked as held, which makes it part of a drag. sendEvent()
// returns only after the widget has handled it, so the caller can check the knob position on the
// next line.
void moveMouse(QWidget* w, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Returns how many paint events reach w itself because of action. Child widgets are not counted,
// since the filter sits on w alone.
int countPaints(QWidget* w, const std::function<void()>& action)
{
    struct Counter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            // Returning false lets the event go on to the widget, so counting does not stop it
            // from painting.
            return false;
        }
    } counter;
    // Flush paints that are already pending; otherwise an earlier show or update would be counted
    // against action.
    QCoreApplication::processEvents();
    w->installEventFilter(&counter);
    action();
    // update() only schedules a paint, so the event loop has to run before the count means
    // anything. The second pass picks up events posted during the first.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    w->removeEventFilter(&counter);
    return counter.paints;
}

} // namespace

// The class has no fields: each test builds its own widgets on the stack, so no state passes from
// one test to the next.
class tst_StyledControls : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row.
    // Renaming one of the two breaks the link.
    void switchPointer_data();
    void switchPointer();
    void switchOnOffFromTheWindow();
    void comboPopupHeight_data();
    void comboPopupHeight();
    void comboChoosingAndClosing();
    void comboTellsLongNamesApart();
    void labelKeepsAspect();
    void repeatButtonHeld();
    void spinBoxBoundsAndTyping();
    void navBarTabsAndJointChooser();
    void navButtonPaintsItsState();
    void navButtonRepaintsOnlyOnChange();
    void buttonDelegateMarksTheRow();
};

// Each row: the state before, a gesture, the state after and whether
// connectionStateChanged fired. Gestures: "click:x" clicks at x (mid height);
// "drag:x" presses the knob, drags its centre to x and releases there.
void tst_StyledControls::switchPointer_data()
{
    // The << values of each row must follow this column order and these exact types, and the
    // QFETCH names must match the column names.
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("endOn");
    QTest::addColumn<bool>("signalled");

    QTest::newRow("click on the knob when off") << false << "click:10" << false << false;
    QTest::newRow("click on the off half when off") << false << "click:30" << false << false;
    QTest::newRow("click on the other half when off") << false << "click:45" << true << true;
    QTest::newRow("click on the knob when on") << true << "click:45" << true << false;
    QTest::newRow("click on the other half when on") << true << "click:20" << false << true;
    // The dragged centre is 15 px right of the knob position: 31 - 15 = 16 ends on, while 30 - 15
    // = 15 ends off. The last row reaches the same 15 from the on side, so the result depends on
    // where the knob is released, not on where it started.
    QTest::newRow("drag to x 16 turns on") << false << "drag:31" << true << true;
    QTest::newRow("drag to x 15 stays off") << false << "drag:30" << false << false;
    QTest::newRow("drag to x 15 turns off") << true << "drag:30" << false << true;
}

void tst_StyledControls::switchPointer()
{
    QFETCH(bool, startOn);
    QFETCH(QString, gesture);
    QFETCH(bool, endOn);
    QFETCH(bool, signalled);

    SliderConnectWidget sw;
    sw.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sw));
    // The starting state is set before the spy exists, so its own signal does not count towards
    // the gesture.
    if (startOn)
        sw.switchOn(false);
    QSignalSpy state(&sw, &SliderConnectWidget::connectionStateChanged);

    const int y = sw.height() / 2;
    const int x = gesture.section(':', 1).toInt();
    if (gesture.startsWith("click")) {
        QTest::mouseClick(&sw, Qt::LeftButton, {}, QPoint(x, y));
    } else {
        // The knob is gripped at its centre, x 15 when off and 30 + 15 = 45 when on, so that
        // during the drag its position is simply x - 15, limited to 0..30.
        const int knobCentre = sw.sliderPosition() + 15;
        QTest::mousePress(&sw, Qt::LeftButton, {}, QPoint(knobCentre, y));
        moveMouse(&sw, QPoint(x, y));
        QCOMPARE(sw.sliderPosition(), std::clamp(x - 15, 0, 30));
        QTest::mouseRelease(&sw, Qt::LeftButton, {}, QPoint(x, y));
    }
    QCOMPARE(sw.isConnected(), endOn);
    QCOMPARE(state.size(), signalled ? 1 : 0);
    if (signalled)
        QCOMPARE(state.first().first().toBool(), endOn);
    // State and signal are checked at once, but the position is waited for: a knob released at 16
    // still has to travel to 30.
    QTRY_COMPARE(sw.sliderPosition(), endOn ? 30 : 0);
}

void tst_StyledControls::switchOnOffFromTheWindow()
{
    SliderConnectWidget sw;
    QSignalSpy state(&sw, &SliderConnectWidget::connectionStateChanged);
    QSignalSpy moves(&sw, &SliderConnectWidget::sliderPositionChanged);

    // Asking for the state the switch already has must not emit; the repeated switchOn() below
    // checks the same for on.
    sw.switchOff(true); // already off
    QCOMPARE(state.size(), 0);

    sw.switchOn(true);
    QCOMPARE(state.size(), 1);
    QCOMPARE(state.first().first().toBool(), true);
    QTRY_COMPARE(sw.sliderPosition(), 30);
    QVERIFY2(moves.size() > 1, "the knob glides through intermediate positions");
    sw.switchOn(true);
    QCOMPARE(state.size(), 1);

    // A release outside the widget after a press off the knob changes nothing.
    sw.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sw));
    // The knob is at 30 here, so x 5 lies on the other half, where a full click would switch off.
    // Only the release at x 200 makes this gesture void.
    QTest::mousePress(&sw, Qt::LeftButton, {}, QPoint(5, 15));
    QTest::mouseRelease(&sw, Qt::LeftButton, {}, QPoint(200, 15));
    QVERIFY(sw.isConnected());
    QCOMPARE(state.size(), 1);
}

void tst_StyledControls::comboPopupHeight_data()
{
    // The expected height is 38 per row plus 20, capped at 300: 7 rows give 7 * 38 + 20 = 286,
    // while 8 would give 324 and are cut to 300. An empty list keeps just the 20.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::newRow("empty") << 0 << 20;
    QTest::newRow("7 rows") << 7 << 286;
    QTest::newRow("8 rows") << 8 << 300;
    QTest::newRow("20 rows") << 20 << 300;
}

void tst_StyledControls::comboPopupHeight()
{
    QFETCH(int, rows);
    QFETCH(int, height);
    ModernComboBox combo(200);
    QStringList texts;
    for (int i = 0; i < rows; ++i)
        texts << QStringLiteral("COM%1").arg(i + 1);
    combo.addItems(texts);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(combo.isPopupOpen());
    // The popup counts as open right after the click, but its height may arrive later, hence the
    // wait.
    QTRY_COMPARE(combo.dropdown()->height(), height);
    QCOMPARE(combo.dropdown()->width(), 200);
    // The bar stays off even for 20 rows, whose 760 px cannot fit in the capped popup.
    QCOMPARE(combo.dropdown()->listWidget->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void tst_StyledControls::comboChoosingAndClosing()
{
    // The combo needs a parent window larger than itself, so that there is somewhere outside it to
    // press later on.
    QWidget host;
    host.resize(400, 300);
    auto* combo = new ModernComboBox(200, &host);
    combo->move(10, 10);
    combo->addItems({"9600", "115200", "460800"});
    // The first row becomes current without any click. Adding an empty list afterwards must
    // neither clear nor change that choice.
    QCOMPARE(combo->currentText(), QStringLiteral("9600"));
    combo->addItems({});
    QCOMPARE(combo->currentText(), QStringLiteral("9600"));
    QCOMPARE(combo->items(), (QStringList{"9600", "115200", "460800"}));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // A row click shows its text and closes the popup.
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(20, 20));
    QListWidget* list = combo->dropdown()->listWidget;
    // Wait for the full height, 134, before clicking, so the third row is in view when its centre
    // is taken.
    QTRY_COMPARE(combo->dropdown()->height(), 3 * 38 + 20);
    // Item views receive mouse input through their viewport, and visualItemRect() is in viewport
    // coordinates, so the click goes there rather than to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QCOMPARE(combo->currentText(), QStringLiteral("460800"));
    QTRY_VERIFY(!combo->isPopupOpen());
    QVERIFY(!combo->dropdown()->isVisible());

    // A press outside both closes without a change.
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(combo->isPopupOpen());
    // x 380 is to the right of the combo, which starts at x 10 and is built 200 wide.
    QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(380, 280));
    QTRY_VERIFY(!combo->isPopupOpen());
    QCOMPARE(combo->currentText(), QStringLiteral("460800"));

    combo->clear();
    QCOMPARE(combo->currentText(), QString());
    QVERIFY(combo->items().isEmpty());
}

// Two ports whose names share a long beginning: the narrow combo shortens
// them in the middle, so the ends that differ stay in view, and its popup
// widens to show each name whole with what the port is.
void tst_StyledControls::comboTellsLongNamesApart()
{
    QWidget host;
    host.resize(400, 300);
    auto* combo = new ModernComboBox(120, &host);
    const QStringList names = {"/tmp/kaldor-serialsim-tty-24889-0", "/tmp/kaldor-serialsim-tty-24889-1"};
    // The second list holds details matched to the names by index, so "keystone" belongs to
    // names.at(1).
    combo->addItems(names, {"varko", "keystone"});
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // currentText() keeps the full name while shownText() gives the shortened one. Code that needs
    // the real port name must use the former.
    QCOMPARE(combo->currentText(), names.at(0));
    const QString first = combo->shownText();
    QVERIFY(first != names.at(0));
    QVERIFY(first.endsWith(QLatin1String("-0")));
    QVERIFY(first.startsWith(QLatin1String("/")));

    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(20, 20));
    QListWidget* list = combo->dropdown()->listWidget;
    QTRY_COMPARE(combo->dropdown()->height(), 2 * 38 + 20);
    const int popupWidth = combo->dropdown()->width();
    QVERIFY(popupWidth > combo->width());
    // Both names are equally long, so the row with the longer detail sets the width needed; the 20
    // is added on top of that row.
    QVERIFY(popupWidth >= NeonItemDelegate::rowWidth(names.at(1), "keystone") + 20);
    QCOMPARE(list->item(1)->data(NeonItemDelegate::kDetailRole).toString(), QStringLiteral("keystone"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(combo->currentText(), names.at(1));
    QVERIFY(combo->shownText().endsWith(QLatin1String("-1")));
    QVERIFY(combo->shownText() != first);
    QTRY_VERIFY(!combo->isPopupOpen());

    // A short name is shown as it is; rows without details keep the combo's width.
    combo->clear();
    // Without a detail list the popup falls back to the combo's 120, which also shows that the
    // earlier wide rows no longer count after clear().
    combo->addItems({"COM3", "COM4"});
    QCOMPARE(combo->shownText(), QStringLiteral("COM3"));
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_COMPARE(combo->dropdown()->height(), 2 * 38 + 20);
    QCOMPARE(combo->dropdown()->width(), 120);
}

void tst_StyledControls::labelKeepsAspect()
{
    AspectRatioPixmapLabel label;
    // A square picture makes the expected size the label's shorter side: 200 for 400 x 200, then
    // 300 for 300 x 600. The second step also checks that the picture can grow again after
    // shrinking.
    QPixmap picture(982, 982);
    picture.fill(Qt::red);
    label.setPixmap(picture);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    label.resize(400, 200);
    QTRY_COMPARE(label.pixmap().size(), QSize(200, 200));
    QCOMPARE(label.alignment(), Qt::AlignCenter);
    label.resize(300, 600);
    QTRY_COMPARE(label.pixmap().size(), QSize(300, 300));
}

void tst_StyledControls::repeatButtonHeld()
{
    ModernSpinBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy values(&box, &ModernSpinBox::valueChanged);
    NeonButton* plus = box.plus();

    // Press without release: the button stays down while the QTRY macros below run the event loop
    // and let the repeats arrive.
    QTest::mousePress(plus, Qt::LeftButton, {}, QPoint(18, 18));
    QCOMPARE(box.currentValue(), 1); // one click at the press
    QCOMPARE(plus->repeatInterval(), 500);
    // The first repeat comes after 500 ms and shortens the interval.
    QTRY_COMPARE_WITH_TIMEOUT(box.currentValue(), 2, 2000);
    QCOMPARE(plus->repeatInterval(), 100);
    // Seven is the click at the press plus six repeats, about 500 + 5 * 100 = 1000 ms at the
    // intervals checked above. The long timeout leaves room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(box.currentValue() >= 7, 3000);
    QTest::mouseRelease(plus, Qt::LeftButton, {}, QPoint(18, 18));
    const int held = box.currentValue();
    QCOMPARE(plus->repeatInterval(), 500);
    // 300 ms spans three of the shortened intervals, so repeats still running at that pace would
    // change the value.
    QTest::qWait(300);
    QCOMPARE(box.currentValue(), held); // no click on or after release
    // The value started at 0, so the count equals it only if each step of one emitted exactly one
    // signal.
    QCOMPARE(values.size(), held);
}

void tst_StyledControls::spinBoxBoundsAndTyping()
{
    ModernSpinBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy values(&box, &ModernSpinBox::valueChanged);

    // The box starts at its lower bound 0, so this click neither changes the value nor emits.
    QTest::mouseClick(box.minus(), Qt::LeftButton, {}, QPoint(18, 18));
    QCOMPARE(box.currentValue(), 0);
    QCOMPARE(values.size(), 0);

    QLineEdit* field = box.field();
    field->setFocus();
    // Typing replaces the selected text; without the selection the digits would be added to what
    // the field already holds.
    field->selectAll();
    QTest::keyClicks(field, "42");
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(box.currentValue(), 42);
    // One signal for two keys and Return: the intermediate 4 is not reported.
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.first().first().toInt(), 42);
    // An accepted value is highlighted for a moment in cyan at 19px. The style then returns to
    // white at 18px by itself, which is why that part is waited for.
    QVERIFY(field->styleSheet().contains("#00ffff"));
    QVERIFY(field->styleSheet().contains("19px"));
    QTRY_VERIFY(field->styleSheet().contains("color: white"));
    QVERIFY(field->styleSheet().contains("18px"));

    box.setValue(500);
    QCOMPARE(box.currentValue(), 100);
    // Let any highlight from setValue() end first, so the check after the plus click can tell that
    // a click at the limit starts none.
    QTRY_VERIFY(field->styleSheet().contains("color: white"));
    // Drops whatever setValue() emitted, leaving only the plus click to be counted.
    values.clear();
    QTest::mouseClick(box.plus(), Qt::LeftButton, {}, QPoint(18, 18));
    QCOMPARE(box.currentValue(), 100);
    QCOMPARE(field->text(), QStringLiteral("100"));
    QVERIFY(field->styleSheet().contains("color: white"));
    QCOMPARE(values.size(), 0);
}

void tst_StyledControls::navBarTabsAndJointChooser()
{
    OverlayNavBar bar(10);
    bar.resize(900, 60);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    DarkNavGroup* group = bar.navGroup();
    QAbstractButton* first = group->group()->button(0);
    QAbstractButton* third = group->group()->button(2);
    QVERIFY(first->isChecked());
    QCOMPARE(first->text(), QStringLiteral("关节详情"));
    // The selector rectangle may still be on its way to the tab, so it is waited for, here and
    // after the click on the third tab.
    QTRY_COMPARE(group->property("selectorRect").toRectF(), QRectF(first->geometry()));

    QSignalSpy tabs(group, &DarkNavGroup::tabSelected);
    QTest::mouseClick(third, Qt::LeftButton);
    QCOMPARE(tabs.size(), 1);
    QCOMPARE(tabs.first().first().toInt(), 2);
    QTRY_COMPARE(group->property("selectorRect").toRectF(), QRectF(third->geometry()));
    // tabSelected follows clicks, not changes of the checked tab, so a receiver must cope with the
    // same index twice in a row.
    QTest::mouseClick(third, Qt::LeftButton); // already checked: still reported
    QCOMPARE(tabs.size(), 2);

    QCOMPARE(bar.jointChooser()->minimum(), 1);
    QCOMPARE(bar.jointChooser()->maximum(), 10);
    QCOMPARE(bar.jointChooser()->value(), 1);
    QSignalSpy cut(&bar, &OverlayNavBar::sendJointCutSignal);
    QSignalSpy plot(&bar, &OverlayNavBar::sendRealPlotSignal);
    // Both spies are already listening, so the single cut signal below also shows that choosing a
    // joint sends nothing until the button is clicked.
    bar.jointChooser()->setValue(7);
    QTest::mouseClick(bar.switchJointButton(), Qt::LeftButton);
    QCOMPARE(cut.size(), 1);
    QCOMPARE(cut.first().first().toInt(), 7);
    QTest::mouseClick(bar.curvesButton(), Qt::LeftButton);
    QCOMPARE(plot.size(), 1);
}

void tst_StyledControls::navButtonPaintsItsState()
{
    NavButton button;
    button.resize(100, 30);
    // With no text, no glyph can cover the pixels probed below.
    button.setText(QString());
    button.setLineSpace(4);
    const auto paint = [&] {
        QImage image(button.size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels. Clearing it, and rendering without the window
        // background flag, leaves alpha 0 wherever the button itself draws nothing.
        image.fill(Qt::transparent);
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // Sends the hover events directly, so the result does not depend on where the real cursor is;
    // the button is never shown.
    const auto enter = [&](bool in) {
        QEvent e(in ? QEvent::Enter : QEvent::Leave);
        if (in) {
            QEnterEvent enterEvent(QPointF(50, 15), QPointF(50, 15), QPointF(50, 15));
            QApplication::sendEvent(&button, &enterEvent);
        } else {
            QApplication::sendEvent(&button, &e);
        }
    };

    // Normal: the background starts 4 px in, nothing drawn at x 0..3.
    QImage img = paint();
    QCOMPARE(img.pixelColor(1, 15).alpha(), 0);
    QCOMPARE(img.pixelColor(50, 15), QColor(230, 230, 230));

    // Hovered, unchecked: hover colour, no accent line.
    enter(true);
    img = paint();
    QCOMPARE(img.pixelColor(50, 15), QColor(130, 130, 130));
    QCOMPARE(img.pixelColor(1, 15).alpha(), 0);

    // Checked while hovered: checked colours and the line at x 0.
    button.setChecked(true);
    img = paint();
    QCOMPARE(img.pixelColor(50, 15), QColor(80, 80, 80));
    QCOMPARE(img.pixelColor(1, 15), QColor(0, 187, 158));

    // The triangle shows on an unchecked button only while hovered.
    button.setChecked(false);
    button.setShowTriangle(true);
    // On a button 100 wide, x 98 at mid height falls inside a triangle 8 long at the right edge.
    // It is white while hovered and plain background after leaving.
    button.setTriangleLen(8);
    img = paint();
    QCOMPARE(img.pixelColor(98, 15), QColor(255, 255, 255));
    enter(false);
    img = paint();
    QCOMPARE(img.pixelColor(98, 15), QColor(230, 230, 230));
}

void tst_StyledControls::navButtonRepaintsOnlyOnChange()
{
    NavButton button;
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // 5 and this line colour are the values a new button already has, so setting them again must
    // not schedule a paint.
    QCOMPARE(countPaints(&button, [&] { button.setLineWidth(5); }), 0);
    QCOMPARE(countPaints(&button, [&] { button.setLineColor(QColor(0, 187, 158)); }), 0);
    QVERIFY(countPaints(&button, [&] { button.setLineWidth(6); }) > 0);
    // The icon setter behaves differently: it repaints even when a null pixmap is set on a button
    // that was given no icon.
    QVERIFY(countPaints(&button, [&] { button.setIconNormal(QPixmap()); }) > 0);
    QCOMPARE(button.text(), QStringLiteral("导航按钮"));
    QVERIFY(button.isCheckable());
}

void tst_StyledControls::buttonDelegateMarksTheRow()
{
    QStandardItemModel model(2, 5);
    QTableView view;
    view.setModel(&model);
    // setItemDelegate() does not take ownership, so the view is passed as parent to delete the
    // delegate.
    view.setItemDelegate(new ButtonDelegate(&view));
    view.resize(600, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint button = view.visualRect(model.index(1, 4)).center();
    const QPoint other = view.visualRect(model.index(1, 2)).center();

    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, button);
    // Pressing alone writes nothing. The mark appears on release, in column 3 of the row whose
    // column 4 was clicked, and it is a text stored under the decoration role.
    QVERIFY(!model.index(1, 3).data(Qt::DecorationRole).isValid());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, button);
    QCOMPARE(model.index(1, 3).data(Qt::DecorationRole).toString(), QStringLiteral("合格"));
    QVERIFY(!model.index(0, 3).data(Qt::DecorationRole).isValid());

    // A full click outside the button column leaves no mark in the clicked cell.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, other);
    QVERIFY(!model.index(1, 2).data(Qt::DecorationRole).isValid());
}

// Widgets need the QApplication that this main creates. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_StyledControls)
#include "tst_styledcontrols.moc"
