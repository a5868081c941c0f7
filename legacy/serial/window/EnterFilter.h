#pragma once

#include <QObject>

// Turns Return/Enter key presses on the watched widgets into one signal and
// swallows them, so a spin box commits its typed value only on Enter.
class EnterFilter : public QObject {
    Q_OBJECT

public:
    explicit EnterFilter(QObject* parent = nullptr);

signals:
    void EnterPressedSignal();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
