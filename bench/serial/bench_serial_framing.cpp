// Encode + decode throughput of both serial framings with their checks, as
// a multiple of what a 921,600-baud line carries (92,160 bytes/s with 8N1).
// Each round encodes one frame the way its sender does and decodes it the
// way its receiver does; the frame's bytes count once per round.
#include "legacy/serial/protocol/KeystoneFrame.h"
#include "legacy/serial/protocol/SerialWorker.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/serial/protocol/VarkoProtocol.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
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

BENCHMARK(BM_VarkoFraming);
BENCHMARK(BM_KeystoneFraming);

class LineRateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end())
                rates[run.benchmark_name()] = it->second.value;
        }
    }
    std::map<std::string, double> rates;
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
    benchmark::Shutdown();
    return 0;
}
