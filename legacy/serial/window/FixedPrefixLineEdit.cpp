/*
 * Keeps the prefix inside the ordinary text of the line edit, so text() returns it together with
 * what was typed. Key presses are checked before and after the base class handles them, mouse
 * clicks are corrected afterwards, and painting covers the prefix with a plate that carries the
 * label.
 */
#include "legacy/serial/window/FixedPrefixLineEdit.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const char* const kFieldStyle = R"(
QLineEdit {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #323234, stop:1 #2B2B2D);
    border: 1px solid #515151;
    border-radius: 6px;
    padding: 2px 16px;
    font-size: 10px;
    color: #E1E1E1;
    font-weight: 500;
    selection-background-color: #0097FB;
}
QLineEdit:focus {
    border-color: #0097FB;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #353538, stop:1 #2E2E30);
}
QLineEdit:hover:!focus {
    border-color: #707070;
}
)";

} // namespace

FixedPrefixLineEdit::FixedPrefixLineEdit(const QString& prefixText, QWidget* parent)
    : QLineEdit(parent)
    , prefix(prefixText)
{
    setStyleSheet(QString::fromLatin1(kFieldStyle));
    setText(prefix);
    QFont f(QStringLiteral("Segoe UI"), 10);
    f.setWeight(QFont::Weight(400));
    setFont(f);
    setFixedHeight(20);
}

QSize FixedPrefixLineEdit::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    size.setHeight(20);
    return size;
}

void FixedPrefixLineEdit::keyPressEvent(QKeyEvent* event)
{
    // With a prefix of 5 characters, Backspace is refused at cursor 5 and works from 6 on, where
    // it removes a typed character.
    if (event->key() == Qt::Key_Backspace && cursorPosition() <= prefix.length()) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
    // Catches other edits that reach the prefix, such as deleting a selection across it.
    if (!text().startsWith(prefix)) {
        setText(prefix + text().mid(prefix.length()));
        setCursorPosition(text().length());
    }
}

void FixedPrefixLineEdit::mousePressEvent(QMouseEvent* event)
{
    // The base class has to place the cursor first, or there would be no new position to correct.
    QLineEdit::mousePressEvent(event);
    if (cursorPosition() < prefix.length())
        setCursorPosition(prefix.length());
}

void FixedPrefixLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int w = metrics.horizontalAdvance(prefix);
    painter.fillRect(QRect(0, 0, w + 20, height()), QColor(62, 62, 66));
    painter.setPen(QPen(QColor(100, 100, 104), 1));
    painter.drawLine(w + 10, 2, w + 10, height() - 2);
    painter.setPen(QColor(220, 220, 220));
    // drawText() expects the baseline, hence the ascent: with height 20, font height 14 and ascent
    // 11 it lies at 3 + 11 = 14.
    painter.drawText(10, (height() - metrics.height()) / 2 + metrics.ascent(), prefix);
}
