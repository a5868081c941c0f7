/*
 * Runs a serial debug panel whose port work is done by a worker living on a second thread. Button
 * handlers only emit sigOpen, sigClose and sigSend; because the worker belongs to the other
 * thread, these arrive there as queued calls, and its results return to the panel the same way.
 * The connected flag decides what the connect button does next: it is set when a successful open
 * is reported, and cleared by a failed one or by a disconnect click.
 */
#include "legacy/serial/tools/Axis3.h"

#include "legacy/serial/protocol/LegacyPortList.h"
#include "legacy/serial/protocol/SerialWorker.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Creates a control owned by its parent. The object name matters beyond debugging: the slots are
// later matched to the buttons by it.
template <class T>
T* place(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

} // namespace

void Axis3Form::setupUi(QWidget* Axis3)
{
    if (Axis3->objectName().isEmpty())
        Axis3->setObjectName(QStringLiteral("Axis3"));
    Axis3->resize(875, 617);
    label = place<QLabel>(Axis3, "label", 50, 50, 61, 31);
    comboBox = place<QComboBox>(Axis3, "comboBox", 130, 50, 111, 31);
    label_2 = place<QLabel>(Axis3, "label_2", 50, 98, 61, 31);
    comboBox_2 = place<QComboBox>(Axis3, "comboBox_2", 130, 100, 111, 31);
    // Reserves index 0, whose text retranslateUi fills in; setItemText does nothing for an index
    // that does not exist.
    comboBox_2->addItem(QString());
    label_3 = place<QLabel>(Axis3, "label_3", 30, 160, 81, 31);
    le_reg = place<QLineEdit>(Axis3, "le_reg", 30, 200, 91, 31);
    label_4 = place<QLabel>(Axis3, "label_4", 140, 160, 81, 31);
    le_sub = place<QLineEdit>(Axis3, "le_sub", 140, 200, 91, 31);
    label_5 = place<QLabel>(Axis3, "label_5", 250, 160, 81, 31);
    le_rw = place<QLineEdit>(Axis3, "le_rw", 250, 200, 91, 31);
    le_data = place<QLineEdit>(Axis3, "le_data", 30, 280, 351, 41);
    pb_seek = place<QPushButton>(Axis3, "pb_seek", 20, 360, 91, 41);
    pb_connect = place<QPushButton>(Axis3, "pb_connect", 120, 360, 91, 41);
    pb_send = place<QPushButton>(Axis3, "pb_send", 230, 360, 91, 41);
    textEdit = place<QTextEdit>(Axis3, "textEdit", 400, 20, 431, 441);
    retranslateUi(Axis3);
    // Must come after the buttons exist and are named, since it ties on_pb_seek_clicked and its
    // siblings to the children by object name.
    QMetaObject::connectSlotsByName(Axis3);
}

void Axis3Form::retranslateUi(QWidget* Axis3)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("Axis3", text); };
    Axis3->setWindowTitle(tr("Form"));
    label->setText(tr("串口"));
    label_2->setText(tr("波特率"));
    // This text is read back with toInt as the baud rate, so a translation has to remain a plain
    // number.
    comboBox_2->setItemText(0, tr("19200"));
    label_3->setText(tr("主寄存器"));
    label_4->setText(tr("子寄存器"));
    label_5->setText(tr("读写位"));
    pb_seek->setText(tr("搜索端口"));
    pb_connect->setText(tr("连接"));
    pb_send->setText(tr("测试"));
}

Axis3::Axis3(QWidget* parent)
    : QWidget(parent)
{
    ui = new Axis3Form;
    ui->setupUi(this);
    // Created without a parent because Qt refuses to move an object that has one to another
    // thread.
    worker = new SerialWorker(nullptr);
    worker->moveToThread(&workerThread);
    // The worker is freed through its own thread as that thread finishes, so the destructor does
    // not delete it.
    connect(&workerThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &Axis3::sigOpen, worker, &SerialWorker::openPort);
    connect(this, &Axis3::sigClose, worker, &SerialWorker::closePort);
    connect(this, &Axis3::sigSend, worker, &SerialWorker::sendRequest);
    connect(worker, &SerialWorker::openSerailResult, this, &Axis3::openSerailResultClicked);
    connect(worker, &SerialWorker::responseReady, this, &Axis3::responseReceived);
    connect(worker, &SerialWorker::manufacturerInformation, this, &Axis3::manufacturerInformationClicked);
    workerThread.start(QThread::InheritPriority);
}

Axis3::~Axis3()
{
    // The thread must have ended before the workerThread member is destroyed, so quit is followed
    // by a wait. Deleting ui frees only the struct of pointers; the controls are children of the
    // panel and go with it.
    workerThread.quit();
    workerThread.wait();
    delete ui;
}

FrameData Axis3::testRequest()
{
    FrameData frame;
    frame.cmd = 16;
    frame.childId = 1;
    frame.writeFlag = 1;
    for (int k = 0; k < 10; ++k) {
        // Ten values from 1000 to 2800, low byte first: k = 0 gives E8 03, k = 9 gives F0 0A,
        // twenty bytes in all.
        const unsigned value = 1000 + 200 * unsigned(k);
        frame.data.append(char(value & 0xFF));
        frame.data.append(char((value >> 8) & 0xFF));
    }
    return frame;
}

void Axis3::on_pb_seek_clicked()
{
    const QStringList names = legacySerialPortNames();
    // Equal counts are required first, so the loop's index is valid in both lists. An unchanged
    // list is left alone, which keeps the user's selection.
    bool same = ui->comboBox->count() == names.size();
    for (int i = 0; same && i < names.size(); ++i)
        same = ui->comboBox->itemText(i) == names[i];
    if (same)
        return;
    ui->comboBox->clear();
    ui->comboBox->addItems(names);
}

void Axis3::on_pb_connect_clicked()
{
    // Once a port is open the button reads "断开连接" and closes it again, so
    // the panel never keeps a port it cannot give back.
    if (connected) {
        connected = false;
        ui->pb_connect->setText(QStringLiteral("连接"));
        ui->pb_connect->setEnabled(true);
        emit sigClose();
        return;
    }
    const QString portName = ui->comboBox->currentText();
    const int baudRate = ui->comboBox_2->currentText().toInt();
    if (portName.isEmpty()) {
        ui->pb_connect->setText(QStringLiteral("连接"));
        ui->pb_connect->setEnabled(true);
        emit sigClose();
        return;
    }
    ui->pb_connect->setText(QStringLiteral("连接中.."));
    // Stays disabled until openSerailResultClicked runs, so a second click cannot queue another
    // open meanwhile.
    ui->pb_connect->setEnabled(false);
    emit sigOpen(portName, baudRate);
}

void Axis3::openSerailResultClicked(int ret)
{
    if (ret == 0) {
        ui->pb_connect->setText(QStringLiteral("断开连接"));
        // Enabled so that it can close the port it opened.
        ui->pb_connect->setEnabled(true);
        connected = true;
    } else {
        ui->pb_connect->setText(QStringLiteral("连接"));
        ui->pb_connect->setEnabled(true);
        connected = false;
    }
}

void Axis3::on_pb_send_clicked()
{
    const FrameData request = testRequest();
    // Logs the data bytes alone; cmd, childId and writeFlag do not appear in this line.
    qDebug().noquote() << "packet: " + QString::fromLatin1(request.data.toHex(' ').toUpper());
    emit sigSend(request);
}

void Axis3::responseReceived(FrameData f)
{
    qDebug().noquote() << "Received data:" + QString::fromLatin1(f.data.toHex());
}

void Axis3::onErrorOccurred(QString) { }

void Axis3::manufacturerInformationClicked(QStringList) { }
