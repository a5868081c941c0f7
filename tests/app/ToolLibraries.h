#pragma once

#include <QString>
#include <QStringList>

// The file names of the tool's own libraries (the build's bin/, an installed
// tool's folder), which the start-up tests look for.
inline QStringList toolLibraryNames()
{
    return {QStringLiteral("libkaldorbench.so"), QStringLiteral("libkaldorbench_windows.so"),
            QStringLiteral("libkaldor.so"),      QStringLiteral("libkb_os.so"),
            QStringLiteral("libkb_serialsim.so"), QStringLiteral("libzlgcan.so")};
}
