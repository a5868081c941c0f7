// Deletes a hand object while one of its blocking calls runs on another
// thread, as a careless caller of the real library might. That is undefined
// there; the simulated library must leave it just as undefined, so that a
// sanitizer build reports the freed hand. Argument: "firmware" or "calibration".

#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace corvane::kaldor;

namespace {

int deleteDuringUpdate()
{
    sim::HandScript script;
    script.firmwareSteps = std::vector<sim::FirmwareStep>{{OtaProgressStatus::FileLoaded, 0, 10, 0},
                                                          {OtaProgressStatus::Transferring, 1, 10, 60000}};
    sim::setNextHandScript(script);
    std::unique_ptr<Kaldor> hand = KaldorM2::createHandByZlgcan(HandType::Right, 1, 0, 0);
    std::atomic<bool> started{false};
    Kaldor* const raw = hand.get();
    std::thread worker([&] {
        raw->UpdateFirmware("x.bin", [&](int, int, OtaProgressStatus s) {
            if (s == OtaProgressStatus::FileLoaded)
                started = true;
            // A slow receiver keeps the call running past the deletion.
            if (s == OtaProgressStatus::Failed)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        });
    });
    while (!started)
        std::this_thread::yield();
    hand.reset();
    worker.join();
    return 0;
}

int deleteDuringCalibration()
{
    sim::HandScript script;
    script.calibrationMs = 300;
    sim::setNextHandScript(script);
    std::unique_ptr<GrapnelG1> gripper = GrapnelG1::createHandByZlgcan(HandType::Right, 1, 0, 0);
    const int id = sim::handId(*gripper);
    GrapnelG1* const raw = gripper.get();
    std::thread worker([raw] { raw->StartCalibration(); });
    while (sim::journalCount("StartCalibration", id) == 0)
        std::this_thread::yield();
    gripper.reset();
    worker.join();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "firmware") == 0)
        return deleteDuringUpdate();
    if (argc > 1 && std::strcmp(argv[1], "calibration") == 0)
        return deleteDuringCalibration();
    std::fprintf(stderr, "usage: %s firmware|calibration\n", argv[0]);
    return 2;
}
