// The engineering main window's navigation bar in both languages, at the
// design size and full screen, with the tool's faces and a wider Latin face:
// every label fits its button, and the Chinese bar keeps the design's button
// width.
#include "CorvWindowFixture.h"

#include "support/TextFittingRows.h"

#include <QDir>
#include <QQuickItem>

using namespace corvane::hmi;
using namespace corvtest;
namespace sdk = corvane::kaldor;

class TstCorvNavLabels : public QObject, CorvWindowFixture {
    Q_OBJECT

private slots:
    // Each case builds its window with its faces and language in place.
    void init() { sim::reset(); }
    void cleanup() { closeCorvWindow(); }

    void navLabelsFitTheirButtons_data();
    void navLabelsFitTheirButtons();
};

void TstCorvNavLabels::navLabelsFitTheirButtons_data()
{
    kbtest::languageSizeFaceRows(QSize(1600, 900));
}

void TstCorvNavLabels::navLabelsFitTheirButtons()
{
    // A window of its own, built with the faces and the language in place.
    window_.reset();
    const kbtest::TextFittingRow row;
    if (!row.facesInstalled())
        QSKIP(qPrintable(row.missingFaces()));
    QVERIFY(row.languageInstalled());
    const bool english = row.english();
    const QSize size = row.size();
    makeWindow();
    QQuickWindow* shell = pageWindow(*window_);
    QVERIFY(shell);
    QVERIFY(kbtest::showAt(shell, size));
    QTRY_COMPARE(shell->size(), size);
    const double scale = std::min(size.width() / 1600.0, size.height() / 900.0);

    QStringList faults;
    for (int i = 0; i < 4; ++i) {
        QQuickItem* button = itemNamed(shell->contentItem(), QStringLiteral("navButton%1").arg(i));
        QVERIFY(button);
        QQuickItem* label = itemNamed(button, QStringLiteral("navLabel"));
        QVERIFY(label);
        const QString text = label->property("text").toString();
        // The whole text fits its button: neither elided nor running into
        // the next one.
        if (label->implicitWidth() > label->width() + 0.5)
            faults << QStringLiteral("%1: %2 wide in %3").arg(text).arg(label->implicitWidth()).arg(label->width());
        // The Chinese bar keeps the design's 90 per button.
        if (!english && button->width() != qRound(90 * scale))
            faults << QStringLiteral("%1: button %2 wide").arg(text).arg(button->width());
    }

    if (!qEnvironmentVariableIsEmpty("KB_SCREENSHOTS")) {
        // The bar with its last button current, so that its extent shows.
        window_->setCurrentPageIndex(3);
        QTest::qWait(200);
        const QString shots = QDir::currentPath() + QStringLiteral("/screenshots/");
        QDir().mkpath(shots);
        shell->grabWindow()
            .copy(0, 0, size.width(), qRound(60 * scale))
            .save(shots + QStringLiteral("corv_nav_%1_%2x%3_%4.png")
                              .arg(english ? QStringLiteral("en") : QStringLiteral("zh"))
                              .arg(size.width())
                              .arg(size.height())
                              .arg(row.faces().first().section(QLatin1Char(' '), 0, 0).toLower()));
    }
    window_.reset();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
}

QTEST_MAIN(TstCorvNavLabels)
#include "tst_corvnavlabels.moc"
