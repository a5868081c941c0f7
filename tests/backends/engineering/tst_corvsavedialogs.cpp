// The engineering window's routed saves through the real save dialog as the
// page opens it: Qt Quick draws that dialog itself here (there is no native
// one offscreen), the name is typed key by key and the dialog's own accept
// button is clicked; the file on disk must carry exactly the typed name.
#include "CorvTestSupport.h"

#include "app/AppPaths.h"
#include "backends/components/SaveDialogAdapter.h"
#include "backends/engineering/MainPageBackend.h"
#include "backends/ota/OtaBackend.h"
#include "backends/tests/SingleMotorControlBackend.h"
#include "backends/tests/TableWidgetsBackend.h"
#include "support/DrawnFileDialog.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>

using namespace corvane::hmi;
using namespace corvtest;
using namespace kbtest;

// Takes saves from the page backends through the dialog to the disk and checks the name at each
// step. init opens a window on the reset simulation and keeps the page's window in shell_, which
// the dialog helpers use to find and click items. A routed save starts with a backend call, passes
// the drawn dialog and ends as a file whose path waits in written_ for cleanup. The other tests
// check single steps: the filters and suffix given to the dialog, the joining of folder and typed
// name, and the turning of a URL into a path.
class TstCorvSaveDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void routedSavesWriteTheTypedName_data();
    void routedSavesWriteTheTypedName();
    void filtersAreEntriesAndTheButtonSaves();
    void typedFilePath_data();
    void typedFilePath();
    void schemelessAnswersBecomePaths_data();
    void schemelessAnswersBecomePaths();

private:
    std::unique_ptr<CorvMainWindow> window_;
    QQuickWindow* shell_ = nullptr;
    // Targets are entered before the save starts, so a file is removed even when a check fails
    // halfway.
    QStringList written_;
};

void TstCorvSaveDialogs::init()
{
    sim::reset();
    openWindow(window_);
    shell_ = showPageWindow(*window_);
    QVERIFY(shell_);
}

void TstCorvSaveDialogs::cleanup()
{
    window_.reset();
    for (const QString& path : std::as_const(written_))
        QFile::remove(path);
    written_.clear();
}

void TstCorvSaveDialogs::routedSavesWriteTheTypedName_data()
{
    // request picks the backend, folder is relative to exportDir(), and typed is what the keys
    // enter. fileName is the expected result, with a subfolder in front when the dialog has to
    // enter one first; start is what the file must begin with.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("start");

    // Each name holds characters that a URL treats specially: # would cut off a fragment, ? a
    // query, and %20 would decode to a space if the name were passed on as URL text.
    QTest::newRow("aging log") << "aging" << "/aging_test" << "rv log #1 50%.txt" << "rv log #1 50%.txt"
                               << QByteArray("aging line");
    QTest::newRow("aging log, suffix added") << "aging" << "/aging_test" << "rv log #2 a%20b"
                                             << "rv log #2 a%20b.txt" << QByteArray("aging line");
    // The dialog adds its default suffix only to a path without any '.'; the
    // folder before the name is opened from the dialog's list first.
    QTest::newRow("aging log, dotted folder, suffix added") << "aging" << "/aging_test" << "rv log #8"
                                                            << "run v1.2/rv log #8.txt" << QByteArray("aging line");
    QTest::newRow("single-motor aging log") << "smc" << "/aging_test" << "motor #3 100%.txt"
                                            << "motor #3 100%.txt" << QByteArray();
    QTest::newRow("firmware log") << "ota" << "/OTA" << "ota #4 ?50%.txt" << "ota #4 ?50%.txt"
                                  << QByteArray("[");
    QTest::newRow("report csv") << "csv" << "/test_reports" << "report #5 99%.csv" << "report #5 99%.csv"
                                << QByteArray("\xEF\xBB\xBF");
    // An xlsx file is a zip archive, which begins with PK; the name is typed without a suffix, so
    // .xlsx must be added.
    QTest::newRow("report xlsx") << "xlsx" << "/test_reports" << "report #6 1%" << "report #6 1%.xlsx"
                                 << QByteArray("PK");
}

void TstCorvSaveDialogs::routedSavesWriteTheTypedName()
{
    QFETCH(QString, request);
    QFETCH(QString, folder);
    QFETCH(QString, typed);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, start);

    // Splits at the last slash: "run v1.2/rv log #8.txt" gives the subfolder "run v1.2" and, on
    // the next line, the name "rv log #8.txt". A name without a slash gives no subfolder. The
    // subfolder has to be taken first, because fileName is then overwritten.
    const QString subfolder = fileName.section(QLatin1Char('/'), 0, -2);
    fileName = fileName.section(QLatin1Char('/'), -1);
    const QString dir = exportDir() + folder + (subfolder.isEmpty() ? QString() : QLatin1Char('/') + subfolder);
    QVERIFY(QDir().mkpath(dir));
    const QString target = dir + QLatin1Char('/') + fileName;
    // A file left from an earlier run would satisfy the exists check at once and would also drop
    // out of the comparison with before, so it goes first.
    QFile::remove(target);
    written_ << target;
    const QStringList before = QDir(dir).entryList(QDir::Files);

    QSignalSpy infos(window_.get(), &CorvMainWindow::showInfo);
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    if (request == QLatin1String("aging")) {
        emit window_->mainPageBackend()->saveLogFileRequested(QStringLiteral("aging line\n"));
    } else if (request == QLatin1String("smc")) {
        auto* smc = qobject_cast<SingleMotorControlBackend*>(shell_->property("smcBackend").value<QObject*>());
        QVERIFY(smc);
        smc->agingSaveLog();
    } else if (request == QLatin1String("ota")) {
        OtaBackend* ota = window_->otaBackend();
        QVERIFY(ota);
        ota->showLog(QStringLiteral("update started"));
        ota->saveLog();
    } else {
        auto* tables = qobject_cast<TableWidgetsBackend*>(shell_->property("twBackend").value<QObject*>());
        QVERIFY(tables);
        tables->setUserName(QStringLiteral("tester"));
        tables->setUserId(QStringLiteral("E1"));
        tables->sn = QStringLiteral("SN1");
        if (request == QLatin1String("csv"))
            tables->saveCsv();
        else
            tables->saveXlsx();
    }

    QObject* drawn = nullptr;
    // The macro evaluates its expression again on each try, so the assignment inside leaves drawn
    // at the dialog that was finally found.
    QTRY_VERIFY((drawn = drawnFileDialog(shell_)) != nullptr);
    if (!subfolder.isEmpty())
        QVERIFY(enterDrawnDialogFolder(shell_, drawn, subfolder));
    // What the user does: select the proposed name, type over it, click Save.
    QVERIFY(typeDrawnFileName(shell_, drawn, typed));
    QQuickItem* save = drawnDialogButton(drawn, QStringLiteral("保存"));
    QVERIFY2(save, qPrintable(drawnDialogButtonTexts(drawn).join(QLatin1Char(','))));
    clickItem(shell_, save);

    // The file may appear before the save has reported back, so the info message is awaited too
    // before the content is read.
    QTRY_VERIFY(QFile::exists(target));
    QTRY_COMPARE(infos.count(), 1);
    QCOMPARE(warnings.count(), 0);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll().startsWith(start), qPrintable(target));
    // Nothing else was written beside it under another name.
    QStringList after = QDir(dir).entryList(QDir::Files);
    // Each earlier name is taken out once; what is left must be the one new file, so a name cut
    // off at the # would show here.
    for (const QString& name : before)
        after.removeOne(name);
    QCOMPARE(after, QStringList{fileName});
}

// Raises the dialog signals directly, without a backend save. Both dialogs are closed without
// being accepted, so nothing has to go into written_.
void TstCorvSaveDialogs::filtersAreEntriesAndTheButtonSaves()
{
    emit window_->showSaveFileDialog(QStringLiteral("t"), QStringLiteral("T"),
                                     QStringLiteral("Text Files (*.txt);;All Files (*)"), exportDir(),
                                     QStringLiteral("a.txt"));
    QObject* drawn = nullptr;
    QTRY_VERIFY((drawn = drawnFileDialog(shell_)) != nullptr);
    QObject* dialog = shell_->findChild<QObject*>(QStringLiteral("saveFileDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->property("nameFilters").toStringList(),
             (QStringList{QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")}));
    // The first filter and the proposed name a.txt both carry txt, so this value does not show
    // which of them it comes from.
    QCOMPARE(dialog->property("defaultSuffix").toString(), QStringLiteral("txt"));
    QCOMPARE(drawnDialogButtonTexts(drawn), (QStringList{QStringLiteral("保存"), QStringLiteral("Cancel")}));
    QMetaObject::invokeMethod(dialog, "close");

    // The open dialog splits its filter too.
    emit window_->showOpenFileDialog(QStringLiteral("o"), QStringLiteral("O"), exportDir(),
                                     QStringLiteral("Excel Files (*.xlsx);;All Files (*)"));
    // Looked up without waiting: the emit has to set the filters before it returns.
    QObject* open = shell_->findChild<QObject*>(QStringLiteral("openFileDialog"));
    QVERIFY(open);
    QCOMPARE(open->property("nameFilters").toStringList(),
             (QStringList{QStringLiteral("Excel Files (*.xlsx)"), QStringLiteral("All Files (*)")}));
    QMetaObject::invokeMethod(open, "close");
}

void TstCorvSaveDialogs::typedFilePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("path");
    QTest::newRow("kept") << "a #1 50%.txt" << "txt" << "/f/a #1 50%.txt";
    QTest::newRow("added") << "a #1" << "csv" << "/f/a #1.csv";
    // The default suffix may come with its own dot; the result must have one dot, not "a..csv".
    QTest::newRow("dotted suffix") << "a" << ".csv" << "/f/a.csv";
    QTest::newRow("other suffix kept") << "a.log" << "txt" << "/f/a.log";
    QTest::newRow("no default") << "a" << "" << "/f/a";
    QTest::newRow("absolute name") << "/g/b.txt" << "txt" << "/g/b.txt";
    // Only a dot after the last slash counts as a suffix: the one in v1.2 does not stop .txt from
    // being added.
    QTest::newRow("dotted folder in the name") << "v1.2/a" << "txt" << "/f/v1.2/a.txt";
}

void TstCorvSaveDialogs::typedFilePath()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QFETCH(QString, path);
    QCOMPARE(SaveDialogAdapter::typedFilePath(QStringLiteral("/f"), name, suffix), path);
}

void TstCorvSaveDialogs::schemelessAnswersBecomePaths_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("path");
    QTest::newRow("file url") << QUrl::fromLocalFile(QStringLiteral("/t/a #1 50%.txt")) << "/t/a #1 50%.txt";
    // QUrl reads this as the path "/t/a " with the fragment "1 50%.txt"; both parts have to be put
    // together again with the # between them.
    QTest::newRow("fragment and percent") << QUrl(QStringLiteral("/t/a #1 50%.txt")) << "/t/a #1 50%.txt";
    QTest::newRow("query") << QUrl(QStringLiteral("/t/a?b.txt")) << "/t/a?b.txt";
    QTest::newRow("other scheme") << QUrl(QStringLiteral("http://h/a.txt")) << "";
    QTest::newRow("empty") << QUrl() << "";
}

void TstCorvSaveDialogs::schemelessAnswersBecomePaths()
{
    QFETCH(QUrl, url);
    QFETCH(QString, path);
    QCOMPARE(window_->fileUrlToLocalPath(url), path);
}

QTEST_MAIN(TstCorvSaveDialogs)
#include "tst_corvsavedialogs.moc"
