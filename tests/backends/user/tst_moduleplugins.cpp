// The plugin libraries of the modules the user main window's page imports,
// found from their qmldir files and loaded ahead of the page's compilation.
#include "backends/login/ModulePlugins.h"
#include "backends/user/UserMainWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>

using namespace corvane::hmi;

class tst_ModulePlugins : public QObject {
    Q_OBJECT

private slots:
    void pluginFilesFromQmldir_data();
    void pluginFilesFromQmldir();
    void pageModulesLoadAhead();
};

void tst_ModulePlugins::pluginFilesFromQmldir_data()
{
    QTest::addColumn<QByteArray>("qmldir"); // empty: no qmldir at all
    QTest::addColumn<QStringList>("plugins");

    QTest::newRow("plugin") << QByteArray("module A.B\nplugin abplugin\ntypeinfo x.qmltypes\n")
                            << QStringList{"libabplugin.so"};
    QTest::newRow("optional plugin, CR LF")
        << QByteArray("module A.B\r\noptional plugin abplugin\r\nclassname X\r\n") << QStringList{"libabplugin.so"};
    QTest::newRow("plugin in a folder of its own")
        << QByteArray("module A.B\nplugin abplugin ../lib\n") << QStringList{"../lib/libabplugin.so"};
    QTest::newRow("two plugins") << QByteArray("plugin one\nplugin two\n") << QStringList{"libone.so", "libtwo.so"};
    QTest::newRow("no plugin") << QByteArray("module A.B\nButton 1.0 Button.qml\ndepends QtQuick\n") << QStringList{};
    QTest::newRow("plugin without a name") << QByteArray("plugin\noptional plugin \n") << QStringList{};
    QTest::newRow("no qmldir") << QByteArray() << QStringList{};
    QTest::newRow("a file far longer than a qmldir")
        << QByteArray("plugin abplugin\n").append(QByteArray(128 * 1024, '#')) << QStringList{};
}

void tst_ModulePlugins::pluginFilesFromQmldir()
{
    QFETCH(QByteArray, qmldir);
    QFETCH(QStringList, plugins);
    QTemporaryDir imports;
    QVERIFY(imports.isValid());
    const QString moduleDir = imports.filePath(QStringLiteral("A/B"));
    QVERIFY(QDir().mkpath(moduleDir));
    if (!qmldir.isEmpty()) {
        QFile file(moduleDir + QStringLiteral("/qmldir"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(qmldir);
    }
    QStringList expected;
    for (const QString& plugin : plugins)
        expected << QDir::cleanPath(moduleDir + QLatin1Char('/') + plugin);
    // A module that is not there adds nothing either.
    QCOMPARE(modulePluginFiles({QStringLiteral("A.B"), QStringLiteral("Not.There")}, imports.path()), expected);
}

// The page's modules name plugins that are there, and after the load each
// library is in the process already, as the engine's own load then finds it.
void tst_ModulePlugins::pageModulesLoadAhead()
{
    const QStringList files = modulePluginFiles(UserMainWindow::pluginModules());
    QCOMPARE(files.size(), UserMainWindow::pluginModules().size());
    for (const QString& file : files)
        QVERIFY2(QFile::exists(file), qPrintable(file));
    const QString charts = files.last();
    QVERIFY2(charts.endsWith(QStringLiteral("/QtCharts/libqtchartsqml2plugin.so")), qPrintable(charts));
    QVERIFY(!dlopen(QFile::encodeName(charts).constData(), RTLD_LAZY | RTLD_NOLOAD));

    QCOMPARE(loadModulePlugins(UserMainWindow::pluginModules()), files.size());
    for (const QString& file : files)
        QVERIFY2(dlopen(QFile::encodeName(file).constData(), RTLD_LAZY | RTLD_NOLOAD), qPrintable(file));
}

QTEST_GUILESS_MAIN(tst_ModulePlugins)
#include "tst_moduleplugins.moc"
