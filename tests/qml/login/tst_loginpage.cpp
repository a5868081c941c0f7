// The login page and LoginBackend together: language switch, refused input,
// and the window each account opens.
#include "app/AccountTable.h"
#include "app/LoginBackend.h"
#include "app/LoginPictures.h"
#include "app/Startup.h"
#include "backends/engineering/MainPageBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/tests/DebugBackend.h"
#include "backends/engineering/CorvMainWindow.h"
#include "backends/user/UserMainWindow.h"
#include "legacy/windows/CanFdInterfaceWidget.h"
#include "legacy/windows/ControlPanelWidget.h"
#include "legacy/windows/InterfanceNewWidge.h"
#include "legacy/windows/KeystoneInterfanceWidget.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace corvane::hmi;

namespace {

// The least count the account table accepts.
constexpr int kFastIterations = AccountTable::kMinIterations;

struct Page {
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    LoginBackend* backend = nullptr;

    QObject* item(const char* name) const { return window->findChild<QObject*>(QLatin1String(name)); }
    QString text(const char* name, const char* property = "text") const
    {
        return item(name)->property(property).toString();
    }
};

// The page on an engine of its own; with `pictures`, given the pictures read
// ahead as the start-up gives them.
std::unique_ptr<Page> loadPage(LoginPictures* pictures = nullptr)
{
    auto page = std::make_unique<Page>();
    page->engine = std::make_unique<QQmlApplicationEngine>();
    if (pictures)
        pictures->install(*page->engine);
    page->engine->addImportPath(QStringLiteral("qrc:/"));
    page->engine->load(QUrl(QStringLiteral("qrc:/KaldorBench/login/LoginPage.qml")));
    if (page->engine->rootObjects().isEmpty())
        return nullptr;
    page->window = qobject_cast<QQuickWindow*>(page->engine->rootObjects().first());
    const int typeId = qmlTypeId("KaldorBench", 1, 0, "LoginBackend");
    page->backend = page->engine->singletonInstance<LoginBackend*>(typeId);
    return page;
}

// Types account and password into the fields, presses Return in the
// password field, as a user would, and waits for the password check.
bool submit(Page& page, const QString& account, const QString& password)
{
    page.item("accountField")->setProperty("text", account);
    auto* field = qobject_cast<QQuickItem*>(page.item("passwordField"));
    field->setProperty("text", password);
    field->forceActiveFocus();
    QTest::keyClick(page.window, Qt::Key_Return);
    return QTest::qWaitFor([&page] { return !page.backend->busy(); }, 30000);
}

// Every message logged while it lives.
class MessageRecorder {
public:
    MessageRecorder() { s_messages.clear(); previous_ = qInstallMessageHandler(&record); }
    ~MessageRecorder() { qInstallMessageHandler(previous_); }
    QString all() const { return s_messages.join(QLatin1Char('\n')); }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) { s_messages << message; }
    static inline QStringList s_messages;
    QtMessageHandler previous_ = nullptr;
};

// Runs the event loop until something quits it; a safety exit gives 7.
int runUntilQuit()
{
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    safety.start(10000);
    return QApplication::exec();
}

} // namespace

Q_DECLARE_METATYPE(corvane::hmi::LoginTarget)

class tst_LoginPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pageStartsInChineseWithTheUserAccount();
    void languageSwitchesBothWays();
    void refusedInputKeepsThePage_data();
    void refusedInputKeepsThePage();
    void withoutAnAccountTableThePageSaysWhereItLooked();
    void widgetWindowLogins_data();
    void widgetWindowLogins();
    void mainWindowLogins_data();
    void mainWindowLogins();
    void closingThePageQuits();
    void passwordCheckRunsOffTheUiThread();
    void userWindowIsPreparedDuringTheCheck_data();
    void userWindowIsPreparedDuringTheCheck();
    void userWindowIsPreparedOnceTheLoginIsShown();
    void loginButtonIsSetInThePagesChineseFace();
    void backgroundReadAheadIsThePicturePageReadsItself();
};

void tst_LoginPage::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("CORVANE"));
    QCoreApplication::setApplicationName(QStringLiteral("Kaldor-Bench"));
    AccountTable table;
    const auto add = [&table](const char* account, const char* password, LoginTarget target) {
        table.addEntry(AccountTable::makeEntry(QString::fromUtf8(account), QString::fromUtf8(password), target, kFastIterations));
    };
    add("operator", "op-pw", LoginTarget::UserWindow);
    add("eng", "eng-pw", LoginTarget::EngineeringWindow);
    add("s10", "s10-pw", LoginTarget::Serial10);
    add("c1", "c1-pw", LoginTarget::CanFd1);
    add("c2", "c2-pw", LoginTarget::CanFd2);
    add("c4", "c4-pw", LoginTarget::CanFd4);
    add("s4", "s4-pw", LoginTarget::Serial4);
    add("ks", "ks-pw", LoginTarget::Keystone);
    // A user account whose check takes long enough to watch what happens meanwhile.
    table.addEntry(AccountTable::makeEntry(QStringLiteral("slow-op"), QStringLiteral("op-pw"), LoginTarget::UserWindow,
                                           4 * kFastIterations));
    QVERIFY(table.save(AccountTable::defaultFilePath()));
}

void tst_LoginPage::pageStartsInChineseWithTheUserAccount()
{
    auto page = loadPage();
    QVERIFY(page);
    QVERIFY(page->window->isVisible());
    QCOMPARE(page->window->title(), QStringLiteral("Kaldor Bench"));
    QCOMPARE(page->window->size(), QSize(800, 600));
    QCOMPARE(page->text("titleText"), QStringLiteral("  登录页面"));
    QCOMPARE(page->text("accountField"), QStringLiteral("operator"));
    QCOMPARE(page->text("passwordField"), QString());
    QCOMPARE(page->text("accountField", "placeholderText"), QStringLiteral("用户"));
    QCOMPARE(page->text("loginButton"), QStringLiteral("登 录"));
    QCOMPARE(page->item("errorText")->property("visible").toBool(), false);
    QCOMPARE(page->backend->languages(), QStringList({QStringLiteral("简体中文"), QStringLiteral("English")}));
    // The artwork is there and its formats can be read (the icons are SVG).
    constexpr int kImageReady = 1;
    for (const char* image : {"background", "accountIcon", "passwordIcon"})
        QTRY_COMPARE(page->item(image)->property("status").toInt(), kImageReady);
}

void tst_LoginPage::languageSwitchesBothWays()
{
    auto page = loadPage();
    QVERIFY(page);
    QSignalSpy changed(page->backend, &LoginBackend::languageIndexChanged);

    // The user picks "English" in the combo box.
    page->item("languageCombo")->setProperty("currentIndex", 1);
    QCOMPARE(page->backend->languageIndex(), 1);
    QCOMPARE(QCoreApplication::translate("LoginPage", "  登录页面"), QStringLiteral("  Login Page"));
    QTRY_COMPARE(page->text("titleText"), QStringLiteral("  Login Page"));
    QCOMPARE(page->text("accountField", "placeholderText"), QStringLiteral("User"));
    QCOMPARE(page->text("passwordField", "placeholderText"), QStringLiteral("Password"));
    QCOMPARE(page->text("loginButton"), QStringLiteral("Log In"));
    QCOMPARE(QCoreApplication::translate("LoginPage", "账号或密码错误"), QStringLiteral("Incorrect account or password."));

    // The same choice again changes nothing.
    page->backend->setLanguageIndex(1);
    QCOMPARE(changed.count(), 1);

    // Back to Chinese removes the translation; the combo follows the backend.
    page->backend->setLanguageIndex(0);
    QCOMPARE(page->item("languageCombo")->property("currentIndex").toInt(), 0);
    QTRY_COMPARE(page->text("titleText"), QStringLiteral("  登录页面"));
    QCOMPARE(QCoreApplication::translate("LoginPage", "账号或密码错误"), QStringLiteral("账号或密码错误"));
    QCOMPARE(changed.count(), 2);

    // Any value but 0 means English, a negative one too.
    page->backend->setLanguageIndex(-3);
    QTRY_COMPARE(page->text("titleText"), QStringLiteral("  Login Page"));
    page->backend->setLanguageIndex(0);
    QTRY_COMPARE(page->text("titleText"), QStringLiteral("  登录页面"));
}

void tst_LoginPage::refusedInputKeepsThePage_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << "operator" << "s10-pw";
    QTest::newRow("account case") << "Operator" << "op-pw";
    QTest::newRow("account trailing blank") << "operator " << "op-pw";
    QTest::newRow("password case") << "operator" << "OP-pw";
    QTest::newRow("unknown") << "nobody" << "op-pw";
    QTest::newRow("empty") << "" << "";
}

void tst_LoginPage::refusedInputKeepsThePage()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    auto page = loadPage();
    QVERIFY(page);
    QSignalSpy loggedIn(page->backend, &LoginBackend::loggedInChanged);
    const int topLevels = QApplication::topLevelWidgets().size();
    {
        MessageRecorder messages;
        QVERIFY(submit(*page, account, password));
        QVERIFY(page->backend->loginFailed());
        QVERIFY2(messages.all().contains(QStringLiteral("login refused for account \"%1\"").arg(account)),
                 qPrintable(messages.all()));
        if (!password.isEmpty())
            QVERIFY2(!messages.all().contains(password), "the password reached the log");
    }
    QCOMPARE(loggedIn.count(), 0);
    QVERIFY(!page->backend->loggedIn());
    QVERIFY(page->window->isVisible());
    QCOMPARE(QApplication::topLevelWidgets().size(), topLevels);
    QVERIFY(!page->backend->keystoneWindow());
    QVERIFY(page->item("errorText")->property("visible").toBool());
    QCOMPARE(page->text("errorText"), QStringLiteral("账号或密码错误"));
    page->backend->setLanguageIndex(1);
    QTRY_COMPARE(page->text("errorText"), QStringLiteral("Incorrect account or password."));
    page->backend->setLanguageIndex(0);

    // A later good login clears the error and opens its window.
    QVERIFY(submit(*page, QStringLiteral("ks"), QStringLiteral("ks-pw")));
    QVERIFY(!page->backend->loginFailed());
    QVERIFY(page->backend->keystoneWindow());
    page->backend->keystoneWindow()->close();
    QTRY_VERIFY(!page->backend->keystoneWindow());
}

void tst_LoginPage::withoutAnAccountTableThePageSaysWhereItLooked()
{
    // No table where the login looks for it: the page does not blame the
    // account or password, it says that no table was found, and where.
    const QString table = AccountTable::defaultFilePath();
    const QString aside = table + QStringLiteral(".aside");
    QFile::remove(aside);
    QVERIFY(QFile::rename(table, aside));
    auto putBack = qScopeGuard([&] { QFile::remove(table); QFile::rename(aside, table); });
    auto page = loadPage();
    QVERIFY(page);
    QVERIFY(submit(*page, QStringLiteral("operator"), QStringLiteral("op-pw")));
    QVERIFY(page->backend->loginFailed());
    QVERIFY(!page->backend->accountTableFound());
    auto* error = qobject_cast<QQuickItem*>(page->item("errorText"));
    QVERIFY(error->isVisible());
    QCOMPARE(page->text("errorText"), QStringLiteral("未找到账号表：") + table);
    // The path wraps within the card, and the card holds it.
    auto* card = error->parentItem()->parentItem();
    const QRectF inCard = error->mapRectToItem(card, QRectF(0, 0, error->width(), error->height()));
    QVERIFY2(QRectF(0, 0, card->width(), card->height()).contains(inCard), qPrintable(QStringLiteral("%1,%2 %3x%4")
                 .arg(inCard.x()).arg(inCard.y()).arg(inCard.width()).arg(inCard.height())));
    page->backend->setLanguageIndex(1);
    QTRY_COMPARE(page->text("errorText"), QStringLiteral("No account table found: ") + table);
    if (!qEnvironmentVariableIsEmpty("KB_SCREENSHOT_DIR"))
        page->window->grabWindow().save(qEnvironmentVariable("KB_SCREENSHOT_DIR") + QStringLiteral("/login-no-table-en.png"));
    page->backend->setLanguageIndex(0);
    if (!qEnvironmentVariableIsEmpty("KB_SCREENSHOT_DIR")) {
        QTRY_COMPARE(page->text("errorText"), QStringLiteral("未找到账号表：") + table);
        page->window->grabWindow().save(qEnvironmentVariable("KB_SCREENSHOT_DIR") + QStringLiteral("/login-no-table-zh.png"));
    }

    // With the table back, a wrong password reads as before.
    putBack.dismiss();
    QVERIFY(QFile::rename(aside, table));
    QVERIFY(submit(*page, QStringLiteral("operator"), QStringLiteral("wrong")));
    QVERIFY(page->backend->accountTableFound());
    QCOMPARE(page->text("errorText"), QStringLiteral("账号或密码错误"));
}

void tst_LoginPage::widgetWindowLogins_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<LoginTarget>("target");
    QTest::addColumn<int>("model");
    QTest::newRow("serial 10") << "s10" << LoginTarget::Serial10 << 10;
    QTest::newRow("can-fd 1") << "c1" << LoginTarget::CanFd1 << 1;
    QTest::newRow("can-fd 2") << "c2" << LoginTarget::CanFd2 << 2;
    QTest::newRow("can-fd 4") << "c4" << LoginTarget::CanFd4 << 4;
    QTest::newRow("serial 4") << "s4" << LoginTarget::Serial4 << 4;
    QTest::newRow("keystone") << "ks" << LoginTarget::Keystone << 0;
}

void tst_LoginPage::widgetWindowLogins()
{
    QFETCH(QString, account);
    QFETCH(LoginTarget, target);
    QFETCH(int, model);
    auto page = loadPage();
    QVERIFY(page);
    LoginBackend* backend = page->backend;
    QSignalSpy quit(backend, &LoginBackend::quitRequested);
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    bool windowExistedAtLogin = false;
    connect(backend, &LoginBackend::loggedInChanged, this, [&] {
        windowExistedAtLogin = backend->serialWindow() || backend->canFdWindow() || backend->keystoneWindow();
    });

    QVERIFY(submit(*page, account, account + QStringLiteral("-pw")));
    QVERIFY(backend->loggedIn());
    QVERIFY(windowExistedAtLogin);
    QTRY_VERIFY(!page->window->isVisible());

    QMainWindow* window = nullptr;
    switch (target) {
    case LoginTarget::Serial10:
    case LoginTarget::Serial4:
        QVERIFY(backend->serialWindow());
        QCOMPARE(backend->serialWindow()->model(), model);
        QCOMPARE(backend->serialWindow()->version(), QStringLiteral("2.7.2"));
        window = backend->serialWindow();
        break;
    case LoginTarget::Keystone:
        QVERIFY(backend->keystoneWindow());
        QCOMPARE(backend->keystoneWindow()->version(), QStringLiteral("2.7.2"));
        window = backend->keystoneWindow();
        break;
    default:
        QVERIFY(backend->canFdWindow());
        QCOMPARE(backend->canFdWindow()->model(), model);
        QCOMPARE(backend->canFdWindow()->version(), QStringLiteral("2.7.2"));
        window = backend->canFdWindow();
        break;
    }
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Kaldor-Bench"));
    QVERIFY(!window->windowIcon().isNull());
    if (target == LoginTarget::Serial10 || target == LoginTarget::Serial4) {
        // The serial window's own pages: its action panel has a column per joint.
        QCOMPARE(window->minimumSize(), QSize(1200, 820));
        QCOMPARE(backend->serialWindow()->controlPanel()->jointSliders.size(), model);
    } else if (target == LoginTarget::CanFd1 || target == LoginTarget::CanFd2 || target == LoginTarget::CanFd4) {
        // The CAN-FD window's action panel has a column per joint of its model.
        QCOMPARE(backend->canFdWindow()->controlPanel->jointSliders.size(), model == 1 ? 10 : model == 2 ? 12 : 4);
    } else if (target == LoginTarget::Keystone) {
        QCOMPARE(backend->keystoneWindow()->controlPanel->jointSliders.size(), 20);
    } else if (const auto* label = window->findChild<QLabel*>(QStringLiteral("windowTitleLabel"))) {
        QCOMPARE(window->size(), QSize(1200, 800));
        if (model > 0)
            QVERIFY2(label->text().contains(QString::number(model)), qPrintable(label->text()));
    }

    // Closing the window ends the event loop: it was the last visible window.
    QPointer<QMainWindow> guard(window);
    QTimer::singleShot(0, window, &QWidget::close);
    QCOMPARE(runUntilQuit(), 0);
    QCOMPARE(lastClosed.count(), 1);
    // Every widget window, the CAN-FD one included, is deleted on close.
    QTRY_VERIFY(!guard);
    QCOMPARE(quit.count(), 1);
}

void tst_LoginPage::mainWindowLogins_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QStringList>("linesInOrder");
    QTest::newRow("user") << "operator" << QStringList();
    QTest::newRow("engineering") << "eng"
                                 << QStringList{QStringLiteral("[LoginBackend] launchCorvMode() BEGIN, engine_="),
                                                QStringLiteral("[LoginBackend] destroyLoginWindow() done"),
                                                QStringLiteral("[LoginBackend] creating CorvMainWindow..."),
                                                QStringLiteral("[LoginBackend] CorvMainWindow created:"),
                                                QStringLiteral("[LoginBackend] calling corv_main_window_->show()"),
                                                QStringLiteral("[LoginBackend] launchCorvMode() END")};
}

void tst_LoginPage::mainWindowLogins()
{
    QFETCH(QString, account);
    QFETCH(QStringList, linesInOrder);
    auto page = loadPage();
    QVERIFY(page);
    LoginBackend* backend = page->backend;
    const auto openedWindow = [backend]() -> QObject* {
        if (backend->userWindow())
            return backend->userWindow();
        return backend->corvWindow();
    };
    bool windowExistedAtLogin = true;
    connect(backend, &LoginBackend::loggedInChanged, this, [&] { windowExistedAtLogin = openedWindow(); });
    QSignalSpy quit(backend, &LoginBackend::quitRequested);

    QString log;
    {
        MessageRecorder messages;
        QVERIFY(submit(*page, account, account == QLatin1String("eng") ? QStringLiteral("eng-pw") : QStringLiteral("op-pw")));
        log = messages.all();
    }
    QVERIFY(backend->loggedIn());
    QVERIFY2(!windowExistedAtLogin, "the page must hide before the main window is built");
    QPointer<QObject> window = openedWindow();
    QVERIFY(window);
    QTRY_VERIFY(!page->window->isVisible());
    qsizetype at = 0;
    for (const QString& line : std::as_const(linesInOrder)) {
        at = log.indexOf(line, at);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing or out of order: ") + line));
    }

    // Closing the main window ends the event loop.
    QTimer::singleShot(0, window, [backend] {
        if (backend->userWindow())
            emit backend->userWindow()->windowClosed();
        else
            emit backend->corvWindow()->windowClosed();
    });
    QCOMPARE(runUntilQuit(), 0);
    QCOMPARE(quit.count(), 1);

    // The login page's engine takes the backend with it, and the backend the window.
    page->engine.reset();
    QVERIFY(!window);
}

void tst_LoginPage::closingThePageQuits()
{
    auto page = loadPage();
    QVERIFY(page);
    QTimer::singleShot(0, page->window, &QWindow::close);
    QCOMPARE(runUntilQuit(), 0);
    QVERIFY(!page->backend->loggedIn());
}

void tst_LoginPage::passwordCheckRunsOffTheUiThread()
{
    auto page = loadPage();
    QVERIFY(page);
    LoginBackend* backend = page->backend;
    QSignalSpy busy(backend, &LoginBackend::busyChanged);
    // The indicator is not made for the page's first frame, only at the
    // first check.
    QVERIFY(!page->item("busyIndicator"));
    page->item("accountField")->setProperty("text", QStringLiteral("nobody"));
    page->item("passwordField")->setProperty("text", QStringLiteral("guess"));
    QMetaObject::invokeMethod(page->item("loginButton"), "clicked");

    // Back from the click before the answer: the page shows it is busy and
    // takes no second login meanwhile.
    QVERIFY(backend->busy());
    auto* indicator = qobject_cast<QQuickItem*>(page->item("busyIndicator"));
    QVERIFY(indicator);
    QCOMPARE(indicator->property("running").toBool(), true);
    QVERIFY(indicator->isVisible());
    // Beside the button, at its size.
    auto* button = qobject_cast<QQuickItem*>(page->item("loginButton"));
    QCOMPARE(indicator->size(), QSizeF(26, 26));
    // Its centre on the button's, at a whole pixel (31 - 26 = 5: 3 below the top).
    QCOMPARE(indicator->mapToItem(button, QPointF(0, 0)), QPointF(button->width() + 8, 3));
    QCOMPARE(page->item("loginButton")->property("enabled").toBool(), false);
    backend->login(QStringLiteral("ks"), QStringLiteral("ks-pw"));
    // The UI thread keeps running events while the hash is derived.
    bool timerRan = false;
    QTimer::singleShot(0, this, [&timerRan] { timerRan = true; });
    QTRY_VERIFY(timerRan);

    QTRY_VERIFY_WITH_TIMEOUT(!backend->busy(), 30000);
    QCOMPARE(busy.count(), 2);
    QVERIFY(backend->loginFailed());
    QVERIFY(!backend->loggedIn());
    QVERIFY(!backend->keystoneWindow());
    QCOMPARE(page->item("busyIndicator")->property("running").toBool(), false);
    QCOMPARE(page->item("loginButton")->property("enabled").toBool(), true);
    QVERIFY(page->item("errorText")->property("visible").toBool());
}

void tst_LoginPage::userWindowIsPreparedDuringTheCheck_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("matches");
    QTest::newRow("refused") << "wrong" << false;
    QTest::newRow("user") << "op-pw" << true;
}

// A login that finds nothing prepared prepares it while the password is
// checked: the user main window's engine is made and its page compiled, but
// no window, page object or backend. A refusal keeps it for the next login,
// a match builds the window on it.
void tst_LoginPage::userWindowIsPreparedDuringTheCheck()
{
    QFETCH(QString, password);
    QFETCH(bool, matches);
    auto page = loadPage();
    QVERIFY(page);
    LoginBackend* backend = page->backend;

    struct Prepared {
        QPointer<QQmlApplicationEngine> engine;
        bool whileBusy = false;
        bool nothingBuilt = false;
    } prepared;
    // Looked at the moment the engine joins the backend.
    class Watch : public QObject {
    public:
        Watch(LoginBackend* backend, Prepared& prepared) : backend_(backend), prepared_(prepared) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* engine = event->type() == QEvent::ChildAdded
                ? qobject_cast<QQmlApplicationEngine*>(static_cast<QChildEvent*>(event)->child())
                : nullptr;
            if (watched == backend_ && engine && !prepared_.engine) {
                prepared_.engine = engine;
                prepared_.whileBusy = backend_->busy();
                prepared_.nothingBuilt = !UserMainWindow::instance() && engine->rootObjects().isEmpty()
                                         && QGuiApplication::topLevelWindows().size() == 1;
            }
            return false;
        }

    private:
        LoginBackend* backend_;
        Prepared& prepared_;
    } watch(backend, prepared);
    backend->installEventFilter(&watch);
    QCOMPARE(QGuiApplication::topLevelWindows().size(), 1);

    QVERIFY(submit(*page, QStringLiteral("slow-op"), password));
    QVERIFY2(prepared.whileBusy, "no engine was prepared while the password was checked");
    QVERIFY(prepared.nothingBuilt);
    QCOMPARE(backend->loginFailed(), !matches);
    if (!matches) {
        QVERIFY(prepared.engine);
        QCOMPARE(backend->findChildren<QQmlApplicationEngine*>(), {prepared.engine.data()});
        QVERIFY(prepared.engine->rootObjects().isEmpty());
        QVERIFY(!backend->userWindow());
        QVERIFY(!UserMainWindow::instance());
        QCOMPARE(QGuiApplication::topLevelWindows().size(), 1);
        QVERIFY(page->window->isVisible());
        // The right password then opens the window on what was kept.
        QVERIFY(submit(*page, QStringLiteral("slow-op"), QStringLiteral("op-pw")));
    }
    backend->removeEventFilter(&watch);
    // The window took the engine over and built its page on it.
    QVERIFY(prepared.engine);
    QVERIFY(backend->userWindow());
    QCOMPARE(prepared.engine->parent(), backend->userWindow());
    QCOMPARE(prepared.engine->rootObjects().size(), 1);
    QCOMPARE(prepared.engine->rootObjects().first()->objectName(), QStringLiteral("userMainPage"));
    QTRY_VERIFY(!page->window->isVisible());
    QPointer<QQmlApplicationEngine> engine = prepared.engine;
    page->engine.reset();
    QVERIFY(!engine);
}

// As the start-up asks it to: once the login window has presented a frame,
// the user main window's engine is made and its page compiled before any
// login, once; nothing is built on it before a login opens the window.
void tst_LoginPage::userWindowIsPreparedOnceTheLoginIsShown()
{
    auto page = loadPage();
    QVERIFY(page);
    LoginBackend* backend = page->backend;
    QVERIFY(QTest::qWaitForWindowExposed(page->window));
    QCOMPARE(LoginBackend::instance(), backend);
    QTest::qWait(50);
    QVERIFY(backend->findChildren<QQmlApplicationEngine*>().isEmpty());

    backend->prepareWindowsOnceShown(*page->window);
    page->window->update();
    QTRY_COMPARE(backend->findChildren<QQmlApplicationEngine*>().size(), 1);
    QPointer<QQmlApplicationEngine> engine = backend->findChild<QQmlApplicationEngine*>();
    QVERIFY(!backend->busy());
    QVERIFY(engine->rootObjects().isEmpty());
    QVERIFY(!UserMainWindow::instance());
    QCOMPARE(QGuiApplication::topLevelWindows().size(), 1);
    // Its page compiles on the engine's loader thread, once the windows
    // library is loaded.
    QTRY_VERIFY_WITH_TIMEOUT(engine->findChild<QQmlComponent*>(), 30000);
    auto* compiling = engine->findChild<QQmlComponent*>();
    QTRY_VERIFY_WITH_TIMEOUT(compiling->isReady(), 30000);
    // The window's motor picture is not decoded for a login that may never
    // come: with every file compiled, the engine holds none of it.
    const auto allCompiled = [&engine] {
        for (QQmlComponent* component : engine->findChildren<QQmlComponent*>(Qt::FindDirectChildrenOnly)) {
            if (!component->isReady())
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allCompiled(), 30000);
    QCoreApplication::processEvents();
    QVERIFY(!engine->findChild<QObject*>(QStringLiteral("openingMotorPicture")));

    // Later frames and a login prepare nothing more.
    page->window->update();
    QTest::qWait(50);
    QCOMPARE(backend->findChildren<QQmlApplicationEngine*>(), {engine.data()});
    QVERIFY(submit(*page, QStringLiteral("operator"), QStringLiteral("op-pw")));
    QTRY_VERIFY(backend->userWindow());
    QVERIFY(engine);
    QCOMPARE(engine->parent(), backend->userWindow());
    QCOMPARE(engine->rootObjects().size(), 1);
    page->engine.reset();
    QVERIFY(!engine);
}

void tst_LoginPage::loginButtonIsSetInThePagesChineseFace()
{
    // The button names the UI cut of the page's face; where neither is
    // installed both are to come out in the same Chinese face.
    if (!QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK SC")))
        QSKIP("Noto Sans CJK SC is not installed");
    corvane::hmi::substituteToolFonts();
    auto page = loadPage();
    QVERIFY(page);
    const QFont buttonFont = page->item("loginButton")->property("font").value<QFont>();
    QCOMPARE(buttonFont.family(), QStringLiteral("Microsoft YaHei UI"));
    QCOMPARE(QFontInfo(buttonFont).family(), QStringLiteral("Noto Sans CJK SC"));
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Microsoft YaHei"))).family(), QStringLiteral("Noto Sans CJK SC"));
}

void tst_LoginPage::backgroundReadAheadIsThePicturePageReadsItself()
{
    // The start-up reads the login's background on a thread of its own and
    // hands it to the page's engine: the page has it as it is made, for its
    // first frame, and looks exactly as a page that reads the file itself,
    // in both languages.
    LoginPictures pictures;
    auto ahead = loadPage(&pictures);
    QVERIFY(ahead);
    const QUrl provided = ahead->engine->interceptUrl(LoginPictures::backgroundUrl(),
                                                      QQmlAbstractUrlInterceptor::UrlString);
    QCOMPARE(provided.scheme(), QStringLiteral("image"));
    constexpr int kImageReady = 1;
    QCOMPARE(ahead->item("background")->property("status").toInt(), kImageReady);
    QCOMPARE(ahead->item("background")->property("source").toUrl(), LoginPictures::backgroundUrl());
    auto itself = loadPage();
    QVERIFY(itself);
    for (const int language : {1, 0}) {
        // Each backend puts in and takes out a translation of its own, which
        // the other engine also reads: both are set before either is read.
        ahead->backend->setLanguageIndex(language);
        itself->backend->setLanguageIndex(language);
        for (Page* page : {ahead.get(), itself.get()}) {
            page->engine->retranslate();
            QTRY_COMPARE(page->text("loginButton"), language == 0 ? QStringLiteral("登 录") : QStringLiteral("Log In"));
            for (const char* image : {"background", "accountIcon", "passwordIcon"})
                QTRY_COMPARE(page->item(image)->property("status").toInt(), kImageReady);
        }
        const QImage picture = ahead->window->grabWindow();
        QVERIFY(!picture.isNull());
        QCOMPARE(picture, itself->window->grabWindow());
    }

    // The picture read ahead is handed over once; asked again (the page
    // loaded anew once Qt Quick's cache let it go) the provider reads the file.
    auto* provider = dynamic_cast<QQuickImageProvider*>(ahead->engine->imageProvider(provided.host()));
    QVERIFY(provider);
    QSize size;
    const QImage again = provider->requestImage(provided.path().mid(1), &size, QSize());
    QCOMPARE(again, QImageReader(LoginPictures::backgroundFile()).read());
    QCOMPARE(size, QSize(800, 600));
}

QTEST_MAIN(tst_LoginPage)
#include "tst_loginpage.moc"
