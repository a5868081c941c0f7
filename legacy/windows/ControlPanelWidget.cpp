/*
 * Builds the action page and links its controls to the action store, the cyclic tester and the
 * signals that carry positions out to the host. A slider move leaves as a one-joint signal; the
 * initial position, the one-key execution and the tester's steps leave as a whole vector. The text
 * fields next to the sliders are the working values: picking a stored action fills them, and
 * executing or saving reads them back. Stored actions are mirrored in actionCopy, which feeds the
 * drop-down lists and the tester's plan. The builders must run before anything is connected or
 * logged, since they create the widgets that the handlers use.
 */
#include "legacy/windows/ControlPanelWidget.h"
#include "legacy/windows/LegacyLogText.h"

#include "legacy/common/LegacyDialogs.h"
#include "legacy/common/TextFit.h"
#include "legacy/windows/ActionTesterControls.h"
#include "legacy/windows/TesterAction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTextStream>
#include <QTime>
#include <QVBoxLayout>

namespace {

// Selectors starting with # match object names set by the constructor and the two builders, so
// renaming an object there silently drops its styling. On the vertical sliders the blue fill sits
// on add-page, the part below the handle, so the bar grows with the value. The text is read with
// fromLatin1, so it has to stay free of characters outside Latin-1.
const char* const kPanelStyle = R"(
#MainPanel { background-color: #0B0E14; font-family: "Segoe UI", "Microsoft YaHei UI"; }
#topWidget, #settingsPage { background-color: #2b2b2b; }
#CapsuleHeader { background-color: #005a9e; border: 1px solid #2D3748; border-radius: 16px; }
QPushButton { background-color: #005a9e; border: none; border-radius: 6px; color: white; font-weight: bold;
  padding: 10px 20px; min-height: 18px; }
QPushButton:hover { background-color: #007acc; }
QPushButton:pressed { background-color: #004578; }
QPushButton:disabled { background-color: #3a3a3a; color: #6a6a6a; }
QLineEdit, QSpinBox, QTextEdit { background-color: #252525; border: 2px solid #404040; border-radius: 6px;
  padding: 5px; color: #e0e0e0; selection-background-color: #007acc; }
QLineEdit:focus, QSpinBox:focus, QTextEdit:focus { border: 2px solid #007acc; background-color: #2a2a2a; }
QComboBox { background-color: #252525; border: 2px solid #404040; border-radius: 6px; padding: 0 5px;
  color: #e0e0e0; selection-background-color: #007acc; }
QComboBox:focus { border: 2px solid #007acc; background-color: #2a2a2a; }
QComboBox::drop-down { width: 25px; border: none; }
QComboBox::down-arrow { width: 0; height: 0; border-left: 5px solid transparent; border-right: 5px solid transparent;
  border-top: 5px solid #b0b0b0; }
QComboBox QAbstractItemView { background-color: #252525; border: 1px solid #404040;
  selection-background-color: #007acc; }
QSlider::groove:vertical { width: 6px; background: #1A212E; border-radius: 3px; }
QSlider::add-page:vertical { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3B82F6, stop:1 #2563EB);
  border-radius: 3px; }
QSlider::sub-page:vertical { background: #1A212E; border-radius: 3px; }
QSlider::handle:vertical { background: white; width: 16px; height: 16px; border-radius: 8px; margin: 0 -5px; }
QSlider::handle:vertical:hover { background: #60A5FA; }
QLabel { color: #e0e0e0; background-color: transparent; }
QLabel[objectName^="dataLabel"] { background-color: #252525; border: 2px solid #404040; border-radius: 6px;
  padding: 10px; color: white; font-weight: bold; font-size: 12pt; }
QFrame[frameShape="5"] { color: #404040; }
QCheckBox { color: #e0e0e0; spacing: 8px; }
QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid #555555; border-radius: 3px;
  background-color: #252525; }
QCheckBox::indicator:checked { background-color: #007acc; }
)";

// Set on the scroll area itself, not on the panel. The child selector QScrollArea > QWidget >
// QWidget reaches through the viewport to the widget holding the columns, which would otherwise
// keep a background of its own.
const char* const kScrollStyle = R"(
QScrollArea, QScrollArea > QWidget > QWidget { background-color: #2b2b2b; border: none; }
QScrollBar:horizontal { height: 12px; background: #3a3a3a; border-radius: 6px; }
QScrollBar::handle:horizontal { background: #5a5a5a; min-width: 20px; border-radius: 6px; }
QScrollBar::handle:horizontal:hover { background: #6a6a6a; }
QScrollBar::handle:horizontal:pressed { background: #7a7a7a; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; border: none; background: none; }
QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }
)";

// Set directly on the endless check box, where it takes precedence over the panel's QCheckBox
// rules. Unlike those, it also colours the border when the box is checked.
const char* const kEndlessStyle = R"(
QCheckBox { color: #e0e0e0; spacing: 8px; }
QCheckBox::indicator { width: 16px; height: 16px; }
QCheckBox::indicator:unchecked { border: 2px solid #555555; border-radius: 3px; background-color: #252525; }
QCheckBox::indicator:checked { border: 2px solid #007acc; border-radius: 3px; background-color: #007acc; }
)";

using actiontester::styledLabel;

// Keeps the joint captions as tall as the tallest needs at its column's
// width: a caption too long for its column (in English) wraps, and the
// sliders below all captions stay level.
class CaptionHeightFitter : public QObject {
public:
    // The parent is the widget that holds the captions, so the fitter needs no owner of its own
    // and goes away together with them.
    explicit CaptionHeightFitter(QObject* parent)
        : QObject(parent)
    {
    }

    // Adds a caption to the group whose height is levelled. The fitter keeps plain pointers and
    // never removes one, so a watched caption has to live as long as the fitter does.
    void watch(QLabel* caption)
    {
        captions_ << caption;
        caption->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // A caption's width decides how often it wraps, so a resize is the moment to measure
        // again. One caption's resize re-measures the whole group, because its new height may
        // change the maximum for the others.
        if (event->type() == QEvent::Resize)
            fit();
        // Returning false lets the caption still handle the event itself; true would swallow the
        // resize.
        return false;
    }

private:
    // Works in two passes: find the tallest need, then give it to the whole group. Needs of 14, 28
    // and 14 pixels make the three captions 28 high. The maximum starts from 0 on each call, so
    // the captions shrink again once wider columns let the text fit on fewer lines.
    void fit()
    {
        int height = 0;
        for (QLabel* caption : std::as_const(captions_))
            height = std::max(height, caption->heightForWidth(caption->width()));
        // Raising a minimum height can resize the caption and lead back into fit(). Leaving alone
        // those that already have the height lets this settle instead of repeating.
        for (QLabel* caption : std::as_const(captions_))
            if (caption->minimumHeight() != height)
                caption->setMinimumHeight(height);
    }

    QList<QLabel*> captions_;
};

} // namespace

ControlPanelWidget::ControlPanelWidget(int jointCount, QWidget* parent)
    : QWidget(parent)
    , jointCount(jointCount)
{
    // Lets the position vector travel through queued connections, which need the type registered
    // under the name the signals use.
    qRegisterMetaType<std::vector<uint16_t>>("std::vector<uint16_t>");
    setObjectName(QStringLiteral("MainPanel"));
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    auto* exportButton = new QPushButton(tr("导出JSON文件"), this);
    exportButton->setFixedWidth(180);
    auto* loadButton = new QPushButton(tr("加载JSON文件"), this);
    loadButton->setFixedWidth(180);
    auto* spacer = new QLabel(this);
    spacer->setFixedWidth(80);
    actionList = actiontester::actionCombo(200, this);
    actionList->addItem(tr("动作列表"));
    // The first entry is only a heading. Disabling it keeps the operator from picking it, and the
    // lookup in oncurrentTextCliked ignores it as long as no action has that name.
    if (auto* model = qobject_cast<QStandardItemModel*>(actionList->model()))
        model->item(0)->setEnabled(false);
    fileRow->addWidget(exportButton);
    fileRow->addWidget(loadButton);
    fileRow->addStretch();
    fileRow->addWidget(spacer);
    fileRow->addWidget(actionList);
    layout->addLayout(fileRow);
    layout->addWidget(buildJointArea(), 4);
    layout->addWidget(buildSettingsPage(), 3);

    setStyleSheet(QString::fromLatin1(kPanelStyle));
    // The store is reached through instance(), so this count is seen by other users of that object
    // too, and the panel built last decides it.
    TesterAction::instance()->jointCount = jointCount;

    // Log lines and cycle counts go through the panel's own signals, so the tester's hooks never
    // touch a widget directly. With the default connection type, an emit from another thread would
    // be queued to the panel's thread.
    connect(this, &ControlPanelWidget::sendLogSignal, this, &ControlPanelWidget::addLogMessage);
    connect(this, &ControlPanelWidget::showTesterCount, this, &ControlPanelWidget::recvShowTesterCountClicked);
    connect(actionList, &QComboBox::currentTextChanged, this, &ControlPanelWidget::oncurrentTextCliked);
    connect(exportButton, &QPushButton::clicked, this, &ControlPanelWidget::exportFileBtnClicked);
    connect(loadButton, &QPushButton::clicked, this, &ControlPanelWidget::loadFileBtnClicked);

    // Can only come after buildSettingsPage(), which creates the log view these lines are written
    // to.
    addLogMessage(tr("系统启动完成"));
    addLogMessage(tr("所有模块初始化成功"));
    addLogMessage(tr("就绪等待用户操作"));
}

ControlPanelWidget::~ControlPanelWidget()
{
    // The run's thread reads this panel's members: it ends before the panel
    // does, and what it still posted is dropped.
    tester.shutdown();
}

// Returns one caption per joint, in joint order. The ten-joint hand has a fixed list with the
// numbers inside the texts, so its length and order must match the ten sliders; the other counts
// are numbered in the loop.
QStringList ControlPanelWidget::jointLabels() const
{
    QStringList labels;
    if (jointCount == 10) {
        labels = {tr("1#拇指自旋"), tr("2#拇指侧摆"), tr("3#拇指弯曲"), tr("4#食指侧摆"), tr("5#食指弯曲"),
                  tr("6#中指弯曲"), tr("7#无名指侧摆"), tr("8#无名指弯曲"), tr("9#小指侧摆"), tr("10#小指弯曲")};
        return labels;
    }
    // Chained arg() calls fill the lowest marker first: for joint 7 the general pattern becomes
    // 7#关节%2 and then 7#关节7.
    for (int j = 1; j <= jointCount; ++j) {
        if (jointCount == 12 || jointCount == 20)
            labels << tr("%1#拇指自旋").arg(j);
        else
            labels << tr("%1#关节%2").arg(j).arg(j);
    }
    return labels;
}

// Fills jointSliders, jointValueFields and actualPositionLabels in step, so index i means the same
// joint in the three lists. The other methods index them up to jointCount and rely on the loop
// here having added one entry to each per joint.
QWidget* ControlPanelWidget::buildJointArea()
{
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("topWidget"));
    top->setAttribute(Qt::WA_StyledBackground);
    auto* topLayout = new QVBoxLayout(top);

    auto* header = new QWidget(top);
    header->setObjectName(QStringLiteral("CapsuleHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(32);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 0, 15, 0);
    headerLayout->setSpacing(8);
    auto* icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("CapsuleIcon"));
    icon->setPixmap(QPixmap(QStringLiteral(":/images/sub_icon/Player.png"))
                        .scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* title = new QLabel(tr("动作面板"), header);
    title->setObjectName(QStringLiteral("CapsuleText"));
    headerLayout->addWidget(icon);
    headerLayout->addWidget(title);
    headerLayout->addStretch();
    auto* headerRow = new QHBoxLayout;
    headerRow->addWidget(header);
    headerRow->addStretch();
    topLayout->addLayout(headerRow);

    auto* scroll = new QScrollArea(top);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QString::fromLatin1(kScrollStyle));
    auto* columns = new QWidget(scroll);
    // Reserves 110 pixels per joint, so 20 joints need 2200. A narrower view shows the horizontal
    // scroll bar instead of squeezing the columns, while a wider one stretches them, because the
    // scroll area may resize its widget.
    columns->setMinimumWidth(110 * jointCount);
    auto* columnsLayout = new QHBoxLayout(columns);
    columnsLayout->setSpacing(15);
    const QStringList labels = jointLabels();
    auto* captionFitter = new CaptionHeightFitter(columns);
    for (int j = 0; j < jointCount; ++j) {
        auto* column = new QVBoxLayout;
        column->setSpacing(15);
        column->setContentsMargins(0, 0, 0, 0);
        auto* name = new QLabel(labels.value(j), columns);
        name->setStyleSheet(QStringLiteral("color: #4A5568; font-size: 11px; font-weight: bold;"));
        name->setWordWrap(true);
        name->setAlignment(Qt::AlignCenter);
        captionFitter->watch(name);
        auto* slider = new QSlider(Qt::Vertical, columns);
        slider->setRange(0, 4095);
        slider->setPageStep(20);
        slider->setValue(0);
        slider->setMinimumHeight(170);
        auto* field = new QLineEdit(QStringLiteral("0"), columns);
        field->setObjectName(QStringLiteral("ValueDisplay"));
        field->setFixedWidth(45);
        field->setMaxLength(4);
        field->setAlignment(Qt::AlignCenter);
        auto* actual = new QLabel(QStringLiteral("0"), columns);
        actual->setFixedWidth(45);
        actual->setAlignment(Qt::AlignCenter);
        column->addWidget(name); // as wide as its column, to wrap in it
        column->addWidget(slider, 0, Qt::AlignCenter);
        column->addWidget(field, 0, Qt::AlignCenter);
        column->addWidget(actual, 0, Qt::AlignCenter);
        columnsLayout->addLayout(column, 1); // columns of one width, whatever their captions
        jointSliders << slider;
        jointValueFields << field;
        actualPositionLabels << actual;

        // Joints are numbered from 1 in sendPositionSignal, while the lists count from 0. The
        // lambda captures the number by value, as the loop variable is gone when it runs.
        const int joint = j + 1;
        // Fires on a change made by code as well as by dragging, so setValue() anywhere also sends
        // a position. Writing the field does not loop back, because setText() never triggers
        // returnPressed.
        connect(slider, &QSlider::valueChanged, this, [this, field, joint](int value) {
            field->setText(QString::number(value));
            emit sendPositionSignal(joint, value);
        });
        // Typed text takes effect only on Enter, by moving the slider, whose valueChanged then
        // sends the position. With four characters, 9999 becomes 4095 and -5 becomes 0; text that
        // is no number counts as 0. If the slider already stands at the value, it emits nothing
        // and nothing is sent.
        connect(field, &QLineEdit::returnPressed, this, [field, slider] {
            const int value = field->text().toInt();
            if (value > 4095) {
                field->setText(QStringLiteral("4095"));
                slider->setValue(4095);
            } else if (value < 0) {
                field->setText(QStringLiteral("0"));
                slider->setValue(0);
            } else {
                slider->setValue(value);
            }
        });
    }
    scroll->setWidget(columns);
    topLayout->addWidget(scroll);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* initial = new QPushButton(tr("初始位置"), top);
    initial->setObjectName(QStringLiteral("initialPosition"));
    auto* execute = new QPushButton(tr("一键执行"), top);
    execute->setObjectName(QStringLiteral("autoExecution"));
    auto* save = new QPushButton(tr("保存动作"), top);
    save->setObjectName(QStringLiteral("recvAction"));
    buttons->addWidget(initial);
    buttons->addWidget(execute);
    buttons->addWidget(save);
    topLayout->addLayout(buttons);
    connect(initial, &QPushButton::clicked, this, &ControlPanelWidget::initialPositionClicked);
    connect(execute, &QPushButton::clicked, this, &ControlPanelWidget::autoExecutionClicked);
    connect(save, &QPushButton::clicked, this, &ControlPanelWidget::recvActionClicked);
    return top;
}

// Lays out the four tester steps, the repeat row, the buttons and the log. stepLists and
// pauseFields are filled side by side, and startTester() hands both to planFromSteps, so a step's
// action and its pause must keep the same index.
QWidget* ControlPanelWidget::buildSettingsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("settingsPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setFixedHeight(300);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(15);

    auto* left = new QVBoxLayout;
    left->setSpacing(15);
    const QStringList stepNames = {tr("动作1"), tr("动作2"), tr("动作3"), tr("动作4")};
    for (int row = 0; row < 2; ++row) {
        auto* stepRow = new QHBoxLayout;
        for (int k = 0; k < 2; ++k) {
            // Numbers the steps row by row from 1: row 1 with k 0 gives step 3, whose name is at
            // index 2.
            const int step = row * 2 + k + 1;
            auto* label = styledLabel(stepNames.at(step - 1), "font-weight: bold; color: #e0e0e0; min-width: 40px;", page);
            textfit::keepCaptionWhole(label);
            QComboBox* list = actiontester::actionCombo(100, page);
            // As the first entry, None is what a step shows until an action is picked for it.
            list->addItem(QStringLiteral("None"));
            auto* pause = new QLineEdit(QStringLiteral("1000"), page);
            // Six characters limit a typed pause to 999999 ms, a little under 17 minutes.
            pause->setMaxLength(6);
            pause->setPlaceholderText(tr("间隔时间"));
            pause->setFixedWidth(80);
            stepRow->addWidget(label);
            stepRow->addWidget(list);
            stepRow->addWidget(pause);
            stepRow->addWidget(styledLabel(QStringLiteral("ms"), "color: #b0b0b0;", page));
            if (k == 0)
                stepRow->addStretch();
            stepLists << list;
            pauseFields << pause;
        }
        left->addLayout(stepRow);
    }

    auto* repeatRow = new QHBoxLayout;
    auto* repeatLabel = styledLabel(tr("重复次数:"), "font-weight: bold; color: #e0e0e0; min-width: 70px;", page);
    textfit::keepCaptionWhole(repeatLabel);
    repeatRow->addWidget(repeatLabel);
    repeatField = new QLineEdit(page);
    repeatField->setPlaceholderText(tr("测试次数"));
    textfit::keepPlaceholderWhole(repeatField, 80);
    repeatField->setMaxLength(6);
    repeatRow->addWidget(repeatField);
    repeatRow->addWidget(styledLabel(tr("次"), "color: #b0b0b0;", page));
    repeatRow->addStretch();
    endlessBox = new QCheckBox(tr("无限循环"), page);
    endlessBox->setStyleSheet(QString::fromLatin1(kEndlessStyle));
    repeatRow->addWidget(endlessBox);
    repeatRow->addStretch();
    repeatRow->addWidget(styledLabel(tr("已运行次数:"), "font-weight: bold; color: #e0e0e0;", page));
    runCountLabel = styledLabel(QStringLiteral("0"),
                                "color: white; font-weight: bold; padding: 3px 5px; border-radius: 3px; min-width: 50px;",
                                page);
    runCountLabel->setAlignment(Qt::AlignCenter);
    repeatRow->addWidget(runCountLabel);
    repeatRow->addWidget(styledLabel(tr("次"), "color: #b0b0b0; font-style: italic;", page));
    left->addLayout(repeatRow);

    auto* testerRow = new QHBoxLayout;
    testerRow->setContentsMargins(20, 0, 0, 0);
    startButton = new QPushButton(tr("开始"), page);
    startButton->setObjectName(QStringLiteral("startButton"));
    auto* saveLog = new QPushButton(tr("保存日志"), page);
    saveLog->setObjectName(QStringLiteral("resetButton"));
    auto* clearLog = new QPushButton(tr("清除日志"), page);
    clearLog->setObjectName(QStringLiteral("testButton"));
    testerRow->addWidget(startButton);
    testerRow->addStretch();
    testerRow->addWidget(saveLog);
    testerRow->addWidget(clearLog);
    left->addLayout(testerRow);
    layout->addLayout(left, 4);

    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(300);
    line->setStyleSheet(QStringLiteral("background-color: #404040; margin: 50px 50px;"));
    layout->addWidget(line);

    auto* logPanel = new QVBoxLayout;
    logPanel->addWidget(styledLabel(tr("系统日志"), "font-weight: bold; color: #e0e0e0; font-size: 11pt;", page));
    logView = new QTextEdit(page);
    logView->setReadOnly(true);
    logView->setPlaceholderText(tr("系统日志将显示在这里..."));
    logView->setStyleSheet(QStringLiteral(
        "QTextEdit { background-color: #252525; border: 2px solid #404040; border-radius: 6px; padding: 10px;"
        " color: #e0e0e0; font-family: 'Courier New', monospace; font-size: 12pt; }"
        "QTextEdit:focus { border: 2px solid #007acc; }"));
    logPanel->addWidget(logView);
    layout->addLayout(logPanel, 3);

    connect(startButton, &QPushButton::clicked, this, &ControlPanelWidget::onStartTester);
    // The handler names differ from the captions: onresetLog saves the log to a file and onTestLog
    // empties the view.
    connect(saveLog, &QPushButton::clicked, this, &ControlPanelWidget::onresetLog);
    connect(clearLog, &QPushButton::clicked, this, &ControlPanelWidget::onTestLog);
    // stateChanged delivers a plain int, so the lambda casts it to the Qt::CheckState that the
    // slot takes.
    connect(endlessBox, &QCheckBox::stateChanged, this,
            [this](int state) { onCheckTesterStateChanged(Qt::CheckState(state)); });
    return page;
}

// Moves the sliders and remembers the vector for the initial-position button. A slider whose value
// changes also emits sendPositionSignal, so calling this sends positions out. The shorter of the
// two lengths counts: six positions on a ten-joint panel move the first six sliders and leave the
// other four.
void ControlPanelWidget::setInitialPositions(const std::vector<uint16_t>& positions)
{
    for (int i = 0; i < jointCount && size_t(i) < positions.size(); ++i)
        jointSliders.at(i)->setValue(positions[size_t(i)]);
    // Kept in full, even if longer than the slider row, and later sent just as it was given.
    initialPositions = positions;
}

// Writes only the read-back labels. Sliders and fields stay as the operator left them, so repeated
// updates from the host send nothing and do not disturb typing.
void ControlPanelWidget::showActualPositions(const std::vector<uint16_t>& positions)
{
    for (int i = 0; i < jointCount && size_t(i) < positions.size(); ++i)
        actualPositionLabels.at(i)->setText(QString::number(positions[size_t(i)]));
}

// Touches a widget, so it has to run on the UI thread; code on another thread should emit
// sendLogSignal instead.
void ControlPanelWidget::addLogMessage(QString message)
{
    logView->append(legacylog::stamped(message));
}

void ControlPanelWidget::recvShowTesterCountClicked(int data)
{
    runCountLabel->setText(QString::number(data));
}

// Copies the picked action into the value fields only. The sliders stay put and nothing is sent
// until autoExecutionClicked() reads the fields.
void ControlPanelWidget::oncurrentTextCliked(QString text)
{
    if (text.isEmpty() || text == QLatin1String("None") || actionCopy.empty())
        return;
    // find() is used because operator[] would add an empty action for an unknown name. An action
    // with fewer values than joints is ignored whole, so the fields never show a mix of two
    // actions; from a longer one the first jointCount values are taken.
    const auto it = actionCopy.find(text);
    if (it == actionCopy.end() || it->second.size() < size_t(jointCount))
        return;
    for (int i = 0; i < jointCount; ++i)
        jointValueFields.at(i)->setText(QString::number(it->second[size_t(i)]));
}

void ControlPanelWidget::exportFileBtnClicked()
{
    if (tester.isRunning()) {
        LegacyDialogs::warning(this, tr("导出文件"), tr("失败，请停止当前当前动作"));
        return;
    }
    // Tests the panel's copy, while the file is written from the store. The copy starts empty, so
    // export is refused until loading a file or saving an action has put something in it.
    if (actionCopy.empty()) {
        LegacyDialogs::warning(this, tr("导出文件"), tr("失败，无动作可导出"));
        return;
    }
    const QString path = LegacyDialogs::getSaveFileName(this, tr("选择导出路径"), QStringLiteral("./"),
                                                        QStringLiteral("JsonFile(*.json)"));
    if (TesterAction::instance()->exportToFile(path))
        LegacyDialogs::information(this, tr("导出文件"), tr("导出成功"));
    else
        LegacyDialogs::warning(this, tr("导出文件"), tr("文件导出失败"));
}

// Makes the store the source again: the panel's copy is replaced as a whole, then the action list
// and the step lists are filled from it.
void ControlPanelWidget::refreshLists()
{
    {
        std::lock_guard<std::mutex> lock(actionCopyLock);
        actionCopy = TesterAction::instance()->actions();
    }
    // A local copy, so that prepending the action list leaves the member alone. Changing stepLists
    // itself would shift it against pauseFields and count the action list as a tester step.
    QList<QComboBox*> lists = stepLists;
    lists.prepend(actionList);
    actiontester::fillActionLists(lists, actionCopy);
}

void ControlPanelWidget::loadFileBtnClicked()
{
    const QString path = LegacyDialogs::getOpenFileName(this, tr("选择配置文件"), QStringLiteral("./"),
                                                        QStringLiteral("JsonFile(*.json)"));
    // A cancelled dialog gives an empty path and ends quietly. A failed read below also returns
    // before refreshLists(), leaving the panel's lists and copy as they were.
    if (path.isEmpty())
        return;
    if (!TesterAction::instance()->loadFromFile(path)) {
        LegacyDialogs::warning(this, tr("读取动作文件"), tr("读取失败,请检查配置文件"));
        return;
    }
    refreshLists();
}

// Sends the remembered vector without moving the sliders. Until setInitialPositions() has supplied
// one, the button does nothing.
void ControlPanelWidget::initialPositionClicked()
{
    if (!initialPositions.empty())
        emit sendAllPositionSignal(initialPositions);
}

// Reads the fields rather than the sliders, so an action just picked, or a number typed without
// Enter, is what gets sent. Clamping comes before the narrowing cast: -5 becomes 0, whereas cast
// directly to uint16_t it would wrap to 65531.
void ControlPanelWidget::autoExecutionClicked()
{
    std::vector<uint16_t> values;
    values.reserve(size_t(jointCount));
    for (QLineEdit* field : jointValueFields)
        values.push_back(uint16_t(std::clamp(field->text().toInt(), 0, 4095)));
    emit sendAllPositionSignal(values);
}

void ControlPanelWidget::recvActionClicked()
{
    TesterAction* store = TesterAction::instance();
    // Converts only when a conversion source is set, never onto the live file.
    store->importNamedArrayFile();
    if (tester.isRunning()) {
        LegacyDialogs::warning(this, tr("保存失败"), tr("失败，请停止当前当前动作"));
        return;
    }
    // The values are collected before the name is asked for, so the saved action holds what the
    // fields showed when the button was pressed.
    std::vector<uint16_t> values;
    values.reserve(size_t(jointCount));
    for (QLineEdit* field : jointValueFields)
        values.push_back(uint16_t(field->text().toInt()));
    bool ok = false;
    const QString name = LegacyDialogs::getText(this, tr("输入弹窗"), tr("请输入动作名称:"), QString(), &ok);
    if (!ok || name.isEmpty()) {
        LegacyDialogs::warning(this, tr("保存动作"), tr("失败，取消保存或动作名为空"));
        return;
    }
    const bool written = store->setAction(name, values);
    // Done whatever setAction() returned, so the action can be picked in this panel even when the
    // failure message follows. Saving under an existing name replaces its values.
    actionCopy[name] = values;
    QList<QComboBox*> lists = stepLists;
    lists.prepend(actionList);
    // A name already listed is not added twice. The match is case-sensitive like the map's keys,
    // so Fist and fist are two actions with two entries.
    for (QComboBox* list : lists)
        if (list->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            list->addItem(name);
    if (written)
        LegacyDialogs::information(this, tr("保存动作"), tr("保存成功"));
    else
        LegacyDialogs::warning(this, tr("保存动作"), tr("保存失败"));
}

// One button both starts and stops, depending on whether a run is alive. Both paths pass
// onTesterStopped() and the button on to the helpers.
void ControlPanelWidget::onStartTester()
{
    if (!deviceConnected) {
        addLogMessage(tr("开始失败：设备未连接（s/s 控制面板）"));
        return;
    }
    if (tester.isRunning())
        actiontester::stopRun(tester, [this] { onTesterStopped(); }, startButton, staticMetaObject.className());
    else
        startTester();
}

void ControlPanelWidget::onCheckTesterStateChanged(Qt::CheckState state)
{
    // A partly checked state also counts as endless. The value is kept for the next plan and
    // handed to the tester too, so ticking the box during a run is not lost on it.
    endless = state == Qt::Unchecked ? 0 : 1;
    tester.setEndless(endless != 0);
}

// Turns the page's inputs into a plan, attaches the hooks and hands both to the tester. Inputs are
// read here once, so editing a pause or the repeat count later affects the next start.
void ControlPanelWidget::startTester()
{
    if (tester.isRunning())
        return;
    corvane::hmi::ActionCycle::Plan plan = actiontester::planFromSteps(stepLists, pauseFields, actionCopy);
    // Stored before the check for an empty plan, so plannedPauses() reflects a refused start too,
    // while repeatCount still holds the earlier value.
    pauses = QList<int>(plan.pauses.begin(), plan.pauses.end());
    if (plan.steps.empty()) {
        addLogMessage(tr("开始失败：没有选择任何动作"));
        return;
    }
    // toInt() gives 0 for an empty or non-numeric text, and anything not above 0 means one cycle:
    // an empty field, 0 and -3 become 1, while 25 stays 25.
    const int repeat = repeatField->text().trimmed().toInt();
    repeatCount = repeat <= 0 ? 1 : repeat;
    plan.cycles = repeatCount;
    plan.endless = endless != 0;

    corvane::hmi::ActionCycle::Hooks hooks;
    // Evaluated on the run's own thread, which is why both members are atomic. Either a fault code
    // other than 0 or a lost connection makes it false.
    hooks.deviceOk = [this] { return deviceErrorCode == 0 && deviceConnected; };
    hooks.cycleStarted = [this](int count) { emit showTesterCount(count); };
    hooks.step = [this](const std::vector<uint16_t>& positions, std::size_t, int) {
        emit sendAllPositionSignal(positions);
    };
    // Only Completed gets the finished message. Any other end reported here logs the fault code as
    // it stands at that moment, which can be 0 when the connection was lost without a fault.
    hooks.ended = [this](corvane::hmi::ActionCycle::End end, int) {
        if (end == corvane::hmi::ActionCycle::End::Completed)
            emit sendLogSignal(tr("执行次数已完成"));
        else
            emit sendLogSignal(tr("设备出错或设备断线，测试停止。错误码:") + QString::number(deviceErrorCode.load()));
    };
    // Passing handSession ties the run to the hand connected now. Plan and hooks are moved away
    // and must not be used after this call. The lambdas hold this, so the panel has to outlive the
    // run, which the destructor ensures by shutting the tester down.
    actiontester::startRun(
        tester, std::move(plan), std::move(hooks), handSession, [this] { onTesterStopped(); }, startButton,
        [this](const QString& line) { addLogMessage(line); }, staticMetaObject.className());
}

void ControlPanelWidget::onTesterStopped() { emit sendLogSignal(tr("测试停止")); }

void ControlPanelWidget::onresetLog()
{
    actiontester::saveLog(this, logView, staticMetaObject.className());
}

// Empties only the view, along with its undo history; a log already saved to a file is not
// touched.
void ControlPanelWidget::onTestLog()
{
    logView->clear();
}
