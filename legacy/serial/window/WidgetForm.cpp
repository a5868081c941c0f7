/*
 * Builds the widget tree of the serial hand window and gives it its texts. setupUi lays out a left
 * column, an axis grid above a tab widget, and a right column of three group boxes, and leaves the
 * content of each area to a helper. The helpers store the controls in the WidgetForm members and
 * leave the captions blank; retranslateUi writes those once all the controls exist. Connecting
 * slots by name comes last, because it searches the finished tree for object names.
 */
#include "legacy/serial/window/WidgetForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// A null parent is meant for the tab pages, which addTab adopts later; until then nothing else
// would delete the widget. The name is read as Latin-1.
template <class T>
T* make(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Takes names put together at run time, such as le_moment_3. A plain string literal picks the
// overload above, since that one needs no conversion to QString.
template <class T>
T* make(QWidget* parent, const QString& name)
{
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

// WidgetForm is not a QObject, so it has no tr of its own. The context is fixed to "Widget": a
// translation filed under another context is not found, and the source text then comes back, read
// as UTF-8.
QString tr(const char* text)
{
    return QCoreApplication::translate("Widget", text);
}

// Only the size is set explicitly, so the family and weight still come from the parent widget or
// the application.
QFont pointFont(int points)
{
    QFont f;
    f.setPointSize(points);
    return f;
}

// The text is the starting value and not a translated caption, so retranslateUi leaves it alone.
// Read-only fields can still be written by code through setText.
QLineEdit* field(QWidget* parent, const char* name, const char* text, bool readOnly)
{
    auto* e = make<QLineEdit>(parent, name);
    e->setText(QString::fromUtf8(text));
    e->setReadOnly(readOnly);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

// Check boxes of this form show their box after the text.
QCheckBox* checkBox(QWidget* parent, const char* name)
{
    auto* c = make<QCheckBox>(parent, name);
    c->setLayoutDirection(Qt::RightToLeft);
    // With two states, stateChanged reports either Unchecked or Checked, never a partial state.
    // The window's slots depend on that: one acts on Checked alone, the others treat whatever is
    // not Unchecked as on.
    c->setTristate(false);
    return c;
}

// Two to a row, in the order given.
void addInPairs(QGridLayout* grid, std::initializer_list<QWidget*> widgets)
{
    // k / 2 is the row and k % 2 the column. A ninth widget has k = 8 and lands in row 4, column
    // 0, with the cell beside it left empty.
    int k = 0;
    for (QWidget* w : widgets) {
        grid->addWidget(w, k / 2, k % 2);
        ++k;
    }
}

// The position in the array counts, not the number in the name: entry 4 is label_14, which
// captions line_action_player_axis_5. The length has to match playerLabels.
const char* const kPlayerLabelNames[12] = {"label_6", "label_7", "label_8", "label_9", "label_14", "label_32",
                                           "label_33", "label_34", "label_35", "label_36", "label_37", "label_38"};
const char* const kActionLabelNames[4] = {"label_20", "label_21", "label_26", "label_27"};
const char* const kMsLabelNames[4] = {"label_49", "label_50", "label_51", "label_52"};
// Also in joint order whatever the numbers say: entry 9, label_78, stands beside le_moment_10.
// kTorqueUnitNames below runs parallel to it, so an entry moved in one has to move in the other.
const char* const kTorqueLabelNames[10] = {"label_24", "label_31", "label_40", "label_42", "label_75",
                                           "label_74", "label_76", "label_80", "label_81", "label_78"};
const char* const kTorqueUnitNames[10] = {"label_29", "label_30", "label_39", "label_41", "label_73",
                                          "label_72", "label_71", "label_77", "label_79", "label_82"};

} // namespace

// Meant to run once per window: a second run would try to install another layout on a widget that
// has one and would overwrite the stored pointers. Widget must not be null.
void WidgetForm::setupUi(QWidget* Widget)
{
    // A name the caller has already given is kept.
    if (Widget->objectName().isEmpty())
        Widget->setObjectName(QStringLiteral("Widget"));
    Widget->resize(1150, 780);
    Widget->setFont(pointFont(10));

    // Passing Widget installs this as the window's own layout. The two columns are created without
    // a parent and are adopted when addLayout puts them in here.
    horizontalLayout = new QHBoxLayout(Widget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Stays empty here; the form only reserves its place above the tabs. Zero spacing makes
    // neighbouring cells touch.
    grid_all_axis = new QGridLayout;
    grid_all_axis->setObjectName(QStringLiteral("grid_all_axis"));
    grid_all_axis->setSpacing(0);
    verticalLayout->addLayout(grid_all_axis);

    // Has to exist before the three tab helpers run, since each ends by adding its page to it.
    tab_function = make<QTabWidget>(Widget, "tab_function");
    tab_function->setTabPosition(QTabWidget::North);
    tab_function->setTabBarAutoHide(true);
    // Height beyond this cap is left to the axis grid above.
    tab_function->setMaximumHeight(250);
    tab_function->setFont(pointFont(11));
    setupJointDetailsTab();
    setupActionPlayerTab();
    setupAgingTab();
    // Tab 3: the action cycle page, put here by the window.
    tab_3 = make<QWidget>(nullptr, "tab_3");
    // The title is blank until retranslateUi looks the page up with indexOf. addTab also reparents
    // the page, which brings its children under Widget, where the connection by name can find
    // them.
    tab_function->addTab(tab_3, QString());
    verticalLayout->addWidget(tab_function);
    horizontalLayout->addLayout(verticalLayout);

    // Created before the box helpers, which append to it and would otherwise dereference a null
    // pointer.
    verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    setupConnectionBox(Widget);
    setupStatusBox(Widget);
    setupFunctionsBox(Widget);
    horizontalLayout->addLayout(verticalLayout_2);

    // Needs every captioned control to exist, so it follows all the helpers.
    retranslateUi(Widget);
    // Index 2 is the aging page: pages count from 0 in the order they were added, so a page
    // inserted before it shifts this number.
    tab_function->setCurrentIndex(2);
    // Links slots named on_<object name>_<signal> to the children found under Widget, for example
    // on_btn_tester_start_clicked to btn_tester_start. A renamed control loses its slot with no
    // compile error. Starting values set above this line call none of these slots, as nothing is
    // connected yet.
    QMetaObject::connectSlotsByName(Widget);
}

// Tab 0: the current joint's readings, with the refresh and joint choice beside them.
void WidgetForm::setupJointDetailsTab()
{
    tab = make<QWidget>(nullptr, "tab");
    auto* grid = new QGridLayout(tab);
    // Each row holds the addresses of three member pointers and the object names to go with them,
    // so that one loop can create the widgets and store them in the members.
    const struct {
        QLabel** label; const char* labelName;
        QLineEdit** edit; const char* editName;
        QLabel** unit; const char* unitName;
    } rows[6] = {
        {&label_85, "label_85", &line_detail_pos_range, "line_detail_pos_range", &label_86, "label_86"},
        {&label_99, "label_99", &line_vel, "line_vel", &label_101, "label_101"},
        {&label_88, "label_88", &line_detail_pos_deg, "line_detail_pos_deg", &label_87, "label_87"},
        {&label_100, "label_100", &line_cur, "line_cur", &label_91, "label_91"},
        {&label_89, "label_89", &line_detail_motor_temp, "line_detail_motor_temp", &label_90, "label_90"},
        {&label_97, "label_97", &line_detail_motor_load, "line_detail_motor_load", &label_98, "label_98"},
    };
    for (int i = 0; i < 6; ++i) {
        *rows[i].label = make<QLabel>(tab, rows[i].labelName);
        *rows[i].edit = field(tab, rows[i].editName, "0", true);
        *rows[i].unit = make<QLabel>(tab, rows[i].unitName);
        // Two readings share a row, three columns each. Entry 3, line_cur, gets row 1 and columns
        // 3 to 5; the six readings fill rows 0 to 2 and columns 0 to 5.
        const int row = i / 2;
        const int col = (i % 2) * 3;
        grid->addWidget(*rows[i].label, row, col);
        grid->addWidget(*rows[i].edit, row, col + 1);
        grid->addWidget(*rows[i].unit, row, col + 2);
    }
    line = make<QFrame>(tab, "line");
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // Column 6 is the first one free after the readings; the line spans all four rows, down
    // through the stretching row 3.
    grid->addWidget(line, 0, 6, 4, 1);

    auto* side = new QGridLayout;
    check_cvp_enable = checkBox(tab, "check_cvp_enable");
    side->addWidget(check_cvp_enable, 0, 0, 1, 3);
    label_95 = make<QLabel>(tab, "label_95");
    // The one field on this page the user can edit. It starts at 10, in the milliseconds its unit
    // label shows.
    line_cvp_interval = field(tab, "line_cvp_interval", "10", false);
    label_96 = make<QLabel>(tab, "label_96");
    side->addWidget(label_95, 1, 0);
    side->addWidget(line_cvp_interval, 1, 1);
    side->addWidget(label_96, 1, 2);
    label_48 = make<QLabel>(tab, "label_48");
    spin_detail_cur_axis = make<QSpinBox>(tab, "spin_detail_cur_axis");
    // Joints are numbered from 1 here, so code indexing an array with this value has to subtract
    // one. The spin box clamps whatever is typed or set to the range.
    spin_detail_cur_axis->setRange(1, 10);
    spin_detail_cur_axis->setValue(1);
    side->addWidget(label_48, 2, 0);
    side->addWidget(spin_detail_cur_axis, 2, 1, 1, 2);
    btn_detail_switch = make<QPushButton>(tab, "btn_detail_switch");
    btn_axis_plot = make<QPushButton>(tab, "btn_axis_plot");
    side->addWidget(btn_detail_switch, 3, 0);
    side->addWidget(btn_axis_plot, 3, 1, 1, 2);
    grid->addLayout(side, 0, 7, 4, 1);
    // Row 3 holds no reading and takes the spare height, which keeps the three rows of readings
    // together at the top.
    grid->setRowStretch(3, 1);
    tab_function->addTab(tab, QString());
}

// Tab 1: the action player, a stored or a built-in action, and the twelve joints it sends.
void WidgetForm::setupActionPlayerTab()
{
    tab_action_player = make<QWidget>(nullptr, "tab_action_player");
    auto* box = new QVBoxLayout(tab_action_player);
    auto* top = new QHBoxLayout;
    label_25 = make<QLabel>(tab_action_player, "label_25");
    combo_action_player_list = make<QComboBox>(tab_action_player, "combo_action_player_list");
    combo_action_player_list->setMinimumWidth(140);
    btn_action_player_load = make<QPushButton>(tab_action_player, "btn_action_player_load");
    btn_action_player_play = make<QPushButton>(tab_action_player, "btn_action_player_play");
    label_84 = make<QLabel>(tab_action_player, "label_84");
    spin_action_player_internal_id = make<QSpinBox>(tab_action_player, "spin_action_player_internal_id");
    // Values outside 1 to 99 cannot be entered or set, so code reading this box needs no range
    // check of its own.
    spin_action_player_internal_id->setRange(1, 99);
    spin_action_player_internal_id->setValue(1);
    btn_action_player_internal_play = make<QPushButton>(tab_action_player, "btn_action_player_internal_play");
    top->addWidget(label_25);
    top->addWidget(combo_action_player_list);
    top->addWidget(btn_action_player_load);
    top->addWidget(btn_action_player_play);
    // Pushes the built-in action controls to the right edge, apart from the stored action controls
    // on the left.
    top->addStretch();
    top->addWidget(label_84);
    top->addWidget(spin_action_player_internal_id);
    top->addWidget(btn_action_player_internal_play);
    box->addLayout(top);
    auto* fields = new QGridLayout;
    // Six joints to a row, each taking a caption column and a field column. i = 7 is
    // line_action_player_axis_8, in row 1 with its caption in column 2 and its field in column 3.
    for (int i = 0; i < 12; ++i) {
        playerLabels[i] = make<QLabel>(tab_action_player, kPlayerLabelNames[i]);
        playerFields[i] = make<QLineEdit>(tab_action_player, QStringLiteral("line_action_player_axis_%1").arg(i + 1));
        playerFields[i]->setText(QStringLiteral("0"));
        playerFields[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(playerLabels[i], i / 6, (i % 6) * 2);
        fields->addWidget(playerFields[i], i / 6, (i % 6) * 2 + 1);
    }
    box->addLayout(fields);
    box->addStretch();
    tab_function->addTab(tab_action_player, QString());
}

// Tab 2: the aging test with compound control, its four actions, ten torques, options and log.
void WidgetForm::setupAgingTab()
{
    tab_2 = make<QWidget>(nullptr, "tab_2");
    auto* outer = new QHBoxLayout(tab_2);
    auto* grid = new QGridLayout;
    // Seven grid rows have to fit under the height cap of tab_function, so the gaps are kept
    // small.
    grid->setVerticalSpacing(2);
    // Each action takes three columns: the caption and a combo two columns wide in row 0, the
    // interval and its unit below the combo in row 1. For i = 2 these are columns 6 to 8.
    for (int i = 0; i < 4; ++i) {
        actionLabels[i] = make<QLabel>(tab_2, kActionLabelNames[i]);
        combo_tester_action_list[i] = make<QComboBox>(tab_2, QStringLiteral("combo_tester_action_list_%1").arg(i + 1));
        line_tester_interval[i] = make<QLineEdit>(tab_2, QStringLiteral("line_tester_interval_%1").arg(i + 1));
        line_tester_interval[i]->setText(QStringLiteral("1000"));
        line_tester_interval[i]->setMaximumWidth(70);
        msLabels[i] = make<QLabel>(tab_2, kMsLabelNames[i]);
        msLabels[i]->setFont(pointFont(9));
        grid->addWidget(actionLabels[i], 0, i * 3);
        grid->addWidget(combo_tester_action_list[i], 0, i * 3 + 1, 1, 2);
        grid->addWidget(line_tester_interval[i], 1, i * 3 + 1);
        grid->addWidget(msLabels[i], 1, i * 3 + 2);
    }
    for (int i = 0; i < 10; ++i) {
        torqueLabels[i] = make<QLabel>(tab_2, kTorqueLabelNames[i]);
        // The object name is part of the contract: Widget::prepareCompoundValues finds these
        // fields under tab_2 by le_moment_1 to le_moment_10, and a field it cannot find counts as
        // torque 0.
        le_moment[i] = make<QLineEdit>(tab_2, QStringLiteral("le_moment_%1").arg(i + 1));
        // The unit is thousandths. Widget::torqueFromText scales them to the device's range, so
        // 300 becomes 300 * 127 / 1000 = 38 in integer arithmetic.
        le_moment[i]->setText(QStringLiteral("300"));
        le_moment[i]->setMaxLength(4);
        le_moment[i]->setMaximumWidth(60);
        torqueUnits[i] = make<QLabel>(tab_2, kTorqueUnitNames[i]);
        torqueUnits[i]->setFont(pointFont(9));
        // Torques start below the two action rows, four to a row. i = 9 gives row 4, column 3, so
        // rows 2 to 4 are taken and the options have to start at row 5.
        const int row = 2 + i / 4;
        const int col = (i % 4) * 3;
        grid->addWidget(torqueLabels[i], row, col);
        grid->addWidget(le_moment[i], row, col + 1);
        grid->addWidget(torqueUnits[i], row, col + 2);
    }
    auto* options = new QHBoxLayout;
    label_23 = make<QLabel>(tab_2, "label_23");
    line_tester_repeat_time = make<QLineEdit>(tab_2, "line_tester_repeat_time");
    line_tester_repeat_time->setText(QStringLiteral("10"));
    // Five characters limit the repeat count to 99999.
    line_tester_repeat_time->setMaxLength(5);
    line_tester_repeat_time->setMaximumWidth(70);
    check_tester_infinite_repeat = checkBox(tab_2, "check_tester_infinite_repeat");
    check_tester_action_check = checkBox(tab_2, "check_tester_action_check");
    check_tester_action_check->setCheckable(true);
    check_tester_compound = checkBox(tab_2, "check_tester_compound");
    check_tester_compound->setCheckable(true);
    auto_tester_action = checkBox(tab_2, "auto_tester_action");
    auto_tester_action->setCheckable(true);
    options->addWidget(label_23);
    options->addWidget(line_tester_repeat_time);
    options->addWidget(check_tester_infinite_repeat);
    options->addWidget(check_tester_action_check);
    options->addWidget(check_tester_compound);
    options->addWidget(auto_tester_action);
    options->addStretch();
    // Spans all twelve columns, four groups of three, so the options do not widen any single
    // column above them.
    grid->addLayout(options, 5, 0, 1, 12);
    auto* run = new QHBoxLayout;
    btn_tester_start = make<QPushButton>(tab_2, "btn_tester_start");
    label_5 = make<QLabel>(tab_2, "label_5");
    label_count = make<QLabel>(tab_2, "label_count");
    run->addWidget(btn_tester_start);
    run->addWidget(label_5);
    run->addWidget(label_count);
    run->addStretch();
    grid->addLayout(run, 6, 0, 1, 12);
    // Stretch 3 here against 2 for the log column divides the width about 3 to 2, as far as the
    // minimum widths allow.
    outer->addLayout(grid, 3);

    auto* logColumn = new QVBoxLayout;
    text_tester_log = make<QTextBrowser>(tab_2, "text_tester_log");
    text_tester_log->setMinimumWidth(160);
    logColumn->addWidget(text_tester_log);
    auto* logButtons = new QHBoxLayout;
    btn_tester_save_log = make<QPushButton>(tab_2, "btn_tester_save_log");
    // The spelling matches the slot on_btn_teseter_clear_log_clicked; changing it in one place
    // only would break the connection by name.
    btn_teseter_clear_log = make<QPushButton>(tab_2, "btn_teseter_clear_log");
    logButtons->addWidget(btn_tester_save_log);
    logButtons->addWidget(btn_teseter_clear_log);
    logColumn->addLayout(logButtons);
    outer->addLayout(logColumn, 2);
    tab_function->addTab(tab_2, QString());
}

// Right column, top: the port, its baud rate and the connect buttons.
void WidgetForm::setupConnectionBox(QWidget* Widget)
{
    groupBox = make<QGroupBox>(Widget, "groupBox");
    // Together with the maximum below, this fixes the height at 200, while the width may still
    // grow.
    groupBox->setMinimumSize(240, 200);
    groupBox->setMaximumHeight(200);
    auto* grid = new QGridLayout(groupBox);
    label = make<QLabel>(groupBox, "label");
    combo_serial_list = make<QComboBox>(groupBox, "combo_serial_list");
    label_2 = make<QLabel>(groupBox, "label_2");
    combo_baudrate_list = make<QComboBox>(groupBox, "combo_baudrate_list");
    // Two blank entries reserve indexes 0 and 1 for retranslateUi, whose setItemText has no effect
    // on an index that does not exist.
    combo_baudrate_list->addItem(QString());
    combo_baudrate_list->addItem(QString());
    label_3 = make<QLabel>(groupBox, "label_3");
    label_connect_state = make<QLabel>(groupBox, "label_connect_state");
    btn_connect = make<QPushButton>(groupBox, "btn_connect");
    btn_disconnect = make<QPushButton>(groupBox, "btn_disconnect");
    // The order makes the pairs: each caption comes directly before its control, so inserting a
    // single widget would shift all the later ones to the other column.
    addInPairs(grid, {label, combo_serial_list, label_2, combo_baudrate_list, label_3, label_connect_state,
                      btn_connect, btn_disconnect});
    verticalLayout_2->addWidget(groupBox, 3);
}

// Right column, middle: what the hand reports of itself.
void WidgetForm::setupStatusBox(QWidget* Widget)
{
    groupBox_4 = make<QGroupBox>(Widget, "groupBox_4");
    groupBox_4->setMinimumWidth(240);
    auto* grid = new QGridLayout(groupBox_4);
    // Works like the table of the joint page, with a caption and a value label per row.
    const struct {
        QLabel** caption; const char* captionName;
        QLabel** value; const char* valueName;
    } rows[6] = {
        {&label_43, "label_43", &label_device_type, "label_device_type"},
        {&label_44, "label_44", &label_sw_ver, "label_sw_ver"},
        {&label_45, "label_45", &label_hw_ver, "label_hw_ver"},
        {&label_46, "label_46", &label_enable_state, "label_enable_state"},
        {&label_47, "label_47", &label_error_code, "label_error_code"},
        {&label_4, "label_4", &label_device_id, "label_device_id"},
    };
    // One entry per grid row. The value labels start blank and retranslateUi does not touch them,
    // so a language change keeps what they show.
    for (int i = 0; i < 6; ++i) {
        *rows[i].caption = make<QLabel>(groupBox_4, rows[i].captionName);
        *rows[i].value = make<QLabel>(groupBox_4, rows[i].valueName);
        (*rows[i].value)->setAlignment(Qt::AlignCenter);
        grid->addWidget(*rows[i].caption, i, 0);
        grid->addWidget(*rows[i].value, i, 1);
    }
    // The connection box cannot grow beyond its fixed height, so this box and the functions box
    // share the remaining height about 4 to 5.
    verticalLayout_2->addWidget(groupBox_4, 4);
}

// Right column, bottom: the hand's functions.
void WidgetForm::setupFunctionsBox(QWidget* Widget)
{
    groupBox_2 = make<QGroupBox>(Widget, "groupBox_2");
    groupBox_2->setMinimumWidth(240);
    auto* grid = new QGridLayout(groupBox_2);
    btn_enable = make<QPushButton>(groupBox_2, "btn_enable");
    btn_disable = make<QPushButton>(groupBox_2, "btn_disable");
    btn_update_actions = make<QPushButton>(groupBox_2, "btn_update_actions");
    btn_save = make<QPushButton>(groupBox_2, "btn_save");
    btn_open_action_2 = make<QPushButton>(groupBox_2, "btn_open_action_2");
    btn_open_action = make<QPushButton>(groupBox_2, "btn_open_action");
    btn_current_pos = make<QPushButton>(groupBox_2, "btn_current_pos");
    btn_save_current_pos = make<QPushButton>(groupBox_2, "btn_save_current_pos");
    btn_pressmaix = make<QPushButton>(groupBox_2, "btn_pressmaix");
    // Nine buttons fill four rows and half of a fifth, where btn_pressmaix stands alone on the
    // left.
    addInPairs(grid, {btn_enable, btn_disable, btn_update_actions, btn_save, btn_open_action_2, btn_open_action,
                      btn_current_pos, btn_save_current_pos, btn_pressmaix});
    verticalLayout_2->addWidget(groupBox_2, 5);
}

// Writes captions, units and titles through the member pointers without null checks, so setupUi
// must have created the controls first. Entered values, readings, the cycle count and the log are
// left as they are.
void WidgetForm::retranslateUi(QWidget* Widget)
{
    Widget->setWindowTitle(tr("Widget"));

    check_cvp_enable->setText(tr("实时数据刷新"));
    label_95->setText(tr("实时数据刷新间隔："));
    label_96->setText(tr("毫秒"));
    label_48->setText(tr("当前关节："));
    btn_detail_switch->setText(tr("切换"));
    btn_axis_plot->setText(tr("实时曲线"));
    label_85->setText(tr("位置量程："));
    // The position range has no unit; its label only keeps the third column in step with the other
    // readings.
    label_86->setText(QString());
    label_88->setText(tr("角度换算："));
    label_87->setText(tr("°"));
    label_89->setText(tr("电机温度："));
    label_90->setText(tr("℃"));
    label_99->setText(tr("实时电流："));
    label_101->setText(tr("0.01A"));
    label_100->setText(tr("实时速度："));
    label_91->setText(tr("m/s"));
    label_97->setText(tr("负载信息："));
    label_98->setText(tr("0.1%"));
    // Looking the page up by pointer keeps titles on the right pages even if the tab order
    // changes.
    tab_function->setTabText(tab_function->indexOf(tab), tr("关节详情"));

    label_25->setText(tr("配置动作选取："));
    btn_action_player_load->setText(tr("加载"));
    btn_action_player_play->setText(tr("播放"));
    label_84->setText(tr("内置动作选取："));
    btn_action_player_internal_play->setText(tr("播放"));
    static const char* const kNumbers[12] = {"#1", "#2", "#3", "#4", "#5", "#6",
                                             "#7", "#8", "#9", "#10", "#11", "#12"};
    for (int i = 0; i < 12; ++i)
        playerLabels[i]->setText(tr(kNumbers[i]));
    tab_function->setTabText(tab_function->indexOf(tab_action_player), tr("动作播放"));

    // The arrays hold source texts, not translations. Each call looks them up again, which is how
    // a language change reaches them.
    static const char* const kActionTexts[4] = {"动作1：", "动作2：", "动作3：", "动作4："};
    for (int i = 0; i < 4; ++i) {
        actionLabels[i]->setText(tr(kActionTexts[i]));
        msLabels[i]->setText(tr("ms"));
    }
    // Entry i captions le_moment_(i + 1), the same order in which the torques are collected for a
    // compound frame.
    static const char* const kTorqueTexts[10] = {"1#力矩：", "2#力矩：", "3#力矩：", "4#力矩：", "5#力矩：",
                                                 "6#力矩：", "7#力矩：", "8#力矩：", "9#力矩：", "10#力矩"};
    for (int i = 0; i < 10; ++i) {
        torqueLabels[i]->setText(tr(kTorqueTexts[i]));
        torqueUnits[i]->setText(tr("1‰"));
    }
    label_23->setText(tr("重复次数："));
    check_tester_infinite_repeat->setText(tr("无限循环"));
    check_tester_action_check->setText(tr("日志记录"));
    // The caption means position control, although the name says compound. When checked, steps go
    // out as plain positions; when unchecked, they go out with speeds and torques.
    check_tester_compound->setText(tr("位置控制"));
    auto_tester_action->setText(tr("一键带载老化"));
    btn_tester_start->setText(tr("开始测试"));
    label_5->setText(tr("当前次数："));
    btn_tester_save_log->setText(tr("保存日志"));
    btn_teseter_clear_log->setText(tr("清除日志"));
    tab_function->setTabText(tab_function->indexOf(tab_2), tr("老化测试复合控制"));
    tab_function->setTabText(tab_function->indexOf(tab_3), tr("测试"));

    groupBox->setTitle(tr("连接"));
    label->setText(tr("端口号："));
    label_2->setText(tr("波特率："));
    // The rate exists only as the item's text, with no item data behind it, so a translation that
    // altered these digits would change what the combo reports.
    combo_baudrate_list->setItemText(0, tr("460800"));
    combo_baudrate_list->setItemText(1, tr("2400"));
    label_3->setText(tr("连接状态："));
    label_connect_state->setText(tr("未连接"));
    btn_connect->setText(tr("连接"));
    btn_disconnect->setText(tr("断开"));

    groupBox_4->setTitle(tr("状态"));
    label_43->setText(tr("设备型号："));
    label_44->setText(tr("软件版本："));
    label_45->setText(tr("硬件版本："));
    label_46->setText(tr("电机状态："));
    label_47->setText(tr("错误信息："));
    label_4->setText(tr("设备 ID  ："));

    groupBox_2->setTitle(tr("功能"));
    btn_enable->setText(tr("使能"));
    btn_disable->setText(tr("失能"));
    btn_update_actions->setText(tr("刷新配置"));
    btn_save->setText(tr("保存"));
    // Captioned as the fault list, while btn_open_action opens the configuration; the similar
    // names do not mean similar functions.
    btn_open_action_2->setText(tr("故障列表"));
    btn_open_action->setText(tr("打开配置"));
    btn_current_pos->setText(tr("初始位置"));
    btn_save_current_pos->setText(tr("保存当前位置"));
    btn_pressmaix->setText(tr("压力传感器"));
}
