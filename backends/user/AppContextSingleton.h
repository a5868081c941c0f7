#pragma once

#include "app/AppContext.h"

#include <QJSEngine>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace corvane::hmi {

// Publishes the live AppContext as the QML singleton "AppContext". A module
// that an engine has already imported refuses singletons registered at run
// time, and the login page imports it before any main window exists; this
// registration is in place from the start and hands out the window's instance.
struct AppContextSingleton {
    Q_GADGET
    QML_FOREIGN(corvane::hmi::AppContext)
    QML_NAMED_ELEMENT(AppContext)
    QML_SINGLETON

public:
    static AppContext* create(QQmlEngine*, QJSEngine*)
    {
        AppContext* context = AppContext::instance();
        if (context)
            QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
        return context;
    }
};

} // namespace corvane::hmi
