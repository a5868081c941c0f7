// Gives the SDK debug page tests what the engineering window does with the
// page: its models wired to a connection backend that opens simulated hands,
// the product's joint count, the connection refresh and the periodic update,
// and the simulated hand's currents and motor ids.
#include "support/QuickTestSetup.h"

#include "backends/ota/OtaBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "backends/tests/DebugBackend.h"
#include "backends/tests/SingleMotorControlBackend.h"
#include "connection/ConnectionBackend.h"
#include "connection/ProductCatalog.h"
#include "kaldor/SimControl.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>

using namespace corvane::hmi;
namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

// Stands in for the engineering window around the SDK debug page, driven from QML as
// `debugFixture`. A test calls attach first, which builds a fresh connection backend and hands it
// with the page's models to the debug model; connectHand then opens a simulated hand, and the
// other calls refresh, update or disconnect it. Both held pointers may be null, so a call made
// before attach or after release does nothing.
class DebugFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~DebugFixture() override { release(); }

    // Wires the page's models as the window does, over a new connection backend.
    Q_INVOKABLE void attach(QObject* page)
    {
        // Closes and deletes the previous connection before the simulator is reset, so attach can
        // be called again for another page.
        release();
        sim::reset();
        sim::useManualClock(true);
        conn_ = new ConnectionBackend(this);
        page->setProperty("connectionBackend", QVariant::fromValue<QObject*>(conn_));
        debug_ = qobject_cast<DebugBackend*>(page->property("debugBackend").value<QObject*>());
        // A property the page lacks gives a null object here, and the cast then passes null on to
        // init.
        const auto get = [page](const char* name) { return page->property(name).value<QObject*>(); };
        if (debug_)
            debug_->init(qobject_cast<SingleMotorControlBackend*>(get("smcBackend")),
                         qobject_cast<SeleteWidgetBackend*>(get("swBackend")),
                         qobject_cast<CurvedGraphBackend*>(get("cgBackend")),
                         qobject_cast<TableWidgetsBackend*>(get("twBackend")),
                         qobject_cast<OtaBackend*>(get("otaBackend")),
                         qobject_cast<PressureDisplayBackend*>(get("pdwBackend")),
                         qobject_cast<PressureDisplayBackend*>(get("fpdwBackend")), conn_);
    }
    // Opens a hand of that product (joints: the product's own count when 0).
    Q_INVOKABLE bool connectHand(int product, int joints)
    {
        if (!conn_)
            return false;
        const auto& catalog = productCatalog();
        // setProductIndex takes a position in the catalog, not the product's type value, hence the
        // search. A type the catalog lacks leaves the index as it was.
        for (std::size_t i = 0; i < catalog.size(); ++i)
            if (int(catalog[i].type) == product)
                conn_->setProductIndex(int(i));
        sim::HandScript script;
        if (joints > 0)
            script.jointCount = joints;
        // The script has to be in place before the signal below opens the hand. The result is read
        // straight after the emit, so it counts only a hand opened during that call.
        sim::setNextHandScript(script);
        emit conn_->sliderConnectionChangedByUser(true);
        return conn_->hand() != nullptr;
    }
    Q_INVOKABLE void setAxisCount(int count)
    {
        if (debug_)
            debug_->setAxisCount(count);
    }
    Q_INVOKABLE void refresh()
    {
        if (debug_)
            debug_->refreshFromConnection();
    }
    Q_INVOKABLE void disconnectHand()
    {
        // The connection object outlives the closing, so connectHand can open another hand without
        // a new attach.
        if (conn_)
            conn_->closePhysicalConnection();
        if (debug_)
            debug_->resetOnDisconnect();
    }
    Q_INVOKABLE void update()
    {
        if (debug_)
            debug_->UpdateSlot2();
    }
    Q_INVOKABLE void setCurrents(const QVariantList& values)
    {
        std::vector<int16_t> currents;
        for (const QVariant& v : values)
            currents.push_back(int16_t(v.toInt()));
        if (conn_ && conn_->hand())
            sim::setJointCurrents(*conn_->hand(), currents);
    }
    Q_INVOKABLE void setMotorIds(const QVariantList& values)
    {
        std::vector<uint8_t> ids;
        for (const QVariant& v : values)
            ids.push_back(uint8_t(v.toInt()));
        if (conn_ && conn_->hand())
            sim::setMotorIds(*conn_->hand(), ids);
    }
    Q_INVOKABLE int registerReads() { return sim::journalCount("GetAxisLimitPos"); }
    Q_INVOKABLE void release()
    {
        if (conn_) {
            conn_->closePhysicalConnection();
            delete conn_.data();
        }
        conn_ = nullptr;
        debug_ = nullptr;
    }

private:
    QPointer<ConnectionBackend> conn_;
    // The page's model is not owned here; the pointer turns null by itself if the page is
    // destroyed first.
    QPointer<DebugBackend> debug_;
};

KB_QUICK_TEST_SETUP([](QQmlEngine* engine) {
    // The engine is the fixture's parent and deletes it, because a context property takes no
    // ownership.
    engine->rootContext()->setContextProperty(QStringLiteral("debugFixture"), new DebugFixture(engine));
});

#include "sdkdebug_setup.moc"
