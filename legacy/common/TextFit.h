#pragma once

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The legacy windows are laid out for their Chinese texts. Where a translated
// text is longer, these keep a control as its design asks and make it wider
// only as far as its text needs. A text's font is known once the widget is
// styled (its own and its windows' style sheets), so each fit runs again when
// the widget is shown or its style or font changes.
namespace textfit {

// Runs `fit` now and whenever `widget` is shown or restyled.
void whenStyled(QWidget* widget, std::function<void()> fit);

// A button of fixed width `width`, or as wide as its caption and padding need.
void keepCaptionWhole(QPushButton* button, int width);
// A caption whose style sheet gives a least width (which a crowded row may
// squeeze it to) that never gives up the room its text needs.
void keepCaptionWhole(QLabel* label);
// A line edit of fixed width `width`, or as wide as its placeholder needs.
void keepPlaceholderWhole(QLineEdit* field, int width);

} // namespace textfit
