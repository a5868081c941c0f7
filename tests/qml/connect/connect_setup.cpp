// Gives the connection page tests a hand on the simulated library and the
// calls a main window would make on the backend.

#include "support/QuickTestSetup.h"

#include "connection/ConnectionBackend.h"

#include "kaldor/SimControl.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace sim = corvane::kaldor::sim;
using corvane::hmi::ConnectionBackend;

// QML tests reach this object as "Sim". Some calls shape the simulated library, others act on the
// backend under test. The latter take a plain QObject and cast it, so null or another type does
// nothing, and isOpen gives false.
class SimFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void reset()
    {
        // The library is reset first, then given a known set of devices: one adapter with two
        // channels and one serial port.
        sim::reset();
        sdk::ScannedCanfdDeviceInfo zlg;
        zlg.index = 0;
        zlg.channelCount = 2;
        zlg.serial = "ZLG-Q";
        sim::setZlgAdapters({zlg});
        sim::setWcanAdapters({});
        sdk::ScannedSerialDeviceInfo port;
        port.portName = "ttySIM0";
        sim::setSerialPorts({port});
    }

    Q_INVOKABLE void removeAllDevices()
    {
        sim::setZlgAdapters({});
        sim::setWcanAdapters({});
        sim::setSerialPorts({});
    }

    // The next call of that library operation fails: its hand's link stays down.
    Q_INVOKABLE void failNext(const QString& operation)
    {
        sim::Fault fault;
        fault.kind = sim::FaultKind::Drop;
        fault.operation = operation.toStdString();
        sim::addLibraryFault(fault);
    }

    Q_INVOKABLE void delayScans(int ms)
    {
        // The delay is tied to the ZLG scan alone; the other scans are not named in the fault.
        sim::Fault fault;
        fault.kind = sim::FaultKind::Latency;
        fault.operation = "ScanZlgCanfdDevices";
        fault.latencyMs = ms;
        sim::addLibraryFault(fault);
    }

    Q_INVOKABLE QStringList libraryCalls() const
    {
        QStringList calls;
        for (const std::string& text : sim::journalTexts(0))
            calls << QString::fromStdString(text);
        return calls;
    }

    Q_INVOKABLE void clearJournal() { sim::clearJournal(); }

    // What the main windows do once they have taken over the hand.
    Q_INVOKABLE void confirm(QObject* backend, bool connected)
    {
        if (auto* b = qobject_cast<ConnectionBackend*>(backend))
            b->setConnectionState(connected);
    }

    Q_INVOKABLE void setCorvMode(QObject* backend, int mode)
    {
        if (auto* b = qobject_cast<ConnectionBackend*>(backend))
            b->setCorvMode(mode);
    }

    Q_INVOKABLE void setPorts(QObject* backend, const QStringList& ports)
    {
        if (auto* b = qobject_cast<ConnectionBackend*>(backend)) {
            // The list is captured by value because the backend calls the enumerator after this
            // call's argument is gone.
            b->setSerialPortEnumerator([ports] { return ports; });
            // Runs the refresh at once, after the new enumerator is set, so the test need not wait
            // for the timer.
            b->onPortRefreshTimer();
        }
    }

    // Tells whether the backend holds a hand object, whatever state confirm() has set.
    Q_INVOKABLE bool isOpen(QObject* backend) const
    {
        auto* b = qobject_cast<ConnectionBackend*>(backend);
        return b && b->hand() != nullptr;
    }
};

namespace {

void installSimFixture(QQmlEngine* engine)
{
    // A context property does not take ownership; the engine deletes the fixture as its parent.
    engine->rootContext()->setContextProperty(QStringLiteral("Sim"), new SimFixture(engine));
}

} // namespace

KB_QUICK_TEST_SETUP(installSimFixture);

#include "connect_setup.moc"
