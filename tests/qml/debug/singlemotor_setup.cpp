// Gives the single-motor page tests what the debug model would do to the
// page's model (hand ready, readouts), a stored action set, a clock the test
// holds, the requests the model sends, and the aging report it wrote.

#include "support/QuickTestSetup.h"

#include "app/AppPaths.h"
#include "app/xlsx/XlsxDocument.h"
#include "backends/control/ActionConfigService.h"
#include "backends/tests/SingleMotorControlBackend.h"
#include "support/NamedFaces.h"

#include <QDir>
#include <QFont>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QThreadPool>

#include <condition_variable>
#include <functional>
#include <mutex>

using namespace corvane::hmi;

namespace {

// Waits return at once, unless the test holds them (or the backend cancels them).
class HeldClock : public SingleMotorClock {
public:
    QDateTime now() override { return QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0)); }
    void sleepMs(qint64, const std::function<bool()>& cancelled) override
    {
        std::unique_lock l(m_);
        ++waiting_;
        cv_.wait(l, [&] { return !held_ || cancelled(); });
        --waiting_;
    }
    void wake() override
    {
        std::lock_guard l(m_);
        cv_.notify_all();
    }
    void hold(bool on)
    {
        std::lock_guard l(m_);
        held_ = on;
        cv_.notify_all();
    }
    int waiting()
    {
        std::lock_guard l(m_);
        return waiting_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    int waiting_ = 0;
};

} // namespace

class SmcFixture : public QObject {
    Q_OBJECT

public:
    explicit SmcFixture(QObject* parent)
        : QObject(parent)
    {
        ActionConfigService::ensureInstance(this);
    }
    ~SmcFixture() override
    {
        clock_->hold(false);
        QThreadPool::globalInstance()->waitForDone(30000);
    }

    // Takes the page's model: the test clock, and a record of its requests.
    Q_INVOKABLE void attach(QObject* object)
    {
        auto* b = qobject_cast<SingleMotorControlBackend*>(object);
        if (!b || b == backend_)
            return;
        backend_ = b;
        b->setClockForTests(clock_);
        connect(b, &SingleMotorControlBackend::send_all_pos_signal, this, [this](std::vector<uint16_t> p) {
            QVariantList l;
            for (uint16_t v : p)
                l << int(v);
            allPos_.append(QVariant(l));
        });
        connect(b, &SingleMotorControlBackend::setActualPosSignal, this,
                [this](uint8_t id, uint16_t p) { commands_ << QStringLiteral("actual %1 %2").arg(id).arg(p); });
        connect(b, &SingleMotorControlBackend::setPercentagePosSignal, this,
                [this](uint8_t id, uint16_t p) { commands_ << QStringLiteral("percentage %1 %2").arg(id).arg(p); });
        connect(b, &SingleMotorControlBackend::flashNodeSignal, this,
                [this](int id) { commands_ << QStringLiteral("flash %1").arg(id); });
    }

    Q_INVOKABLE void setHandReady(bool ready)
    {
        link_.setReady(ready);
        backend_->setHandSession(ready ? link_.session() : corvane::hmi::HandSession::ended());
    }
    Q_INVOKABLE bool selfCheckRunning() const { return backend_->selfCheckRunning(); }
    Q_INVOKABLE void setTemperatures(const QVariantList& temps)
    {
        std::vector<int8_t> t;
        for (const QVariant& v : temps)
            t.push_back(int8_t(v.toInt()));
        backend_->updateMotorData({1234, 56, 0, 78}, {}, t);
    }
    Q_INVOKABLE void setCurrents(const QVariantList& currents)
    {
        std::vector<int16_t> c;
        for (const QVariant& v : currents)
            c.push_back(int16_t(v.toInt()));
        backend_->updateCurrentValues(c);
    }
    Q_INVOKABLE void holdClock(bool held) { clock_->hold(held); }
    Q_INVOKABLE int waitingTasks() { return clock_->waiting(); }

    // Replaces the stored actions: {name: joint count}, positions 100*k + joint.
    Q_INVOKABLE bool loadActions(const QVariantMap& actions)
    {
        QJsonArray array;
        int k = 1;
        for (auto it = actions.begin(); it != actions.end(); ++it, ++k) {
            QJsonObject o{{"name", it.key()}};
            for (int j = 1; j <= it.value().toInt(); ++j)
                o.insert(QStringLiteral("pos_axis_%1").arg(j), 100 * k + j);
            array.append(o);
        }
        QFile f(dir_.filePath(QStringLiteral("actions.json")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write(QJsonDocument(array).toJson());
        f.close();
        return ActionConfigService::instance()->loadFromFile(f.fileName());
    }

    Q_INVOKABLE QVariantList sentAllPositions() const { return allPos_; }
    Q_INVOKABLE QStringList commands() const { return commands_; }
    Q_INVOKABLE void clearRequests()
    {
        allPos_.clear();
        commands_.clear();
    }

    // Row 2 of the one aging report, which is then removed; empty when none.
    Q_INVOKABLE QStringList takeAgingReportRow()
    {
        QDir folder(exportDir() + QStringLiteral("/aging_test"));
        const QStringList files = folder.entryList({QStringLiteral("*.xlsx")}, QDir::Files);
        if (files.size() != 1)
            return {};
        QStringList row;
        {
            xlsx::Document doc(folder.filePath(files.first()));
            for (int c = 1; c <= 10; ++c)
                row << doc.read(2, c).toString();
        }
        folder.remove(files.first());
        return row;
    }

private:
    QTemporaryDir dir_;
    std::shared_ptr<HeldClock> clock_ = std::make_shared<HeldClock>();
    QPointer<SingleMotorControlBackend> backend_;
    corvane::hmi::HandLink link_;
    QVariantList allPos_;
    QStringList commands_;
};

KB_QUICK_TEST_SETUP([](QQmlEngine* engine) {
    // The face the pages name stands for the tool's own choice, as its
    // start-up sets it, whatever this machine would otherwise pick.
    QFont::insertSubstitutions(kbtest::namedFace(), kbtest::toolFaces());
    engine->rootContext()->setContextProperty(QStringLiteral("smcFixture"), new SmcFixture(engine));
});

#include "singlemotor_setup.moc"
