/*
 * Puts one hand item into a graphics scene and mirrors the pressures it reports in seven labels.
 * setupUI loads both pictures and both sets of finger points, starts with the right hand and
 * connects the item's signals to the labels. switchHand gives the same item the other hand's
 * picture and spot positions and sets the readings back to zero. The label list is shared by these
 * paths and addressed by index: 0 to 4 are the fingers from the thumb on, 5 is the palm and 6 the
 * back.
 */
#include "WithPresseffect.h"

#include "HandWithPressEffect.h"

#include <QDebug>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTransform>
#include <QVBoxLayout>

namespace {
const char* const kLabelStyle =
    "QLabel {   background-color: #f0f0f0;   border: 1px solid #cccccc;   border-radius: 8px;   "
    "padding: 8px 12px;   font-family: Arial, sans-serif;   font-size: 12px;   font-weight: bold;   "
    "color: #333333;   min-width: 80px;   text-align: center;}";
const char* const kHintStyle = "QLabel {   color: #666666;   font-size: 11px;   padding: 5px 0px;}";

// Region spots of each hand: palm A, palm B, palm C, back.
const QPointF kRightRegions[] = {{0.68, 0.53}, {0.631, 0.611}, {0.62, 0.73}, {0.394, 0.66}};
// Mirror image of the right hand: each x is 1 minus the right one (0.68 becomes 0.32) and y stays
// the same. The finger points in setupUI follow the same rule, so a moved spot needs changing on
// both sides. setupUI passes no region positions, so the item's own hold until the first switch.
const QPointF kLeftRegions[] = {{0.32, 0.53}, {0.369, 0.611}, {0.38, 0.73}, {0.606, 0.66}};
} // namespace

WithPresseffect::WithPresseffect(QWidget* parent) : QWidget(parent)
{
    m_zoom = 1.0;
    m_isRightHand = true;
    setupUI();
}

WithPresseffect::~WithPresseffect() = default;

void WithPresseffect::setupUI()
{
    auto* layout = new QVBoxLayout(this);
    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setDragMode(QGraphicsView::ScrollHandDrag);
    layout->addWidget(m_view);

    // A picture that can't be loaded leaves a null pixmap here; switchHand tests for that before
    // using one.
    m_rightHandPixmap = QPixmap(QStringLiteral(":/image/righthand.png"));
    m_leftHandPixmap = QPixmap(QStringLiteral(":/image/lefthand.png"));
    m_rightFingerPoints = {{0.958, 0.43}, {0.725, 0.11}, {0.665, 0.09}, {0.61, 0.09}, {0.55, 0.10}};
    m_leftFingerPoints = {{0.042, 0.43}, {0.275, 0.11}, {0.335, 0.09}, {0.39, 0.09}, {0.45, 0.10}};

    m_handItem = new HandWithPressEffect(m_rightHandPixmap, m_rightFingerPoints, nullptr);
    qDebug() << "[ProductSwitch] WithPresseffect::setupUI: before m_scene->addItem(m_handItem)";
    // The scene takes ownership of the item here, which is why it was created without a parent.
    m_scene->addItem(m_handItem);

    connect(m_handItem, &HandWithPressEffect::pressureChanged, this, &WithPresseffect::onPressureChanged);
    // With the item as context, this connection ends when the item is destroyed. The direct type
    // runs the lambda inside the item's emit, so the label has changed by the time the emit
    // returns.
    connect(m_handItem, &HandWithPressEffect::palmPressureChanged, m_handItem,
            [this](double pressure) { updateRegionLabel(QStringLiteral("palm"), pressure); },
            Qt::DirectConnection);
    connect(m_handItem, &HandWithPressEffect::backPressureChanged, m_handItem,
            [this](double pressure) { updateRegionLabel(QStringLiteral("back"), pressure); },
            Qt::DirectConnection);

    auto* controls = new QGroupBox(this);
    auto* controlsLayout = new QVBoxLayout(controls);
    auto* buttonRow = new QHBoxLayout;
    m_switchButton = new QPushButton(tr("切换左/右手"), controls);
    connect(m_switchButton, &QPushButton::clicked, this, &WithPresseffect::switchHand);
    buttonRow->addWidget(m_switchButton);
    controlsLayout->addLayout(buttonRow);

    auto* labelsBox = new QGroupBox(controls);
    auto* labelsLayout = new QVBoxLayout(labelsBox);
    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(8);
    labelRow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(labelsBox);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(kLabelStyle);
        labelRow->addWidget(label);
        m_labels.append(label);
    }
    // Needs the labels appended above, since it walks the list and sets a start text for each.
    resetLabels();
    labelsLayout->addLayout(labelRow);
    auto* hint = new QLabel(tr("实时压力监控 - 所有压力值实时更新"), labelsBox);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(kHintStyle);
    labelsLayout->addWidget(hint);
    controlsLayout->addWidget(labelsBox);
    layout->addWidget(controls);

    fitView();
}

void WithPresseffect::resetLabels()
{
    const QString texts[] = {tr("拇指: 0 g"), tr("食指: 0 g"), tr("中指: 0 g"), tr("无名指: 0 g"),
                             tr("小指: 0 g"), tr("手心: 0 g"), tr("手背: 0 g")};
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setText(texts[i]);
}

void WithPresseffect::onPressureChanged(int fingerIndex, double pressure)
{
    // Only the five fingers have a prefix here; labels 5 and 6 belong to updateRegionLabel.
    if (fingerIndex < 0 || fingerIndex > 4)
        return;
    const QString prefixes[] = {tr("拇指: "), tr("食指: "), tr("中指: "), tr("无名指: "), tr("小指: ")};
    // The 'g' format drops trailing zeros: 12.5 on finger 0 reads "拇指: 12.5 g" and 300.0 reads
    // 300.
    m_labels[fingerIndex]->setText(prefixes[fingerIndex] + QString("%1").arg(pressure, 0, 'g')
                                   + QStringLiteral(" g"));
}

// Takes the names "palm" and "back"; another name changes no label.
void WithPresseffect::updateRegionLabel(const QString& region, double pressure)
{
    const QString value = QString("%1").arg(pressure, 0, 'g') + QStringLiteral(" g");
    if (region == QLatin1String("palm"))
        m_labels[5]->setText(tr("手心: ") + value);
    else if (region == QLatin1String("back"))
        m_labels[6]->setText(tr("手背: ") + value);
}

void WithPresseffect::switchHand()
{
    if (!m_handItem)
        return;
    m_handItem->clearSpotItems();
    m_isRightHand = !m_isRightHand;
    const QPixmap& picture = m_isRightHand ? m_rightHandPixmap : m_leftHandPixmap;
    const QList<QPointF>& points = m_isRightHand ? m_rightFingerPoints : m_leftFingerPoints;
    if (picture.isNull()) {
        qDebug() << "Error: Hand pixmap is null";
        return;
    }
    m_handItem->setHandPixmap(picture);
    m_handItem->setFingerPoints(points);
    const QPointF* regions = m_isRightHand ? kRightRegions : kLeftRegions;
    m_handItem->setPalmSpotPositions(regions[0], regions[1], regions[2]);
    m_handItem->setBackSpotPosition(regions[3]);
    // The new hand starts without load. The labels are reset after the pressures, so they end on
    // their start text whatever the item's signals write to them while it is being zeroed.
    m_handItem->setAllFingerPressures(0);
    m_handItem->setPalmPressures(0, 0, 0);
    m_handItem->setBackPressure(0);
    resetLabels();
    m_scene->update();
    fitView();
}

void WithPresseffect::onZoomIn()
{
    m_zoom *= 1.2;
    m_view->setTransform(QTransform::fromScale(m_zoom, m_zoom));
}

void WithPresseffect::onZoomOut()
{
    m_zoom /= 1.2;
    m_view->setTransform(QTransform::fromScale(m_zoom, m_zoom));
}

void WithPresseffect::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitView();
}

void WithPresseffect::fitView()
{
    if (!m_scene || !m_view)
        return;
    // A fixed scale, independent of picture and widget size. setTransform replaces the view's
    // matrix instead of multiplying it, so repeated resizes do not shrink the picture further.
    m_view->setTransform(QTransform::fromScale(0.18, 0.18));
    m_view->centerOn(m_scene->sceneRect().center());
}
