// The serial aging page offscreen: what it sends its worker, what it shows.
#include "legacy/serial/aging/AgingTest.h"
#include "legacy/serial/aging/DisplayTemperature.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Stands in for the page with its warnings collected instead of shown. Title and text are joined
// with a slash, so one string comparison covers both: "警告" and "设备掉线" are kept as "警告/设备掉线".
class TestAgingTest : public AgingTest {
public:
    QStringList warnings;

protected:
    void showWarning(const QString& title, const QString& text) override { warnings << title + QLatin1Char('/') + text; }
};

// Gives count positions in steps of 100, so positions(10) runs from 0 to 900. Ten is the length a
// start accepts; positions(9) stops at 800 and is refused.
QList<uint16_t> positions(int count)
{
    QList<uint16_t> p;
    for (int i = 0; i < count; ++i)
        p.append(uint16_t(100 * i));
    return p;
}

// Looks a widget up by type and object name. findChild returns null when either does not match and
// the callers use the result unchecked, so a widget renamed in the page must be renamed here too.
template <class T>
T* child(QWidget& page, const char* name)
{
    return page.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

class tst_AgingPage : public QObject {
    Q_OBJECT

private slots:
    // The signal spy keeps arguments as QVariant, so the parameter type has to be registered
    // before startChecks listens for the start signal.
    void initTestCase() { qRegisterMetaType<AgingTestParameters>("AgingTestParameters"); }

    // The two length rows sit on either side of the one accepted length, 19, and expect the same
    // warning. The action rows keep a valid serial number, so the length check cannot hide their
    // result.
    void startChecks_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QStringList>("selectors");
        QTest::addColumn<QString>("warning"); // empty: the start goes out
        const QString sn19 = QStringLiteral("1234567890123456789");
        const QString none = QStringLiteral("None");
        QTest::newRow("18 characters") << sn19.left(18) << QStringList {QStringLiteral("grip"), none, none, none}
                                       << QStringLiteral("sn码/没有SN或SN码少于19位");
        QTest::newRow("20 characters") << sn19 + QLatin1Char('0') << QStringList {QStringLiteral("grip"), none, none, none}
                                       << QStringLiteral("sn码/没有SN或SN码少于19位");
        QTest::newRow("all None") << sn19 << QStringList {none, none, none, none} << QStringLiteral("选择动作/没有选择动作");
        // The only action is in the third selector: leading "None" entries are skipped and must
        // not block the start.
        QTest::newRow("only a later selector") << sn19 << QStringList {none, none, QStringLiteral("grip"), none} << QString();
        QTest::newRow("action short of ten") << sn19 << QStringList {QStringLiteral("short"), none, none, none}
                                             << QStringLiteral("选择动作/动作无效：short");
        QTest::newRow("action missing from the map") << sn19 << QStringList {QStringLiteral("gone"), none, none, none}
                                                     << QStringLiteral("选择动作/动作无效：gone");
    }
    void startChecks()
    {
        QFETCH(QString, sn);
        QFETCH(QStringList, selectors);
        QFETCH(QString, warning);
        TestAgingTest page;
        // The map has to be loaded before the selectors are set, because the loop below adds just
        // those names that the boxes do not offer yet.
        page.add_spin_box_list({{QStringLiteral("grip"), positions(10)}, {QStringLiteral("short"), positions(9)}});
        QSignalSpy start(&page, &AgingTest::start_test_signsl);
        child<QLineEdit>(page, "lineEdit_sn")->setText(sn);
        child<QLineEdit>(page, "lineEdit_interval")->setText(QStringLiteral("750"));
        child<QLineEdit>(page, "lineEdit_count")->setText(QStringLiteral("4"));
        child<QLineEdit>(page, "lineEdit_finger_sn")->setText(QStringLiteral("F1"));
        child<QCheckBox>(page, "checkBox")->setChecked(true);
        for (int i = 0; i < 4; ++i) {
            auto* box = page.findChild<QComboBox*>(QStringLiteral("comboBox_action%1").arg(i + 1));
            // A combo box that is not editable ignores setCurrentText for a text without an item.
            // Without this step the "gone" row would start with whatever was selected before.
            if (box->findText(selectors[i]) < 0)
                box->addItem(selectors[i]); // a name the map does not hold
            box->setCurrentText(selectors[i]);
        }
        child<QPushButton>(page, "pb_start")->click();
        // A refused start leaves exactly one warning, sends no signal and keeps the page out of
        // its testing state.
        if (!warning.isEmpty()) {
            QCOMPARE(page.warnings, QStringList {warning});
            QCOMPARE(start.count(), 0);
            QVERIFY(!page.testing);
            return;
        }
        QCOMPARE(start.count(), 1);
        const auto p = start.first().first().value<AgingTestParameters>();
        // The actions list holds only the chosen action, while actionNames below keeps all four
        // selectors in order, "None" included.
        QCOMPARE(p.actions, QList<QList<uint16_t>> {positions(10)});
        QCOMPARE(p.intervals, QList<int> {750});
        QCOMPARE(p.cycleCount, 4);
        QCOMPARE(p.positionCheck, 2);
        QCOMPARE(p.timedMode, 0);
        QCOMPARE(p.fileSuffix, QStringLiteral("F1"));
        QCOMPARE(p.actionNames, selectors);
        QVERIFY(page.testing);
        QCOMPARE(child<QPushButton>(page, "pb_start")->text(), QStringLiteral("测试中"));
        QVERIFY(!child<QPushButton>(page, "pb_start")->isEnabled());
        // Status 6 is what the worker reports at a run's end; it must bring the page back to where
        // a new start is possible.
        page.updata_device_status(6);
        QVERIFY(!page.testing);
        QCOMPARE(child<QPushButton>(page, "pb_start")->text(), QStringLiteral("开始测试"));
    }

    // The label keeps six significant digits while the bar takes whole numbers, so 33.333333 gives
    // "33.3333%" and 33. At 0 the bar still stands at 1.
    void progressAndTemperature_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bar");
        QTest::newRow("0") << 0.0 << QStringLiteral("0%") << 1;
        QTest::newRow("a third") << 33.333333 << QStringLiteral("33.3333%") << 33;
        QTest::newRow("100") << 100.0 << QStringLiteral("100%") << 100;
    }
    void progressAndTemperature()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(int, bar);
        TestAgingTest page;
        page.set_percentage_clicked(value);
        QCOMPARE(child<QLabel>(page, "label_percentage")->text(), text);
        QCOMPARE(child<QProgressBar>(page, "progressBar")->value(), bar);
    }

    // 50 is the last black value and 51 the first red one. The signal type is unsigned, so -5
    // travels as 65531 and must be read back as a signed 16-bit number to show "-5度".
    void maximumTemperatureColour()
    {
        TestAgingTest page;
        auto* label = child<QLabel>(page, "label_max_temp");
        page.show_max_temp(50, 1);
        QCOMPARE(label->text(), QStringLiteral("50度"));
        QVERIFY(label->styleSheet().contains(QStringLiteral("black")));
        page.show_max_temp(51, 1);
        QVERIFY(label->styleSheet().contains(QStringLiteral("red")));
        page.show_max_temp(uint16_t(int16_t(-5)), 1);
        QCOMPARE(label->text(), QStringLiteral("-5度"));
    }

    void portListKeepsTheChoice()
    {
        TestAgingTest page;
        auto* box = child<QComboBox>(page, "comboBox_port");
        page.add_port_nums({QStringLiteral("ttyS0"), QStringLiteral("/dev/pts/3")});
        // Index 1 is chosen because a refill that fell back to the first entry would go unnoticed
        // at index 0.
        box->setCurrentIndex(1);
        page.add_port_nums({QStringLiteral("ttyS0"), QStringLiteral("/dev/pts/3")});
        QCOMPARE(box->currentIndex(), 1);
        page.add_port_nums({QStringLiteral("ttyS1")});
        QCOMPARE(box->count(), 1);
    }

    void stopButtonPausesAndResumes()
    {
        TestAgingTest page;
        QSignalSpy stop(&page, &AgingTest::stop_test_signal);
        auto* button = child<QPushButton>(page, "pb_stop");
        // click() does nothing on a disabled button, and no test was started here that could have
        // enabled it.
        button->setEnabled(true);
        button->click();
        QCOMPARE(button->text(), QStringLiteral("继续"));
        button->click();
        QCOMPARE(button->text(), QStringLiteral("停止测试"));
        QCOMPARE(stop.count(), 2);
        // 1 pauses and 2 resumes, the same values that the worker's stop_test takes.
        QCOMPARE(stop.at(0).first().toInt(), 1);
        QCOMPARE(stop.at(1).first().toInt(), 2);
    }

    void statusesAndDisconnect()
    {
        TestAgingTest page;
        page.updata_device_status(5);
        QCOMPARE(child<QLabel>(page, "label_state")->text(), QStringLiteral("已连接"));
        QVERIFY(!child<QPushButton>(page, "pb_connect")->isEnabled());
        // Fills the window with values other than its reset state, so that the 0 and the empty
        // serial number after status 2 prove that the drop cleared it.
        page.temperatureWindow()->setTemperatures(std::vector<int8_t>(10, 42), QStringLiteral("SN"));
        page.updata_device_status(2);
        QCOMPARE(page.warnings.last(), QStringLiteral("警告/设备掉线"));
        QCOMPARE(child<QLabel>(page, "label_state")->text(), QStringLiteral("离线"));
        QCOMPARE(page.temperatureWindow()->findChild<QLabel*>(QStringLiteral("label_t10"))->text(), QStringLiteral("0"));
        QCOMPARE(page.temperatureWindow()->findChild<QLabel*>(QStringLiteral("label_SN"))->text(), QString());
        page.updata_device_status(8);
        QCOMPARE(page.warnings.last(), QStringLiteral("测试结果/测试不合格，温度过高"));
        page.updata_device_status(3);
        QCOMPARE(page.warnings.last(), QStringLiteral("警告/打开串口失败"));
    }

    void workerListsPortsThroughThePage()
    {
        TestAgingTest page;
        // The page's sampling timer reaches the worker on its thread; while not
        // connected each tick lists the ports into the port box.
        QSignalSpy spy(page.worker(), &Communication::send_port_nums);
        // Returns at the first signal; the five seconds are only the upper limit.
        QVERIFY(spy.wait(5000));
    }
};

QTEST_MAIN(tst_AgingPage)
#include "tst_agingpage.moc"
