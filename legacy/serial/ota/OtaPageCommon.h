#pragma once

#include <QString>

class QTextEdit;
class QWidget;

// Pieces the firmware-update pages share.
namespace otapage {

// The style sheet of the firmware-update pages.
QString styleSheet();
// "软件版本：…, 硬件版本：…, 序列号：…" after the time, as the version button logs it.
QString versionLine(const QString& software, const QString& hardware, const QString& serial);
// The default folder of the firmware file dialog.
QString firmwareFolder();
// Writes the log text; false when the file cannot be opened.
bool saveLog(const QString& fileName, const QString& text);

} // namespace otapage
