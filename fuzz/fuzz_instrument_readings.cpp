// The external instrument reader's parsers in all three modes, fed without
// a port; the first byte picks the mode and the chunk size.
#include "FuzzQuiet.h"
#include "legacy/serial/tools/ExternalSerialPort.h"

#include <QLocale>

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
    for (const QString& t : tokens) {
        if (t.size() != 7 || t[3] != QLatin1Char('.'))
            __builtin_trap();
    }
    const QList<double> values = ExternalSerialPort::parseReadingValues(tokens, QLocale::c());
    const double mean = ExternalSerialPort::batchValue(values);
    if (!std::isfinite(mean) || mean < 0 || mean > 999.999)
        __builtin_trap();

    ExternalSerialPort reader(data[0] % 3 + 1);
    reader.setFlag(1, data[0]);
    // Modes 1 and 3 parse the whole measurement on every read: chunks of a
    // realistic size keep the run fast enough to explore.
    const int chunk = 32 + data[0] / 3 % 64;
    for (qsizetype pos = 0; pos < bytes.size(); pos += chunk)
        reader.processBytes(bytes.mid(pos, chunk));
    return 0;
}
