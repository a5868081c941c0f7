#pragma once

#include "backends/components/LogLinesModel.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QFile;
class QNetworkReply;
class QTimer;

namespace corvane::hmi {

class ConnectionBackend;

// Model of the reusable firmware page: the hand's versions, a firmware image
// from a local file or downloaded over HTTPS, a staged progress and a
// time-stamped log. Flashing belongs to the owner, who reports its steps
// through the mark... and handleOtaProgress operations.
class UniversalOtaBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString swVersion READ swVersion NOTIFY versionInfoChanged)
    Q_PROPERTY(QString hwVersion READ hwVersion NOTIFY versionInfoChanged)
    Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY versionInfoChanged)
    Q_PROPERTY(QString versionDisplayText READ versionDisplayText NOTIFY versionInfoChanged)
    Q_PROPERTY(QString firmwareUrl READ firmwareUrl WRITE setFirmwareUrl NOTIFY firmwareUrlChanged)
    Q_PROPERTY(QString firmwareSource READ firmwareSource NOTIFY firmwareInfoChanged)
    Q_PROPERTY(QString firmwareFileName READ firmwareFileName NOTIFY firmwareInfoChanged)
    Q_PROPERTY(QString firmwareFilePath READ firmwareFilePath NOTIFY firmwareInfoChanged)
    Q_PROPERTY(QString firmwareFileSizeText READ firmwareFileSizeText NOTIFY firmwareInfoChanged)
    Q_PROPERTY(bool queryEnabled READ queryEnabled NOTIFY connectedStateChanged)
    Q_PROPERTY(bool startUpdateEnabled READ startUpdateEnabled NOTIFY startUpdateEnabledChanged)
    Q_PROPERTY(bool exitEnabled READ exitEnabled NOTIFY exitEnabledChanged)
    Q_PROPERTY(bool exitUpgradeButtonVisible READ exitUpgradeButtonVisible WRITE setExitUpgradeButtonVisible NOTIFY exitUpgradeButtonVisibleChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY busyStateChanged)
    Q_PROPERTY(bool updating READ updating NOTIFY busyStateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyStateChanged)
    Q_PROPERTY(int progressPercent READ progressPercent NOTIFY progressChanged)
    Q_PROPERTY(int stageIndex READ stageIndex NOTIFY progressChanged)
    Q_PROPERTY(QString stageText READ stageText NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(QString detailText READ detailText NOTIFY progressChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY progressChanged)
    Q_PROPERTY(QString logText READ logText NOTIFY logTextChanged)
    Q_PROPERTY(corvane::hmi::LogLinesModel* logLines READ logLines CONSTANT)

public:
    explicit UniversalOtaBackend(QObject* parent = nullptr);

    QString swVersion() const { return swVersion_; }
    QString hwVersion() const { return hwVersion_; }
    QString serialNumber() const { return serialNumber_; }
    QString versionDisplayText() const;
    QString firmwareUrl() const { return firmwareUrl_.toString(); }
    QString firmwareSource() const { return firmwareSource_; }
    QString firmwareFileName() const { return firmwareFileName_; }
    QString firmwareFilePath() const { return firmwareFilePath_; }
    QString firmwareFileSizeText() const { return firmwareFileSizeText_; }
    bool queryEnabled() const { return queryEnabled_; }
    bool startUpdateEnabled() const { return startUpdateAllowed_ && !downloading_ && !updating_; }
    bool exitEnabled() const { return exitEnabled_; }
    bool exitUpgradeButtonVisible() const { return exitUpgradeButtonVisible_; }
    bool downloading() const { return downloading_; }
    bool updating() const { return updating_; }
    bool busy() const { return downloading_ || updating_; }
    int progressPercent() const { return progressPercent_; }
    int stageIndex() const { return stageIndex_; }
    QString stageText() const { return stageText_; }
    QString progressText() const { return progressText_; }
    QString detailText() const { return detailText_; }
    bool failed() const { return failed_; }
    QString logText() const { return logLines_->text(); }
    LogLinesModel* logLines() const { return logLines_; }
    QString downloadPath() const { return downloadPath_; }

    void setFirmwareUrl(const QString& url);
    void setExitUpgradeButtonVisible(bool visible);

    // The owner's side.
    void setConnectBackend(ConnectionBackend* backend);
    void setUpgradeCallback(std::function<void(const QString&)> callback);
    void setExitUpgradeCallback(std::function<void()> callback);
    void markUpdateStarted(const QString& path);
    void handleOtaProgress(int current, int total, int status);
    void markUpdateFinished(bool success);
    void markUpdateFailed(const QString& message);

    Q_INVOKABLE void queryVersion();
    Q_INVOKABLE void startOnlineUpdate();
    Q_INVOKABLE void startOfflineUpdate();
    Q_INVOKABLE void exitUpgrade();
    Q_INVOKABLE void saveLog();
    Q_INVOKABLE void clearLog();
    Q_INVOKABLE void onFirmwareFileSelected(const QString& filePath);
    Q_INVOKABLE void onSaveLogFileSelected(const QString& filePath);

    // "1023 B", "1.0 KB", "1.00 MB"; "-" below zero.
    static QString formatFileSize(qint64 bytes);
    // Where a download from url is written: always inside downloadFolder(),
    // named by the time and the URL's last path component, cleaned.
    static QString makeDownloadPath(const QUrl& url);
    static QString downloadFolder();
    // Only https downloads are taken; tests widen this to reach a local plain server.
    static void setAllowedSchemesForTesting(const QStringList& schemes);

    // A download is stopped, and the page says why, once it passes the
    // largest image an update of the tool takes (65535 packets of 2 KiB, the
    // most the serial transfer's 16-bit packet count names; a hand's firmware
    // is a few hundred KB), once no byte has come for kStallTimeoutMs, and
    // once it has run for kDownloadTimeoutMs.
    static constexpr qint64 kMaxDownloadBytes = qint64(0xFFFF) * 2048;
    static constexpr int kStallTimeoutMs = 30000;
    static constexpr int kDownloadTimeoutMs = 10 * 60 * 1000;
    // Tighter bounds for a test's server; 0 keeps a bound as it is.
    static void setDownloadBoundsForTesting(qint64 maxBytes, int stallMs, int totalMs);

public slots:
    void showLog(const QString& message);

signals:
    void versionInfoChanged();
    void firmwareUrlChanged();
    void firmwareInfoChanged();
    void connectedStateChanged();
    void startUpdateEnabledChanged();
    void exitEnabledChanged();
    void exitUpgradeButtonVisibleChanged();
    void busyStateChanged();
    void progressChanged();
    void logTextChanged();
    void warningRequested(QString title, QString message);
    void infoRequested(QString title, QString message);
    void selectFirmwareFileRequested();
    void saveLogFileRequested();

private:
    void startDownload(const QUrl& url);
    void onDownloadProgress(qint64 received, qint64 total);
    void onDownloadFinished();
    void onDownloadHeaders();
    void failDownload(const QString& message);
    // Appends a piece of the reply to the download file; a piece the disk
    // did not take in full fails the download.
    bool writeDownloaded(const QByteArray& bytes);
    void beginUpgrade(const QString& path, const QString& source);
    void setFirmwareInfo(const QString& path, const QString& source);
    void setProgress(int percent, int stageIndex, const QString& stageText, const QString& progressText,
                     const QString& detailText);
    void setBusy(bool downloading, bool updating);
    void setStartUpdateAllowed(bool allowed);
    void setExitEnabled(bool enabled);
    void refreshConnectionState();

    QString swVersion_;
    QString hwVersion_;
    QString serialNumber_;
    QUrl firmwareUrl_;
    QString firmwareSource_;
    QString firmwareFileName_;
    QString firmwareFilePath_;
    QString firmwareFileSizeText_;
    bool queryEnabled_ = false;
    bool exitEnabled_ = false;
    bool exitUpgradeButtonVisible_ = false;
    bool downloading_ = false;
    bool updating_ = false;
    int progressPercent_ = 0;
    int stageIndex_ = 0;
    QString stageText_;
    QString progressText_;
    QString detailText_;
    bool failed_ = false;
    LogLinesModel* logLines_ = new LogLinesModel(this);

    QPointer<ConnectionBackend> connectBackend_;
    QMetaObject::Connection stateConnection_;
    std::function<void(const QString&)> upgradeCallback_;
    std::function<void()> exitUpgradeCallback_;
    QNetworkAccessManager* networkManager_ = nullptr;
    QPointer<QNetworkReply> downloadReply_;
    QPointer<QFile> downloadFile_;
    QString downloadPath_;
    qint64 downloadWritten_ = 0; // bytes of the current download on disk
    // The current download's whole time; it fails the download when it runs out.
    QTimer* downloadDeadline_ = nullptr;
    bool startUpdateAllowed_ = false;
};

} // namespace corvane::hmi
