#pragma once

// The serial main window of its tests, against the simulated serial hand over
// a pseudo-terminal, through the real transport and controller: a rig with
// the window (of a model and a hand's serial number), a link of the test's
// own to the hand's port that goes when the hand is unplugged, the update
// page, and a port list and action file private to the test case.
#include "legacy/serial/ota/UsbOtaUpdate.h"
#include "legacy/windows/InterfanceNewWidge.h"
#include "legacy/windows/TesterAction.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"
#include "serialsim/SimAnnouncement.h"
#include "serialsim/SimVarkoHand.h"
#include "support/SerialHandRig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace serialmainwindowtest {

using serialsim::Fault;
using serialsim::JournalEntry;
using serialsim::SimVarkoHand;

inline constexpr int kTimeout = 8000;

struct Rig : kbtest::SerialHandRig {
    std::unique_ptr<InterfanceNewWidge> w;

    explicit Rig(int model = 10, const QByteArray& serial = QByteArray())
    {
        if (!serial.isEmpty())
            sim.run([serial](SimVarkoHand& d) { d.setSerialNumber(serial); });
        w = std::make_unique<InterfanceNewWidge>(QStringLiteral("2.7.2"), model);
    }

    bool connect() { return connectWindow(*w); }

    // Connects through a link of the test's own to the hand's terminal, which
    // goes with the hand when it is unplugged: a freed terminal number may
    // come back as another test's terminal, and an old name of it with it.
    QTemporaryDir linkDir;
    QString ownLink;
    bool connectThroughOwnLink()
    {
        ownLink = linkDir.filePath(QStringLiteral("hand-port"));
        if (!QFile::link(sim.portPath(), ownLink))
            return false;
        serialsim::writeAnnouncement({{QStringLiteral("varko"), ownLink}});
        if (!QTest::qWaitFor([&] { return w->portSelector()->items().contains(ownLink); }, kTimeout))
            return false;
        w->portSelector()->setCurrentText(ownLink);
        w->connectSwitch()->switchOn(false);
        return w->isConnected();
    }
    // The hand hangs up, and its port is gone.
    void unplug()
    {
        sim.run([this](SimVarkoHand& d) {
            d.hangUp();
            QFile::remove(ownLink);
        });
    }

    UsbOtaUpdate* page() const { return w->updatePage(); }
    QString updateLog() const { return page()->form()->textEdit->toPlainText(); }
};

// The check a frame carries in its last two bytes (low byte first), and
// whether it is the given CRC of the bytes before it.
inline bool carriesCheck(const QByteArray& frame, uint16_t (*crc)(const uint8_t*, size_t))
{
    if (frame.size() < 3)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame.constData());
    const uint16_t carried = uint16_t(bytes[frame.size() - 2] | (bytes[frame.size() - 1] << 8));
    return carried == crc(bytes, size_t(frame.size() - 2));
}

struct SerialMainWindowFixture {
    // For the test's initTestCase(): the simulator's port list and the
    // tester's action file in folders of the test case's own.
    void usePrivatePortsAndActions()
    {
        QVERIFY(portsDir_.isValid() && actionsDir_.isValid());
        qputenv("KALDOR_SERIALSIM_PORTS_FILE", portsDir_.filePath(QStringLiteral("ports")).toLocal8Bit());
        TesterAction::instance()->defaultFilePath = actionsDir_.filePath("actions.json");
    }

    QTemporaryDir portsDir_;
    QTemporaryDir actionsDir_;
};

} // namespace serialmainwindowtest
