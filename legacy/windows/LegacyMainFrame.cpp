/*
 * Builds and refreshes the parts the legacy windows share: the navigation bar, the side panel with
 * its connection and status groups, the port selector's list and the byte form of joint positions.
 * The builders return structs of plain pointers, while the widgets themselves belong to their Qt
 * parents. A window calls createWindowSkeleton first, because createHandSidePanel fills the side
 * panel and the row made there. No signal is connected here, so the window has to react to clicks
 * and call the update functions itself. The order of the value labels set up in createStatusGroup
 * is relied on again by showManufacturerInformation and readVersionRows.
 */
#include "legacy/windows/LegacyMainFrame.h"

#include "legacy/common/TextFit.h"
#include "legacy/serial/protocol/LegacyPortList.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"

#include <QButtonGroup>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>

#include <algorithm>

namespace legacyframe {

namespace {

// Common start of the navigation picture paths; createNavigationBar adds the icon name and then
// Dark.png or Bright.png.
const QString kNavFolder = QStringLiteral(":/final_interface/images/new_home/");

// Shared by both side panel groups and handed out by groupBoxStyle, so a change here restyles them
// together. The top margin leaves the strip in which the title is drawn.
const char* const kGroupStyle =
    "QGroupBox { color: white; font-weight: bold; font-size: 14px; border: 1px solid #444; border-radius: 8px;"
    " margin-top: 10px; padding-top: 10px; background-color: #2b2b2b; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 10px; color: #cccccc; }";

// Returns a null pixmap when the image cannot be loaded, and callers test for that before
// replacing what a label shows. The aspect ratio is kept, so side is the limit of the longer edge:
// a 48 by 24 image asked for at 24 comes back as 24 by 12.
QPixmap scaledIcon(const QString& path, int side)
{
    QPixmap pixmap;
    if (!pixmap.load(path))
        return {};
    return pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Keeps a status row at least as tall as its name needs at the width the
// row's layout gives it: a name that wraps (in English, or beside a long
// value) makes its row taller instead of being cut.
class RowHeightFitter : public QObject {
public:
    // The row owns the fitter, so it needs no delete and goes away with the row. The row must
    // already have its layout, because the filter reads the layout's margins without a check.
    RowHeightFitter(QWidget* row, QLabel* name, int minimum)
        : QObject(row)
        , row_(row)
        , name_(name)
        , minimum_(minimum)
    {
        name->installEventFilter(this);
    }

    // Follows the name label's width: each resize recomputes the height the wrapped text needs and
    // adds the row's margins. With 13 pixels above and none below, a 40 pixel name needs 53 and
    // raises a 50 pixel minimum to 53, while a 16 pixel name needs 29 and leaves it at 50. When
    // the name gets more room again, the row shrinks back the same way.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == name_ && event->type() == QEvent::Resize) {
            const QMargins m = row_->layout()->contentsMargins();
            const int needed = m.top() + m.bottom() + name_->heightForWidth(name_->width());
            const int height = std::max(minimum_, needed);
            // Setting the height only when it changes keeps a resize from asking for a new layout
            // that would bring no change.
            if (height != row_->minimumHeight())
                row_->setMinimumHeight(height);
        }
        // The label must still handle its own resize, so the event is never swallowed.
        return false;
    }

private:
    QWidget* row_;
    QLabel* name_;
    int minimum_;
};

// Also the width the panel starts with in createWindowSkeleton; createConnectionGroup reads it
// there to decide how its status row is laid out.
constexpr int kSidePanelWidth = 250;

// The side panel keeps its 250 pixels unless a group's title needs more (in
// English, in a wide face): a title cannot wrap.
void fitSidePanel(QWidget* panel)
{
    int needed = 0;
    for (QGroupBox* box : panel->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        // The style sheet sets the title's font, so it has to be applied before the title is
        // measured.
        box->ensurePolished();
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        // A very wide rectangle lets the style report the title's natural width instead of one cut
        // to the box's present size.
        opt.rect.setWidth(QWIDGETSIZE_MAX / 2);
        opt.text = box->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        // QRect::right() is the last pixel inside, hence the 1. A title starting at 10 and 240
        // wide has its right at 249, which gives 249 + 1 + 10 = 260; the panel's margins are added
        // below.
        needed = std::max(needed, title.right() + 1 + title.left()); // as much room after the title as before it
    }
    const QMargins m = panel->layout() ? panel->layout()->contentsMargins() : QMargins();
    panel->setFixedWidth(std::max(kSidePanelWidth, needed + m.left() + m.right()));
}

// Gives a 60 pixel label holding either the picture cut to a 40 pixel circle or, when the picture
// cannot be loaded, the fallback text.
QLabel* appIcon(QWidget* parent, const QString& fallback)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("appIcon"));
    label->setFixedSize(60, 60);
    label->setAlignment(Qt::AlignCenter);
    QPixmap source;
    if (!source.load(QStringLiteral(":/images/test.png"))) {
        label->setText(fallback);
        label->setStyleSheet(QStringLiteral("font-size: 28px; color: white;"));
        return label;
    }
    QPixmap round(40, 40);
    // A new pixmap has undefined content; without this fill the corners outside the circle could
    // show garbage.
    round.fill(Qt::transparent);
    QPainter p(&round);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, 40, 40);
    p.setClipPath(circle);
    // Expanding makes the shorter edge 40, so the circle is filled for any shape of picture. The
    // drawing starts at the top left, so a 200 by 100 image becomes 80 by 40 and shows its left
    // half.
    p.drawPixmap(0, 0, source.scaled(40, 40, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    // Painting has to end before the pixmap is handed to the label.
    p.end();
    label->setPixmap(round);
    return label;
}

} // namespace

// Makes one checkable button per caption; the caption's index is also the button's id in the
// group, its pageIndex property and its place in both icon lists. iconNames may be shorter than
// captions: the missing names come out empty, and a picture that then fails to load leaves the
// icon blank.
NavigationBar createNavigationBar(QWidget* parent, const QStringList& captions, const QStringList& iconNames,
                                  const NavigationGeometry& geometry)
{
    NavigationBar bar;
    bar.widget = new QWidget(parent);
    bar.widget->setObjectName(QStringLiteral("navigationBar"));
    // Has the widget draw its background through the style, so that the #navigationBar rule
    // colours it.
    bar.widget->setAttribute(Qt::WA_StyledBackground);
    bar.widget->setFixedWidth(geometry.barWidth);
    bar.widget->setStyleSheet(QStringLiteral(
        "#navigationBar { background-color: #1e1e1e; }"
        "QPushButton { background-color: transparent; border: none; border-radius: 8px; }"
        "QPushButton:hover { background-color: #2a2a2a; }"
        "QPushButton:checked QLabel#navText { color: #0078d4; }"));
    auto* layout = new QVBoxLayout(bar.widget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(10);
    layout->addWidget(appIcon(bar.widget, geometry.fallbackMark), 0, Qt::AlignHCenter);
    layout->addSpacing(geometry.gapAboveButtons);
    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    column->setContentsMargins(0, 0, 0, 0);
    bar.group = new QButtonGroup(bar.widget);
    // Checking one button unchecks the others, so one page at most is marked as current.
    bar.group->setExclusive(true);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(bar.widget);
        button->setCheckable(true);
        button->setFixedSize(geometry.buttonWidth, geometry.buttonHeight);
        button->setProperty("pageIndex", i);
        auto* inner = new QVBoxLayout(button);
        inner->setSpacing(5);
        inner->setContentsMargins(5, 8, 5, 8);
        auto* icon = new QLabel(button);
        icon->setObjectName(QStringLiteral("navIcon"));
        icon->setAlignment(Qt::AlignCenter);
        auto* text = new QLabel(captions.at(i), button);
        text->setObjectName(QStringLiteral("navText"));
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("font-size: 11px; color: white;"));
        // A caption longer than the button (in English) takes two lines, and
        // the button the height they need.
        text->setWordWrap(true);
        // The 11 pixel font must be in force before the caption's height is asked for below.
        text->ensurePolished();
        const int textWidth = geometry.buttonWidth - 10;
        // The sum follows the inner layout: margin 8, icon 24, spacing 5, the caption, margin 8. A
        // caption of 30 pixels needs 75. The 10 taken from the width are the side margins of 5
        // each. Changing the margins or the icon size means changing this sum too.
        const int height = 8 + 24 + inner->spacing() + text->heightForWidth(textWidth) + 8;
        if (height > geometry.buttonHeight)
            button->setFixedHeight(height);
        inner->addWidget(icon, 0, Qt::AlignCenter);
        inner->addWidget(text);
        column->addWidget(button, 0, Qt::AlignHCenter);
        bar.group->addButton(button, i);
        bar.buttons << button;
        bar.darkIcons << kNavFolder + iconNames.value(i) + QStringLiteral("Dark.png");
        bar.brightIcons << kNavFolder + iconNames.value(i) + QStringLiteral("Bright.png");
    }
    // Done before the bar is returned, so a window that connects to the group afterwards hears
    // nothing of this first check and has to show page 0 on its own.
    if (!bar.buttons.isEmpty())
        bar.buttons.first()->setChecked(true);
    layout->addLayout(column);
    layout->addSpacing(20);
    layout->addStretch();
    // Must come after the first button is checked, or that button would start with its dark icon.
    updateNavIcons(bar);
    return bar;
}

// Redraws all buttons from their checked state, so it can be called at any time and has to be
// called after a change of page. The icon lists must be as long as the button list, since they are
// read by index without a check.
void updateNavIcons(const NavigationBar& bar)
{
    for (int i = 0; i < bar.buttons.size(); ++i) {
        QPushButton* button = bar.buttons.at(i);
        auto* icon = button->findChild<QLabel*>(QStringLiteral("navIcon"));
        auto* text = button->findChild<QLabel*>(QStringLiteral("navText"));
        const QPixmap pixmap = scaledIcon(button->isChecked() ? bar.brightIcons.at(i) : bar.darkIcons.at(i), 24);
        // A picture that cannot be loaded leaves the previous icon in place.
        if (icon && !pixmap.isNull())
            icon->setPixmap(pixmap);
        // The label has a style sheet of its own, which outranks the bar's :checked rule, so the
        // colour has to be set here.
        if (text)
            text->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;")
                                    .arg(button->isChecked() ? QStringLiteral("#0078d4") : QStringLiteral("white")));
    }
}

// Shows the picture for the state or, without one, a plain coloured disc: the radius of 8 makes a
// circle of the 16 pixel label. Each branch clears what the other may have left, so a disc never
// shows behind a picture.
void setStatusDot(QLabel* dot, bool connected)
{
    const QPixmap pixmap = scaledIcon(connected ? QStringLiteral(":/images/status_green.png")
                                                : QStringLiteral(":/images/status_red.png"),
                                      16);
    if (!pixmap.isNull()) {
        dot->setStyleSheet(QString());
        dot->setPixmap(pixmap);
    } else {
        dot->setPixmap(QPixmap());
        dot->setStyleSheet(connected ? QStringLiteral("background-color: #44ff44; border-radius: 8px;")
                                     : QStringLiteral("background-color: #ff4444; border-radius: 8px;"));
    }
}

// Lays out the selector rows and, below them, the state row with the switch, starting in the
// disconnected look. The widgets passed in rows become children of the box through its layout. The
// box is not placed in the parent's layout; the caller does that. The parent should already have
// its width, because the state row's form is chosen from it once, here.
ConnectionGroup createConnectionGroup(QWidget* parent, const QString& title,
                                      const QList<QPair<QString, QWidget*>>& rows, const QString& statusCaption,
                                      const QString& disconnectedText, const ConnectionStyles& styles)
{
    ConnectionGroup group;
    group.box = new QGroupBox(title, parent);
    group.box->setStyleSheet(QString::fromLatin1(kGroupStyle));
    auto* layout = new QVBoxLayout(group.box);
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        auto* label = new QLabel(row.first, group.box);
        label->setStyleSheet(styles.rowLabel);
        label->setWordWrap(true);
        line->addWidget(label);
        line->addWidget(row.second);
        line->addStretch();
        layout->addLayout(line);
    }
    auto* status = new QHBoxLayout;
    auto* caption = new QLabel(statusCaption, group.box);
    caption->setStyleSheet(styles.statusLabel);
    group.statusIcon = new QLabel(group.box);
    group.statusIcon->setObjectName(QStringLiteral("statusIconLabel"));
    group.statusIcon->setFixedSize(16, 16);
    setStatusDot(group.statusIcon, false);
    group.statusText = new QLabel(disconnectedText, group.box);
    group.statusText->setObjectName(QStringLiteral("statusTextLabel"));
    group.statusText->setStyleSheet(styles.statusText);
    group.connectSwitch = new SliderConnectWidget(group.box);
    // One row where the panel is wide enough for it; where the caption is
    // long (in English) it takes a line of its own above the state.
    caption->ensurePolished();
    group.statusText->ensurePolished();
    // The room for one row is the parent's width less the box's frame, the margins of the parent's
    // layout and those of the box's own layout.
    int room = parent->width() - 2 * group.box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    if (parent->layout()) {
        const QMargins m = parent->layout()->contentsMargins();
        room -= m.left() + m.right();
    }
    const QMargins inner = layout->contentsMargins();
    room -= inner.left() + inner.right();
    // Width of the state row on one line, with four gaps between its five items, the stretch
    // included. With a caption of 70, the dot of 16, a text of 42, a switch of 50 and a spacing of
    // 6, it needs 202 and fits a room of 210; a caption of 90 needs 222 and moves to its own line.
    const int needed = std::max(caption->fontMetrics().horizontalAdvance(statusCaption), caption->minimumWidth())
        + group.statusIcon->width() + group.statusText->fontMetrics().horizontalAdvance(disconnectedText)
        + group.connectSwitch->width() + 4 * layout->spacing();
    if (needed > room) {
        // A caption on its own line stays with its row when the group grows;
        // the row keeps the spacing it has when it holds the caption.
        status->setSpacing(layout->spacing());
        auto* captionAbove = new QVBoxLayout;
        captionAbove->setSpacing(2);
        // When the group grows (at full screen) the pair keeps together in
        // the middle of its share, as the one-line row does: the room goes
        // to the space around it, not between the caption and its state.
        const auto around = [captionAbove] {
            captionAbove->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Preferred));
            // The spacer was just appended, so it is the last item. Called once before and once
            // after the content, this gives both ends the same stretch and keeps the pair centred.
            captionAbove->setStretch(captionAbove->count() - 1, 1);
        };
        around();
        captionAbove->addWidget(caption);
        captionAbove->addLayout(status);
        around();
        layout->addLayout(captionAbove);
    } else {
        status->addWidget(caption);
        layout->addLayout(status);
    }
    // Added after the choice above, so that in the one-line form the caption comes first in the
    // row.
    status->addWidget(group.statusIcon);
    status->addWidget(group.statusText);
    status->addStretch();
    status->addWidget(group.connectSwitch);
    return group;
}

// Makes the buttons and their icon lists but leaves ops.group unset; createStatusGroup creates the
// group and numbers the buttons.
OperationButtons createOperationButtons(QWidget* parent, const QStringList& captions, const QStringList& iconNames)
{
    OperationButtons ops;
    const QString folder = QStringLiteral(":/images/home_icon/");
    for (int i = 0; i < captions.size(); ++i) {
        const QString& caption = captions.at(i);
        ops.darkIcons << folder + iconNames.value(i) + QStringLiteral("Dark.png");
        ops.brightIcons << folder + iconNames.value(i) + QStringLiteral("Bright.png");
        auto* button = new QPushButton(parent);
        button->setObjectName(QStringLiteral("operationButton"));
        // The comparison is with the untranslated words, so a translated caption would give a
        // button that cannot stay pressed.
        button->setCheckable(caption == QLatin1String("Enable") || caption == QLatin1String("Disable"));
        button->setFixedSize(80, 80);
        button->setProperty("operation", caption);
        // updateOperationButton finds the button's pictures through this index.
        button->setProperty("buttonIndex", i);
        button->setStyleSheet(operationButtonStyle());
        auto* inner = new QVBoxLayout(button);
        inner->setAlignment(Qt::AlignCenter);
        inner->setSpacing(6);
        inner->setContentsMargins(6, 10, 6, 10);
        auto* icon = new QLabel(button);
        icon->setObjectName(QStringLiteral("operationIcon"));
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("font-size: 10px; color: #CCCCCC; font-weight: 500;"));
        const QPixmap dark = scaledIcon(ops.darkIcons.at(i), 23);
        if (!dark.isNull())
            icon->setPixmap(dark);
        auto* label = new QLabel(caption, button);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        label->setStyleSheet(QStringLiteral("font-size: 10px; color: #CCCCCC; font-weight: 500;"));
        // The order matters: updateOperationButton takes the item at position 1 as the caption.
        inner->addWidget(icon);
        inner->addWidget(label);
        ops.buttons << button;
        ops.icons.insert(button, icon);
    }
    return ops;
}

// Repaints a button for the given state without changing whether it is checked. A button that is
// not in ops.icons is ignored.
void updateOperationButton(const OperationButtons& ops, QAbstractButton* button, bool checked)
{
    QLabel* icon = ops.icons.value(button);
    if (!icon)
        return;
    const int index = button->property("buttonIndex").toInt();
    const QPixmap pixmap = scaledIcon(checked ? ops.brightIcons.value(index) : ops.darkIcons.value(index), 28);
    // Without a picture the icon label keeps what it had.
    if (!pixmap.isNull()) {
        icon->setText(QString());
        icon->setStyleSheet(QString());
        icon->setPixmap(pixmap);
    }
    if (auto* layout = button->layout(); layout && layout->count() > 1) {
        if (auto* caption = qobject_cast<QLabel*>(layout->itemAt(1)->widget()))
            caption->setStyleSheet(QStringLiteral("font-size: 11px; color: %1; font-weight: 500;")
                                       .arg(checked ? QStringLiteral("#1a1a1a") : QStringLiteral("#CCCCCC")));
    }
}

// Builds the name and value rows, each with a line under it, and the serial number block at the
// end. The row at whiteRow holds a fixed value: it is drawn white and left out of valueLabels, so
// later updates cannot overwrite it. Seven rows with whiteRow 1 thus give six labels, and the
// serial number follows as the seventh, at index 6. A whiteRow of -1 would put every row in the
// list.
StatusGroup createStatusGroup(QWidget* parent, const QString& title, const QList<QPair<QString, QString>>& rows,
                              int whiteRow, const QString& serialCaption, const QString& serialValue,
                              bool withOperations)
{
    StatusGroup group;
    group.box = new QGroupBox(title, parent);
    group.box->setStyleSheet(QString::fromLatin1(kGroupStyle));
    auto* layout = new QVBoxLayout(group.box);
    layout->setSpacing(10);
    layout->setContentsMargins(20, 15, 10, 10);
    // The windows without enable and disable commands leave the buttons out.
    if (withOperations) {
        auto* opRow = new QHBoxLayout;
        opRow->setSpacing(15);
        opRow->setContentsMargins(0, 10, 0, 7);
        // Captions and icon names are separate lists: the second button reads Disable, but its
        // pictures are looked up under the name Disenable.
        group.operations = createOperationButtons(group.box, {QStringLiteral("Enable"), QStringLiteral("Disable")},
                                                  {QStringLiteral("Enable"), QStringLiteral("Disenable")});
        group.operations.group = new QButtonGroup(group.box);
        group.operations.group->setExclusive(true);
        for (int i = 0; i < group.operations.buttons.size(); ++i) {
            group.operations.group->addButton(group.operations.buttons.at(i), i);
            opRow->addWidget(group.operations.buttons.at(i));
        }
        layout->addLayout(opRow);
    }
    for (int i = 0; i < rows.size(); ++i) {
        auto* row = new QWidget(group.box);
        // 50 pixels high, or as high as a name that wraps (in English) needs.
        row->setMinimumHeight(50);
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setSpacing(0);
        rowLayout->setContentsMargins(13, 13, 13, 0);
        auto* name = new QLabel(rows.at(i).first, row);
        name->setWordWrap(true);
        name->setContentsMargins(0, 0, 6, 0); // never run into the value
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        name->setStyleSheet(QStringLiteral("font-size: 13px; color: #CCCCCC;"));
        auto* value = new QLabel(rows.at(i).second, row);
        value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        value->setStyleSheet(i == whiteRow ? QStringLiteral("font-size: 13px; font-weight: bold; color: white;")
                                           : QStringLiteral("font-size: 13px; font-weight: bold; color: red;"));
        rowLayout->addWidget(name);
        rowLayout->addWidget(value);
        // Created once the row has its layout, which the fitter needs; the row owns it.
        new RowHeightFitter(row, name, 50);
        layout->addWidget(row);
        auto* line = new QFrame(group.box);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("background-color: #444; border: none; height: 1px;"));
        layout->addWidget(line);
        if (i != whiteRow)
            group.valueLabels << value;
    }
    auto* serial = new QWidget(group.box);
    serial->setFixedHeight(60);
    auto* serialLayout = new QVBoxLayout(serial);
    serialLayout->setSpacing(5);
    serialLayout->setContentsMargins(8, 8, 8, 8);
    auto* serialName = new QLabel(serialCaption, serial);
    serialName->setStyleSheet(QStringLiteral("font-size: 12px; color: #CCCCCC;"));
    auto* serialLabel = new QLabel(serialValue, serial);
    serialLabel->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold; color: red;"));
    serialLayout->addWidget(serialName);
    serialLayout->addWidget(serialLabel);
    layout->addWidget(serial);
    // Always the last entry, after the rows; readVersionRows takes the serial number from there.
    group.valueLabels << serialLabel;
    return group;
}

QString windowStyleSheet()
{
    return QStringLiteral(
        "QMainWindow { background-color: #141414; }"
        "QLabel { color: white; }"
        "QPushButton { background-color: #404040; border: 1px solid #555; border-radius: 6px; color: white;"
        " font-size: 14px; }"
        "QPushButton:hover { background-color: #505050; }"
        "QPushButton:pressed { background-color: #303030; }"
        "QPushButton:disabled { background-color: #333; color: #888; }"
        "QMessageBox, QInputDialog { background-color: #1e1e1e; color: white; font-size: 14px; }"
        "QMessageBox QLabel, QInputDialog QLabel { color: white; font-size: 14px; }"
        // File dialogs open inside the window and take its white labels:
        // they get the dark ground of the other dialogs.
        "QFileDialog { background-color: #1e1e1e; }");
}

// The rules select by the object name operationButton, so a button without that name is not styled
// by them.
QString operationButtonStyle()
{
    return QStringLiteral(
        "QPushButton#operationButton { background-color: #393939; border: 1px solid #555; border-radius: 12px;"
        " padding: 0px; }"
        "QPushButton#operationButton:hover { background-color: #404040; border: 1px solid #666; }"
        "QPushButton#operationButton:pressed { background-color: #353535; }"
        "QPushButton#operationButton:checked { background-color: rgb(124, 192, 245); }"
        "QPushButton#operationButton:checked:hover { background-color: rgb(140, 200, 250); }");
}

QString groupBoxStyle()
{
    return QString::fromLatin1(kGroupStyle);
}

// Prepares the central widget with the navigation bar in its row and an empty side panel. The
// caller still has to install central in its window; the side panel joins the row in
// createHandSidePanel. The captions must follow the order of the four icon names below.
WindowSkeleton createWindowSkeleton(QWidget* owner, const QStringList& captions, const NavigationGeometry& geometry)
{
    WindowSkeleton frame;
    frame.central = new QWidget(owner);
    frame.row = new QHBoxLayout(frame.central);
    frame.row->setSpacing(0);
    frame.row->setContentsMargins(0, 0, 0, 0);
    frame.navigation = createNavigationBar(frame.central, captions,
                                           {QStringLiteral("HomePage"), QStringLiteral("joint"),
                                            QStringLiteral("pressure"), QStringLiteral("update")},
                                           geometry);
    frame.row->addWidget(frame.navigation.widget);
    frame.sidePanel = new QWidget(frame.central);
    frame.sidePanel->setFixedWidth(kSidePanelWidth);
    frame.sideLayout = new QVBoxLayout(frame.sidePanel);
    QWidget* panel = frame.sidePanel;
    // The panel has no group boxes yet, so the fit is handed over as a callback instead of being
    // run here, where it would find no title to measure.
    textfit::whenStyled(panel, [panel] { fitSidePanel(panel); });
    return frame;
}

// Row i takes the list entry order[i], because the device's list and the rows are ordered
// differently: the firmware row at 1 takes entry 3, and the serial number at 6 takes entry 1. The
// -1 stands for the fault code row, which is set to "0" whatever the list holds. With a list of
// four entries, rows 3 and 4 keep their text and colour while the others are filled.
void showManufacturerInformation(const QList<QLabel*>& rows, const QStringList& list)
{
    const QList<int> order = {0, 3, 2, 4, 5, -1, 1};
    for (int i = 0; i < order.size() && i < rows.size(); ++i) {
        const int entry = order.at(i);
        QString text;
        if (entry < 0)
            text = QStringLiteral("0");
        else if (entry < list.size())
            text = list.at(entry);
        else
            continue;
        rows.at(i)->setText(text);
        rows.at(i)->setStyleSheet(QStringLiteral("color: green; font-size: 12px;"));
    }
}

HandSidePanel createHandSidePanel(const WindowSkeleton& frame, const char* context,
                                  const QList<QPair<QString, QWidget*>>& selectorRows, const QString& hostVersion,
                                  const ConnectionStyles& styles)
{
    // Looks texts up in the calling window's translation context, so each window can keep its own
    // translations of the same words.
    const auto tr = [context](const char* text) { return QCoreApplication::translate(context, text); };
    HandSidePanel panel;
    panel.connection = createConnectionGroup(frame.sidePanel, tr("设备连接"), selectorRows, tr("连接状态:"),
                                             tr("未连接"), styles);
    // The 1 marks the host version as the fixed white row, and false leaves out the enable and
    // disable buttons. The row order here is the one showManufacturerInformation and
    // readVersionRows count on, less the host version.
    panel.status = createStatusGroup(frame.sidePanel, tr("设备操作与状态"),
                                     {{tr("设备型号"), tr("未连接")},
                                      {tr("上位机版本"), hostVersion},
                                      {tr("固件版本"), tr("未连接")},
                                      {tr("硬件版本"), tr("未连接")},
                                      {tr("供电电压"), tr("未连接")},
                                      {tr("自由度"), tr("未连接")},
                                      {tr("故障码"), tr("未连接")}},
                                     1, tr("序列号"), tr("未连接"), false);
    frame.sideLayout->addWidget(panel.connection.box, 1);
    frame.sideLayout->addWidget(panel.status.box, 2);
    frame.row->addWidget(frame.sidePanel);
    return panel;
}

// Changes the dot and the text alone; the value rows stay as they are until the device's
// information is shown.
void showLinkUp(const ConnectionGroup& connection, const char* context)
{
    setStatusDot(connection.statusIcon, true);
    connection.statusText->setText(QCoreApplication::translate(context, "已连接"));
}

// Puts the dot, the text and the given rows back to the disconnected look, so no value of the last
// device remains in them.
void showLinkDown(const ConnectionGroup& connection, const QList<QLabel*>& rows, const char* context)
{
    const QString disconnected = QCoreApplication::translate(context, "未连接");
    connection.statusText->setText(disconnected);
    setStatusDot(connection.statusIcon, false);
    for (QLabel* label : rows) {
        label->setText(disconnected);
        label->setStyleSheet(QStringLiteral("color: red; font-size: 12px;"));
    }
    // A switch that is already off is left alone, as when the operator's own switching off led
    // here.
    if (connection.connectSwitch->isConnected())
        connection.connectSwitch->switchOff(true);
}

// Takes the versions from the labels' current text, so before a device has answered it returns the
// disconnected wording. Unless there are exactly seven rows, the three outputs keep the values
// they came with.
void readVersionRows(const QList<QLabel*>& rows, QString& firmware, QString& hardware, QString& serial)
{
    if (rows.size() != 7)
        return;
    firmware = rows.at(1)->text();
    hardware = rows.at(2)->text();
    serial = rows.at(6)->text();
}

namespace {

// Replaces the selector's whole content; names and descriptions are built side by side so that
// entry i of both belongs to the same port.
void fillFrom(ModernComboBox* selector, const QList<LegacySerialPort>& ports)
{
    QStringList names;
    QStringList descriptions;
    for (const LegacySerialPort& port : ports) {
        names.append(port.name);
        descriptions.append(port.description);
    }
    selector->clear();
    selector->addItems(names, descriptions);
}

} // namespace

void fillPortSelector(ModernComboBox* selector)
{
    fillFrom(selector, legacySerialPorts());
}

// Rebuilds the selector only when the port names or their order have changed, so a repeated
// refresh does not disturb the entry chosen in it. A changed description alone does not count.
// Returns whether there is a port to choose.
bool refreshPortSelector(ModernComboBox* selector)
{
    const QList<LegacySerialPort> ports = legacySerialPorts();
    QStringList names;
    for (const LegacySerialPort& port : ports)
        names.append(port.name);
    if (names != selector->items())
        fillFrom(selector, ports);
    return !selector->items().isEmpty();
}

// Two bytes, low byte first: 1000 is 0x03E8 and becomes E8 03. Bits above the sixteenth are
// dropped without notice, so 65537 is sent as 1; the caller keeps the position in range.
QByteArray positionPayload(int position)
{
    QByteArray payload;
    payload.append(char(position & 0xFF));
    payload.append(char((position >> 8) & 0xFF));
    return payload;
}

// Two bytes per position, low byte first, in the order of the vector: {1, 1000} becomes 01 00 E8
// 03. An empty vector gives an empty payload.
QByteArray positionsPayload(const std::vector<uint16_t>& positions)
{
    QByteArray payload;
    payload.reserve(int(positions.size() * 2));
    for (uint16_t p : positions) {
        payload.append(char(p & 0xFF));
        payload.append(char(p >> 8));
    }
    return payload;
}

} // namespace legacyframe
