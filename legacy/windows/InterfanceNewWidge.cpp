#include "InterfanceNewWidge.h"

#include <QIcon>
#include <QLabel>

InterfanceNewWidge::InterfanceNewWidge(const QString& version, int model, QWidget* parent)
    : QMainWindow(parent)
    , version_(version)
    , model_(model < 1 ? 10 : model)
{
    setWindowTitle(QStringLiteral("Kaldor-Bench"));
    setWindowIcon(QIcon(QStringLiteral(":/image/corvane.png")));
    resize(1200, 800);
    title_ = new QLabel(tr("串口控制窗口 · %1 关节 · 版本 %2").arg(model_).arg(version_), this);
    title_->setObjectName(QStringLiteral("windowTitleLabel"));
    title_->setAlignment(Qt::AlignCenter);
    setCentralWidget(title_);
}
