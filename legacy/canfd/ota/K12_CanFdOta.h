#pragma once

#include "app/LongTasks.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QWidget>

#include <atomic>

class QPushButton;
class QTextEdit;

// Firmware-update page of the CAN-FD windows. It never touches the driver:
// the update emits each step and chunk as a signal that the host relays,
// and the host writes each reply's status and child id back into otaStatus
// and replyChildId. The thread belongs to the page: the page stops and joins
// it before it goes.
//
// Threading rule. The page runs on the UI thread. The update is a long task
// of the page's own (app/LongTasks.h), bound to the session of the hand the
// host has connected (handSession): it reads the reply atomics on the task's
// thread and posts each signal to the page's thread, where it leaves unless
// the update was stopped or lost its hand by then, so nothing of it reaches
// a later connection. Every wait of it ends at once on a stop or that loss,
// and the page's end stops and waits for it before anything it reads goes.
// An update that lost its hand gives the start button back.
class K12_CanFdOta : public QWidget {
    Q_OBJECT

public:
    explicit K12_CanFdOta(QWidget* parent = nullptr);
    ~K12_CanFdOta() override;

    bool connected = false;
    bool& deviceConnected = connected; // the CAN-FD window's name for it
    // The connected hand's session: an update started now ends with it.
    corvane::hmi::HandSession handSession;
    std::atomic<int> otaStatus { -1 };
    std::atomic<int> replyChildId { -1 };
    QString softwareVersion;
    QString& firmwareVersion = softwareVersion; // the CAN-FD window's name for it
    QString hardwareVersion;
    QString serialNumber;

    // Procedure state; the update thread alone uses it while it runs.
    QByteArray image;
    quint16 packetCount = 0;
    quint16 packetIndex = 0;
    std::atomic<int> chunkIndex { 0 };
    QByteArray packet;

    bool isUpdating() const { return m_update.isRunning(); }
    // Tests only: every wait of the procedure is multiplied by this (1 in the tool).
    void setSleepScaleForTest(double scale) { m_sleepScale = scale; }
    double sleepScale() const { return m_sleepScale; }

    QPushButton* startButton() const { return pb_start_update; }
    QTextEdit* logView() const { return textEdit; }

signals:
    void showOtaLog(QString str);
    void selete_pb_status(int id);
    void sendOtaRequet(int childId, QByteArray payload, int len);
    void sendOtaPacket(QByteArray data);
    void resert_signal(int a, int b);
    void resert_signal(int a);
    void obtain_upgrade_return_value();
    void send_recv_semaphore_signal();

public slots:
    void on_pb_query_version_clicked();
    void on_pb_start_update_clicked();
    void on_pb_update_log_clicked();
    void showOtaUpdateLogClicket(QString str);
    void selete_pb_status_clicked(int id);

protected:
    // Dialog seams, asked through the legacy dialog provider; tests override
    // them or answer the provider.
    virtual QString chooseFirmwareFile();
    virtual QString chooseLogFile();
    virtual void showMessage(bool error, const QString& title, const QString& text);

private:
    using Context = corvane::hmi::TaskContext;

    // The update, phase by phase, on the task's thread; each phase is false
    // where the update ends (stopped, unanswered or refused).
    void runUpdate(const Context& context);
    bool requestUpdate(const Context& context);
    bool sendPackets(const Context& context);
    bool sendPacket(const Context& context);
    bool finishTransfer(const Context& context);
    void restartAndReconnect(const Context& context);
    // False once the page asks the update to end.
    bool sleepMs(const Context& context, int ms) const;
    // The signals the update sends most, posted to the page; endWith logs
    // the line that ends the update, gives the start button back and is false.
    void postLog(const Context& context, const QString& line);
    void postStep(const Context& context, int step, const QByteArray& payload, int len);
    void postButtonStatus(const Context& context, int id);
    bool endWith(const Context& context, const QString& line);
    bool answered(int step) const;
    void stopAndJoin();

    QFile firmwareFile;
    QPushButton* pb_query_version = nullptr;
    QPushButton* pb_start_update = nullptr;
    QPushButton* pb_update_log = nullptr;
    QTextEdit* textEdit = nullptr;

    double m_sleepScale = 1.0;
    corvane::hmi::LongTask m_update;
    // Last: it ends first, before anything the update reads.
    corvane::hmi::LongTasks m_tasks { this };
};
