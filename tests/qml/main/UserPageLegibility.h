#pragma once

// The user main window at the size and in the language of a legibility case,
// on a connected simulated hand, shared by the legibility tests: the products
// they go through, the problems a view shows, and their report.
// With KB_SCREENSHOTS set, a picture of each case is left in the test's
// screenshots folder: of every view with "1", else of the views it lists
// (e.g. "scrolled,firmware").
#include "app/AppContext.h"
#include "backends/user/UserMainWindow.h"
#include "support/WindowHarness.h"
#include "kaldor/SimControl.h"
#include "support/QuickItems.h"
#include "support/TextLegibility.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <memory>

namespace legibility {

using namespace corvane::hmi;
namespace kal = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

struct Product {
    const char* name;
    kal::ProductType type;
    int index;
};

inline const Product kProducts[] = {
    {"M1", kal::ProductType::KaldorM1, usertest::kIndexKaldorM1},
    {"M2", kal::ProductType::KaldorM2, usertest::kIndexKaldorM2},
    {"M3", kal::ProductType::KaldorM3, usertest::kIndexKaldorM3},
    {"M4", kal::ProductType::KaldorM4, usertest::kIndexKaldorM4},
    {"M5", kal::ProductType::KaldorM5, usertest::kIndexKaldorM5},
    {"G3", kal::ProductType::GrapnelG3, usertest::kIndexGrapnelG3},
};

// A user window on a connected simulated hand, in the language and at the
// size of the case, with pictures of what it shows when KB_SCREENSHOTS is set.
class LegibilityCase {
public:
    LegibilityCase(kal::ProductType product, bool english)
        : english_(english)
    {
        sim::reset();
        if (english_) {
            loaded_ = translator_.load(QStringLiteral(":/i18n/app_en_US.qm"));
            QCoreApplication::installTranslator(&translator_);
        }
        harness_ = std::make_unique<usertest::WindowHarness>(product);
    }
    ~LegibilityCase()
    {
        harness_.reset();
        if (english_)
            QCoreApplication::removeTranslator(&translator_);
    }

    // Shows the page at `size` with the hand connected and polled.
    bool open(int productIndex, const QSize& size)
    {
        if (english_ && !loaded_)
            return false;
        page_ = usertest::showPage(*harness_->window);
        if (!page_) {
            qWarning("[UserPageLegibility] the page did not show");
            return false;
        }
        harness_->window->findChild<QQmlApplicationEngine*>()->retranslate();
        if (!harness_->openPolling(productIndex, 100)) {
            qWarning("[UserPageLegibility] the hand did not answer");
            return false;
        }
        page_->resize(size);
        const qreal scale = std::min(size.width() / 1200.0, size.height() / 800.0);
        return QTest::qWaitFor([&] { return kbtest::itemNamed(root(), "navBar")->width() == std::round(80 * scale); });
    }

    UserMainWindow& window() const { return *harness_->window; }
    QQuickWindow* page() const { return page_; }
    QQuickItem* root() const { return page_->contentItem(); }

    // The problems on screen now; `view` names the picture. The tactile
    // pictures have first been drawn at the size they now have.
    QStringList check(const QString& view) const
    {
        const bool settled = QTest::qWaitFor([&] { return picturesDrawnAtTheirSize(page_->contentItem()); }, 5000);
        const QString pictures = qEnvironmentVariable("KB_SCREENSHOTS");
        if (pictures == QLatin1String("1") || pictures.split(QLatin1Char(',')).contains(view)) {
            const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
            QDir().mkpath(dir);
            const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
            page_->grabWindow().save(dir + QStringLiteral("/legible_%1_%2.png").arg(tag, view));
        }
        QStringList problems = kbtest::illegibleTexts(page_);
        if (!settled)
            problems << QStringLiteral("a tactile picture never took the size it needs");
        for (QString& problem : problems)
            problem.prepend(view + QStringLiteral(": "));
        return problems;
    }

private:
    static bool picturesDrawnAtTheirSize(QQuickItem* item)
    {
        if (!item || !item->isVisible())
            return true;
        if (item->inherits("QQuickCanvasItem") && item->property("drawnSize").isValid()) {
            if (item->property("drawnSize").toSizeF() != item->size())
                return false;
            // The picture has the size it asked for at that paint.
            const QQuickItem* picture = item->parentItem();
            if (picture && (picture->property("minimumLegibleWidth").toReal() > picture->width() + 1
                            || picture->property("minimumLegibleHeight").toReal() > picture->height() + 1))
                return false;
        }
        const QList<QQuickItem*> children = item->childItems();
        return std::all_of(children.begin(), children.end(), picturesDrawnAtTheirSize);
    }

    bool english_;
    bool loaded_ = false;
    QTranslator translator_;
    std::unique_ptr<usertest::WindowHarness> harness_;
    QQuickWindow* page_ = nullptr;
};

inline void report(const QStringList& problems)
{
    for (const QString& problem : problems)
        qInfo().noquote() << "[legibility]" << problem;
}

// For the tests' initTestCase() and cleanupTestCase().
inline void setUpCases()
{
    AppContext::overrideMeshRoot(QStringLiteral(KB_MESH_DIR));
    UserMainWindow::setTimingsForTesting(usertest::fastTimings());
}
inline void tearDownCases()
{
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
}

// The name of a case's row: product, language, size.
inline QByteArray caseName(const Product& p, bool english, const QSize& size)
{
    return QByteArray(p.name) + " " + (english ? "en " : "zh ") + QByteArray::number(size.width()) + "x"
        + QByteArray::number(size.height());
}

} // namespace legibility
