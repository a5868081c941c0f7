/*
 * Lays out two near-identical readout panels and feeds them with one joint's values. buildPanel
 * creates the widgets for both and returns them as PanelParts, which each constructor stores in
 * its public members. The value labels form one flat list in creation order and the update methods
 * write into it by index, so the name lists in the constructors and the indices used for texts and
 * curves have to change together. The joint choice goes the other way: a press of the switch
 * button emits the spin box's number. Clearing resets the labels and leaves the plot alone.
 */
#include "legacy/windows/InformationWidget.h"

#include "legacy/serial/plot/RealPlot.h"
#include "legacy/windows/controls/ScaledPictureLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Fresh labels and cleared ones share this text, so a panel looks the same before its first
// reading and after a clear.
const QString kNoValue = QStringLiteral("--");

void showNoValues(const QList<QLabel*>& labels)
{
    for (QLabel* label : labels)
        label->setText(kNoValue);
}

// The #mainPage selector matches the object name set in buildPanel; renaming one without the other
// silently loses the page background.
const char* const kPanelStyle =
    "QWidget#mainPage { background-color: #2b2b2b; }"
    "QPushButton { background-color: #005a9e; border: none; border-radius: 6px; color: white; font-weight: bold;"
    " padding: 10px 20px; min-height: 18px; }"
    "QPushButton:hover { background-color: #007acc; }"
    "QPushButton:pressed { background-color: #004578; }"
    "QPushButton:disabled { background-color: #3a3a3a; color: #6a6a6a; }"
    "QLineEdit, QSpinBox, QTextEdit { background-color: #252525; border: 2px solid #404040; border-radius: 6px;"
    " padding: 5px; color: #e0e0e0; selection-background-color: #007acc; }"
    "QLineEdit:focus, QSpinBox:focus, QTextEdit:focus { border: 2px solid #007acc; background-color: #2a2a2a; }"
    "QLabel { color: #e0e0e0; background-color: transparent; }"
    "QWidget#CapsuleHeader { background-color: #005a9e; border: 1px solid #2D3748; border-radius: 16px; }";

// The parts both panels are made of, built the same way.
struct PanelParts {
    // Labels of the first column from top to bottom, then those of the second; updateJointValues
    // relies on this order.
    QList<QLabel*> valueLabels;
    QSpinBox* jointSpinBox = nullptr;
    QPushButton* switchButton = nullptr;
    AspectRatioPixmapLabel* handPicture = nullptr;
    RealPlot* plot = nullptr;
};

// Appends to valueLabels instead of replacing it, so two calls with the same list number the
// labels straight through: with three names per column, the second column starts at index 3.
QWidget* createValueColumn(const QStringList& names, QList<QLabel*>& valueLabels, QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(5);
    layout->setContentsMargins(20, 5, 10, 5);
    const QString style = QStringLiteral("font-weight: bold; color: #495057; font-size: 11pt;");
    for (const QString& name : names) {
        auto* row = new QWidget(column);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setSpacing(2);
        auto* nameLabel = new QLabel(name, row);
        nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        nameLabel->setMinimumHeight(20);
        nameLabel->setMinimumWidth(140);
        nameLabel->setWordWrap(true); // a long name (in English) takes two lines
        // A widget's own style sheet wins over an ancestor's, so these labels keep this grey
        // instead of the QLabel colour in kPanelStyle.
        nameLabel->setStyleSheet(style);
        auto* valueLabel = new QLabel(kNoValue, row);
        valueLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        valueLabel->setMinimumHeight(20);
        valueLabel->setMinimumWidth(80);
        valueLabel->setStyleSheet(style);
        rowLayout->addWidget(nameLabel);
        rowLayout->addWidget(valueLabel);
        layout->addWidget(row);
        valueLabels.append(valueLabel);
    }
    return column;
}

PanelParts buildPanel(QWidget* panel, int jointCount, const QStringList& column1, const QStringList& column2,
                      const QString& jointText, const QString& switchText)
{
    PanelParts parts;
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 10, 10, 10);
    auto* page = new QWidget(panel);
    page->setObjectName(QStringLiteral("mainPage"));
    outer->addWidget(page);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setSpacing(8);
    pageLayout->setContentsMargins(10, 10, 10, 10);

    auto* info = new QVBoxLayout;
    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->addWidget(createValueColumn(column1, parts.valueLabels, page));
    columns->addWidget(createValueColumn(column2, parts.valueLabels, page));
    columns->addStretch();
    info->addLayout(columns);

    auto* choice = new QHBoxLayout;
    choice->setSpacing(8);
    auto* jointLabel = new QLabel(jointText, page);
    jointLabel->setStyleSheet(QStringLiteral("color: #005a9e; font-size: 12pt"));
    parts.jointSpinBox = new QSpinBox(page);
    parts.jointSpinBox->setStyleSheet(QStringLiteral("background-color: #1e1e1e;"));
    parts.jointSpinBox->setFixedWidth(70);
    parts.jointSpinBox->setMinimumHeight(25);
    // Joints are numbered from 1. A jointCount of 0 or less still gives the valid range 1 to 1,
    // and 10 gives 1 to 10.
    parts.jointSpinBox->setRange(1, std::max(1, jointCount));
    parts.switchButton = new QPushButton(switchText, page);
    choice->addWidget(jointLabel);
    choice->addWidget(parts.jointSpinBox);
    choice->addWidget(parts.switchButton);
    choice->addStretch();
    info->addLayout(choice);

    auto* top = new QHBoxLayout;
    top->addLayout(info, 5);
    parts.handPicture = new AspectRatioPixmapLabel(page);
    parts.handPicture->setPixmap(QPixmap(QStringLiteral(":/images/hand.png")));
    top->addWidget(parts.handPicture, 5);
    // The stretch factors, 2 here and 3 for the plot, share out the height, so the curves get
    // about three fifths of it.
    pageLayout->addLayout(top, 2);

    parts.plot = new RealPlot(page);
    pageLayout->addWidget(parts.plot, 3);

    panel->setStyleSheet(QString::fromLatin1(kPanelStyle));
    return parts;
}

} // namespace

InformationWidget::InformationWidget(int jointCount, QWidget* parent)
    : QWidget(parent)
    , jointCount(jointCount)
{
    const PanelParts parts = buildPanel(this, jointCount, {tr("位置量程(度):"), tr("角度换算(度):"), tr("温度(°C):")},
                                        {tr("转速(rpm):"), tr("力矩(N·m):"), tr("负载数据():")}, tr("当前关节"), tr("切换"));
    valueLabels = parts.valueLabels;
    jointSpinBox = parts.jointSpinBox;
    switchButton = parts.switchButton;
    handPicture = parts.handPicture;
    plot = parts.plot;
    // The spin box is read at the moment of the click; turning it alone emits nothing.
    connect(switchButton, &QPushButton::clicked, this, [this] { emit sendCurrentJoint(jointSpinBox->value()); });
}

// Stops at the shorter of labels and values: with four texts, labels 4 and 5 keep their old text,
// and a seventh text finds no label.
void InformationWidget::updateJointValues(const std::vector<QString>& values)
{
    for (int i = 0; i < valueLabels.size() && size_t(i) < values.size(); ++i)
        valueLabels.at(i)->setText(values[size_t(i)]);
    // A text that is not an integer (or is missing) plots as 0.
    const auto number = [&](size_t i) { return i < values.size() ? values[i].toInt() : 0; };
    // Index 6 feeds the first curve though no label prints it. toInt takes whole numbers, so "36"
    // plots as 36 while "36.5" plots as 0.
    plot->appendValues({number(6), number(4), number(2)});
}

void InformationWidget::clearJointValues()
{
    showNoValues(valueLabels);
}

CanfdInformationWidget::CanfdInformationWidget(int jointCount, QWidget* parent)
    : QWidget(parent)
    , jointCount(jointCount)
{
    // Two names per column give the four labels that updateJointValues fills; with a name fewer,
    // its fixed loop would run past the list.
    const PanelParts parts = buildPanel(this, jointCount, {tr("当前位置:"), tr("当前温度:")},
                                        {tr("当前电流:"), tr("关节错误:")}, tr("当前关节"), tr("切换"));
    valueLabels = parts.valueLabels;
    jointSpinBox = parts.jointSpinBox;
    switchButton = parts.switchButton;
    handPicture = parts.handPicture;
    plot = parts.plot;
    connect(switchButton, &QPushButton::clicked, this, [this] { emit sendCurrentJoint(jointSpinBox->value()); });
}

void CanfdInformationWidget::updateJointValues(const QList<int>& values)
{
    // A short list counts as no reading at all: no label is filled from it, and three zeros keep
    // the curves advancing.
    if (values.size() < 4) {
        for (QLabel* label : valueLabels)
            label->setText(QStringLiteral("-"));
        plot->appendValues({0, 0, 0});
        return;
    }
    for (int i = 0; i < 4; ++i)
        valueLabels.at(i)->setText(QString::number(values.at(i)));
    // The labels follow the list order, but the curves swap the middle two: {1200, 35, 80, 0} is
    // shown as position 1200, temperature 35, current 80 and error 0, and plotted as 1200, 80, 35.
    // The error code is not drawn.
    plot->appendValues({values.at(0), values.at(2), values.at(1)});
}

void CanfdInformationWidget::clearJointValues()
{
    showNoValues(valueLabels);
}
