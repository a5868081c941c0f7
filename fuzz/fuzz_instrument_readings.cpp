// The external instrument reader's parsers, driven directly (no port, no
// reader object): the reading tokens, their values and the batch value of
// modes 1 and 3 over the whole input, and the laser frames of mode 2 fed in
// chunks whose size the first byte picks.
#include "FuzzQuiet.h"
#include "legacy/serial/tools/ExternalSerialPort.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kbFuzzSilenceLog();
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const QStringList tokens = ExternalSerialPort::findReadingTokens(QString::fromUtf8(bytes));
    for (const QString& t : std::as_const(tokens)) {
        if (t.size() != 7 || t[3] != QLatin1Char('.'))
            __builtin_trap();
    }

    // Modes 1 and 3 parse everything read since the last setFlag: one parse
    // of the whole input is what the last read of a measurement does. Every
    // token converts, so the batch comes exactly past 200 tokens.
    // The batch from the tokens found above; batchOf, which finds them
    // again from the bytes, is checked against it on every input.
    double batch = -1;
    const QList<double> readings = ExternalSerialPort::parseReadingValues(tokens, QLocale::c());
    const bool emitted = readings.size() > ExternalSerialPort::kBatchThreshold;
    if (emitted)
        batch = ExternalSerialPort::batchValue(readings);
    if (emitted != (tokens.size() > ExternalSerialPort::kBatchThreshold))
        __builtin_trap();
    double again = -1;
    if (ExternalSerialPort::batchOf(bytes, again) != emitted || (emitted && again != batch))
        __builtin_trap();
    if (emitted && (!std::isfinite(batch) || batch < 0 || batch > 999.999))
        __builtin_trap();

    // Mode 2 as the port delivers bytes, over the first 256 bytes: the
    // reader's state comes round every three frames, and a longer input only
    // repeats it while each run's time grows with its length.
    const qsizetype chunk = 1 + data[0] % 16;
    const qsizetype laserBytes = std::min<qsizetype>(bytes.size(), 256);
    QByteArray buffer;
    QList<int> laser;
    QList<int> complete;
    int frames = 0;
    for (qsizetype pos = 0; pos < laserBytes; pos += chunk) {
        buffer.append(bytes.constData() + pos, std::min(chunk, laserBytes - pos));
        if (buffer.size() > 9) {
            // Two frames in one read: the reader takes nothing more until
            // the next setFlag, so the rest of the input cannot matter.
            complete.clear();
            if (ExternalSerialPort::takeLaserFrame(buffer, laser, complete) || buffer.size() <= 9)
                __builtin_trap();
            break;
        }
        complete.clear();
        if (ExternalSerialPort::takeLaserFrame(buffer, laser, complete)) {
            ++frames;
            if (!buffer.isEmpty() || (frames % 3 == 0) != (complete.size() == 3))
                __builtin_trap();
        }
        if (laser.size() > 2 || (!complete.isEmpty() && complete.size() != 3))
            __builtin_trap();
        for (int v : std::as_const(complete)) {
            if (v < -32768 || v > 32767)
                __builtin_trap();
        }
    }
    return 0;
}
