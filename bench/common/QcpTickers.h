#pragma once

// QCustomPlot tickers that place their ticks as the tool's value axes do: a
// fixed count of them, evenly from one end of the range to the other.

#include <qcustomplot.h>

#include <algorithm>

namespace kbbench {

class EvenTicker : public QCPAxisTicker {
public:
    explicit EvenTicker(int ticks)
        : ticks_(std::max(2, ticks))
    {
    }

protected:
    QVector<double> createTickVector(double, const QCPRange& range) override
    {
        QVector<double> ticks;
        for (int i = 0; i < ticks_; ++i)
            ticks << range.lower + range.size() * i / (ticks_ - 1);
        upper_ = range.upper;
        return ticks;
    }
    double upper() const { return upper_; }

private:
    int ticks_;
    double upper_ = 0;
};

// Labelled as the user window's curve cards label their time axis: the
// whole seconds back from the newest sample.
class CountdownTicker : public EvenTicker {
public:
    using EvenTicker::EvenTicker;

protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        return QString::number(std::max(0.0, upper() - tick), 'f', 0) + QLatin1Char('s');
    }
};

} // namespace kbbench
