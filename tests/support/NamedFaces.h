#pragma once

// The faces the text-fitting tests set the pages and windows in. The face
// the pages name stands for the tool's own choice (as its start-up sets it)
// and for a wider Latin face; both are installed with the tool's packages.

#include <QFont>
#include <QFontDatabase>
#include <QSize>
#include <QStringList>
#include <QTest>

namespace kbtest {

// The family the style sheets and QML pages ask for.
inline QString namedFace()
{
    return QStringLiteral("Microsoft YaHei");
}

// What the tool's start-up substitutes for the named face.
inline QStringList toolFaces()
{
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")};
}

// A Latin face wider than the tool's, for the longer English texts.
inline QStringList wideLatinFaces()
{
    return {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
}

// The named face substituted by `faces` for as long as the object lives.
// A test skips when the first of them is not installed, since the machine's
// fallback would then decide what it measures.
class NamedFaces {
public:
    explicit NamedFaces(const QStringList& faces)
        : faces_(faces)
    {
        QFont::removeSubstitutions(namedFace());
        QFont::insertSubstitutions(namedFace(), faces_);
    }
    ~NamedFaces() { QFont::removeSubstitutions(namedFace()); }
    NamedFaces(const NamedFaces&) = delete;
    NamedFaces& operator=(const NamedFaces&) = delete;

    bool available() const { return QFontDatabase::hasFamily(faces_.first()); }
    QString missing() const { return faces_.first() + QStringLiteral(" is not installed"); }

private:
    QStringList faces_;
};

} // namespace kbtest
