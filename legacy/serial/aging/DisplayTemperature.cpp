/*
 * Builds a fixed-size window for the temperatures, the serial number and the log, and refreshes it
 * on request. The constructor gives each value label an object name, and setTemperatures finds the
 * labels again by that name, so the two must agree.
 */
#include "legacy/serial/aging/DisplayTemperature.h"

#include <QLabel>
#include <QTextEdit>

DisplayTemperature::DisplayTemperature(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(tr("设备温度"));
    setFixedSize(520, 237);
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint & ~Qt::WindowMaximizeButtonHint);
    auto label = [this](const QString& text, int x, int y, int w, int h, int points, const QString& name = {}) {
        auto* l = new QLabel(text, this);
        l->setGeometry(x, y, w, h);
        QFont f = l->font();
        f.setPointSize(points);
        l->setFont(f);
        if (!name.isEmpty())
            l->setObjectName(name);
        return l;
    };
    label(tr("设备温度"), 10, 10, 81, 20, 12);
    label(tr("设备SN:"), 10, 40, 61, 20, 11);
    label_SN = label(QString(), 70, 40, 201, 20, 11, QStringLiteral("label_SN"));
    // Two columns by five rows: i = 3 gives y = 100 and captionX = 160, so caption 4# stands at
    // 160 and its value label_t4 at 200.
    for (int i = 0; i < 10; ++i) {
        const int y = 70 + 30 * (i / 2);
        const int captionX = i % 2 == 0 ? 40 : 160;
        label(QStringLiteral("%1#").arg(i + 1), captionX, y, 41, 19, 11);
        label(QString(), captionX + 40, y, 41, 19, 11, QStringLiteral("label_t%1").arg(i + 1));
    }
    textEdit = new QTextEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setGeometry(240, 60, 271, 161);
}

void DisplayTemperature::setTemperatures(std::vector<int8_t> temps, QString serialNumber)
{
    label_SN->setText(serialNumber);
    for (int i = 1; i <= 10; ++i) {
        // With fewer than ten temperatures the remaining labels are cleared, so no old reading
        // stays on show.
        if (auto* l = findChild<QLabel*>(QStringLiteral("label_t%1").arg(i)))
            l->setText(size_t(i - 1) < temps.size() ? QString::number(int(temps[size_t(i - 1)])) : QString());
    }
}

void DisplayTemperature::appendLog(const QString& line)
{
    textEdit->append(line);
}
