// Lines per second, end to end (queued by the producers and written by the
// writer thread), from 1 and from 8 producer threads: the application log and
// the CSV row logger, each beside spdlog's asynchronous logger writing the
// same lines to a file. Each pair runs in rounds, ours and spdlog's taking
// turns (the one that goes first alternates), each a run of its own; a pair
// is judged by the median of its rounds' ratios, against its goal: the
// application log twice spdlog's with one producer and ten times with eight,
// the CSV logger twice with one and eight times with eight.
//
// The application log and spdlog are handed the same finished messages,
// made before the clock runs (a QString for the message handler, a string
// for spdlog): what is measured is the loggers, not how a caller builds its
// text. Each writes the time, the level and the message per line.
//
// spdlog's thread pool, file sink and logger are made once, before the
// timed loop, as a program keeps them, and set for speed: the pool's queue
// holds a whole run, so that its producers never wait for its writer, as
// ours never wait for theirs (with its default queue of 8192 lines, eight
// producers that fill it are woken one line at a time and spdlog writes
// about a fifteenth of what it writes otherwise), and the sink takes no lock,
// as spdlog's single-threaded file sink, the pool having one thread. An
// iteration ends when its sink has written every line and flushed them to
// the file (a sink of the same kind as its file sink, counting the lines it
// writes). The CSV lines are joined for spdlog as the CSV logger joins its
// cells, into a buffer each producer keeps, ASCII copied without a
// conversion. After each iteration, off
// the clock, every side's file is checked to hold every line: the application
// log and the CSV logger also count none dropped (droppedCount()), the CSV
// logger every row written (writtenCount()) and none failed.
#include "app/AsyncLogger.h"
#include "app/FileLog.h"

#include "../common/Figures.h"
#include "../common/Verdict.h"

#include <benchmark/benchmark.h>
#include <spdlog/async.h>
#include <spdlog/details/file_helper.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace corvane::hmi;

namespace {

constexpr int kLinesPerRun = 200000;
constexpr int kRounds = 7;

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

// Lines in the files of `folder` whose names match `pattern`.
qint64 linesIn(const QString& folder, const QString& pattern)
{
    qint64 lines = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList({pattern}, QDir::Files)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            lines += file.readAll().count('\n');
    }
    return lines;
}

// The lines in the file `path`, which is then emptied: each run of a side
// writes to a file of its own run's lines, as a log kept under its size
// limit does, rather than to one that grows by gigabytes over the rounds,
// where the kernel's work to find memory for the file's cache outgrows the
// loggers' own and weighs on the faster side most. -1 when it cannot be read.
qint64 takeLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 lines = file.readAll().count('\n');
    file.close();
    return QFile::resize(path, 0) ? lines : -1;
}

void removeFiles(const QString& folder, const QString& pattern)
{
    for (const QFileInfo& info : QDir(folder).entryInfoList({pattern}, QDir::Files))
        QFile::remove(info.filePath());
}

// A file sink as spdlog's own single-threaded one (its file helper, no
// lock: only the pool's one thread writes, and the benchmark flushes only
// once that thread has written every line), counting the lines it has
// written, so that the benchmark knows when every line has.
class CountingFileSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    explicit CountingFileSink(const std::string& path) { file_.open(path, true); }
    std::atomic<long> lines {0};
    // Waits (without holding anything) until `count` lines are written, then
    // flushes them to the file.
    bool waitFor(long count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (lines.load(std::memory_order_acquire) < count) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        flush();
        return true;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        file_.write(formatted);
        lines.fetch_add(1, std::memory_order_release);
    }
    void flush_() override { file_.flush(); }

private:
    spdlog::details::file_helper file_;
};

// spdlog's asynchronous logger as a program keeps it: pool, sink and logger
// made once.
struct Spdlog {
    Spdlog(const char* name, const char* file, const char* pattern)
        : path(filePath(file))
    {
        std::remove(path.c_str());
        pool = std::make_shared<spdlog::details::thread_pool>(std::size_t(kLinesPerRun), 1);
        sink = std::make_shared<CountingFileSink>(path);
        logger = std::make_shared<spdlog::async_logger>(name, sink, pool, spdlog::async_overflow_policy::block);
        logger->set_pattern(pattern);
        logger->set_level(spdlog::level::debug);
    }
    // The end of a run: waits until every line of it is written and flushed,
    // then, off the clock, checks that the file holds them and empties it.
    bool finishRun(benchmark::State& state)
    {
        expected += kLinesPerRun;
        if (!sink->waitFor(expected)) {
            state.SkipWithError("spdlog did not write its lines");
            return false;
        }
        state.PauseTiming();
        const qint64 found = takeLines(QString::fromStdString(path));
        state.ResumeTiming();
        if (found != kLinesPerRun) {
            state.SkipWithError("not every line reached spdlog's file");
            return false;
        }
        return true;
    }
    ~Spdlog()
    {
        logger.reset();
        pool.reset(); // joins its worker after it has written the queue
    }
    std::string path;
    std::shared_ptr<spdlog::details::thread_pool> pool;
    std::shared_ptr<CountingFileSink> sink;
    std::shared_ptr<spdlog::async_logger> logger;
    long expected = 0; // lines logged so far
};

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
    // One file, as spdlog's file sink writes: rotating it would be work the
    // other side does not do, and would take lines out of the count.
    logger->setMaxFileSize(0);
    const QMessageLogContext context;
    const auto lines = messages<QString>(producers);
    const QString path = QDir(g_dir->path()).filePath(QStringLiteral("app.log"));
    const qint64 droppedBefore = logger->droppedCount();
    logger->waitUntilWritten(60000);
    takeLines(path);
    for (auto _ : state) {
        runProducers(producers, [&context, &lines](int t, int i) {
            asyncLogMessageHandler(QtDebugMsg, context, lines[std::size_t(t)][std::size_t(i)]);
        });
        if (!logger->waitUntilWritten(60000)) {
            state.SkipWithError("the application log did not write its lines");
            return;
        }
        state.PauseTiming();
        const qint64 found = takeLines(path);
        state.ResumeTiming();
        if (found != kLinesPerRun || logger->droppedCount() != droppedBefore) {
            state.SkipWithError("not every line reached the application log");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRun);
}

void BM_SpdlogAppLog(benchmark::State& state)
{
    const int producers = int(state.range(0));
    const auto lines = messages<std::string>(producers);
    Spdlog log("app", "spdlog-app.log", "[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    for (auto _ : state) {
        runProducers(producers, [&log, &lines](int t, int i) {
            log.logger->log(spdlog::level::debug, spdlog::string_view_t(lines[std::size_t(t)][std::size_t(i)]));
        });
        if (!log.finishRun(state))
            return;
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
    const QString folder = g_dir->path();
    for (auto _ : state) {
        state.PauseTiming();
        removeFiles(folder, QStringLiteral("filelog*.csv"));
        state.ResumeTiming();
        FileLog log;
        log.setDirectory(folder);
        log.setFileName(QStringLiteral("filelog"));
        log.setHeader({QStringLiteral("timestamp"), QStringLiteral("thread"), QStringLiteral("row"),
                       QStringLiteral("pos"), QStringLiteral("torque"), QStringLiteral("current"),
                       QStringLiteral("temp"), QStringLiteral("err")});
        log.reset(true);
        log.start();
        runProducers(producers, [&log](int t, int i) { log.enqueueRow(csvCells(t, i)); });
        log.stop();
        log.wait();
        state.PauseTiming();
        // Every row and the header line reached the file; none was dropped.
        const qint64 found = linesIn(folder, QStringLiteral("filelog*.csv"));
        const bool complete = log.writtenCount() == kLinesPerRun && log.droppedCount() == 0
            && log.failedCount() == 0 && found == kLinesPerRun + 1;
        state.ResumeTiming();
        if (!complete) {
            state.SkipWithError("not every row reached the CSV file");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRun);
}

// The cells as one CSV line in UTF-8, as FileLog::csvLine() and the CSV
// logger make it: a cell of plain ASCII copied as it is, any other through
// its escaped text.
void joinCsvLine(std::string& out, const QStringList& cells)
{
    out.clear();
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            out += ',';
        const QString& cell = cells.at(c);
        const auto* const in = reinterpret_cast<const char16_t*>(cell.constData());
        bool plain = true;
        for (qsizetype i = 0; plain && i < cell.size(); ++i)
            plain = in[i] < 0x80 && in[i] != u',' && in[i] != u'"' && in[i] != u'\n' && in[i] != u'\r'
                && in[i] != u'\t';
        if (plain) {
            for (qsizetype i = 0; i < cell.size(); ++i)
                out += char(in[i]);
        } else {
            out += FileLog::escapeCell(cell).toStdString();
        }
    }
}

void BM_SpdlogCsv(benchmark::State& state)
{
    const int producers = int(state.range(0));
    // The join is the CSV logger's, quoting and all.
    std::string joined;
    for (const QStringList& cells : {csvCells(3, 41), QStringList {QStringLiteral("a,\"b\""), QStringLiteral("°C")}}) {
        joinCsvLine(joined, cells);
        if (joined != FileLog::csvLine(cells).toStdString()) {
            state.SkipWithError("the CSV line for spdlog is not the CSV logger's");
            return;
        }
    }
    Spdlog log("csv", "spdlog.csv", "%Y-%m-%d %H:%M:%S.%e,%v");
    for (auto _ : state) {
        runProducers(producers, [&log](int t, int i) {
            // The same cells, joined the same way.
            static thread_local std::string line;
            joinCsvLine(line, csvCells(t, i));
            log.logger->info(spdlog::string_view_t(line));
        });
        if (!log.finishRun(state))
            return;
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRun);
}

// Each run alone, in the rounds main() makes.
BENCHMARK(BM_AppLog)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpdlogAppLog)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileLog)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpdlogCsv)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lines per second of the last run reported.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            rate = !run.error_occurred && it != run.counters.end() ? it->second.value : 0.0;
        }
    }
    double rate = 0;
};

struct Pair {
    const char* ours;
    const char* theirs;
    int producers;
    double goal; // ratio of lines per second, ours over spdlog's
    std::vector<double> oursRates, theirRates, ratios;
};

// One run of `name` with `producers`; its lines per second, 0 when it failed.
double runOnce(RateReporter& reporter, const char* name, int producers)
{
    reporter.rate = 0;
    benchmark::RunSpecifiedBenchmarks(&reporter, std::string("^") + name + "/" + std::to_string(producers) + "(/|$)");
    return reporter.rate;
}

void printPair(const Pair& p)
{
    const double ratio = kbbench::median(p.ratios);
    std::printf("%-10s vs %-16s %d producer(s): %10.0f vs %10.0f lines/s, ratio %.2f", p.ours, p.theirs,
                p.producers, kbbench::median(p.oursRates), kbbench::median(p.theirRates), ratio);
    const bool complete = int(p.ratios.size()) == kRounds;
    if (complete)
        std::printf(" (goal >= %.1f: %s)", p.goal, kbbench::verdictOnEveryPath(ratio >= p.goal).c_str());
    else
        std::printf(" (goal >= %.1f: not judged, %d of %d rounds ran)", p.goal, int(p.ratios.size()), kRounds);
    std::printf("; rounds:");
    for (const double r : p.ratios)
        std::printf(" %.2f", r);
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
    const double loadBefore = kbbench::loadAverage();
    std::vector<Pair> pairs {{"BM_AppLog", "BM_SpdlogAppLog", 1, 2.0},
                             {"BM_FileLog", "BM_SpdlogCsv", 1, 2.0},
                             {"BM_AppLog", "BM_SpdlogAppLog", 8, 10.0},
                             {"BM_FileLog", "BM_SpdlogCsv", 8, 8.0}};
    // --benchmark_filter picks the pairs whose runs it matches, either side.
    const QRegularExpression picked(QString::fromStdString(benchmark::GetBenchmarkFilter()));
    std::erase_if(pairs, [&picked](const Pair& p) {
        const QString n = QString::number(p.producers);
        return !picked.match(QString::fromLatin1(p.ours) + QLatin1Char('/') + n).hasMatch()
            && !picked.match(QString::fromLatin1(p.theirs) + QLatin1Char('/') + n).hasMatch();
    });
    RateReporter reporter;
    for (int round = 0; round < kRounds; ++round) {
        for (Pair& p : pairs) {
            double ours = 0;
            double theirs = 0;
            if (round % 2 == 0) {
                ours = runOnce(reporter, p.ours, p.producers);
                theirs = runOnce(reporter, p.theirs, p.producers);
            } else {
                theirs = runOnce(reporter, p.theirs, p.producers);
                ours = runOnce(reporter, p.ours, p.producers);
            }
            if (ours > 0 && theirs > 0) {
                p.oursRates.push_back(ours);
                p.theirRates.push_back(theirs);
                p.ratios.push_back(ours / theirs);
            }
        }
    }
    std::printf("\nThroughput ratio (ours / spdlog async), median of %d alternated rounds, load average %.2f to %.2f:\n",
                kRounds, loadBefore, kbbench::loadAverage());
    for (const Pair& p : pairs)
        printPair(p);
    benchmark::Shutdown();
    return 0;
}
