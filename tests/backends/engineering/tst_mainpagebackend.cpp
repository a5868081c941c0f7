// The main page's joint data cache and page model, on their own: detail
// texts, tile seeding, relays, product switches and device status.
#include "backends/engineering/AgingTestBackend.h"
#include "backends/engineering/AxisDataCache.h"
#include "backends/engineering/AxisPlotBackend.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/engineering/MainPageBackend.h"
#include "support/BusyGlobalPool.h"

#include <QtTest>

#include <memory>

using namespace corvane::hmi;
namespace sdk = corvane::kaldor;
using PT = sdk::ProductType;

// A QVariant can carry these vectors only once they are declared, and both the data columns and
// the signal spies work through QVariant. The macro specialises a Qt template, so it must stand at
// global scope and before the first use.
Q_DECLARE_METATYPE(std::vector<int16_t>)
Q_DECLARE_METATYPE(std::vector<uint16_t>)

namespace {

// Twenty tiles whatever the joint count, so tests can also look at tiles beyond the last joint.
// The list holds plain pointers into owned; tests declare their Tiles first, so that the tiles are
// destroyed after the caches and pages that point to them.
struct Tiles {
    Tiles()
    {
        for (int i = 0; i < 20; ++i) {
            owned.push_back(std::make_unique<AxisSimpleBackend>());
            owned.back()->setAxisIndex(i + 1);
            owned.back()->setMaxPosition(4095);
            list.append(owned.back().get());
        }
    }
    // Takes joint numbers from 1 to 20, as the backends do, and does not check them.
    AxisSimpleBackend& at(int joint) { return *owned[std::size_t(joint - 1)]; }
    std::vector<std::unique_ptr<AxisSimpleBackend>> owned;
    QList<AxisSimpleBackend*> list;
};

} // namespace

// Tests up to writingCurrentDetailJointChangesOnlyTheNumber drive AxisDataCache alone; most later
// ones go through MainPageBackend with whichever sub-backends they attach. Every test builds its
// own objects, so their order does not matter.
class TstMainPageBackend : public QObject {
    Q_OBJECT

private slots:
    void detailTexts_data();
    void detailTexts();
    void initResizesAndKeepsValues();
    void seedsOncePerConnection();
    void shortFeedbackAndDetailOutOfRange();
    void negativePositionReachesTileAsZero();
    void writingCurrentDetailJointChangesOnlyTheNumber();

    void initPerProduct_data();
    void initPerProduct();
    void twoInitsRelayOnce();
    void controlModes_data();
    void controlModes();
    void initialPosition_data();
    void initialPosition();
    void deviceInfoAcrossConnectAndDisconnect();
    void missingSubBackendsAreNoError();
    void pressureLinesInTheAgingLog();
    void pressureWindowWithoutAgingTest();
    void agingPassThrough();
    void agingTesterPlaysTenPasses();
};

void TstMainPageBackend::detailTexts_data()
{
    QTest::addColumn<int>("joints");
    QTest::addColumn<std::vector<uint16_t>>("ranges");
    QTest::addColumn<int>("joint");
    QTest::addColumn<int16_t>("raw");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("angle");

    const std::vector<uint16_t> none;
    // Joint 1 spans -10 to 50 degrees by default: 2048 / 4096 * 60 - 10 = 20.00.
    QTest::newRow("joint 1 default table") << 10 << none << 1 << int16_t(2048) << "60.0" << "20.00";
    QTest::newRow("joint 2 at 0") << 10 << none << 2 << int16_t(0) << "100.0" << "-100.00";
    // A joint with no table entry shows 360.0 as its range and 0.00 as its angle, whatever its raw
    // value.
    QTest::newRow("joint 12 without range") << 12 << none << 12 << int16_t(3000) << "360.0" << "0.00";
    // The angle takes 900 as tenths of a degree and starts from 0: 1024 / 4096 * 90 = 22.50. The
    // range text shows the stored number itself.
    QTest::newRow("device range, stored tenths") << 10 << std::vector<uint16_t>{100, 100, 900} << 3 << int16_t(1024)
                                                 << "900.0" << "22.50";
    // The list covers joint 1 only, so joint 2 uses the default table, with its low end at -100.
    QTest::newRow("short device list falls back") << 10 << std::vector<uint16_t>{900} << 2 << int16_t(0) << "100.0"
                                                  << "-100.00";
}

void TstMainPageBackend::detailTexts()
{
    QFETCH(int, joints);
    QFETCH(std::vector<uint16_t>, ranges);
    QFETCH(int, joint);
    QFETCH(int16_t, raw);
    QFETCH(QString, range);
    QFETCH(QString, angle);

    AxisDataCache cache;
    cache.init(joints, {});
    // Ranges and joint are set before the spy exists, so the spy counts nothing but the updates
    // that follow.
    cache.setJointRanges(ranges);
    cache.switchDetailJoint(joint);
    std::vector<int16_t> pos(std::size_t(joints), 0);
    std::vector<int16_t> temp(std::size_t(joints), 0);
    std::vector<int16_t> cur(std::size_t(joints), 0);
    pos[std::size_t(joint - 1)] = raw;
    // Negative temperature and current must reach the texts with their sign; only positions are
    // raised to 0.
    temp[std::size_t(joint - 1)] = -5;
    cur[std::size_t(joint - 1)] = -1200;
    QSignalSpy changed(&cache, &AxisDataCache::detailDataChanged);
    cache.updateJointFeedback(pos, temp, cur);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(cache.detailPosRange(), range);
    QCOMPARE(cache.detailAngle(), angle);
    QCOMPARE(cache.detailMotorTemp(), QStringLiteral("-5"));
    QCOMPARE(cache.detailCurrent(), QStringLiteral("-1200"));
    std::vector<int16_t> vel(std::size_t(joints), 0);
    vel[std::size_t(joint - 1)] = -33;
    cache.updateVelocities(vel);
    cache.updateLoads(std::vector<int16_t>(std::size_t(joints), 7));
    QCOMPARE(cache.detailVelocity(), QStringLiteral("-33"));
    QCOMPARE(cache.detailLoad(), QStringLiteral("7"));
    // Feedback, velocities and loads each announce the change once.
    QCOMPARE(changed.count(), 3);
}

void TstMainPageBackend::initResizesAndKeepsValues()
{
    AxisDataCache cache;
    // A joint count that is not positive falls back to 10.
    cache.init(-3, {});
    QCOMPARE(cache.jointCount(), 10);
    QCOMPARE(cache.positions().size(), std::size_t(10));
    cache.updateJointFeedback(std::vector<int16_t>(10, 500), std::vector<int16_t>(10, 30),
                              std::vector<int16_t>(10, 1));
    // Growing from 10 to 12 keeps the ten held values and fills the two new places with 0.
    cache.init(12, {});
    QCOMPARE(cache.positions().size(), std::size_t(12));
    QCOMPARE(cache.positions()[9], int16_t(500));
    QCOMPARE(cache.positions()[11], int16_t(0));
    // A range set alone changes no text; the next update shows it.
    cache.switchDetailJoint(1);
    const QString before = cache.detailPosRange();
    cache.setJointRanges({1800});
    QCOMPARE(cache.detailPosRange(), before);
    // Even an empty load list refreshes the detail texts, which is what brings the new range into
    // view.
    cache.updateLoads({});
    QCOMPARE(cache.detailPosRange(), QStringLiteral("1800.0"));
}

void TstMainPageBackend::seedsOncePerConnection()
{
    Tiles tiles;
    AxisDataCache cache;
    cache.init(10, tiles.list);
    // The empty feedback sent on connecting neither seeds nor counts.
    cache.updateJointFeedback({}, {}, {});
    QVERIFY(!cache.firstFeedbackDone());
    cache.updateJointFeedback(std::vector<int16_t>(10, 1234), std::vector<int16_t>(10, 30),
                              std::vector<int16_t>(10, 0));
    // The first real feedback also becomes the command position, so the controls start where the
    // joints stand. Tile 11 lies beyond the 10 joints and keeps its 0.
    QCOMPARE(tiles.at(1).commandPosition(), 1234);
    QCOMPARE(tiles.at(10).commandPosition(), 1234);
    QCOMPARE(tiles.at(11).commandPosition(), 0);
    QCOMPARE(tiles.at(3).positionState(), 1234);
    cache.updateJointFeedback(std::vector<int16_t>(10, 2000), std::vector<int16_t>(10, 30),
                              std::vector<int16_t>(10, 0));
    // Later feedback moves only the measured position. If it also wrote the command, it would
    // overwrite what the user has set.
    QCOMPARE(tiles.at(1).commandPosition(), 1234);
    QCOMPARE(tiles.at(1).positionState(), 2000);
    // Clearing the flag arms the seeding again, so the next feedback, 2100, is taken over as the
    // command.
    cache.resetFirstFeedback();
    cache.updateJointFeedback(std::vector<int16_t>(10, 2100), std::vector<int16_t>(10, 30),
                              std::vector<int16_t>(10, 0));
    QCOMPARE(tiles.at(1).commandPosition(), 2100);
}

void TstMainPageBackend::shortFeedbackAndDetailOutOfRange()
{
    Tiles tiles;
    AxisPlotBackend plot;
    plot.start();
    AxisDataCache cache;
    cache.init(10, tiles.list);
    cache.setPlotBackend(&plot);
    cache.updateJointFeedback(std::vector<int16_t>(10, 100), std::vector<int16_t>(10, 30),
                              std::vector<int16_t>(10, 0));
    cache.switchDetailJoint(8);
    // Counted after the switch to joint 8, so whatever the switch does to the curve is already
    // included.
    const int samples = int(plot.points(0).size());
    // Six values for ten joints: joints 1 to 6 take 700, and joints 7 to 10 keep their earlier
    // 100.
    cache.updateJointFeedback(std::vector<int16_t>(6, 700), std::vector<int16_t>(6, 31),
                              std::vector<int16_t>(6, 0));
    QCOMPARE(tiles.at(6).positionState(), 700);
    QCOMPARE(tiles.at(7).positionState(), 100);
    // Joint 8 got no value: no curve sample, texts from the held values.
    QCOMPARE(int(plot.points(0).size()), samples);
    // Joint 8 still shows the 30 it held, not the 31 sent to the first six.
    QCOMPARE(cache.detailMotorTemp(), QStringLiteral("30"));

    QSignalSpy detail(&cache, &AxisDataCache::detailDataChanged);
    // A joint outside 1 to 10 is accepted as the number, but neither the switch nor the feedback
    // after it announces details or adds a curve sample.
    cache.switchDetailJoint(25);
    QCOMPARE(cache.currentDetailJoint(), 25);
    cache.updateJointFeedback(std::vector<int16_t>(10, 900), std::vector<int16_t>(10, 30),
                              std::vector<int16_t>(10, 0));
    QCOMPARE(detail.count(), 0);
    QCOMPARE(int(plot.points(0).size()), samples);
    cache.switchDetailJoint(3);
    QCOMPARE(detail.count(), 1);
    // Joint 3 starts at 0 and spans 49 degrees by default, so 900 gives 10.77.
    QCOMPARE(cache.detailAngle(), QString::number(900.0 / 4096 * 49, 'f', 2));
    cache.updateJointFeedback(std::vector<int16_t>(10, 901), std::vector<int16_t>(10, 30),
                              std::vector<int16_t>(10, 0));
    QCOMPARE(int(plot.points(0).size()), samples + 1);
}

// A joint pushed past its end stop reads below 0: every reader of the cache
// gets 0, none the value wrapped to the top of the unsigned range.
void TstMainPageBackend::negativePositionReachesTileAsZero()
{
    Tiles tiles;
    // With the tile's usual limit of 4095 a wrapped -5, which is 65531, would be clipped and
    // harder to recognise; the full range lets it show.
    tiles.at(1).setMaxPosition(65535);
    AxisPlotBackend plot;
    plot.start();
    AxisDataCache cache;
    cache.init(10, tiles.list);
    cache.setPlotBackend(&plot);
    std::vector<int16_t> pos(10, 50);
    pos[0] = -5;
    std::vector<int16_t> temp(10, 30);
    temp[0] = -5;
    cache.updateJointFeedback(pos, temp, std::vector<int16_t>(10, 0));
    QCOMPARE(tiles.at(1).positionState(), 0);
    QCOMPARE(tiles.at(1).commandPosition(), 0);
    QCOMPARE(tiles.at(2).positionState(), 50);
    // The stored value is already 0, so the correction is made once in the cache and not
    // separately by each reader.
    QCOMPARE(cache.positions()[0], int16_t(0));
    QCOMPARE(cache.positions()[1], int16_t(50));
    QCOMPARE(plot.points(0).last().y(), 0.0);
    QCOMPARE(cache.detailAngle(), QStringLiteral("-10.00")); // joint 1 at the low end of -10..50
    cache.setJointRanges(std::vector<uint16_t>(10, 900));
    cache.updateJointFeedback(pos, temp, std::vector<int16_t>(10, 0));
    // A range from the device starts at 0, not at the table's -10, so the same position now reads
    // 0.00.
    QCOMPARE(cache.detailAngle(), QStringLiteral("0.00"));
    QCOMPARE(cache.detailMotorTemp(), QStringLiteral("-5"));
}

// setCurrentDetailJoint writes just the number, unlike switchDetailJoint, which also refreshes the
// texts. The repeated 4 is no change and stays silent, and the range text is still joint 1's 60.0.
void TstMainPageBackend::writingCurrentDetailJointChangesOnlyTheNumber()
{
    AxisDataCache cache;
    cache.init(10, {});
    cache.updateJointFeedback(std::vector<int16_t>(10, 0), std::vector<int16_t>(10, 30),
                              std::vector<int16_t>(10, 0));
    QSignalSpy joint(&cache, &AxisDataCache::currentDetailJointChanged);
    QSignalSpy detail(&cache, &AxisDataCache::detailDataChanged);
    cache.setCurrentDetailJoint(4);
    cache.setCurrentDetailJoint(4);
    QCOMPARE(joint.count(), 1);
    QCOMPARE(detail.count(), 0);
    QCOMPARE(cache.detailPosRange(), QStringLiteral("60.0"));
}

// The product travels as int and is cast back in the test. M2 is the only row with a position
// limit of 2000, and G3 the only one with a torque limit of 6500.
void TstMainPageBackend::initPerProduct_data()
{
    QTest::addColumn<int>("joints");
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("jointCount");
    QTest::addColumn<bool>("pressure");
    QTest::addColumn<bool>("resistance");
    QTest::addColumn<int>("maxPosition");
    QTest::addColumn<int>("torqueMax");

    QTest::newRow("0 joints") << 0 << int(PT::KaldorM1) << 10 << true << true << 4095 << 1000;
    QTest::newRow("-3 joints") << -3 << int(PT::KaldorM1) << 10 << true << true << 4095 << 1000;
    QTest::newRow("M3, 4 joints") << 4 << int(PT::KaldorM3) << 4 << false << false << 4095 << 1000;
    QTest::newRow("M4, 20 joints") << 20 << int(PT::KaldorM4) << 20 << true << true << 4095 << 1000;
    QTest::newRow("M2, 12 joints") << 12 << int(PT::KaldorM2) << 12 << true << false << 2000 << 1000;
    QTest::newRow("G3") << 10 << int(PT::GrapnelG3) << 10 << false << true << 4095 << 6500;
}

void TstMainPageBackend::initPerProduct()
{
    QFETCH(int, joints);
    QFETCH(int, product);
    QFETCH(int, jointCount);
    QFETCH(bool, pressure);
    QFETCH(bool, resistance);
    QFETCH(int, maxPosition);
    QFETCH(int, torqueMax);

    Tiles tiles;
    tiles.at(5).setAxisTitle(QStringLiteral("old"));
    AxisDataCache cache;
    MainPageBackend page;
    page.setDataCache(&cache);
    QSignalSpy limits(&page, &MainPageBackend::agingMixTorqueLimitsChanged);
    page.init(tiles.list, joints, PT(product));
    QCOMPARE(page.jointCount(), jointCount);
    QCOMPARE(cache.jointCount(), jointCount);
    QCOMPARE(page.pressureButtonVisible(), pressure);
    QCOMPARE(page.resistanceButtonVisible(), resistance);
    // The position limit reaches all twenty tiles, even in the row with 4 joints.
    QCOMPARE(tiles.at(20).maxPosition(), maxPosition);
    // A title left from an earlier setup is replaced by the joint number.
    QCOMPARE(tiles.at(5).axisTitle(), QStringLiteral("#5"));
    QCOMPARE(page.agingMixTorqueMax(), torqueMax);
    // The spy was set before init, so exactly one announcement is expected even where the maximum
    // is the common 1000.
    QCOMPARE(limits.count(), 1);
}

// init runs again at a product switch, with the same tiles and sub-backends. If it connected them
// a second time, every signal below would arrive twice, so each count must be 1.
void TstMainPageBackend::twoInitsRelayOnce()
{
    Tiles tiles;
    AxisDataCache cache;
    AgingTestBackend aging;
    MainPageBackend page;
    page.setDataCache(&cache);
    page.setAgingBackend(&aging);
    page.init(tiles.list, 10, PT::KaldorM1);
    page.init(tiles.list, 10, PT::KaldorM1);
    // One warning of the aging test (no usable action), one relay.
    QSignalSpy warn(&page, &MainPageBackend::warningRequested);
    QSignalSpy log(&page, &MainPageBackend::agingLogChanged);
    page.agingStartStopClicked({"None"}, {}, 1, {}, true, false);
    QCOMPARE(warn.count(), 1);
    QCOMPARE(warn.first().at(1).toString(), QStringLiteral("未选择任何动作"));
    aging.appendLogLine(QStringLiteral("x"));
    QCOMPARE(log.count(), 1);
    QSignalSpy position(&page, &MainPageBackend::positionSetRequested);
    QSignalSpy detail(&page, &MainPageBackend::detailDataChanged);
    QSignalSpy joint(&page, &MainPageBackend::currentDetailJointChanged);
    // The tile limits the request to its maximum before sending it on, so 5000 leaves the page as
    // 4095 for joint 3.
    tiles.at(3).setPositionFromUi(5000);
    QCOMPARE(position.count(), 1);
    QCOMPARE(position.first().at(0).toInt(), 3);
    QCOMPARE(position.first().at(1).value<uint16_t>(), uint16_t(4095));
    // Opening the details switches the joint and refreshes the texts once each, and sends no
    // position request.
    tiles.at(7).showDetails();
    QCOMPARE(joint.count(), 1);
    QCOMPARE(page.currentDetailJoint(), 7);
    QCOMPARE(detail.count(), 1);
    QCOMPARE(position.count(), 1);
}

// The byte depends on the product and is not simply the index: index 1 on M4 gives 7, index 3 on
// M2 gives 3. A modeByte of -1 marks rows where a warning is expected instead of a request.
void TstMainPageBackend::controlModes_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("modeByte");
    QTest::addColumn<QString>("warning");

    QTest::newRow("M4 PP") << int(PT::KaldorM4) << 1 << 7 << QString();
    QTest::newRow("M4 index 2") << int(PT::KaldorM4) << 2 << -1 << "控制模式索引无效";
    QTest::newRow("M4 index -1") << int(PT::KaldorM4) << -1 << -1 << "控制模式索引无效";
    QTest::newRow("M2 torque") << int(PT::KaldorM2) << 3 << 3 << QString();
    // M1 has no modes to choose from, so even index 0 is refused, with a text different from that
    // of a bad index.
    QTest::newRow("M1") << int(PT::KaldorM1) << 0 << -1 << "当前产品不支持控制模式切换";
}

void TstMainPageBackend::controlModes()
{
    QFETCH(int, product);
    QFETCH(int, index);
    QFETCH(int, modeByte);
    QFETCH(QString, warning);

    MainPageBackend page;
    page.init({}, 20, PT(product));
    // Set after init, so the count covers only the explicit update call.
    QSignalSpy options(&page, &MainPageBackend::controlModeOptionsChanged);
    page.updateControlModeOptions(PT(product));
    QCOMPARE(options.count(), 1);
    QSignalSpy request(&page, &MainPageBackend::setControlModeRequest);
    QSignalSpy warn(&page, &MainPageBackend::warningRequested);
    page.applyControlMode(index);
    if (modeByte < 0) {
        QCOMPARE(request.count(), 0);
        QCOMPARE(warn.count(), 1);
        QCOMPARE(warn.first().at(1).toString(), warning);
        return;
    }
    QCOMPARE(warn.count(), 0);
    const auto modes = request.first().at(0).value<std::vector<uchar>>();
    // The request carries one byte for each of the 20 joints, all with the same mode.
    QCOMPARE(modes, std::vector<uchar>(20, uchar(modeByte)));
}

void TstMainPageBackend::initialPosition_data()
{
    QTest::addColumn<int>("joints");
    QTest::addColumn<std::vector<uint16_t>>("expected");
    QTest::newRow("1") << 1 << std::vector<uint16_t>{4087};
    QTest::newRow("4") << 4 << std::vector<uint16_t>{4087, 18, 3963, 2026};
    // Fewer joints take the front part of the ten preset values; joints 11 and 12 lie beyond the
    // presets and get 2048.
    QTest::newRow("12") << 12
                        << std::vector<uint16_t>{4087, 18, 3963, 2026, 4094, 4094, 2072, 4094, 39, 4093, 2048, 2048};
}

void TstMainPageBackend::initialPosition()
{
    QFETCH(int, joints);
    QFETCH(std::vector<uint16_t>, expected);
    MainPageBackend page;
    page.init({}, joints, PT::KaldorM1);
    QSignalSpy all(&page, &MainPageBackend::allPositionSetRequested);
    page.initialPosClicked();
    QCOMPARE(all.count(), 1);
    QCOMPARE(all.first().at(0).value<std::vector<uint16_t>>(), expected);
}

void TstMainPageBackend::deviceInfoAcrossConnectAndDisconnect()
{
    Tiles tiles;
    AxisDataCache cache;
    MainPageBackend page;
    page.setDataCache(&cache);
    page.init(tiles.list, 10, PT::KaldorM1);
    QSignalSpy warn(&page, &MainPageBackend::warningRequested);
    QSignalSpy save(&page, &MainPageBackend::saveConfigRequested);
    // Without a connection, saving only warns. The same click after setConnected(true) sends the
    // request.
    page.saveClicked();
    QCOMPARE(warn.count(), 1);
    QCOMPARE(warn.first().at(1).toString(), QStringLiteral("请先连接设备"));

    sdk::VendorInfo vendor;
    vendor.productModel = "KB-M1";
    vendor.softwareVersion = {1, 2, 3};
    vendor.hardwareVersion = {4, 5, 6};
    sdk::DeviceInfo device{};
    device.deviceId = 200;
    AgingTestBackend aging;
    page.setAgingBackend(&aging);
    // The vendor serial stands in when no other serial is passed, and its surrounding blanks are
    // cut. A serial passed as third argument wins and is kept as it is, so " SN1" retains its
    // blank.
    vendor.serialNumber = "  V-77 ";
    page.updateDeviceInfo(vendor, device, QString());
    QCOMPARE(aging.serialNumber(), QStringLiteral("V-77"));
    QCOMPARE(aging.firmwareVersion(), QStringLiteral("1.2.3"));
    page.updateDeviceInfo(vendor, device, QStringLiteral(" SN1"));
    QCOMPARE(aging.serialNumber(), QStringLiteral(" SN1"));
    page.updateDeviceInfo(vendor, device, QStringLiteral("SN1"));
    QSignalSpy detail(&page, &MainPageBackend::detailDataChanged);
    page.setConnected(true);
    QCOMPARE(detail.count(), 1); // the empty feedback only refreshes the texts
    QVERIFY(!cache.firstFeedbackDone());
    page.saveClicked();
    QCOMPARE(save.count(), 1);
    const QVariantMap info = page.deviceInfo();
    QCOMPARE(info.value("connectState").toString(), QStringLiteral("设备在线"));
    QCOMPARE(info.value("deviceType").toString(), QStringLiteral("KB-M1"));
    QCOMPARE(info.value("softwareVersion").toString(), QStringLiteral("1.2.3"));
    QCOMPARE(info.value("hardwareVersion").toString(), QStringLiteral("4.5.6"));
    QCOMPARE(info.value("deviceId").toString(), QStringLiteral("200"));
    QCOMPARE(info.value("errorCode").toString(), QStringLiteral("0"));
    QSignalSpy infoChanged(&page, &MainPageBackend::deviceInfoChanged);
    page.updateDeviceInfo(vendor, device, QStringLiteral("SN1"));
    // The same information again announces nothing, so repeated status updates do not disturb the
    // view.
    QCOMPARE(infoChanged.count(), 0);

    page.updateEnableState(true);
    page.setEnableHighlighted(true);
    QCOMPARE(page.enableState(), QStringLiteral("使能"));
    page.resetOnDisconnect();
    page.setConnected(false);
    // Reset and disconnect together announce the device information just once.
    QCOMPARE(infoChanged.count(), 1);
    // Offline, the map holds only the connection state; the earlier type, versions and id are
    // gone.
    QCOMPARE(page.deviceInfo(), (QVariantMap{{"connectState", QStringLiteral("设备离线")}}));
    QVERIFY(!aging.isConnected());
    // The device texts stay for the file name of a later run.
    QCOMPARE(aging.serialNumber(), QStringLiteral("SN1"));
    QCOMPARE(page.enableState(), QStringLiteral("失能"));
    QVERIFY(!page.enableHighlighted());
}

void TstMainPageBackend::missingSubBackendsAreNoError()
{
    MainPageBackend page;
    page.init({}, 10, PT::KaldorM1);
    page.updateJointFeedback({1, 2}, {3, 4}, {5, 6});
    page.updateJointLoads({1});
    page.switchDetailJoint(4);
    page.realtimePlotClicked();
    page.setConnected(true);
    // The detail joint lives in the data cache. With none attached the switch has nowhere to go,
    // the number stays at its default 1 and the texts are empty.
    QCOMPARE(page.currentDetailJoint(), 1);
    QCOMPARE(page.detailAngle(), QString());
}

void TstMainPageBackend::pressureLinesInTheAgingLog()
{
    AgingTestBackend aging;
    MainPageBackend page;
    page.setAgingBackend(&aging);
    page.init({}, 10, PT::KaldorM1);
    qint64 now = 1000;
    // The clock is in milliseconds and reads now by reference, so the test moves time simply by
    // assigning to it.
    page.setClockForTests([&now] { return now; });
    const auto lines = [&aging] { return aging.agingLog().split(QLatin1Char('\n')); };
    const QString opened = QStringLiteral(
        "[压力] 已打开压力传感器窗口；采样约每 500 ms 写入本页「老化测试」日志区，可用「保存日志」导出");
    const QString noData = QStringLiteral(
        "[压力] 当前尚无触觉数据，请等待轮询（需已连接且本窗口打开以拉取触觉）");

    // Closed window: the data arrives, no line.
    const QList<int> none;
    page.updateTactileData({1, 2}, none, none, none, none, none, none);
    QVERIFY(aging.agingLog().isEmpty());
    // Closing a window that is not open writes no closing line.
    page.setPressureWindowVisible(false);
    QVERIFY(aging.agingLog().isEmpty());
    // Fresh state: no data yet.
    MainPageBackend fresh;
    AgingTestBackend freshLog;
    fresh.setAgingBackend(&freshLog);
    fresh.setClockForTests([&now] { return now; });
    QSignalSpy toggled(&fresh, &MainPageBackend::pressurePollToggled);
    fresh.pressureSensorClicked();
    // A second click on the open window does nothing: polling is switched on once and the log gets
    // no further lines.
    fresh.pressureSensorClicked();
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(freshLog.agingLog().split('\n'), (QStringList{opened, noData}));
    now = 5000;
    // The seven lists stand for thumb, index, middle, ring and little finger, palm and back of the
    // hand. An empty one still appears in the line, with empty brackets.
    fresh.updateTactileData({7}, {8, 9}, none, none, none, none, {255});
    QCOMPARE(freshLog.agingLog().split('\n').last(),
             QStringLiteral("[压力采样] 拇指[7] 食指[8,9] 中指[] 无名指[] 小指[] 掌心[] 手背[255]"));

    // Data already there: the opening writes a sample at once; then one
    // line per 500 ms at most.
    now = 1000;
    page.pressureSensorClicked();
    QCOMPARE(lines(), (QStringList{opened, QStringLiteral("[压力采样] 拇指[1,2] 食指[] 中指[] 无名指[] 小指[] 掌心[] 手背[]")}));
    // The opening sample was written at 1000, so 499 ms later the new data is held without a line;
    // at 1500 the full 500 ms have passed and a line is due.
    now = 1499;
    page.updateTactileData({3}, none, none, none, none, none, none);
    QCOMPARE(lines().size(), 2);
    now = 1500;
    page.updateTactileData({4}, none, none, none, none, none, none);
    QCOMPARE(lines().size(), 3);
    QVERIFY(lines().last().startsWith(QStringLiteral("[压力采样] 拇指[4] ")));
    now = 1999;
    page.updateTactileData({5}, none, none, none, none, none, none);
    QCOMPARE(lines().size(), 3);
    page.setPressureWindowVisible(false);
    QCOMPARE(lines().last(), QStringLiteral("[压力] 已关闭压力传感器窗口"));
    // Reopened soon after: the spacing starts again from the opening.
    now = 2100;
    page.pressureSensorClicked();
    // Six lines in all: opened, sample, sample, closed, opened, sample. The last one shows 5, so
    // data whose line was held back at 1999 was still stored.
    QCOMPARE(lines().size(), 6);
    QVERIFY(lines().last().startsWith(QStringLiteral("[压力采样] 拇指[5] ")));
}

// Polling and visibility do not depend on an aging log: opening and closing are both announced,
// and the tactile data is kept after the window closes.
void TstMainPageBackend::pressureWindowWithoutAgingTest()
{
    MainPageBackend page;
    QSignalSpy toggled(&page, &MainPageBackend::pressurePollToggled);
    QSignalSpy visible(&page, &MainPageBackend::pressureWindowVisibleChanged);
    page.pressureSensorClicked();
    page.updateTactileData({1}, {}, {}, {}, {}, {}, {});
    page.setPressureWindowVisible(false);
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    QCOMPARE(toggled.at(1).at(0).toBool(), false);
    QCOMPARE(visible.count(), 2);
    QVERIFY(page.hasTactileData());
}

void TstMainPageBackend::agingPassThrough()
{
    MainPageBackend page;
    // No aging test: defaults, and a write goes nowhere.
    page.setAgingLogRecordEnabled(true);
    QVERIFY(!page.agingLogRecordEnabled());
    QCOMPARE(page.agingCountText(), QString());
    QCOMPARE(page.csvLogWriteErrorCount(), qulonglong(0));
    page.agingClearLogClicked();
    page.agingSaveLogClicked();

    AgingTestBackend aging;
    // Bindings made before the test was attached see its values.
    QSignalSpy count(&page, &MainPageBackend::agingCountTextChanged);
    QSignalSpy stats(&page, &MainPageBackend::csvLogStatsChanged);
    // Attaching announces the count and the CSV figures once each, because views that read the
    // defaults before would otherwise keep them.
    page.setAgingBackend(&aging);
    QCOMPARE(count.count(), 1);
    QCOMPARE(stats.count(), 1);
    page.init({}, 1, PT::GrapnelG3);
    QCOMPARE(page.agingMixTorqueDefault(), 3000);
    // init hands the product's torque maximum on to the attached aging test as well.
    QCOMPARE(aging.torqueMax(), 6500);
    QSignalSpy record(&page, &MainPageBackend::agingLogRecordEnabledChanged);
    page.setAgingLogRecordEnabled(true);
    page.setAgingLogRecordEnabled(true);
    QCOMPARE(record.count(), 1);
    QVERIFY(aging.agingLogRecordEnabled());
    QCOMPARE(page.agingCountText(), QStringLiteral("0"));
    QCOMPARE(page.csvLogStatusText(), QStringLiteral("CSV队列: 0，入队: 0，出队: 0，成功: 0，失败: 0"));

    QSignalSpy save(&page, &MainPageBackend::saveLogFileRequested);
    QSignalSpy log(&page, &MainPageBackend::agingLogChanged);
    page.agingSaveLogClicked();
    // An empty log still leads to a save request, carrying an empty text.
    QCOMPARE(save.count(), 1);
    QCOMPARE(save.first().at(0).toString(), QString());
    page.agingClearLogClicked();
    // Clearing an already empty log announces nothing.
    QCOMPARE(log.count(), 0);
    for (int i = 1; i <= AgingTestBackend::kMaxLogLines + 1; ++i)
        aging.appendLogLine(QString::number(i));
    QCOMPARE(log.count(), AgingTestBackend::kMaxLogLines + 1);
    QCOMPARE(page.agingLog().split('\n').first(), QStringLiteral("2"));
    QCOMPARE(page.agingLog().split('\n').size(), AgingTestBackend::kMaxLogLines);
    page.agingClearLogClicked();
    QCOMPARE(page.agingLog(), QString());
    // One signal per appended line, kMaxLogLines + 1 in all, plus one for the clearing.
    QCOMPARE(log.count(), AgingTestBackend::kMaxLogLines + 2);
}

void TstMainPageBackend::agingTesterPlaysTenPasses()
{
    Tiles tiles;
    AgingTestBackend aging;
    aging.init(10, tiles.list, 0);
    aging.setConnected(true);
    QSignalSpy plain(&aging, &AgingTestBackend::allPositionSetRequested);
    QSignalSpy compound(&aging, &AgingTestBackend::allPosSpeedTorqueSetRequested);
    TestActionArguments data;
    // Two positions played in ten passes make the 20 requests expected below.
    data.positions = {std::vector<uint16_t>(10, 100), std::vector<uint16_t>(10, 200)};
    data.intervals = {100, 100};
    // The tester waits between its steps: it gets a thread of its own, not
    // one of the application's pool, which may all be taken.
    BusyGlobalPool busy;
    // The slot is called by name, so the argument type has to be spelled with its full namespace
    // to match the slot's signature.
    QVERIFY(QMetaObject::invokeMethod(&aging, "recvTesterDataClicked", Q_ARG(corvane::hmi::TestActionArguments, data)));
    QTRY_COMPARE_WITH_TIMEOUT(plain.count(), 20, 15000);
    // Three times the interval given above, so that an eleventh pass, if one started, would show
    // up in the count.
    QTest::qWait(300);
    QCOMPARE(plain.count(), 20);
    QCOMPARE(compound.count(), 0);
    QCOMPARE(plain.last().at(0).value<std::vector<uint16_t>>(), std::vector<uint16_t>(10, 200));
    // The tiles follow the tester: joint 1 ends at 200, the last position played.
    QCOMPARE(tiles.at(1).commandPosition(), 200);
    // The tester counts nothing and writes nothing into the aging log.
    QCOMPARE(aging.agingCountText(), QStringLiteral("0"));
    QVERIFY(aging.agingLog().isEmpty());
}

// The page brings its fault dialog, a widget, so the test needs the application object that this
// macro creates. The moc file is included below because the class with Q_OBJECT is defined in this
// source file, not in a header.
QTEST_MAIN(TstMainPageBackend)
#include "tst_mainpagebackend.moc"
