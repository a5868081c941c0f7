#pragma once

#include <QColor>
#include <QString>

namespace corvane::hmi::xlsx {

// The look of one cell. A default-constructed Format sets nothing, so the
// cell keeps the workbook's default look.
class Format {
public:
    enum class HorizontalAlignment { General, Left, Center, Right };
    enum class VerticalAlignment { Default, Top, Center, Bottom };
    enum class BorderStyle { None, Thin, Medium, Thick, Dashed, Dotted, Double };

    double fontSize() const { return m_fontSize; }
    // Points; 0 keeps the default size.
    void setFontSize(double points) { m_fontSize = points > 0 ? points : 0; }

    bool isBold() const { return m_bold; }
    void setBold(bool bold) { m_bold = bold; }

    HorizontalAlignment horizontalAlignment() const { return m_horizontal; }
    void setHorizontalAlignment(HorizontalAlignment alignment) { m_horizontal = alignment; }
    VerticalAlignment verticalAlignment() const { return m_vertical; }
    void setVerticalAlignment(VerticalAlignment alignment) { m_vertical = alignment; }

    // A solid fill in this colour; an invalid colour means no fill.
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& color) { m_fill = color; }

    // The same line on all four sides.
    BorderStyle borderStyle() const { return m_border; }
    void setBorderStyle(BorderStyle style) { m_border = style; }

    // A number format code such as "0.00" or "yyyy-mm-dd"; empty keeps "General".
    QString numberFormat() const { return m_numberFormat; }
    void setNumberFormat(const QString& code) { m_numberFormat = code; }

    bool isEmpty() const;
    // A text that is equal for equal formats (formats are shared per workbook).
    QString key() const;

    bool operator==(const Format& other) const { return key() == other.key(); }
    bool operator!=(const Format& other) const { return !(*this == other); }

private:
    double m_fontSize = 0;
    bool m_bold = false;
    HorizontalAlignment m_horizontal = HorizontalAlignment::General;
    VerticalAlignment m_vertical = VerticalAlignment::Default;
    QColor m_fill;
    BorderStyle m_border = BorderStyle::None;
    QString m_numberFormat;
};

} // namespace corvane::hmi::xlsx
