/*
 * Exercises AppContext against the simulated hand library: its change signals, the values derived
 * from the product type, the search for mesh files, and the way to a connected hand. Each test
 * builds its own context, while init() and cleanup() reset what outlives one: the simulation, the
 * mesh root override and the files below it. The mesh tests write files under the temporary root
 * and watch when the answer is looked up again. The last two tests drive a real ConnectionBackend
 * through its slider signal, and the context must reach the hand through that backend.
 */
#include "app/AppContext.h"
#include "connection/ConnectionBackend.h"

#include "kaldor/SimControl.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace corvane::hmi;
namespace sim = corvane::kaldor::sim;

class tst_AppContext : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each data row of
    // productDerivedValues().
    void init();
    void cleanup();

    void startsEmpty();
    void instanceFollowsTheLastConstructed();
    void connectedSignalsOnlyOnChange();
    void productTypeSignalsOnceInOrder();
    void productDerivedValues_data();
    void productDerivedValues();
    void meshBasePathIsAFileUrl();
    void meshAvailability();
    void meshCacheSharedByProductsOfOneFolder();
    void handThroughTheConnectionBackend();
    void deletedBackendIsNotReached();

private:
    void writeFile(const QString& path);

    // One directory serves the whole run; cleanup() removes just its "meshes" folder, so tests
    // stay apart without a new root.
    QTemporaryDir root_;
};

void tst_AppContext::init()
{
    sim::reset();
    QVERIFY(root_.isValid());
    // The override is static, so it is in place before a test builds its context.
    AppContext::overrideMeshRoot(root_.path() + "/meshes/");
}

void tst_AppContext::cleanup()
{
    // Without this the override would outlive the test, as no context owns it.
    AppContext::overrideMeshRoot(QString());
    QDir(root_.path() + "/meshes").removeRecursively();
}

void tst_AppContext::writeFile(const QString& path)
{
    // A failed QVERIFY here leaves this helper alone; the calling test goes on, though it is
    // recorded as failed. The file is closed when the helper returns, so the caller sees it
    // complete.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("mesh");
}

void tst_AppContext::startsEmpty()
{
    AppContext ctx;
    QCOMPARE(ctx.connected(), false);
    QCOMPARE(ctx.productTypeInt(), 0);
    QVERIFY(ctx.connectionBackend() == nullptr);
    QVERIFY(ctx.hand() == nullptr);
    QVERIFY(ctx.privateHand() == nullptr);
    QCOMPARE(ctx.isHandConnected(), false);
    QCOMPARE(ctx.versionString(), QStringLiteral("2.7.2"));
    // Reading by name goes through the meta-object as QML does, so this also proves that the
    // property is declared, which the getter alone does not.
    QCOMPARE(ctx.property("versionString").toString(), QStringLiteral("2.7.2"));
}

void tst_AppContext::instanceFollowsTheLastConstructed()
{
    // Holds only if the contexts of earlier tests are gone: a leaked one would still be the
    // current instance.
    QVERIFY(AppContext::instance() == nullptr);
    auto* first = new AppContext;
    QCOMPARE(AppContext::instance(), first);
    auto* second = new AppContext;
    QCOMPARE(AppContext::instance(), second);

    // Destroying one that is no longer current leaves the current one.
    delete first;
    // A destructor that cleared the instance without comparing it to itself would fail here.
    QCOMPARE(AppContext::instance(), second);
    delete second;
    QVERIFY(AppContext::instance() == nullptr);
}

void tst_AppContext::connectedSignalsOnlyOnChange()
{
    AppContext ctx;
    QSignalSpy spy(&ctx, &AppContext::connectedChanged);
    // A new context is already disconnected, so this is no change and the count stays 0.
    ctx.setConnected(false);
    QCOMPARE(spy.count(), 0);
    ctx.setConnected(true);
    ctx.setConnected(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(ctx.property("connected").toBool(), true);
    ctx.setConnected(false);
    QCOMPARE(spy.count(), 2);
}

void tst_AppContext::productTypeSignalsOnceInOrder()
{
    AppContext ctx;
    QStringList order;
    // Both lambdas run directly inside setProductType(), so the list holds the order in which the
    // signals were emitted.
    connect(&ctx, &AppContext::productTypeChanged, this, [&] { order << "product"; });
    connect(&ctx, &AppContext::jointCountChanged, this, [&] { order << "joints"; });

    // KaldorM1 has the value 0, which a new context starts with.
    ctx.setProductType(ProductType::KaldorM1); // the current value
    QVERIFY(order.isEmpty());

    ctx.setProductType(ProductType::KaldorM4);
    QCOMPARE(order, QStringList({"product", "joints"}));
    QCOMPARE(ctx.jointCount(), 20);

    ctx.setProductType(ProductType::KaldorM4);
    QCOMPARE(order.size(), 2);
}

void tst_AppContext::productDerivedValues_data()
{
    QTest::addColumn<int>("typeValue");
    QTest::addColumn<int>("joints");
    QTest::addColumn<QString>("subdir");
    // The values do not follow the names: KaldorM5 is 2, before KaldorM3 and KaldorM4. KaldorM1
    // and KaldorM5 share "k10", which the cache test relies on.
    QTest::newRow("KaldorM1") << 0 << 10 << "k10";
    QTest::newRow("KaldorM2") << 1 << 12 << "k12";
    QTest::newRow("KaldorM5") << 2 << 10 << "k10";
    QTest::newRow("KaldorM3") << 3 << 4 << "km3";
    QTest::newRow("KaldorM4") << 4 << 20 << "km4";
    QTest::newRow("GrapnelG3") << 5 << 1 << "gr3";
    QTest::newRow("GrapnelG1") << 6 << 1 << "gr1";
    // Values without a product fall back to 10 joints and the folder "none"; 255 is the largest
    // that survives the cast to uint8_t.
    QTest::newRow("outside catalogue") << 7 << 10 << "none";
    QTest::newRow("255") << 255 << 10 << "none";
}

void tst_AppContext::productDerivedValues()
{
    QFETCH(int, typeValue);
    QFETCH(int, joints);
    QFETCH(QString, subdir);

    AppContext ctx;
    ctx.setProductType(static_cast<ProductType>(uint8_t(typeValue)));
    QCOMPARE(ctx.property("productTypeInt").toInt(), typeValue);
    QCOMPARE(ctx.property("jointCount").toInt(), joints);
    QCOMPARE(ctx.property("meshSubdir").toString(), subdir);
    // No mesh folder exists in the fresh root.
    QCOMPARE(ctx.property("meshAvailable").toBool(), false);
}

void tst_AppContext::meshBasePathIsAFileUrl()
{
    // Drops the root set by init(), so the default beside the executable shows.
    AppContext::overrideMeshRoot(QString());
    AppContext ctx;
    const QString base = ctx.meshBasePath();
    QVERIFY2(base.startsWith("file:"), qPrintable(base));
    QVERIFY2(base.endsWith("/meshes/"), qPrintable(base));
    QCOMPARE(QUrl(base).toLocalFile(), QCoreApplication::applicationDirPath() + "/meshes/");
}

void tst_AppContext::meshAvailability()
{
    const QString meshes = root_.path() + "/meshes/";
    AppContext ctx;

    // A folder that holds only a sub-folder named like a mesh file.
    ctx.setProductType(ProductType::KaldorM3);
    QVERIFY(QDir().mkpath(meshes + "km3/finger.mesh"));
    QCOMPARE(ctx.meshAvailable(), false);

    // An upper-case extension counts.
    ctx.setProductType(ProductType::KaldorM2);
    // Written after the type was set, so the folder must be searched when meshAvailable() is
    // asked, not when the product changes.
    writeFile(meshes + "k12/PALM.MESH");
    QCOMPARE(ctx.meshAvailable(), true);

    // Other files do not.
    ctx.setProductType(ProductType::KaldorM4);
    writeFile(meshes + "km4/readme.txt");
    QCOMPARE(ctx.meshAvailable(), false);

    // The "none" folder of a product outside the catalogue is looked at too.
    ctx.setProductType(static_cast<ProductType>(uint8_t(7)));
    writeFile(meshes + "none/base.mesh");
    QCOMPARE(ctx.meshAvailable(), true);
}

void tst_AppContext::meshCacheSharedByProductsOfOneFolder()
{
    const QString meshes = root_.path() + "/meshes/";
    writeFile(meshes + "k10/palm.mesh");

    AppContext ctx;
    ctx.setProductType(ProductType::KaldorM1);
    // This first question fills the cache for "k10".
    QCOMPARE(ctx.meshAvailable(), true);

    // KaldorM5 shares "k10": the cached answer stands even though the file went.
    QVERIFY(QFile::remove(meshes + "k10/palm.mesh"));
    ctx.setProductType(ProductType::KaldorM5);
    QCOMPARE(ctx.meshAvailable(), true);

    // Another folder and back recomputes.
    ctx.setProductType(ProductType::KaldorM2);
    // Once "k12" has been set and asked about, the answer kept for "k10" is gone, so the return to
    // KaldorM1 finds the file missing.
    QCOMPARE(ctx.meshAvailable(), false);
    ctx.setProductType(ProductType::KaldorM1);
    QCOMPARE(ctx.meshAvailable(), false);
}

void tst_AppContext::handThroughTheConnectionBackend()
{
    AppContext ctx;
    ConnectionBackend backend;
    ctx.setConnectionBackend(&backend);
    QCOMPARE(ctx.connectionBackend(), &backend);

    // Connected flag set but no link: no hand.
    ctx.setConnected(true);
    QVERIFY(ctx.hand() == nullptr);
    QCOMPARE(ctx.isHandConnected(), false);

    // A KaldorM1 over the default ZLG adapter.
    emit backend.sliderConnectionChangedByUser(true);
    QVERIFY(backend.hand() != nullptr);
    QCOMPARE(ctx.hand(), backend.hand());
    QCOMPARE(ctx.isHandConnected(), true);
    QVERIFY(ctx.privateHand() != nullptr);
    // The two interfaces may lie at different addresses within one object, so the expected pointer
    // comes from a dynamic_cast of the same hand.
    QCOMPARE(static_cast<void*>(ctx.privateHand()),
             static_cast<void*>(dynamic_cast<corvane::kaldor::PrivateKaldor*>(backend.hand())));

    // The link stays open here: the cleared flag alone is enough to report no hand.
    ctx.setConnected(false);
    QCOMPARE(ctx.isHandConnected(), false);
    ctx.setConnected(true);

    // The gripper opened as its own class offers no engineering interface.
    emit backend.sliderConnectionChangedByUser(false);
    QVERIFY(ctx.hand() == nullptr);
    backend.setProductIndex(6);
    emit backend.sliderConnectionChangedByUser(true);
    QVERIFY(ctx.hand() != nullptr);
    QVERIFY(ctx.privateHand() == nullptr);

    // Shutdown clears the pointer.
    ctx.setConnectionBackend(nullptr);
    // The flag is still set and the backend still holds its link, so the null comes from the
    // cleared pointer.
    QVERIFY(ctx.hand() == nullptr);
    QCOMPARE(ctx.isHandConnected(), false);
}

void tst_AppContext::deletedBackendIsNotReached()
{
    // A backend deleted without being cleared here first (a window whose
    // teardown order changes, a test) leaves no dangling pointer behind.
    AppContext ctx;
    auto backend = std::make_unique<ConnectionBackend>();
    ctx.setConnectionBackend(backend.get());
    ctx.setConnected(true);
    emit backend->sliderConnectionChangedByUser(true);
    // Shows that the hand was reachable before, so the nulls below are the effect of the deletion.
    QVERIFY(ctx.hand() != nullptr);
    backend.reset();
    QVERIFY(ctx.connectionBackend() == nullptr);
    QVERIFY(ctx.hand() == nullptr);
    QVERIFY(ctx.privateHand() == nullptr);
    QCOMPARE(ctx.isHandConnected(), false);
}

QTEST_GUILESS_MAIN(tst_AppContext)
#include "tst_appcontext.moc"
