// The control hub backend on its own: product setup and ranges from the hand
// library's getters, the mode matrix per product, the dispatch of every mode
// to its request, the built-in presets, the action library through the hub
// and the hub log.

#include "HubRecorder.h"

#include "backends/control/ActionConfigService.h"
#include "backends/control/ControlPanelBackend.h"
#include "connection/ProductCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace corvane::hmi;
using corvane::kaldor::ProductType;
using hubtest::HubRecorder;
using M = ControlConfig;

// Test data columns travel through Qt's meta-type system, so the enum has to be declared here
// before addColumn<ProductType> and QFETCH can carry it.
Q_DECLARE_METATYPE(ProductType)

namespace {

using hubtest::logLines;

// Builds the list type that the hub's getters return, so a whole list can be compared in one
// QCOMPARE. Mode enumerators can be passed as well because they convert to int.
QVariantList ints(std::initializer_list<int> values)
{
    QVariantList out;
    for (int v : values)
        out << v;
    return out;
}

// Creates the parent folders first, since opening a file for writing does not create them. QVERIFY
// inside a helper records the failure and leaves just this helper, so the calling test carries on.
void writeJson(const QString& path, const QJsonDocument& doc)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(doc.toJson());
}

// Builds one action library entry in which n axes share the value v. Without a hand the hand_type
// key is left out altogether, and the hub then lists the action for both sides.
QJsonObject action(const QString& name, int n, int v, const QString& hand = QString())
{
    QJsonObject o{{"name", name}};
    if (!hand.isEmpty())
        o.insert("hand_type", hand);
    // Axis keys count from 1: action("one", 10, 5) yields pos_axis_1 to pos_axis_10, each with the
    // value 5.
    for (int i = 1; i <= n; ++i)
        o.insert(QStringLiteral("pos_axis_%1").arg(i), v);
    return o;
}

} // namespace

// Tests take a hub from setup() or connected(), attach a HubRecorder and compare the requests it
// collected as strings. take() returns what came in since the previous take(), so a bare
// rec.take() just drops requests that are not of interest. Method arguments count joints from 0
// while single-joint requests count from 1: moving joint index 3 is recorded as pos(4,...).
class tst_ControlPanelBackend : public QObject {
    Q_OBJECT

private:
    // Stands in for the hub's executable directory and also holds files the tests write. The
    // folder is deleted when init() replaces the object or the test object goes away.
    std::unique_ptr<QTemporaryDir> exe_;
    // Passed to ActionConfigService::ensureInstance() in init() and destroyed in cleanup() after
    // the hub.
    std::unique_ptr<QObject> owner_;
    // Holds one hub at a time; replacing it ends the life of the one before.
    std::unique_ptr<ControlPanelBackend> hub_;

    // Makes a right-hand hub unless left is set. The new hub is built before the assignment
    // destroys the old one, and a reference from an earlier call must not be used afterwards.
    ControlPanelBackend& setup(ProductType product, bool left = false)
    {
        hub_ = hubtest::makeHub(product, left);
        return *hub_;
    }

    // Raises the connection flag first and the response flag second. Tests that expect requests
    // mostly start here, because a hub that is not connected answers many commands with a log line
    // instead.
    ControlPanelBackend& connected(ProductType product)
    {
        ControlPanelBackend& hub = setup(product);
        hub.setConnected(true);
        hub.setDeviceResponded(true);
        return hub;
    }

    // Selects by mode id because the position in the list depends on the product: position+torque
    // is index 1 on M1 but index 6 on M2.
    void selectHubMode(ControlPanelBackend& hub, int id)
    {
        const int index = hub.hubControlModeIds().indexOf(id);
        // Leaves the helper when the product does not offer the mode, so -1 never reaches the
        // index setter.
        QVERIFY2(index >= 0, "mode not offered");
        if (hub.currentHubControlModeIndex() == index)
            return;
        hub.setCurrentHubControlModeIndex(index);
    }

private slots:
    // Runs before each test function and each data row. The directory override and the emptied
    // actions folder must be in place before the action service is created, so that it starts
    // without entries from an earlier test.
    void init()
    {
        exe_ = std::make_unique<QTemporaryDir>();
        setHubExecutableDirForTests(exe_->path());
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        // Without this, an action saved by one test, such as "mine", could turn up in the name
        // list another test compares in full.
        QDir(data + "/actions").removeRecursively();
        owner_ = std::make_unique<QObject>();
        ActionConfigService::ensureInstance(owner_.get());
    }

    // The hub goes first because it listens to the action store, whose owner is destroyed next.
    // The directory override changes last, when no hub is left to use it.
    void cleanup()
    {
        hub_.reset();
        owner_.reset();
        setHubExecutableDirForTests(QString());
    }

    // One row per product with the values its getters must give. The last row uses a number
    // without a named product to pin down the fallback.
    void productSetup_data()
    {
        QTest::addColumn<ProductType>("product");
        QTest::addColumn<int>("joints");
        QTest::addColumn<QVariantList>("ranges"); // position min/max, velocity min/max/default, torqueMin, voltage min/max/default
        QTest::addColumn<QString>("firstLabel");
        QTest::addColumn<QString>("lastLabel");
        QTest::newRow("M1") << ProductType::KaldorM1 << 10 << ints({0, 4096, 100, 10000, 8000, 50, 0, 0, 0})
                            << "1#拇指自旋" << "10#小指弯曲";
        // The one row with a negative torque minimum and a real voltage range. Later clamping
        // tests rely on these limits: velocity 1 to 4000, torque from -500, voltage -1000 to 1000.
        QTest::newRow("M2") << ProductType::KaldorM2 << 12 << ints({0, 2000, 1, 4000, 2000, -500, -1000, 1000, 0})
                            << "1#食指侧摆1" << "12#拇指指根弯曲";
        QTest::newRow("M5") << ProductType::KaldorM5 << 10 << ints({0, 4095, 100, 10000, 8000, 50, 0, 0, 0})
                            << "1#拇指自旋" << "10#小指弯曲";
        QTest::newRow("M3") << ProductType::KaldorM3 << 4 << ints({0, 4096, 100, 8000, 6000, 50, 0, 0, 0}) << "1#关节1"
                            << "4#关节4";
        // The expected M4 labels carry no "n#" prefix, unlike those of the other rows.
        QTest::newRow("M4") << ProductType::KaldorM4 << 20 << ints({0, 4096, 100, 10000, 8000, 50, 0, 0, 0})
                            << "小指侧摆" << "大拇指指尖弯曲";
        QTest::newRow("G3") << ProductType::GrapnelG3 << 1 << ints({0, 4095, 100, 10000, 8000, 0, 0, 0, 0}) << "1#关节"
                            << "1#关节";
        QTest::newRow("G1") << ProductType::GrapnelG1 << 1 << ints({0, 4096, 100, 10000, 8000, 50, 0, 0, 0}) << "1#夹爪"
                            << "1#夹爪";
        // An unlisted product falls back to ten joints and the same ranges as M1, but with the
        // plain joint label instead of finger names.
        QTest::newRow("unknown") << ProductType(9) << 10 << ints({0, 4096, 100, 10000, 8000, 50, 0, 0, 0}) << "1#关节"
                                 << "10#关节";
    }

    void productSetup()
    {
        QFETCH(ProductType, product);
        QFETCH(int, joints);
        QFETCH(QVariantList, ranges);
        QFETCH(QString, firstLabel);
        QFETCH(QString, lastLabel);
        ControlPanelBackend& hub = setup(product);
        QCOMPARE(hub.jointCount(), joints);
        // The getters are read in the order of the ranges column, so a change to one list has to
        // be made in the other too.
        const QVariantList got = ints({hub.positionMin(), hub.positionMax(), hub.velocityMin(), hub.velocityMax(),
                                       hub.velocityDefault(), hub.torqueMin(), hub.voltageMin(), hub.voltageMax(),
                                       hub.voltageDefault()});
        QCOMPARE(got, ranges);
        QCOMPARE(hub.jointLabels().size(), joints);
        QCOMPARE(hub.jointLabels().first(), firstLabel);
        QCOMPARE(hub.jointLabels().last(), lastLabel);
        // A fresh hub puts each slider at the position minimum and each data label at 0, one entry
        // per joint.
        QCOMPARE(hub.sliderValues(), QVariantList(joints, hub.positionMin()));
        QCOMPARE(hub.dataLabels(), QVariantList(joints, 0));
        // True for the twelve-joint M2 and false for the other rows, the unknown product included.
        QCOMPARE(hub.isK12(), product == ProductType::KaldorM2);
        // The number of action entries stays at 4 whatever the joint count.
        QCOMPARE(hub.actionEntries().size(), 4);
        const QStringList log = logLines(hub);
        // The product line may stand anywhere in the log, whereas the three start-up lines checked
        // next must be its last three, in that order.
        QVERIFY2(log.contains(QStringLiteral("机型初始化：%1，%2 轴")
                                  .arg(QString::fromStdString(corvane::hmi::productDisplayName(product)))
                                  .arg(joints)),
                 qPrintable(log.join('\n')));
        QCOMPARE(log.mid(log.size() - 3), (QStringList{"系统启动完成", "所有模块初始化成功", "就绪等待用户操作"}));
    }

    // Positions are kept across a product change and fitted to the new joint count: cut when there
    // are fewer joints, filled with zeros when there are more.
    void lastPositionsFollowTheJointCount()
    {
        ControlPanelBackend& hub = setup(ProductType::KaldorM2);
        hub.syncSliders(std::vector<uint16_t>(12, 700));
        hub.initForProduct(ProductType::KaldorM1);
        // Twelve values of 700 were stored on M2; after the change to M1 ten of them come back as
        // slider values.
        hub.sendInitialPosition();
        QCOMPARE(hub.sliderValues(), QVariantList(10, 700));
        // Eleven values for ten joints: the first ten are taken and the 11 is dropped, so the last
        // slider reads 10.
        hub.syncSliders(std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        QCOMPARE(hub.sliderValues().last(), QVariant(10));
        QSignalSpy labels(&hub, &ControlPanelBackend::dataLabelsChanged);
        // Data labels are stricter than sliders. A list of 11 or of 9 does not match the ten
        // joints and is ignored as a whole, so no change signal fires.
        hub.updateDataLabels(std::vector<uint16_t>(11, 1));
        hub.updateDataLabels(std::vector<uint16_t>(9, 1));
        QCOMPARE(labels.count(), 0);
        hub.initForProduct(ProductType::KaldorM2);
        HubRecorder rec(hub);
        // Back on M2 the ten remembered values are followed by two zeros. The request goes out
        // although this hub was never marked as connected.
        hub.sendInitialPosition();
        QCOMPARE(rec.take(), QStringList{"allPosImm[1 2 3 4 5 6 7 8 9 10 0 0]"});
    }

    // Which modes each product offers and which flags go with them.
    void modeMatrix_data()
    {
        QTest::addColumn<ProductType>("product");
        QTest::addColumn<QStringList>("hubOptions");
        QTest::addColumn<QVariantList>("hubIds");
        // Holds the names of the flags expected to be true; a name that is absent stands for an
        // expected false.
        QTest::addColumn<QStringList>("flags"); // controlModes, clearErrors, fineTune, voltage, mix
        // Expected length of the single-control torque and voltage lists: one entry per joint on
        // M2, empty on the other products.
        QTest::addColumn<int>("singleLists");
        QTest::newRow("M1") << ProductType::KaldorM1 << QStringList{"位置", "位置+力矩", "位置+速度+力矩"}
                            << ints({M::Position, M::PositionTorque, M::PositionVelocityTorque}) << QStringList{"mix"} << 0;
        // The ids follow the order of the menu and not their numeric order: velocity (4) stands at
        // index 3 and torque (3) at index 4.
        QTest::newRow("M2") << ProductType::KaldorM2 << QStringList{"位置", "位置微调", "伺服", "速度", "力矩", "电压", "位置+力矩"}
                            << ints({0, 1, 2, 4, 3, 5, 6}) << QStringList{"controlModes", "fineTune", "voltage", "mix"} << 12;
        QTest::newRow("M3") << ProductType::KaldorM3 << QStringList{"位置", "位置+力矩", "位置+速度+力矩"}
                            << ints({M::Position, M::PositionTorque, M::PositionVelocityTorque}) << QStringList{"mix"} << 0;
        QTest::newRow("M4") << ProductType::KaldorM4 << QStringList{"位置模式CSP", "位置轮廓模式PP"}
                            << ints({M::Csp, M::ProfilePosition}) << QStringList{"controlModes", "clearErrors"} << 0;
        QTest::newRow("M5") << ProductType::KaldorM5 << QStringList{"位置"} << ints({M::Position}) << QStringList{} << 0;
        QTest::newRow("G3") << ProductType::GrapnelG3 << QStringList{"位置", "位置+力矩"}
                            << ints({M::Position, M::PositionTorque}) << QStringList{"mix"} << 0;
        QTest::newRow("G1") << ProductType::GrapnelG1 << QStringList{"位置"} << ints({M::Position}) << QStringList{} << 0;
    }

    // M2 is the starting point because it offers the most modes and is the only row with filled
    // single-control lists, so leftovers would show up as extra modes, flags or twelve-element
    // lists.
    void modeMatrix()
    {
        QFETCH(ProductType, product);
        QFETCH(QStringList, hubOptions);
        QFETCH(QVariantList, hubIds);
        QFETCH(QStringList, flags);
        QFETCH(int, singleLists);
        // Start from another product so that nothing of the first survives.
        ControlPanelBackend& hub = setup(ProductType::KaldorM2);
        // A product change takes two calls: this one sets the joints and ranges, the next one the
        // mode lists and flags for the same product.
        hub.initForProduct(product);
        hub.initControlModes(product);
        QCOMPARE(hub.hubControlModeOptions(), hubOptions);
        QCOMPARE(hub.hubControlModeIds(), hubIds);
        QCOMPARE(hub.controlModeSupported(), flags.contains("controlModes"));
        QCOMPARE(hub.clearErrorsSupported(), flags.contains("clearErrors"));
        QCOMPARE(hub.positionModeFineTuningSupported(), flags.contains("fineTune"));
        QCOMPARE(hub.voltageModeSupported(), flags.contains("voltage"));
        QCOMPARE(hub.mixCtrlModeSupported(), flags.contains("mix"));
        QCOMPARE(hub.singleCtrlTorqueValues().size(), singleLists);
        QCOMPARE(hub.singleCtrlVoltageValues().size(), singleLists);
        // The mixed-control lists have one entry per joint even on products without mixed modes,
        // such as M4 and M5.
        QCOMPARE(hub.mixCtrlTorqueValues().size(), hub.jointCount());
        QCOMPARE(hub.mixCtrlVelocityValues(), QVariantList(hub.jointCount(), hub.velocityDefault()));
    }

    // On M2 a mode choice in the hub is sent to the hand at once, with one mode value per joint.
    void hubModeChoiceReachesTheHand()
    {
        ControlPanelBackend& hub = connected(ProductType::KaldorM2);
        HubRecorder rec(hub);
        selectHubMode(hub, M::Torque);
        QCOMPARE(hub.currentControlModeIndex(), 4);
        QCOMPARE(rec.take(), QStringList{"mode[3 3 3 3 3 3 3 3 3 3 3 3]"});
        // Fine tuning is the position mode plus a switch, so mode 0 goes out for all joints before
        // the switch is turned on.
        selectHubMode(hub, M::PositionFineTune);
        QCOMPARE(rec.take(), (QStringList{"mode[0 0 0 0 0 0 0 0 0 0 0 0]", "fineTune(on)"}));
        // Leaving fine tuning turns the switch off before the mode is sent, the reverse of the
        // order on entry.
        selectHubMode(hub, M::Position);
        QCOMPARE(hub.currentControlModeIndex(), 0);
        QCOMPARE(rec.take(), (QStringList{"fineTune(off)", "mode[0 0 0 0 0 0 0 0 0 0 0 0]"}));
        QVERIFY(logLines(hub).last().startsWith("已发送控制模式切换请求: 位置模式"));
        hub.setConnected(false);
        hub.applyControlMode(2);
        QCOMPARE(logLines(hub).last(), QString("设置控制模式失败：设备未连接"));
        // The index is checked before the connection: the hub is disconnected here, yet the log
        // names the invalid index. 6 is refused even though M2's hub list has an entry at that
        // index, so the two lists must not share indexes.
        hub.applyControlMode(6);
        QCOMPARE(logLines(hub).last(), QString("控制模式索引无效"));
        QVERIFY(rec.take().isEmpty());
    }

    // M1 has no mode switch on the hand. Choosing a mode changes only the hub's own mixed-mode
    // state, and the log says so when a switch is requested directly.
    void hubModeOnProductsWithoutControlModes()
    {
        ControlPanelBackend& hub = connected(ProductType::KaldorM1);
        HubRecorder rec(hub);
        selectHubMode(hub, M::PositionTorque);
        QCOMPARE(hub.currentMixCtrlModeIndex(), 1);
        QVERIFY(hub.mixCtrlPosTorqueEnabled());
        QVERIFY(rec.take().isEmpty());
        hub.applyControlMode(0);
        QCOMPARE(logLines(hub).last(), QString("当前产品不支持控制模式切换"));
        // The chosen mode survives a product that offers it, else falls back.
        hub.initForProduct(ProductType::GrapnelG3);
        hub.initControlModes(ProductType::GrapnelG3);
        // Position+torque has index 1 in the lists of both M1 and G3, so the choice is kept. M5
        // offers a single mode, which leaves index 0.
        QCOMPARE(hub.currentHubControlModeIndex(), 1);
        hub.initForProduct(ProductType::KaldorM5);
        hub.initControlModes(ProductType::KaldorM5);
        QCOMPARE(hub.currentHubControlModeIndex(), 0);

        // Replaces the hub used so far; from here on only m4 may be used.
        ControlPanelBackend& m4 = connected(ProductType::KaldorM4);
        HubRecorder rec4(m4);
        selectHubMode(m4, M::ProfilePosition);
        // The request holds one value for each of M4's twenty joints, and clearing errors likewise
        // passes the joint count of 20.
        QCOMPARE(rec4.take(), QStringList{"mode[" + QStringList(20, "7").join(' ') + "]"});
        m4.clearAllErrors();
        QCOMPARE(rec4.take(), QStringList{"clearErrors(20)"});
    }

    // The limits depend on the mode: on M2 the torque mode spans -500 to 500, while
    // position+torque reaches 1000 and defaults to 300.
    void torqueRangeOfAHubMode()
    {
        ControlPanelBackend& hub = setup(ProductType::KaldorM2);
        // Joint indexes outside 0 to 11, here 99 and -4, still yield the product's limits.
        QCOMPARE(hub.torqueMaxForMode(M::Torque, 99), 500);
        QCOMPARE(hub.torqueMinForMode(M::Torque, -4), -500);
        QCOMPARE(hub.torqueMaxForMode(M::PositionTorque, 0), 1000);
        QCOMPARE(hub.torqueDefaultForMode(M::PositionTorque, 3), 300);
    }

    // executeAllSliders in every mode: the request it becomes.
    void dispatchByMode_data()
    {
        QTest::addColumn<ProductType>("product");
        QTest::addColumn<int>("modeId");
        QTest::addColumn<QStringList>("expected");
        // The position part of the expected requests, for twelve and ten joints. dispatchByMode()
        // sets all joints to 100 beforehand.
        const QString p12 = QStringList(12, "100").join(' ');
        const QString p10 = QStringList(10, "100").join(' ');
        QTest::newRow("M2 position") << ProductType::KaldorM2 << int(M::Position) << QStringList{"allPosImm[" + p12 + "]"};
        QTest::newRow("M2 servo") << ProductType::KaldorM2 << int(M::Servo) << QStringList{"allPosImm[" + p12 + "]"};
        // Velocity mode takes two requests in this order: the stored velocities, here the default
        // 2000, and then the positions.
        QTest::newRow("M2 velocity") << ProductType::KaldorM2 << int(M::Velocity)
                                     << QStringList{"allVelImm[" + QStringList(12, "2000").join(' ') + "]",
                                                    "allPosImm[" + p12 + "]"};
        // Positions and torques travel in one request. The second 100s are not the joint inputs
        // but the torque default of this mode, which is separate from the 300 used in
        // position+torque.
        QTest::newRow("M2 torque") << ProductType::KaldorM2 << int(M::Torque)
                                   << QStringList{"allTorqueImm[" + p12 + "|" + QStringList(12, "100").join(' ') + "]"};
        // Only voltages are sent, at their default 0; the joint inputs of 100 do not appear in the
        // request.
        QTest::newRow("M2 voltage") << ProductType::KaldorM2 << int(M::Voltage)
                                    << QStringList{"allVoltImm[" + QStringList(12, "0").join(' ') + "]"};
        QTest::newRow("M2 position+torque") << ProductType::KaldorM2 << int(M::PositionTorque)
                                            << QStringList{"mixPtImm[" + p12 + "|" + QStringList(12, "300").join(' ') + "]"};
        // The request lists position, torque and velocity in that order, which differs from the
        // order in the mode's name. 300 and 8000 are M1's defaults.
        QTest::newRow("M1 position+velocity+torque")
            << ProductType::KaldorM1 << int(M::PositionVelocityTorque)
            << QStringList{"mixPvtImm[" + p10 + "|" + QStringList(10, "300").join(' ') + "|"
                           + QStringList(10, "8000").join(' ') + "]"};
        QTest::newRow("M4 profile") << ProductType::KaldorM4 << int(M::ProfilePosition)
                                    << QStringList{"allPosImm[" + QStringList(20, "100").join(' ') + "]"};
    }

    // Drives a connected hub into the row's mode, sets the inputs and checks the single call that
    // sends them.
    void dispatchByMode()
    {
        QFETCH(ProductType, product);
        QFETCH(int, modeId);
        QFETCH(QStringList, expected);
        ControlPanelBackend& hub = connected(product);
        selectHubMode(hub, modeId);
        for (int i = 0; i < hub.jointCount(); ++i)
            hub.setJointInput(i, 100);
        // The recorder is attached only after the mode choice and the inputs, so their requests do
        // not mix with those of executeAllSliders().
        HubRecorder rec(hub);
        QSignalSpy trace(&hub, &ControlPanelBackend::positionCommand);
        hub.executeAllSliders();
        QCOMPARE(rec.take(), expected);
        // One trace signal per call, even in velocity mode with its two requests. Its second
        // argument is 0 for all joints and the joint's number from 1 for a single one.
        QCOMPARE(trace.count(), 1);
        QCOMPARE(trace.at(0).at(1).toInt(), 0);
    }

    // A slider move normally sends the full position list; with real-time sliders on, it sends
    // just the joint that moved.
    void sliderMovesAndAlignment()
    {
        ControlPanelBackend& hub = connected(ProductType::KaldorM1);
        HubRecorder rec(hub);
        // 5000 is above M1's maximum and is stored and sent as 4096, with the other nine joints at
        // their current 0.
        hub.setJointSlider(3, 5000);
        QCOMPARE(hub.sliderValues().at(3).toInt(), 4096);
        QCOMPARE(rec.take(), QStringList{"allPos[0 0 0 4096 0 0 0 0 0 0]"});
        // -1 and 10 lie just outside the ten joints and are ignored without a request.
        hub.setJointSlider(-1, 5);
        hub.setJointSlider(10, 5);
        QVERIFY(rec.take().isEmpty());
        hub.setRealtimeSliderEnabled(true);
        QSignalSpy trace(&hub, &ControlPanelBackend::positionCommand);
        // -7 is raised to 0, and index 3 becomes joint 4 both in the request and in the trace
        // signal.
        hub.setJointSlider(3, -7);
        QCOMPARE(rec.take(), QStringList{"pos(4,0)"});
        QCOMPARE(trace.at(0).at(1).toInt(), 4);
        // The list is fitted to ten joints: twelve values are cut and eight are filled up with
        // zeros. The flag selects the immediate form of the request.
        hub.dispatchPositions(std::vector<uint16_t>(12, 5), false);
        hub.dispatchPositions(std::vector<uint16_t>(8, 5), true);
        QCOMPARE(rec.take(), (QStringList{"allPos[5 5 5 5 5 5 5 5 5 5]", "allPosImm[5 5 5 5 5 5 5 5 0 0]"}));
    }

    // Covers the hub's single entry point for values: mode id, field name, joint index, value and
    // a final flag. It checks what is stored, how it is clamped and when a request follows.
    void hubSetValueStoresAndSends()
    {
        ControlPanelBackend& hub = setup(ProductType::KaldorM2);
        HubRecorder rec(hub);
        hub.hubSetValue(M::Position, "position", 0, 100, false);
        QVERIFY(rec.take().isEmpty()); // not connected: nothing stored or sent
        QCOMPARE(hub.sliderValues().at(0).toInt(), 0);
        hub.setConnected(true);
        // One call fills two lists with different limits: 10000 stays as it is in the mixed list
        // but becomes 4000 in the single-control list.
        hub.hubSetValue(M::Velocity, "velocity", 1, 10000, false);
        QCOMPARE(hub.mixCtrlVelocityValues().at(1).toInt(), 10000);
        QCOMPARE(hub.singleCtrlVelocityValues().at(1).toInt(), 4000);
        // At the lower end -5 becomes 0 in the mixed list and 1 in the single-control list.
        hub.hubSetValue(M::Velocity, "velocity", 1, -5, true);
        QCOMPARE(hub.mixCtrlVelocityValues().at(1).toInt(), 0);
        QCOMPARE(hub.singleCtrlVelocityValues().at(1).toInt(), 1);
        rec.take();
        // A voltage is clamped and stored, but nothing is sent here. It reaches the hand through
        // the confirm calls, and those send only while voltage mode is selected.
        hub.hubSetValue(M::Voltage, "voltage", 2, 1500, false);
        QCOMPARE(hub.singleCtrlVoltageValues().at(2).toInt(), 1000);
        QVERIFY(rec.take().isEmpty());
        hub.hubConfirmVoltageAt(2); // not in voltage mode yet
        QVERIFY(rec.take().isEmpty());
        selectHubMode(hub, M::Voltage);
        rec.take();
        hub.hubConfirmVoltageAt(2);
        QCOMPARE(rec.take(), QStringList{"volt(3,1000)"});
        // Sends all twelve stored voltages; index 2 still holds the clamped 1000 and the rest are
        // at their default.
        hub.hubConfirmAllVoltages();
        QCOMPARE(rec.take(), QStringList{"allVoltImm[0 0 1000 0 0 0 0 0 0 0 0 0]"});

        hub.setRealtimeSliderEnabled(true);
        selectHubMode(hub, M::Torque);
        rec.take();
        // With real-time sliders on, the field name picks the request: 9999 as torque goes out as
        // 500, whereas a position set in the same mode goes out as a plain position.
        hub.hubSetValue(M::Torque, "torque", 0, 9999, true);
        QCOMPARE(rec.take(), QStringList{"torque(1,500)"});
        hub.hubSetValue(M::Torque, "position", 0, 123, true);
        QCOMPARE(rec.take(), QStringList{"pos(1,123)"});
        // The mode id passed in decides the request, not the selected mode: torque mode is still
        // active, yet a position+torque request is sent with the joint's stored position 0.
        hub.hubSetValue(M::PositionTorque, "torque", 1, 50, true);
        QCOMPARE(rec.take(), QStringList{"mixPt(2,0,50)"});
        // An unknown field stores nothing. The position request is still sent, but with the 123
        // stored earlier and not with 5.
        hub.hubSetValue(M::Position, "unknown", 0, 5, true);
        QCOMPARE(rec.take(), QStringList{"pos(1,123)"});
    }

    // The voltage of one joint goes to the hand as stored: clamped, never raw.
    void voltageSetPointSendsTheClampedValue()
    {
        ControlPanelBackend& hub = connected(ProductType::KaldorM2);
        selectHubMode(hub, M::Voltage);
        HubRecorder rec(hub);
        // While voltage mode is active this setter sends at once, without a confirm call. 5000 and
        // -3000 end at the two limits, and index 4 is joint 5 in the request.
        hub.setSingleCtrlVoltageAt(4, 5000);
        QCOMPARE(hub.singleCtrlVoltageValues().at(4).toInt(), 1000);
        hub.setSingleCtrlVoltageAt(4, -3000);
        QCOMPARE(rec.take(), (QStringList{"volt(5,1000)", "volt(5,-1000)"}));
        hub.setSingleCtrlVoltageAt(4, -1000); // unchanged: nothing sent
        QVERIFY(rec.take().isEmpty());
    }

    // The single setter stores and sends, whereas the list appliers only store.
    void valueSettersAndAppliers()
    {
        ControlPanelBackend& hub = connected(ProductType::KaldorM2);
        selectHubMode(hub, M::Velocity);
        HubRecorder rec(hub);
        hub.setSingleCtrlVelocityAt(0, 2000); // the stored default
        QVERIFY(rec.take().isEmpty());
        // 9000 is clamped to 4000, and the full velocity list is sent even though just one joint
        // changed.
        hub.setSingleCtrlVelocityAt(0, 9000);
        QCOMPARE(rec.take(), QStringList{"allVel[4000 " + QStringList(11, "2000").join(' ') + "]"});
        QSignalSpy torques(&hub, &ControlPanelBackend::mixCtrlTorqueValuesChanged);
        // A short list changes only the leading joints: 5000 becomes 1000, -1 becomes 0 and the
        // third joint keeps its default 300. The whole call announces one change.
        hub.applyMixCtrlTorqueValues(ints({5000, -1}));
        QCOMPARE(torques.count(), 1);
        QCOMPARE(hub.mixCtrlTorqueValues().mid(0, 3), ints({1000, 0, 300}));
        // The lower limit on this route is 1, whereas hubSetValue() stores a 0 in the same list.
        hub.applyMixCtrlVelocityValues(ints({0}));
        QCOMPARE(hub.mixCtrlVelocityValues().at(0).toInt(), 1);
        QVERIFY(rec.take().isEmpty());
    }

    // Runs the same four commands without and then with a connection. Each leaves a log line
    // either way, but requests appear only in the second pass.
    void commandsWithLogLines()
    {
        ControlPanelBackend& hub = setup(ProductType::KaldorM1);
        HubRecorder rec(hub);
        hub.stopAllMotion();
        // The connection is checked before the product's abilities: M1 cannot clear errors, yet
        // this line reports the lack of a connection.
        hub.clearAllErrors();
        hub.gestureFist();
        hub.gestureOpen();
        QVERIFY(rec.take().isEmpty());
        QCOMPARE(logLines(hub).mid(logLines(hub).size() - 4),
                 (QStringList{"停止失败：设备未连接", "清除错误失败：设备未连接", "握拳失败：设备未连接", "张开失败：设备未连接"}));
        hub.setConnected(true);
        hub.stopAllMotion();
        hub.clearAllErrors();
        hub.gestureFist();
        hub.gestureOpen();
        // Three requests for four commands, because M1 has no request for clearing errors. The
        // stop request carries the joint count.
        QCOMPARE(rec.take(), (QStringList{"stop(10)", "gesture(2)", "gesture(1)"}));
        QCOMPARE(logLines(hub).mid(logLines(hub).size() - 4),
                 (QStringList{"已发送停止所有动作指令", "当前产品不支持清除错误指令", "已发送握拳指令", "已发送张开指令"}));
    }

    // Losing the connection also clears the response flag. Both slots append to one list so that
    // the order of the two signals can be checked.
    void connectionStateSignals()
    {
        ControlPanelBackend& hub = connected(ProductType::KaldorM1);
        QStringList order;
        connect(&hub, &ControlPanelBackend::connectedChanged, this, [&] { order << "connected"; });
        connect(&hub, &ControlPanelBackend::deviceRespondedChanged, this, [&] { order << "responded"; });
        // The hub is already connected, so setting the flag again must stay silent.
        hub.setConnected(true);
        QVERIFY(order.isEmpty());
        hub.setConnected(false);
        QCOMPARE(order, (QStringList{"responded", "connected"}));
        QVERIFY(!hub.deviceResponded());
    }

    // The second round repeats the same values, so each of the four signals must still have fired
    // just once.
    void csvLogSettingsAnnounceOnlyChanges()
    {
        ControlPanelBackend& hub = setup(ProductType::KaldorM1);
        QSignalSpy enabled(&hub, &ControlPanelBackend::csvLogEnabledChanged);
        QSignalSpy path(&hub, &ControlPanelBackend::csvLogPathChanged);
        QSignalSpy actionEnabled(&hub, &ControlPanelBackend::actionCsvLogEnabledChanged);
        QSignalSpy actionPath(&hub, &ControlPanelBackend::actionCsvLogPathChanged);
        for (int round = 0; round < 2; ++round) {
            hub.setCsvLogEnabled(true);
            hub.setCsvLogPath("/tmp/a.csv");
            hub.setActionCsvLogEnabled(true);
            hub.setActionCsvLogPath("/tmp/b.csv");
        }
        QVERIFY(hub.csvLogEnabled());
        QCOMPARE(hub.csvLogPath(), QString("/tmp/a.csv"));
        QVERIFY(hub.actionCsvLogEnabled());
        QCOMPARE(hub.actionCsvLogPath(), QString("/tmp/b.csv"));
        QCOMPARE(enabled.count(), 1);
        QCOMPARE(path.count(), 1);
        QCOMPARE(actionEnabled.count(), 1);
        QCOMPARE(actionPath.count(), 1);
        // Changing the general log settings again raises only their own counters; the action log's
        // stay at 1.
        hub.setCsvLogEnabled(false);
        hub.setCsvLogPath(QString());
        QVERIFY(!hub.csvLogEnabled());
        QVERIFY(hub.csvLogPath().isEmpty());
        QCOMPARE(enabled.count(), 2);
        QCOMPARE(path.count(), 2);
        QCOMPARE(actionEnabled.count(), 1);
        QCOMPARE(actionPath.count(), 1);
    }

    // Expected number of presets and the name of the first one, which is the zero position on each
    // product, named differently on G3 and G1.
    void presetTables_data()
    {
        QTest::addColumn<ProductType>("product");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::newRow("M1") << ProductType::KaldorM1 << 18 << "全零位";
        QTest::newRow("M5") << ProductType::KaldorM5 << 18 << "全零位";
        QTest::newRow("M2") << ProductType::KaldorM2 << 4 << "全零位";
        QTest::newRow("M3") << ProductType::KaldorM3 << 3 << "全零位";
        QTest::newRow("M4") << ProductType::KaldorM4 << 1 << "全零位";
        QTest::newRow("G3") << ProductType::GrapnelG3 << 3 << "零位";
        QTest::newRow("G1") << ProductType::GrapnelG1 << 3 << "零位";
    }

    void presetTables()
    {
        QFETCH(ProductType, product);
        QFETCH(int, count);
        QFETCH(QString, first);
        ControlPanelBackend& hub = setup(product);
        const QVariantList list = hub.builtinPresetList();
        QCOMPARE(list.size(), count);
        QCOMPARE(list.first().toMap().value("name").toString(), first);
        // -1 stands for no selection; a new hub has none.
        QCOMPARE(hub.selectedBuiltinPresetIndex(), -1);
    }

    // A preset takes effect in one of two ways: on M2 the tested ones become a gesture request,
    // while on M4 the zero preset moves the sliders.
    void applyingPresets()
    {
        ControlPanelBackend& m1 = connected(ProductType::KaldorM1);
        QCOMPARE(m1.builtinPresetList().at(1).toMap().value("icon").toString(), QString::fromUtf8("\U0001F590"));
        QCOMPARE(m1.builtinPresetList().at(17).toMap().value("name").toString(), QString("抓握"));
        ControlPanelBackend& hub = connected(ProductType::KaldorM2);
        HubRecorder rec(hub);
        hub.applyBuiltinPreset(3);
        QCOMPARE(rec.take(), QStringList{"gesture(4)"});
        QCOMPARE(logLines(hub).last(), QString("已应用内置预设: 装箱"));
        // M2 has four presets, so 4 is one past the end. Both this and -1 are refused with the
        // same log line.
        hub.applyBuiltinPreset(4);
        hub.applyBuiltinPreset(-1);
        QCOMPARE(logLines(hub).last(), QString("内置预设索引无效"));
        hub.setConnected(false);
        hub.applyBuiltinPreset(1);
        QVERIFY(rec.take().isEmpty());
        QCOMPARE(logLines(hub).last(), QString("「张开手」设备未连接，未发送"));

        // On M4 the sliders follow the preset even without a connection, and the log line says
        // that nothing was sent.
        ControlPanelBackend& m4 = setup(ProductType::KaldorM4);
        for (int i = 0; i < 20; ++i)
            m4.setJointInput(i, 900);
        // All twenty sliders change under a single signal.
        QSignalSpy sliders(&m4, &ControlPanelBackend::sliderValuesChanged);
        m4.applyBuiltinPreset(0);
        QCOMPARE(sliders.count(), 1);
        QCOMPARE(m4.sliderValues(), QVariantList(20, 0));
        QCOMPARE(logLines(m4).last(), QString("已同步滑块「全零位」，但设备未连接，未发送到设备"));
        QSignalSpy selected(&m4, &ControlPanelBackend::selectedBuiltinPresetIndexChanged);
        // The selection setter does not check the range: 99 is kept although M4 has one preset.
        // Repeating the value emits nothing.
        m4.setSelectedBuiltinPresetIndex(99);
        m4.setSelectedBuiltinPresetIndex(99);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(m4.selectedBuiltinPresetIndex(), 99);
    }

    // The factory file is written before the hub is set up, so its entries are there when the
    // names are first read. Entries for the other hand are left out, and "None" heads the list.
    void actionNamesFollowTheHandSide()
    {
        writeJson(ActionConfigService::factoryActionsPath(ProductType::KaldorM1),
                  QJsonDocument(QJsonArray{action("b-left", 10, 1, "left"), action("a-right", 10, 2, "right"),
                                           action("c-both", 10, 3)}));
        ControlPanelBackend& hub = setup(ProductType::KaldorM1);
        QCOMPARE(hub.actionNames(), (QStringList{"None", "a-right", "c-both"}));
        QSignalSpy names(&hub, &ControlPanelBackend::actionNamesChanged);
        hub.setLeftHand(true);
        // A repeated side changes nothing, so a single signal is expected for the two calls.
        hub.setLeftHand(true);
        QCOMPARE(names.count(), 1);
        QCOMPARE(hub.actionNames(), (QStringList{"None", "b-left", "c-both"}));
        // A second setup adds no second connection to the store.
        hub.initForProduct(ProductType::KaldorM1);
        names.clear();
        // Emitting the store's signal by hand counts the connections: a second one from
        // initForProduct() would give two name signals.
        emit ActionConfigService::instance()->actionMapChanged();
        QCOMPARE(names.count(), 1);
    }

    // Follows one factory action and one user action through saving, selecting, overriding and
    // deleting. The steps build on each other, so their order matters.
    void actionLibraryThroughTheHub()
    {
        writeJson(ActionConfigService::factoryActionsPath(ProductType::KaldorM1),
                  QJsonDocument(QJsonArray{action("fist", 10, 3000)}));
        ControlPanelBackend& hub = connected(ProductType::KaldorM1);
        HubRecorder rec(hub);
        hub.saveAction("");
        QCOMPARE(rec.take(), QStringList{"warning:保存动作:失败，取消保存或动作名为空"});
        // The input is clamped to 4096 before saving, which is the value the store returns below.
        hub.setJointInput(0, 5000);
        hub.saveAction("mine");
        QCOMPARE(rec.take().last(), QString("info:保存动作:保存成功"));
        QCOMPARE(ActionConfigService::instance()->actionPositions("mine").at(0), uint16_t(4096));
        QCOMPARE(hub.actionNames(), (QStringList{"None", "fist", "mine"}));

        QSignalSpy sliders(&hub, &ControlPanelBackend::sliderValuesChanged);
        // Neither "None" nor an unknown name touches the sliders.
        hub.selectAction("None");
        hub.selectAction("missing");
        QCOMPARE(sliders.count(), 0);
        hub.selectAction("fist");
        QCOMPARE(hub.sliderValues(), QVariantList(10, 3000));
        QVERIFY(rec.take().isEmpty()); // selecting sends nothing

        QVERIFY(!hub.canDeleteAction("fist"));
        QCOMPARE(hub.actionDeleteConfirmText("fist"), QString("动作 \"fist\" 来自出厂动作库，无法删除。"));
        QCOMPARE(hub.actionDeleteConfirmText("mine"), QString("确定要删除动作 \"mine\" 吗？此操作不可撤销。"));
        // Saving under a factory name creates a custom version on top of it. That makes "fist"
        // deletable, and deleting it brings the factory values back instead of removing the name.
        hub.saveAction("fist");
        rec.take();
        QVERIFY(hub.canDeleteAction("fist"));
        QVERIFY(hub.actionDeleteConfirmText("fist").startsWith("动作 \"fist\" 在出厂动作库中也存在。"));
        hub.deleteAction("fist");
        QCOMPARE(rec.take(), QStringList{"info:删除动作:已删除自定义版本，\"fist\" 已恢复为出厂值"});
        QVERIFY(hub.actionNames().contains("fist"));
        hub.deleteAction("mine");
        QCOMPARE(rec.take(), QStringList{"info:删除动作:已删除 \"mine\""});
        // Deleting leaves a backup next to the custom actions file.
        QVERIFY(QFileInfo::exists(ActionConfigService::customActionsPath(ProductType::KaldorM1) + ".bak"));
        // Only the factory entry is left at this point, so deletion is refused again.
        hub.deleteAction("fist");
        QCOMPARE(rec.take(), QStringList{"warning:删除动作:该动作来自出厂动作库，无法删除"});
        QCOMPARE(hub.actionDeleteConfirmText("nope"), QString("未找到动作 \"nope\"。"));
    }

    // Export writes straight to the chosen path. Import has two steps: loading shows a preview
    // with a token, and only committing that token changes the library.
    void exportAndImportThroughTheHub()
    {
        ControlPanelBackend& hub = connected(ProductType::KaldorM1);
        HubRecorder rec(hub);
        // The empty library is reported before the path is looked at. Once there is an action to
        // export, the same call ends without a message.
        hub.exportActionsJson(QString());
        QCOMPARE(rec.take(), QStringList{"warning:导出文件:失败，无动作可导出"});
        hub.saveAction("one");
        rec.take();
        hub.exportActionsJson(QString());
        QVERIFY(rec.take().isEmpty());
        // The folder does not exist yet and its name contains a space and a #, so the export has
        // to decode the URL correctly and create the folder.
        const QString out = exe_->path() + "/dir #1/out.json";
        hub.exportActionsJson(QUrl::fromLocalFile(out).toString());
        QCOMPARE(rec.take(), QStringList{"info:导出文件:导出成功"});
        QVERIFY(QFileInfo::exists(out));

        const QString in = exe_->path() + "/in.json";
        // "one" is already in the library and "two" is not, which puts them in different preview
        // lists: new names in the third argument, existing ones in the fourth.
        writeJson(in, QJsonDocument(QJsonArray{action("one", 10, 5), action("two", 10, 6)}));
        QSignalSpy preview(&hub, &ControlPanelBackend::actionsImportPreview);
        hub.loadActionsJson(QUrl::fromLocalFile(in).toString());
        QCOMPARE(preview.count(), 1);
        const QString token = preview.at(0).at(0).toString();
        QCOMPARE(preview.at(0).at(1).toString(), in);
        QCOMPARE(preview.at(0).at(2).toStringList(), QStringList{"two"});
        QCOMPARE(preview.at(0).at(3).toStringList(), QStringList{"one"});
        QCOMPARE(hub.pendingImportToken(), token);
        // Cancelling invalidates the token, so the commit that follows is refused with a warning.
        hub.cancelActionsImport(QString());
        QVERIFY(hub.pendingImportToken().isEmpty());
        hub.commitActionsImport(token);
        QCOMPARE(rec.take(), QStringList{"warning:导入动作文件:导入已失效，请重新导入"});
        // A plain path is accepted as well as a URL. The second load has its own token, found in
        // the second recorded signal.
        hub.loadActionsJson(in);
        hub.commitActionsImport(preview.at(1).at(0).toString());
        QCOMPARE(rec.take(), QStringList{"info:导入动作文件:导入成功"});
        QCOMPARE(hub.actionNames(), (QStringList{"None", "one", "two"}));
        hub.loadActionsJson(exe_->path() + "/missing.json");
        QCOMPARE(rec.take(), QStringList{"warning:导入动作文件:文件不存在：" + exe_->path() + "/missing.json"});
    }

    // While the tester runs, saving, deleting and exporting are refused. That check comes first:
    // the library is empty here, yet the export warning names the running action.
    void testerRefusesLibraryChanges()
    {
        ControlPanelBackend& hub = connected(ProductType::KaldorM1);
        HubRecorder rec(hub);
        hub.setTesterRunning(true);
        hub.saveAction("x");
        hub.deleteAction("x");
        hub.exportActionsJson("/tmp/x.json");
        QCOMPARE(rec.take(), (QStringList{"warning:保存失败:失败，请停止当前当前动作", "warning:删除动作:失败，请停止当前动作",
                                          "warning:导出文件:失败，请停止当前当前动作"}));
        hub.setTesterRunning(false);
    }

    // Covers how the log view gathers lines and how saving tracks what has already been written.
    void logLinesAndSaving()
    {
        ControlPanelBackend& hub = setup(ProductType::KaldorM1);
        hub.clearLog();
        QVERIFY(hub.logText().isEmpty());
        QSignalSpy changed(&hub, &ControlPanelBackend::logTextChanged);
        for (int i = 0; i < 50; ++i)
            hub.appendLogLine(QStringLiteral("line %1").arg(i));
        hub.appendLogLine(QString());
        // Change signals are gathered and delivered from the event loop, so fifty lines lead to
        // one signal. The empty line adds nothing, which keeps the count at 50 instead of 51.
        QVERIFY(changed.wait(1000));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(hub.logText().split('\n').size(), 50);
        // A line of 300 characters is over the 256-byte limit; it is shortened and a warning line
        // follows as an entry of its own.
        hub.appendLogLine(QString(300, 'x'));
        QCOMPARE(hub.logText().split('\n').last(), QString("[WARN] previous line truncated to 256 bytes"));

        HubRecorder rec(hub);
        const QString file = exe_->path() + "/saved log.txt";
        // The path arrives with blanks around it and as an encoded URL; both are resolved, as the
        // plain path in the message shows.
        hub.saveLog(QStringLiteral("  ") + QUrl::fromLocalFile(file).toString() + QStringLiteral(" "));
        QCOMPARE(rec.take(), QStringList{"info:提示:日志保存成功：" + file});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("["));
        // Saving covers only lines added since the last save, so a second call has nothing to
        // write.
        hub.saveLog(file);
        QCOMPARE(rec.take(), QStringList{"info:提示:暂无新日志内容可保存"});
        // A new line is needed first, otherwise the next call would stop at the message about no
        // new content and never try to write.
        hub.appendLogLine("again");
        // A file name of over 300 characters exceeds the usual limit of file systems, which makes
        // the write fail reliably.
        hub.saveLog(exe_->path() + "/missing-dir/../" + QString(300, 'n') + ".txt");
        QCOMPARE(rec.take(), QStringList{"warning:保存失败:写入文件失败，请检查路径权限"});
        hub.saveLog(QString());
        QVERIFY(rec.take().isEmpty());
        QVERIFY(hub.suggestManualSaveFileName().startsWith("file://"));
        QVERIFY(hub.suggestManualSaveFileName().endsWith("_manual.txt"));
        // No device details are known in this test, so the three leading parts of the name read
        // "unknown", the third one after its "f" prefix.
        QVERIFY(hub.suggestManualSaveFileName().contains("/unknown_unknown_funknown_Bench2.7.2_"));
    }

    // The sequences folder must exist once its getter returns; for the other two only the end of
    // the path is checked.
    void foldersAndUrls()
    {
        ControlPanelBackend& hub = setup(ProductType::KaldorM1);
        QVERIFY(hub.getActionsDirectory().endsWith("/Kaldor-Bench/Actions"));
        QVERIFY(QFileInfo(hub.getSequencesDirectory()).isDir());
        QVERIFY(hub.getSystemLogDirectory().endsWith("/system_logs"));
        QCOMPARE(hub.toFileDialogUrl(QString()), QString());
        // The # has to be encoded as %23, since it would otherwise start the URL's fragment and
        // cut the path short. The blank stays readable.
        QCOMPARE(hub.toFileDialogUrl("/tmp/a #b"), QString("file:///tmp/a %23b"));
    }
};

// Supplies main() with a QCoreApplication and no GUI, which is enough for the event loop that the
// log test waits on. The moc file is included below because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(tst_ControlPanelBackend)
#include "tst_controlpanelbackend.moc"
