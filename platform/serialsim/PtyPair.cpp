#include "serialsim/PtyPair.h"

#include "os/ProcessServices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <utility>

namespace serialsim {

namespace {

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

PtyPair::PtyPair(QObject* parent)
    : QObject(parent)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        m_error = systemError("posix_openpt");
        return;
    }
    char name[128] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        m_error = systemError("preparing the pseudo-terminal");
        ::close(master);
        return;
    }
    // Our own slave handle keeps the pair up while the port is closed:
    // without it the master reads EIO as soon as the port lets go.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw {};
    if (slave < 0 || ::tcgetattr(slave, &raw) != 0) {
        m_error = systemError("opening the slave end");
        if (slave >= 0)
            ::close(slave);
        ::close(master);
        return;
    }
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    m_master = master;
    m_slave = slave;
    m_slavePath = QString::fromLocal8Bit(name);
    // Terminal numbers are reused as soon as a pair closes, and QSerialPort
    // locks a port by its name: a port of an earlier pair still open in some
    // process (in parallel tests, say) would hold the lock of a new pair's
    // terminal. A name no other pair ever has keeps each pair's lock its own.
    // It is made in the user's private folder: one left in a shared folder by
    // a process that did not end cleanly would lead, once its terminal number
    // is taken again, to another terminal of whoever finds it.
    static std::atomic<int> serial {0};
    const QString folder = corvane::os::privateRuntimeDirectory();
    const QString link = folder.isEmpty() ? QString()
        : folder + QStringLiteral("/kb-tty-%1-%2").arg(QCoreApplication::applicationPid()).arg(serial.fetch_add(1));
    if (!link.isEmpty()) {
        QFile::remove(link); // left by an earlier process of the same id
        if (QFile::link(m_slavePath, link))
            m_linkPath = link;
    }
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyPair::onReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyPair::flush);
}

PtyPair::~PtyPair()
{
    hangUp();
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
}

void PtyPair::hangUp()
{
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = -1;
    m_master = -1;
    m_outgoing.clear();
}

void PtyPair::onReadable()
{
    if (drain() > 0)
        emit readyRead();
}

qint64 PtyPair::drain()
{
    if (m_master < 0)
        return 0;
    char buffer[4096];
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            m_received.append(buffer, n);
            total += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: drained
    }
    return total;
}

QByteArray PtyPair::readAll()
{
    drain();
    return std::exchange(m_received, QByteArray());
}

QByteArray PtyPair::read(qint64 maxSize)
{
    drain();
    const QByteArray head = m_received.left(maxSize);
    m_received.remove(0, head.size());
    return head;
}

bool PtyPair::waitForBytes(qint64 count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    drain();
    while (m_received.size() < count) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        connect(this, &PtyPair::readyRead, &loop, &QEventLoop::quit);
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool PtyPair::write(const QByteArray& data)
{
    if (!isOpen())
        return false;
    m_outgoing.append(data);
    flush();
    return true;
}

void PtyPair::flush()
{
    if (m_master < 0)
        return;
    qint64 written = 0;
    while (!m_outgoing.isEmpty()) {
        const ssize_t n = ::write(m_master, m_outgoing.constData(), size_t(m_outgoing.size()));
        if (n > 0) {
            m_outgoing.remove(0, n);
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // the port's input buffer is full: wait until it reads
    }
    m_writeNotifier->setEnabled(!m_outgoing.isEmpty());
    if (written > 0)
        emit bytesWritten(written);
}

bool PtyPair::waitForBytesWritten(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!m_outgoing.isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        connect(this, &PtyPair::bytesWritten, &loop, &QEventLoop::quit);
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace serialsim
