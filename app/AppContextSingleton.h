#pragma once

#include "app/AppContext.h"

#include <QJSEngine>
#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace corvane::hmi {

// Publishes the live AppContext as the QML singleton "AppContext" of the
// module. The registration is declarative and in place from the start: the
// login page imports the module before any main window exists, and a module
// already imported refuses singletons registered at run time. Each main window
// creates its AppContext before it loads its page, so the page's first use of
// the singleton finds that very instance.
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
