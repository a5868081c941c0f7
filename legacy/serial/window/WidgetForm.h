/*
 * Holds the pointers through which the window reaches its controls, grouped by the area they
 * appear in. They are all null until setupUi has run, which creates the shared layouts and the tab
 * widget first and then calls the private helpers that fill them. The class is a plain holder:
 * Qt's parent tree owns the widgets, and the pointers dangle once the window is destroyed.
 */
#pragma once

// Only pointers are declared here, so forward declarations are enough. A source file that calls
// into a control has to include that control's Qt header itself.
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextBrowser;
class QVBoxLayout;
class QWidget;

// The serial hand window's form: every control under its object name, built
// by setupUi() on the window, texts applied (and re-applied on a language
// change) by retranslateUi() in the "Widget" context.
class WidgetForm {
public:
    // Call it before any member is used; it also applies the texts and connects the slots by name.
    void setupUi(QWidget* Widget);
    // Valid only after setupUi, and can be repeated.
    void retranslateUi(QWidget* Widget);

    QHBoxLayout* horizontalLayout = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    // Empty after setupUi.
    QGridLayout* grid_all_axis = nullptr;
    QTabWidget* tab_function = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;

    // "关节详情"
    QWidget* tab = nullptr;
    QCheckBox* check_cvp_enable = nullptr;
    QLabel* label_95 = nullptr;
    QLineEdit* line_cvp_interval = nullptr;
    QLabel* label_96 = nullptr;
    QFrame* line = nullptr;
    QLabel* label_48 = nullptr;
    // Counts joints from 1 to 10.
    QSpinBox* spin_detail_cur_axis = nullptr;
    QPushButton* btn_detail_switch = nullptr;
    QPushButton* btn_axis_plot = nullptr;
    QLabel* label_85 = nullptr;
    QLineEdit* line_detail_pos_range = nullptr;
    QLabel* label_86 = nullptr;
    QLabel* label_88 = nullptr;
    QLineEdit* line_detail_pos_deg = nullptr;
    QLabel* label_87 = nullptr;
    QLabel* label_89 = nullptr;
    QLineEdit* line_detail_motor_temp = nullptr;
    QLabel* label_90 = nullptr;
    QLabel* label_99 = nullptr;
    QLineEdit* line_vel = nullptr;
    QLabel* label_101 = nullptr;
    QLabel* label_100 = nullptr;
    QLineEdit* line_cur = nullptr;
    QLabel* label_91 = nullptr;
    QLabel* label_97 = nullptr;
    QLineEdit* line_detail_motor_load = nullptr;
    QLabel* label_98 = nullptr;

    // "动作播放"
    QWidget* tab_action_player = nullptr;
    QLabel* label_25 = nullptr;
    QComboBox* combo_action_player_list = nullptr;
    QPushButton* btn_action_player_load = nullptr;
    QPushButton* btn_action_player_play = nullptr;
    QLabel* label_84 = nullptr;
    QSpinBox* spin_action_player_internal_id = nullptr;
    QPushButton* btn_action_player_internal_play = nullptr;
    // Index i belongs to joint i + 1, as in the other arrays of this class that run over joints.
    QLabel* playerLabels[12] = {};
    QLineEdit* playerFields[12] = {};

    // "老化测试复合控制"
    QWidget* tab_2 = nullptr;
    QLabel* actionLabels[4] = {};
    // Widget::startTester walks all four in order and skips an entry reading "None" or naming an
    // unknown action.
    QComboBox* combo_tester_action_list[4] = {};
    QLineEdit* line_tester_interval[4] = {};
    QLabel* msLabels[4] = {};
    QLabel* torqueLabels[10] = {};
    // Also looked up by object name, so neither the names nor their place under tab_2 can change
    // alone.
    QLineEdit* le_moment[10] = {};
    QLabel* torqueUnits[10] = {};
    QLabel* label_23 = nullptr;
    QLineEdit* line_tester_repeat_time = nullptr;
    QCheckBox* check_tester_infinite_repeat = nullptr;
    // Captioned as log recording; its slot switches the CSV log of a run on and off.
    QCheckBox* check_tester_action_check = nullptr;
    // Checked means position control, that is, steps sent without the compound speeds and torques.
    QCheckBox* check_tester_compound = nullptr;
    QCheckBox* auto_tester_action = nullptr;
    // Starts or stops a run, depending on whether one is under way; the window changes its caption
    // to match.
    QPushButton* btn_tester_start = nullptr;
    QLabel* label_5 = nullptr;
    // Has no caption text of its own; it stays blank until the window writes a cycle count.
    QLabel* label_count = nullptr;
    QTextBrowser* text_tester_log = nullptr;
    QPushButton* btn_tester_save_log = nullptr;
    QPushButton* btn_teseter_clear_log = nullptr;

    // "测试": filled by the window.
    QWidget* tab_3 = nullptr;

    // "连接"
    QGroupBox* groupBox = nullptr;
    QLabel* label = nullptr;
    QComboBox* combo_serial_list = nullptr;
    QLabel* label_2 = nullptr;
    // Index 0 is 460800 and index 1 is 2400.
    QComboBox* combo_baudrate_list = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_connect_state = nullptr;
    QPushButton* btn_connect = nullptr;
    QPushButton* btn_disconnect = nullptr;

    // "状态"
    QGroupBox* groupBox_4 = nullptr;
    QLabel* label_43 = nullptr;
    QLabel* label_device_type = nullptr;
    QLabel* label_44 = nullptr;
    QLabel* label_sw_ver = nullptr;
    QLabel* label_45 = nullptr;
    QLabel* label_hw_ver = nullptr;
    QLabel* label_46 = nullptr;
    QLabel* label_enable_state = nullptr;
    QLabel* label_47 = nullptr;
    QLabel* label_error_code = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_device_id = nullptr;

    // "功能"
    QGroupBox* groupBox_2 = nullptr;
    QPushButton* btn_enable = nullptr;
    QPushButton* btn_disable = nullptr;
    QPushButton* btn_update_actions = nullptr;
    QPushButton* btn_save = nullptr;
    QPushButton* btn_open_action_2 = nullptr;
    QPushButton* btn_open_action = nullptr;
    QPushButton* btn_current_pos = nullptr;
    QPushButton* btn_save_current_pos = nullptr;
    QPushButton* btn_pressmaix = nullptr;

private:
    // The form's areas, in the order setupUi builds them (that order is the
    // tab order): the three tabs the form fills, then the right column's boxes.
    void setupJointDetailsTab();
    // Like the other tab helpers it takes no parent, because its page is adopted by tab_function,
    // which must already exist.
    void setupActionPlayerTab();
    void setupAgingTab();
    // The box helpers take the window as parent and append to verticalLayout_2, so their call
    // order is also the order from top to bottom.
    void setupConnectionBox(QWidget* Widget);
    void setupStatusBox(QWidget* Widget);
    void setupFunctionsBox(QWidget* Widget);
};
