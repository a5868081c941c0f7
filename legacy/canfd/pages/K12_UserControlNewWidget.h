#pragma once

#include "app/ActionCycle.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

class K12_UserPlot;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QOpenGLWidget;
class QPushButton;
class QSlider;
class QTabWidget;
class QTextBrowser;

// Control page of a 12-joint CAN-FD hand: the hand picture beside twelve
// joint sliders with their reported positions, and three tabs: the motor
// plot, the action player and the action-loop tester. It never talks to the
// device: it emits position requests, and its host sends them.
//
// Threading rule. The page runs on the UI thread; its action-loop tester is
// the cyclic action tester (app/ActionCycle.h), whose run reads deviceOnline
// on its own thread and hands every step, count and end to the UI thread,
// where the signals leave.
class K12_UserControlNewWidget : public QWidget {
    Q_OBJECT

public:
    explicit K12_UserControlNewWidget(QWidget* parent = nullptr);
    ~K12_UserControlNewWidget() override;

    std::atomic<bool> deviceOnline { false };
    int plotJoint = 1;
    K12_UserPlot* plot = nullptr;
    // Action name -> twelve positions, in QString order.
    std::map<QString, std::vector<uint16_t>> actionTable;

    // Sets joint 1..12's slider without emitting send_set_pos_signal.
    void setSliderSilently(int joint, uint16_t value);
    // Reads the actions file into actionTable and the five action lists;
    // true when at least one action was stored.
    bool loadActionFile();

    bool testerRunning() const { return m_testerRunning.load(); }
    QSlider* slider(int joint) const;

signals:
    void send_set_pos_signal(int index, int pos);
    void send_all_pos_signal(std::vector<uint16_t> pos);
    void send_save_json_file_signal(QString s, QList<uint16_t> vec);
    void send_tester_log_signal(QString s, int count = 0);
    void show_tester_count(int count);
    void send_sync_pos_signal(std::vector<uint16_t> pos);

public slots:
    void recv_tester_log_clicked(QString s, int count = 0);
    void recv_show_tester_count_clicked(int count);
    void recv_sync_pos_clicked(std::vector<uint16_t> pos);

private slots:
    void on_check_tester_infinite_repeat_stateChanged(int arg1);
    void on_pb_read_action_file_clicked();
    void on_btn_action_player_load_clicked();
    void on_btn_action_player_zero_clicked();
    void on_btn_action_player_play_clicked();
    void on_btn_tester_start_clicked();
    void on_btn_tester_save_log_clicked();
    void on_btn_teseter_clear_log_clicked();
    void on_pb_save_action_file_clicked();

protected:
    // Dialog seams; tests override them.
    virtual void showBox(bool warning, const QString& title, const QString& text);
    virtual QString chooseLogFile();

private:
    void buildForm();
    QWidget* buildPlayerTab();
    QWidget* buildTesterTab();
    void startTester();
    void stopTester();
    std::vector<uint16_t> playerFields(bool keepSigned) const;

    QOpenGLWidget* openGLWidget = nullptr;
    QLabel* m_picture = nullptr;
    QTabWidget* tab_function = nullptr;
    QComboBox* combo_action_player_list = nullptr;
    QComboBox* combo_tester_action_list[4] = {};
    QLineEdit* line_tester_interval[4] = {};
    QLineEdit* line_tester_repeat_time = nullptr;
    QCheckBox* check_tester_infinite_repeat = nullptr;
    QLabel* label_while_count = nullptr;
    QPushButton* btn_tester_start = nullptr;
    QTextBrowser* text_tester_log = nullptr;
    QWidget* tab_action_player = nullptr;

    std::atomic<bool> m_testerRunning { false };
    std::atomic<int> infiniteRepeat { 0 };
    // Last: its run reads the members above until it has ended.
    corvane::hmi::ActionCycle m_tester { this };
};

// Fills "label_pos_1", "label_pos_2", ... below `page` with the positions, in order.
void showJointPositions(QObject* page, const QList<int>& positions);
