/*
 * Paints a titled grid of integers as coloured, numbered cells. The constructor fixes the number
 * of values, updateData swaps in a full list and schedules a repaint, and paintEvent lays the
 * cells out afresh from the current widget size, reading the list row by row.
 */
#include "SensorGridWidget.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

SensorGridWidget::SensorGridWidget(const QString& title, int rows, int cols, QWidget* parent)
    : QWidget(parent), title_(title), rows_(rows), cols_(cols)
{
    // This size is what updateData later compares with; a negative product gives an empty list.
    values_.fill(0, std::max(0, rows_ * cols_));
    setMinimumSize(100, 110);
    // Qt no longer clears the background, so paintEvent has to fill the whole widget before it
    // draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SensorGridWidget::updateData(QList<int> data)
{
    if (data.size() != values_.size())
        return;
    values_ = data;
    update();
}

QColor SensorGridWidget::colorForValue(int value, int maximum)
{
    double t = 0.0;
    if (maximum > 0)
        t = static_cast<double>(value) / maximum;
    else
        t = value > 0 ? 1.0 : 0.0;
    t = std::clamp(t, 0.0, 1.0);

    static const QColor stops[5] = {
        QColor(13, 71, 161), QColor(66, 165, 245), QColor(38, 166, 154),
        QColor(255, 202, 40), QColor(211, 47, 47),
    };
    int segment = 3;
    if (t < 0.25)
        segment = 0;
    else if (t < 0.5)
        segment = 1;
    else if (t < 0.75)
        segment = 2;
    // Position inside the segment, 0 to 1. For 60 of 100, t is 0.6, segment 2, u about 0.4:
    // between teal and amber, giving (124, 180, 108).
    const double u = (t - segment * 0.25) * 4.0;
    const QColor& a = stops[segment];
    const QColor& b = stops[segment + 1];
    auto channel = [u](int from, int to) { return static_cast<int>(from + (to - from) * u); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()), 255);
}

QRectF SensorGridWidget::cellArea(int width, int height)
{
    // At 400 x 280 the margins are 10 and 7 and the title band 40, so the cells fill 380 x 226
    // from (10, 47).
    const int mx = std::max(2, width / 40);
    const int my = std::max(2, height / 40);
    const int titleBand = std::max(15, height / 7);
    return QRectF(mx, titleBand + my, width - 2 * mx, height - titleBand - 2 * my);
}

void SensorGridWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), QColor(239, 239, 239));

    QFont titleFont("Arial", 12);
    titleFont.setWeight(QFont::Bold);
    painter.setFont(titleFont);
    painter.setPen(QColor(0, 87, 88));
    painter.drawText(QRect(0, 0, w, 30), Qt::AlignCenter, title_);

    const QRectF area = cellArea(w, h);
    if (area.width() <= 0 || area.height() <= 0 || rows_ <= 0 || cols_ <= 0)
        return;
    const double cw = area.width() / cols_;
    const double ch = area.height() / rows_;

    painter.setFont(QFont("Arial", 8));
    for (int i = 0; i < rows_; ++i) {
        for (int j = 0; j < cols_; ++j) {
            const int k = i * cols_ + j;
            if (k >= values_.size())
                continue;
            const QRectF cell(area.left() + j * cw, area.top() + i * ch, cw, ch);
            painter.setPen(QPen(Qt::lightGray));
            // Values above 100 keep the red end colour, but their real number is still written.
            painter.setBrush(colorForValue(values_[k], 100));
            painter.drawRect(cell);
            painter.setPen(Qt::white);
            painter.drawText(cell, Qt::AlignCenter, QString::number(values_[k]));
        }
    }
}
