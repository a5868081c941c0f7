// The debug page's work for its register, curve and report tabs, against the
// simulated hand: register read-back and writes for the browser, recorder
// samples that follow the chosen joint, the hand's identity and the test
// results written into the report.
#include "app/AppContext.h"
#include "backends/tests/CurvedGraphBackend.h"
#include "backends/tests/DebugBackend.h"
#include "backends/tests/SeleteWidgetBackend.h"
#include "backends/tests/TableWidgetsBackend.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

using namespace corvane::hmi;
namespace sim = corvane::kaldor::sim;

namespace {

// Returns cell 2 of the first row whose cell 0 equals the address, or an invalid QVariant when no
// row matches. Callers also look at the type: the cell holds a QString until the register has been
// read from a hand, and a double afterwards.
QVariant registerValue(const SeleteWidgetBackend& b, const QString& address)
{
    for (const QVariant& row : b.tableData()) {
        const QVariantList cells = row.toList();
        if (cells.value(0).toString() == address)
            return cells.value(2);
    }
    return {};
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each data row of
// reportResults(), so no test sees another's backends or table contents. A test that needs a hand
// calls connectHand() itself.
class TstDebugBackendTabs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reportResults_data();
    void reportResults();
    void identityFillsTheReport();
    void failedIdentityLeavesTheConnectionRows();
    void browserReadsBackAndWrites();
    void browserReadFailureIsReported();
    void curveSamplesFollowTheJoint();
    void disconnectStopsTheRecorder();
    void englishTableLeavesTheReportChinese();

private:
    void connectHand();

    // The fixture owns all six objects: init() creates them and cleanup() deletes them.
    AppContext* context_ = nullptr;
    ConnectionBackend* connection_ = nullptr;
    DebugBackend* debug_ = nullptr;
    SeleteWidgetBackend* registers_ = nullptr;
    CurvedGraphBackend* curves_ = nullptr;
    TableWidgetsBackend* report_ = nullptr;
};

void TstDebugBackendTabs::init()
{
    sim::reset();
    context_ = new AppContext;
    connection_ = new ConnectionBackend;
    context_->setConnectionBackend(connection_);
    debug_ = new DebugBackend;
    registers_ = new SeleteWidgetBackend;
    curves_ = new CurvedGraphBackend;
    report_ = new TableWidgetsBackend;
    // The null arguments are pages this test does not build, among them the motor control page
    // (first) and the firmware page (fifth). The model has to work without them.
    debug_->init(nullptr, registers_, curves_, report_, nullptr, nullptr, nullptr, connection_);
}

void TstDebugBackendTabs::cleanup()
{
    // The model goes first because it was given pointers to the backends deleted after it.
    delete debug_;
    delete registers_;
    delete curves_;
    delete report_;
    delete connection_;
    delete context_;
    sim::reset();
}

void TstDebugBackendTabs::connectHand()
{
    // Emitting the backend's signal stands in for the user moving the slider. The hand is checked
    // on the next line without an event loop, so connecting has to finish inside the emit.
    emit connection_->sliderConnectionChangedByUser(true);
    QVERIFY(context_->privateHand() != nullptr);
}

void TstDebugBackendTabs::reportResults_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("ret");
    QTest::addColumn<int>("flag");
    // Lists the rows whose column 3 must change to the text; every row left out must stay as it
    // was.
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("text");
    // The four-finger run (flag 0) fills its own row, the thumb run (flag 1)
    // the next one.
    QTest::newRow("four fingers fast") << "time" << true << 0 << QList<int>{13} << "合格";
    QTest::newRow("four fingers slow") << "time" << false << 0 << QList<int>{13} << "不合格";
    QTest::newRow("thumb slow") << "time" << false << 1 << QList<int>{14} << "不合格";
    QTest::newRow("thumb fast") << "time" << true << 1 << QList<int>{14} << "合格";
    // A flag that is neither 0 nor 1 must write nothing, hence the empty row list and empty text.
    QTest::newRow("other flag") << "time" << true << 2 << QList<int>{} << "";
    // The meaning is inverted here: true reports that the temperature was exceeded, so it gives
    // 不合格. The flag column is not passed on for the temperature and aging rows.
    QTest::newRow("too hot") << "temperature" << true << 0 << QList<int>{19} << "不合格";
    QTest::newRow("cool") << "temperature" << false << 0 << QList<int>{19} << "合格";
    // One aging result fills two rows, 20 and 21, with the same text.
    QTest::newRow("aging passed") << "aging" << true << 0 << QList<int>{20, 21} << "合格";
    QTest::newRow("aging failed") << "aging" << false << 0 << QList<int>{20, 21} << "不合格";
}

void TstDebugBackendTabs::reportResults()
{
    QFETCH(QString, slot);
    QFETCH(bool, ret);
    QFETCH(int, flag);
    QFETCH(QList<int>, rows);
    QFETCH(QString, text);
    TestReportTableModel* m = report_->tableModel();
    // Filling every result cell with a marker first makes any stray write visible, even one that
    // only blanks a cell.
    for (int r = 0; r < m->rowCount(); ++r)
        m->setCellValue(r, 3, "typed");
    // No hand is needed for these.
    if (slot == "time")
        debug_->sendTestTimeFlagClicked(ret, flag);
    else if (slot == "temperature")
        debug_->setTemperatureFlagClicked(ret);
    else
        debug_->Aging_test_results_cliecked(ret);
    for (int r = 0; r < m->rowCount(); ++r) {
        // For "four fingers slow", row 13 must read 不合格 while row 14, the thumb's, and all the
        // others still read "typed".
        QCOMPARE(m->cellText(r, 3), rows.contains(r) ? text : QString("typed"));
        // The result must not land in these neighbouring columns either. The empty text of "other
        // flag" could equal a blank cell, so that case is let through.
        for (int c : {2, 4, 6})
            QVERIFY(m->cellText(r, c) != text || text.isEmpty());
    }
}

void TstDebugBackendTabs::identityFillsTheReport()
{
    sim::HandScript script;
    script.serialNumber = "KB-0042";
    script.softwareVersion = corvane::kaldor::Version{3, 1, 4, 0};
    script.hardwareVersion = corvane::kaldor::Version{2, 0, 7, 0};
    // The script applies to the next hand created, so it has to be set before connectHand().
    sim::setNextHandScript(script);
    connectHand();
    debug_->refreshFromConnection();
    QCOMPARE(report_->sn, QString("KB-0042"));
    QVERIFY(!report_->device.isEmpty());
    QCOMPARE(report_->device.toInt() >= 0, true);
    // A version has four parts and the report shows the first three: {3, 1, 4, 0} becomes "3.1.4".
    QCOMPARE(report_->softwareVersion, QString("3.1.4"));
    QCOMPARE(report_->hardwareVersion, QString("2.0.7"));
    TestReportTableModel* m = report_->tableModel();
    QCOMPARE(m->cellText(2, 3), QString("合格"));
    QCOMPARE(m->cellText(3, 3), QString("合格"));
    // Row 4 marks the end of what a successful refresh fills in: rows 2 and 3 pass, this one stays
    // blank.
    QCOMPARE(m->cellText(4, 3), QString());
}

void TstDebugBackendTabs::failedIdentityLeavesTheConnectionRows()
{
    connectHand();
    // A recognisable old value shows that a failed read leaves the field alone instead of clearing
    // it.
    report_->sn = "OLD";
    sim::addFault(*connection_->hand(), sim::Fault{sim::FaultKind::Throw, "GetProductSerialNumber", 1, 0, 0, "bus off"});
    QSignalSpy errors(debug_, &DebugBackend::errorOccurred);
    debug_->refreshFromConnection();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toString(), QString("调试"));
    QCOMPARE(errors.first().at(1).toString(), QString("刷新连接信息失败: bus off"));
    QCOMPARE(report_->sn, QString("OLD"));
    // After a failed read the two rows stay blank; they are not marked 不合格.
    QCOMPARE(report_->tableModel()->cellText(2, 3), QString());
    QCOMPARE(report_->tableModel()->cellText(3, 3), QString());

    // Without a hand nothing is written and nothing reported.
    emit connection_->sliderConnectionChangedByUser(false);
    debug_->refreshFromConnection();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(report_->tableModel()->cellText(2, 3), QString());
}

void TstDebugBackendTabs::browserReadsBackAndWrites()
{
    // Without a hand a navigation choice reads nothing.
    registers_->selectNavItem(1);
    QCOMPARE(registerValue(*registers_, "55").typeId(), QMetaType::QString);

    connectHand();
    corvane::kaldor::PrivateKaldor* hand = context_->privateHand();
    const corvane::kaldor::AxisLimitPos limits = hand->GetAxisLimitPos();
    // Guards the use of index 2 in the comparisons below.
    QVERIFY(limits.lower.size() >= 3);
    registers_->selectNavItem(2);
    // Navigation item 2 shows the limits at index 2 of the hand's lists, the lower one in register
    // 9 and the upper one in register 11.
    QCOMPARE(registerValue(*registers_, "9").toDouble(), double(limits.lower[2]));
    QCOMPARE(registerValue(*registers_, "11").toDouble(), double(limits.upper[2]));
    QCOMPARE(registerValue(*registers_, "55").typeId(), QMetaType::Double);

    // Writing the lock and reading it back.
    const int lockRow = [&] {
        // The table selects by row number, not by register address, so the row of register 55 is
        // searched for; -1 means it is not there.
        for (int r = 0; r < registers_->tableRowCount(); ++r)
            if (registers_->tableData().at(r).toList().value(0).toString() == "55")
                return r;
        return -1;
    }();
    QVERIFY(lockRow >= 0);
    registers_->selectTableRow(lockRow);
    // Emptying the journal ties the count of one below to modifyParam() alone.
    sim::clearJournal();
    registers_->modifyParam("1");
    QCOMPARE(sim::journalCount("SetWriteLock"), 1);
    registers_->refreshData();
    QCOMPARE(registerValue(*registers_, "55").toDouble(), 1.0);

    // A register with an operation takes the node; one without does nothing.
    sim::clearJournal();
    // The arguments are node, register and value: (3, 16, 800) must arrive as SetMaxTorque for
    // joint 3 with 800. The journal must hold that single entry, so neither call may cause any
    // other traffic.
    debug_->selete_parameters_clicked(3, 16, 800);
    debug_->selete_parameters_clicked(3, 40, 5);
    const std::vector<std::string> texts = sim::journalTexts();
    QCOMPARE(texts.size(), size_t(1));
    QCOMPARE(QString::fromStdString(texts.front()), QString("SetMaxTorque(joint=3,value=800)"));
}

void TstDebugBackendTabs::browserReadFailureIsReported()
{
    connectHand();
    sim::addFault(*connection_->hand(), sim::Fault{sim::FaultKind::Throw, "GetWriteLock", 1, 0, 0, "timeout"});
    QSignalSpy errors(debug_, &DebugBackend::errorOccurred);
    registers_->selectNavItem(0);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(1).toString(), QString("读取设备参数失败: timeout"));
    // The limits read before the failure stay.
    QCOMPARE(registerValue(*registers_, "9").typeId(), QMetaType::Double);

    // This kind throws something other than a standard exception, so there is no message to carry
    // over and only the prefix is compared.
    sim::addFault(*connection_->hand(), sim::Fault{sim::FaultKind::ThrowOther, "SetMaxTorque", 1, 0, 0, ""});
    debug_->selete_parameters_clicked(1, 16, 1);
    QCOMPARE(errors.count(), 2);
    QVERIFY(errors.last().at(1).toString().startsWith("设置设备参数失败: "));
}

void TstDebugBackendTabs::curveSamplesFollowTheJoint()
{
    connectHand();
    // The update reads only a hand whose identity was read.
    debug_->refreshFromConnection();
    // Drops the calls made by connecting and refreshing, so the list compared below starts with
    // the first update.
    sim::clearJournal();
    debug_->UpdateSlot2();
    // Stopped: no extra reads, no points. The motor read asks for the
    // single-motor tab's motor (1) only.
    QCOMPARE(sim::journalCount("GetSingleAxisVelocity"), 1);
    QVERIFY(curves_->points(CurvedGraphBackend::JointPos).isEmpty());

    curves_->setJointIndex(3);
    curves_->start();
    debug_->UpdateSlot2();
    curves_->setJointIndex(12); // held to the last joint
    debug_->UpdateSlot2();
    curves_->setJointIndex(5);
    debug_->UpdateSlot2();
    // Each sample reads the recorded joint's single-axis value after the
    // motor read of motor 1.
    QStringList singles;
    for (const std::string& t : sim::journalTexts())
        if (QString::fromStdString(t).startsWith("GetSingleAxisVelocity"))
            singles << QString::fromStdString(t);
    // The stopped update gives one entry and each of the three recorded updates gives two, seven
    // in all. Joint index 12 shows up as motor 10.
    QCOMPARE(singles, (QStringList{"GetSingleAxisVelocity(motor=1)", "GetSingleAxisVelocity(motor=1)",
                                   "GetSingleAxisVelocity(motor=3)", "GetSingleAxisVelocity(motor=1)",
                                   "GetSingleAxisVelocity(motor=10)", "GetSingleAxisVelocity(motor=1)",
                                   "GetSingleAxisVelocity(motor=5)"}));
    QCOMPARE(curves_->points(CurvedGraphBackend::MotorCur).size(), 3);
    const auto positions = context_->privateHand()->GetAllAxisPos();
    // Joint numbers start at 1 and the position list at 0, so the last sample, taken for joint 5,
    // is compared with positions[4].
    QCOMPARE(curves_->points(CurvedGraphBackend::JointPos).last().y(), double(positions[4]));
}

void TstDebugBackendTabs::disconnectStopsTheRecorder()
{
    curves_->start();
    // No hand is connected here: the reset must stop a running recorder regardless, and request
    // the stop exactly once.
    QSignalSpy stops(curves_, &CurvedGraphBackend::stopRequested);
    debug_->resetOnDisconnect();
    QVERIFY(!curves_->isRunning());
    QCOMPARE(stops.count(), 1);
}

void TstDebugBackendTabs::englishTableLeavesTheReportChinese()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/i18n/app_en_US.qm")));
    QCoreApplication::installTranslator(&translator);
    // A failing QCOMPARE returns from the function early. The guard still removes the translator
    // then, which otherwise would stay installed for later tests while pointing to a destroyed
    // local.
    const auto guard = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    // These comparisons prove that the English catalogue is active. Without them, the Chinese
    // texts expected further down would also match if no translation had taken effect.
    QCOMPARE(QCoreApplication::translate("SeleteWidgetPage", "修改"), QString("Modify"));
    QCOMPARE(QCoreApplication::translate("CurvedGraphPage", "电机电流（电流/时间）"),
             QString("Motor Current (Current/Time)"));
    QCOMPARE(QCoreApplication::translate("TableWidgetsPage", "测试通过"), QString("Test Passed"));

    QSignalSpy warnings(registers_, &SeleteWidgetBackend::warningRequested);
    registers_->selectTableRow(0);
    registers_->modifyParam("abc");
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().at(1).toString(), QString("Please enter a decimal integer."));

    // The report and its messages are the factory's own texts.
    TableWidgetsBackend fresh;
    // This model was built with the translator installed. The fixture's report_ dates from init(),
    // before the translator, and so could not show whether construction translates the texts.
    QCOMPARE(fresh.tableModel()->headerLabels().at(3), QString("合格/不合格"));
    QCOMPARE(fresh.tableModel()->cellText(0, 1), QString("大拇指功能测试"));
    QSignalSpy reportWarnings(&fresh, &TableWidgetsBackend::warningRequested);
    fresh.saveCsv();
    QCOMPARE(reportWarnings.first().at(1).toString(), QString("用户名或工号输入为空"));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TstDebugBackendTabs test;
    // qExec() returns the number of failed tests, which becomes the exit code, so zero means
    // success.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_debugbackendtabs.moc"
