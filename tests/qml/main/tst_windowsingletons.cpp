// Both main windows reach their pages through the module's declarative
// singletons: each page sees the live window and the live AppContext, a later
// window's page sees its own, and building a window logs no registration
// complaint. The user page is built at the size its window opens at, which
// it learns from the Theme singleton.

#include "app/AppContext.h"
#include "backends/engineering/CorvMainWindow.h"
#include "backends/user/UserMainWindow.h"
#include "connection/ConnectionBackend.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <memory>

using namespace corvane::hmi;
namespace kal = corvane::kaldor;

namespace {

// Every message logged while it lives.
class MessageRecorder {
public:
    MessageRecorder()
    {
        s_messages.clear();
        previous_ = qInstallMessageHandler(&record);
    }
    ~MessageRecorder() { qInstallMessageHandler(previous_); }
    // The lines that speak of the QML registrations.
    QStringList complaints() const
    {
        QStringList out;
        for (const QString& m : std::as_const(s_messages)) {
            if (m.contains(QLatin1String("singleton"), Qt::CaseInsensitive)
                || m.contains(QLatin1String("null pointer"), Qt::CaseInsensitive)
                || m.contains(QLatin1String("is not available"), Qt::CaseInsensitive))
                out << m;
        }
        return out;
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) { s_messages << message; }
    static inline QStringList s_messages;
    QtMessageHandler previous_ = nullptr;
};

template <typename T>
T* singleton(QQmlEngine* engine, const char* name)
{
    const int typeId = qmlTypeId("KaldorBench", 1, 0, name);
    return typeId < 0 ? nullptr : engine->singletonInstance<T*>(typeId);
}

// Follows the Theme's window size, from which every scaled size and font of
// a page follows, and notes at each change whether the user page had its
// content then.
class ThemeSizeWatch : public QObject {
    Q_OBJECT

public:
    explicit ThemeSizeWatch(QObject* theme)
    {
        for (const char* signal : {"windowWidthChanged()", "windowHeightChanged()"}) {
            const int index = theme->metaObject()->indexOfSignal(signal);
            connect(theme, theme->metaObject()->method(index), this,
                    metaObject()->method(metaObject()->indexOfSlot("sizeChanged()")));
        }
    }
    QList<bool> changesWithContent;

public slots:
    void sizeChanged()
    {
        bool content = false;
        for (QWindow* window : QGuiApplication::topLevelWindows())
            content = content
                || (window->objectName() == QLatin1String("userMainPage")
                    && window->findChild<QObject*>(QStringLiteral("navBar")));
        changesWithContent << content;
    }
};

QQuickWindow* pageOf(QQmlApplicationEngine* engine)
{
    const QList<QObject*> roots = engine ? engine->rootObjects() : QList<QObject*>();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.last());
}

// The component the engine compiles for the file of that name, or null.
QQmlComponent* componentOf(QQmlEngine& engine, const QString& fileName)
{
    for (QQmlComponent* component : engine.findChildren<QQmlComponent*>(Qt::FindDirectChildrenOnly)) {
        if (component->url().fileName() == fileName)
            return component;
    }
    return nullptr;
}

} // namespace

class tst_WindowSingletons : public QObject {
    Q_OBJECT

private slots:
    // First: once any window has shown the motor picture, the process keeps
    // it decoded, and there would be nothing left to decode.
    void pageHasItsPictureWhenTheLoginIsAtOnce();
    void userWindow();
    void engineeringWindow();
    void laterWindowSeesItsOwnContext();
    void userPageIsBuiltAtTheSizeItOpensAt();
    void preparedEngineDecodesTheOpeningPicture();
};

// A login made at once hands the window an engine that had no time to ask
// for the motor picture ahead through the page's own file: the page takes it
// from the thread that began decoding it when the login began, so the
// window's first frame holds it, instead of waiting for a decoding asked for
// too late to be done by then.
void tst_WindowSingletons::pageHasItsPictureWhenTheLoginIsAtOnce()
{
    std::unique_ptr<QQmlApplicationEngine> prepared = UserMainWindow::prepareEngine();
    UserMainWindow::decodePictureAhead(*prepared);
    const QUrl provided = prepared->interceptUrl(UserMainWindow::openingMotorPicture(),
                                                 QQmlAbstractUrlInterceptor::UrlString);
    QCOMPARE(provided.scheme(), QStringLiteral("image"));
    QVERIFY(prepared->imageProvider(provided.host()));
    UserMainWindow window(kal::ProductType::KaldorM1, std::move(prepared), nullptr);
    QQuickWindow* page = pageOf(window.findChild<QQmlApplicationEngine*>());
    QVERIFY(page);
    QObject* motor = page->findChild<QObject*>(QStringLiteral("motorPicture"));
    QVERIFY(motor);
    QCOMPARE(motor->property("source").toUrl(), UserMainWindow::openingMotorPicture());
    // Before the window has handled a single event, and the whole picture.
    QCOMPARE(motor->property("status").toInt(), 1); // Image.Ready
    const QString file = QLatin1Char(':') + UserMainWindow::openingMotorPicture().path();
    QCOMPARE(motor->property("sourceSize").toSize(), QImageReader(file).size());
}

void tst_WindowSingletons::userWindow()
{
    MessageRecorder messages;
    UserMainWindow window(kal::ProductType::KaldorM1, nullptr, nullptr);
    auto* engine = window.findChild<QQmlApplicationEngine*>();
    QQuickWindow* page = pageOf(engine);
    QVERIFY(page);
    // The title is bound to AppContext.versionString.
    QCOMPARE(page->title(), QStringLiteral("Kaldor-Bench v2.7.2"));
    QCOMPARE(singleton<UserMainWindow>(engine, "UserMainWindow"), &window);
    QCOMPARE(singleton<AppContext>(engine, "AppContext"), AppContext::instance());
    QVERIFY(AppContext::instance());
    // The page loaded with no file selector looking each file up again, and
    // without the engine's set-up object left among its roots.
    QVERIFY(engine->urlInterceptors().isEmpty());
    QCOMPARE(engine->rootObjects().size(), 1);
    QVERIFY2(messages.complaints().isEmpty(), qPrintable(messages.complaints().join('\n')));
}

void tst_WindowSingletons::engineeringWindow()
{
    MessageRecorder messages;
    CorvMainWindow window(0, nullptr, nullptr);
    QQmlApplicationEngine* engine = window.engine();
    QVERIFY(pageOf(engine));
    QCOMPARE(singleton<CorvMainWindow>(engine, "CorvMainWindow"), &window);
    QCOMPARE(singleton<AppContext>(engine, "AppContext"), AppContext::instance());
    QVERIFY(AppContext::instance());
    QVERIFY2(messages.complaints().isEmpty(), qPrintable(messages.complaints().join('\n')));
}

void tst_WindowSingletons::laterWindowSeesItsOwnContext()
{
    auto first = std::make_unique<UserMainWindow>(kal::ProductType::KaldorM1, nullptr, nullptr);
    first.reset();
    QVERIFY(!AppContext::instance());

    MessageRecorder messages;
    UserMainWindow second(kal::ProductType::KaldorM1, nullptr, nullptr);
    auto* engine = second.findChild<QQmlApplicationEngine*>();
    QCOMPARE(singleton<AppContext>(engine, "AppContext"), AppContext::instance());
    // The page follows the product of its own window's context.
    QObject* panel = pageOf(engine)->findChild<QObject*>(QStringLiteral("handMotorPanel"));
    QVERIFY(panel);
    QCOMPARE(panel->property("pictureSource").toString(), QStringLiteral("qrc:/images/hand.png"));
    second.connectionBackend()->setProductIndex(2); // KaldorM3
    QCOMPARE(panel->property("pictureSource").toString(), QStringLiteral("qrc:/images/hand_m3.png"));
    QVERIFY2(messages.complaints().isEmpty(), qPrintable(messages.complaints().join('\n')));
}

// The window shows itself maximized before its content is made, so the page
// is laid out once, at its final scale: the Theme takes the opening size
// while the window is still empty, and never changes once the content is
// there. Off-screen, the maximized window is smaller than the design size.
void tst_WindowSingletons::userPageIsBuiltAtTheSizeItOpensAt()
{
    std::unique_ptr<QQmlApplicationEngine> prepared = UserMainWindow::prepareEngine();
    QObject* theme = singleton<QObject>(prepared.get(), "Theme");
    QVERIFY(theme);
    const QSize design(theme->property("windowWidth").toInt(), theme->property("windowHeight").toInt());
    ThemeSizeWatch watch(theme);

    UserMainWindow window(kal::ProductType::KaldorM1, std::move(prepared), nullptr);
    QQuickWindow* page = pageOf(window.findChild<QQmlApplicationEngine*>());
    QVERIFY(page);
    QVERIFY(page->findChild<QObject*>(QStringLiteral("navBar")));
    QCOMPARE(page->visibility(), QWindow::Maximized);
    QVERIFY2(page->size() != design, "the window opened at the design size: nothing to tell apart here");
    QCOMPARE(QSize(theme->property("windowWidth").toInt(), theme->property("windowHeight").toInt()), page->size());
    QVERIFY(!watch.changesWithContent.isEmpty());
    QCOMPARE(watch.changesWithContent.count(true), 0);
}

// The engine made while the login waits is made at once, with its page
// compiling on the loader thread, and holds no picture of the window while
// the login waits. Once a login begins it decodes, off the UI thread, the
// motor picture the window then opens on, asked for as the page asks for it
// (source and fill mode); it lets it go once the page holds it.
void tst_WindowSingletons::preparedEngineDecodesTheOpeningPicture()
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QQmlApplicationEngine> prepared = UserMainWindow::prepareEngine();
    const qint64 madeNs = clock.nsecsElapsed();
    QQmlComponent* pageComponent = componentOf(*prepared, QStringLiteral("UserMainPage.qml"));
    QVERIFY(pageComponent);
    QTRY_VERIFY(pageComponent->isReady());
    const qint64 compiledNs = clock.nsecsElapsed();
    // Made while the login page is up, so made without waiting for the page
    // to compile.
    QVERIFY2(madeNs * 4 < compiledNs * 3, qPrintable(QStringLiteral("made in %1 ms, the page compiled at %2 ms")
                                                     .arg(madeNs / 1e6).arg(compiledNs / 1e6)));
    // While the login waits, the picture's file compiles (it sets the home
    // columns' modules up) and nothing asks for the picture.
    QQmlComponent* pictureFile = componentOf(*prepared, QStringLiteral("OpeningMotorPicture.qml"));
    QVERIFY(pictureFile);
    QTRY_VERIFY(pictureFile->isReady());
    QCoreApplication::processEvents();
    QVERIFY(!prepared->findChild<QObject*>(QStringLiteral("openingMotorPicture")));
    QCOMPARE(prepared->interceptUrl(UserMainWindow::openingMotorPicture(), QQmlAbstractUrlInterceptor::UrlString),
             UserMainWindow::openingMotorPicture());

    UserMainWindow::decodePictureAhead(*prepared);
    QTRY_VERIFY(prepared->findChild<QObject*>(QStringLiteral("openingMotorPicture")));
    QObject* ahead = prepared->findChild<QObject*>(QStringLiteral("openingMotorPicture"));
    QCOMPARE(ahead->property("asynchronous").toBool(), true);
    QTRY_COMPARE(ahead->property("status").toInt(), 1); // Image.Ready
    const QVariant fillMode = ahead->property("fillMode");

    UserMainWindow window(kal::ProductType::KaldorM1, std::move(prepared), nullptr);
    auto* engine = window.findChild<QQmlApplicationEngine*>();
    QQuickWindow* page = pageOf(engine);
    QVERIFY(page);
    QObject* motor = page->findChild<QObject*>(QStringLiteral("motorPicture"));
    QVERIFY(motor);
    QCOMPARE(motor->property("source").toUrl(), UserMainWindow::openingMotorPicture());
    QCOMPARE(motor->property("fillMode"), fillMode);
    QCOMPARE(motor->property("status").toInt(), 1);
    QVERIFY(!engine->findChild<QObject*>(QStringLiteral("openingMotorPicture")));
}

QTEST_MAIN(tst_WindowSingletons)
#include "tst_windowsingletons.moc"
