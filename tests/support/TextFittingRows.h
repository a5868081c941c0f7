#pragma once

// The cases of the text-fitting tests: both languages, at a window's design
// size and at full screen, in the tool's fonts and in a wider Latin face.
// languageSizeFaceRows() writes them; a TextFittingRow sets the current one
// up for the case that measures it.

#include "support/NamedFaces.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>
#include <QTest>
#include <QTranslator>

#include <type_traits>

namespace kbtest {

// Columns "english" (bool), "size" (QSize) and "faces" (QStringList): both
// languages at the window's design size and at full screen, in the tool's
// fonts and in a wider Latin face.
inline void languageSizeFaceRows(const QSize& design)
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("faces");
    const QSize fullScreen(1920, 1080);
    for (const bool tool : {true, false}) {
        const char* fonts = tool ? "tool fonts" : "wide Latin font";
        const QStringList faces = tool ? toolFaces() : wideLatinFaces();
        QTest::addRow("Chinese, design size, %s", fonts) << false << design << faces;
        QTest::addRow("English, design size, %s", fonts) << true << design << faces;
        QTest::addRow("Chinese, full screen, %s", fonts) << false << fullScreen << faces;
        QTest::addRow("English, full screen, %s", fonts) << true << fullScreen << faces;
    }
}

// The current row's columns "english", "size" and "faces", in place for as
// long as the object lives: the row's faces stand for the named face and, in
// an English row, the English translation is installed (unless the case
// installs it itself). Made before the case builds its window, so that the
// window is built in the row's faces and language, and ended after it.
//
//     const kbtest::TextFittingRow row;
//     if (!row.facesInstalled())
//         QSKIP(qPrintable(row.missingFaces()));
//     QVERIFY(row.languageInstalled());
class TextFittingRow {
public:
    enum class Translation { Installed, ByTheCase };

    explicit TextFittingRow(Translation translation = Translation::Installed)
        : english_(column<bool>("english"))
        , size_(column<QSize>("size"))
        , faces_(column<QStringList>("faces"))
        , named_(faces_)
    {
        if (english_ && translation == Translation::Installed) {
            translated_ = translator_.load(QStringLiteral(":/i18n/app_en_US.qm"))
                && QCoreApplication::installTranslator(&translator_);
            languageInstalled_ = translated_;
        }
    }
    ~TextFittingRow()
    {
        if (translated_)
            QCoreApplication::removeTranslator(&translator_);
    }
    TextFittingRow(const TextFittingRow&) = delete;
    TextFittingRow& operator=(const TextFittingRow&) = delete;

    bool english() const { return english_; }
    QSize size() const { return size_; }
    const QStringList& faces() const { return faces_; }

    // A case skips where the row's first face is not installed: the
    // machine's fallback would decide what it measures.
    bool facesInstalled() const { return named_.available(); }
    QString missingFaces() const { return named_.missing(); }
    // False only where an English row's translation did not load.
    bool languageInstalled() const { return languageInstalled_; }

private:
    template <typename T>
    static T column(const char* name)
    {
        return *static_cast<T*>(QTest::qData(name, qMetaTypeId<std::remove_cv_t<T>>()));
    }

    const bool english_;
    const QSize size_;
    const QStringList faces_;
    const NamedFaces named_;
    QTranslator translator_;
    bool translated_ = false;
    bool languageInstalled_ = true;
};

// `window` shown at `size` and exposed on the screen.
inline bool showAt(QQuickWindow* window, const QSize& size)
{
    window->resize(size);
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

} // namespace kbtest
