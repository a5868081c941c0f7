/*
 * Builds a firmware-update page and connects it to a transfer that asks for the hand's status by
 * polling. The form creates the named widgets first, and the page then binds its button slots by
 * those names. Starting an update loads an image, locks the start button and hands the image to
 * the transfer; its hooks come back as page signals for step records, chunks, polls, resets, log
 * lines and button state. After each poll the page tells the transfer that the owner has answered,
 * which keeps status reads in step with the requests.
 */
#include "legacy/serial/ota/UsbOtaUpdate.h"

#include "legacy/common/TextFit.h"
#include "legacy/serial/ota/OtaPageCommon.h"
#include "legacy/serial/protocol/Crc16.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

// Creates the widgets as descendants of the page, which therefore owns them. The object names are
// more than labels: the page's constructor finds the button slots through them.
void UsbOtaUpdateForm::setupUi(QWidget* page)
{
    page->setObjectName(QStringLiteral("UsbOtaUpdate"));
    page->resize(861, 614);
    horizontalLayout_12 = new QHBoxLayout(page);
    horizontalLayout_12->setObjectName(QStringLiteral("horizontalLayout_12"));
    horizontalLayout_12->setContentsMargins(5, 5, 5, 5);
    widget = new QWidget(page);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout_2 = new QVBoxLayout(widget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    widget_3 = new QWidget(widget);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    widget_3->setMinimumHeight(30);
    widget_3->setMaximumHeight(80);
    horizontalLayout = new QHBoxLayout(widget_3);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // The expanding spacer takes the free width and pushes the buttons to the right edge.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto button = [&](const char* name) {
        auto* b = new QPushButton(widget_3);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(150, 40);
        textfit::keepCaptionWhole(b, 150);
        horizontalLayout->addWidget(b);
        return b;
    };
    // Each name has to match the middle part of a slot of the page, as in
    // on_pb_query_version_clicked; renaming one side alone leaves the button without effect.
    pb_query_version = button("pb_query_version");
    pb_start_update = button("pb_start_update");
    pb_update_log = button("pb_update_log");
    verticalLayout_2->addWidget(widget_3);
    textEdit = new QTextEdit(widget);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    verticalLayout_2->addWidget(textEdit);
    horizontalLayout_12->addWidget(widget);
    retranslateUi(page);
}

// Sets the captions only, so it needs the widgets that setupUi has created.
void UsbOtaUpdateForm::retranslateUi(QWidget* page)
{
    page->setWindowTitle(QCoreApplication::translate("UsbOtaUpdate", "UsbOta"));
    pb_query_version->setText(QCoreApplication::translate("UsbOtaUpdate", "查询版本号"));
    pb_start_update->setText(QCoreApplication::translate("UsbOtaUpdate", "开始升级"));
    pb_update_log->setText(QCoreApplication::translate("UsbOtaUpdate", "保存日志"));
}

namespace {

FirmwareTransfer::Variant serialVariant()
{
    FirmwareTransfer::Variant v;
    v.noReplyMarker = 99;
    v.polls = true;
    v.retryWithNoCheck = true;
    v.requestLogText = QCoreApplication::translate("UsbOtaUpdate", "正在尝试发送升级请求...");
    v.verdictFirstWaitMs = 5;
    v.restartPeriodMs = 400;
    v.endResetB = 2;
    return v;
}

} // namespace

UsbOtaUpdate::UsbOtaUpdate(QWidget* parent)
    : QWidget(parent)
    , ui(new UsbOtaUpdateForm)
    , transfer_(serialVariant(), otaStatus, otaReplied)
{
    FirmwareTransfer::Hooks hooks;
    hooks.sendStep = [this](int step, const QByteArray& data) {
        // The record is the step byte followed by the data. An update request has 4 bytes of size
        // and 2 of packet count, so it goes out as 7 bytes.
        const QByteArray record = QByteArray(1, char(step)) + data;
        emit sendOtaRequet(record, int(record.size()));
    };
    hooks.sendNoCheckRequest = [this](const QByteArray& data) {
        // The fixed length 7 is the step byte 1 plus the 6 bytes of updateRequestData; it has to
        // change if that layout does.
        emit sendOtaNoCheckRequet(QByteArray(1, char(1)) + data, 7);
    };
    hooks.sendChunk = [this](const QByteArray& chunk) { emit sendOtaPacket(chunk); };
    hooks.poll = [this](bool flag) {
        // With a direct connection, emit returns after the receiving slot has run, so the answer
        // is counted once the status is in place. Over a queued connection pollAnswered would run
        // too early, and the transfer could read the status of an earlier poll.
        emit obtain_upgrade_return_value(flag);
        // The owner has handled the poll: the status it copied is this poll's.
        transfer_.pollAnswered();
    };
    hooks.reset = [this](int a, int b) { emit resert_signal(a, b); };
    hooks.log = [this](const QString& line) { emit showOtaLog(line); };
    hooks.tr = [](const char* source) { return QCoreApplication::translate("UsbOtaUpdate", source); };
    hooks.buttonStatus = [this](int id) { emit selete_pb_status(id); };
    // Runs on the transfer's thread, so the mode is read atomically, and anew for each packet.
    // Mode 1 gives CRC-16/XMODEM and mode 2 CRC-16/MODBUS; with another value the packet is
    // refused and not sent.
    hooks.packetCheck = [this](const QByteArray& packet, uint16_t& crc) {
        const auto* p = reinterpret_cast<const uint8_t*>(packet.constData());
        switch (crcMode.load()) {
        case 1:
            crc = crc16Xmodem(p, size_t(packet.size()));
            return true;
        case 2:
            crc = crc16Modbus(p, size_t(packet.size()));
            return true;
        default:
            return false;
        }
    };
    transfer_.setHooks(std::move(hooks));

    ui->setupUi(this);
    connect(this, &UsbOtaUpdate::showOtaLog, this, &UsbOtaUpdate::showOtaUpdateLogClicket);
    connect(this, &UsbOtaUpdate::selete_pb_status, this, &UsbOtaUpdate::selete_pb_status_clicked);
    // Needs the named children, so it follows setupUi. It connects the on_..._clicked slots;
    // connecting them by hand as well would run each slot twice per click.
    QMetaObject::connectSlotsByName(this);
    ui->textEdit->setReadOnly(true);
    setStyleSheet(otapage::styleSheet());
}

UsbOtaUpdate::~UsbOtaUpdate()
{
    // The transfer thread emits through this page: it ends before the page does.
    transfer_.stopAndJoin();
    // Frees the holder of the widget pointers; the widgets are children of the page and go with
    // QWidget's destructor.
    delete ui;
}

void UsbOtaUpdate::showOtaUpdateLogClicket(QString str)
{
    ui->textEdit->append(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
                         + QLatin1Char(' ') + str);
}

void UsbOtaUpdate::selete_pb_status_clicked(int id)
{
    // 0 releases the start button and 1 locks it; another id leaves it as it is.
    if (id == 0)
        ui->pb_start_update->setEnabled(true);
    else if (id == 1)
        ui->pb_start_update->setEnabled(false);
}

void UsbOtaUpdate::on_pb_query_version_clicked()
{
    ui->textEdit->append(otapage::versionLine(softwareVersion, hardwareVersion, serialNumber));
}

QString UsbOtaUpdate::chooseFirmwareFile()
{
    return otapage::chooseFirmwareFile(this);
}

QString UsbOtaUpdate::chooseLogFile()
{
    return otapage::chooseLogFile(this);
}

void UsbOtaUpdate::showMessage(bool error, const QString& title, const QString& text)
{
    otapage::showMessage(this, error, title, text);
}

void UsbOtaUpdate::on_pb_start_update_clicked()
{
    const QByteArray image = otapage::imageForUpdate(
        connected, firmwareFile, [this] { return chooseFirmwareFile(); },
        [this](const QString& line) { showOtaUpdateLogClicket(line); }, staticMetaObject.className());
    // Leaves before the log is cleared, so the line that explains the refusal stays readable.
    if (image.isEmpty())
        return;
    ui->textEdit->clear();
    // Stays locked until the transfer sends button status 0, which arrives through
    // selete_pb_status.
    ui->pb_start_update->setEnabled(false);
    transfer_.start(image, handSession);
}

void UsbOtaUpdate::on_pb_update_log_clicked()
{
    // The text is taken before the file dialog is asked for, so lines logged in the meantime are
    // not in the saved file.
    const QString text = ui->textEdit->toPlainText();
    otapage::saveLogAs(
        text, chooseLogFile(),
        [this](bool error, const QString& title, const QString& message) { showMessage(error, title, message); },
        staticMetaObject.className());
}
