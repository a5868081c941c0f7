// The serial hand simulator: two simulated hands on pseudo-terminals, one on
// the serial hand protocol (ten joints), one on the multi-joint command set in
// the serial worker's framing (twenty joints). It prints and announces their
// port paths and runs until it is stopped (SIGINT, SIGTERM or SIGHUP).
#include "serialsim/SimAnnouncement.h"
#include "serialsim/SimKeystoneHand.h"
#include "serialsim/SimVarkoHand.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &b, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kaldor-serialsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated serial hands on pseudo-terminals."));
    parser.addHelpOption();
    QCommandLineOption faultOption(QStringLiteral("fault"),
        QStringLiteral("A fault for one command: DEVICE:CMD:KIND[:TIMES], DEVICE varko or keystone, CMD decimal, "
                       "KIND no-reply, late-reply, other-id, wrong-length, bad-crc, garbage, split or refused."),
        QStringLiteral("fault"));
    QCommandLineOption silentOption(QStringLiteral("silent"), QStringLiteral("A device that answers nothing."),
                                    QStringLiteral("device"));
    QCommandLineOption fileOption(QStringLiteral("announce-file"), QStringLiteral("Where to announce the ports."),
                                  QStringLiteral("file"), serialsim::announcementFile());
    parser.addOption(faultOption);
    parser.addOption(silentOption);
    parser.addOption(fileOption);
    parser.process(app);

    serialsim::SimVarkoHand varko;
    serialsim::SimKeystoneHand keystone;
    QTextStream err(stderr);
    if (!varko.open() || !keystone.open()) {
        err << "[SerialSim] cannot open a pseudo-terminal: " << varko.errorString() << keystone.errorString() << "\n";
        return 1;
    }
    auto device = [&](const QString& name) -> serialsim::SimSerialDevice* {
        if (name == QLatin1String("varko"))
            return &varko;
        if (name == QLatin1String("keystone"))
            return &keystone;
        return nullptr;
    };
    for (const QString& faultText : parser.values(faultOption)) {
        const QStringList parts = faultText.split(QLatin1Char(':'));
        bool cmdOk = false;
        bool kindOk = false;
        serialsim::SimSerialDevice* d = parts.size() >= 3 ? device(parts[0]) : nullptr;
        const int cmd = parts.size() >= 3 ? parts[1].toInt(&cmdOk) : -1;
        const serialsim::Fault kind = parts.size() >= 3 ? serialsim::faultFromName(parts[2], &kindOk) : serialsim::Fault::None;
        if (!d || !cmdOk || cmd < 0 || cmd > 255 || !kindOk) {
            err << "[SerialSim] bad fault: " << faultText << "\n";
            return 2;
        }
        d->setFault(uint8_t(cmd), kind, parts.size() >= 4 ? parts[3].toInt() : -1);
    }
    for (const QString& name : parser.values(silentOption)) {
        if (auto* d = device(name))
            d->setSilent(true);
    }

    // A stop is taken from here on, before the ports are announced: one
    // that comes as soon as they are must still take the announcement away.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        // A hang-up (the terminal it ran in closed) ends it as the others
        // do, so that the announcement and the links go with it. A signal
        // ignored when it started (nohup, a background job) stays ignored.
        for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction before {};
            if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
                continue;
            struct sigaction action {};
            action.sa_handler = onSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(sig, &action, nullptr);
        }
    }

    const QString file = parser.value(fileOption);
    if (!serialsim::writeAnnouncement({{QStringLiteral("varko"), varko.portPath()},
                                       {QStringLiteral("keystone"), keystone.portPath()}},
                                      file))
        err << "[SerialSim] cannot write " << file << "\n";
    QTextStream out(stdout);
    out << "[SerialSim] varko " << varko.portPath() << "\n"
        << "[SerialSim] keystone " << keystone.portPath() << "\n"
        << "[SerialSim] announced in " << file << Qt::endl;

    const int rc = app.exec();
    serialsim::removeAnnouncement(file);
    return rc;
}
