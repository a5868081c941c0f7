#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

// One titled grid of tactile cells: each cell shows its value as a colour of
// a five-stop scale and as a number.
class SensorGridWidget : public QWidget {
    Q_OBJECT

public:
    SensorGridWidget(const QString& title, int rows, int cols, QWidget* parent = nullptr);

    QString title() const { return title_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    QList<int> values() const { return values_; }

    // Colour of a value on the scale dark blue - light blue - teal - amber - red,
    // with `maximum` at the red end.
    static QColor colorForValue(int value, int maximum);
    // The rectangle the cells fill in a widget of the given size (below the
    // title band, inside the margins); empty when nothing fits.
    static QRectF cellArea(int width, int height);

public slots:
    // Takes the list only when it holds exactly rows x cols values.
    void updateData(QList<int> data);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    int rows_;
    int cols_;
    QList<int> values_;
};
