#include "app/xlsx/XlsxPackageReader.h"

#include "app/ReadFile.h"
#include "app/xlsx/XlsxLibraries.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QRegularExpression>
#include <QStringConverter>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include <unistd.h>


namespace corvane::hmi::xlsx {

namespace {

// An XML part as the XML reader decodes it: bytes of UTF-8 (or of another
// encoding that keeps ASCII as it is), or 16-bit units of UTF-16 in either
// byte order. Markup is ASCII, so '<', '>', quotes and '=' are found without
// decoding anything else.
struct XmlUnits {
    const uchar* data = nullptr;
    qsizetype count = 0;
    bool wide = false;
    bool bigEndian = false;

    char16_t at(qsizetype i) const
    {
        if (!wide)
            return data[i];
        const uchar a = data[2 * i];
        const uchar b = data[2 * i + 1];
        return bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    }
    bool startsWith(qsizetype i, const char* text) const
    {
        for (; *text; ++text, ++i)
            if (i >= count || at(i) != char16_t(uchar(*text)))
                return false;
        return true;
    }
    // The first unit at or after `from` that starts `text`; count when none.
    qsizetype find(qsizetype from, const char* text) const
    {
        const char16_t first = uchar(*text);
        for (qsizetype i = from; i < count; ++i) {
            if (!wide) {
                const void* hit = std::memchr(data + i, first, size_t(count - i));
                if (!hit)
                    return count;
                i = static_cast<const uchar*>(hit) - data;
            }
            if (at(i) == first && startsWith(i, text))
                return i;
        }
        return count;
    }
};

bool isXmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The encoding the XML reader reads `bytes` in, found the way it finds it (a
// byte order mark, else the first character '<'); false when it is none of
// UTF-8 and UTF-16, which the package format allows.
bool xmlUnitsOf(const QByteArray& bytes, XmlUnits* units, qsizetype* start)
{
    const auto* raw = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    const auto begins = [&](std::initializer_list<uchar> head) {
        return size >= qsizetype(head.size()) && std::equal(head.begin(), head.end(), raw);
    };
    if (begins({0, 0, 0xFE, 0xFF}) || begins({0xFF, 0xFE, 0, 0}) || begins({0, 0, 0, '<'}) || begins({'<', 0, 0, 0}))
        return false;
    *units = XmlUnits{raw, size, false, false};
    *start = 0;
    if (begins({0xEF, 0xBB, 0xBF})) {
        *start = 3;
    } else if (begins({0xFE, 0xFF}) || begins({0, '<'})) {
        *units = XmlUnits{raw, size / 2, true, true};
        *start = raw[0] == 0xFE ? 1 : 0;
    } else if (begins({0xFF, 0xFE}) || begins({'<', 0})) {
        *units = XmlUnits{raw, size / 2, true, false};
        *start = raw[0] == 0xFF ? 1 : 0;
    }
    return true;
}

// The XML reader switches to the encoding an XML declaration names: one that
// reads markup otherwise than the units above would let a part hide its
// shape. Only those that read it the same way are taken.
bool declaredEncodingAgrees(const XmlUnits& units, qsizetype start, QString* declared)
{
    if (!units.startsWith(start, "<?xml") || start + 5 >= units.count || !isXmlSpace(units.at(start + 5)))
        return true;
    const qsizetype end = std::min(units.find(start, "?>"), start + 512);
    QString text;
    for (qsizetype i = start; i < end; ++i)
        text.append(QChar(units.at(i)));
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([^\"']*)\\1"));
    const QRegularExpressionMatch match = encoding.match(text);
    if (!match.hasMatch())
        return true;
    *declared = match.captured(2);
    const auto named = QStringConverter::encodingForName(declared->toLatin1().constData());
    if (!named)
        return false;
    if (!units.wide)
        return *named == QStringConverter::Utf8 || *named == QStringConverter::Latin1;
    return *named == QStringConverter::Utf16
           || *named == (units.bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
}

// Looks at an XML part's shape before the XML reader parses it: the
// attributes of each element, the namespace declarations in scope and the
// depth, against `limits`. A document type declaration is refused too: a
// part may not have one, and its attribute defaults and entities would add
// what this look does not see. False with `error` set.
bool checkXmlShape(const QString& part, const QByteArray& bytes, const ReadLimits& limits, QString* error)
{
    const auto refuse = [&](const QString& why) {
        *error = QStringLiteral("%1: %2").arg(part, why);
        return false;
    };
    XmlUnits u;
    qsizetype i = 0;
    if (!xmlUnitsOf(bytes, &u, &i))
        return refuse(QStringLiteral("not UTF-8 or UTF-16"));
    QString declared;
    if (!declaredEncodingAgrees(u, i, &declared))
        return refuse(QStringLiteral("declares the encoding \"%1\", which reads its bytes otherwise").arg(declared));

    // The declarations each open element made, innermost last.
    QList<int> declarations;
    int inScope = 0;
    for (;;) {
        i = u.find(i, "<");
        if (i >= u.count)
            return true;
        if (u.startsWith(i, "<!--")) {
            i = u.find(i + 4, "-->") + 3;
        } else if (u.startsWith(i, "<![CDATA[")) {
            i = u.find(i + 9, "]]>") + 3;
        } else if (u.startsWith(i, "<!")) {
            return refuse(QStringLiteral("a document type declaration"));
        } else if (u.startsWith(i, "<?")) {
            i = u.find(i + 2, "?>") + 2;
        } else if (u.startsWith(i, "</")) {
            i = u.find(i + 2, ">") + 1;
            if (!declarations.isEmpty())
                inScope -= declarations.takeLast();
        } else {
            // A start tag: every '=' outside the quoted values ends an
            // attribute's name; those named xmlns or xmlns:… declare a namespace.
            int attributes = 0;
            int namespaces = 0;
            char16_t quote = 0;
            bool inToken = true;  // the element's name comes first
            qsizetype name = -1;  // where the last name outside the quotes starts
            char16_t last = 0;    // the last unit outside the values that is no space
            for (++i; i < u.count; ++i) {
                const char16_t c = u.at(i);
                if (quote) {
                    if (c == quote)
                        quote = 0;
                    continue;
                }
                if (c == u'>')
                    break;
                if (isXmlSpace(c)) {
                    inToken = false;
                    continue;
                }
                last = c;
                if (c == u'"' || c == u'\'') {
                    quote = c;
                    inToken = false;
                } else if (c == u'=') {
                    if (++attributes > limits.attributes)
                        return refuse(QStringLiteral("an element with more than %1 attributes").arg(limits.attributes));
                    if (name >= 0 && u.startsWith(name, "xmlns")
                        && (u.at(name + 5) == u'=' || u.at(name + 5) == u':' || isXmlSpace(u.at(name + 5))))
                        ++namespaces;
                    inToken = false;
                    name = -1;
                } else if (!inToken) {
                    name = i;
                    inToken = true;
                }
            }
            ++i;
            if (inScope + namespaces > limits.namespaces)
                return refuse(QStringLiteral("more than %1 namespace declarations in scope").arg(limits.namespaces));
            if (last != u'/') {
                if (declarations.size() >= limits.depth)
                    return refuse(QStringLiteral("elements nested deeper than %1").arg(limits.depth));
                declarations.append(namespaces);
                inScope += namespaces;
            }
        }
    }
}

class Package {
public:
    Package(const QString& path, const ReadLimits& limits)
        : z(zipLibrary(&m_error))
        , m_limits(limits)
    {
        if (!z)
            return;
        // A regular file only, opened without waiting: a pipe named like a
        // workbook would otherwise hold the caller until someone writes to it.
        qint64 size = 0;
        const int fd = openRegularFile(path, &m_error, &size);
        if (fd < 0)
            return;
        if (size > m_limits.fileBytes) {
            ::close(fd);
            m_error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(m_limits.fileBytes);
            return;
        }
        int code = 0;
        // The archive takes the descriptor over when it opens.
        m_zip = z->zip_fdopen(fd, 0, &code);
        if (!m_zip) {
            ::close(fd);
            zip_error_t error;
            z->zip_error_init_with_code(&error, code);
            m_error = QString::fromUtf8(z->zip_error_strerror(&error));
            z->zip_error_fini(&error);
        }
    }
    ~Package()
    {
        if (m_zip)
            z->zip_discard(m_zip);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    QString error() const { return m_error; }

    // The names of the package's parts, in archive order.
    QStringList partNames() const
    {
        QStringList names;
        const zip_int64_t count = z->zip_get_num_entries(m_zip, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            if (const char* name = z->zip_get_name(m_zip, zip_uint64_t(i), 0))
                names << QString::fromUtf8(name);
        }
        return names;
    }

    bool contains(const QString& name) const
    {
        return z->zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    // The part's bytes; false with error() set when it is missing or unreadable.
    bool read(const QString& name, QByteArray* data)
    {
        const zip_int64_t index = z->zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return setError(QStringLiteral("missing part %1").arg(name));
        zip_stat_t st;
        z->zip_stat_init(&st);
        // A part may claim less than it unpacks to: the bounds hold for what
        // is read, the claim only spares reading what is plainly too much.
        const qint64 budget = std::min(m_limits.partBytes, m_limits.totalBytes - m_read);
        if (z->zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)
            && st.size > zip_uint64_t(std::max<qint64>(budget, 0)))
            return setError(QStringLiteral("part %1 is too large").arg(name));
        zip_file_t* file = z->zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            return setError(QStringLiteral("cannot open part %1: %2").arg(name, QString::fromUtf8(z->zip_strerror(m_zip))));
        data->clear();
        char buffer[65536];
        bool ok = true;
        for (;;) {
            const zip_int64_t n = z->zip_fread(file, buffer, sizeof buffer);
            if (n < 0) {
                ok = setError(QStringLiteral("cannot read part %1: %2")
                                  .arg(name, QString::fromUtf8(z->zip_error_strerror(z->zip_file_get_error(file)))));
                break;
            }
            if (n == 0)
                break;
            if (data->size() + n > budget) {
                ok = setError(QStringLiteral("part %1 is too large").arg(name));
                break;
            }
            data->append(buffer, qsizetype(n));
        }
        m_read += data->size();
        z->zip_fclose(file);
        return ok;
    }

    // As read(), for a part to be parsed as XML: false as well when its
    // shape passes the limits (checkXmlShape).
    bool readXml(const QString& name, QByteArray* data)
    {
        return read(name, data) && checkXmlShape(name, *data, m_limits, &m_error);
    }

private:
    bool setError(const QString& message)
    {
        m_error = message;
        return false;
    }

    QString m_error;
    const ZipLibrary* z;
    const ReadLimits m_limits;
    qint64 m_read = 0; // unpacked bytes of every part read so far
    zip_t* m_zip = nullptr;
};

// What the sheets read so far have used of the limits shared by all of them.
struct Used {
    qint64 cells = 0;
    qint64 merges = 0;
};

struct Relationship {
    QString type;
    QString target; // part name inside the archive
};

QString resolveTarget(const QString& sourcePart, const QString& target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    const QString base = sourcePart.left(sourcePart.lastIndexOf(u'/') + 1);
    return QDir::cleanPath(base + target);
}

QString relationshipsPartOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Relationships of `part` by id; empty when the part has none. False with
// `error` set when its relationships part cannot be read.
bool readRelationships(Package& package, const QString& part, QHash<QString, Relationship>* relationships,
                       QString* error)
{
    QHash<QString, Relationship>& result = *relationships;
    result.clear();
    const QString relsPart = relationshipsPartOf(part);
    QByteArray data;
    if (!package.contains(relsPart))
        return true;
    if (!package.readXml(relsPart, &data)) {
        *error = package.error();
        return false;
    }
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        const auto attrs = xml.attributes();
        if (attrs.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        result.insert(attrs.value(QLatin1String("Id")).toString(),
                      { attrs.value(QLatin1String("Type")).toString(),
                        resolveTarget(part, attrs.value(QLatin1String("Target")).toString()) });
    }
    return true;
}

// Characters XML cannot carry are stored as _xHHHH_.
QString unescapeText(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == u'_' && i + 6 < n && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out.append(QChar(code));
                i += 6;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

// Reads an <si> or <is> element (the reader stands on its start): plain or
// rich text, leaving out phonetic runs.
QString readStringItem(QXmlStreamReader& xml)
{
    const QString element = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t")) {
                const QString part = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (phonetic == 0)
                    text += part;
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == element)
                break;
        }
    }
    return unescapeText(text);
}

bool readSharedStrings(Package& package, const QString& part, QStringList* strings, QString* error,
                       const ReadLimits& limits)
{
    QByteArray data;
    if (!package.readXml(part, &data)) {
        *error = package.error();
        return false;
    }
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            if (strings->size() >= limits.sharedStrings) {
                *error = QStringLiteral("%1: more than %2 shared strings").arg(part).arg(limits.sharedStrings);
                return false;
            }
            strings->append(readStringItem(xml));
        }
    }
    if (xml.hasError()) {
        *error = QStringLiteral("%1: %2").arg(part, xml.errorString());
        return false;
    }
    return true;
}

// Widths are stored with the padding spreadsheet programs add around the
// digits of their default font (7 pixels wide, 5 pixels of padding); give
// them back in characters, as those programs show them.
double storedWidthToCharacters(double stored)
{
    const double pixels = std::round(stored * 7);
    const double characters = pixels >= 12 ? (pixels - 5) / 7 : pixels / 12;
    return std::round(characters * 100) / 100;
}

bool isTrue(QStringView value)
{
    return value == QLatin1String("1") || value == QLatin1String("true");
}

QVariant cellValue(const QString& type, const QString& raw, const QString& inlineText, bool hasValue,
                   const QStringList& sharedStrings, bool* ok)
{
    *ok = true;
    if (type == QLatin1String("inlineStr"))
        return inlineText;
    if (!hasValue)
        return {};
    if (type == QLatin1String("s")) {
        bool isIndex = false;
        const int index = raw.trimmed().toInt(&isIndex);
        if (!isIndex || index < 0 || index >= sharedStrings.size()) {
            *ok = false;
            return {};
        }
        return sharedStrings.at(index);
    }
    if (type == QLatin1String("str") || type == QLatin1String("e"))
        return unescapeText(raw);
    if (type == QLatin1String("b"))
        return isTrue(raw.trimmed());
    if (type == QLatin1String("d")) {
        const QDateTime when = QDateTime::fromString(raw.trimmed(), Qt::ISODateWithMs);
        return when.isValid() ? QVariant(when) : QVariant(raw);
    }
    if (raw.trimmed().isEmpty())
        return {};
    bool isNumber = false;
    const double number = raw.trimmed().toDouble(&isNumber);
    return isNumber ? QVariant(number) : QVariant(raw);
}

bool readSheet(Package& package, const QString& part, const QStringList& sharedStrings, SheetContents* sheet,
               QString* error, const ReadLimits& limits, Used& used)
{
    QByteArray data;
    if (!package.readXml(part, &data)) {
        *error = package.error();
        return false;
    }
    QXmlStreamReader xml(data);
    int row = 0;
    int column = 0;
    qint64 columnRanges = 0;
    const auto tooMany = [&](const char* what, qint64 limit) {
        *error = QStringLiteral("%1: more than %2 %3").arg(part).arg(limit).arg(QLatin1String(what));
        return false;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        const auto attrs = xml.attributes();
        if (name == QLatin1String("row")) {
            // Rows and cells may leave out their position: they follow the previous one.
            bool ok = false;
            const int r = attrs.value(QLatin1String("r")).toInt(&ok);
            row = ok ? r : row + 1;
            column = 0;
            if (row < 1 || row > kMaxRows) {
                *error = QStringLiteral("%1: row %2 out of range").arg(part).arg(row);
                return false;
            }
            const double height = attrs.value(QLatin1String("ht")).toDouble(&ok);
            if (ok && isTrue(attrs.value(QLatin1String("customHeight")))) {
                if (++used.cells > limits.cells)
                    return tooMany("cells", limits.cells);
                sheet->rowHeights.insert(row, height);
            }
        } else if (name == QLatin1String("c")) {
            if (++used.cells > limits.cells)
                return tooMany("cells", limits.cells);
            const QString ref = attrs.value(QLatin1String("r")).toString();
            CellReference at = ref.isEmpty() ? CellReference(row, column + 1) : CellReference::fromString(ref);
            if (!at.isValid()) {
                *error = QStringLiteral("%1: bad cell reference \"%2\"").arg(part, ref);
                return false;
            }
            row = at.row();
            column = at.column();
            const QString type = attrs.value(QLatin1String("t")).toString();
            QString raw;
            QString inlineText;
            bool hasValue = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("v")) {
                    raw = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    inlineText = readStringItem(xml);
                } else {
                    xml.skipCurrentElement();
                }
            }
            bool ok = true;
            const QVariant value = cellValue(type, raw, inlineText, hasValue, sharedStrings, &ok);
            if (!ok) {
                *error = QStringLiteral("%1: cell %2 names a missing shared string").arg(part, at.toString());
                return false;
            }
            sheet->cells[(quint64(row) << 16) | quint64(column)] = value;
        } else if (name == QLatin1String("mergeCell")) {
            if (++used.merges > limits.merges)
                return tooMany("merged ranges", limits.merges);
            const CellRange range = CellRange::fromString(attrs.value(QLatin1String("ref")).toString());
            if (range.isValid())
                sheet->merges.append(range);
        } else if (name == QLatin1String("col")) {
            if (++columnRanges > limits.columnRanges)
                return tooMany("column entries", limits.columnRanges);
            bool okMin = false, okMax = false, okWidth = false;
            const int first = attrs.value(QLatin1String("min")).toInt(&okMin);
            const int last = qMin(attrs.value(QLatin1String("max")).toInt(&okMax), kMaxColumns);
            const double width = attrs.value(QLatin1String("width")).toDouble(&okWidth);
            if (okMin && okMax && okWidth && first >= 1 && first <= last)
                sheet->columnWidths.set(first, last, storedWidthToCharacters(width));
        }
    }
    if (xml.hasError()) {
        *error = QStringLiteral("%1: %2").arg(part, xml.errorString());
        return false;
    }
    return true;
}

} // namespace

bool verifyPackage(const QString& path, QString* error)
{
    Package package(path, ReadLimits());
    if (!package.isOpen()) {
        *error = QStringLiteral("not a workbook (%1): %2").arg(package.error(), path);
        return false;
    }
    const QStringList names = package.partNames();
    if (names.isEmpty()) {
        *error = QStringLiteral("no parts in %1").arg(path);
        return false;
    }
    QByteArray data;
    for (const QString& name : names) {
        // Reading checks the part's checksum.
        if (!package.read(name, &data)) {
            *error = package.error();
            return false;
        }
        if (!name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
            && !name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive))
            continue;
        if (!checkXmlShape(name, data, ReadLimits(), error))
            return false;
        QXmlStreamReader xml(data);
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError()) {
            *error = QStringLiteral("part %1 is incomplete: %2").arg(name, xml.errorString());
            return false;
        }
    }
    return true;
}

bool readPackage(const QString& path, QList<SheetContents>* sheets, QString* error, const ReadLimits& limits)
{
    sheets->clear();
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("no such file: %1").arg(path);
        return false;
    }
    Package package(path, limits);
    if (!package.isOpen()) {
        *error = QStringLiteral("not a workbook (%1): %2").arg(package.error(), path);
        return false;
    }

    QString workbookPart = QStringLiteral("xl/workbook.xml");
    QHash<QString, Relationship> rootRels;
    if (!readRelationships(package, QString(), &rootRels, error))
        return false;
    for (const Relationship& rel : rootRels) {
        if (rel.type.endsWith(QLatin1String("/officeDocument"))) {
            workbookPart = rel.target;
            break;
        }
    }
    QByteArray workbookData;
    if (!package.readXml(workbookPart, &workbookData)) {
        *error = package.error();
        return false;
    }
    QHash<QString, Relationship> workbookRels;
    if (!readRelationships(package, workbookPart, &workbookRels, error))
        return false;

    QStringList sharedStrings;
    for (const Relationship& rel : workbookRels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings"))) {
            if (!readSharedStrings(package, rel.target, &sharedStrings, error, limits))
                return false;
            break;
        }
    }

    // <sheet name="…" r:id="rId1"/>, in the order the workbook shows them.
    QList<QPair<QString, QString>> sheetParts;
    QSet<QString> sheetPartNames;
    QXmlStreamReader xml(workbookData);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
            continue;
        QString id;
        for (const QXmlStreamAttribute& attr : xml.attributes())
            if (attr.name() == QLatin1String("id") && !attr.prefix().isEmpty())
                id = attr.value().toString();
        const auto rel = workbookRels.constFind(id);
        if (rel == workbookRels.constEnd()) {
            *error = QStringLiteral("sheet \"%1\" has no part").arg(xml.attributes().value(QLatin1String("name")));
            return false;
        }
        if (sheetParts.size() >= limits.sheets) {
            *error = QStringLiteral("the workbook has more than %1 sheets").arg(limits.sheets);
            return false;
        }
        // Each sheet has a part of its own; a part named twice would be read
        // once for every sheet that names it.
        const QString key = rel->target.toLower();
        if (sheetPartNames.contains(key)) {
            *error = QStringLiteral("sheet \"%1\" names the part %2 of another sheet")
                         .arg(xml.attributes().value(QLatin1String("name")), rel->target);
            return false;
        }
        sheetPartNames.insert(key);
        sheetParts.append({ xml.attributes().value(QLatin1String("name")).toString(), rel->target });
    }
    if (xml.hasError()) {
        *error = QStringLiteral("%1: %2").arg(workbookPart, xml.errorString());
        return false;
    }
    if (sheetParts.isEmpty()) {
        *error = QStringLiteral("the workbook has no sheets");
        return false;
    }

    Used used;
    for (const auto& [name, part] : sheetParts) {
        SheetContents sheet;
        sheet.name = name;
        if (!readSheet(package, part, sharedStrings, &sheet, error, limits, used)) {
            sheets->clear();
            return false;
        }
        sheets->append(std::move(sheet));
    }
    return true;
}

} // namespace corvane::hmi::xlsx
