#pragma once

#include <QtGlobal>

// The decoders log every rejected frame; a fuzzer run would drown in it.
inline void kbFuzzSilenceLog()
{
    static bool done = false;
    if (!done) {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        done = true;
    }
}
