#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "app/ActionCycle.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTextEdit;

// The action page of the legacy main windows: one slider column per joint,
// the named actions of the action store, and a cyclic tester that plays up
// to four chosen actions in turn on a thread of its own. The panel never
// talks to a hand: the host forwards its position signals and writes the
// connection state, fault code and positions into it.
//
// Threading rule. The panel runs on the UI thread; its tester is the cyclic
// action tester (app/ActionCycle.h), whose run reads the connection state and
// fault code on its own thread and hands every step, count and end to the UI
// thread, where the signals leave. A run is bound to the session the host
// wrote into handSession when it connected the hand, so a switch-off or a
// reconnection ends it at once, in a pause too, and no step of it reaches
// the hand connected next.
class ControlPanelWidget : public QWidget {
    Q_OBJECT

public:
    ControlPanelWidget(int jointCount, QWidget* parent = nullptr);
    ~ControlPanelWidget() override;

    void setInitialPositions(const std::vector<uint16_t>& positions);
    void showActualPositions(const std::vector<uint16_t>& positions);

    bool isTesterRunning() const { return tester.isRunning(); }
    // The pauses (ms) and cycle count the last start planned.
    QList<int> plannedPauses() const { return pauses; }
    int plannedRepeatCount() const { return repeatCount; }

    std::atomic<bool> deviceConnected{false};
    std::atomic<int> deviceErrorCode{0};
    corvane::hmi::HandSession handSession;

    // The controls, for the hosting window and tests.
    QList<QSlider*> jointSliders;
    QList<QLineEdit*> jointValueFields;
    QList<QLabel*> actualPositionLabels;
    QComboBox* actionList = nullptr;
    QList<QComboBox*> stepLists;
    QList<QLineEdit*> pauseFields;
    QLineEdit* repeatField = nullptr;
    QCheckBox* endlessBox = nullptr;
    QLabel* runCountLabel = nullptr;
    QPushButton* startButton = nullptr;
    QTextEdit* logView = nullptr;

signals:
    void sendLogSignal(QString message);
    void showTesterCount(int data);
    void sendPositionSignal(int index, int pos);
    void sendAllPositionSignal(std::vector<uint16_t> pos);

public slots:
    void addLogMessage(QString message);
    void recvShowTesterCountClicked(int data);
    void oncurrentTextCliked(QString text);
    void exportFileBtnClicked();
    void loadFileBtnClicked();
    void initialPositionClicked();
    void autoExecutionClicked();
    void recvActionClicked();
    void onStartTester();
    void onCheckTesterStateChanged(Qt::CheckState state);
    void onresetLog();
    void onTestLog();

private:
    QStringList jointLabels() const;
    QWidget* buildJointArea();
    QWidget* buildSettingsPage();
    void refreshLists();
    void startTester();

    int jointCount;
    std::map<QString, std::vector<uint16_t>> actionCopy;
    std::mutex actionCopyLock;
    std::vector<uint16_t> initialPositions;

    std::atomic<int> endless{0};
    QList<int> pauses;
    int repeatCount = 1;
    void onTesterStopped();

    // Last: its run reads the members above until it has ended.
    corvane::hmi::ActionCycle tester{this};
};
