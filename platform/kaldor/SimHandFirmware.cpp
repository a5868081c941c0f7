// The firmware update of a simulated hand.

#include "SimHand.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace corvane::kaldor::detail {

// Plays one firmware update on the caller's thread, reporting each stage through the callback.
// Scripted steps are replayed if there are some; otherwise the file's size sets the number of
// packets and fixed stages surround the transfer. Between stages it sleeps on fwCv_, where
// exitUpgradeMode() or a lost link can wake it through fwExit_. fwM_ guards the run and exit
// flags, m_ the device state, and the two are taken in turn, not nested.
void SimHand::updateFirmware(const std::string& path, const OtaProgressCallback& progress)
{
    // Carries the decision out of the lock, so the callback runs without fwM_ and may itself call
    // exitUpgradeMode().
    bool busy = false;
    {
        std::lock_guard f(fwM_);
        if (fwRunning_) {
            busy = true;
        } else {
            fwRunning_ = true;
            fwExit_ = false;
        }
    }
    if (busy) {
        if (progress)
            progress(OtaError::Busy, 0, OtaProgressStatus::Failed);
        return;
    }
    std::vector<sim::FirmwareStep> steps;
    int packetDelay;
    {
        std::lock_guard l(m_);
        steps = fwSteps_;
        packetDelay = fwPacketDelayMs_;
        upgradeMode_ = true;
    }
    // Runs on every way out, including an exception from the callback; otherwise fwRunning_ would
    // stay set and later updates would be refused as Busy.
    struct Done {
        SimHand* h;
        ~Done()
        {
            {
                std::lock_guard l(h->m_);
                h->upgradeMode_ = false;
            }
            std::lock_guard f(h->fwM_);
            h->fwRunning_ = false;
            h->fwExit_ = false;
        }
    } done{this};

    auto report = [&](int current, int total, OtaProgressStatus status) {
        if (progress)
            progress(current, total, status);
    };
    // Waits without holding the device lock; false when asked to stop.
    auto wait = [&](int ms) {
        std::unique_lock f(fwM_);
        // wait_for returns the predicate's value, hence the negation. The predicate is tested
        // before sleeping, so an earlier stop request counts even with a delay of 0.
        return !fwCv_.wait_for(f, std::chrono::milliseconds(std::max(0, ms)), [&] { return fwExit_; });
    };

    int total = 0;
    // Stopped on request, or the link went away mid-transfer.
    auto abort = [&] {
        // The link state tells the causes apart: still up means a requested stop, down means the
        // transfer timed out.
        bool up;
        {
            std::lock_guard l(m_);
            up = linkUp_;
        }
        report(up ? OtaError::Aborted : OtaError::TransferTimeout, total, OtaProgressStatus::Failed);
    };
    if (!steps.empty()) {
        // The path is not looked at here, and no final status is added: the last step decides how
        // the update ends.
        for (const auto& s : steps) {
            total = s.total;
            if (!wait(s.delayMs))
                return abort();
            report(s.current, s.total, s.status);
        }
        return;
    }

    std::error_code ec;
    const std::filesystem::path file(path);
    // The error_code overloads turn file system errors into a FileNotFound report instead of an
    // exception.
    if (path.empty() || !std::filesystem::is_regular_file(file, ec)) {
        report(OtaError::FileNotFound, 0, OtaProgressStatus::Failed);
        return;
    }
    const auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        report(OtaError::FileNotFound, 0, OtaProgressStatus::Failed);
        return;
    }
    if (size == 0) {
        report(OtaError::FileEmpty, 0, OtaProgressStatus::Failed);
        return;
    }
    constexpr std::uintmax_t kPacket = 1024;
    // Rounds up: 2500 bytes make 3 packets, 1024 bytes make 1.
    total = int((size + kPacket - 1) / kPacket);

    report(0, total, OtaProgressStatus::FileLoaded);
    if (!wait(packetDelay)) return abort();
    report(0, total, OtaProgressStatus::Requesting);
    if (!wait(packetDelay)) return abort();
    report(0, total, OtaProgressStatus::RequestAccepted);
    std::vector<char> packet(kPacket);
    for (int i = 1; i <= total; ++i) {
        in.read(packet.data(), std::streamsize(kPacket));
        if (!wait(packetDelay)) return abort();
        report(i, total, OtaProgressStatus::Transferring);
    }
    report(total, total, OtaProgressStatus::FinishRequest);
    if (!wait(packetDelay)) return abort();
    report(total, total, OtaProgressStatus::Restarting);
    if (!wait(packetDelay * 5)) return abort();
    report(total, total, OtaProgressStatus::Verifying);
    if (!wait(packetDelay)) return abort();
    // No wait separates the last two reports, so a stop request can no longer change the result.
    report(total, total, OtaProgressStatus::Reconnected);
    report(total, total, OtaProgressStatus::Success);
}

// Signals a running update without waiting for it to finish. When none runs, fwExit_ stays
// untouched and the result is still true.
bool SimHand::exitUpgradeMode()
{
    {
        std::lock_guard f(fwM_);
        if (fwRunning_) {
            fwExit_ = true;
            fwCv_.notify_all();
        }
    }
    std::lock_guard l(m_);
    upgradeMode_ = false;
    return true;
}

} // namespace corvane::kaldor::detail
