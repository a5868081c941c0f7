#pragma once

#include <QLineEdit>

// A line edit whose text always begins with a fixed label that the operator
// cannot delete or type into; the label is painted on a dark plate.
class FixedPrefixLineEdit : public QLineEdit {
    Q_OBJECT

public:
    FixedPrefixLineEdit(const QString& prefix, QWidget* parent = nullptr);

    QString fixedPrefix() const { return prefix; }
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString prefix;
};
