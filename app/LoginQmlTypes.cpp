// The login page's part of the QML module "KaldorBench": its backend and the
// look's Theme. They register when this library loads, so that the login page
// finds them before the windows library, which carries the rest of the module
// (qml/KaldorBench/RegisterModuleTypes.cpp), has been loaded.
#include "LoginBackend.h"

#include <QQmlEngine>
#include <QUrl>

namespace {

void registerLoginTypes()
{
    qmlRegisterTypesAndRevisions<LoginBackend>("KaldorBench", 1);
    // The same file as the module's own Theme, so the pages of every engine
    // share this one type.
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/KaldorBench/Theme.qml")), "KaldorBench", 1, 0, "Theme");
    qmlRegisterModule("KaldorBench", 1, 0);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerLoginTypes)
