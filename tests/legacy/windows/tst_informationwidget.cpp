// The joint information panels: their rows, the joint choice, and what each
// update shows and plots (read back from the curves' data).

#include "legacy/serial/plot/RealPlot.h"
#include "legacy/windows/InformationWidget.h"
#include "legacy/windows/controls/ScaledPictureLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <qcustomplot.h>

// Reads a plot through the data its curves hold, not through what is painted: the tests push
// values into a panel and then compare the newest sample, the number of samples and the name of a
// curve. The probe only borrows the plot, so it must not be used after the panel is gone.
class RealPlotProbe {
public:
    explicit RealPlotProbe(RealPlot* p) : p(p) {}
    int samples(int curve) const { return p->curves.at(curve)->graph->data()->size(); }
    // constEnd() is one past the newest sample, so the curve must hold at least one; the tests
    // call this after an update.
    double last(int curve) const { return (p->curves.at(curve)->graph->data()->constEnd() - 1)->value; }
    QString name(int curve) const { return p->curves.at(curve)->name; }
    RealPlot* p;
};

namespace {

QStringList texts(const QList<QLabel*>& labels)
{
    QStringList out;
    for (QLabel* l : labels)
        out << l->text();
    return out;
}

} // namespace

class tst_InformationWidget : public QObject {
    Q_OBJECT

private slots:
    void serialPanelRowsAndUpdate();
    void serialPanelNonIntegersPlotZero();
    void canfdPanelUpdate_data();
    void canfdPanelUpdate();
    void jointChoice_data();
    void jointChoice();
};

void tst_InformationWidget::serialPanelRowsAndUpdate()
{
    InformationWidget panel(10);
    QCOMPARE(panel.valueLabels.size(), 6);
    QCOMPARE(texts(panel.valueLabels), QStringList(6, "--"));
    QVERIFY(panel.findChild<QWidget*>("mainPage"));
    QVERIFY(!panel.handPicture->pixmap().isNull());
    RealPlotProbe plot(panel.plot);
    QCOMPARE(plot.name(0), QStringLiteral("关节位置 (4095)"));

    // Seven values arrive for six labels. The seventh, the raw position 2048, appears only in the
    // plot. Curve 0 takes index 6, curve 1 index 4 and curve 2 index 2.
    panel.updateJointValues({"90.0", "45.5", "36", "120", "250", "1.5", "2048"});
    QCOMPARE(texts(panel.valueLabels), (QStringList{"90.0", "45.5", "36", "120", "250", "1.5"}));
    QCOMPARE(plot.samples(0), 1);
    QCOMPARE(plot.last(0), 2048.0); // raw position
    QCOMPARE(plot.last(1), 250.0);  // current
    QCOMPARE(plot.last(2), 36.0);   // temperature
}

void tst_InformationWidget::serialPanelNonIntegersPlotZero()
{
    InformationWidget panel(4);
    RealPlotProbe plot(panel.plot);
    // The labels repeat the texts as they come, but a curve takes whole numbers only: "36.6",
    // "1.5" and even "2048.0" plot as 0.
    panel.updateJointValues({"a", "b", "36.6", "d", "1.5", "f", "2048.0"});
    QCOMPARE(plot.last(0), 0.0);
    QCOMPARE(plot.last(1), 0.0);
    QCOMPARE(plot.last(2), 0.0);
    // A short list shows what it has and never reads past its end.
    panel.updateJointValues({"1", "2"});
    QCOMPARE(panel.valueLabels.at(1)->text(), QStringLiteral("2"));
    QCOMPARE(panel.valueLabels.at(2)->text(), QStringLiteral("36.6"));
    // The short update still adds a sample to the position curve.
    QCOMPARE(plot.samples(0), 2);
}

void tst_InformationWidget::canfdPanelUpdate_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<double>>("plotted");
    // The plotted column is in curve order, which is index 0, 2, 1 of the values: 3000, 41, 700
    // plot as 3000, 700, 41. The fifth value of the next row is ignored.
    QTest::newRow("four values") << QList<int>{3000, 41, 700, 2} << QStringList{"3000", "41", "700", "2"}
                                 << QList<double>{3000, 700, 41};
    QTest::newRow("more values") << QList<int>{1, 2, 3, 4, 5} << QStringList{"1", "2", "3", "4"}
                                 << QList<double>{1, 3, 2};
    // With fewer than four values nothing is shown in part: each label turns to "-", unlike the
    // "--" before the first update, and the curves get 0.
    QTest::newRow("three values") << QList<int>{1, 2, 3} << QStringList(4, "-") << QList<double>{0, 0, 0};
    QTest::newRow("none") << QList<int>{} << QStringList(4, "-") << QList<double>{0, 0, 0};
}

void tst_InformationWidget::canfdPanelUpdate()
{
    QFETCH(QList<int>, values);
    QFETCH(QStringList, shown);
    QFETCH(QList<double>, plotted);
    CanfdInformationWidget panel(12);
    QCOMPARE(texts(panel.valueLabels), QStringList(4, "--"));
    panel.updateJointValues(values);
    QCOMPARE(texts(panel.valueLabels), shown);
    RealPlotProbe plot(panel.plot);
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(plot.samples(c), 1);
        QCOMPARE(plot.last(c), plotted.at(c));
    }
}

void tst_InformationWidget::jointChoice_data()
{
    QTest::addColumn<int>("jointCount");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("chosen");
    QTest::newRow("10 joints, 7") << 10 << 7 << 7;
    QTest::newRow("10 joints, above") << 10 << 11 << 10;
    QTest::newRow("10 joints, below") << 10 << 0 << 1;
    QTest::newRow("1 joint") << 1 << 5 << 1;
    QTest::newRow("20 joints") << 20 << 20 << 20;
}

// The spin boxes do the limiting when the value is set: with ten joints 11 becomes 10 and 0
// becomes 1. The spies are created after that, so the emissions they count come from the clicks.
void tst_InformationWidget::jointChoice()
{
    QFETCH(int, jointCount);
    QFETCH(int, asked);
    QFETCH(int, chosen);
    InformationWidget serial(jointCount);
    CanfdInformationWidget canfd(jointCount);
    for (QSpinBox* box : {serial.jointSpinBox, canfd.jointSpinBox})
        box->setValue(asked);
    QSignalSpy a(&serial, &InformationWidget::sendCurrentJoint);
    QSignalSpy b(&canfd, &CanfdInformationWidget::sendCurrentJoint);
    serial.switchButton->click();
    serial.switchButton->click(); // the same choice again is sent again
    canfd.switchButton->click();
    QCOMPARE(a.size(), 2);
    QCOMPARE(a.at(1).first().toInt(), chosen);
    QCOMPARE(b.size(), 1);
    QCOMPARE(b.first().first().toInt(), chosen);
}

QTEST_MAIN(tst_InformationWidget)
#include "tst_informationwidget.moc"
