// The English translation of the control hub and the action configuration
// panel: texts of the QML panels (context = file base name) and of the hub
// backend (context = its full class name) come out in English, placeholders
// intact.

#include "backends/control/ControlPanelBackend.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

using corvane::hmi::ControlPanelBackend;

// The translator is loaded and installed once, before the first test, and stays installed for all
// of them. One test looks texts up by context and source. The other makes a real hub and reads its
// log, so the context the hub's own code uses is checked too. Qt does not take ownership of an
// installed translator, so it is a member and lives as long as the test object.
class tst_ControlTranslation : public QObject {
    Q_OBJECT

    QTranslator english_;

private slots:
    void initTestCase()
    {
        // A missing resource makes load() return false. A failure in initTestCase() keeps Qt Test
        // from running the other tests, which would all fail for the same reason.
        QVERIFY(english_.load(QStringLiteral(":/i18n/app_en_US.qm")));
        QVERIFY(QCoreApplication::installTranslator(&english_));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("english");

        // The meta-object gives the class name with its namespaces, the same context tr() uses
        // inside the class.
        const QString hub = QString::fromLatin1(ControlPanelBackend::staticMetaObject.className());
        QTest::newRow("hub panel button") << "ControlHubPanel" << "全部确认" << "Confirm All";
        QTest::newRow("hub panel label") << "ControlHubPanel" << "防抖(ms)" << "Debounce(ms)";
        QTest::newRow("hub panel placeholder") << "ControlHubPanel" << "其中 %1 个同名动作将被覆盖，且无法撤销。"
                                               << "%1 action(s) with the same name will be overwritten. This cannot be undone.";
        QTest::newRow("action panel tab") << "ActionConfigPanel" << "动作序列" << "Sequence";
        QTest::newRow("action panel counter") << "ConfiguredActionsTab" << "已运行: %1次" << "Run: %1 times";
        QTest::newRow("action panel confirm") << "ActionConfigPanel" << "确定要清除当前序列的所有步骤吗？"
                                              << "Are you sure you want to clear all steps in the current sequence?";
        QTest::newRow("log panel") << "LogPanel" << "系统日志" << "System Log";
        QTest::newRow("backend tester") << hub << "执行次数已完成" << "Execution count completed";
        QTest::newRow("backend preset") << hub << "单手比心" << "Single Hand Heart";
        // Placeholders are compared unfilled, so a translation that loses %2 fails here.
        QTest::newRow("backend two placeholders") << hub << "机型初始化：%1，%2 轴" << "Model initialized: %1, %2 axes";
        QTest::newRow("backend quoted step") << hub << "播放序列失败：步骤 \"%1\" 数据无效"
                                             << "Play sequence failed: step \"%1\" data invalid";
        QTest::newRow("backend import") << hub << "导入序列成功：已覆盖序列 \"%1\"，共%2个步骤，耗时%3ms"
                                        << "Import sequence successful: overwrote sequence \"%1\", %2 steps, took %3ms";
    }

    void texts()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, english);
        // translate() returns the source text when it finds no entry, so a missing translation
        // shows up as Chinese against the expected English.
        QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData()), english);
    }

    // The hub's own tr() finds its texts: the context must be the class's
    // qualified name, not the bare one.
    void backendLogsInEnglish()
    {
        ControlPanelBackend hub;
        // This hub was never connected, so the stop is refused and the refusal goes to the log in
        // the installed language.
        hub.stopAllMotion();
        QVERIFY2(hub.logText().contains(QStringLiteral("Stop failed: device not connected")), qPrintable(hub.logText()));
        QVERIFY(!hub.logText().contains(QStringLiteral("停止失败")));
    }
};

QTEST_GUILESS_MAIN(tst_ControlTranslation)
#include "tst_controltranslation.moc"
