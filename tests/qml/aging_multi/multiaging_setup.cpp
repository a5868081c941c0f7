// Gives the multi-device aging page tests the backend singleton the
// engineering window would register, an action store with known actions and
// a hand on the simulated library.

#include "support/QuickTestSetup.h"

#include "AgingActions.h"

#include "app/AppPaths.h"
#include "backends/aging/MultiAgingBackend.h"
#include "backends/control/ActionConfigService.h"

#include "kaldor/SimControl.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>

namespace sim = corvane::kaldor::sim;
using corvane::hmi::ActionConfigService;
using corvane::hmi::MultiAgingBackend;

class AgingSimFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void reset() { sim::reset(); }

    Q_INVOKABLE int journalCount(const QString& operation) const
    {
        return sim::journalCount(operation.toStdString());
    }

    Q_INVOKABLE QStringList handCalls(const QString& operation) const
    {
        QStringList out;
        for (const auto& e : sim::journal())
            if (e.operation == operation.toStdString())
                out << QString::fromStdString(e.text);
        return out;
    }

    Q_INVOKABLE void clearJournal() { sim::clearJournal(); }

    // A file where the runs' CSV folder should be, so it cannot be made (a
    // read-only Documents folder, whoever runs the test); false takes it away.
    Q_INVOKABLE void blockAgingFolder(bool block)
    {
        const QString folder = corvane::hmi::exportDir() + QStringLiteral("/aging_test");
        QFile::remove(folder);
        if (!block)
            return;
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        blocker.open(QIODevice::WriteOnly);
    }

    // The page must work on the backend the window made, not on one the QML
    // engine built for itself.
    Q_INVOKABLE bool isWindowBackend(QObject* backend) const { return backend && backend == windowBackend; }

    QObject* windowBackend = nullptr;

    // Every hand opened from now on answers with these tactile record lengths.
    Q_INVOKABLE void scriptTactileLengths(const QVariantList& lengths)
    {
        sim::HandScript s;
        std::vector<int> v;
        for (const QVariant& l : lengths)
            v.push_back(l.toInt());
        s.tactileRecordLengths = v;
        sim::setEveryHandScript(s);
    }

    // The next hand opened loses its link at its send number `sends` + 1.
    Q_INVOKABLE void scriptLinkDropAfterSends(int sends)
    {
        sim::HandScript s;
        s.faults.push_back({sim::FaultKind::Drop, "SetAllJointPositions", 1, sends, 0, {}});
        sim::setNextHandScript(s);
    }

    // Runs a backend slot call that only C++ can make observable.
    Q_INVOKABLE void emitData(int index, const QString& kind, const QVariant& payload)
    {
        auto* b = MultiAgingBackend::instance();
        if (!b)
            return;
        if (kind == QLatin1String("tactile"))
            emit b->tactileDataUpdated(index, payload.toMap());
        else if (kind == QLatin1String("temperature"))
            emit b->temperatureDataUpdated(index, payload.toList());
        else if (kind == QLatin1String("current"))
            emit b->currentDataUpdated(index, payload.toList());
        else if (kind == QLatin1String("error"))
            emit b->errorDataUpdated(index, payload.toList());
        else if (kind == QLatin1String("errorOccurred"))
            emit b->errorOccurred(payload.toList().value(0).toString(), payload.toList().value(1).toString());
        else if (kind == QLatin1String("infoOccurred"))
            emit b->infoOccurred(payload.toList().value(0).toString(), payload.toList().value(1).toString());
        else if (kind == QLatin1String("state"))
            emit b->deviceStateChanged(index, payload.toString());
    }
};

namespace {

void installAgingFixture(QQmlEngine* engine)
{
    QStandardPaths::setTestModeEnabled(true);
    static QObject storeOwner;
    if (!ActionConfigService::instance()) {
        ActionConfigService::ensureInstance(&storeOwner);
        const QString path = QDir::tempPath() + QStringLiteral("/kb_multiaging_actions.json");
        kbtest::writeAgingActions(path);
        ActionConfigService::instance()->loadFromFile(path);
    }
    // The engineering window creates the one backend before its pages load.
    if (!MultiAgingBackend::instance())
        new MultiAgingBackend(engine);
    auto* fixture = new AgingSimFixture(engine);
    fixture->windowBackend = MultiAgingBackend::instance();
    engine->rootContext()->setContextProperty(QStringLiteral("Sim"), fixture);
}

} // namespace

KB_QUICK_TEST_SETUP(installAgingFixture);

#include "multiaging_setup.moc"
