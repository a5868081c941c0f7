// The dialog's button texts come from the embedded English table when it is installed.
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QTranslator>

#include <memory>

// The same check runs twice, first without a translator, expecting the Chinese source texts, then
// with the English table installed.
class tst_UserDialogTranslation : public QObject
{
    Q_OBJECT

private slots:
    void buttonTexts_data();
    void buttonTexts();
};

void tst_UserDialogTranslation::buttonTexts_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("source texts") << false << QStringLiteral("确定") << QStringLiteral("取消");
    QTest::newRow("english table") << true << QStringLiteral("OK") << QStringLiteral("Cancel");
}

void tst_UserDialogTranslation::buttonTexts()
{
    QFETCH(bool, english);
    QFETCH(QString, ok);
    QFETCH(QString, cancel);

    // Its destructor also takes it out of the application, so a check that returns early does not
    // leave English installed for a later row.
    QTranslator translator;
    if (english) {
        QVERIFY(translator.load(QStringLiteral(":/i18n/app_en_US.qm")));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }

    // The translator has to be in place before the component is created, because the texts are
    // looked up when their bindings are first evaluated.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // Holding the dialog in a property of a plain Item lets its texts be read without a window.
    component.setData("import QtQuick\nimport KaldorBench\nItem { property var dialog: UserDialog {} }", QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* dialog = root->property("dialog").value<QObject*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->property("okText").toString(), ok);
    QCOMPARE(dialog->property("cancelText").toString(), cancel);

    if (english)
        QCoreApplication::removeTranslator(&translator);
}

QTEST_MAIN(tst_UserDialogTranslation)
#include "tst_UserDialogTranslation.moc"
