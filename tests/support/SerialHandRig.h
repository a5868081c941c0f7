#pragma once

#include "legacy/pressure/PressureVessel.h"
#include "legacy/windows/SerialHandWindow.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"
#include "legacy/serial/protocol/VarkoProtocol.h"
#include "serialsim/SimAnnouncement.h"
#include "serialsim/SimVarkoHand.h"
#include "support/RecordingDialogs.h"
#include "support/SimDeviceThread.h"

#include <QLabel>
#include <QPushButton>
#include <QList>
#include <QRegularExpression>
#include <QTest>

namespace kbtest {

// A simulated serial hand on the port list, recorded dialogs, and the hand's
// journal of what a serial window sent it. A test's rig adds its window.
struct SerialHandRig {
    static constexpr int kTimeout = 8000;

    RecordingDialogs dialogs;
    SimDeviceThread<serialsim::SimVarkoHand> sim;

    SerialHandRig() { serialsim::writeAnnouncement({{QStringLiteral("varko"), sim.portPath()}}); }
    ~SerialHandRig() { serialsim::writeAnnouncement({}); }

    // Picks the hand's port once the window lists it and turns the switch on.
    bool connectWindow(SerialHandWindow& w)
    {
        const QString path = sim.portPath();
        if (!QTest::qWaitFor([&] { return w.portSelector()->items().contains(path); }, kTimeout))
            return false;
        w.portSelector()->setCurrentText(path);
        w.connectSwitch()->switchOn(false);
        return w.isConnected();
    }

    QList<serialsim::JournalEntry> journal()
    {
        return sim.get<QList<serialsim::JournalEntry>>([](serialsim::SimVarkoHand& d) { return d.journal(); });
    }
    void clearJournal() { sim.run([](serialsim::SimVarkoHand& d) { d.clearJournal(); }); }
    QList<uint8_t> commands()
    {
        QList<uint8_t> out;
        for (const serialsim::JournalEntry& e : journal())
            out << e.cmd;
        return out;
    }
    QList<QByteArray> framesOf(uint8_t cmd)
    {
        QList<QByteArray> frames;
        for (const serialsim::JournalEntry& e : journal())
            if (e.cmd == cmd)
                frames << e.frame;
        return frames;
    }
    // Waits until the hand has seen `count` more ticks (each ends with the
    // currents request).
    bool waitForTicks(int count)
    {
        return QTest::qWaitFor([&] { return framesOf(varko::CmdReadCurrents).size() >= count; }, kTimeout);
    }

    // The three tactile requests go out on each tick while the pressure page
    // (navigation button 2) is shown and on no other page, and the page
    // shows what the moving hand presses. Last in a test: a failure returns.
    void checkTactileFollowsThePressurePage(SerialHandWindow& w);
    // Two settled ticks in a row: version, positions, error code,
    // temperatures, loads and currents, each without waiting.
    void checkTickRequests();
    // The hand hangs up: the window disconnects, its switch slides off and
    // it warns "串口已断开".
    void checkHangUpWarns(SerialHandWindow& w);
};

// Whether some total of the pressure page shows a load.
inline bool pressureTotalsShowLoad(PressureVessel* page)
{
    for (QLabel* l : page->totalLabels())
        if (QRegularExpression(QStringLiteral("(\\d+) g$")).match(l->text()).captured(1).toInt() > 0)
            return true;
    return false;
}

inline void SerialHandRig::checkTactileFollowsThePressurePage(SerialHandWindow& w)
{
    clearJournal();
    QVERIFY(waitForTicks(3));
    QVERIFY(framesOf(varko::CmdReadTactile1).isEmpty());
    w.navigation().buttons.at(2)->click();
    clearJournal();
    QVERIFY(QTest::qWaitFor([&] { return framesOf(varko::CmdReadTactile3).size() >= 3; }, kTimeout));
    QVERIFY(framesOf(varko::CmdReadTactile1).size() >= 3);
    QVERIFY(framesOf(varko::CmdReadTactile2).size() >= 3);
    QTRY_VERIFY_WITH_TIMEOUT(pressureTotalsShowLoad(w.pressurePage()), kTimeout);
    // Back on another page the requests stop.
    w.navigation().buttons.at(0)->click();
    QVERIFY(waitForTicks(1));
    clearJournal();
    QVERIFY(waitForTicks(3));
    QVERIFY(framesOf(varko::CmdReadTactile1).isEmpty());
}

inline void SerialHandRig::checkTickRequests()
{
    QVERIFY(waitForTicks(3));
    clearJournal();
    const QList<uint8_t> tick = {varko::CmdReadVersion,      varko::CmdReadPositions, varko::CmdReadErrorCode,
                                 varko::CmdReadTemperatures, varko::CmdReadLoads,     varko::CmdReadCurrents};
    QVERIFY(QTest::qWaitFor([&] { return commands().size() >= 2 * tick.size(); }, kTimeout));
    QCOMPARE(commands().mid(0, 2 * tick.size()), tick + tick);
}

inline void SerialHandRig::checkHangUpWarns(SerialHandWindow& w)
{
    sim.run([](serialsim::SimVarkoHand& d) { d.hangUp(); });
    QTRY_VERIFY_WITH_TIMEOUT(!w.isConnected(), kTimeout);
    QVERIFY(!w.connectSwitch()->isConnected());
    QCOMPARE(dialogs.messageLines().last(), QStringLiteral("警告|串口已断开"));
}

} // namespace kbtest
