#pragma once

#include "backends/components/LogLinesModel.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace corvane::kaldor {
class Kaldor;
}

namespace corvane::hmi {

class ConnectionBackend;

// A file dialog's answer as a local path: "file:" URLs are decoded (spaces,
// '%', '#' and non-ASCII names arrive intact), anything else is only trimmed.
QString toLocalFilePath(const QString& pathOrUrl);

// The hand's software and hardware versions ("major.minor.patch") and serial
// number; the maker's serial number replaces the vendor one when the hand has
// one to give. A failed vendor read throws; a failed maker read only sets
// makerSerialFailed.
struct HandVersionTexts
{
    QString software;
    QString hardware;
    QString serialNumber;
    bool makerSerialFailed = false;
};
HandVersionTexts readHandVersion(kaldor::Kaldor& hand);

// Adds "[yyyy-MM-dd HH:mm:ss] message" to a firmware page's log.
void appendStampedLine(LogLinesModel& log, const QString& message);

// Writes a log text to a file as it is, replacing the file only once every
// byte is on disk; false when any step fails.
bool writeLogFile(const QString& path, const QString& text);

// The two log actions both firmware page models offer, with the model's own
// texts: asking for a file (or saying there is nothing to save), and writing
// the log to the chosen file. The confirmation line joins the log only after
// the file is written, so it is not part of the file.
template <class Model>
void requestLogSave(Model& model, const QString& log)
{
    if (log.isEmpty())
        emit model.infoRequested(Model::tr("提示"), Model::tr("日志为空，无需保存"));
    else
        emit model.saveLogFileRequested();
}

template <class Model>
void saveLogToFile(Model& model, const QString& log, const QString& fileAnswer)
{
    const QString path = toLocalFilePath(fileAnswer);
    if (path.isEmpty())
        return;
    if (!writeLogFile(path, log)) {
        emit model.warningRequested(Model::tr("错误"), Model::tr("无法保存日志文件！"));
        return;
    }
    emit model.infoRequested(Model::tr("成功"), Model::tr("日志保存成功！"));
    model.showLog(Model::tr("日志已保存: %1").arg(path));
}

// Model of the firmware page: the upgrade log, the enable state of the page's
// buttons and the hand-over of the chosen firmware file to its host, which
// runs the update itself.
class OtaBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString swVersion READ swVersion NOTIFY versionInfoChanged)
    Q_PROPERTY(QString hwVersion READ hwVersion NOTIFY versionInfoChanged)
    Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY versionInfoChanged)
    Q_PROPERTY(QString versionDisplayText READ versionDisplayText NOTIFY versionInfoChanged)
    Q_PROPERTY(bool queryEnabled READ queryEnabled NOTIFY connectedStateChanged)
    Q_PROPERTY(bool startUpdateEnabled READ startUpdateEnabled WRITE setStartUpdateEnabled NOTIFY startUpdateEnabledChanged)
    Q_PROPERTY(bool exitEnabled READ exitEnabled NOTIFY exitEnabledChanged)
    Q_PROPERTY(bool exitUpgradeButtonVisible READ exitUpgradeButtonVisible WRITE setExitUpgradeButtonVisible NOTIFY exitUpgradeButtonVisibleChanged)
    Q_PROPERTY(QString logText READ logText NOTIFY logTextChanged)
    Q_PROPERTY(corvane::hmi::LogLinesModel* logLines READ logLines CONSTANT)
    Q_PROPERTY(QString logFontFamily READ logFontFamily CONSTANT)

public:
    explicit OtaBackend(QObject* parent = nullptr);

    QString swVersion() const { return swVersion_; }
    QString hwVersion() const { return hwVersion_; }
    QString serialNumber() const { return serialNumber_; }
    QString versionDisplayText() const;
    bool queryEnabled() const { return connected_; }
    bool startUpdateEnabled() const { return startUpdateEnabled_; }
    bool exitEnabled() const { return exitEnabled_; }
    bool exitUpgradeButtonVisible() const { return exitUpgradeButtonVisible_; }
    QString logText() const { return logLines_->text(); }
    LogLinesModel* logLines() const { return logLines_; }
    // The platform's fixed-pitch font family for the log, one that exists on
    // this system (a family name, not a list of candidates).
    static QString logFontFamily();

    void setStartUpdateEnabled(bool enabled);
    void setExitEnabled(bool enabled);
    void setExitUpgradeButtonVisible(bool visible);

    void setConnectBackend(ConnectionBackend* backend);
    void setUpgradeCallback(std::function<void(const QString&)> callback);
    void setExitUpgradeCallback(std::function<void()> callback);
    // Tells whether the host's firmware update still runs on the hand; the
    // version query stays off the hand until it has returned.
    void setUpdateRunningCheck(std::function<bool()> check) { updateRunning_ = std::move(check); }

    void onFirmwareFileSelected(const QString& path);
    void onSaveLogFileSelected(const QString& path);

    Q_INVOKABLE void queryVersion();
    Q_INVOKABLE void startUpdate();
    Q_INVOKABLE void exitUpgrade();
    Q_INVOKABLE void saveLog();
    Q_INVOKABLE void clearLog();

public slots:
    void showLog(const QString& message);

signals:
    void versionInfoChanged();
    void connectedStateChanged();
    void startUpdateEnabledChanged();
    void exitEnabledChanged();
    void exitUpgradeButtonVisibleChanged();
    void logTextChanged();
    void warningRequested(QString title, QString message);
    void infoRequested(QString title, QString message);
    void selectFirmwareFileRequested();
    void saveLogFileRequested();

private:
    bool handPresent() const;
    void refreshConnectionState();

    QString swVersion_;
    QString hwVersion_;
    QString serialNumber_;
    bool connected_ = false;
    bool startUpdateEnabled_ = false;
    bool exitEnabled_ = false;
    bool exitUpgradeButtonVisible_ = false;
    LogLinesModel* logLines_ = new LogLinesModel(this);
    QPointer<ConnectionBackend> connectBackend_;
    QMetaObject::Connection stateConnection_;
    std::function<void(const QString&)> upgradeCallback_;
    std::function<void()> exitUpgradeCallback_;
    std::function<bool()> updateRunning_;
};

} // namespace corvane::hmi
