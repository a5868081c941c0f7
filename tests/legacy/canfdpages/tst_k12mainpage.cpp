// The 12-joint main page against the simulated adapter, offscreen: connect and
// disconnect, the poll, the joint choice and parameter replies, the
// set-points' bytes, the pressure refresh from sensors 1 to 7, saving the
// current position, the firmware relay and the page change.
#include "legacy/canfd/driver/CanFdControlManager.h"
#include "legacy/canfd/ota/K12_CanFdOta.h"
#include "legacy/canfd/pages/K12ActionsPath.h"
#include "legacy/canfd/pages/K12_UserControlNewWidget.h"
#include "legacy/canfd/pages/K12_UserMainWidget.h"
#include "legacy/canfd/pages/K12_UserSeleteWidget.h"
#include "legacy/pressure/DBTableView.h"
#include "legacy/pressure/PressureDisplayWidget.h"
#include "legacy/pressure/SensorGridWidget.h"
#include "legacy/canfd/pages/K12_UserPlot.h"
#include "zlgcan/ZlgSimControl.h"
#include "zlgcan/zlgcan.h"
#include "support/RecordingDialogs.h"

#include <QTreeWidget>

#include <QComboBox>
#include <QGraphicsEffect>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Page under test with its two dialogs replaced, since a modal box would block an offscreen run.
// Each message is stored as {kind, title, text} in the order shown, so a test can compare both the
// texts and their sequence.
class TestMain : public K12_UserMainWidget {
public:
    QList<QStringList> boxes;
    // Answer handed to the page when it asks for an action name; empty stands for a prompt that
    // gave none.
    QString name;

protected:
    void showBox(bool warning, const QString& title, const QString& text) override
    {
        boxes.append({ warning ? QStringLiteral("warning") : QStringLiteral("information"), title, text });
    }
    QString askActionName() override { return name; }
};

// Request headers of the transmitted records, "cmd/child/write", with their payloads.
QList<QPair<QString, QByteArray>> sent()
{
    QList<QPair<QString, QByteArray>> out;
    for (const QString& line : zlgsim::journal()) {
        // The journal also holds calls such as open and close; only transmit calls carry a record
        // to decode.
        if (!line.startsWith(QLatin1String("ZCAN_TransmitFD(")))
            continue;
        // The prefix "ZCAN_TransmitFD(" is 16 characters long and chopped(1) drops the closing
        // parenthesis, which leaves only the hex digits of the record.
        const QByteArray rec = QByteArray::fromHex(line.mid(16).chopped(1).toLatin1());
        // The id is stored low byte first. Each byte is cast to uint8_t because char may be
        // signed, and a byte of 0x80 or more would otherwise spread its sign over the higher bits.
        const uint32_t id = uint8_t(rec[0]) | (uint8_t(rec[1]) << 8) | (uint8_t(rec[2]) << 16) | (uint32_t(uint8_t(rec[3])) << 24);
        // An id of 0x8B130080 becomes "19/11/1": 0x13 is command 19, 0x8B masked with 0x1F is
        // child 11, and bit 7 marks a write. The mask keeps the flag bits at the top of the id out
        // of the child number. Byte 4 of the record is the payload length and the payload starts
        // at byte 8.
        out.append({ QStringLiteral("%1/%2/%3").arg((id >> 16) & 0xFF).arg((id >> 24) & 0x1F).arg((id >> 7) & 1),
            rec.mid(8, uint8_t(rec[4])) });
    }
    return out;
}

// Keeps the journal's order, so comparing the result with a list also checks the sequence of the
// requests.
QStringList headers()
{
    QStringList out;
    for (const auto& s : sent())
        out.append(s.first);
    return out;
}

} // namespace

// Each test builds its own page and stops updateTimer first, so that polls happen only where the
// test calls user_main_update(). The simulated adapter is shared by the whole process and is
// therefore reset before each test. Tests that check transmitted records first wait until
// label_device_id is filled and then clear the journal, which keeps the reads made on connecting
// out of the comparison.
class TstK12MainPage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path() const { return m_dir.filePath(QStringLiteral("actions.json")); }
    // Finds a widget by its object name. The result is null when no child has that name and type,
    // and the callers use it unchecked, so renaming a widget in the page means changing it here
    // too.
    template <typename T> static T* child(QObject& o, const char* name) { return o.findChild<T*>(QLatin1String(name)); }

    // Connects by way of the page's own combo boxes and button, so the page's click handling is
    // part of what is tested.
    void connectPage(TestMain& page, const QString& device = QStringLiteral("ZCAN_USBCANFD_200U"))
    {
        child<QComboBox>(page, "combo_device")->setCurrentText(device);
        child<QComboBox>(page, "combo_index")->setCurrentText("0");
        child<QPushButton>(page, "btn_connect")->click();
        QVERIFY(page.connected);
    }

private slots:
    // Set once before any page exists, so that reads and writes of the actions file go to the
    // temporary directory.
    void initTestCase() { k12pages::setActionsPathForTest(path()); }
    // Runs before each test function. The joint count has to be set again after the reset because
    // one test lowers it to 10.
    void init()
    {
        zlgsim::reset();
        zlgsim::setJointCount(0, 12);
    }

    void connectAndDisconnect()
    {
        TestMain page;
        page.updateTimer.stop();
        connectPage(page, QStringLiteral("ZCAN_USBCANFD_MINI"));
        // The device name chosen in the combo box must have been turned into the adapter's type
        // number, 43 for this one.
        QVERIFY(zlgsim::journal().contains(QStringLiteral("ZCAN_OpenDevice(type=43,index=0)")));
        QVERIFY(page.otaPage->connected);
        QVERIFY(page.controlPage->deviceOnline.load());
        QVERIFY(!child<QPushButton>(page, "btn_connect")->isEnabled());
        QVERIFY(!child<QComboBox>(page, "combo_device")->isEnabled());
        auto* status = child<QLabel>(page, "label_status");
        QCOMPARE(status->text(), QStringLiteral("设备在线"));
        QCOMPARE(status->styleSheet(), QStringLiteral("color: green; font-size: 11px;"));
        // Manufacturer and device information are read at once and fill the labels.
        QTRY_COMPARE(child<QLabel>(page, "label_voltage")->text(), QStringLiteral("12.6"));
        // The reply arrives some time after the click, so the label is polled. The OTA page's
        // values below can be compared directly once the labels are filled.
        QTRY_COMPARE(child<QLabel>(page, "label_device_id")->text(), QStringLiteral("1"));
        QCOMPARE(page.otaPage->hardwareVersion, QStringLiteral("1.2.3"));
        QCOMPARE(page.otaPage->softwareVersion, QStringLiteral("2.7.1"));
        // Compared with the label rather than a constant: the point is that both pages got the
        // same serial number.
        QCOMPARE(page.otaPage->serialNumber, child<QLabel>(page, "label_serial")->text());
        child<QPushButton>(page, "btn_disconnect")->click();
        QVERIFY(!page.connected);
        QVERIFY(!page.controlPage->deviceOnline.load());
        QCOMPARE(status->text(), QStringLiteral("设备离线"));
        QVERIFY(child<QComboBox>(page, "combo_device")->isEnabled());
        QVERIFY(child<QComboBox>(page, "combo_index")->isEnabled());
        // Unlike the device and index boxes, the protocol box stays disabled after a disconnect.
        QVERIFY(!child<QComboBox>(page, "combo_protocol")->isEnabled());
        QVERIFY(child<QPushButton>(page, "btn_connect")->isEnabled());
        QVERIFY(zlgsim::journal().contains(QStringLiteral("ZCAN_CloseDevice()")));
    }

    void connectFailures()
    {
        TestMain page;
        page.updateTimer.stop();
        // Only the next open fails. The second click therefore gets past opening and reaches the
        // failure set for StartCAN, which is why the two boxes differ.
        zlgsim::failOpen(1);
        child<QPushButton>(page, "btn_connect")->click();
        zlgsim::failSetup(QStringLiteral("StartCAN"));
        child<QPushButton>(page, "btn_connect")->click();
        QCOMPARE(page.boxes, (QList<QStringList> { { "warning", "打开CANFD", "打开失败" }, { "warning", "启动CANFD", "启动失败" } }));
        QVERIFY(!page.connected);
        QVERIFY(child<QPushButton>(page, "btn_connect")->isEnabled());
    }

    void pollOnlyWhileConnected()
    {
        TestMain page;
        page.updateTimer.stop();
        // Called by hand while offline: the poll must return without sending a request.
        page.user_main_update();
        QVERIFY(headers().isEmpty());
        connectPage(page);
        // Waits for the reads made on connecting. If the journal were cleared earlier, their
        // requests could land in it and break the exact list below.
        QTRY_VERIFY(!child<QLabel>(page, "label_device_id")->text().isEmpty());
        zlgsim::clearJournal();
        page.user_main_update();
        // One poll sends exactly these four requests, in this order, all to child 0 and all with
        // the write bit clear.
        QTRY_COMPARE(headers(), (QStringList { "19/0/0", "32/0/0", "33/0/0", "34/0/0" }));
        // The position reply reaches the control page's labels, the temperature the plot.
        QTRY_COMPARE(child<QLabel>(*page.controlPage, "label_pos_1")->text(), QStringLiteral("0"));
        QTRY_VERIFY(page.controlPage->findChild<K12_UserPlot*>() != nullptr);
    }

    void pressureRefreshFillsEveryGrid()
    {
        TestMain page;
        page.updateTimer.stop();
        connectPage(page);
        // Sensors 1 to 7 answer (the page itself reads no tactile data).
        for (int sensor = 1; sensor <= 7; ++sensor) {
            QByteArray readings;
            // Reading i of a sensor is sensor * 10 + i, so a value in a grid tells both its sensor
            // and its place. Sensor 7 ends at 94, which still fits a signed char.
            for (int i = 0; i < 25; ++i)
                readings.append(char(sensor * 10 + i));
            // The id has the layout that sent() decodes: the sensor number in the child field and
            // 5 in the command field. 0x0101 leaves bit 7 clear, so the frame is not a write.
            zlgsim::injectFrame(0, ZCAN_ID_EXTENDED | (uint32_t(sensor) << 24) | (5u << 16) | 0x0101, readings);
        }
        // The frames were injected without a request from the page, so the test releases the
        // receive semaphore itself.
        page.manager->receiveSemaphore.release();
        // All seven records must have arrived before the refresh, because the grids are compared
        // right after it without polling.
        QTRY_COMPARE(page.manager->tactileRecordsCopy().size(), 7);
        // The refresh under test is the one user_main_update() makes while this stack page is
        // current.
        page.stack()->setCurrentIndex(2);
        page.user_main_update();
        const QList<SensorGridWidget*> grids = page.pressurePage->grids();
        QCOMPARE(grids[0]->values().mid(0, 2), (QList<int> { 10, 11 })); // thumb: sensor 1
        // The sensor delivers 25 readings, but this grid shows just 16 of them.
        QCOMPARE(grids[0]->values().size(), 16);
        QCOMPARE(grids[4]->values().first(), 50);                        // little finger: sensor 5
        QCOMPARE(grids[5]->values().last(), 60 + 24);                    // palm: sensor 6
        QCOMPARE(grids[6]->values().first(), 70);                        // back: sensor 7
    }

    void jointChoiceAndParameterReplies()
    {
        TestMain page;
        page.updateTimer.stop();
        page.recv_switch_clicked(5); // offline: nothing
        QCOMPARE(page.selectedJoint.load(), 0);
        connectPage(page);
        QTRY_VERIFY(!child<QLabel>(page, "label_device_id")->text().isEmpty());
        zlgsim::clearJournal();
        // Tree items count from 0 and joints from 1, so item 4 selects joint 5.
        page.paramPage->tree()->setCurrentItem(page.paramPage->tree()->topLevelItem(4));
        QCOMPARE(page.selectedJoint.load(), 5);
        // Choosing a joint asks for its five parameters with five reads, one for each row of the
        // table.
        QTRY_COMPARE(headers(), (QStringList { "3/0/0", "4/0/0", "16/0/0", "17/0/0", "18/0/0" }));
        QStandardItemModel* m = page.paramPage->table()->standardModel();
        // The hand's answers to those reads land first, so they cannot
        // overwrite the mode set below.
        QTRY_COMPARE(m->item(0, 2)->data(Qt::EditRole).toDouble(), 1500.0); // the hand's current threshold
        QTRY_COMPARE(m->item(2, 2)->data(Qt::EditRole).toDouble(), 1.0);    // the hand's control mode
        // The list has one mode per joint. Joint 5 is selected, so the entry at index 4, the 3, is
        // what the table must show.
        page.controlModeAllClicked({ 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0 });
        QCOMPARE(m->item(2, 2)->data(Qt::EditRole).toDouble(), 3.0);
        // Joint 13 lies beyond the 12 entries of the list. The call must then leave the table
        // alone, so the 3 stays and no 9 appears.
        page.selectedJoint = 13;
        page.controlModeAllClicked(QList<int>(12, 9));
        QCOMPARE(m->item(2, 2)->data(Qt::EditRole).toDouble(), 3.0);
        // A write from the parameter page: {cmd, joint, 1} with the u16 value.
        zlgsim::clearJournal();
        // The call names the joint before the command, while the header shows the command first:
        // "17/5/1". The value 0x1234 goes out low byte first as 34 12.
        page.send_set_data_clicked(5, 17, 0x1234);
        QTRY_COMPARE(sent().size(), 1);
        QCOMPARE(sent()[0], qMakePair(QStringLiteral("17/5/1"), QByteArray("\x34\x12", 2)));
    }

    void setPointsAndInitialPosition()
    {
        TestMain page;
        page.updateTimer.stop();
        connectPage(page);
        QTRY_VERIFY(!child<QLabel>(page, "label_device_id")->text().isEmpty());
        zlgsim::clearJournal();
        page.on_btn_initial_position_clicked();
        QTRY_COMPARE(sent().size(), 1);
        QCOMPARE(sent()[0].first, QStringLiteral("19/0/1"));
        // One record to child 0 carries all twelve joints at 2 bytes each. The leading A0 0F is
        // 0x0FA0, or 4000, low byte first.
        QCOMPARE(sent()[0].second.size(), 24);
        QVERIFY(sent()[0].second.startsWith(QByteArray("\xA0\x0F\xA0\x0F", 4)));
        // Moving one slider sends a record to that joint alone: child 11 with 1999, which is
        // 0x07CF and goes out as CF 07.
        page.controlPage->slider(11)->setValue(1999);
        QTRY_COMPARE(sent().size(), 2);
        QCOMPARE(sent()[1], qMakePair(QStringLiteral("19/11/1"), QByteArray("\xCF\x07", 2)));
    }

    void savingTheCurrentPosition()
    {
        {
            // Starts from a valid, empty array. The inner block closes the file before the page
            // uses it.
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[]");
        }
        // Overrides the 12 joints set in init() before the device is opened.
        zlgsim::setJointCount(0, 10);
        auto page = std::make_unique<TestMain>();
        page->updateTimer.stop();
        // A 10-joint hand's positions: the two missing joints are written as 0.
        auto* m = new CanFdControlManager(1);
        // The page's own manager is deleted and m takes its place. From here on page->manager and
        // m are the same object, so the save button reads the positions injected through m.
        delete page->manager;
        page->manager = m; // the test reads positions through a 10-joint driver of its own
        QVERIFY(m->openDevice("ZCAN_USBCANFD_200U", 0));
        QVERIFY(m->initChannel({}));
        QList<int> pos;
        QByteArray bytes;
        for (int i = 0; i < 10; ++i) {
            pos.append(100 * (i + 1));
            // Each position is 16 bits, low byte first: the third is 300, or 0x012C, and becomes
            // 2C 01.
            bytes.append(char((100 * (i + 1)) & 0xFF)).append(char((100 * (i + 1)) >> 8));
        }
        zlgsim::injectFrame(0, ZCAN_ID_EXTENDED | (19u << 16) | 0x0101, bytes);
        m->receiveSemaphore.release();
        // Saving takes the positions as they are at the click, so they must have arrived first.
        QTRY_COMPARE(m->positions(), pos);
        page->name.clear();
        // Qt Test fails the test if this message never comes, so the line also checks that the
        // empty name was noticed.
        QTest::ignoreMessage(QtDebugMsg, "input nullptr");
        page->on_btn_save_current_pos_clicked();
        page->name = QStringLiteral("grip");
        page->on_btn_save_current_pos_clicked();
        // Opens the file anew on each call so that it can be polled. Text that does not parse as
        // JSON yields an empty array, so a file read halfway through a write just counts as size 0
        // and is tried again.
        auto readBack = [this] {
            QFile f(path());
            f.open(QIODevice::ReadOnly);
            return QJsonDocument::fromJson(f.readAll()).array();
        };
        // Exactly one entry shows that the save with the empty name wrote nothing.
        QTRY_COMPARE(readBack().size(), 1);
        const QJsonObject o = readBack()[0].toObject();
        QCOMPARE(o["name"].toString(), QStringLiteral("grip"));
        QCOMPARE(o["pos_axis_10"].toInt(), 1000);
        QCOMPARE(o["pos_axis_11"].toInt(), 0);
        QCOMPARE(o["pos_axis_12"].toInt(), 0);
        // From the control page: the dialog's name, or the page's when the dialog gives none.
        page->name.clear();
        // Only three values are passed for twelve joints; joint 12 must still appear in the file,
        // as 0.
        page->recv_save_json_file_clicked(QStringLiteral("fromPage"), QList<uint16_t> { 1, 2, 3 });
        QTRY_COMPARE(readBack().size(), 2);
        QCOMPARE(readBack()[1].toObject()["pos_axis_3"].toInt(), 3);
        QCOMPARE(readBack()[1].toObject()["pos_axis_12"].toInt(), 0);
        {
            // The desktop's application for the file opens it.
            kbtest::RecordingDialogs dialogs;
            page->on_btn_open_action_clicked();
            QCOMPARE(dialogs.openedFiles, QStringList { path() });
        }
        // The file holds the two saved actions at this point, which makes the update succeed.
        page->on_btn_update_actions_clicked();
        QCOMPARE(page->boxes.last(), (QStringList { "information", "提示", "更新成功" }));
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[]"); // no action: the control page shows no box of its own
        }
        page->on_btn_update_actions_clicked();
        QCOMPARE(page->boxes.last(), (QStringList { "warning", "警告", "更新失败" }));
        // The device is closed while the page that holds this manager still exists.
        m->closeDevice();
        page.reset();
        QFile::remove(path());
    }

    void firmwareRelayAndReconnect()
    {
        TestMain page;
        page.updateTimer.stop();
        connectPage(page);
        QTRY_VERIFY(!child<QLabel>(page, "label_device_id")->text().isEmpty());
        zlgsim::clearJournal();
        // The OTA page's signals are emitted directly, so only the main page's relay to the bus is
        // tested and no firmware file is needed.
        emit page.otaPage->sendOtaRequet(1, QByteArray("\x00\x08\x00\x00\x01\x00", 6), 6);
        // Polled, since the child number is taken from the hand's reply to the request.
        QTRY_COMPARE(page.otaPage->replyChildId.load(), 1);
        QCOMPARE(page.otaPage->otaStatus.load(), 0);
        QCOMPARE(headers(), QStringList { "241/1/1" });
        emit page.otaPage->sendOtaPacket(QByteArray(64, 'x'));
        QTRY_COMPARE(headers().size(), 2);
        // The packet goes out under command 240 to child 0, and its 64 bytes must arrive
        // unchanged.
        QCOMPARE(sent()[1], qMakePair(QStringLiteral("240/0/1"), QByteArray(64, 'x')));
        // A first argument of 1 takes the connection down and 0 brings it up again. Both take
        // effect before emit returns, so connected is checked without polling.
        emit page.otaPage->resert_signal(1, 1);
        QVERIFY(!page.connected);
        QCOMPARE(child<QLabel>(page, "label_status")->text(), QStringLiteral("设备离线"));
        emit page.otaPage->resert_signal(0, 1);
        QVERIFY(page.connected);
        QCOMPARE(child<QPushButton>(page, "btn_connect")->styleSheet(), QStringLiteral("background-color: green;"));
        QVERIFY(!child<QPushButton>(page, "btn_connect")->isEnabled());
        // The button and the flag could look right without a running driver, so the manager itself
        // is asked as well.
        QVERIFY(page.manager->started.load());
    }

    void pageChangeFades()
    {
        TestMain page;
        page.updateTimer.stop();
        page.navButtons[3]->click();
        // The index changes during an animation, hence the polling and the longer timeout.
        QTRY_COMPARE_WITH_TIMEOUT(page.stack()->currentIndex(), 3, 5000);
        // The effect used for fading must be gone from the page now shown once the fade has ended.
        QTRY_VERIFY_WITH_TIMEOUT(page.stack()->currentWidget()->graphicsEffect() == nullptr, 5000);
        int checked = 0;
        // Counts the checked buttons: together with the next check this proves that button 3 is
        // checked and the others are not.
        for (QPushButton* b : page.navButtons)
            checked += b->isChecked();
        QCOMPARE(checked, 1);
        QVERIFY(page.navButtons[3]->isChecked());
        QVERIFY(page.stack()->widget(0)->graphicsEffect() != nullptr); // faded out, left as it is
    }
};

QTEST_MAIN(TstK12MainPage)
#include "tst_k12mainpage.moc"
