// Gives the main page tests what the engineering window does to the page's
// model: the set-up per product, the connection state, and a look at the
// compound requests of the aging test. The action store holds two actions of
// the first product.

#include "support/LeasedHand.h"
#include "support/QuickTestSetup.h"

#include "backends/control/ActionConfigService.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/engineering/MainPageBackend.h"
#include "backends/tests/ResistanceTestBackend.h"
#include "kaldor/kaldor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>

using namespace corvane::hmi;
using PT = corvane::kaldor::ProductType;

// Serves QML test cases as an object they call with the backends they have created. Each call
// casts its backend first, and one of another type is left alone. initPage fills a page and
// listens to its compound requests, whose torques and count reach QML through one shared notify
// signal. giveHand lends a resistance test a hand that the fixture owns, and dropHand ends that
// loan before the hand goes.
class MainPageFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList lastTorques READ lastTorques NOTIFY compoundSent)
    Q_PROPERTY(int compoundCount READ compoundCount NOTIFY compoundSent)

public:
    explicit MainPageFixture(QObject* parent)
        : QObject(parent)
    {
        setHubExecutableDirForTests(exe_.path());
        QJsonArray actions;
        for (const auto& [name, base] : {std::pair{"A", 100}, std::pair{"B", 2000}}) {
            QJsonObject o{{"name", name}};
            // Joints count from 1: action A holds 101 to 110 and B 2001 to 2010, so a position
            // alone tells its action and joint.
            for (int j = 1; j <= 10; ++j)
                o.insert(QStringLiteral("pos_axis_%1").arg(j), base + j);
            actions.append(o);
        }
        QFile f(ActionConfigService::customActionsPath(PT::KaldorM1));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QJsonDocument(actions).toJson());
        ActionConfigService::ensureInstance(this);
    }

    QVariantList lastTorques() const { return lastTorques_; }
    int compoundCount() const { return compoundCount_; }

    // What the window does at set-up and at a product change.
    Q_INVOKABLE void initPage(QObject* backend, const QVariant& tiles, int joints, int product)
    {
        auto* page = qobject_cast<MainPageBackend*>(backend);
        if (!page)
            return;
        QList<AxisSimpleBackend*> list;
        // Entries of another type are skipped, so the list can be shorter than `tiles`, while
        // `joints` is passed on as given.
        for (const QVariant& v : tiles.toList())
            if (auto* tile = qobject_cast<AxisSimpleBackend*>(v.value<QObject*>()))
                list.append(tile);
        page->init(list, joints, PT(product));
        page->updateControlModeOptions(PT(product));
        {
            // A second call for the same page would otherwise add a second connection, and one
            // request would then count twice.
            disconnect(page, &MainPageBackend::allPosSpeedTorqueSetRequested, this, nullptr);
            connect(page, &MainPageBackend::allPosSpeedTorqueSetRequested, this,
                    [this](std::vector<uint16_t>, std::vector<int16_t>, std::vector<uint16_t> torques) {
                        // Only the latest request is kept. List and count are both updated before
                        // the signal, so bindings that read them on it see the new values.
                        lastTorques_.clear();
                        for (uint16_t t : torques)
                            lastTorques_.append(int(t));
                        ++compoundCount_;
                        emit compoundSent();
                    });
        }
    }

    Q_INVOKABLE void setConnected(QObject* backend, bool connected)
    {
        if (auto* page = qobject_cast<MainPageBackend*>(backend))
            page->setConnected(connected);
    }

    // A simulated ten-joint hand for a real resistance test run.
    Q_INVOKABLE void giveHand(QObject* backend)
    {
        auto* test = qobject_cast<ResistanceTestBackend*>(backend);
        if (!test)
            return;
        hand_ = std::make_unique<kbtest::LeasedHand<corvane::kaldor::KaldorM1>>(
            corvane::kaldor::KaldorM1::createHandByZlgcan(corvane::kaldor::HandType::Right, 1, uint8_t(0), uint8_t(0)));
        test->setLease(hand_->lease(), 10);
    }
    // The test goes before the hand.
    Q_INVOKABLE void dropHand(QObject* backend)
    {
        if (auto* test = qobject_cast<ResistanceTestBackend*>(backend)) {
            // The run has ended before its lease is cleared and its output folder removed.
            test->cancelAndWait();
            test->clearLease();
            // An empty path would make QDir stand for the current directory, and the removal would
            // then hit that.
            if (!test->outputDir().isEmpty())
                QDir(test->outputDir()).removeRecursively();
        }
        hand_.reset();
    }

signals:
    void compoundSent();

private:
    // Declared before the hand, so the folder is deleted after it.
    QTemporaryDir exe_;
    std::unique_ptr<kbtest::LeasedHand<corvane::kaldor::KaldorM1>> hand_;
    QVariantList lastTorques_;
    int compoundCount_ = 0;
};

namespace {

void installFixture(QQmlEngine* engine)
{
    // A context property does not take ownership; the engine as parent deletes the fixture.
    engine->rootContext()->setContextProperty(QStringLiteral("Fixture"), new MainPageFixture(engine));
}

} // namespace

KB_QUICK_TEST_SETUP(installFixture);

#include "mainpage_setup.moc"
