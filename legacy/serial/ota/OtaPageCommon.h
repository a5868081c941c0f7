#pragma once

#include <QByteArray>
#include <QString>

class QFile;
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

// The pages' own dialogs; each page reaches them through its overridable
// seam so tests can answer without a modal dialog.
QString chooseFirmwareFile(QWidget* parent);
QString chooseLogFile(QWidget* parent);
void showMessage(QWidget* parent, bool error, const QString& title, const QString& text);

// Reads the chosen firmware image through the page's file object. An empty
// result comes with the log line that says why (no file chosen, unreadable,
// empty).
QByteArray readFirmwareImage(QFile& file, const QString& fileName, QString* failure);

} // namespace otapage
