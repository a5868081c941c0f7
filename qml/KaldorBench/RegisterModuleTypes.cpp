// The module's C++ types register when the windows library loads. Qt would
// register them on the module's first import, but only for a module it does
// not know yet: the start-up library has registered the login's part of it
// (app/LoginQmlTypes.cpp) when it loaded, before any page was imported.
#include <QtQml/qqml.h>

// Generated from the module's QML_ELEMENT declarations.
void qml_register_types_KaldorBench();

namespace {

void registerModuleTypes()
{
    if (qmlTypeId("KaldorBench", 1, 0, "UserMainWindow") < 0)
        qml_register_types_KaldorBench();
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerModuleTypes)
