#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>

#include <limits>

namespace corvane::hmi {

// Local time stamps "yyyy-MM-dd HH:mm:ss.zzz" for log lines, appended as
// bytes. Turning a time into local calendar text is by far the dearest part
// of a log line, so the text of the second is made once and only the
// milliseconds are added per line. Offsets from UTC only change on whole
// seconds, so the cached second is always right. One instance per writer
// thread.
class LogTimeText {
public:
    void append(QByteArray& out, qint64 msecsSinceEpoch)
    {
        qint64 second = msecsSinceEpoch / 1000;
        int millis = int(msecsSinceEpoch % 1000);
        if (millis < 0) {
            millis += 1000;
            --second;
        }
        if (second != second_) {
            second_ = second;
            secondText_ = QDateTime::fromMSecsSinceEpoch(second * 1000)
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                              .toLatin1();
        }
        out += secondText_;
        const char text[4] = {'.', char('0' + millis / 100), char('0' + millis / 10 % 10), char('0' + millis % 10)};
        out.append(text, 4);
    }

private:
    qint64 second_ = std::numeric_limits<qint64>::min();
    QByteArray secondText_;
};

} // namespace corvane::hmi
