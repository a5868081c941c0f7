#include "KeystoneInterfanceWidget.h"

#include <QIcon>
#include <QLabel>

KeystoneInterfanceWidget::KeystoneInterfanceWidget(const QString& version, QWidget* parent)
    : QMainWindow(parent)
    , version_(version)
{
    setWindowTitle(QStringLiteral("Kaldor-Bench"));
    setWindowIcon(QIcon(QStringLiteral(":/image/corvane.png")));
    resize(1200, 800);
    title_ = new QLabel(tr("Keystone 串口窗口 · 版本 %1").arg(version_), this);
    title_->setObjectName(QStringLiteral("windowTitleLabel"));
    title_->setAlignment(Qt::AlignCenter);
    setCentralWidget(title_);
}
