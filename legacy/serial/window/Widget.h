#pragma once

#include "app/ActionCycle.h"
#include "legacy/serial/window/TestActionArguments.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Axis;
class AxisPlot;
class ComPortSerial;
class PressureDisplayWidget;
class QTimer;
class TripCycle;
class WidgetForm;
namespace corvane::hmi {
class ErrorData;
class FileLog;
class RunLog;
}
namespace varko {
class VarkoHandController;
}

// The older main window for a ten-joint hand on a serial port: ten joint
// tiles, joint details, an action player, an aging tester with compound
// control, and the connection, status and function groups. It reaches the
// hand only through the serial hand controller over its serial transport,
// polling it four times a second. No window of the tool opens it.
//
// Threading rule. The window runs on the UI thread. Its aging tester and its
// step loop (the action cycle page's runs) are each a cyclic action tester
// (app/ActionCycle.h): the run reads the connection state and the recorded
// fault on its own thread and hands every step, count and end to the UI
// thread, where the signals leave.
class Widget : public QWidget {
    Q_OBJECT

public:
    // The joints of a hand this window drives.
    static constexpr int kJoints = 10;

    explicit Widget(QWidget* parent = nullptr);
    ~Widget() override;

    bool loadActions();

    // What the window holds, for its tests and the screenshot tool.
    varko::VarkoHandController& handController() { return *controller; }
    ComPortSerial& serialPort() { return *port; }
    corvane::hmi::ErrorData* faultList() const { return errorDialog; }
    PressureDisplayWidget* pressureWindow() const { return pressureView; }
    AxisPlot* curveWindow() const { return axisPlot; }
    TripCycle* actionCyclePage() const { return tripCycle; }
    corvane::hmi::FileLog* csvLog() const;
    Axis* tile(int joint) const;
    const std::map<QString, std::vector<uint16_t>>& storedActions() const { return actions; }
    bool isConnected() const { return connected.load(); }
    bool isTesterRunning() const { return testerRunning; }
    bool isStepLoopRunning() const { return stepLoop.taskAlive(); }
    // Aging tester threads that have not returned yet (a new run waits for
    // the one before it to end).
    int testerLoopsAlive() const { return tester.taskAlive() ? 1 : 0; }
    QString csvBaseName() const { return lastCsvBaseName; }

    // The fault text of a hand's error code; empty for 0.
    static QString faultText(uint16_t code);
    // The torque value a field's text stands for.
    static uint16_t torqueFromText(const QString& text);
    // Position 0..4096 of `joint` (1..10) in degrees; 0 outside 1..10.
    static double positionToDegrees(int joint, uint16_t position);

    // "实时数据刷新": Qt 6.4's check box has no checkStateChanged signal, so
    // the form connects stateChanged to this by hand.
    void on_check_cvp_enable_checkStateChanged(Qt::CheckState arg1);

signals:
    // One step to send, its positions with it.
    void send_all_pos_signal(QList<quint16> positions);
    void send_log_interface(QString s);
    void send_tester_count(int n);

public slots:
    void on_btn_connect_clicked();
    void on_btn_disconnect_clicked();
    void on_btn_enable_clicked();
    void on_btn_disable_clicked();
    void on_btn_save_clicked();
    void on_btn_current_pos_clicked();
    void on_btn_detail_switch_clicked();
    void on_btn_axis_plot_clicked();
    void on_btn_open_action_2_clicked();
    void on_btn_pressmaix_clicked();

    void on_btn_update_actions_clicked();
    void on_btn_open_action_clicked();
    void on_btn_action_player_load_clicked();
    void on_btn_action_player_play_clicked();
    void on_btn_action_player_internal_play_clicked();
    void on_btn_save_current_pos_clicked();

    void on_btn_tester_start_clicked();
    void on_btn_tester_save_log_clicked();
    void on_btn_teseter_clear_log_clicked();
    void on_check_tester_infinite_repeat_stateChanged(int state);
    void on_check_tester_compound_stateChanged(int arg1);
    void on_check_tester_action_check_stateChanged(int arg1);
    void on_auto_tester_action_stateChanged(int arg1);

    void ShowAxisSlot(int index);
    void SetPosiionSlot(int index, uint16_t pos);
    void UpdateSlot();
    void interface_data_update();
    void recv_plot_close_event();
    void send_all_pos_slot(QList<quint16> positions);
    void recv_log_clicked(QString s);
    void recv_tester_count(int n);
    void recvTesterDataClicked(TestActionArguments data);
    void recvTesterStopClicked();

    void LogSlot();
    void onDialogFinished(int result);

public:
    void refreshJointDetail();
    void pushTactileData();

private:
    void startTester();
    void stopTester();
    void prepareCompoundValues();
    void refreshPortList();

    WidgetForm* ui = nullptr;
    QTimer* refreshTimer = nullptr;
    std::atomic<bool> connected {false};
    bool testerRunning = false;
    bool csvLogging = false;
    std::atomic<bool> infiniteRepeat {false};
    std::atomic<bool> positionControl {false};
    uint32_t repeatTarget = 0;
    int currentJoint = 1;
    QList<int> intervals;
    std::vector<uint16_t> targetPositions;
    std::vector<std::vector<uint16_t>> testerSteps;
    std::map<int, Axis*> tiles;
    std::shared_ptr<ComPortSerial> port;
    std::shared_ptr<varko::VarkoHandController> controller;
    std::map<QString, std::vector<uint16_t>> actions;
    corvane::hmi::ErrorData* errorDialog = nullptr;
    PressureDisplayWidget* pressureView = nullptr;
    std::atomic<uint16_t> recordedError {0};
    std::atomic<int> latestError {0};
    std::atomic<int> initialSyncCount {0};
    std::vector<uint16_t> speeds;
    std::vector<uint16_t> torques;
    std::vector<int> compoundValues;
    std::unique_ptr<corvane::hmi::RunLog> csvRunLog;
    QString lastCsvBaseName;
    std::atomic<int> loggingActive {0};
    AxisPlot* axisPlot = nullptr;
    TripCycle* tripCycle = nullptr;

    // Last: their runs read the members above until they have ended. Each
    // waits for its previous run to end before a new one starts.
    corvane::hmi::ActionCycle tester {this};
    corvane::hmi::ActionCycle stepLoop {this};
};
