#pragma once

#include <QPushButton>
#include <QWidget>

class QLineEdit;
class QTimer;

// A round minus (type 0) or plus (type 1) button that repeats while held:
// one click at the press, the next after 500 ms, then every 100 ms.
class NeonButton : public QPushButton {
    Q_OBJECT

public:
    NeonButton(int type, QWidget* parent = nullptr);

    void setButtonSize(int side);
    void setGlyphSize(int half) { glyphSize = half; update(); }
    int repeatInterval() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void handleRepeat();

private:
    int type;
    QTimer* repeatTimer = nullptr;
    bool pressed = false;
    bool hovered = false;
    int size = 36;
    int glyphSize = 6;
};

// A dark pill-shaped integer spin box: minus button, number field, plus button.
class ModernSpinBox : public QWidget {
    Q_OBJECT

public:
    explicit ModernSpinBox(QWidget* parent = nullptr);

    int currentValue() const { return value; }
    void setValue(int value);

    NeonButton* minus() const { return minusButton; }
    NeonButton* plus() const { return plusButton; }
    QLineEdit* field() const { return edit; }

signals:
    void valueChanged(int newValue);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString fieldStyle(const QString& colour, int pixelSize) const;

    NeonButton* minusButton = nullptr;
    NeonButton* plusButton = nullptr;
    QLineEdit* edit = nullptr;
    int value = 0;
    int minimum = 0;
    int maximum = 100;
    int step = 1;
    int boxWidth = 180;
    int boxHeight = 50;
    int buttonSize = 36;
    int glyphSize = 6;
    int fontPixelSize = 18;
};
