#pragma once

#include <QDebug>
#include <QString>

#include <exception>

namespace corvane::hmi::corvdetail {

// One direct hand-library call on the UI thread. Any failure, of whatever
// type, is logged and reported through the returned text; nothing after the
// call runs when it fails.
template <typename Fn>
bool handCall(const char* what, Fn&& fn, QString* failure = nullptr)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        qWarning() << "[CorvMainWindow]" << what << "failed:" << e.what();
        if (failure)
            *failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        qWarning() << "[CorvMainWindow]" << what << "failed: unknown exception";
        if (failure)
            *failure = QStringLiteral("unknown exception");
    }
    return false;
}

} // namespace corvane::hmi::corvdetail
