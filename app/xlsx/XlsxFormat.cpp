/*
 * Tells whether a format sets anything and joins its fields into the text that operator==
 * compares.
 */
#include "app/xlsx/XlsxFormat.h"

namespace corvane::hmi::xlsx {

bool Format::isEmpty() const
{
    return m_fontSize == 0 && !m_bold && m_horizontal == HorizontalAlignment::General
        && m_vertical == VerticalAlignment::Default && !m_fill.isValid() && m_border == BorderStyle::None
        && m_numberFormat.isEmpty();
}

QString Format::key() const
{
    // The number format goes in last, since a later arg() would replace a %1 inside it. Bold at 16
    // points gives 16|1|0|0||0|.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(m_fontSize)
        .arg(int(m_bold))
        .arg(int(m_horizontal))
        .arg(int(m_vertical))
        .arg(m_fill.isValid() ? m_fill.name() : QString())
        .arg(int(m_border))
        .arg(m_numberFormat);
}

} // namespace corvane::hmi::xlsx
