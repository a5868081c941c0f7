#pragma once

#include "legacy/canfd/driver/CanFdFrame.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <vector>

class CanFdControlManager;
class K12_CanFdOta;
class K12_UserControlNewWidget;
class K12_UserSeleteWidget;
class PressureDisplayWidget;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// Main page of a 12-joint hand on a CAN-FD adapter: connects the adapter,
// shows the device's identity, polls the hand every 400 ms while connected,
// turns the four pages' wishes into requests of the multi-joint command set
// and spreads the replies over the pages.
class K12_UserMainWidget : public QWidget {
    Q_OBJECT

public:
    explicit K12_UserMainWidget(QWidget* parent = nullptr);
    ~K12_UserMainWidget() override;

    CanFdControlManager* manager = nullptr;
    K12_UserControlNewWidget* controlPage = nullptr;
    K12_UserSeleteWidget* paramPage = nullptr;
    PressureDisplayWidget* pressurePage = nullptr;
    K12_CanFdOta* otaPage = nullptr;
    QList<QPushButton*> navButtons;
    bool connected = false;
    std::atomic<int> selectedJoint { 0 };
    std::atomic<int> matrixId { 0 };
    QTimer updateTimer;

    QStackedWidget* stack() const { return m_stack; }

    // The pointer forms copy the bytes here, on the sender's side, so no
    // pointer crosses to the driver's thread.
    void send_canfd_data_signal(CanFdFrame cfd, uint8_t* data, int len);
    void send_canfd_data_signal(CanFdFrame cfd, uint8_t* data);
    void send_canfd_data_signal(CanFdFrame cfd);

signals:
    void send_canfd_data_bytes(CanFdFrame cfd, QByteArray data);
    void send_canfd_byte_signal(CanFdFrame cfd, QByteArray data, int len);
    void close_canfd_signal();

public slots:
    void on_btn_connect_clicked();
    void on_btn_disconnect_clicked();
    void on_btn_initial_position_clicked();
    void on_btn_save_current_pos_clicked();
    void on_btn_update_actions_clicked();
    void on_btn_open_action_clicked();
    void button_clicked();
    void user_main_update();
    void recv_switch_clicked(int in);
    void send_set_data_clicked(int joint, int cmd, int value);
    void recv_set_pos_clicked(int index, int pos);
    void recv_all_pos_clicked(std::vector<uint16_t> pos);
    void recv_save_json_file_clicked(QString s, QList<uint16_t> vec);
    void sendOtaUpdateRequetClicked(int id, QByteArray data, int len);
    void sendOtaUpdatePacket(QByteArray data);
    void resert_clicked(int a, int b);
    void resert_clicked(int a);
    void obtain_upgrade_return_value_clicked();
    void send_recv_semaphore_clicket();
    void canfd_reponse_clicked(int ret, int child_id);
    void canfdErrorClicket(int type, int data);
    void manufacturerInformationClicked(QStringList list);
    void deviceInformationAllClicked(QList<int> list);
    void positionControlAllClicked(QList<int> list);
    void currentThresholdAllClicked(QList<int> list);
    void temperatureThresholdAllClicked(QList<int> list);
    void controlModeAllClicked(QList<int> list);
    void torqueControlAllClicked(QList<int> list);
    void speedControlAllClicked(QList<int> list);
    void errorReportingAllClicked(QList<int> list);
    void temperatureReportingAllClicked(QList<int> list);
    void currentReportingAllClicked(QList<int> list);
    void recv_matrix_id(int id);

protected:
    // Dialog and editor seams; tests override them.
    virtual void showBox(bool warning, const QString& title, const QString& text);
    virtual QString askActionName();
    virtual void openInEditor(const QString& path);

private:
    // The constructor's parts, in the order it builds them.
    QGroupBox* buildStatusBox();
    QGroupBox* buildFunctionsBox();
    QVBoxLayout* buildPageColumn();
    void startDriver();
    void connectPages();
    bool openAndStart(); // steps 1 and 2 of a connect, with their boxes
    void read(uint8_t cmd);
    void paramValue(const char* command, const QList<int>& list);
    void storeAction(const QString& name, const QList<int>& positions);
    void showPage(int index, QPushButton* sender);

    QThread m_managerThread;
    QStackedWidget* m_stack = nullptr;
    QComboBox* m_device = nullptr;
    QComboBox* m_index = nullptr;
    QComboBox* m_protocol = nullptr;
    QComboBox* m_abit = nullptr;
    QComboBox* m_dbit = nullptr;
    QPushButton* btn_connect = nullptr;
    QPushButton* btn_disconnect = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_deviceId = nullptr;
    QLabel* m_model = nullptr;
    QLabel* m_serial = nullptr;
    QLabel* m_hardware = nullptr;
    QLabel* m_software = nullptr;
    QLabel* m_voltage = nullptr;
};
