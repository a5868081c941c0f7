#include <QApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>
Q_IMPORT_QML_PLUGIN(KaldorBenchPlugin)
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath("qrc:/");
    engine.load(QUrl("qrc:/KaldorBench/login/LoginPage.qml"));
    if (engine.rootObjects().isEmpty()) return -1;
    return 0;
}
