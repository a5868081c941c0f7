// A process that quits while a thread is inside a call on a hand whose owner
// has already let go of the link, as the tool does when its window closes
// during a slow library call. Its only argument is how long that call takes
// in milliseconds. It prints "quitting" as its event loop ends; whatever the
// process's last wait for the links says follows on the error stream.
#include "connection/HandLease.h"
#include "kaldor/SimControl.h"
#include "support/LeasedHand.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <thread>

namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

int main(int argc, char** argv)
{
    const int callMs = argc > 1 ? std::atoi(argv[1]) : 0;
    QCoreApplication app(argc, argv);
    // The link is opened while the application runs, as the windows open theirs.
    kbtest::LeasedHand hand(sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0)),
                            QStringLiteral("KM1 over ZLGCAN index 0 channel 0"));
    sim::Fault slow;
    slow.kind = sim::FaultKind::Latency;
    slow.operation = "GetVendorInfo";
    slow.latencyMs = callMs;
    sim::addFault(*hand, slow);
    std::thread caller([lease = hand.lease()]() mutable {
        lease.hand()->GetVendorInfo();
        lease.reset();
    });
    caller.detach();
    while (sim::journalCount("GetVendorInfo") == 0)
        std::this_thread::yield();
    hand.close();
    QTimer::singleShot(0, &app, [] {
        std::printf("quitting\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
