#include "CanFdInterfaceWidget.h"

#include <QIcon>
#include <QLabel>

CanFdInterfaceWidget::CanFdInterfaceWidget(int model, const QString& version, QWidget* parent)
    : QMainWindow(parent)
    , model_(model)
    , version_(version)
{
    setWindowTitle(QStringLiteral("Kaldor-Bench"));
    setWindowIcon(QIcon(QStringLiteral(":/image/corvane.png")));
    resize(1200, 800);
    title_ = new QLabel(tr("CAN-FD 控制窗口 · 型号 %1 · 版本 %2").arg(model_).arg(version_), this);
    title_->setObjectName(QStringLiteral("windowTitleLabel"));
    title_->setAlignment(Qt::AlignCenter);
    setCentralWidget(title_);
}
