/*
 * Declares a navigation button whose whole look can be set through Qt properties, from code or by
 * property name. Each property pairs an inline getter with a setter that stores the value in a
 * private field and triggers a repaint. The fields' initial values form a complete default look,
 * so a new button can be shown without any setup. The three background brushes are set by plain
 * functions instead and have neither property nor getter.
 */
#pragma once

#include <QBrush>
#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QSize>

// A checkable push button painted as a navigation entry: flat background,
// text, optional icon, an accent line on one edge while checked and an
// optional triangle marker, each with its colours per state (normal, hover,
// checked).
class NavButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int paddingLeft READ paddingLeft WRITE setPaddingLeft)
    Q_PROPERTY(int paddingRight READ paddingRight WRITE setPaddingRight)
    Q_PROPERTY(int paddingTop READ paddingTop WRITE setPaddingTop)
    Q_PROPERTY(int paddingBottom READ paddingBottom WRITE setPaddingBottom)
    Q_PROPERTY(TextAlign textAlign READ textAlign WRITE setTextAlign)
    Q_PROPERTY(bool showTriangle READ showTriangle WRITE setShowTriangle)
    Q_PROPERTY(int triangleLen READ triangleLen WRITE setTriangleLen)
    Q_PROPERTY(TrianglePosition trianglePosition READ trianglePosition WRITE setTrianglePosition)
    Q_PROPERTY(QColor triangleColor READ triangleColor WRITE setTriangleColor)
    Q_PROPERTY(bool showIcon READ showIcon WRITE setShowIcon)
    Q_PROPERTY(int iconSpace READ iconSpace WRITE setIconSpace)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(QPixmap iconNormal READ iconNormal WRITE setIconNormal)
    Q_PROPERTY(QPixmap iconHover READ iconHover WRITE setIconHover)
    Q_PROPERTY(QPixmap iconCheck READ iconCheck WRITE setIconCheck)
    Q_PROPERTY(bool showLine READ showLine WRITE setShowLine)
    Q_PROPERTY(int lineSpace READ lineSpace WRITE setLineSpace)
    Q_PROPERTY(int lineWidth READ lineWidth WRITE setLineWidth)
    Q_PROPERTY(LinePosition linePosition READ linePosition WRITE setLinePosition)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(QColor normalBgColor READ normalBgColor WRITE setNormalBgColor)
    Q_PROPERTY(QColor hoverBgColor READ hoverBgColor WRITE setHoverBgColor)
    Q_PROPERTY(QColor checkBgColor READ checkBgColor WRITE setCheckBgColor)
    Q_PROPERTY(QColor normalTextColor READ normalTextColor WRITE setNormalTextColor)
    Q_PROPERTY(QColor hoverTextColor READ hoverTextColor WRITE setHoverTextColor)
    Q_PROPERTY(QColor checkTextColor READ checkTextColor WRITE setCheckTextColor)

public:
    // The values equal Qt::AlignLeft, AlignRight, AlignTop, AlignBottom and AlignHCenter, because
    // paintEvent passes them to drawText as flags. Renumbering them would change the alignment.
    enum TextAlign {
        TextAlign_Left = 0x0001,
        TextAlign_Right = 0x0002,
        TextAlign_Top = 0x0020,
        TextAlign_Bottom = 0x0040,
        TextAlign_Center = 0x0004
    };
    // Registers the enum with the meta-object system, so that a property of this type can be read
    // and written by its key names.
    Q_ENUM(TextAlign)
    enum TrianglePosition { TrianglePosition_Left = 0, TrianglePosition_Right, TrianglePosition_Top, TrianglePosition_Bottom };
    Q_ENUM(TrianglePosition)
    enum IconPosition { IconPosition_Left = 0, IconPosition_Right, IconPosition_Top, IconPosition_Bottom };
    Q_ENUM(IconPosition)
    enum LinePosition { LinePosition_Left = 0, LinePosition_Right, LinePosition_Top, LinePosition_Bottom };
    // The chosen edge places both the accent line and the strip that lineSpace keeps free of
    // background.
    Q_ENUM(LinePosition)

    explicit NavButton(QWidget* parent = nullptr);

    int paddingLeft() const { return paddingLeft_; }
    int paddingRight() const { return paddingRight_; }
    int paddingTop() const { return paddingTop_; }
    int paddingBottom() const { return paddingBottom_; }
    TextAlign textAlign() const { return textAlign_; }
    bool showTriangle() const { return showTriangle_; }
    int triangleLen() const { return triangleLen_; }
    TrianglePosition trianglePosition() const { return trianglePosition_; }
    QColor triangleColor() const { return triangleColor_; }
    bool showIcon() const { return showIcon_; }
    int iconSpace() const { return iconSpace_; }
    // Hides QAbstractButton::iconSize(), which is not virtual. Through a base class pointer the
    // base's own size is read or set instead, and the painting here does not use that one.
    QSize iconSize() const { return iconSize_; }
    QPixmap iconNormal() const { return iconNormal_; }
    QPixmap iconHover() const { return iconHover_; }
    QPixmap iconCheck() const { return iconCheck_; }
    bool showLine() const { return showLine_; }
    int lineSpace() const { return lineSpace_; }
    int lineWidth() const { return lineWidth_; }
    LinePosition linePosition() const { return linePosition_; }
    QColor lineColor() const { return lineColor_; }
    QColor normalBgColor() const { return normalBgColor_; }
    QColor hoverBgColor() const { return hoverBgColor_; }
    QColor checkBgColor() const { return checkBgColor_; }
    QColor normalTextColor() const { return normalTextColor_; }
    QColor hoverTextColor() const { return hoverTextColor_; }
    QColor checkTextColor() const { return checkTextColor_; }

    // Paddings are pixels from the widget's edges and bound the text only; background, icon, line
    // and triangle ignore them.
    void setPaddingLeft(int value);
    void setPaddingRight(int value);
    void setPaddingTop(int value);
    void setPaddingBottom(int value);
    void setTextAlign(TextAlign value);
    void setShowTriangle(bool value);
    // The length is both the triangle's depth and half its base, so 5 gives a marker 5 deep and 10
    // wide.
    void setTriangleLen(int value);
    void setTrianglePosition(TrianglePosition value);
    void setTriangleColor(const QColor& value);
    void setShowIcon(bool value);
    void setIconSpace(int value);
    // The size is a box that the pixmap is scaled into with its proportions kept: a 32 by 16
    // pixmap in a 16 by 16 box is drawn 16 by 8.
    void setIconSize(const QSize& value);
    void setIconNormal(const QPixmap& value);
    void setIconHover(const QPixmap& value);
    void setIconCheck(const QPixmap& value);
    void setShowLine(bool value);
    // Independent of lineWidth: a wider line does not widen the free strip by itself.
    void setLineSpace(int value);
    void setLineWidth(int value);
    void setLinePosition(LinePosition value);
    void setLineColor(const QColor& value);
    // Has no visible effect while a brush with a style is set for the same state; this holds for
    // the hover and check colours too.
    void setNormalBgColor(const QColor& value);
    void setHoverBgColor(const QColor& value);
    void setCheckBgColor(const QColor& value);
    void setNormalTextColor(const QColor& value);
    void setHoverTextColor(const QColor& value);
    void setCheckTextColor(const QColor& value);

    // A state's background brush; while it has no pattern the state's colour fills.
    void setNormalBgBrush(const QBrush& brush);
    void setHoverBgBrush(const QBrush& brush);
    void setCheckBgBrush(const QBrush& brush);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Both overrides only maintain hover_ and repaint; the base class handlers are not called.
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Derived on demand from isChecked() and hover_ and not stored, so it cannot fall out of step
    // with the button's checked state.
    enum class State { Normal, Hover, Checked };
    State state() const;

    // The left padding is the larger one, keeping the text clear of the accent line on the default
    // left edge.
    int paddingLeft_ = 20;
    int paddingRight_ = 5;
    int paddingTop_ = 5;
    int paddingBottom_ = 5;
    TextAlign textAlign_ = TextAlign_Left;
    bool showTriangle_ = false;
    int triangleLen_ = 5;
    TrianglePosition trianglePosition_ = TrianglePosition_Right;
    QColor triangleColor_ = QColor(255, 255, 255);
    bool showIcon_ = false;
    // Distance from the widget's left edge to the icon, not from the icon to the text.
    int iconSpace_ = 10;
    QSize iconSize_ = QSize(16, 16);
    // Null until set, and a null pixmap is skipped, so turning showIcon on alone draws nothing.
    QPixmap iconNormal_;
    QPixmap iconHover_;
    QPixmap iconCheck_;
    // On by default, but the line still appears only while the button is checked.
    bool showLine_ = true;
    // With 0 the background fills the whole button and the line is drawn over it.
    int lineSpace_ = 0;
    int lineWidth_ = 5;
    LinePosition linePosition_ = LinePosition_Left;
    QColor lineColor_ = QColor(0, 187, 158);
    QColor normalBgColor_ = QColor(230, 230, 230);
    QColor hoverBgColor_ = QColor(130, 130, 130);
    QColor checkBgColor_ = QColor(80, 80, 80);
    QColor normalTextColor_ = QColor(100, 100, 100);
    QColor hoverTextColor_ = QColor(255, 255, 255);
    QColor checkTextColor_ = QColor(255, 255, 255);
    // Changed only by the enter and leave events, and kept up to date while the button is checked,
    // so unchecking it under the mouse shows the hover look at once.
    bool hover_ = false;
    // Default brushes have no style, which leaves the three background colours in effect.
    QBrush normalBgBrush_;
    QBrush hoverBgBrush_;
    QBrush checkBgBrush_;
};
