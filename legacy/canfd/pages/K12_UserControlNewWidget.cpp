/*
 * Builds a twelve-joint control page in code and turns what the operator does into signals that
 * carry joint positions. Widgets are tied together by object name: buildForm names them,
 * connectSlotsByName attaches the slots, and slider looks them up again. A dragged slider emits
 * send_set_pos_signal for its one joint, while the player and the tester move the sliders silently
 * and emit a single send_all_pos_signal. loadActionFile fills actionTable, from which both the
 * player and startTester take their positions. The tester works through hooks given to m_tester,
 * whose steps come back as send_sync_pos_signal and pass through recv_sync_pos_clicked.
 */
#include "legacy/canfd/pages/K12_UserControlNewWidget.h"

#include "app/SaveFile.h"
#include "legacy/canfd/pages/K12ActionsPath.h"
#include "legacy/canfd/pages/K12_UserPlot.h"
#include "legacy/serial/window/ActionsFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <chrono>

namespace {

// The two lines of a joint's caption, shown as two labels stacked above its slider.
struct JointText {
    const char* first;
    const char* second;
};

// Indexed by joint number minus one, so the order must follow the slider numbering.
const JointText kJointTexts[12] = {
    { " 1#拇指", "   自旋" }, { " 2#拇指", "   侧摆" }, { " 3#拇指", "   弯曲" }, { " 4#食指", "   侧摆" },
    { " 5#食指", "   侧摆" }, { " 6#中指", "   弯曲" }, { "7#无名", "指侧摆" }, { "8#无名", "指弯曲" },
    { " 9#小指", "  侧摆" }, { "10#小指", "    弯曲" }, { " 11#食指", "   侧摆" }, { " 12#食指", "   侧摆" },
};

} // namespace

// Labels are found by name anywhere below the page. A position without a matching label is
// skipped, and a list shorter than the labels leaves the remaining ones as they were: five
// positions update labels 1 to 5 only.
void showJointPositions(QObject* page, const QList<int>& positions)
{
    if (!page)
        return;
    for (int k = 1; k <= positions.size(); ++k)
        if (auto* label = page->findChild<QLabel*>(QStringLiteral("label_pos_%1").arg(k)))
            label->setText(QString::number(positions[k - 1]));
}

K12_UserControlNewWidget::K12_UserControlNewWidget(QWidget* parent)
    : QWidget(parent)
{
    // Qt can carry an argument through a queued connection only if its type is known to the
    // meta-type system, and both of these types are signal arguments of this page.
    qRegisterMetaType<std::vector<uint16_t>>("std::vector<uint16_t>");
    qRegisterMetaType<QList<uint16_t>>("QList<uint16_t>");
    buildForm();
    // Must follow buildForm, since it matches slots named on_<object>_<signal> against the
    // children that exist at this moment. "btn_tester_start" is bound to
    // on_btn_tester_start_clicked this way, so renaming either side alone drops the connection
    // without a compile error.
    QMetaObject::connectSlotsByName(this);

    // valueChanged also fires when code calls setValue, not just when the operator drags, which is
    // why setSliderSilently blocks it. The lambda copies k, so each connection keeps its own joint
    // number.
    for (int k = 1; k <= 12; ++k)
        connect(slider(k), &QSlider::valueChanged, this, [this, k](int value) { emit send_set_pos_signal(k, value); });
    connect(this, &K12_UserControlNewWidget::send_tester_log_signal, this, &K12_UserControlNewWidget::recv_tester_log_clicked);
    connect(this, &K12_UserControlNewWidget::show_tester_count, this,
        &K12_UserControlNewWidget::recv_show_tester_count_clicked);
    // The page listens to its own signal here: each tester step first moves the sliders in the
    // slot and then leaves as send_all_pos_signal.
    connect(this, &K12_UserControlNewWidget::send_sync_pos_signal, this, &K12_UserControlNewWidget::recv_sync_pos_clicked);

    // Needs the tabs from buildForm: page 0 was added there without a layout, and this layout
    // takes the plot in and becomes its parent.
    plot = new K12_UserPlot(this);
    auto* plotLayout = new QVBoxLayout(tab_function->widget(0));
    plotLayout->addWidget(plot);
}

K12_UserControlNewWidget::~K12_UserControlNewWidget()
{
    // The run reads this page's members: it is told to end at once and has
    // ended before they go; what it still posted is dropped.
    m_tester.shutdown();
}

// Searches the child tree by name on each call and returns null for a joint outside 1 to 12, so
// callers check the number first.
QSlider* K12_UserControlNewWidget::slider(int joint) const
{
    return findChild<QSlider*>(QStringLiteral("slider_pos_%1").arg(joint));
}

// Creates the widgets and layouts and gives the working ones the object names that the rest of the
// class relies on. The name patterns "slider_pos_%1" and "label_pos_%1" are looked up elsewhere in
// this file and must change together with those lookups.
void K12_UserControlNewWidget::buildForm()
{
    setObjectName(QStringLiteral("K12_UserControlNewWidget"));
    resize(1044, 785);
    setWindowTitle(tr("Form"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

    openGLWidget = new QOpenGLWidget(this);
    openGLWidget->setObjectName(QStringLiteral("openGLWidget"));
    openGLWidget->setAttribute(Qt::WA_AlwaysStackOnTop);
    auto* pictureLayout = new QVBoxLayout(openGLWidget);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(openGLWidget);
    m_picture->setObjectName(QStringLiteral("handPicture"));
    const QPixmap hand(QStringLiteral(":/image/hand.png"));
    const QSize size = hand.size();
    // Scales to two fifths, rounded so that both sides come out even: a width of 502 gives 2 *
    // qRound(100.4) = 200. KeepAspectRatio then fits the picture inside this box, so one side may
    // end slightly smaller.
    const QSize target(2 * qRound(size.width() / 5.0), 2 * qRound(size.height() / 5.0));
    m_picture->setPixmap(hand.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_picture->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_picture->setScaledContents(false);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setAttribute(Qt::WA_TranslucentBackground);
    m_picture->setStyleSheet(QStringLiteral("background: transparent;"));
    pictureLayout->addWidget(m_picture);

    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto* gridLayout = new QGridLayout(widget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    for (int k = 1; k <= 12; ++k) {
        auto* block = new QVBoxLayout;
        auto* row = new QHBoxLayout;
        row->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* column = new QVBoxLayout;
        auto* first = new QLabel(tr(kJointTexts[k - 1].first), widget);
        auto* second = new QLabel(tr(kJointTexts[k - 1].second), widget);
        auto* s = new QSlider(Qt::Vertical, widget);
        s->setObjectName(QStringLiteral("slider_pos_%1").arg(k));
        s->setMinimum(0);
        // Joints 11 and 12 have a shorter travel than the others. QSlider clamps a value to its
        // range, so 3000 set on joint 11 is shown as 2000.
        s->setMaximum(k <= 10 ? 4096 : 2000);
        s->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        auto* pos = new QLabel(QStringLiteral("0"), widget);
        pos->setObjectName(QStringLiteral("label_pos_%1").arg(k));
        pos->setMinimumSize(40, 20);
        pos->setAlignment(Qt::AlignCenter);
        column->addWidget(first);
        column->addWidget(second);
        column->addWidget(s, 0, Qt::AlignHCenter);
        column->addWidget(pos);
        row->addLayout(column);
        row->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        block->addLayout(row);
        auto* details = new QPushButton(tr("详情"), widget);
        details->setObjectName(QStringLiteral("pb_details_%1").arg(k));
        block->addWidget(details);
        // Two rows of six: joint 6 lands in row 0, column 5, and joint 7 in row 1, column 0.
        gridLayout->addLayout(block, (k - 1) / 6, (k - 1) % 6);
    }
    for (int r = 0; r < 2; ++r)
        gridLayout->setRowStretch(r, 1);
    for (int c = 0; c < 6; ++c)
        gridLayout->setColumnStretch(c, 1);
    horizontalLayout->addWidget(openGLWidget, 4);
    horizontalLayout->addWidget(widget, 3);
    verticalLayout->addLayout(horizontalLayout);

    tab_function = new QTabWidget(this);
    tab_function->setObjectName(QStringLiteral("tab_function"));
    tab_function->setMinimumHeight(250);
    tab_function->setMaximumHeight(300);
    QFont font = tab_function->font();
    font.setPointSize(12);
    tab_function->setFont(font);
    tab_function->setTabPosition(QTabWidget::North);
    tab_function->setTabBarAutoHide(true);
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    // The position of this tab matters: the constructor asks for widget(0) to place the plot, so
    // another tab must not be put before it.
    tab_function->addTab(tab, tr("关节曲线"));
    tab_function->addTab(buildPlayerTab(), tr("动作播放"));
    tab_function->addTab(buildTesterTab(), tr("动作循环播放"));
    tab_function->setCurrentIndex(0);
    verticalLayout->addWidget(tab_function);
}

// Lays the tab out with fixed coordinates instead of a layout. The returned widget has no parent
// until addTab takes it over, and tab_action_player keeps a pointer to it because the axis fields
// are later searched below this tab.
QWidget* K12_UserControlNewWidget::buildPlayerTab()
{
    tab_action_player = new QWidget;
    QWidget* t = tab_action_player;
    t->setObjectName(QStringLiteral("tab_action_player"));
    QFont f = t->font();
    f.setPointSize(10);
    t->setFont(f);
    // The two helpers parent each widget to the tab at once, so the tab deletes them. They return
    // the widget so that a caller can adjust it further, as the wider file buttons do.
    auto label = [t](const char* name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, t);
        l->setObjectName(QString::fromLatin1(name));
        l->move(x, y);
        return l;
    };
    auto button = [t](const char* name, const QString& text, int x, int y) {
        auto* b = new QPushButton(text, t);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, 90, 30);
        return b;
    };
    label("label_25", tr("配置动作选取："), 10, 15);
    combo_action_player_list = new QComboBox(t);
    combo_action_player_list->setObjectName(QStringLiteral("combo_action_player_list"));
    QFont big = combo_action_player_list->font();
    big.setPointSize(14);
    combo_action_player_list->setFont(big);
    combo_action_player_list->setGeometry(120, 10, 200, 30);
    button("btn_action_player_load", tr("加载"), 330, 10);
    const char* captions[12] = { "label_6", "label_7", "label_8", "label_9", "label_14", "label_32", "label_33",
        "label_34", "label_35", "label_36", "label_37", "label_38" };
    for (int k = 1; k <= 12; ++k) {
        // Six fields to a row, 120 pixels apart, with rows 40 pixels apart: field 8 gets x = 10 +
        // 1 * 120 = 130 and y = 55 + 1 * 40 = 95.
        const int x = 10 + ((k - 1) % 6) * 120;
        const int y = 55 + ((k - 1) / 6) * 40;
        label(captions[k - 1], QStringLiteral("#%1").arg(k), x, y + 5);
        auto* e = new QLineEdit(QStringLiteral("0"), t);
        e->setObjectName(QStringLiteral("line_action_player_axis_%1").arg(k));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setGeometry(x + 35, y, 70, 28);
    }
    button("btn_action_player_play", tr("播放"), 10, 140);
    button("btn_action_player_zero", tr("回零"), 110, 140);
    button("pb_read_action_file", tr("读取动作文件"), 210, 140)->setFixedWidth(120);
    button("pb_save_action_file", tr("保存当前动作"), 340, 140)->setFixedWidth(120);
    label("label_84", tr("内置动作选取："), 480, 145);
    button("btn_action_player_internal_play", tr("播放"), 590, 180);
    auto* spin = new QSpinBox(t);
    spin->setObjectName(QStringLiteral("spin_action_player_internal_id"));
    spin->setMinimum(1);
    spin->setValue(1);
    spin->setGeometry(590, 140, 90, 30);
    button("btn_action_player_internal_play_2", tr("读取"), 690, 140);
    button("btn_action_player_internal_play_3", tr("写入"), 690, 180);
    return t;
}

// Builds four rows of action list and pause, with the repeat settings, buttons and log to their
// right. The list and pause pointers are kept in arrays in row order, and startTester depends on
// that order. Like the player tab, the result is owned by the tab widget once it is added.
QWidget* K12_UserControlNewWidget::buildTesterTab()
{
    auto* t = new QWidget;
    t->setObjectName(QStringLiteral("tab_2"));
    const char* captionNames[4] = { "label_20", "label_21", "label_26", "label_27" };
    const char* unitNames[4] = { "label_24", "label_42", "label_43", "label_44" };
    for (int i = 0; i < 4; ++i) {
        // Rows are 38 pixels apart, so the fourth one starts at 10 + 3 * 38 = 124.
        const int y = 10 + i * 38;
        auto* caption = new QLabel(tr("动作%1：").arg(i + 1), t);
        caption->setObjectName(QString::fromLatin1(captionNames[i]));
        caption->move(10, y + 5);
        combo_tester_action_list[i] = new QComboBox(t);
        combo_tester_action_list[i]->setObjectName(QStringLiteral("combo_tester_action_list_%1").arg(i + 1));
        combo_tester_action_list[i]->setGeometry(70, y, 160, 30);
        line_tester_interval[i] = new QLineEdit(QStringLiteral("1000"), t);
        line_tester_interval[i]->setObjectName(QStringLiteral("line_tester_interval_%1").arg(i + 1));
        line_tester_interval[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line_tester_interval[i]->setGeometry(240, y, 70, 30);
        auto* unit = new QLabel(tr("毫秒"), t);
        unit->setObjectName(QString::fromLatin1(unitNames[i]));
        unit->move(315, y + 5);
    }
    auto* label_23 = new QLabel(tr("重复次数："), t);
    label_23->setObjectName(QStringLiteral("label_23"));
    label_23->move(360, 15);
    line_tester_repeat_time = new QLineEdit(QStringLiteral("10"), t);
    line_tester_repeat_time->setObjectName(QStringLiteral("line_tester_repeat_time"));
    line_tester_repeat_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line_tester_repeat_time->setGeometry(450, 10, 70, 30);
    auto* label_28 = new QLabel(tr("次"), t);
    label_28->setObjectName(QStringLiteral("label_28"));
    label_28->move(525, 15);
    check_tester_infinite_repeat = new QCheckBox(tr("无限循环"), t);
    check_tester_infinite_repeat->setObjectName(QStringLiteral("check_tester_infinite_repeat"));
    check_tester_infinite_repeat->setLayoutDirection(Qt::RightToLeft);
    QFont f = check_tester_infinite_repeat->font();
    f.setPointSize(12);
    check_tester_infinite_repeat->setFont(f);
    check_tester_infinite_repeat->setGeometry(360, 50, 160, 30);
    auto* label_45 = new QLabel(tr("当前循环次数："), t);
    label_45->setObjectName(QStringLiteral("label_45"));
    label_45->move(360, 95);
    label_while_count = new QLabel(QStringLiteral("0"), t);
    label_while_count->setObjectName(QStringLiteral("label_while_count"));
    label_while_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_while_count->setGeometry(470, 90, 50, 30);
    auto* label_while_count_2 = new QLabel(tr("次"), t);
    label_while_count_2->setObjectName(QStringLiteral("label_while_count_2"));
    label_while_count_2->move(525, 95);
    btn_tester_start = new QPushButton(tr("开始"), t);
    btn_tester_start->setObjectName(QStringLiteral("btn_tester_start"));
    btn_tester_start->setGeometry(360, 130, 80, 30);
    auto* clear = new QPushButton(tr("清除日志"), t);
    clear->setObjectName(QStringLiteral("btn_teseter_clear_log"));
    clear->setGeometry(450, 130, 80, 30);
    auto* save = new QPushButton(tr("保存日志"), t);
    save->setObjectName(QStringLiteral("btn_tester_save_log"));
    save->setGeometry(540, 130, 80, 30);
    text_tester_log = new QTextBrowser(t);
    text_tester_log->setObjectName(QStringLiteral("text_tester_log"));
    text_tester_log->setReadOnly(true);
    text_tester_log->setGeometry(630, 10, 380, 190);
    return t;
}

void K12_UserControlNewWidget::setSliderSilently(int joint, uint16_t value)
{
    // Keeps slider from returning null below, as no slider exists for other numbers.
    if (joint < 1 || joint > 12)
        return;
    QSlider* s = slider(joint);
    // With valueChanged blocked, the constructor's connection cannot send a single-joint request.
    // The earlier blocking state is put back instead of a plain false, so a block set by a caller
    // stays in force.
    const bool blocked = s->blockSignals(true);
    s->setValue(int(value));
    s->blockSignals(blocked);
}

void K12_UserControlNewWidget::recv_sync_pos_clicked(std::vector<uint16_t> pos)
{
    // Anything past twelve positions is dropped, and a shorter list stays short: 14 values become
    // 12, while 5 values move sliders 1 to 5 and are passed on as 5.
    std::vector<uint16_t> twelve(pos.begin(), pos.begin() + std::min<size_t>(pos.size(), 12));
    for (size_t i = 0; i < twelve.size(); ++i)
        setSliderSilently(int(i) + 1, twelve[i]);
    emit send_all_pos_signal(twelve);
}

// Both boxes are modal, so the caller goes on only after the operator has closed them.
void K12_UserControlNewWidget::showBox(bool warning, const QString& title, const QString& text)
{
    if (warning)
        QMessageBox::warning(this, title, text, QMessageBox::Ok);
    else
        QMessageBox::information(this, title, text, QMessageBox::Ok);
}

// Returns an empty string when the operator cancels, which the caller takes as a wish not to save.
QString K12_UserControlNewWidget::chooseLogFile()
{
    return QFileDialog::getSaveFileName(this, tr("保存文件"), QString(), tr("文本文件 (*.txt)"));
}

// ---- action player -------------------------------------------------------

bool K12_UserControlNewWidget::loadActionFile()
{
    // Every status but Ok returns before anything is cleared, so after a failed read the previous
    // actions and lists remain usable. Once the read succeeds the old content is replaced, even if
    // the new file turns out to hold no usable action; the result is then false with an empty
    // table.
    const QString path = k12pages::actionsPath();
    const ActionsFile::ReadResult r = ActionsFile::read(path, 12);
    switch (r.status) {
    case ActionsFile::ReadResult::Missing:
        showBox(true, QStringLiteral("错误"), QStringLiteral("配置文件不存在: ") + path);
        return false;
    case ActionsFile::ReadResult::Unreadable:
        showBox(true, QStringLiteral("错误"), QStringLiteral("无法打开配置文件"));
        return false;
    // A parse error goes to the log without a box of its own; the operator learns of it from the
    // general message that the read button shows after a false result.
    case ActionsFile::ReadResult::ParseError:
        qWarning().noquote() << "JSON parse error:" << r.parseError;
        return false;
    case ActionsFile::ReadResult::NotArray:
        showBox(true, QStringLiteral("格式错误"), QStringLiteral("根元素必须是数组"));
        return false;
    case ActionsFile::ReadResult::Ok:
        break;
    }
    actionTable.clear();
    combo_action_player_list->clear();
    // "None" is the first entry of a freshly emptied list and so becomes the current one. A step
    // therefore takes no part in a run until the operator picks an action for it.
    for (QComboBox* c : combo_tester_action_list) {
        c->clear();
        c->addItem(QStringLiteral("None"));
    }
    // Skipped elements do not stop the load. Only a missing field opens a box, since there the
    // action's name is known and can be shown.
    for (const ActionsFile::SkippedElement& s : r.skipped) {
        if (s.reason == ActionsFile::SkippedElement::NotObject)
            qWarning().noquote() << QStringLiteral("跳过非对象元素");
        else if (s.reason == ActionsFile::SkippedElement::NoName)
            qWarning().noquote() << QStringLiteral("动作配置缺少name字段，已跳过");
        else
            showBox(true, QStringLiteral("字段缺失"), QStringLiteral("动作'%1'缺少字段: %2").arg(s.name, s.missingKey));
    }
    // Assignment by name means that the last of several actions with the same name wins.
    for (const auto& [name, positions] : r.actions)
        actionTable[name] = positions;
    if (actionTable.empty())
        return false;
    // Walking the map and not r.actions lists the names in sorted order and each name once,
    // whatever the order in the file.
    for (const auto& entry : actionTable) {
        combo_action_player_list->addItem(entry.first);
        for (QComboBox* c : combo_tester_action_list)
            c->addItem(entry.first);
    }
    return true;
}

void K12_UserControlNewWidget::on_pb_read_action_file_clicked()
{
    if (!loadActionFile())
        showBox(true, QStringLiteral("警告"), QStringLiteral("配置文件读取失败"));
}

void K12_UserControlNewWidget::on_btn_action_player_load_clicked()
{
    const auto it = actionTable.find(combo_action_player_list->currentText());
    if (it == actionTable.end())
        return;
    // The index into the stored positions is not checked, so each entry of actionTable must hold
    // at least twelve values.
    for (int k = 1; k <= 12; ++k)
        if (auto* e = tab_action_player->findChild<QLineEdit*>(QStringLiteral("line_action_player_axis_%1").arg(k)))
            e->setText(QString::number(it->second[size_t(k - 1)]));
}

// Reads the twelve axis fields and keeps the low 16 bits of each number, so 70000 becomes 4464
// either way. The modes differ for negative text: with keepSigned, used for saving, the bits of
// the negative number are kept, while without it, used for playing, the text is refused and gives
// 0. Empty or non-numeric text gives 0 in both, so the result has twelve values in every case.
std::vector<uint16_t> K12_UserControlNewWidget::playerFields(bool keepSigned) const
{
    std::vector<uint16_t> values;
    for (int k = 1; k <= 12; ++k) {
        auto* e = tab_action_player->findChild<QLineEdit*>(QStringLiteral("line_action_player_axis_%1").arg(k));
        const QString text = e ? e->text() : QString();
        if (keepSigned) {
            values.push_back(uint16_t(text.toLongLong() & 0xFFFF)); // -1 gives 65535
        } else {
            bool ok = false;
            const qulonglong v = text.toULongLong(&ok, 10);
            values.push_back(ok ? uint16_t(v & 0xFFFF) : 0);
        }
    }
    return values;
}

void K12_UserControlNewWidget::on_btn_action_player_play_clicked()
{
    if (!deviceOnline.load()) {
        showBox(true, QStringLiteral("执行失败"), QStringLiteral("设备不在线"));
        return;
    }
    const std::vector<uint16_t> values = playerFields(false);
    // The sliders follow without signals so that the move leaves as one request for all joints,
    // not as twelve single ones ahead of it.
    for (int k = 1; k <= 12; ++k)
        setSliderSilently(k, values[size_t(k - 1)]);
    emit send_all_pos_signal(values);
}

void K12_UserControlNewWidget::on_btn_action_player_zero_clicked()
{
    if (!deviceOnline.load()) {
        showBox(true, QStringLiteral("执行失败"), QStringLiteral("设备不在线"));
        return;
    }
    // Moves the sliders only; the axis fields keep their numbers, so the same action can be played
    // again after returning to zero.
    for (int k = 1; k <= 12; ++k)
        setSliderSilently(k, 0);
    emit send_all_pos_signal(std::vector<uint16_t>(12, 0));
}

void K12_UserControlNewWidget::on_pb_save_action_file_clicked()
{
    // Takes the values from the edit fields, not from actionTable, so changes typed after loading
    // are included. The name is the one selected in the list, and the actual writing is left to
    // whoever receives the signal.
    const std::vector<uint16_t> values = playerFields(true);
    emit send_save_json_file_signal(combo_action_player_list->currentText(), QList<uint16_t>(values.begin(), values.end()));
}

// ---- action-loop tester ---------------------------------------------------

void K12_UserControlNewWidget::recv_tester_log_clicked(QString s, int)
{
    // Adds the local time in front of each entry; the second argument is not used.
    text_tester_log->append(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(": ") + s);
}

void K12_UserControlNewWidget::recv_show_tester_count_clicked(int count)
{
    label_while_count->setText(QString::number(count));
}

void K12_UserControlNewWidget::on_check_tester_infinite_repeat_stateChanged(int arg1)
{
    // The value is a Qt::CheckState, where 0 means unchecked. It is stored for the next
    // startTester, which copies it into its plan, and also handed directly to m_tester.
    infiniteRepeat.store(arg1);
    m_tester.setEndless(arg1 != 0);
}

void K12_UserControlNewWidget::on_btn_teseter_clear_log_clicked()
{
    text_tester_log->clear();
}

void K12_UserControlNewWidget::on_btn_tester_save_log_clicked()
{
    // The text is taken before the dialog opens, so entries that the tester adds while the
    // operator chooses a name are not in the file.
    const QString text = text_tester_log->toPlainText();
    const QString fileName = chooseLogFile();
    if (fileName.isEmpty())
        return;
    if (!corvane::hmi::saveFileAtomically(fileName, text.toUtf8(), QIODevice::Text)) {
        showBox(true, QStringLiteral("错误"), QStringLiteral("无法保存文件！"));
        return;
    }
    showBox(false, QStringLiteral("成功"), QStringLiteral("文件保存成功！"));
}

void K12_UserControlNewWidget::on_btn_tester_start_clicked()
{
    if (!deviceOnline.load()) {
        showBox(true, QStringLiteral("执行失败"), QStringLiteral("设备未连接"));
        return;
    }
    // One button serves both directions, and m_testerRunning decides which; its caption is
    // switched by startTester and stopTester.
    if (m_testerRunning.load())
        stopTester();
    else
        startTester();
}

// Collects the chosen actions into a plan, attaches the hooks and starts m_tester. Unused lists
// leave no gap in the plan: with actions only in lists 2 and 4 there are two steps, and their
// pauses come from fields 1 and 2. The positions are copied into the plan, so reloading the
// actions file later does not change a run already under way.
void K12_UserControlNewWidget::startTester()
{
    if (m_testerRunning.load())
        return;
    corvane::hmi::ActionCycle::Plan plan;
    for (QComboBox* c : combo_tester_action_list) {
        const QString name = c->currentText();
        // The placeholder is recognised by its text, so an action that is itself named "None"
        // cannot be chosen as a step.
        if (name == QLatin1String("None"))
            continue;
        const auto it = actionTable.find(name);
        if (it == actionTable.end())
            continue;
        plan.steps.push_back(it->second);
    }
    if (plan.steps.empty()) {
        recv_tester_log_clicked(QStringLiteral("没有选择动作"));
        return;
    }
    // The pause after the k-th step is the k-th field's, whichever list the
    // step came from; every step is followed by 200 ms more.
    for (std::size_t k = 0; k < plan.steps.size(); ++k)
        plan.pauses.push_back(line_tester_interval[k]->text().toInt());
    plan.settleMs = 200;
    // toInt gives 0 for text that is not a whole number, and the same holds for the pauses above.
    plan.cycles = line_tester_repeat_time->text().toInt();
    plan.endless = infiniteRepeat.load() != 0;

    corvane::hmi::ActionCycle::Hooks hooks;
    // Reads the atomic at each call, so a change of deviceOnline during the run is seen.
    hooks.deviceOk = [this] { return deviceOnline.load(); };
    hooks.cycleStarted = [this](int cycle) { emit show_tester_count(cycle); };
    // Emits only the sync signal; the connected slot moves the sliders and sends the request, so
    // the step itself touches no widget.
    hooks.step = [this](const std::vector<uint16_t>& positions, std::size_t, int) {
        emit send_sync_pos_signal(positions);
    };
    // Any end other than Completed is logged as a device failure. That entry is written first, and
    // stopTester then adds the total number of cycles and resets the button.
    hooks.ended = [this](corvane::hmi::ActionCycle::End end, int) {
        emit send_tester_log_signal(end == corvane::hmi::ActionCycle::End::Completed
                                        ? QStringLiteral("测试完成")
                                        : QStringLiteral("设备不在线或设备出错,停止测试"));
        stopTester();
    };
    // A stopped run wakes at once; the new one plays on a thread of its own.
    if (!m_tester.start(std::move(plan), std::move(hooks)))
        return;
    // Set only after a successful start, so a refused one leaves the flag and the button caption
    // unchanged.
    m_testerRunning = true;
    btn_tester_start->setText(tr("停止"));
    recv_tester_log_clicked(QStringLiteral("动作开始执行..."));
}

// Reached from the button as well as from the ended hook. The guard makes a second call do
// nothing, so the summary is logged once for each run.
void K12_UserControlNewWidget::stopTester()
{
    if (!m_testerRunning.load())
        return;
    recv_tester_log_clicked(QStringLiteral("测试结束，共循环%1次").arg(m_tester.cyclesBegun()));
    // Cleared before stop() is called, so that a call arriving from the ended hook from then on
    // returns at the guard.
    m_testerRunning = false;
    m_tester.stop();
    btn_tester_start->setText(tr("开始"));
}
