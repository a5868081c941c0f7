// The user-role window's saves through the real file dialogs as its pages
// open them: Qt Quick draws those dialogs itself here (there is no native one
// offscreen), the name is typed key by key (or the proposed one kept, or a
// file picked from the list) and the dialog's own accept button is clicked;
// the file on disk must carry exactly that name, and nothing else may appear
// beside it. The same for the universal firmware page, which
// no window embeds, on a window of its own.
#include "support/WindowHarness.h"

#include "app/AppPaths.h"
#include "backends/control/ActionConfigService.h"
#include "backends/control/ControlPanelBackend.h"
#include "backends/ota/OtaBackend.h"
#include "backends/ota/UniversalOtaBackend.h"
#include "support/DrawnFileDialog.h"
#include "support/QuickItems.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTranslator>

using namespace corvane::hmi;
using namespace kbtest;
using usertest::WindowHarness;

namespace {

// The universal firmware page on a window of its own, as an embedding page
// would place it.
const char* const kUniversalPageWindow = R"(
import QtQuick
import KaldorBench
Window {
    width: 1200
    height: 800
    visible: true
    property alias page: page
    UniversalOtaPage { id: page; anchors.fill: parent }
}
)";

// The one visible item named `name` below `root`: pages built twice (the
// hand and the gripper layouts) show only one of their copies.
QQuickItem* shownItemNamed(QQuickItem* root, const QString& name)
{
    for (QQuickItem* item : itemsNamed(root, name))
        if (shown(item))
            return item;
    return nullptr;
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TstUserSaveDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void savesWriteTheChosenName_data();
    void savesWriteTheChosenName();
    void openDialogHandsTheChosenFileOn();
    void startFoldersStayWhole();
    void saveButtonsReadAsSaves();

private:
    QQuickItem* root() const { return shell_->contentItem(); }

    std::unique_ptr<WindowHarness> harness_;
    QQuickWindow* shell_ = nullptr;
    QStringList written_;
};

void TstUserSaveDialogs::initTestCase()
{
    // The factory action and sequence sets of the source tree stand for the
    // ones beside the executable (read only).
    setHubExecutableDirForTests(qEnvironmentVariable("KB_SOURCE_DIR"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir(data + "/actions").removeRecursively();
    QDir(data + "/sequences").removeRecursively();
}

void TstUserSaveDialogs::init()
{
    usertest::sim::reset();
    harness_ = std::make_unique<WindowHarness>();
    shell_ = usertest::showPage(*harness_->window);
    QVERIFY(shell_);
}

void TstUserSaveDialogs::cleanup()
{
    harness_.reset();
    for (const QString& path : std::as_const(written_))
        QFile::remove(path);
    written_.clear();
}

void TstUserSaveDialogs::savesWriteTheChosenName_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("folder");
    // "type": type the name, click Save. "keep": click into the proposed name,
    // click Save. "pick": type a name, then pick an existing file from the
    // list, click into its name, click Save.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");
    // Empty: the proposed name. A name after a folder: that folder is made
    // below `folder` and opened from the dialog's list before the name is typed.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("content");

    QTest::newRow("system log") << "log" << "/system_logs" << "type" << "rv log #1 50%.txt" << "rv log #1 50%.txt"
                                << "line for the file";
    QTest::newRow("system log, suffix added") << "log" << "/system_logs" << "type" << "rv log #2 a%20b"
                                              << "rv log #2 a%20b.txt" << "line for the file";
    // The dialog adds its default suffix only to a path without any '.'.
    QTest::newRow("system log, dotted folder, suffix added") << "log" << "/system_logs" << "type" << "rv log #8"
                                                             << "run v1.2/rv log #8.txt" << "line for the file";
    QTest::newRow("system log, proposed name") << "log" << "/system_logs" << "keep" << "" << ""
                                               << "line for the file";
    QTest::newRow("system log, picked file") << "log" << "/system_logs" << "pick" << "typed first.txt"
                                             << "old #1 50%.txt" << "line for the file";
    QTest::newRow("action library export") << "actions" << "/Actions" << "type" << "lib #3 100%.json"
                                           << "lib #3 100%.json" << "\"name\"";
    // This dialog proposes no suffix: the name stays as typed.
    QTest::newRow("action library export, no suffix") << "actions" << "/Actions" << "type" << "lib #4 50%"
                                                      << "lib #4 50%" << "\"name\"";
    QTest::newRow("sequence export") << "sequence" << "/Sequences" << "type" << "seq #5 a%20b?"
                                     << "seq #5 a%20b?.json" << "演示序列";
    QTest::newRow("firmware log") << "ota" << "/OTA" << "type" << "ota #6 ?50%.txt" << "ota #6 ?50%.txt"
                                  << "update started";
    QTest::newRow("universal firmware log") << "universal" << "/OTA" << "type" << "uni #7 50%.txt"
                                            << "uni #7 50%.txt" << "download started";
}

void TstUserSaveDialogs::savesWriteTheChosenName()
{
    QFETCH(QString, request);
    QFETCH(QString, folder);
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QString, fileName);
    QFETCH(QString, content);

    const QString subfolder = fileName.section(QLatin1Char('/'), 0, -2);
    fileName = fileName.section(QLatin1Char('/'), -1);
    const QString dir = exportDir() + folder + (subfolder.isEmpty() ? QString() : QLatin1Char('/') + subfolder);
    QVERIFY(QDir().mkpath(dir));
    if (how == QLatin1String("pick")) {
        QFile old(dir + QLatin1Char('/') + fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QVERIFY(old.write("old text\n") > 0);
    }
    const QStringList before = filesIn(dir);

    UserMainWindow& window = *harness_->window;
    ControlPanelBackend& hub = harness_->hub();
    QQuickWindow* shell = shell_;
    QObject* messages = &window;
    const char* infoSignal = SIGNAL(showInfo(QString,QString));
    const char* warningSignal = SIGNAL(showWarning(QString,QString));
    QQmlEngine engine;
    std::unique_ptr<QObject> universalWindow;

    if (request == QLatin1String("universal")) {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(kUniversalPageWindow, QUrl());
        universalWindow.reset(component.create());
        QVERIFY2(universalWindow, qPrintable(component.errorString()));
        shell = qobject_cast<QQuickWindow*>(universalWindow.get());
        QVERIFY(shell);
        QVERIFY(QTest::qWaitForWindowExposed(shell));
        auto* page = universalWindow->property("page").value<QObject*>();
        auto* backend = page->property("backend").value<UniversalOtaBackend*>();
        QVERIFY(backend);
        messages = backend;
        infoSignal = SIGNAL(infoRequested(QString,QString));
        warningSignal = SIGNAL(warningRequested(QString,QString));
        // The page gives its save dialog no folder of its own.
        QObject* dialog = objectNamed(page, QStringLiteral("saveLogFileDialog"));
        QVERIFY(dialog);
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(dir));
        backend->showLog(QStringLiteral("download started"));
    }
    QSignalSpy infos(messages, infoSignal);
    QSignalSpy warnings(messages, warningSignal);

    if (request == QLatin1String("log")) {
        // A serial number that puts "#" and "%" into the proposed name.
        hub.setLogDeviceInfo(QStringLiteral("KaldorM1"), QStringLiteral("SN#1 50%"), QStringLiteral("1.0.0"));
        hub.appendLogLine(QStringLiteral("line for the file"));
        window.setCurrentPageIndex(2); // the system log page
        QQuickItem* panel = shownItemNamed(root(), QStringLiteral("logPanel"));
        QVERIFY(panel);
        QQuickItem* button = itemNamed(panel, QStringLiteral("saveLogButton"));
        QVERIFY(button);
        clickItem(shell, button);
    } else if (request == QLatin1String("actions")) {
        QVERIFY(hub.actionNames().size() > 1);
        QObject* dialog = objectNamed(root(), QStringLiteral("exportDialog"));
        QVERIFY(dialog);
        QVERIFY(QMetaObject::invokeMethod(dialog, "openAt"));
    } else if (request == QLatin1String("sequence")) {
        QTRY_VERIFY(hub.sequenceNames().contains(QStringLiteral("演示序列")));
        hub.setCurrentSequenceName(QStringLiteral("演示序列"));
        QObject* dialog = objectNamed(root(), QStringLiteral("seqExportDialog"));
        QVERIFY(dialog);
        QVERIFY(QMetaObject::invokeMethod(dialog, "openAt"));
    } else if (request == QLatin1String("ota")) {
        OtaBackend& ota = harness_->ota();
        ota.showLog(QStringLiteral("update started"));
        ota.saveLog();
    } else if (request == QLatin1String("universal")) {
        auto* page = universalWindow->property("page").value<QObject*>();
        page->property("backend").value<UniversalOtaBackend*>()->saveLog();
    }

    QObject* drawn = nullptr;
    QTRY_VERIFY((drawn = drawnFileDialog(shell)) != nullptr);
    if (!subfolder.isEmpty())
        QVERIFY(enterDrawnDialogFolder(shell, drawn, subfolder));
    QCOMPARE(drawn->property("currentFolder").toUrl().toLocalFile(), dir);
    QCOMPARE(drawnDialogButtonTexts(drawn), (QStringList{QStringLiteral("保存"), QStringLiteral("Cancel")}));
    auto* field = drawn->findChild<QQuickItem*>(QStringLiteral("fileNameTextField"));
    QVERIFY(field);
    if (how == QLatin1String("keep")) {
        fileName = drawn->property("selectedFile").toUrl().fileName();
        QVERIFY2(fileName.contains(QLatin1Char('#')) && fileName.contains(QLatin1Char('%')), qPrintable(fileName));
    } else {
        QVERIFY(typeDrawnFileName(shell, drawn, typed));
    }
    if (how == QLatin1String("pick")) {
        QQuickItem* entry = nullptr;
        QTRY_VERIFY((entry = drawnDialogListEntry(drawn, fileName)) != nullptr);
        clickItem(shell, entry);
        QTRY_COMPARE(field->property("text").toString(), fileName);
    }
    if (how != QLatin1String("type")) {
        // The user clicks into the name and goes on to Save: leaving the field
        // makes the dialog read it again.
        clickItem(shell, field);
        QTRY_VERIFY(field->hasActiveFocus());
    }
    const QString target = dir + QLatin1Char('/') + fileName;
    written_ << target;
    QQuickItem* save = drawnDialogButton(drawn, QStringLiteral("保存"));
    QVERIFY(save->isEnabled());
    clickItem(shell, save);

    QTRY_COMPARE(infos.count(), 1);
    QCOMPARE(warnings.count(), 0);
    QFile file(target);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(filesIn(dir).join(QLatin1String(" | "))));
    QVERIFY2(QString::fromUtf8(file.readAll()).contains(content), qPrintable(target));
    // Nothing else was written beside it under another name.
    QStringList after = filesIn(dir);
    for (const QString& name : before)
        after.removeOne(name);
    QCOMPARE(after, before.contains(fileName) ? QStringList() : QStringList{fileName});
}

void TstUserSaveDialogs::openDialogHandsTheChosenFileOn()
{
    // A firmware file picked from the dialog's list: "#" and "%" in its name
    // reach the firmware page as they are.
    const QString dir = harness_->window->getOtaFirmwareDirectory();
    const QString name = QStringLiteral("fw #1 50%.bin");
    const QString path = dir + QLatin1Char('/') + name;
    written_ << path;
    QFile firmware(path);
    QVERIFY(firmware.open(QIODevice::WriteOnly));
    QVERIFY(firmware.write(QByteArray(64, 'x')) == 64);
    firmware.close();

    OtaBackend& ota = harness_->ota();
    emit ota.selectFirmwareFileRequested();
    QObject* drawn = nullptr;
    QTRY_VERIFY((drawn = drawnFileDialog(shell_)) != nullptr);
    QQuickItem* entry = nullptr;
    QTRY_VERIFY((entry = drawnDialogListEntry(drawn, name)) != nullptr);
    clickItem(shell_, entry);
    QQuickItem* open = drawnDialogButton(drawn, QStringLiteral("Open"));
    QVERIFY2(open, qPrintable(drawnDialogButtonTexts(drawn).join(QLatin1Char(','))));
    clickItem(shell_, open);
    QTRY_VERIFY2(ota.logText().contains(QStringLiteral("已选择固件: ") + path), qPrintable(ota.logText()));
}

void TstUserSaveDialogs::startFoldersStayWhole()
{
    // The firmware dialogs' start folders: a "#" or "%" in the path is part
    // of the folder, not URL syntax.
    const QString folder = QStringLiteral("/tmp/kb #1/50% a%20b");
    QVariant url;
    QVERIFY(QMetaObject::invokeMethod(shell_, "localPathToFileUrl", Q_RETURN_ARG(QVariant, url),
                                      Q_ARG(QVariant, folder)));
    QCOMPARE(url.toUrl(), QUrl::fromLocalFile(folder));
    QCOMPARE(url.toUrl().toLocalFile(), folder);
}

void TstUserSaveDialogs::saveButtonsReadAsSaves()
{
    // Every save dialog of the window, each copy of a page built twice
    // included, reads "Save" in English. The pages but the first are built
    // when first shown: each is shown once.
    for (int page = 4; page >= 0; --page)
        harness_->window->setCurrentPageIndex(page);
    const QStringList saveDialogs{QStringLiteral("saveLogDialog"), QStringLiteral("exportDialog"),
                                  QStringLiteral("seqExportDialog"), QStringLiteral("otaSaveLogDialog")};
    const auto acceptLabels = [&] {
        QStringList labels;
        for (const QString& name : saveDialogs) {
            QList<QObject*> found;
            collectObjects(root(), name, found);
            if (found.isEmpty())
                labels << name + QStringLiteral(": missing");
            for (QObject* dialog : std::as_const(found))
                labels << name + QStringLiteral(": ") + dialog->property("acceptLabel").toString();
        }
        return labels;
    };
    QStringList chinese = acceptLabels();
    QVERIFY(chinese.size() >= saveDialogs.size());
    for (const QString& label : std::as_const(chinese))
        QVERIFY2(label.endsWith(QStringLiteral(": 保存")), qPrintable(label));

    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
    QCoreApplication::installTranslator(&english);
    harness_->window->findChild<QQmlEngine*>()->retranslate();
    const QStringList translated = acceptLabels();
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(translated.size(), chinese.size());
    for (const QString& label : translated)
        QVERIFY2(label.endsWith(QStringLiteral(": Save")), qPrintable(label));
}

QTEST_MAIN(TstUserSaveDialogs)
#include "tst_usersavedialogs.moc"
