// Qt Quick Test runner with a QApplication: the chart and dialog types need a
// widgets application object, which QUICK_TEST_MAIN does not create.
#include "support/QuickTestSetup.h"

#include <QApplication>
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

class QuickTestSetup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        kbtest::runQmlSetupHooks(engine);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QuickTestSetup setup;
    return quick_test_main_with_setup(argc, argv, KB_QUICK_TEST_NAME, KB_QUICK_TEST_DIR, &setup);
}

#include "quicktest_main.moc"
