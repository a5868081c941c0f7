// The three folders and the file-name rule for device texts.
#include "app/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

using namespace corvane::hmi;

class tst_AppPaths : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void foldersAreCreatedWhereExpected();
    void fileNamePart_data();
    void fileNamePart();
};

void tst_AppPaths::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("CORVANE"));
    QCoreApplication::setApplicationName(QStringLiteral("Kaldor-Bench"));
}

void tst_AppPaths::foldersAreCreatedWhereExpected()
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString home = qEnvironmentVariable("HOME");
    QVERIFY(!data.isEmpty() && !home.isEmpty());
    QDir(data + QStringLiteral("/CORVANE")).removeRecursively();
    QDir(home + QStringLiteral("/Documents/Kaldor-Bench")).removeRecursively();

    QCOMPARE(appDataDir(), data + QStringLiteral("/CORVANE/Kaldor-Bench"));
    QVERIFY(QDir(appDataDir()).exists());
    QCOMPARE(logsDir(), appDataDir() + QStringLiteral("/logs"));
    QVERIFY(QDir(logsDir()).exists());
    QCOMPARE(exportDir(), home + QStringLiteral("/Documents/Kaldor-Bench"));
    QVERIFY(QDir(exportDir()).exists());
}

void tst_AppPaths::fileNamePart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::newRow("plain") << "KM1-0042" << "KM1-0042";
    QTest::newRow("empty") << "" << "unknown";
    QTest::newRow("separators") << "../../etc/x" << ".._.._etc_x";
    QTest::newRow("windows path") << "C:\\tmp\\a" << "C__tmp_a";
    QTest::newRow("reserved") << "a*b?c\"d<e>f|g" << "a_b_c_d_e_f_g";
    QTest::newRow("white space") << " v 1.2\t\n" << "_v_1.2__";
    QTest::newRow("chinese kept") << "右手" << "右手";
}

void tst_AppPaths::fileNamePart()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QCOMPARE(corvane::hmi::fileNamePart(text), part);
}

QTEST_GUILESS_MAIN(tst_AppPaths)
#include "tst_apppaths.moc"
