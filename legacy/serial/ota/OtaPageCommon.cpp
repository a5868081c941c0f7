#include "legacy/serial/ota/OtaPageCommon.h"

#include "app/AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace otapage {

QString styleSheet()
{
    return QStringLiteral(
        "QPushButton { background-color: #005a9e; border: none; border-radius: 6px; color: white;"
        " font-weight: bold; padding: 10px 20px; min-height: 18px; }"
        "QPushButton:hover { background-color: #007acc; }"
        "QPushButton:pressed { background-color: #004578; }"
        "QPushButton:disabled { background-color: #3a3a3a; color: #6a6a6a; }"
        "QTextEdit { background-color: #252525; border: 2px solid #404040; border-radius: 6px; padding: 10px;"
        " color: #e0e0e0; font-family: 'Courier New', monospace; font-size: 12pt; }"
        "QTextEdit:focus { border: 2px solid #007acc; }");
}

QString versionLine(const QString& software, const QString& hardware, const QString& serial)
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + QStringLiteral("软件版本：") + software + QStringLiteral(", 硬件版本：") + hardware
        + QStringLiteral(", 序列号：") + serial;
}

QString firmwareFolder()
{
    const QString folder = corvane::hmi::exportDir() + QStringLiteral("/OTA");
    QDir().mkpath(folder);
    return folder;
}

bool saveLog(const QString& fileName, const QString& text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << text;
    return true;
}

} // namespace otapage
