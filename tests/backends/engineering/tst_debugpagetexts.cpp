// The debug page and its single-motor tabs in the engineering window at the
// design size and at full screen, in Chinese and in English: no text is cut
// or spills out of its box. With KB_SCREENSHOTS set, a picture of each view
// is left in the test's screenshots folder.
#include "CorvTestSupport.h"
#include "support/TextFittingRows.h"

#include <QDir>
#include <QQuickItem>

#include <algorithm>
#include <memory>

using namespace corvane::hmi;
using namespace corvtest;

namespace {

// The items that show a text: labels, captions and the text of fields.
bool isText(const QQuickItem* item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput");
}

bool isLayout(const QQuickItem* item)
{
    return item->inherits("QQuickLayout");
}

bool shown(const QQuickItem* item)
{
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0.0)
            return false;
    return true;
}

QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Where the letters lie in the item's own box, after alignment: a centred
// caption may have a box wider than its button while its letters sit well
// inside. A field (with its paddings) shows only its box, anything wider
// scrolls out of view.
QRectF paintedRect(const QQuickItem* text)
{
    const qreal w = text->property("contentWidth").toReal();
    const qreal h = text->property("contentHeight").toReal();
    const qreal left = text->property("leftPadding").toReal();
    const qreal right = text->property("rightPadding").toReal();
    const qreal top = text->property("topPadding").toReal();
    const qreal bottom = text->property("bottomPadding").toReal();
    const qreal boxWidth = text->width() - left - right;
    const qreal boxHeight = text->height() - top - bottom;
    const auto offset = [](int align, qreal box, qreal content, int centre, int far) {
        if (align & centre)
            return (box - content) / 2;
        if (align & far)
            return box - content;
        return qreal(0);
    };
    const int hAlign = text->property("horizontalAlignment").toInt();
    const int vAlign = text->property("verticalAlignment").toInt();
    return QRectF(left + offset(hAlign, boxWidth, w, Qt::AlignHCenter, Qt::AlignRight),
                  top + offset(vAlign, boxHeight, h, Qt::AlignVCenter, Qt::AlignBottom), w, h);
}

// What is wrong with a shown text below `root`: it is elided, wider than its
// own box, or its letters reach out of the control, layout or clipping item
// that holds it (so they are cut or lie over a neighbour). Empty when it fits.
QString fault(const QQuickItem* text, const QQuickItem* root)
{
    const QString name = QStringLiteral("\"%1\"").arg(text->property("text").toString());
    if (text->property("truncated").toBool())
        return name + QStringLiteral(" is elided");
    const qreal slack = 0.5;
    const QRectF local = paintedRect(text);
    const qreal boxWidth = text->width() - text->property("leftPadding").toReal()
        - text->property("rightPadding").toReal();
    if (local.width() > boxWidth + slack)
        return name + QStringLiteral(" is %1 px wide in a box of %2").arg(local.width()).arg(boxWidth);
    // A line taller than the text's own box may use its control's padding.
    const QRectF painted = text->mapRectToScene(local);
    for (const QQuickItem* a = text->parentItem(); a; a = a->parentItem()) {
        const bool holds = a->inherits("QQuickControl") || isLayout(a) || a->clip() || a == root;
        if (!holds)
            continue;
        const QRectF box = sceneRect(a);
        if (painted.left() < box.left() - slack || painted.right() > box.right() + slack
            || painted.top() < box.top() - slack || painted.bottom() > box.bottom() + slack)
            return name + QStringLiteral(" reaches out of %1 (%2 in %3)")
                              .arg(QString::fromLatin1(a->metaObject()->className()),
                                   QStringLiteral("%1,%2 %3x%4").arg(painted.x()).arg(painted.y())
                                       .arg(painted.width()).arg(painted.height()),
                                   QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y())
                                       .arg(box.width()).arg(box.height()));
        if (a == root)
            break;
    }
    return {};
}

void collectFaults(QQuickItem* item, const QQuickItem* root, QStringList& out)
{
    if (!item || !item->isVisible())
        return;
    if (isText(item) && !item->property("text").toString().isEmpty() && shown(item)) {
        const QString f = fault(item, root);
        if (!f.isEmpty())
            out << f;
    }
    for (QQuickItem* child : item->childItems())
        collectFaults(child, root, out);
}

} // namespace

class TstDebugPageTexts : public QObject {
    Q_OBJECT

private slots:
    void textsFit_data();
    void textsFit();

private:
    void look(QQuickWindow* shell, QQuickItem* root, const QString& view, QStringList& faults);
};

void TstDebugPageTexts::textsFit_data()
{
    kbtest::languageSizeFaceRows(QSize(1600, 900));
}

void TstDebugPageTexts::look(QQuickWindow* shell, QQuickItem* root, const QString& view, QStringList& faults)
{
    // Grabbing renders the scene, so every layout has been polished first.
    shell->grabWindow();
    QStringList found;
    collectFaults(root, root, found);
    for (const QString& f : std::as_const(found))
        faults << view + QStringLiteral(": ") + f;
    if (!qEnvironmentVariableIsEmpty("KB_SCREENSHOTS")) {
        const QString shots = QDir::currentPath() + QStringLiteral("/screenshots/");
        // Pictures for a person to look at: the combo boxes' arrows are
        // painted a little later.
        QTest::qWait(200);
        QDir().mkpath(shots);
        const QString file = QString(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))
                                 .remove(QLatin1Char(',')) + QLatin1Char('_') + view + QStringLiteral(".png");
        QVERIFY(shell->grabWindow().save(QDir(shots).filePath(file)));
    }
}

void TstDebugPageTexts::textsFit()
{
    const kbtest::TextFittingRow row;
    if (!row.facesInstalled())
        QSKIP(qPrintable(row.missingFaces()));
    QVERIFY(row.languageInstalled());
    sim::reset();
    std::unique_ptr<CorvMainWindow> window;
    QVERIFY(openWindow(window));
    QQuickWindow* shell = pageWindow(*window);
    QVERIFY(shell);
    QVERIFY(kbtest::showAt(shell, row.size()));
    QVERIFY(QMetaObject::invokeMethod(shell, "navigate", Q_ARG(QVariant, 2)));

    // The debug page is the third page of the shell's stack.
    QQuickItem* stack = itemNamed(shell->contentItem(), QStringLiteral("pageStack"));
    QVERIFY(stack && stack->childItems().size() > 2);
    QQuickItem* debugPage = stack->childItems().at(2);
    QQuickItem* firstTab = itemNamed(debugPage, QStringLiteral("debugTab0"));
    QVERIFY(firstTab);
    // The page has taken the window's size: its tabs are 91 design units wide.
    const double scale = std::min(row.size().width() / 1600.0, row.size().height() / 900.0);
    QTRY_COMPARE(firstTab->width(), qreal(qRound(91 * scale)));
    QQuickItem* smcPage = itemNamed(shell->contentItem(), QStringLiteral("smcPage"));
    QQuickItem* tabBar = itemNamed(smcPage, QStringLiteral("tabBar"));
    QVERIFY(smcPage && tabBar);

    QStringList faults;
    const QStringList views{QStringLiteral("aging"), QStringLiteral("speed"), QStringLiteral("gesture")};
    for (int tab = 0; tab < views.size(); ++tab) {
        tabBar->setProperty("currentIndex", tab);
        look(shell, debugPage, views[tab], faults);
    }
    window.reset();
    for (const QString& f : std::as_const(faults))
        qWarning().noquote() << "[tst_debugpagetexts]" << f;
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts do not fit").arg(faults.size())));
}

QTEST_MAIN(TstDebugPageTexts)
#include "tst_debugpagetexts.moc"
