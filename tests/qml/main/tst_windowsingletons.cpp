// Both main windows reach their pages through the module's declarative
// singletons: each page sees the live window and the live AppContext, a later
// window's page sees its own, and building a window logs no registration
// complaint.

#include "app/AppContext.h"
#include "backends/engineering/CorvMainWindow.h"
#include "backends/user/UserMainWindow.h"
#include "connection/ConnectionBackend.h"

#include <QQmlApplicationEngine>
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

QQuickWindow* pageOf(QQmlApplicationEngine* engine)
{
    const QList<QObject*> roots = engine ? engine->rootObjects() : QList<QObject*>();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.last());
}

} // namespace

class tst_WindowSingletons : public QObject {
    Q_OBJECT

private slots:
    void userWindow();
    void engineeringWindow();
    void laterWindowSeesItsOwnContext();
};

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

QTEST_MAIN(tst_WindowSingletons)
#include "tst_windowsingletons.moc"
