#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace corvane::hmi {

// Model of the multi-device aging page: up to sixteen hands, each on its own
// link. The engineering window creates the one instance and publishes it to
// the page as a singleton.
class MultiAgingBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit MultiAgingBackend(QObject* parent = nullptr);
    ~MultiAgingBackend() override;

    static MultiAgingBackend* instance();
    // QML singleton factory: the live instance, owned by C++.
    static MultiAgingBackend* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

private:
    static MultiAgingBackend* s_instance;
};

} // namespace corvane::hmi
