#pragma once

#include <QRectF>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QPushButton;
class QSpinBox;

// A pill-shaped group of checkable tabs whose blue selector glides to the
// clicked tab.
class DarkNavGroup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QRectF selectorRect READ selectorRect WRITE setSelectorRect)

public:
    explicit DarkNavGroup(QWidget* parent = nullptr);

    void addTab(const QString& text, int id, const QString& iconPath);
    QButtonGroup* group() const { return buttonGroup; }

signals:
    void tabSelected(int id);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onBtnClicked(int id);
    QRectF selectorRect() const { return selectorRect_; }
    void setSelectorRect(QRectF r);

private:
    QHBoxLayout* layout = nullptr;
    QButtonGroup* buttonGroup = nullptr;
    QRectF selectorRect_;
};

// The top bar of the action configuration and cyclic tester window: the tab
// group on the left, the joint chooser with "切换" and "曲线" on the right.
class OverlayNavBar : public QWidget {
    Q_OBJECT

public:
    OverlayNavBar(int jointCount, QWidget* parent = nullptr);

    DarkNavGroup* navGroup() const { return navGroup_; }
    QSpinBox* jointChooser() const { return jointSpinBox; }
    QPushButton* switchJointButton() const { return switchButton; }
    QPushButton* curvesButton() const { return curveButton; }

signals:
    void sendJointCutSignal(int ind);
    void sendRealPlotSignal();

private:
    QPushButton* curveButton = nullptr;
    DarkNavGroup* navGroup_ = nullptr;
    QPushButton* switchButton = nullptr;
    QSpinBox* jointSpinBox = nullptr;
    int jointCount;
};
