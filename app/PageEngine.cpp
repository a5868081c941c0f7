#include "PageEngine.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlFileSelector>

namespace corvane::hmi {

QQmlApplicationEngine* newPageEngine(QObject* parent)
{
    auto* engine = new QQmlApplicationEngine(parent);
    // The engine sets itself up (the quit signals, Qt's own translations, the
    // file selector) at its first load, not before: one load of an empty
    // object does that, and then the selector, whose destructor takes it off
    // the engine, goes with the object.
    engine->loadData(QByteArrayLiteral("import QtQml\nQtObject {}"));
    qDeleteAll(engine->rootObjects());
    qDeleteAll(engine->findChildren<QQmlFileSelector*>(Qt::FindDirectChildrenOnly));
    // The load's component, left to be deleted later.
    qDeleteAll(engine->findChildren<QQmlComponent*>(Qt::FindDirectChildrenOnly));
    engine->addImportPath(QStringLiteral("qrc:/"));
    return engine;
}

} // namespace corvane::hmi
