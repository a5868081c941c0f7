#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace corvane::hmi {

// Local time stamps "yyyy-MM-dd HH:mm:ss.zzz" for log lines, appended as
// bytes. Turning a time into local calendar text is by far the dearest part
// of a log line, so the text of the second is made once and only the
// milliseconds are added per line. Offsets from UTC only change on whole
// seconds, so the cached second is always right. One instance per thread
// that stamps lines; it holds nothing that needs freeing, so a thread-local
// one stays usable while the thread ends.
class LogTimeText {
public:
    // The most bytes write() puts down.
    static constexpr int kMaxSize = 32 + 4;

    void append(QByteArray& out, qint64 msecsSinceEpoch)
    {
        char text[kMaxSize];
        out.append(text, write(text, msecsSinceEpoch) - text);
    }

    // The stamp's bytes from `to` on; returns where they end.
    char* write(char* to, qint64 msecsSinceEpoch)
    {
        qint64 second = msecsSinceEpoch / 1000;
        int millis = int(msecsSinceEpoch % 1000);
        if (millis < 0) {
            millis += 1000;
            --second;
        }
        if (second != second_) {
            second_ = second;
            const QByteArray text = QDateTime::fromMSecsSinceEpoch(second * 1000)
                                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                        .toLatin1();
            secondSize_ = int(std::min<qsizetype>(text.size(), sizeof secondText_));
            std::copy_n(text.constData(), secondSize_, secondText_);
        }
        to = std::copy_n(secondText_, secondSize_, to);
        *to++ = '.';
        *to++ = char('0' + millis / 100);
        *to++ = char('0' + millis / 10 % 10);
        *to++ = char('0' + millis % 10);
        return to;
    }

private:
    qint64 second_ = std::numeric_limits<qint64>::min();
    char secondText_[32] = {};
    int secondSize_ = 0;
};

} // namespace corvane::hmi
