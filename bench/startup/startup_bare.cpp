// The references the tool's start-up is compared with, as bare Qt Quick
// programs: with the argument "stock" a login window of stock controls (the
// login's picture, two fields, a button; its QML compiled ahead of time as
// the tool's pages are), with none the tool's own login page (its QML file
// and pictures, with the look's Theme and a stand-in for the login backend,
// compiled into a module of the same name), or with "empty" an empty window
// of the login window's size. Prints when the first frame was shown and
// ends.
#include "StartupReport.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstring>

int main(int argc, char** argv)
{
    const long long mainEntered = kbstartup::monotonicNs();
    const bool empty = argc > 1 && std::strcmp(argv[1], "empty") == 0;
    const bool stock = argc > 1 && std::strcmp(argv[1], "stock") == 0;
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (empty) {
        engine.loadData("import QtQuick\nWindow { width: 800; height: 600; visible: true }");
    } else if (stock) {
        engine.load(QUrl(QStringLiteral("qrc:/KaldorBench/StockLogin.qml")));
    } else {
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.load(QUrl(QStringLiteral("qrc:/KaldorBench/login/LoginPage.qml")));
    }
    if (engine.rootObjects().isEmpty())
        return 1;
    kbstartup::reportFirstFrame(qobject_cast<QQuickWindow*>(engine.rootObjects().first()), mainEntered);
    return app.exec();
}
