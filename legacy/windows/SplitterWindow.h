#pragma once

#include "app/ActionCycle.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class OverlayNavBar;
class RealPlot;

// The action configuration and cyclic tester page of the sidebar window:
// one joint's parameters beside the hand picture, the named actions of the
// action store in an editable joint grid, and a tester that plays up to four
// actions in turn on a thread of its own. The window never talks to a hand:
// positions leave through sendAllPosSignal, and the host writes the
// connection state and fault word into it.
//
// Threading rule. The window runs on the UI thread; its tester is the cyclic
// action tester (app/ActionCycle.h), whose run reads the connection state and
// fault word on its own thread and hands every step, count and end to the UI
// thread, where the signals leave. A run is bound to the session the host
// wrote into handSession when it connected the hand, so a switch-off or a
// reconnection ends it at once, in a pause too, and no step of it reaches
// the hand connected next.
class SplitterWindow : public QWidget {
    Q_OBJECT

public:
    SplitterWindow(int jointCount, QWidget* parent = nullptr);
    ~SplitterWindow() override;

    void showJointParameters(std::vector<QString> values);
    void appendPlotValues(QList<int> values);
    void refreshActionLists();
    bool isTesterRunning() const { return tester.isRunning(); }

    int selectedJoint = 1;
    int plotJoint = 1;
    std::atomic<bool> deviceConnected{false};
    std::atomic<int> deviceErrorCode{0};
    corvane::hmi::HandSession handSession;

    // The controls, for the host and tests.
    RealPlot* plotWindow = nullptr;
    OverlayNavBar* navBar = nullptr;
    QStackedWidget* pages = nullptr;
    QList<QLabel*> parameterLabels;
    QList<QLineEdit*> jointFields;
    QLineEdit* nameField = nullptr;
    QComboBox* configList = nullptr;
    QList<QComboBox*> stepLists;
    QList<QLineEdit*> intervalFields;
    QLineEdit* repeatField = nullptr;
    QCheckBox* endlessBox = nullptr;
    QLabel* runCounter = nullptr;
    QTextEdit* logView = nullptr;
    QPushButton* startButton = nullptr;

signals:
    void sendLogSignal(QString message);
    void showTesterCount(int data);
    void sendAllPosSignal(std::vector<uint16_t> pos);

public slots:
    void onLoadConfig();
    void onRefreshConfig();
    void onDefaultConfig();
    void onApplyConfig();
    void onExportConfig();
    void onConfigSelectionChanged(int index);
    void onCheckTesterStateChanged(Qt::CheckState state);
    void onStartTester();
    void onresetLog();
    void onTestLog();
    void addLogMessage(QString message);
    void recvShowTesterCountClicked(int data);
    void plotCloseClicked();

private:
    QWidget* buildParameterPanel(QWidget* parent);
    QWidget* buildConfigPage();
    QWidget* buildTesterPage();
    void resetConfigList();
    void setJointField(int index, const QString& text);
    void startTester();

    int jointCount;
    std::map<QString, std::vector<uint16_t>> actionCopy;
    std::mutex actionCopyLock;

    std::atomic<bool> endless{false};
    // Last: its run reads the members above until it has ended.
    corvane::hmi::ActionCycle tester{this};
};
