// The three folders and the file-name rule for device texts.
#include "app/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::hmi;

// Pins down how device texts become file names and where the tool's folders lie. Each cleaning
// rule has a table of inputs with exact outputs, and the last test joins cleaned texts into a real
// file name and creates it on disk. The folder test needs the names set in initTestCase, which Qt
// Test runs before the other slots, and works on the real paths under HOME and XDG_DATA_HOME.
class tst_AppPaths : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void foldersAreCreatedWhereExpected();
    void fileNamePart_data();
    void fileNamePart();
    void sanitizeFileComponent_data();
    void sanitizeFileComponent();
    void longDeviceTextsStillNameAFile();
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
    // An empty variable ends the test here, before the recursive deletes below could act on paths
    // starting at the root. The folders under these two homes are really deleted, so run it with a
    // scratch home.
    QVERIFY(!data.isEmpty() && !home.isEmpty());
    // Both trees go first, so that the exists() checks below prove that the calls themselves
    // create the folders.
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
    // A dot becomes an underscore when it comes first or follows another dot; so the first ".."
    // gives "__", the second "._", and each slash "_".
    QTest::newRow("separators") << "../../etc/x" << "___.__etc_x";
    QTest::newRow("windows path") << "C:\\tmp\\a" << "C__tmp_a";
    QTest::newRow("reserved") << "a*b?c\"d<e>f|g" << "a_b_c_d_e_f_g";
    QTest::newRow("white space") << " v 1.2\t\n" << "_v_1.2__";
    QTest::newRow("chinese kept") << "右手" << "右手";
    // The literal is split because "\x01b" would be read as the single character 0x1b.
    QTest::newRow("control characters") << QStringLiteral("a\x01" "b\x1f") << "a_b_";
    QTest::newRow("hidden file") << ".x" << "_x";
    QTest::newRow("dot") << "." << "_";
    QTest::newRow("dot dot") << ".." << "__";
    QTest::newRow("inner dot dot") << "a..b...c" << "a._b.__c";
    QTest::newRow("version dots kept") << "1.2.3" << "1.2.3";
    // A hand may report a text of any length; a name holds at most 255 bytes.
    QTest::newRow("250 characters") << QString(250, QLatin1Char('a')) << QString(64, QLatin1Char('a'));
    // The bound is 64 bytes of UTF-8, not characters: at 3 bytes each, 21 fit in 63 and a 22nd
    // would make 66.
    QTest::newRow("chinese cut between characters") << QString(30, QChar(0x53F3)) << QString(21, QChar(0x53F3));
    // 62 bytes plus the 4 of the emoji make 66, so the whole surrogate pair is dropped, never half
    // of it.
    QTest::newRow("a pair that would pass the bound")
        << QString(62, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600") << QString(62, QLatin1Char('a'));
}

void tst_AppPaths::fileNamePart()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    // Qualified because the slot of the same name hides the free function.
    QCOMPARE(corvane::hmi::fileNamePart(text), part);
}

void tst_AppPaths::sanitizeFileComponent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::newRow("plain") << "KM1-0042" << "KM1-0042";
    QTest::newRow("empty") << "" << "unknown";
    QTest::newRow("only white space") << " \u3000 " << "unknown";
    QTest::newRow("trimmed, inner space kept") << "  SN 42  " << "SN 42";
    QTest::newRow("reserved") << "a\\b/c:d*e?f\"g<h>i|j" << "a_b_c_d_e_f_g_h_i_j";
    // Control characters are replaced before trimming, so the tab and newline leave underscores
    // instead of vanishing.
    QTest::newRow("control characters before trim") << QStringLiteral("\tSN\n") << "_SN_";
    QTest::newRow("nul and escape") << QString(QStringLiteral("a") + QChar(0) + QChar(27) + QStringLiteral("b")) << "a__b";
    QTest::newRow("code 32 and above kept") << "a b~" << "a b~";
    QTest::newRow("dot") << "." << "_";
    QTest::newRow("dot dot") << ".." << "__";
    QTest::newRow("dot dot after trim") << "  ..  " << "__";
    QTest::newRow("parent step") << "../x" << "___x";
    QTest::newRow("hidden file") << ".hidden" << "_hidden";
    QTest::newRow("inner dot dot") << "SN..42" << "SN._42";
    QTest::newRow("version dots kept") << "f1.2.3" << "f1.2.3";
    QTest::newRow("chinese kept") << "右手" << "右手";
    QTest::newRow("250 characters") << QString(250, QLatin1Char('S')) << QString(64, QLatin1Char('S'));
    // The cut at 64 leaves a trailing space, which has to be trimmed again.
    QTest::newRow("white space at the cut")
        << QString(63, QLatin1Char('S')) + QStringLiteral(" 42") << QString(63, QLatin1Char('S'));
}

void tst_AppPaths::sanitizeFileComponent()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    const QString cleaned = corvane::hmi::sanitizeFileComponent(text);
    QCOMPARE(cleaned, part);
    QVERIFY(!cleaned.startsWith(QLatin1Char('.')));
    QVERIFY(!cleaned.contains(QStringLiteral("..")));
}

void tst_AppPaths::longDeviceTextsStillNameAFile()
{
    // The longest names the tool builds hold three device texts (the system
    // log's: product, serial number, firmware) with its fixed parts.
    QTemporaryDir dir;
    const QString text(250, QChar(0x53F3));
    for (const auto clean : {&corvane::hmi::fileNamePart, &corvane::hmi::sanitizeFileComponent}) {
        // Each text shrinks from 750 bytes to 63, so the name takes 189 plus 43 fixed bytes, 232
        // of the 255 allowed.
        const QString name = QStringLiteral("%1_%2_f%3_Bench2.7.2_20240101_000000_manual_2.txt")
                                 .arg(clean(text), clean(text), clean(text));
        QFile file(dir.filePath(name));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        QCOMPARE(file.write("x"), 1);
    }
}

QTEST_GUILESS_MAIN(tst_AppPaths)
#include "tst_apppaths.moc"
