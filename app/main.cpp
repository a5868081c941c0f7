#include "app/Startup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(KaldorBenchPlugin)

int main(int argc, char** argv)
{
    return corvane::hmi::runApplication(argc, argv);
}
