/*
 * Builds a joint-control widget and serves its buttons: the upper half shows six joint values
 * beside a picture, the lower half switches between a second value panel, an action editor and an
 * action tester. Actions are copied from TesterAction into actionCopy, and actionCopyLock guards
 * that copy while the editor fills its joint fields or a run's plan is built from it. Positions
 * leave through sendAllPosSignal, from the editor and from a run alike, so whoever connects to
 * that signal does the sending. A run has its own thread; its hooks read members and emit signals,
 * and the slots behind those signals touch the widgets.
 */
#include "legacy/windows/SplitterWindow.h"
#include "legacy/windows/LegacyLogText.h"

#include "legacy/common/LegacyDialogs.h"
#include "legacy/serial/plot/RealPlot.h"
#include "legacy/windows/ActionTesterControls.h"
#include "legacy/windows/TesterAction.h"
#include "legacy/windows/controls/ScaledPictureLabel.h"
#include "legacy/windows/controls/OverlayNavBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTextStream>
#include <QTime>
#include <QVBoxLayout>

#include <chrono>

namespace {

// One sheet for the window and its children. The constructor reads it with fromLatin1, so the text
// must stay within Latin-1; a Chinese font name written here in its own characters would be
// garbled. Rules with objectName^= match by the start of the object name, so renaming a widget can
// move it into or out of such a rule.
const char* const kWindowStyle = R"(
QWidget { background-color: #1e1e1e; color: #e0e0e0; font-family: "Segoe UI", "Microsoft YaHei", "PingFang SC";
  font-size: 10pt; border: none; }
QPushButton { background-color: #005a9e; border: none; border-radius: 6px; color: white; font-weight: bold;
  padding: 10px 20px; min-height: 20px; }
QPushButton:hover { background-color: #007acc; }
QPushButton:pressed { background-color: #004578; }
QPushButton:disabled { background-color: #3a3a3a; color: #6a6a6a; }
QLineEdit, QSpinBox, QTextEdit { background-color: #252525; border: 2px solid #404040; border-radius: 6px;
  padding: 5px; color: #e0e0e0; selection-background-color: #007acc; }
QLineEdit:focus, QSpinBox:focus, QTextEdit:focus { border-color: #007acc; background-color: #2a2a2a; }
QComboBox { background-color: #252525; border: 2px solid #404040; border-radius: 6px; padding: 0px 5px;
  color: #e0e0e0; selection-background-color: #007acc; }
QComboBox:focus { border-color: #007acc; background-color: #2a2a2a; }
QComboBox::drop-down { width: 25px; border: none; }
QComboBox::down-arrow { width: 0; height: 0; border-left: 5px solid transparent; border-right: 5px solid transparent;
  border-top: 5px solid #b0b0b0; }
QComboBox QAbstractItemView { background-color: #252525; border: 1px solid #404040; }
QLabel { background: transparent; color: #e0e0e0; }
QLabel[objectName^="dataLabel"] { background-color: #252525; border: 2px solid #404040; border-radius: 6px;
  padding: 10px; color: white; font-weight: bold; font-size: 12pt; }
QGroupBox { font-weight: bold; border: 2px solid #404040; border-radius: 8px; margin-top: 15px; padding-top: 15px;
  background-color: #2d2d2d; }
QGroupBox::title { subcontrol-origin: margin; left: 15px; color: #007acc; font-size: 11pt; }
QTabWidget::pane { background-color: #2d2d2d; border: 1px solid #3a3a3a; }
QTabBar::tab { background-color: #2d2d2d; border: 1px solid #3a3a3a; min-width: 120px; padding: 6px; }
QTabBar::tab:selected { background-color: #1e1e1e; border-color: #007acc; color: white; font-weight: bold; }
QProgressBar { background-color: #252525; }
QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #007acc, stop:0.5 #0098ff,
  stop:1 #007acc); }
QScrollBar:vertical { width: 15px; background: #252525; }
QScrollBar:horizontal { height: 15px; background: #252525; }
QScrollBar::handle { background: #505050; border-radius: 7px; }
QScrollBar::handle:hover { background: #606060; }
QCheckBox::indicator, QRadioButton::indicator { width: 16px; height: 16px; background-color: #252525;
  border: 2px solid #555555; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background-color: #007acc; }
QFrame[frameShape="4"] { color: #404040; }
QPushButton[objectName^="loadButton"] { background-color: #0d7b0d; }
QPushButton[objectName^="loadButton"]:hover { background-color: #0f9c0f; }
)";

using actiontester::styledLabel;

// Decimal text as an unsigned 16-bit value: 0 when it is not a number,
// otherwise its low 16 bits (so "-1" becomes 65535).
uint16_t low16(const QString& text)
{
    // toLongLong reads the whole text as one decimal number, and anything else, such as an empty
    // field or "12a", clears ok and gives 0. A larger number wraps instead of being clamped:
    // "70000" becomes 70000 - 65536 = 4464.
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    return ok ? uint16_t(v) : uint16_t(0);
}

} // namespace

// Builds both halves first and connects them last, since the connections need navBar, pages and
// plotWindow to exist. jointCount sets the number of joint fields on the editor page and is also
// handed to the navigation bar.
SplitterWindow::SplitterWindow(int jointCount, QWidget* parent)
    : QWidget(parent)
    , jointCount(jointCount)
{
    // A run emits sendAllPosSignal from its own thread, and Qt can queue the argument to a
    // receiver on another thread only when its type is registered under the name the signal uses.
    // Without this such a delivery fails at run time, not when compiling.
    qRegisterMetaType<std::vector<uint16_t>>("std::vector<uint16_t>");

    auto* root = new QVBoxLayout(this);
    root->setSpacing(8);
    root->setContentsMargins(10, 10, 10, 10);

    auto* upper = new QWidget(this);
    auto* upperLayout = new QHBoxLayout(upper);
    // This panel must be built before the one on the first page below: both append to
    // parameterLabels, and showJointParameters writes indices 0 to 5, which are the labels of the
    // panel built first.
    upperLayout->addWidget(buildParameterPanel(upper), 5);
    auto* picture = new AspectRatioPixmapLabel(upper);
    picture->setPixmap(QPixmap(QStringLiteral(":/images/hand.png")));
    upperLayout->addWidget(picture, 5);

    auto* lower = new QWidget(this);
    lower->setMinimumHeight(350);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    navBar = new OverlayNavBar(jointCount, lower);
    navBar->setFixedHeight(60);
    // pages has to exist before the build calls below, because buildConfigPage and buildTesterPage
    // use it as the parent of the page they create.
    pages = new QStackedWidget(lower);
    pages->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    lowerLayout->addWidget(navBar);
    lowerLayout->addWidget(pages, 1);
    // The order of these three calls fixes the page indices: 0 for the values, 1 for the action
    // editor, 2 for the tester. The navigation group's tabSelected goes straight to
    // setCurrentIndex, so its tabs must keep the same order.
    pages->addWidget(buildParameterPanel(pages));
    pages->addWidget(buildConfigPage());
    pages->addWidget(buildTesterPage());

    root->addWidget(upper, 5);
    root->addWidget(lower, 5);

    // Where a child sets a style sheet of its own, as styled fields, separators and the log view
    // do, the child's rules win over this one in a conflict. A colour changed in kWindowStyle
    // therefore does not reach those widgets.
    setStyleSheet(QString::fromLatin1(kWindowStyle));

    // Without a parent the plot is a top-level window of its own, and no Qt parent deletes it; the
    // destructor does.
    plotWindow = new RealPlot(nullptr);
    connect(plotWindow, &RealPlot::aboutToClose, this, &SplitterWindow::plotCloseClicked);
    connect(navBar->navGroup(), &DarkNavGroup::tabSelected, pages, &QStackedWidget::setCurrentIndex);
    connect(navBar, &OverlayNavBar::sendJointCutSignal, this, [this](int ind) { selectedJoint = ind; });
    connect(navBar, &OverlayNavBar::sendRealPlotSignal, this, [this] { plotWindow->show(); });
}

SplitterWindow::~SplitterWindow()
{
    // The run's thread reads this window's members: it is told to stop and
    // has ended before the members go, and what it still posted is dropped.
    tester.shutdown();
    // Needed because the plot window was created without a parent.
    delete plotWindow;
}

// Each call makes a new panel and appends six value labels to parameterLabels, so two calls leave
// twelve. The labels start as "--" until a value is written to them.
QWidget* SplitterWindow::buildParameterPanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    auto* row = new QWidget(panel);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setSpacing(0);
    // Each inner list is one column, read from top to bottom. The position of a title here decides
    // which value lands under it, so reordering the titles also means reordering the values passed
    // to showJointParameters.
    const QList<QStringList> columns = {{tr("位置量程(度):"), tr("角度换算(度):")},
                                        {tr("温度(°C):"), tr("转速(rpm):")},
                                        {tr("力矩(N·m):"), tr("负载数据():")}};
    for (const QStringList& titles : columns) {
        auto* column = new QWidget(row);
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setSpacing(10);
        columnLayout->setContentsMargins(20, 10, 20, 10);
        for (const QString& title : titles) {
            auto* cell = new QWidget(column);
            auto* cellLayout = new QVBoxLayout(cell);
            cellLayout->setSpacing(5);
            auto* titleLabel = styledLabel(title, "font-weight: bold; color: #495057; font-size: 13pt;", cell);
            auto* valueLabel = styledLabel(QStringLiteral("--"), "font-weight: bold; color: #495057; font-size: 12pt;",
                                           cell);
            for (QLabel* l : {titleLabel, valueLabel}) {
                l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                l->setMinimumHeight(40);
                l->setMinimumWidth(140);
            }
            cellLayout->addWidget(titleLabel);
            cellLayout->addWidget(valueLabel);
            columnLayout->addWidget(cell);
            // Labels are gathered column by column: 0 position range, 1 converted angle, 2
            // temperature, 3 speed, 4 torque, 5 load. Index 2 is thus the top of the second
            // column, not the start of a second row.
            parameterLabels << valueLabel;
        }
        rowLayout->addWidget(column);
    }
    layout->addWidget(row);
    layout->addStretch();
    return panel;
}

// Creates the joint fields and the action list before it connects the list and resets it, because
// the selection handler writes into those fields.
QWidget* SplitterWindow::buildConfigPage()
{
    auto* page = new QWidget(pages);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(10);
    layout->setContentsMargins(20, 15, 20, 15);

    auto* top = new QHBoxLayout;
    const char* labelStyle = "font-weight: bold; color: #e0e0e0; font-size: 11pt;";
    top->addWidget(styledLabel(tr("自定义动作名:"), labelStyle, page));
    nameField = new QLineEdit(page);
    nameField->setPlaceholderText(tr("输入名称"));
    nameField->setFixedWidth(120);
    // The name typed here becomes the "name" of a saved action in onExportConfig, so that name has
    // at most nine characters.
    nameField->setMaxLength(9);
    top->addWidget(nameField);
    top->addWidget(styledLabel(tr("选择配置:"), labelStyle, page));
    configList = actiontester::actionCombo(120, page);
    top->addWidget(configList);
    auto* runButton = new QPushButton(tr("执行动作"), page);
    auto* refreshButton = new QPushButton(tr("刷新列表"), page);
    top->addWidget(runButton);
    top->addWidget(refreshButton);
    top->addStretch();
    layout->addLayout(top);

    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("background-color: #404040; margin: 5px 0px;"));
    line->setFixedHeight(1);
    layout->addWidget(line);

    auto* grid = new QWidget(page);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setSpacing(20);
    gridLayout->setContentsMargins(60, 15, 60, 15);
    for (int j = 1; j <= jointCount; ++j) {
        auto* cell = new QWidget(grid);
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setSpacing(5);
        cellLayout->setContentsMargins(4, 4, 4, 4);
        auto* label = styledLabel(QStringLiteral("%1#").arg(j), "font-weight: bold; color: #b0b0b0;", cell);
        label->setToolTip(QStringLiteral("关节 %1 位置").arg(j));
        label->setAlignment(Qt::AlignCenter);
        auto* field = new QLineEdit(cell);
        // Four characters allow 0 to 9999, but also a sign: "-999" passes and low16 turns it into
        // 65536 - 999 = 64537. The limit is one of length, not of the joint's range.
        field->setMaxLength(4);
        field->setObjectName(QStringLiteral("pos_axis_%1").arg(j));
        field->setPlaceholderText(tr("位置值"));
        field->setStyleSheet(QStringLiteral(
            "QLineEdit { background-color: #252525; border: 2px solid #404040; border-radius: 6px; padding: 8px;"
            " color: white; font-weight: 500; selection-background-color: #007acc; min-width: 20px; }"
            "QLineEdit:focus { border-color: #007acc; background-color: #2a2a2a; }"
            "QLineEdit:hover { border-color: #505050; }"));
        field->setAlignment(Qt::AlignCenter);
        cellLayout->addWidget(label);
        cellLayout->addWidget(field);
        // Six joints to a row, counted from zero: joint 6 gives row 5 / 6 = 0 and column 5, joint
        // 7 gives row 6 / 6 = 1 and column 0.
        gridLayout->addWidget(cell, (j - 1) / 6, (j - 1) % 6);
        jointFields << field;
    }
    for (int c = 0; c < 6; ++c)
        gridLayout->setColumnStretch(c, 1);
    // (jointCount + 5) / 6 is the number of rows in use, rounded up, and so also the index of the
    // first empty row: 10 joints give 15 / 6 = 2, below rows 0 and 1. Stretching that row takes up
    // the spare height and keeps the fields together at the top.
    gridLayout->setRowStretch((jointCount + 5) / 6, 1);
    layout->addWidget(grid);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* defaultButton = new QPushButton(tr("加载默认配置"), page);
    auto* applyButton = new QPushButton(tr("加载配置"), page);
    applyButton->setObjectName(QStringLiteral("applyButton"));
    auto* exportButton = new QPushButton(tr("保存动作"), page);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    bottom->addWidget(defaultButton);
    bottom->addWidget(applyButton);
    bottom->addWidget(exportButton);
    layout->addLayout(bottom);

    // The slot names do not follow the captions. The run button reaches onLoadConfig, which sends
    // the fields as positions; the load button reaches onApplyConfig, which reads an action file;
    // the save button reaches onExportConfig, which writes to the action store.
    connect(runButton, &QPushButton::clicked, this, &SplitterWindow::onLoadConfig);
    connect(refreshButton, &QPushButton::clicked, this, &SplitterWindow::onRefreshConfig);
    connect(defaultButton, &QPushButton::clicked, this, &SplitterWindow::onDefaultConfig);
    connect(applyButton, &QPushButton::clicked, this, &SplitterWindow::onApplyConfig);
    connect(exportButton, &QPushButton::clicked, this, &SplitterWindow::onExportConfig);
    connect(configList, &QComboBox::currentIndexChanged, this, &SplitterWindow::onConfigSelectionChanged);

    // Comes after the fields and the connections, since it ends in onConfigSelectionChanged, which
    // sets every joint field to "0".
    resetConfigList();
    for (QLineEdit* field : jointFields)
        field->setText(QStringLiteral("0"));
    nameField->clear();
    return page;
}

// Lays out the step lists, the repeat controls, the buttons and the log. The run reads none of
// these widgets itself: startTester collects their contents into a plan beforehand.
QWidget* SplitterWindow::buildTesterPage()
{
    auto* page = new QWidget(pages);
    auto* layout = new QHBoxLayout(page);
    layout->setSpacing(15);
    layout->setContentsMargins(15, 15, 15, 15);

    auto* left = new QWidget(page);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setSpacing(15);

    const QStringList stepTitles = {tr("动作1"), tr("动作2"), tr("动作3"), tr("动作4")};
    QWidget* stepRow = nullptr;
    QHBoxLayout* stepRowLayout = nullptr;
    for (int i = 0; i < 4; ++i) {
        // An even i opens a new row and the odd one after it joins the same row behind a stretch,
        // so steps 0 and 1 share the first row and steps 2 and 3 the second. Because i starts at
        // 0, stepRow and stepRowLayout are set before their first use.
        if (i % 2 == 0) {
            stepRow = new QWidget(left);
            stepRowLayout = new QHBoxLayout(stepRow);
            stepRowLayout->setContentsMargins(0, 0, 0, 0);
            leftLayout->addWidget(stepRow);
        } else {
            stepRowLayout->addStretch();
        }
        stepRowLayout->addWidget(styledLabel(stepTitles.at(i), "font-weight: bold; color: #e0e0e0; min-width: 40px;",
                                             stepRow));
        QComboBox* list = actiontester::actionCombo(100, stepRow);
        list->addItem(QStringLiteral("None"));
        auto* interval = new QLineEdit(QStringLiteral("1000"), stepRow);
        // Six digits allow intervals up to 999999 ms, a little under 17 minutes.
        interval->setMaxLength(6);
        interval->setPlaceholderText(tr("间隔时间"));
        interval->setFixedWidth(80);
        stepRowLayout->addWidget(list);
        stepRowLayout->addWidget(interval);
        stepRowLayout->addWidget(styledLabel(QStringLiteral("ms"), "color: #b0b0b0;", stepRow));
        // The two lists grow together, so index i in both belongs to the same step. planFromSteps
        // receives them side by side, and adding to one alone would pair actions with the wrong
        // intervals.
        stepLists << list;
        intervalFields << interval;
    }

    auto* repeatRow = new QWidget(left);
    auto* repeatLayout = new QHBoxLayout(repeatRow);
    repeatLayout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(repeatRow);
    auto* innerLayout = new QHBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->addWidget(styledLabel(tr("重复次数:"), "font-weight: bold; color: #e0e0e0; min-width: 70px;", inner));
    repeatField = new QLineEdit(inner);
    repeatField->setPlaceholderText(tr("测试次数"));
    repeatField->setFixedWidth(80);
    repeatField->setMaxLength(6);
    innerLayout->addWidget(repeatField);
    innerLayout->addWidget(styledLabel(tr("次"), "color: #b0b0b0;", inner));
    innerLayout->addStretch();
    endlessBox = new QCheckBox(tr("无限循环"), repeatRow);
    endlessBox->setStyleSheet(QStringLiteral(
        "QCheckBox { color: #e0e0e0; spacing: 8px; }"
        "QCheckBox::indicator { width: 16px; height: 16px; }"
        "QCheckBox::indicator:unchecked { border: 2px solid #555555; border-radius: 3px; background: #252525; }"
        "QCheckBox::indicator:checked { background: #007acc; border: 2px solid #007acc; }"));
    runCounter = new QLabel(QStringLiteral("0"), repeatRow);
    runCounter->setStyleSheet(QStringLiteral(
        "color: white; font-weight: bold; padding: 3px 5px; border-radius: 3px; min-width: 50px;"));
    runCounter->setAlignment(Qt::AlignCenter);
    repeatLayout->addWidget(inner);
    repeatLayout->addWidget(endlessBox);
    repeatLayout->addStretch();
    repeatLayout->addWidget(styledLabel(tr("已运行次数:"), "font-weight: bold; color: #e0e0e0;", repeatRow));
    repeatLayout->addWidget(runCounter);
    repeatLayout->addWidget(styledLabel(tr("次"), "color: #b0b0b0; font-style: italic;", repeatRow));
    leftLayout->addWidget(repeatRow);

    auto* buttonRow = new QWidget(left);
    auto* buttonLayout = new QHBoxLayout(buttonRow);
    buttonLayout->setContentsMargins(20, 0, 0, 0);
    startButton = new QPushButton(tr("开始"), buttonRow);
    startButton->setObjectName(QStringLiteral("startButton"));
    auto* saveLogButton = new QPushButton(tr("保存日志"), buttonRow);
    // The object names of the two log buttons differ from what they do: "resetButton" saves the
    // log and "testButton" clears it. Anything that looks a button up or styles it by name must
    // use these strings.
    saveLogButton->setObjectName(QStringLiteral("resetButton"));
    auto* clearLogButton = new QPushButton(tr("清除日志"), buttonRow);
    clearLogButton->setObjectName(QStringLiteral("testButton"));
    buttonLayout->addWidget(startButton);
    buttonLayout->addStretch();
    buttonLayout->addWidget(saveLogButton);
    buttonLayout->addWidget(clearLogButton);
    leftLayout->addWidget(buttonRow);

    auto* separator = new QFrame(page);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setStyleSheet(QStringLiteral("background-color: #404040; margin: 50px 50px;"));
    separator->setFixedHeight(300);

    auto* logPanel = new QWidget(page);
    auto* logLayout = new QVBoxLayout(logPanel);
    logLayout->addWidget(styledLabel(tr("系统日志"), "font-weight: bold; color: #e0e0e0; font-size: 11pt;", logPanel));
    logView = new QTextEdit(logPanel);
    logView->setReadOnly(true);
    logView->setPlaceholderText(tr("系统日志将显示在这里..."));
    logView->setStyleSheet(QStringLiteral(
        "QTextEdit { background-color: #252525; border: 2px solid #404040; border-radius: 6px; padding: 10px;"
        " color: #e0e0e0; font-family: 'Courier New', monospace; font-size: 12pt; }"
        "QTextEdit:focus { border-color: #007acc; }"));
    logLayout->addWidget(logView);

    layout->addWidget(left, 1);
    layout->addWidget(separator);
    layout->addWidget(logPanel, 1);

    // stateChanged delivers a plain int, which the lambda turns back into the Qt::CheckState the
    // handler takes.
    connect(endlessBox, &QCheckBox::stateChanged, this,
            [this](int state) { onCheckTesterStateChanged(Qt::CheckState(state)); });
    connect(startButton, &QPushButton::clicked, this, &SplitterWindow::onStartTester);
    connect(saveLogButton, &QPushButton::clicked, this, &SplitterWindow::onresetLog);
    connect(clearLogButton, &QPushButton::clicked, this, &SplitterWindow::onTestLog);

    // These lines call the slot directly, as sendLogSignal is not connected until below. They need
    // logView, so they cannot move above its creation.
    addLogMessage(tr("系统启动完成"));
    addLogMessage(tr("所有模块初始化成功"));
    addLogMessage(tr("就绪等待用户操作"));
    // The run's thread reaches the log and the counter through these two signals. Emitted from a
    // thread other than the window's, they are queued and their slots run on the UI thread, the
    // one place where widgets may be changed.
    connect(this, &SplitterWindow::sendLogSignal, this, &SplitterWindow::addLogMessage);
    connect(this, &SplitterWindow::showTesterCount, this, &SplitterWindow::recvShowTesterCountClicked);
    return page;
}

// Writes values in the order of the panel's labels. A shorter vector leaves the remaining labels
// with their old text, and entries past the sixth are ignored.
void SplitterWindow::showJointParameters(std::vector<QString> values)
{
    for (size_t i = 0; i < values.size() && i < 6 && int(i) < parameterLabels.size(); ++i)
        parameterLabels.at(int(i))->setText(values[i]);
}

// Values that arrive while the plot is hidden are dropped here, not kept, so a plot shown again
// continues with new samples and has a gap for the time it was hidden.
void SplitterWindow::appendPlotValues(QList<int> values)
{
    if (plotWindow && !plotWindow->isHidden())
        plotWindow->appendValues(values);
}

// The index is zero-based, so joint 1 is index 0. An index outside the grid is ignored, which lets
// callers pass a position without checking it first.
void SplitterWindow::setJointField(int index, const QString& text)
{
    if (index >= 0 && index < jointFields.size())
        jointFields.at(index)->setText(text);
}

// Empties the action list down to "None" and zeroes the joint fields. actionCopy and the tester's
// step lists are left as they are.
void SplitterWindow::resetConfigList()
{
    configList->clear();
    configList->addItem(QStringLiteral("None"));
    if (configList->count() > 0) {
        configList->setCurrentIndex(0);
        // Adding the first entry may already have made it current, and then setCurrentIndex(0)
        // changes nothing and emits nothing. The direct call zeroes the fields in either case.
        onConfigSelectionChanged(0);
    }
}

void SplitterWindow::onRefreshConfig()
{
    resetConfigList();
}

// Takes a fresh copy of the store's actions and shows it in the editor's list and the four step
// lists. Call it on the UI thread after the store has changed; until then the window works on its
// earlier copy.
void SplitterWindow::refreshActionLists()
{
    const auto copy = TesterAction::instance()->actions();
    {
        // The lock covers just the assignment and is released before the lists are filled. A
        // selection change during the filling can run onConfigSelectionChanged, which takes the
        // same non-recursive mutex and would deadlock if it were still held here.
        std::lock_guard<std::mutex> lock(actionCopyLock);
        actionCopy = copy;
    }
    QList<QComboBox*> lists = stepLists;
    // lists is a local copy, so putting configList in front does not shift stepLists, whose
    // indices must keep matching intervalFields.
    lists.prepend(configList);
    actiontester::fillActionLists(lists, copy);
}

// Copies the chosen action's positions into the joint fields, where they can be edited before
// sending; nothing is sent from here. A name that actionCopy does not hold leaves the fields
// unchanged. The caller must not hold actionCopyLock.
void SplitterWindow::onConfigSelectionChanged(int index)
{
    // The combo box reports -1 when it has no current entry, as while it is being cleared, so the
    // index is checked before the text is read.
    const QString text = index >= 0 && index < configList->count() ? configList->itemText(index) : QString();
    if (text == QLatin1String("None")) {
        for (int j = 0; j < jointFields.size(); ++j)
            setJointField(j, QStringLiteral("0"));
        return;
    }
    std::lock_guard<std::mutex> lock(actionCopyLock);
    const auto it = actionCopy.find(text);
    if (it == actionCopy.end())
        return;
    // An action with fewer positions than the grid has fields fills only its
    // own joints; the others keep their text.
    for (int j = 0; j < jointCount && size_t(j) < it->second.size(); ++j)
        setJointField(j, QString::number(it->second[size_t(j)]));
}

// Sends what the fields hold at this moment, including edits made after an action was chosen, with
// one value per field in joint order. A field that is empty or not a number goes out as 0, not as
// "leave this joint alone".
void SplitterWindow::onLoadConfig()
{
    std::vector<uint16_t> values;
    values.reserve(size_t(jointFields.size()));
    for (QLineEdit* field : jointFields)
        values.push_back(low16(field->text()));
    emit sendAllPosSignal(values);
}

// The lists are refilled only after a successful load; on failure they and actionCopy stay as they
// were and a warning is shown.
void SplitterWindow::onDefaultConfig()
{
    if (TesterAction::instance()->loadDefaultFile())
        refreshActionLists();
    else
        LegacyDialogs::warning(this, tr("读取动作文件"), tr("读取失败,请检查配置文件"));
}

void SplitterWindow::onApplyConfig()
{
    TesterAction* store = TesterAction::instance();
    store->jointCount = 12;
    const QString path = LegacyDialogs::getOpenFileName(this, tr("选择配置文件"), QString(),
                                                        QStringLiteral("JsonFile(*.json);AllFile (*.*)"));
    // An empty path means the dialog was cancelled, so the handler leaves without a warning and
    // without touching the lists.
    if (path.isEmpty())
        return;
    if (store->loadFromFile(path))
        refreshActionLists();
    else
        LegacyDialogs::warning(this, tr("读取动作文件"), tr("读取失败,请检查配置文件"));
}

// Builds one JSON action from the name and the joint fields and hands it to the store, then
// reports the store's answer. An empty name is refused before anything is built.
void SplitterWindow::onExportConfig()
{
    const QString name = nameField->text();
    if (name.isEmpty()) {
        LegacyDialogs::warning(this, tr("新动作名称"), tr("名称为空，请输入"));
        return;
    }
    QJsonObject action;
    action.insert(QStringLiteral("name"), name);
    // Field indices start at 0 and the keys at 1, so the first field is saved as "pos_axis_1", the
    // same text as its object name. Values pass through low16, so a field that is not a number is
    // saved as 0.
    for (int j = 0; j < jointFields.size() && j < jointCount; ++j)
        action.insert(QStringLiteral("pos_axis_%1").arg(j + 1), int(low16(jointFields.at(j)->text())));
    if (TesterAction::instance()->upsertActionObject(action))
        LegacyDialogs::information(this, tr("保存动作"), tr("保存成功"));
    else
        LegacyDialogs::warning(this, tr("保存动作"), tr("保存失败"));
}

void SplitterWindow::onresetLog()
{
    actiontester::saveLog(this, logView, staticMetaObject.className());
}

void SplitterWindow::onTestLog()
{
    logView->clear();
}

// Writes to a widget, so it must run on the UI thread; code on the run's thread emits
// sendLogSignal instead.
void SplitterWindow::addLogMessage(QString message)
{
    logView->append(legacylog::stamped(message));
}

void SplitterWindow::recvShowTesterCountClicked(int data)
{
    runCounter->setText(QString::number(data));
}

// Takes over the joint selected in the navigation bar at the moment the plot closes; selecting a
// joint there changes selectedJoint alone.
void SplitterWindow::plotCloseClicked()
{
    plotJoint = selectedJoint;
}

// The flag is kept for the next plan and also passed to the tester at once, so a change is not
// held back until the next start. Any state other than unchecked counts as endless.
void SplitterWindow::onCheckTesterStateChanged(Qt::CheckState state)
{
    endless = state != Qt::Unchecked;
    tester.setEndless(endless);
}

// One button both starts and stops, depending on whether a run is active. While no device is
// connected a click does neither.
void SplitterWindow::onStartTester()
{
    if (!deviceConnected)
        return;
    if (tester.isRunning())
        actiontester::stopRun(tester, {}, startButton, staticMetaObject.className());
    else
        startTester();
}

// Collects everything the run needs from the widgets on the UI thread, then starts it. The check
// for a running tester is repeated here so that a call which does not come through the button
// cannot begin a second run.
void SplitterWindow::startTester()
{
    if (tester.isRunning())
        return;
    corvane::hmi::ActionCycle::Plan plan;
    {
        // The plan is built under the lock because planFromSteps reads actionCopy. The block ends
        // before anything is logged or started, so the lock is not held during those calls.
        std::lock_guard<std::mutex> lock(actionCopyLock);
        plan = actiontester::planFromSteps(stepLists, intervalFields, actionCopy);
    }
    if (plan.steps.empty()) {
        addLogMessage(tr("没有选择动作"));
        return;
    }
    // An empty field or text that is not a number gives 0 cycles. The endless flag travels beside
    // the count and does not replace it.
    plan.cycles = repeatField->text().toInt();
    plan.endless = endless.load();

    corvane::hmi::ActionCycle::Hooks hooks;
    // The hooks serve the run's thread, so they may read state and emit signals but must not touch
    // widgets. This one requires both a zero fault code and a live connection.
    hooks.deviceOk = [this] { return deviceErrorCode == 0 && deviceConnected; };
    hooks.cycleStarted = [this](int count) { emit showTesterCount(count); };
    hooks.step = [this](const std::vector<uint16_t>& positions, std::size_t, int) { emit sendAllPosSignal(positions); };
    // Every end other than Completed gets the same message with the fault code read at that
    // moment. A run that ends because the connection dropped, with no fault reported, therefore
    // shows code 0.
    hooks.ended = [this](corvane::hmi::ActionCycle::End end, int) {
        if (end == corvane::hmi::ActionCycle::End::Completed)
            emit sendLogSignal(tr("执行次数已完成"));
        else
            emit sendLogSignal(QStringLiteral("设备出错或设备断线，测试停止。错误码: %1").arg(deviceErrorCode.load()));
    };
    // plan and hooks are moved into the call and must not be used after it. The hooks capture this
    // window, which is why the destructor shuts the tester down first.
    actiontester::startRun(tester, std::move(plan), std::move(hooks), handSession, {}, startButton,
                           [this](const QString& line) { addLogMessage(line); }, staticMetaObject.className());
}
