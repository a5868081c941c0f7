#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

class QPropertyAnimation;

// The connect slide switch of the legacy main windows. Dragging or clicking
// asks to connect or disconnect through connectionStateChanged; the window
// moves the switch back with switchOn/switchOff once its link attempt ends.
class SliderConnectWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int sliderPosition READ sliderPosition WRITE setSliderPosition NOTIFY sliderPositionChanged)

public:
    explicit SliderConnectWidget(QWidget* parent = nullptr);
    ~SliderConnectWidget() override;

    bool isConnected() const { return connected; }
    int sliderPosition() const { return sliderPosition_; }
    void setSliderPosition(int position);

    void switchOn(bool animated = true);
    void switchOff(bool animated = true);

signals:
    void connectionStateChanged(bool connected);
    void sliderPositionChanged(int position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int onPosition() const { return width() - knobSize; }
    void updateKnobRect();
    void animateTo(int position);

    bool connected = false;
    bool dragging = false;
    int sliderPosition_ = 0;
    int knobSize = 30;
    QRect knobRect;
    QPixmap trackPixmap;
    QPixmap offKnobPixmap;
    QPixmap onKnobPixmap;
    QPropertyAnimation* animation = nullptr;
};
