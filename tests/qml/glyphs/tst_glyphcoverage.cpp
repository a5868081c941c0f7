// Every character the pages show can be drawn by a font installed on this
// machine: the preset tiles' icons of every product, and every non-ASCII
// character in the QML pages' string literals (symbols, emoji, Chinese
// texts). A character that no font holds is drawn as an empty box.
#include "backends/control/ControlPanelBackend.h"
#include "backends/control/HubRecorder.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>

#include <vector>

using namespace corvane::hmi;
using corvane::kaldor::ProductType;

namespace {

// Checks that some installed font has a glyph for each non-ASCII character gathered from two
// sources: the preset icons the hubs report and the string literals in the QML files. The fonts
// are loaded once before the tests; each test then fills a map from character to the place it was
// first seen, looks every entry up in the fonts, and fails with a list of those not found. Floors
// on what was gathered keep a test from passing because it found nothing to check.
class InstalledFonts {
public:
    InstalledFonts()
    {
        for (const QString& family : QFontDatabase::families()) {
            QFont font(family);
            font.setPixelSize(16);
            const QRawFont raw = QRawFont::fromFont(font);
            if (raw.isValid())
                fonts_.push_back(raw);
        }
    }
    bool canDraw(char32_t c) const
    {
        // One font is enough, whichever family the pages name, since text drawing can fall back to
        // other installed fonts.
        for (const QRawFont& font : fonts_) {
            if (font.supportsCharacter(c))
                return true;
        }
        return false;
    }
    bool isEmpty() const { return fonts_.empty(); }

private:
    std::vector<QRawFont> fonts_;
};

// The characters of a text outside ASCII, each with where it was found.
void collect(const QString& text, const QString& where, QMap<char32_t, QString>& out)
{
    // UCS-4 joins a surrogate pair into one character, so an emoji is looked up whole.
    for (char32_t c : text.toUcs4()) {
        // Blanks such as the ideographic space U+3000 draw nothing and are left out. The first
        // place found is kept for a repeated character.
        if (c > 0x7E && !QChar::isSpace(c) && !out.contains(c))
            out.insert(c, where);
    }
}

// The string literals of a QML file, with \uXXXX escapes (and surrogate
// pairs) decoded. Comments are not scanned.
QStringList qmlStringLiterals(const QString& source)
{
    QStringList out;
    // A backslash takes the next character with it, so an escaped quote does not end the literal.
    // Only double-quoted strings on one line match.
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    static const QRegularExpression escape(QStringLiteral("\\\\u([0-9A-Fa-f]{4})"));
    for (const QString& rawLine : source.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        // Tested on the trimmed line, so an indented comment line is skipped too.
        if (line.startsWith(QLatin1String("//")))
            continue;
        auto it = literal.globalMatch(rawLine);
        while (it.hasNext()) {
            QString text = it.next().captured(1);
            QString decoded;
            qsizetype pos = 0;
            auto esc = escape.globalMatch(text);
            while (esc.hasNext()) {
                const auto m = esc.next();
                decoded += text.mid(pos, m.capturedStart() - pos);
                decoded += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
                pos = m.capturedEnd();
            }
            // The rest after the last escape, or the whole text when there is none. Other escapes
            // such as \n stay as written; being ASCII, they are ignored by collect.
            decoded += text.mid(pos);
            out << decoded;
        }
    }
    return out;
}

QString codePoints(const QMap<char32_t, QString>& missing)
{
    QStringList parts;
    for (auto it = missing.cbegin(); it != missing.cend(); ++it) {
        // Hex is padded to at least four digits: e9 gives U+00e9, while 1f5d1 keeps its five. The
        // last two values go in with one arg call, so a percent sign in the first is not taken for
        // a placeholder.
        parts << QStringLiteral("U+%1 '%2' (%3)")
                     .arg(quint32(it.key()), 4, 16, QLatin1Char('0'))
                     .arg(QString::fromUcs4(&it.key(), 1), it.value());
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

class tst_GlyphCoverage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fonts_ = std::make_unique<InstalledFonts>();
        // A failure here stops the run before the tests, which would otherwise report every
        // character as missing.
        QVERIFY2(!fonts_->isEmpty(), "no font is installed");
    }

    void presetIconsAndStepBin()
    {
        QMap<char32_t, QString> chars;
        for (ProductType product : { ProductType::KaldorM1, ProductType::KaldorM2, ProductType::KaldorM3,
                                     ProductType::KaldorM4, ProductType::KaldorM5, ProductType::GrapnelG3,
                                     ProductType::GrapnelG1 }) {
            const auto hub = hubtest::makeHub(product);
            const QVariantList presets = hub->builtinPresetList();
            QVERIFY(!presets.isEmpty());
            for (const QVariant& preset : presets) {
                const QVariantMap map = preset.toMap();
                // A preset without an icon entry yields an empty text and adds nothing.
                collect(map.value(QStringLiteral("icon")).toString(),
                        QStringLiteral("preset ") + map.value(QStringLiteral("name")).toString(), chars);
            }
        }
        // The step cards' bin.
        collect(QString::fromUtf8("\U0001F5D1"), QStringLiteral("step card bin"), chars);
        // If the icons were no longer found under this key, only the bin would be left, and 1 is
        // below the floor of 9.
        QVERIFY(chars.size() >= 9);

        // Gathers every missing character before failing, so one run names them all.
        QMap<char32_t, QString> missing;
        for (auto it = chars.cbegin(); it != chars.cend(); ++it) {
            if (!fonts_->canDraw(it.key()))
                missing.insert(it.key(), it.value());
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no installed font draws ") + codePoints(missing)));
    }

    void qmlPageTexts()
    {
        // With KB_SOURCE_DIR unset the path starts at /qml, where no pages are expected, and the
        // file count below then fails the test.
        const QString root = qEnvironmentVariable("KB_SOURCE_DIR") + QStringLiteral("/qml/KaldorBench");
        QMap<char32_t, QString> chars;
        int files = 0;
        QDirIterator it(root, { QStringLiteral("*.qml") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            // Drops the root and its slash, leaving a path such as login/LoginPage.qml for the
            // failure message.
            const QString where = path.mid(root.size() + 1);
            for (const QString& text : qmlStringLiterals(QString::fromUtf8(file.readAll())))
                collect(text, where, chars);
        }
        QVERIFY(files > 50);
        // The bin of the step cards is one of them, written as an escape pair.
        QVERIFY(chars.contains(0x1F5D1));

        QMap<char32_t, QString> missing;
        for (auto c = chars.cbegin(); c != chars.cend(); ++c) {
            if (!fonts_->canDraw(c.key()))
                missing.insert(c.key(), c.value());
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no installed font draws ") + codePoints(missing)));
    }

private:
    // Null until initTestCase fills it, then shared by both tests.
    std::unique_ptr<InstalledFonts> fonts_;
};

QTEST_MAIN(tst_GlyphCoverage)
#include "tst_glyphcoverage.moc"
