#pragma once

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QWidget>

class HandWithPressEffect;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPushButton;

// A zoomable view of one HandWithPressEffect with a row of pressure labels
// and a button that switches between the right and the left hand.
class WithPresseffect : public QWidget {
    Q_OBJECT

public:
    explicit WithPresseffect(QWidget* parent = nullptr);
    ~WithPresseffect() override;

    HandWithPressEffect* handItem() const { return m_handItem; }
    QGraphicsView* view() const { return m_view; }
    QGraphicsScene* scene() const { return m_scene; }
    bool isRightHand() const { return m_isRightHand; }
    double zoom() const { return m_zoom; }
    QPushButton* switchButton() const { return m_switchButton; }
    // Thumb, index, middle, ring, little finger, palm, back.
    QList<QLabel*> pressureLabels() const { return m_labels; }

public slots:
    void switchHand();

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onZoomIn();
    void onZoomOut();
    void onPressureChanged(int fingerIndex, double pressure);

private:
    void setupUI();
    void fitView();
    void updateRegionLabel(const QString& region, double pressure);
    void resetLabels();

    QGraphicsScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    HandWithPressEffect* m_handItem = nullptr;
    double m_zoom = 1.0;
    bool m_isRightHand = true;
    QPixmap m_rightHandPixmap;
    QPixmap m_leftHandPixmap;
    QList<QPointF> m_rightFingerPoints;
    QList<QPointF> m_leftFingerPoints;
    QPushButton* m_switchButton = nullptr;
    QList<QLabel*> m_labels;
};
