// Lines per second, end to end (queued by the producers and written by the
// writer thread), from 1 and from 8 producer threads: the application log and
// the CSV row logger, each beside spdlog's asynchronous logger writing the
// same lines to a file. The ratios are printed after the table, the
// application log's with one producer against its goal (twice spdlog's).
//
// The application log and spdlog are handed the same finished messages,
// made before the clock runs (a QString for the message handler, a string
// for spdlog): what is measured is the loggers, not how a caller builds its
// text. Each writes the time, the level and the message per line.
#include "app/AsyncLogger.h"
#include "app/FileLog.h"

#include <benchmark/benchmark.h>
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace corvane::hmi;

namespace {

constexpr int kLinesPerRun = 200000;
constexpr double kAppLogGoal = 2.0; // lines per second over spdlog's, one producer

QTemporaryDir* g_dir = nullptr;

std::string filePath(const char* name)
{
    return QDir(g_dir->path()).filePath(QString::fromLatin1(name)).toStdString();
}

void runProducers(int producers, const std::function<void(int thread, int index)>& produce)
{
    std::vector<std::thread> threads;
    const int perThread = kLinesPerRun / producers;
    for (int t = 0; t < producers; ++t) {
        threads.emplace_back([=, &produce] {
            for (int i = 0; i < perThread; ++i)
                produce(t, i);
        });
    }
    for (auto& th : threads)
        th.join();
}

// ---- application log ---------------------------------------------------------

// The messages of each producer thread, as the poll worker logs them.
template <typename Text>
std::vector<std::vector<Text>> messages(int producers)
{
    std::vector<std::vector<Text>> out{std::size_t(producers)};
    for (int t = 0; t < producers; ++t) {
        for (int i = 0; i < kLinesPerRun / producers; ++i) {
            const QString text = QStringLiteral("[PollWorker] thread %1 poll %2 positions ok").arg(t).arg(i);
            if constexpr (std::is_same_v<Text, QString>)
                out[std::size_t(t)].push_back(text);
            else
                out[std::size_t(t)].push_back(text.toStdString());
        }
    }
    return out;
}

void BM_AppLog(benchmark::State& state)
{
    const int producers = int(state.range(0));
    AsyncLogger* logger = AsyncLogger::instance();
    const QMessageLogContext context;
    const auto lines = messages<QString>(producers);
    for (auto _ : state) {
        runProducers(producers, [&context, &lines](int t, int i) {
            asyncLogMessageHandler(QtDebugMsg, context, lines[std::size_t(t)][std::size_t(i)]);
        });
        logger->waitUntilWritten(60000);
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRun);
}

void BM_SpdlogAppLog(benchmark::State& state)
{
    const int producers = int(state.range(0));
    const auto lines = messages<std::string>(producers);
    for (auto _ : state) {
        auto pool = std::make_shared<spdlog::details::thread_pool>(8192, 1);
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(filePath("spdlog-app.log"));
        auto logger = std::make_shared<spdlog::async_logger>("app", sink, pool, spdlog::async_overflow_policy::block);
        logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        logger->set_level(spdlog::level::debug);
        runProducers(producers, [&logger, &lines](int t, int i) {
            logger->log(spdlog::level::debug, spdlog::string_view_t(lines[std::size_t(t)][std::size_t(i)]));
        });
        // Dropping the pool joins its worker after it has written the queue.
        logger.reset();
        pool.reset();
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRun);
}

// ---- CSV row logger ----------------------------------------------------------

QStringList csvCells(int t, int i)
{
    return {QString::number(t), QString::number(i), QStringLiteral("1200"), QStringLiteral("-35"),
            QStringLiteral("412"), QStringLiteral("37"), QStringLiteral("0")};
}

void BM_FileLog(benchmark::State& state)
{
    const int producers = int(state.range(0));
    for (auto _ : state) {
        FileLog log;
        log.setDirectory(g_dir->path());
        log.setFileName(QStringLiteral("filelog"));
        log.setHeader({QStringLiteral("timestamp"), QStringLiteral("thread"), QStringLiteral("row"),
                       QStringLiteral("pos"), QStringLiteral("torque"), QStringLiteral("current"),
                       QStringLiteral("temp"), QStringLiteral("err")});
        log.reset(true);
        log.start();
        runProducers(producers, [&log](int t, int i) { log.enqueueRow(csvCells(t, i)); });
        log.stop();
        log.wait();
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRun);
}

void BM_SpdlogCsv(benchmark::State& state)
{
    const int producers = int(state.range(0));
    for (auto _ : state) {
        auto pool = std::make_shared<spdlog::details::thread_pool>(8192, 1);
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(filePath("spdlog.csv"));
        auto logger = std::make_shared<spdlog::async_logger>("csv", sink, pool, spdlog::async_overflow_policy::block);
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e,%v");
        runProducers(producers, [&logger](int t, int i) {
            // The same cells, joined the same way.
            logger->info(FileLog::csvLine(csvCells(t, i)).toStdString());
        });
        logger.reset();
        pool.reset();
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRun);
}

// Five runs of each; the ratios use the medians.
BENCHMARK(BM_AppLog)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SpdlogAppLog)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_FileLog)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SpdlogCsv)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// Keeps the lines per second of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && it != run.counters.end())
                rates[run.run_name.function_name + "/" + run.run_name.args] = it->second.value;
        }
    }
    std::map<std::string, double> rates;
};

void printRatio(const RatioReporter& r, const char* ours, const char* theirs, int producers, double goal)
{
    const std::string suffix = "/" + std::to_string(producers);
    const auto a = r.rates.find(std::string(ours) + suffix);
    const auto b = r.rates.find(std::string(theirs) + suffix);
    if (a == r.rates.end() || b == r.rates.end() || b->second <= 0)
        return;
    const double ratio = a->second / b->second;
    std::printf("%-10s vs %-16s %d producer(s): %10.0f vs %10.0f lines/s, ratio %.2f", ours, theirs, producers,
                a->second, b->second, ratio);
    if (goal > 0)
        std::printf(" (goal >= %.1f: %s)", goal, ratio >= goal ? "met" : "NOT met");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    // The application log writes where the tests and users never look.
    qputenv("KALDOR_LOG_DIR", dir.path().toUtf8());

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nThroughput ratio (ours / spdlog async):\n");
    for (int producers : {1, 8}) {
        printRatio(reporter, "BM_AppLog", "BM_SpdlogAppLog", producers, producers == 1 ? kAppLogGoal : 0.0);
        printRatio(reporter, "BM_FileLog", "BM_SpdlogCsv", producers, 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
