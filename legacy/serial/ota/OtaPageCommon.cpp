/*
 * Supplies the firmware-update pages with their shared look, dialogs, image loading and log
 * saving. For an update, imageForUpdate checks the connection, asks the page's callback for a file
 * name and lets readFirmwareImage load it within the transfer's size limit; an empty array is the
 * one sign of failure and comes with a line for the log. For saving, saveLogAs writes through
 * saveLog and reports the outcome through the page's callback. The functions keep no state between
 * calls.
 */
#include "legacy/serial/ota/OtaPageCommon.h"

#include "app/AppPaths.h"
#include "app/ReadFile.h"
#include "app/SaveFile.h"
#include "legacy/common/LegacyDialogs.h"
#include "legacy/serial/ota/FirmwareTransfer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace otapage {

QString styleSheet()
{
    // The selectors go by widget class, so a page that sets this sheet on itself styles the
    // buttons and text edits below it too.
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
    // The three-argument arg() fills all places in one pass, so a "%1" inside a version string is
    // not replaced again.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + QCoreApplication::translate("otapage", "软件版本：%1, 硬件版本：%2, 序列号：%3").arg(software, hardware, serial);
}

QString firmwareFolder()
{
    const QString folder = corvane::hmi::exportDir() + QStringLiteral("/OTA");
    // Creates missing parent folders too and succeeds if the folder exists. The result is not
    // checked: the path is returned either way.
    QDir().mkpath(folder);
    return folder;
}

bool saveLog(const QString& fileName, const QString& text)
{
    const corvane::hmi::SaveResult saved = corvane::hmi::saveFileAtomically(fileName, text.toUtf8(), QIODevice::Text);
    // The detailed reason goes to the application log only; the caller learns just success or
    // failure.
    if (!saved)
        qWarning().noquote() << "[otapage] log not saved:" << saved.error;
    return saved.ok;
}

QString chooseFirmwareFile(QWidget* parent, const char* context)
{
    return LegacyDialogs::getOpenFileName(parent, QCoreApplication::translate(context, "获取升级文件"),
                                          firmwareFolder(), QCoreApplication::translate(context, "bin File(*.bin)"));
}

QString chooseLogFile(QWidget* parent, const char* context)
{
    return LegacyDialogs::getSaveFileName(parent, QCoreApplication::translate(context, "保存文件"), QString(),
                                          QCoreApplication::translate(context, "文本文件 (*.txt)"));
}

void showMessage(QWidget* parent, bool error, const QString& title, const QString& text)
{
    if (error)
        LegacyDialogs::warning(parent, title, text);
    else
        LegacyDialogs::information(parent, title, text);
}

// The limit is 65535 packets of 2048 bytes, or 134215680 bytes. One byte more needs 65536 packets,
// which wraps to 0 in the 16-bit count.
QString tooLargeText(qint64 size)
{
    return QCoreApplication::translate("otapage", "固件文件过大（%1字节）：最多%2包（%3字节）")
        .arg(size)
        .arg(FirmwareTransfer::kMaxPackets)
        .arg(FirmwareTransfer::kMaxImageSize);
}

QByteArray readFirmwareImage(QFile& file, const QString& fileName, QString* failure)
{
    if (fileName.isEmpty()) {
        *failure = QCoreApplication::translate("otapage", "未选择升级文件");
        return {};
    }
    // Only names the page's file object; the content is read below by file name, not through this
    // object.
    file.setFileName(fileName);
    // A regular file only, and never more of it than the largest image an
    // update can carry and one byte: a pipe would hold the page, and a
    // device such as /dev/zero has no size to judge before reading.
    const corvane::hmi::ReadResult read = corvane::hmi::readRegularFile(fileName, FirmwareTransfer::kMaxImageSize);
    // Tested before the general failure so that an oversized file gets its own text. The reported
    // size may lie below the limit when it could not be told in advance, so the line shows at
    // least the limit plus one: a size of 0 is shown as 134215681.
    if (read.tooLarge) {
        *failure = tooLargeText(std::max(read.size, FirmwareTransfer::kMaxImageSize + 1));
        return {};
    }
    if (!read) {
        qWarning().noquote() << "[OtaPageCommon]" << read.error;
        *failure = QCoreApplication::translate("otapage", "打开文件失败");
        return {};
    }
    // An empty file reads without error, so its reason is set here; with data present, *failure
    // stays as the caller left it.
    if (read.data.isEmpty())
        *failure = QCoreApplication::translate("otapage", "文件为空");
    return read.data;
}

QByteArray imageForUpdate(bool connected, QFile& file, const std::function<QString()>& chooseFile,
                          const std::function<void(const QString&)>& log, const char* context)
{
    // Checked before chooseFile runs, so no dialog opens without a device.
    if (!connected) {
        log(QCoreApplication::translate(context, "设备未连接"));
        return {};
    }
    QString failure;
    const QByteArray image = readFirmwareImage(file, chooseFile(), &failure);
    // Each empty result of readFirmwareImage has set the text, already translated in the "otapage"
    // context rather than in the page's.
    if (image.isEmpty())
        log(failure);
    return image;
}

void saveLogAs(const QString& text, const QString& fileName,
               const std::function<void(bool error, const QString& title, const QString& text)>& show,
               const char* context)
{
    // An empty name means that no file was chosen, which ends quietly without a message.
    if (fileName.isEmpty())
        return;
    if (saveLog(fileName, text))
        show(false, QCoreApplication::translate(context, "成功"), QCoreApplication::translate(context, "文件保存成功！"));
    else
        show(true, QCoreApplication::translate(context, "错误"), QCoreApplication::translate(context, "无法保存文件！"));
}

} // namespace otapage
