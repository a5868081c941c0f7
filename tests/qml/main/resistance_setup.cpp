// Fixtures of the resistance page test: a run folder whose name holds a
// blank, "%", "#" and Chinese, reached by its file URL, and a simulated
// ten-joint hand for a real run.
#include "support/LeasedHand.h"
#include "support/QuickTestSetup.h"

#include "backends/tests/ResistanceTestBackend.h"
#include "backends/tests/ResistanceTestEngine.h"

#include "kaldor/SimControl.h"

#include "kaldor/kaldor.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

class ResistanceFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder CONSTANT)
    Q_PROPERTY(QString folderUrl READ folderUrl CONSTANT)
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    ResistanceFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = dir_.path() + QStringLiteral("/run 5%#阻力");
        QDir().mkpath(folder_);
        write(QStringLiteral("joint_1_slow.csv"),
              "t_ms,round,leg,cmd_pos,fb_pos,vel,cur\n10.000,0,up,0,5000,0,0\n20.000,0,up,1,-40,0,0\n"
              "30.000,0,up,2,2,0,0\n");
        // Every sample at the same time.
        write(QStringLiteral("joint_1_fast.csv"),
              "t_ms,round,leg,cmd_pos,fb_pos,vel,cur\n7.000,0,up,0,1,0,0\n7.000,0,up,15,16,0,0\n");
    }
    QString folder() const { return folder_; }
    QString folderUrl() const { return QUrl::fromLocalFile(folder_).toString(); }
    // Set (with KB_SCREENSHOTS) when the page is to be saved as a picture.
    QString screenshotDir() const
    {
        if (qEnvironmentVariableIsEmpty("KB_SCREENSHOTS"))
            return {};
        const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        return dir;
    }

    // A complete ten-joint run on a simulated hand, on a clock that only the
    // engine's sleeps move (a second of run time costs no real time).
    Q_INVOKABLE QString makeRunFolder()
    {
        const QString out = dir_.path() + QStringLiteral("/run");
        QDir().mkpath(out);
        auto hand = corvane::kaldor::KaldorM1::createHandByZlgcan(corvane::kaldor::HandType::Right, 1, uint8_t(0),
                                                                   uint8_t(3));
        corvane::kaldor::sim::useManualClock(*hand);
        std::atomic_bool cancel{false};
        auto elapsed = std::make_shared<std::chrono::nanoseconds>(0);
        corvane::hmi::ResistanceTestEngine engine;
        engine.hand = dynamic_cast<corvane::kaldor::PrivateKaldor*>(hand.get());
        engine.outputDir = out;
        engine.cancelFlag = &cancel;
        engine.onLog = [](const QString&) {};
        engine.onProgress = [](int) {};
        // Each reading of the clock moves it on by a quarter millisecond, so
        // the commanded ramps take time as on a real hand.
        auto carried = std::make_shared<std::chrono::microseconds>(0);
        corvane::kaldor::Kaldor* h = hand.get();
        auto advance = [elapsed, carried, h](std::chrono::microseconds us) {
            *elapsed += us;
            *carried += us;
            const int ms = int(carried->count() / 1000);
            if (ms > 0) {
                *carried -= std::chrono::milliseconds(ms);
                corvane::kaldor::sim::advanceClock(*h, ms);
            }
        };
        engine.now = [elapsed, advance] {
            advance(std::chrono::microseconds(250));
            return std::chrono::steady_clock::time_point(std::chrono::hours(1)) + *elapsed;
        };
        engine.sleepFor = [advance](std::chrono::milliseconds ms) { advance(ms); };
        engine.run();
        return out;
    }

    Q_INVOKABLE void giveHand(corvane::hmi::ResistanceTestBackend* backend)
    {
        hand_ = std::make_unique<kbtest::LeasedHand<corvane::kaldor::KaldorM1>>(
            corvane::kaldor::KaldorM1::createHandByZlgcan(corvane::kaldor::HandType::Right, 1, uint8_t(0), uint8_t(0)));
        backend->setLease(hand_->lease(), 10);
    }
    // The backend goes before the hand: it waits for its test on the way.
    Q_INVOKABLE void dropHand(corvane::hmi::ResistanceTestBackend* backend)
    {
        backend->cancelAndWait();
        backend->clearLease();
        if (!backend->outputDir().isEmpty() && backend->outputDir() != folder_)
            QDir(backend->outputDir()).removeRecursively();
        hand_.reset();
    }

private:
    void write(const QString& name, const QByteArray& data)
    {
        QFile f(folder_ + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
    }

    QTemporaryDir dir_;
    QString folder_;
    std::unique_ptr<kbtest::LeasedHand<corvane::kaldor::KaldorM1>> hand_;
};

} // namespace

KB_QUICK_TEST_SETUP([](QQmlEngine* engine) {
    auto* fixture = new ResistanceFixture;
    fixture->setParent(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("fixture"), fixture);
});

#include "resistance_setup.moc"
