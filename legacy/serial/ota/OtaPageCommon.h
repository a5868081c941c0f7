#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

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
// Writes the log text as UTF-8; false unless every byte reached the file.
bool saveLog(const QString& fileName, const QString& text);

// The pages' own dialogs, asked through the legacy windows' dialog provider
// (legacy/common/LegacyDialogs.h), so a window test answers them as it
// answers every other box; each page reaches them through its overridable
// seam as well. The captions are translated in the page's `context`.
QString chooseFirmwareFile(QWidget* parent, const char* context = "otapage");
QString chooseLogFile(QWidget* parent, const char* context = "otapage");
void showMessage(QWidget* parent, bool error, const QString& title, const QString& text);

// The log line that refuses an image of `size` bytes: more packets than the
// update request can announce.
QString tooLargeText(qint64 size);

// Reads the chosen firmware image through the page's file object. An empty
// result comes with the log line that says why (no file chosen, unreadable,
// empty, more packets than an update can carry).
QByteArray readFirmwareImage(QFile& file, const QString& fileName, QString* failure);

// The firmware image for a new update: empty, with the reason logged, when
// the device is not connected (the file is then not asked for) or the image
// cannot be read. The log line is translated in the page's `context`.
QByteArray imageForUpdate(bool connected, QFile& file, const std::function<QString()>& chooseFile,
                          const std::function<void(const QString&)>& log, const char* context);
// Saves the log text into the file the user chose (nothing when none was
// chosen) and tells how it went through `show`, in the page's `context`.
void saveLogAs(const QString& text, const QString& fileName,
               const std::function<void(bool error, const QString& title, const QString& text)>& show,
               const char* context);

} // namespace otapage
