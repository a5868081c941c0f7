// Lets the page tests push recorder samples and read-back register values,
// as the debug tools do natively.
#include "support/QuickTestSetup.h"

#include "backends/tests/CurvedGraphBackend.h"
#include "backends/tests/SeleteWidgetBackend.h"

#include <QQmlEngine>

class CurveFeeder : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void push(QObject* recorder, int a, int b, int c, int d)
    {
        if (auto* r = qobject_cast<corvane::hmi::CurvedGraphBackend*>(recorder))
            r->appendSample(quint16(a), quint16(b), quint16(c), quint16(d));
    }
    // A value read back from the hand, as the debug tools write it.
    Q_INVOKABLE void readBack(QObject* browser, int address, double value)
    {
        if (auto* b = qobject_cast<corvane::hmi::SeleteWidgetBackend*>(browser))
            b->setParamValue(address, value);
    }
};

KB_QUICK_TEST_SETUP([](QQmlEngine*) {
    qmlRegisterSingletonType<CurveFeeder>("KaldorBenchTest", 1, 0, "CurveFeeder",
                                          [](QQmlEngine*, QJSEngine*) -> QObject* { return new CurveFeeder; });
});

#include "debug_setup.moc"
