// Encode + decode throughput of both serial framings with their checks, as
// a multiple of what a 921,600-baud line carries (92,160 bytes/s with 8N1).
// Each round encodes one frame the way its sender does and decodes it the
// way its receiver does; the frame's bytes count once per round.
#include "legacy/canfd/driver/CanFdControlManager.h"
#include "legacy/serial/protocol/KeystoneFrame.h"
#include "legacy/serial/protocol/SerialWorker.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/serial/protocol/VarkoProtocol.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "zlgcan/zlgcan.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr double kLineBytesPerSecond = 921600.0 / 10.0;

// The all-joint position reply of the serial hand protocol (60-byte
// payload, CRC-16/XMODEM), decoded by the controller into its readings.
void BM_VarkoFraming(benchmark::State& state)
{
    varko::VarkoHandController hand;
    std::array<uint8_t, 60> payload {};
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 13);
    std::array<uint8_t, varko::kSendBufferSize> frame {};
    size_t size = 0;
    for (auto _ : state) {
        payload[0] = uint8_t(payload[0] + 1);
        size = varko::encodeFrame(frame.data(), frame.size(), 7, varko::CmdSetAllPositions, payload.data(),
                                  payload.size(), varko::CheckForm::Xmodem);
        hand.onBytesReceived(frame.data(), size);
        benchmark::DoNotOptimize(hand.jointPositions[0]);
    }
    if (hand.jointPositions[0] == 0 && hand.replyStatus(varko::CmdSetAllPositions) != 1)
        state.SkipWithError("frames were not decoded");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// The all-joint position reply of the multi-joint framing (40-byte payload,
// CRC-16/XMODEM checked on receipt), framed and decoded by the worker.
void BM_KeystoneFraming(benchmark::State& state)
{
    SerialWorker worker;
    std::array<uint8_t, 40> payload {};
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 7);
    QByteArray frame(int(payload.size()) + keystone::kFrameOverhead, Qt::Uninitialized);
    size_t size = 0;
    for (auto _ : state) {
        payload[0] = uint8_t(payload[0] + 1);
        size = keystone::encodeFrame(reinterpret_cast<uint8_t*>(frame.data()), size_t(frame.size()), 19, 0, 0,
                                     payload.data(), payload.size());
        worker.processBytes(frame);
        benchmark::DoNotOptimize(worker.positionList().constData());
    }
    if (worker.positionList().value(19) != (payload[38] | (payload[39] << 8)))
        state.SkipWithError("frames were not decoded");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// Frames per second a CAN-FD link carries with 64-byte payloads: an extended
// frame spends 47 bits at the 1 Mbit/s arbitration rate (start, 29-bit
// identifier, control bits up to the rate switch, ACK, end of frame,
// intermission) and 549 bits at the 5 Mbit/s data rate (ESI, DLC, 512 data
// bits, stuff count, CRC-21 with its fixed stuff bits, CRC delimiter).
// Dynamic stuff bits are left out, so the link figure is a ceiling and the
// ratio a floor.
constexpr double kCanFdFramesPerSecond = 1.0 / (47.0 / 1e6 + 549.0 / 5e6);

// One CAN-FD round: the 29-bit identifier built from a request header, the
// 76-byte transmit record filled with a 64-byte payload, and a 64-byte
// receive record of a per-joint report decoded by the driver's receive path
// (its list update and signal included).
void BM_CanFdCodec(benchmark::State& state)
{
    CanFdControlManager driver(20); // the 20-joint model
    ZcanFdTransmitRecord tx;
    ZcanFdReceiveRecord rx;
    // The driver's lists hold twelve joints until a report of all joints
    // comes, and keep no per-joint report of joints 13 to 20 before it: the
    // hand's first all-joint report sizes them, so every round below is
    // kept.
    CanFdControlManager::fillTransmitRecord(CanFdControlManager::canFdId(FdCmdTemperatureReport, 0, 0, 1, 1),
                                            QByteArray(40, '\0'), tx);
    std::memcpy(&rx.frame, &tx.frame, sizeof(rx.frame));
    driver.handleRecords(&rx, 1);
    if (driver.commandValues(FdCmdTemperatureReport).size() != 20) {
        state.SkipWithError("the all-joint report was not decoded");
        return;
    }
    QByteArray payload(64, Qt::Uninitialized);
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 5);
    uint8_t child = 1;
    for (auto _ : state) {
        child = uint8_t(child % 20 + 1);
        payload[0] = char(payload[0] + 1);
        const uint32_t id = CanFdControlManager::canFdId(FdCmdTemperatureReport, child, 0, 1, 1);
        CanFdControlManager::fillTransmitRecord(id, payload, tx);
        std::memcpy(&rx.frame, &tx.frame, sizeof(rx.frame));
        driver.handleRecords(&rx, 1);
        benchmark::DoNotOptimize(tx.frame.data[0]);
    }
    if (driver.commandValues(FdCmdTemperatureReport).value(child - 1) != (uint8_t(payload[0]) | (uint8_t(payload[1]) << 8)))
        state.SkipWithError("records were not decoded");
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_VarkoFraming);
BENCHMARK(BM_KeystoneFraming);
BENCHMARK(BM_CanFdCodec);

class LineRateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end())
                rates[run.benchmark_name()] = it->second.value;
            const auto frames = run.counters.find("frames_per_second");
            if (frames != run.counters.end())
                frameRates[run.benchmark_name()] = frames->second.value;
        }
    }
    std::map<std::string, double> rates;
    std::map<std::string, double> frameRates;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    LineRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nEncode + decode throughput against a 921,600-baud line (92,160 bytes/s):\n");
    for (const auto& [name, bytesPerSecond] : reporter.rates)
        std::printf("%-20s %12.0f bytes/s = %8.0fx the line (goal: 1000x)\n", name.c_str(), bytesPerSecond,
                    bytesPerSecond / kLineBytesPerSecond);
    std::printf("\nCAN-FD identifier + record built and decoded, against a CAN-FD link with 64-byte payloads"
                " (1 Mbit/s arbitration, 5 Mbit/s data phase: %.0f frames/s):\n", kCanFdFramesPerSecond);
    for (const auto& [name, framesPerSecond] : reporter.frameRates)
        std::printf("%-20s %12.0f frames/s = %8.0fx the link (goal: 1000x)\n", name.c_str(), framesPerSecond,
                    framesPerSecond / kCanFdFramesPerSecond);
    benchmark::Shutdown();
    return 0;
}
