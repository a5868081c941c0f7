// Fixture of the calibration page test: a connection to a simulated hand and
// the window's part of the set-up (init with the page's tiles, refresh, the
// motors' state after the power command).
#include "support/QuickTestSetup.h"

#include "app/AppContext.h"
#include "backends/engineering/AxisActualBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "connection/ConnectionBackend.h"
#include "connection/ProductCatalog.h"

#include "kaldor/SimControl.h"

#include <QDir>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>

namespace {

using namespace corvane::hmi;

class CalibrationFixture : public QObject {
    Q_OBJECT

public:
    CalibrationFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        context_.setConnectionBackend(&connection_);
        // Handed to QML by pointer: the fixture keeps it.
        QQmlEngine::setObjectOwnership(&connection_, QQmlEngine::CppOwnership);
    }
    ~CalibrationFixture() override { context_.setConnectionBackend(nullptr); }

    Q_INVOKABLE ConnectionBackend* connection() { return &connection_; }
    // Set (with KB_SCREENSHOTS) when the page is to be saved as a picture.
    Q_INVOKABLE QString screenshotDir() const
    {
        if (qEnvironmentVariableIsEmpty("KB_SCREENSHOTS"))
            return {};
        const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        return dir;
    }
    Q_INVOKABLE void tick(CalibrationBackend* backend) { backend->UpdateSlotFromSdk(); }

    // Selects a product, connects when asked and initialises the backend
    // with the page's tiles, as the engineering window does.
    Q_INVOKABLE void setUp(CalibrationBackend* backend, const QVariantList& tiles, int product, bool connect)
    {
        const auto& catalog = productCatalog();
        for (std::size_t i = 0; i < catalog.size(); ++i)
            if (int(catalog[i].type) == product)
                connection_.setProductIndex(int(i));
        if (connect && !connection_.isPhysicallyConnected())
            emit connection_.sliderConnectionChangedByUser(true);
        QList<AxisActualBackend*> list;
        for (const QVariant& v : tiles)
            list << qobject_cast<AxisActualBackend*>(v.value<QObject*>());
        backend->stopPolling();
        backend->init(list, &connection_);
        if (connect)
            backend->refreshDeviceInfo();
    }
    Q_INVOKABLE void setEnableHighlighted(CalibrationBackend* backend, bool on) { backend->setEnableHighlighted(on); }
    // The path the dialog of "加载限位" answers with.
    Q_INVOKABLE void chooseLimitFile(CalibrationBackend* backend, const QString& path)
    {
        backend->onLimitFileSelected(path);
    }
    Q_INVOKABLE void tearDown(CalibrationBackend* backend)
    {
        backend->cancelAndWait();
        backend->stopPolling();
        if (connection_.isPhysicallyConnected())
            emit connection_.sliderConnectionChangedByUser(false);
    }

private:
    AppContext context_;
    ConnectionBackend connection_;
};

} // namespace

KB_QUICK_TEST_SETUP([](QQmlEngine* engine) {
    auto* fixture = new CalibrationFixture;
    fixture->setParent(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("fixture"), fixture);
});

#include "calibration_setup.moc"
