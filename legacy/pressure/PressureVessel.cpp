/*
 * Shows the hand picture above a fixed-height box of seven total labels and passes incoming data
 * to them. Region values go to the picture and totals to the labels on separate paths, so a caller
 * has to feed both to keep them in step. The page holds no hand type of its own: it asks the
 * picture which hand it shows and requests a change through a signal tied to the picture's slot in
 * the constructor.
 */
#include "PressureVessel.h"

#include "PressureNewWidget.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const char* const kTotalStyle =
    "QLabel {   background-color: #f0f0f0;   border: 1px solid #cccccc;   border-radius: 8px;   "
    "padding: 8px 12px;   font-family: Arial, sans-serif;   font-size: 12px;   font-weight: bold;   "
    "color: #333333;   min-width: 80px;   text-align: center;}";
const char* const kCaptionStyle = "QLabel {   color: #666666;   font-size: 11px;   padding: 5px 0px;}";
} // namespace

PressureVessel::PressureVessel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    handView_ = new PressureNewWidget(this);
    // Stretch 1 gives the picture whatever height the 170-pixel box below leaves over.
    layout->addWidget(handView_, 1);

    auto* outer = new QGroupBox(this);
    outer->setFixedHeight(170);
    auto* outerLayout = new QVBoxLayout(outer);
    auto* inner = new QGroupBox(outer);
    auto* innerLayout = new QVBoxLayout(inner);
    outerLayout->addWidget(inner);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->setContentsMargins(0, 0, 0, 0);
    auto makeLabel = [&](const QString& text) {
        auto* label = new QLabel(text, inner);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(kTotalStyle);
        row->addWidget(label);
        return label;
    };
    thumbLabel_ = makeLabel(tr("拇指: 0 g"));
    indexLabel_ = makeLabel(tr("食指: 0 g"));
    middleLabel_ = makeLabel(tr("中指: 0 g"));
    ringLabel_ = makeLabel(tr("无名指: 0 g"));
    littleLabel_ = makeLabel(tr("小指: 0 g"));
    palmLabel_ = makeLabel(tr("手心: 0 g"));
    backLabel_ = makeLabel(tr("手背: 0 g"));
    innerLayout->addLayout(row);

    auto* caption = new QLabel(tr("实时压力监控 - 所有压力值实时更新"), inner);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(kCaptionStyle);
    innerLayout->addWidget(caption);

    layout->addWidget(outer);

    connect(this, &PressureVessel::sendUpdateImageSingnal, handView_,
            &PressureNewWidget::onUpdateImageClicket);
}

PressureVessel::~PressureVessel() = default;

QList<QLabel*> PressureVessel::totalLabels() const
{
    // updateTotals pairs these labels with its prefixes by index, so both lists have to keep this
    // order.
    return {thumbLabel_, indexLabel_, middleLabel_, ringLabel_, littleLabel_, palmLabel_, backLabel_};
}

void PressureVessel::setRegionData(QMap<int, QList<int>> data)
{
    handView_->setRegionValues(data);
}

void PressureVessel::updateTotals(QList<int> totals)
{
    const QString prefixes[] = {tr("拇指: "), tr("食指: "), tr("中指: "), tr("无名指: "),
                                tr("小指: "), tr("手心: "), tr("手背: ")};
    // With totals {120, 30} the thumb reads 120 g, the index finger 30 g, and the other five
    // labels keep their text.
    const QList<QLabel*> labels = totalLabels();
    // The windows always pass seven; a shorter list must not be read past its end.
    const int count = std::min<int>(labels.size(), totals.size());
    for (int i = 0; i < count; ++i)
        labels[i]->setText(prefixes[i] + QString::number(totals[i]) + QStringLiteral(" g"));
}

void PressureVessel::setHandType(int type)
{
    // The signal carries no hand type, so it goes out only on a difference; asking for the hand
    // already shown does nothing.
    if (type != handView_->handType())
        emit sendUpdateImageSingnal();
}
