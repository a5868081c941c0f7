/*
 * Gathers an instrument's serial bytes in one buffer and turns them into values according to the
 * read mode. Each arrival is appended by processBytes, which then runs the mode's handler over the
 * whole buffer. The laser handler empties the buffer when it takes a frame, while the text
 * handlers leave it growing until setFlag clears it. Once a text batch is past its threshold, each
 * further arrival therefore emits a new mean over everything gathered since then.
 */
#include "legacy/serial/tools/ExternalSerialPort.h"

#include <QDebug>
#include <QSerialPort>

ExternalSerialPort::ExternalSerialPort(int mode, QObject* parent)
    : QObject(parent)
    , port(new QSerialPort(this))
    , readMode(mode)
{
    connect(port, &QSerialPort::readyRead, this, &ExternalSerialPort::onReadyRead);
    connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // Timeouts and the NoError state are not passed on to listeners as errors.
        if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError)
            emit errorOccurred(port->errorString());
    });
}

ExternalSerialPort::~ExternalSerialPort()
{
    closePort();
}

bool ExternalSerialPort::openPort(const QString& name, int baudRate)
{
    // A QSerialPort that is already open refuses another open, so the earlier connection is closed
    // first.
    closePort();
    port->setPortName(name);
    port->setBaudRate(baudRate);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    const bool ok = port->open(QIODevice::ReadWrite);
    emit portOpened(ok);
    return ok;
}

void ExternalSerialPort::closePort()
{
    if (port->isOpen())
        port->close();
}

namespace {

// A character's value as a digit; below '0' wraps past 9, so a character is
// a digit by one unsigned compare.
inline unsigned digitValue(QChar c)
{
    return unsigned(c.unicode()) - unsigned(u'0');
}

inline bool isDigit(QChar c)
{
    return digitValue(c) <= 9;
}

} // namespace

QStringList ExternalSerialPort::findReadingTokens(const QString& text)
{
    QStringList tokens;
    const QChar* chars = text.constData();
    const qsizetype size = text.size();
    // Starting at index 3 guarantees three characters before the dot, and the loop condition
    // guarantees three after it. A reading cut off at the end of the text is passed over and found
    // whole when the longer buffer is searched again.
    qsizetype i = text.indexOf(QLatin1Char('.'), 3);
    while (i >= 0 && i + 3 < size) {
        const QChar* at = chars + i;
        // Only three digits on each side are examined, so 1234.5678 yields 234.567.
        if (isDigit(at[-1]) && isDigit(at[1]) && isDigit(at[-2]) && isDigit(at[2]) && isDigit(at[-3]) && isDigit(at[3])) {
            tokens.append(QString(at - 3, 7));
            // The next three characters are known to be digits, so the search for another dot can
            // skip them.
            i = text.indexOf(QLatin1Char('.'), i + 4);
        } else {
            i = text.indexOf(QLatin1Char('.'), i + 1);
        }
    }
    return tokens;
}

QList<double> ExternalSerialPort::parseReadingValues(const QStringList& tokens, const QLocale& locale)
{
    // Written through a pointer into a list sized for every token and cut to
    // the values found: a measurement's read holds hundreds of tokens.
    QList<double> values(tokens.size());
    double* out = values.data();
    qsizetype found = 0;
    const bool plainLocale = locale.language() == QLocale::C;
    const QString* token = tokens.constData();
    for (const QString* end = token + tokens.size(); token != end; ++token) {
        // In the C locale a reading as the instrument sends it, ddd.ddd, is
        // its six digits over 1000: both are exact doubles, and a division
        // rounds as the conversion of the text does.
        const QChar* chars = token->constData();
        if (plainLocale && token->size() == 7 && chars[3] == QLatin1Char('.')) {
            const unsigned d0 = digitValue(chars[0]), d1 = digitValue(chars[1]), d2 = digitValue(chars[2]),
                           d4 = digitValue(chars[4]), d5 = digitValue(chars[5]), d6 = digitValue(chars[6]);
            if (d0 <= 9 && d1 <= 9 && d2 <= 9 && d4 <= 9 && d5 <= 9 && d6 <= 9) {
                // For 012.345 this is 12 * 1000 + 345 = 12345, which the division turns into
                // 12.345.
                const unsigned digits = ((d0 * 10 + d1) * 10 + d2) * 1000 + (d4 * 10 + d5) * 10 + d6;
                out[found++] = double(digits) / 1000.0;
                continue;
            }
        }
        // Tokens of another shape or locale take the general conversion. One that fails is
        // dropped, so the result can be shorter than the token list.
        bool ok = false;
        const double v = locale.toDouble(token->trimmed(), &ok);
        if (ok)
            out[found++] = v;
    }
    values.resize(found);
    return values;
}

double ExternalSerialPort::batchValue(const QList<double>& readings)
{
    const qsizetype n = readings.size();
    // Also keeps the divisor below from reaching zero. Through batchOf at least 201 readings
    // arrive, so at least 51 are averaged.
    if (n <= kBatchSkip)
        return 0.0;
    double sum = 0.0;
    for (qsizetype i = kBatchSkip; i < n; ++i)
        sum += readings[i];
    return sum / double(n - kBatchSkip);
}

int ExternalSerialPort::laserValue(const QByteArray& frame)
{
    if (frame.size() < 7)
        return 0;
    // The step through int16_t restores the sign: bytes FF FE form 65534, which becomes -2.
    return int(int16_t(uint16_t((uint8_t(frame[5]) << 8) | uint8_t(frame[6]))));
}

void ExternalSerialPort::onReadyRead()
{
    if (flag.load() == 0 || readMode < 1 || readMode > 3)
        return;
    processBytes(port->readAll());
}

void ExternalSerialPort::processBytes(const QByteArray& bytes)
{
    buffer.append(bytes);
    switch (readMode) {
    case 1:
        handleMode1();
        break;
    case 2:
        handleMode2();
        break;
    case 3:
        handleMode3();
        break;
    default:
        break;
    }
}

void ExternalSerialPort::setFlag(int f, int i)
{
    flag.store(f);
    index.store(i);
    // Drops the text of the previous run, so the batch count starts again from zero.
    buffer.clear();
}

bool ExternalSerialPort::batchOf(const QByteArray& text, double& value)
{
    const QList<double> readings = parseReadingValues(findReadingTokens(QString::fromUtf8(text)), QLocale::c());
    // Exactly 200 readings still return false and leave value unchanged; the 201st makes a batch.
    if (readings.size() <= kBatchThreshold)
        return false;
    value = batchValue(readings);
    return true;
}

bool ExternalSerialPort::takeLaserFrame(QByteArray& buffer, QList<int>& values, QList<int>& complete)
{
    // A frame may arrive in pieces: after 4 bytes nothing is taken, and 5 more complete it.
    if (buffer.size() != 9)
        return false;
    values.append(laserValue(buffer));
    if (values.size() == 3) {
        // Copied out before the clear, so the caller receives all three values and the next group
        // starts empty.
        complete = values;
        values.clear();
    }
    buffer.clear();
    return true;
}

bool ExternalSerialPort::batch(double& value)
{
    qDebug().noquote() << "[ExternalSerialPort] test:" << buffer;
    return batchOf(buffer, value);
}

void ExternalSerialPort::handleMode1()
{
    double value = 0;
    if (batch(value))
        emit dataReceived(value, index.load());
}

void ExternalSerialPort::handleMode3()
{
    double value = 0;
    if (batch(value))
        emit dataReceived_3(value, index.load());
}

void ExternalSerialPort::handleMode2()
{
    // Copied because takeLaserFrame empties the buffer and the log line still needs the bytes.
    const QByteArray frame = buffer;
    QList<int> complete;
    if (!takeLaserFrame(buffer, laserValues, complete))
        return;
    QStringList shown;
    // After the third value laserValues is already empty, so the log shows the completed group
    // instead.
    for (int v : complete.isEmpty() ? laserValues : complete)
        shown << QString::number(v);
    qDebug().noquote() << "[ExternalSerialPort] 激光：" + QString::fromLatin1(frame.toHex()) + ", vec: " + shown.join(QLatin1Char(','));
    if (!complete.isEmpty())
        emit dataReceived_2(complete, index.load());
}
