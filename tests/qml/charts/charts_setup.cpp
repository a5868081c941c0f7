// A matrix model that refuses every write, for the chart's handling of a
// write that did not happen.

#include "support/QuickTestSetup.h"

#include "backends/charts/UniversalMatrixChartBackend.h"

#include <QQmlEngine>

using corvane::hmi::UniversalMatrixChartBackend;

class RefusingMatrixBackend : public UniversalMatrixChartBackend {
    Q_OBJECT

public:
    using UniversalMatrixChartBackend::UniversalMatrixChartBackend;

    // Shadows the model's write for QML callers: nothing is stored.
    Q_INVOKABLE bool setCellValue(const QString&, const QString&, const QVariant&,
                                  const QString& = QString(), const QString& = QString())
    {
        ++refusedWrites;
        return false;
    }

    Q_PROPERTY(int refusedWrites MEMBER refusedWrites)
    int refusedWrites = 0;
};

KB_QUICK_TEST_SETUP([](QQmlEngine*) {
    qmlRegisterType<RefusingMatrixBackend>("KaldorBenchTest", 1, 0, "RefusingMatrixBackend");
});

#include "charts_setup.moc"
