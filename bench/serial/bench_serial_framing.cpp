// The receive paths of the two serial framings and the CAN-FD codec, each on
// the shortest and the longest reply its hand sends, against what its link
// carries.
//
// Serial: a stream of 64 replies (each with other values) is framed, checked
// and decoded by the receiver as the port hands it over: in chunks of one
// byte, of four bytes and of one whole reply. A 921,600-baud line carries
// 92,160 bytes/s with 8N1; the rate is bytes of replies per second of the
// receiver's processor time, as a multiple of the line. Every pass of the
// timed loop checks that it decoded every reply of the stream (its signal or
// its arrival counted, which the rate includes: the least a window's own
// receiver costs), and the last pass that it left the last reply's values.
// - the multi-joint framing (SerialWorker): a one-joint position reply
//   (2-byte payload, 12 bytes) and the all-joint position reply (40-byte
//   payload, 50 bytes);
// - the serial hand framing (VarkoHandController): a status reply (1-byte
//   payload, 9 bytes) and the compound control reply (60-byte payload, 68
//   bytes).
//
// CAN-FD: one round builds a request's 29-bit identifier and its transmit
// record, and decodes a receive record of a report by the driver's receive
// path (its list update and signal included): a one-joint report (2 data
// bytes) and an all-joint report of 20 joints (40 data bytes, sent as a
// 48-byte frame). The link's rate is worked out per frame length below.
#include "legacy/canfd/driver/CanFdControlManager.h"
#include "legacy/serial/protocol/KeystoneFrame.h"
#include "legacy/serial/protocol/SerialWorker.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/serial/protocol/VarkoProtocol.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "zlgcan/zlgcan.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kLineBytesPerSecond = 921600.0 / 10.0;
constexpr double kGoal = 1000.0;
constexpr int kStreamReplies = 64;

// The chunk sizes a serial port hands over; 0 stands for one whole reply.
const std::vector<int64_t> kChunks = {1, 4, 0};

// Feeds `stream` to `feed(const char*, size)` in chunks of `chunk` bytes
// (0: `frameSize`).
template <typename Feed>
void feedInChunks(const QByteArray& stream, int64_t chunk, int frameSize, Feed&& feed)
{
    const qsizetype step = chunk > 0 ? qsizetype(chunk) : frameSize;
    const char* data = stream.constData();
    for (qsizetype pos = 0; pos < stream.size(); pos += step)
        feed(data + pos, std::min(step, stream.size() - pos));
}

// ---- the multi-joint framing -----------------------------------------------

QByteArray keystoneStream(bool allJoints)
{
    QByteArray stream;
    for (int r = 0; r < kStreamReplies; ++r) {
        QByteArray payload;
        for (int j = 0; j < (allJoints ? SerialWorker::kJointCount : 1); ++j) {
            const int value = 1000 + 37 * r + j;
            payload.append(char(value & 0xFF)).append(char(value >> 8));
        }
        // One joint: each reply names another of the twenty.
        stream += keystone::encodeFrame(FrameData {19, uint8_t(allJoints ? 0 : r % 20 + 1), 0, payload});
    }
    return stream;
}

void BM_KeystoneReceive(benchmark::State& state, bool allJoints)
{
    const QByteArray stream = keystoneStream(allJoints);
    const int frameSize = int(stream.size() / kStreamReplies);
    const auto feed = [&](SerialWorker& worker) {
        feedInChunks(stream, state.range(0), frameSize, [&worker](const char* data, qsizetype n) {
            worker.processBytes(QByteArray::fromRawData(data, n));
        });
    };
    // Every pass decodes every reply, counted by a receiver of each reply's
    // signal: a receiver that stopped decoding after a pass would otherwise
    // leave the values of the pass before, which are the same.
    SerialWorker worker;
    int decoded = 0;
    QObject::connect(&worker, &SerialWorker::positionControlAll, &worker, [&decoded] { ++decoded; });
    for (auto _ : state) {
        decoded = 0;
        feed(worker);
        if (decoded != kStreamReplies) {
            state.SkipWithError("a pass did not decode every reply");
            return;
        }
        benchmark::DoNotOptimize(worker.positionList().constData());
    }
    const int last = 1000 + 37 * (kStreamReplies - 1);
    if (worker.positionList().value(allJoints ? 0 : (kStreamReplies - 1) % 20) != last)
        state.SkipWithError("replies were not decoded");
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.counters["frame_bytes"] = frameSize;
}

// ---- the serial hand framing -----------------------------------------------

QByteArray varkoStream(bool compound)
{
    QByteArray stream;
    std::array<uint8_t, varko::kSendBufferSize> frame {};
    for (int r = 0; r < kStreamReplies; ++r) {
        std::vector<uint8_t> payload(compound ? 60 : 1);
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = uint8_t(r * 13 + i);
        if (!compound)
            payload[0] = uint8_t(r % 2); // the status a command reply carries
        const size_t size = varko::encodeFrame(frame.data(), frame.size(), 7,
                                               compound ? varko::CmdSetAllPositions : varko::CmdSetEnable,
                                               payload.data(), payload.size(), varko::CheckForm::Xmodem);
        stream.append(reinterpret_cast<const char*>(frame.data()), qsizetype(size));
    }
    return stream;
}

void BM_VarkoReceive(benchmark::State& state, bool compound)
{
    const QByteArray stream = varkoStream(compound);
    const int frameSize = int(stream.size() / kStreamReplies);
    const auto feed = [&](varko::VarkoHandController& hand) {
        feedInChunks(stream, state.range(0), frameSize, [&hand](const char* data, qsizetype n) {
            hand.onBytesReceived(reinterpret_cast<const uint8_t*>(data), size_t(n));
        });
    };
    // Every pass handles every reply, counted by the clock each handled reply
    // stamps its arrival with: a receiver that stopped decoding after a pass
    // would otherwise leave the values of the pass before, which are the
    // same. The clock is read as the hand's own is, so the count is all the
    // stamps add.
    varko::VarkoHandController hand;
    int handled = 0;
    hand.setTickSource([&handled] {
        ++handled;
        timespec ts {};
        clock_gettime(CLOCK_REALTIME_COARSE, &ts);
        return int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
    });
    for (auto _ : state) {
        handled = 0;
        feed(hand);
        if (handled != kStreamReplies) {
            state.SkipWithError("a pass did not handle every reply");
            return;
        }
        benchmark::DoNotOptimize(hand.jointPositions[0]);
    }
    const int last = kStreamReplies - 1;
    const bool lastDecoded = compound
        ? hand.jointPositions[9] == uint16_t(((last * 13 + 18) & 0xFF) | (((last * 13 + 19) & 0xFF) << 8))
        : hand.replyStatus(varko::CmdSetEnable) == last % 2;
    if (!lastDecoded)
        state.SkipWithError("replies were not decoded");
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.counters["frame_bytes"] = frameSize;
}

// ---- CAN-FD ------------------------------------------------------------------

// Frames per second a CAN-FD link carries with `dataBytes` in its data field
// (a payload is sent in the next length a frame can have: 0-8, 12, 16, 20,
// 24, 32, 48 or 64 bytes). An extended frame spends 47 bits at the 1 Mbit/s
// arbitration rate (start, 29-bit identifier, control bits up to the rate
// switch, ACK, end of frame, intermission) and at the 5 Mbit/s data rate
// ESI, DLC, the data, the stuff count, the CRC (17 bits up to 16 data bytes,
// 21 above) with its fixed stuff bits (5 or 6) and the CRC delimiter.
// Dynamic stuff bits are left out, so the link figure is a ceiling and the
// ratio a floor.
int canFdFrameBytes(int payload)
{
    for (int size : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64})
        if (payload <= size)
            return size;
    return 64;
}

double canFdFramesPerSecond(int payload)
{
    const int data = canFdFrameBytes(payload);
    const bool longCrc = data > 16;
    const double dataBits = 1 + 4 + 8.0 * data + 4 + (longCrc ? 21 : 17) + (longCrc ? 6 : 5) + 1;
    return 1.0 / (47.0 / 1e6 + dataBits / 5e6);
}

constexpr int kCanJoints = 20;

void BM_CanFdCodec(benchmark::State& state, bool allJoints)
{
    CanFdControlManager driver(kCanJoints); // the 20-joint model
    ZcanFdTransmitRecord tx;
    ZcanFdReceiveRecord rx;
    // The driver's lists hold twelve joints until a report of all joints
    // comes, and keep no per-joint report of joints 13 to 20 before it: the
    // hand's first all-joint report sizes them, so every round below is
    // kept.
    CanFdControlManager::fillTransmitRecord(CanFdControlManager::canFdId(FdCmdTemperatureReport, 0, 0, 1, 1),
                                            QByteArray(2 * kCanJoints, '\0'), tx);
    std::memcpy(&rx.frame, &tx.frame, sizeof(rx.frame));
    driver.handleRecords(&rx, 1);
    if (driver.commandValues(FdCmdTemperatureReport).size() != kCanJoints) {
        state.SkipWithError("the all-joint report was not decoded");
        return;
    }
    QByteArray payload(allJoints ? 2 * kCanJoints : 2, Qt::Uninitialized);
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 5);
    uint8_t child = 1;
    for (auto _ : state) {
        child = uint8_t(child % kCanJoints + 1);
        payload[0] = char(payload[0] + 1);
        const uint32_t id = CanFdControlManager::canFdId(FdCmdTemperatureReport, allJoints ? 0 : child, 0, 1, 1);
        CanFdControlManager::fillTransmitRecord(id, payload, tx);
        std::memcpy(&rx.frame, &tx.frame, sizeof(rx.frame));
        driver.handleRecords(&rx, 1);
        benchmark::DoNotOptimize(tx.frame.data[0]);
    }
    const int expected = uint8_t(payload[0]) | (uint8_t(payload[1]) << 8);
    if (driver.commandValues(FdCmdTemperatureReport).value(allJoints ? 0 : child - 1) != expected)
        state.SkipWithError("records were not decoded");
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["data_bytes"] = payload.size();
}

struct Row {
    std::string name;
    std::string what;
    double linePerSecond; // bytes (serial) or frames (CAN-FD) per second of the link
    bool frames;
};
std::vector<Row> g_rows;

std::string chunkName(int64_t chunk)
{
    return chunk > 0 ? std::to_string(chunk) + "-byte chunks" : "whole replies";
}

void registerAll()
{
    const struct {
        const char* name;
        const char* what;
        void (*run)(benchmark::State&, bool);
        bool longest;
    } serial[] = {
        {"BM_KeystoneReceive/one_joint", "multi-joint framing, one-joint reply (12 bytes)", BM_KeystoneReceive, false},
        {"BM_KeystoneReceive/all_joints", "multi-joint framing, all-joint reply (50 bytes)", BM_KeystoneReceive, true},
        {"BM_VarkoReceive/status", "serial hand framing, status reply (9 bytes)", BM_VarkoReceive, false},
        {"BM_VarkoReceive/compound", "serial hand framing, compound reply (68 bytes)", BM_VarkoReceive, true},
    };
    for (const auto& s : serial) {
        auto* b = benchmark::RegisterBenchmark(s.name, s.run, s.longest);
        for (int64_t chunk : kChunks) {
            b->Arg(chunk);
            g_rows.push_back({std::string(s.name) + "/" + std::to_string(chunk),
                              std::string(s.what) + ", " + chunkName(chunk), kLineBytesPerSecond, false});
        }
    }
    benchmark::RegisterBenchmark("BM_CanFdCodec/one_joint", BM_CanFdCodec, false);
    benchmark::RegisterBenchmark("BM_CanFdCodec/all_joints", BM_CanFdCodec, true);
    g_rows.push_back({"BM_CanFdCodec/one_joint", "CAN-FD codec, one-joint report (2 data bytes)",
                      canFdFramesPerSecond(2), true});
    g_rows.push_back({"BM_CanFdCodec/all_joints", "CAN-FD codec, all-joint report (40 data bytes, a 48-byte frame)",
                      canFdFramesPerSecond(2 * kCanJoints), true});
}

class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            for (const char* counter : {"bytes_per_second", "frames_per_second"}) {
                const auto it = run.counters.find(counter);
                if (it != run.counters.end() && !run.error_occurred)
                    rates[run.benchmark_name()] = it->second.value;
            }
        }
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nReceive paths against their links (serial: a 921,600-baud line, %.0f bytes/s; CAN-FD: 1 Mbit/s "
                "arbitration, 5 Mbit/s data phase), per second of processor time:\n",
                kLineBytesPerSecond);
    for (const Row& row : g_rows) {
        const auto it = reporter.rates.find(row.name);
        if (it == reporter.rates.end()) {
            std::printf("  %s: no figure (goal >= %.0fx the link: NOT met)\n", row.what.c_str(), kGoal);
            continue;
        }
        const double ratio = it->second / row.linePerSecond;
        std::printf("  %s: %.0f %s/s = %.0fx the link's %.0f (goal >= %.0fx: %s)\n", row.what.c_str(), it->second,
                    row.frames ? "frames" : "bytes", ratio, row.linePerSecond, kGoal,
                    ratio >= kGoal ? "met" : "NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
