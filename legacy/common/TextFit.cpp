/*
 * Runs a width calculation at once and again on each show, style or font change of a widget,
 * through an event filter that the widget owns. The three keep functions supply the calculations
 * for buttons, labels and line edits.
 */
#include "legacy/common/TextFit.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace textfit {

namespace {

// Being a child of the widget it watches, it is deleted with it, so the raw widget pointers
// captured by the fits below do not outlive their widget.
class StyledWatcher : public QObject {
public:
    StyledWatcher(QWidget* widget, std::function<void()> fit)
        : QObject(widget)
        , fit_(std::move(fit))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::StyleChange:
        case QEvent::FontChange:
            fit_();
            break;
        default:
            break;
        }
        // Only observes: the widget still handles the event itself.
        return false;
    }

private:
    std::function<void()> fit_;
};

} // namespace

void whenStyled(QWidget* widget, std::function<void()> fit)
{
    // Must come before the move below, which leaves `fit` without a usable target.
    fit();
    new StyledWatcher(widget, std::move(fit));
}

void keepCaptionWhole(QPushButton* button, int width)
{
    // Starts from `width` each time, so the button can shrink again: with width 80, a hint of 96
    // gives 96 and a later hint of 60 gives 80.
    whenStyled(button, [button, width] { button->setFixedWidth(std::max(width, button->sizeHint().width())); });
}

void keepCaptionWhole(QLabel* label)
{
    // Starts from the present minimum, so a fit never lowers it.
    whenStyled(label, [label] { label->setMinimumWidth(std::max(label->minimumWidth(), label->sizeHint().width())); });
}

void keepPlaceholderWhole(QLineEdit* field, int width)
{
    whenStyled(field, [field, width] {
        QStyleOptionFrame opt;
        opt.initFrom(field);
        opt.rect.setWidth(width);
        const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &opt, field);
        const QMargins margins = field->textMargins();
        // The width the line edit shows its placeholder in without eliding it.
        const QString text = field->placeholderText();
        const QFontMetrics fm = field->fontMetrics();
        // The plain advance can fall just short of what elidedText() wants, so it grows pixel by
        // pixel until the text comes back uncut.
        int shown = fm.horizontalAdvance(text);
        while (fm.elidedText(text, Qt::ElideRight, shown) != text)
            ++shown;
        // The line edit keeps two pixels beside its text on each side.
        const int needed = shown + 4 + margins.left() + margins.right() + (width - contents.width());
        // With width 120, contents 112 wide, no text margins and shown 130, needed is 130 + 4 + 8
        // = 142.
        field->setFixedWidth(std::max(width, needed));
    });
}

} // namespace textfit
