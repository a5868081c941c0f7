/*
 * Runs the form of an ageing test whose serial work happens in a Communication object on its own
 * thread. Button slots check the input and emit requests; the worker answers with signals for
 * ports, status, progress, temperatures and log lines, which the form shows itself or hands to the
 * temperature window. The `testing` flag is shared between the two directions: a start sets it,
 * while a disconnect or a finished run clears it. Status codes from the worker, handled in one
 * switch, decide how the buttons look after connecting and after a run ends.
 */
#include "legacy/serial/aging/AgingTest.h"

#include "legacy/serial/aging/DisplayTemperature.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

AgingTest::AgingTest(QWidget* parent)
    : QWidget(parent)
    , display(new DisplayTemperature(nullptr))
{
    buildForm();
    // Connects slots named on_<object>_<signal> to children with that object name, so it can only
    // run after buildForm has created and named them. Renaming a widget or its slot breaks the
    // link without a compile error.
    QMetaObject::connectSlotsByName(this);

    communication = new Communication;
    // An object with a parent can't be moved to another thread, so the worker has none and is
    // deleted through the thread's finished signal. The connections below cross threads and are
    // therefore queued: worker slots run on the worker thread, form slots on the GUI thread.
    communication->moveToThread(&workerThread);
    connect(&workerThread, &QThread::finished, communication, &QObject::deleteLater);
    connect(this, &AgingTest::connect_serial_signal, communication, &Communication::connect_serial_port);
    connect(this, &AgingTest::disconnect_serial_signal, communication, &Communication::disconnect_serial_port);
    connect(this, &AgingTest::start_test_signsl, communication, &Communication::start_test);
    connect(this, &AgingTest::stop_test_signal, communication, &Communication::stop_test);
    connect(communication, &Communication::send_port_nums, this, &AgingTest::add_port_nums);
    connect(communication, &Communication::send_device_status, this, &AgingTest::updata_device_status);
    connect(communication, &Communication::send_prog_num, this, &AgingTest::set_percentage_clicked);
    connect(communication, &Communication::send_max_temp, this, &AgingTest::show_max_temp);
    connect(communication, &Communication::send_all_temp, this, &AgingTest::show_all_temp);
    connect(communication, &Communication::send_test_log, this, &AgingTest::recv_test_log_clicked);
    connect(communication, &Communication::send_sn_signals, this, &AgingTest::show_sn_clicked);
    workerThread.start();
    // Queued so that it runs on the worker thread, and posted before the timer starts, so it comes
    // ahead of the first timer_update.
    QMetaObject::invokeMethod(communication, &Communication::initialize, Qt::QueuedConnection);

    sampleTimer = new QTimer(this);
    // The timer ticks on the GUI thread, but each tick is handled on the worker's; a busy worker
    // gets it later.
    connect(sampleTimer, &QTimer::timeout, communication, &Communication::timer_update);
    sampleTimer->start(kSampleIntervalMs);
}

AgingTest::~AgingTest()
{
    // The order matters: no more ticks, then the worker's event loop is told to end, then wait()
    // blocks until a slot still running has returned. Destroying a QThread that is still running
    // would abort the program.
    sampleTimer->stop();
    workerThread.quit();
    workerThread.wait();
    delete display;
}

void AgingTest::buildForm()
{
    setWindowTitle(QStringLiteral("Form"));
    auto* grid = new QGridLayout(this);
    auto caption = [this](const char* text) { return new QLabel(tr(text), this); };
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    // `row` is advanced in the call that places the last widget of a grid row, so a new field
    // needs its ++ there too.
    int row = 0;
    stateLabel = new QLabel(QStringLiteral("离线"), this);
    grid->addWidget(caption("连接状态"), row, 0);
    grid->addWidget(named(stateLabel, "label_state"), row++, 1);
    portBox = new QComboBox(this);
    grid->addWidget(caption("端口号"), row, 0);
    grid->addWidget(named(portBox, "comboBox_port"), row++, 1);
    baudEdit = new QLineEdit(QStringLiteral("460800"), this);
    grid->addWidget(caption("波特率："), row, 0);
    grid->addWidget(named(baudEdit, "lineEdit_baud"), row++, 1);
    snEdit = new QLineEdit(this);
    snEdit->setPlaceholderText(tr("19位SN"));
    grid->addWidget(caption("SN："), row, 0);
    grid->addWidget(named(snEdit, "lineEdit_sn"), row++, 1);
    fingerSnEdit = new QLineEdit(this);
    fingerSnEdit->setPlaceholderText(tr("单指SN"));
    grid->addWidget(named(fingerSnEdit, "lineEdit_finger_sn"), row++, 1);
    pb_connect = new QPushButton(tr("连接"), this);
    pb_disconnect = new QPushButton(tr("断开"), this);
    pb_disconnect->setEnabled(false);
    grid->addWidget(named(pb_connect, "pb_connect"), row, 0);
    grid->addWidget(named(pb_disconnect, "pb_disconnect"), row++, 1);
    const char* actionCaptions[4] = {"动作1", "动作2", "动作3", "动作4"};
    for (int i = 0; i < 4; ++i) {
        actionBoxes[i] = new QComboBox(this);
        actionBoxes[i]->setObjectName(QStringLiteral("comboBox_action%1").arg(i + 1));
        // The entry that on_pb_start_clicked skips; it comes first, so an untouched selector adds
        // no action.
        actionBoxes[i]->addItem(QStringLiteral("None"));
        grid->addWidget(caption(actionCaptions[i]), row, 0);
        grid->addWidget(actionBoxes[i], row++, 1);
    }
    intervalEdit = new QLineEdit(QStringLiteral("1000"), this);
    grid->addWidget(caption("播放间隔"), row, 0);
    grid->addWidget(named(intervalEdit, "lineEdit_interval"), row++, 1);
    countEdit = new QLineEdit(QStringLiteral("10"), this);
    grid->addWidget(caption("重复次数"), row, 0);
    grid->addWidget(named(countEdit, "lineEdit_count"), row++, 1);
    checkBox = new QCheckBox(tr("动作检查"), this);
    checkBox_2 = new QCheckBox(tr("2个小时"), this);
    grid->addWidget(named(checkBox, "checkBox"), row, 0);
    grid->addWidget(named(checkBox_2, "checkBox_2"), row++, 1);
    pb_start = new QPushButton(tr("开始测试"), this);
    pb_stop = new QPushButton(tr("停止测试"), this);
    pb_stop->setEnabled(false);
    grid->addWidget(named(pb_start, "pb_start"), row, 0);
    grid->addWidget(named(pb_stop, "pb_stop"), row++, 1);
    progressBar = new QProgressBar(this);
    progressBar->setRange(0, 100);
    percentageLabel = new QLabel(this);
    grid->addWidget(caption("老化进度"), row, 0);
    grid->addWidget(named(progressBar, "progressBar"), row, 1);
    grid->addWidget(named(percentageLabel, "label_percentage"), row++, 2);
    maxTempLabel = new QLabel(this);
    grid->addWidget(caption("最高温度"), row, 0);
    grid->addWidget(named(maxTempLabel, "label_max_temp"), row++, 1);
    pb_check_ature = new QPushButton(tr("查看"), this);
    grid->addWidget(named(pb_check_ature, "pb_check_ature"), row++, 1);
}

void AgingTest::showWarning(const QString& title, const QString& text)
{
    QMessageBox::warning(this, title, text, QMessageBox::Ok);
}

void AgingTest::add_spin_box_list(QMap<QString, QList<uint16_t>> actionMap)
{
    actions = actionMap;
    for (auto* box : actionBoxes)
        for (auto it = actions.cbegin(); it != actions.cend(); ++it)
            box->addItem(it.key());
}

void AgingTest::add_port_nums(QStringList sl)
{
    // An unchanged list is left alone, because refilling the box would lose the port the user has
    // picked.
    bool same = portBox->count() == sl.size();
    for (int i = 0; same && i < sl.size(); ++i)
        same = portBox->itemText(i) == sl[i];
    if (same)
        return;
    portBox->clear();
    portBox->addItems(sl);
}

void AgingTest::on_pb_connect_clicked()
{
    // Only sends the request; the buttons and the state label change when the worker reports
    // status 5.
    emit connect_serial_signal(portBox->currentText(), baudEdit->text().toInt(), snEdit->text());
}

// Also called for status 1 and 2, so a lost link resets the form as the button does. With
// `testing` off, show_all_temp drops readings that still arrive and the ten zeros stay on display.
void AgingTest::on_pb_disconnect_clicked()
{
    stateLabel->setText(QStringLiteral("离线"));
    pb_connect->setEnabled(true);
    pb_disconnect->setEnabled(false);
    emit disconnect_serial_signal();
    snEdit->clear();
    fingerSnEdit->clear();
    testing = false;
    display->setTemperatures(std::vector<int8_t>(10, 0), QString());
}

void AgingTest::on_pb_start_clicked()
{
    // Exactly 19 characters are needed; a longer number is refused too.
    if (snEdit->text().size() != 19) {
        showWarning(QStringLiteral("sn码"), QStringLiteral("没有SN或SN码少于19位"));
        return;
    }
    set_percentage_clicked(0);
    if (!communication->isConnected() && testing)
        return;
    // The member is reused for each run and its lists are appended to below, so it is emptied
    // first.
    parameters.clear();
    // The settings are taken whatever the first selector holds, so a run
    // chosen in later selectors has its interval, count and names too.
    parameters.intervals.append(intervalEdit->text().toInt());
    parameters.cycleCount = countEdit->text().toInt();
    parameters.positionCheck = checkBox->checkState();
    parameters.timedMode = checkBox_2->checkState();
    parameters.fileSuffix = fingerSnEdit->text();
    parameters.progressMinimum = progressBar->minimum();
    parameters.progressMaximum = progressBar->maximum();
    // Adds a name for each of the four selectors, "None" included, while `actions` gets only the
    // chosen ones: A, None, B, None gives four names but two actions.
    for (auto* box : actionBoxes)
        parameters.actionNames << box->currentText();
    for (auto* box : actionBoxes) {
        const QString name = box->currentText();
        if (name == QLatin1String("None"))
            continue;
        // The worker commands and checks ten positions per action.
        const auto it = actions.constFind(name);
        if (it == actions.cend() || it->size() != 10) {
            showWarning(QStringLiteral("选择动作"), QStringLiteral("动作无效：%1").arg(name));
            return;
        }
        parameters.actions.append(*it);
    }
    if (parameters.actions.isEmpty()) {
        showWarning(QStringLiteral("选择动作"), QStringLiteral("没有选择动作"));
        return;
    }
    // Reached only when the checks have passed, so a refused start leaves buttons and flag as they
    // were.
    testing = true;
    pb_start->setEnabled(false);
    pb_stop->setEnabled(true);
    pb_start->setStyleSheet(QStringLiteral("background-color: rgb(0, 85, 127);"));
    pb_start->setText(QStringLiteral("测试中"));
    // The queued signal carries a copy, so later changes to the member don't reach a run already
    // requested.
    emit start_test_signsl(parameters);
}

void AgingTest::on_pb_stop_clicked()
{
    // The caption is the state: "停止测试" sends 1 and turns into "继续", which sends 2 and turns back.
    // The text compared here has to match the one set in buildForm and at the end of a run.
    if (pb_stop->text() == QStringLiteral("停止测试")) {
        pb_stop->setText(QStringLiteral("继续"));
        emit stop_test_signal(1);
    } else {
        pb_stop->setText(QStringLiteral("停止测试"));
        emit stop_test_signal(2);
    }
}

void AgingTest::on_pb_check_ature_clicked()
{
    display->show();
}

void AgingTest::on_checkBox_stateChanged(int state)
{
    checkState = state;
}

void AgingTest::on_checkBox_2_stateChanged(int state)
{
    checkState2 = state;
}

void AgingTest::set_percentage_clicked(double num)
{
    percentageLabel->setText(QString::number(num, 'g', 6) + QStringLiteral("%"));
    // The bar shows at least 1 and drops the fraction, while the label keeps the number: 0 gives
    // "0%" with the bar at 1, 37.56 gives "37.56%" with the bar at 37.
    progressBar->setValue(int(std::max(num, 1.0)));
}

void AgingTest::show_max_temp(uint16_t t, int)
{
    // The 16 bits hold a signed temperature, so 65531 means -5. Red starts at 51.
    const int value = int16_t(t);
    maxTempLabel->setText(QString::number(value) + QStringLiteral("度"));
    maxTempLabel->setStyleSheet(value > 50 ? QStringLiteral("color: red; font-size: 11px;")
                                           : QStringLiteral("color: black; font-size: 11px;"));
}

void AgingTest::show_all_temp(std::vector<int8_t> temps, QString sn)
{
    // Readings are skipped while the window is hidden, so one opened during a run fills with the
    // next reading. Log lines are added even when it is hidden.
    if (display->isVisible() && testing)
        display->setTemperatures(temps, sn);
}

void AgingTest::recv_test_log_clicked(QString line)
{
    display->appendLog(line);
}

void AgingTest::show_sn_clicked(QString s)
{
    // An empty number from the worker must not erase what the user typed.
    if (!s.isEmpty())
        snEdit->setText(s);
}

void AgingTest::updata_device_status(int ret)
{
    // Shared by codes 6 and 8. It also puts the stop caption back, since a run that ends while
    // paused would otherwise leave "继续" and the next run's first click would send 2.
    auto ended = [this] {
        testing = false;
        pb_start->setEnabled(true);
        pb_stop->setEnabled(false);
        pb_start->setStyleSheet(QString());
        pb_start->setText(QStringLiteral("开始测试"));
        pb_stop->setText(QStringLiteral("停止测试"));
    };
    switch (ret) {
    case 1:
        // The form is reset before the warning, because the message box holds this function until
        // the user closes it.
        on_pb_disconnect_clicked();
        showWarning(QStringLiteral("警告"), QStringLiteral("串口已断开"));
        break;
    case 2:
        on_pb_disconnect_clicked();
        showWarning(QStringLiteral("警告"), QStringLiteral("设备掉线"));
        break;
    case 3:
        showWarning(QStringLiteral("警告"), QStringLiteral("打开串口失败"));
        break;
    case 4:
        showWarning(QStringLiteral("警告"), QStringLiteral("握手失败"));
        break;
    case 5:
        pb_connect->setEnabled(false);
        pb_disconnect->setEnabled(true);
        stateLabel->setText(QStringLiteral("已连接"));
        break;
    case 6:
        ended();
        break;
    case 7:
        showWarning(QStringLiteral("SN"), QStringLiteral("sn少于19位"));
        break;
    case 8:
        ended();
        showWarning(QStringLiteral("测试结果"), QStringLiteral("测试不合格，温度过高"));
        break;
    default:
        break;
    }
}
