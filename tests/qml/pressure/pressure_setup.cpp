// Lets the tactile QML tests fill a display model, as the main windows do
// from C++ (the model offers QML no way to write its lists).
#include "support/QuickTestSetup.h"

#include "backends/pressure/PressureDisplayBackend.h"

#include <QQmlContext>
#include <QQmlEngine>

using corvane::hmi::PressureDisplayBackend;

namespace {

QList<int> ints(const QVariantList& values)
{
    QList<int> out;
    for (const QVariant& v : values)
        out.append(v.toInt());
    return out;
}

} // namespace

class TactileFeeder : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // `lists` holds up to seven value lists, thumb to back.
    Q_INVOKABLE void setRegions(QObject* backend, const QVariantList& lists)
    {
        auto* b = qobject_cast<PressureDisplayBackend*>(backend);
        if (!b)
            return;
        QList<QList<int>> l;
        for (int i = 0; i < 7; ++i)
            l.append(i < lists.size() ? ints(lists.at(i).toList()) : QList<int>{});
        b->setRegionData(l[0], l[1], l[2], l[3], l[4], l[5], l[6]);
    }
};

namespace {

void installFeeder(QQmlEngine* engine)
{
    engine->rootContext()->setContextProperty(QStringLiteral("Feeder"), new TactileFeeder(engine));
}

} // namespace

KB_QUICK_TEST_SETUP(installFeeder);

#include "pressure_setup.moc"
