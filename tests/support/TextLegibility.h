#pragma once

// Walks the visible texts of a Qt Quick scene and reports the ones a user
// cannot read whole: elided although their parent has the room they need,
// cut off by a clipping ancestor or the window, or drawn over another text.
// Texts that a canvas draws count as well: a canvas that lists what it drew
// (a property "drawnTexts" of {text, x, y, width, height} in its own
// coordinates) has each of those checked like a text item. Controls cut by a
// clipping ancestor are reported too. Inside a scrolling view, what its edge
// cuts is excused only while the view shows a scroll indicator along that
// axis: a user sees nothing of what lies beyond an edge otherwise.
// Everything is measured on the scene as laid out, so the check holds for
// whatever fonts the machine has.

#include <QColor>
#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kbtest {

namespace legibility {

// Shown on screen: visible, not transparent, and so are all its ancestors.
inline bool drawn(const QQuickItem* item)
{
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() <= 0.01)
            return false;
    }
    return true;
}

// The rectangle the text's glyphs take, in the item's own coordinates.
inline QRectF paintedRect(const QQuickItem* text)
{
    const qreal w = text->width();
    const qreal h = text->height();
    const qreal cw = text->property("contentWidth").toReal();
    const qreal ch = text->property("contentHeight").toReal();
    const int ha = text->property("effectiveHorizontalAlignment").isValid()
                       ? text->property("effectiveHorizontalAlignment").toInt()
                       : text->property("horizontalAlignment").toInt();
    const int va = text->property("verticalAlignment").toInt();
    const qreal padL = text->property("leftPadding").toReal();
    const qreal padR = text->property("rightPadding").toReal();
    const qreal padT = text->property("topPadding").toReal();
    const qreal padB = text->property("bottomPadding").toReal();
    const qreal innerW = w - padL - padR;
    const qreal innerH = h - padT - padB;
    qreal x = padL;
    if (ha & Qt::AlignRight)
        x = padL + innerW - cw;
    else if (ha & Qt::AlignHCenter)
        x = padL + (innerW - cw) / 2;
    qreal y = padT;
    if (va & Qt::AlignBottom)
        y = padT + innerH - ch;
    else if (va & Qt::AlignVCenter)
        y = padT + (innerH - ch) / 2;
    return QRectF(x, y, cw, ch);
}

inline QString describe(const QQuickItem* text)
{
    QStringList chain;
    for (const QQuickItem* i = text; i && chain.size() < 6; i = i->parentItem()) {
        if (!i->objectName().isEmpty())
            chain << i->objectName();
    }
    return QStringLiteral("\"%1\" (%2)").arg(text->property("text").toString().left(40), chain.join(QLatin1Char('<')));
}

inline void collectTexts(QQuickItem* item, QList<QQuickItem*>& out)
{
    if (!item || !item->isVisible())
        return;
    if (item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty())
        out << item;
    for (QQuickItem* child : item->childItems())
        collectTexts(child, out);
}

// A sibling that only fills space (a layout filler): a plain item with nothing shown in it.
inline bool isFiller(const QQuickItem* item)
{
    if (qstrcmp(item->metaObject()->className(), "QQuickItem") != 0)
        return false;
    const auto children = item->childItems();
    return std::none_of(children.begin(), children.end(), [](QQuickItem* c) { return c->isVisible(); });
}

// The horizontal margins the text keeps to its neighbours and to the edges
// of its parent, by its anchors or its layout: padding, not free room.
inline qreal ownMargins(const QQuickItem* text)
{
    qreal margins = 0;
    if (const QObject* anchors = text->property("anchors").value<QObject*>())
        margins += anchors->property("leftMargin").toReal() + anchors->property("rightMargin").toReal();
    for (const QObject* child : text->children()) {
        if (child->inherits("QQuickLayoutAttached"))
            margins += child->property("leftMargin").toReal() + child->property("rightMargin").toReal();
    }
    return margins;
}

// Width of the parent that neither the text nor a sibling beside it takes.
inline qreal freeWidthBeside(const QQuickItem* text)
{
    const QQuickItem* parent = text->parentItem();
    if (!parent)
        return 0;
    const qreal top = text->y();
    const qreal bottom = text->y() + text->height();
    QList<QPair<qreal, qreal>> taken;
    int beside = 0; // drawn siblings on the text's line, the text included
    for (const QQuickItem* s : parent->childItems()) {
        if (!s->isVisible())
            continue;
        if (s->y() >= bottom || s->y() + s->height() <= top)
            continue; // above or below: not in the text's way
        ++beside;
        if (s->width() <= 0 || (s != text && isFiller(s)))
            continue;
        taken.append({std::max<qreal>(0, s->x()), std::min(parent->width(), s->x() + s->width())});
    }
    // A row or layout keeps its spacing between every two items it places,
    // an empty filler among them: that gap is not room the text could take.
    QVariant spacing = parent->property("columnSpacing");
    if (!spacing.isValid())
        spacing = parent->property("spacing");
    const qreal gaps = beside > 1 ? spacing.toReal() * (beside - 1) : 0;
    std::sort(taken.begin(), taken.end());
    qreal used = 0;
    qreal end = 0;
    for (const auto& [a, b] : taken) {
        const qreal from = std::max(a, end);
        if (b > from)
            used += b - from;
        end = std::max(end, b);
    }
    return parent->width() - used - gaps - ownMargins(text);
}

// A scroll bar or indicator of `flickable` along `orientation` that a user
// sees now: attached to the view (a child of it or of its parent beside it),
// drawn, its handle drawn, and not spanning the whole content.
inline bool scrollIndicatorShown(const QQuickItem* flickable, Qt::Orientation orientation)
{
    const QRectF area = flickable->mapRectToScene(QRectF(0, 0, flickable->width(), flickable->height()));
    QList<QQuickItem*> candidates = flickable->childItems();
    if (flickable->parentItem())
        candidates += flickable->parentItem()->childItems();
    for (const QQuickItem* bar : candidates) {
        if (!bar->inherits("QQuickScrollBar") && !bar->inherits("QQuickScrollIndicator"))
            continue;
        if (bar->property("orientation").toInt() != int(orientation) || !drawn(bar))
            continue;
        const auto* handle = bar->property("contentItem").value<QQuickItem*>();
        if (!handle || !drawn(handle) || bar->property("size").toReal() >= 1.0)
            continue;
        const QRectF at = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        if (at.adjusted(-2, -2, 2, 2).intersects(area))
            return true;
    }
    return false;
}

// True when an ancestor between the text and the window lets the user see
// that he can scroll along that axis to bring hidden content into view: its
// content is larger than it along the axis, and it shows a scroll indicator
// there.
inline void scrollableAxes(const QQuickItem* flickable, bool& horizontal, bool& vertical)
{
    if (!flickable->inherits("QQuickFlickable"))
        return;
    const int direction = flickable->property("flickableDirection").toInt(); // Flickable.AutoFlickDirection 0
    const qreal cw = flickable->property("contentWidth").toReal();
    const qreal ch = flickable->property("contentHeight").toReal();
    const bool hDir = direction == 0 || direction == 1 || direction == 3;   // Auto, Horizontal, Both
    const bool vDir = direction == 0 || direction == 2 || direction == 3;   // Auto, Vertical, Both
    horizontal = horizontal
                 || (hDir && cw > flickable->width() + 0.5 && scrollIndicatorShown(flickable, Qt::Horizontal));
    vertical = vertical || (vDir && ch > flickable->height() + 0.5 && scrollIndicatorShown(flickable, Qt::Vertical));
}

// The part of an item's rectangle that its clipping ancestors let show, in
// scene coordinates.
inline QRectF shownRect(const QQuickItem* item)
{
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem* a = item->parentItem(); a; a = a->parentItem()) {
        if (a->clip())
            rect = rect.intersected(a->mapRectToScene(QRectF(0, 0, a->width(), a->height())));
    }
    return rect;
}

// Every drawn item below `item` whose fill hides what lies under it.
inline void collectFills(QQuickItem* item, QList<QQuickItem*>& out)
{
    if (!item || !item->isVisible() || item->opacity() <= 0.01)
        return;
    if (item->inherits("QQuickRectangle") && item->width() > 0 && item->height() > 0) {
        const QColor fill = item->property("color").value<QColor>();
        if (fill.isValid() && fill.alphaF() * item->opacity() > 0.5)
            out << item;
    }
    for (QQuickItem* child : item->childItems())
        collectFills(child, out);
}

// The item's place among its siblings in painting order: by z, then as declared.
inline std::pair<qreal, int> paintKey(const QQuickItem* item)
{
    const QQuickItem* parent = item->parentItem();
    return {item->z(), parent ? int(parent->childItems().indexOf(const_cast<QQuickItem*>(item))) : 0};
}

// True when `above` is painted after (over) `below`.
inline bool paintedOver(const QQuickItem* above, const QQuickItem* below)
{
    QList<const QQuickItem*> chainA;
    for (const QQuickItem* i = above; i; i = i->parentItem())
        chainA.prepend(i);
    QList<const QQuickItem*> chainB;
    for (const QQuickItem* i = below; i; i = i->parentItem())
        chainB.prepend(i);
    int k = 0;
    while (k < chainA.size() && k < chainB.size() && chainA[k] == chainB[k])
        ++k;
    if (k == chainA.size())
        return false; // `above` is an ancestor of `below`: drawn under it
    if (k == chainB.size())
        return true; // `above` lies inside `below`
    return paintKey(chainA[k]) > paintKey(chainB[k]);
}

// A text on screen: a text item, or a text that a canvas drew.
struct Piece {
    QQuickItem* owner = nullptr; // the text item, or the canvas
    QRectF local;                // the glyphs' rectangle in the owner's coordinates
    QString text;
    bool drawnOnCanvas = false;
};

inline QString describe(const Piece& piece)
{
    if (!piece.drawnOnCanvas)
        return describe(piece.owner);
    QStringList chain;
    for (const QQuickItem* i = piece.owner; i && chain.size() < 6; i = i->parentItem()) {
        if (!i->objectName().isEmpty())
            chain << i->objectName();
    }
    return QStringLiteral("\"%1\" drawn at %2,%3 (%4)")
        .arg(piece.text.left(40))
        .arg(piece.local.x(), 0, 'f', 0)
        .arg(piece.local.y(), 0, 'f', 0)
        .arg(chain.join(QLatin1Char('<')));
}

// The texts each drawn canvas below `item` lists as drawn.
inline void collectCanvasTexts(QQuickItem* item, QList<Piece>& out)
{
    if (!item || !item->isVisible())
        return;
    const QVariant listed = item->inherits("QQuickCanvasItem") ? item->property("drawnTexts") : QVariant();
    if (listed.isValid() && drawn(item)) {
        for (const QVariant& entry : listed.toList()) {
            const QVariantMap m = entry.toMap();
            const QString text = m.value(QStringLiteral("text")).toString();
            if (text.trimmed().isEmpty())
                continue;
            out.append({item,
                        QRectF(m.value(QStringLiteral("x")).toReal(), m.value(QStringLiteral("y")).toReal(),
                               m.value(QStringLiteral("width")).toReal(), m.value(QStringLiteral("height")).toReal()),
                        text, true});
        }
    }
    for (QQuickItem* child : item->childItems())
        collectCanvasTexts(child, out);
}

// The controls a user works with (buttons, boxes, fields) drawn below `item`;
// scroll bars are part of the views they scroll.
inline void collectControls(QQuickItem* item, QList<QQuickItem*>& out)
{
    if (!item || !item->isVisible() || item->opacity() <= 0.01)
        return;
    if (item->inherits("QQuickScrollBar") || item->inherits("QQuickScrollIndicator"))
        return;
    const bool control = item->inherits("QQuickControl") || item->inherits("QQuickTextField");
    if (control && item->width() > 0 && item->height() > 0 && drawn(item))
        out << item;
    for (QQuickItem* child : item->childItems())
        collectControls(child, out);
}

// The one-line text fields drawn below `item` that hold a text and are not
// being typed in.
inline void collectFields(QQuickItem* item, QList<QQuickItem*>& out)
{
    if (!item || !item->isVisible() || item->opacity() <= 0.01)
        return;
    if (item->inherits("QQuickTextInput") && drawn(item) && !item->hasActiveFocus()
        && !item->property("text").toString().isEmpty())
        out << item;
    for (QQuickItem* child : item->childItems())
        collectFields(child, out);
}

// Where the clipping ancestors of `owner` cut `scene` (an area of the owner,
// in scene coordinates) along an axis on which no scrolling view excuses it:
// the first such ancestor, or null. `seen` is left with the part that shows,
// `scrollH` and `scrollV` with the axes a view lets the user scroll along.
inline const QQuickItem* cuttingAncestor(const QQuickItem* owner, const QRectF& scene, QRectF& seen, bool& scrollH,
                                         bool& scrollV)
{
    const QQuickItem* cutter = nullptr;
    seen = scene;
    for (const QQuickItem* a = owner->parentItem(); a; a = a->parentItem()) {
        scrollableAxes(a, scrollH, scrollV);
        if (!a->clip())
            continue;
        // A clipped strip beside a scrolling view (a grid's header row or
        // column) scrolls with that view.
        if (!a->inherits("QQuickFlickable") && a->parentItem()) {
            for (const QQuickItem* sibling : a->parentItem()->childItems()) {
                if (sibling == a || !sibling->isVisible())
                    continue;
                bool h = false;
                bool v = false;
                scrollableAxes(sibling, h, v);
                // a row header beside the view scrolls vertically with it,
                // a column header above it horizontally
                const bool beside = sibling->y() < a->y() + a->height() && a->y() < sibling->y() + sibling->height();
                const bool above = sibling->x() < a->x() + a->width() && a->x() < sibling->x() + sibling->width();
                scrollV = scrollV || (v && beside);
                scrollH = scrollH || (h && above);
            }
        }
        const QRectF frame = a->mapRectToScene(QRectF(0, 0, a->width(), a->height()));
        seen = seen.intersected(frame);
        if (cutter)
            continue;
        const bool cutH = !scrollH && (scene.left() < frame.left() - 1 || scene.right() > frame.right() + 1);
        const bool cutV = !scrollV && (scene.top() < frame.top() - 1 || scene.bottom() > frame.bottom() + 1);
        if (cutH || cutV)
            cutter = a;
    }
    return cutter;
}

inline QString where(const QRectF& r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x(), 0, 'f', 0)
        .arg(r.y(), 0, 'f', 0)
        .arg(r.width(), 0, 'f', 0)
        .arg(r.height(), 0, 'f', 0);
}

inline QString nameOf(const QQuickItem* item)
{
    return item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
}

} // namespace legibility

// The problems found among the drawn texts and controls below `root`, one
// line each.
inline QStringList illegibleTexts(QQuickWindow* window, QQuickItem* root = nullptr)
{
    using namespace legibility;
    if (!root)
        root = window->contentItem();
    QList<QQuickItem*> texts;
    collectTexts(root, texts);
    QList<Piece> pieces;
    for (QQuickItem* text : texts) {
        if (drawn(text))
            pieces.append({text, paintedRect(text), text->property("text").toString(), false});
    }
    collectCanvasTexts(root, pieces);

    QStringList problems;
    QList<QPair<Piece, QRectF>> painted; // in scene coordinates, for the overlap check
    for (const Piece& piece : pieces) {
        QQuickItem* text = piece.owner;
        // 1. Elided with room to spare.
        if (!piece.drawnOnCanvas && text->property("truncated").toBool() && text->property("elide").toInt() != 0) {
            const qreal need = text->implicitWidth() - text->width();
            const qreal free = freeWidthBeside(text);
            if (free >= need - 0.5)
                problems << QStringLiteral("elided with room: %1 needs %2 more px, its parent has %3 free")
                                .arg(describe(text))
                                .arg(need, 0, 'f', 0)
                                .arg(free, 0, 'f', 0);
        }
        // 2. Cut off by a clipping ancestor (or the window), unless that
        // ancestor scrolls along the cut axis and shows it.
        bool scrollH = false;
        bool scrollV = false;
        const QRectF scene = text->mapRectToScene(piece.local);
        QRectF seen;
        const QQuickItem* cutter = cuttingAncestor(text, scene, seen, scrollH, scrollV);
        if (piece.drawnOnCanvas) {
            // The canvas clips what it draws to itself.
            const QRectF own = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
            if (!cutter && (scene.left() < own.left() - 1 || scene.right() > own.right() + 1
                            || scene.top() < own.top() - 1 || scene.bottom() > own.bottom() + 1))
                cutter = text;
            seen = seen.intersected(own);
        }
        if (cutter) {
            const QRectF frame = cutter->mapRectToScene(QRectF(0, 0, cutter->width(), cutter->height()));
            problems << QStringLiteral("clipped: %1 at %2 outside %3 %4")
                            .arg(describe(piece), where(scene), nameOf(cutter), where(frame));
        }
        // Spilling sideways out of the control or cell it labels, into what lies beside it.
        if (!piece.drawnOnCanvas && !cutter && text->parentItem()) {
            const QQuickItem* parent = text->parentItem();
            const QRectF box = parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
            if (parent->width() > 0 && (scene.left() < box.left() - 1 || scene.right() > box.right() + 1))
                problems << QStringLiteral("spills out of its parent: %1 (%2 px wide in %3)")
                                .arg(describe(text))
                                .arg(scene.width(), 0, 'f', 0)
                                .arg(box.width(), 0, 'f', 0);
        }
        if (!scrollH && (scene.left() < -1 || scene.right() > window->width() + 1))
            problems << QStringLiteral("outside the window: %1").arg(describe(piece));
        if (!scrollV && (scene.top() < -1 || scene.bottom() > window->height() + 1))
            problems << QStringLiteral("outside the window: %1").arg(describe(piece));
        if (!seen.isEmpty())
            painted.append({piece, seen});
    }
    // 3. Covered by a filled item drawn over it (a button run into a label).
    QList<QQuickItem*> fills;
    collectFills(root, fills);
    for (const auto& [piece, seen] : painted) {
        for (QQuickItem* fill : fills) {
            const QRectF overlap = seen.intersected(shownRect(fill));
            if (overlap.width() > 1 && overlap.height() > 1 && paintedOver(fill, piece.owner))
                problems << QStringLiteral("covered: %1 under %2").arg(describe(piece), nameOf(fill));
        }
    }
    // 4. Drawn over another text.
    for (int i = 0; i < painted.size(); ++i) {
        for (int j = i + 1; j < painted.size(); ++j) {
            const QRectF overlap = painted[i].second.intersected(painted[j].second);
            if (overlap.width() > 1 && overlap.height() > 1)
                problems << QStringLiteral("overlap: %1 and %2").arg(describe(painted[i].first), describe(painted[j].first));
        }
    }
    // 5. A field too narrow for its text (not being typed in): it shows a
    // part of it, which may read as another name.
    QList<QQuickItem*> fields;
    collectFields(root, fields);
    for (QQuickItem* field : fields) {
        const qreal room = field->width() - field->property("leftPadding").toReal()
                           - field->property("rightPadding").toReal();
        const qreal need = field->property("contentWidth").toReal();
        if (need > room + 1)
            problems << QStringLiteral("field shows part of its text: \"%1\" (%2) needs %3 px, has %4")
                            .arg(field->property("text").toString().left(40), nameOf(field))
                            .arg(need, 0, 'f', 0)
                            .arg(room, 0, 'f', 0);
    }
    // 6. Controls cut at an edge with nothing showing that the rest scrolls into view.
    QList<QQuickItem*> controls;
    collectControls(root, controls);
    for (QQuickItem* control : controls) {
        bool scrollH = false;
        bool scrollV = false;
        const QRectF scene = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        QRectF seen;
        if (const QQuickItem* cutter = cuttingAncestor(control, scene, seen, scrollH, scrollV)) {
            const QRectF frame = cutter->mapRectToScene(QRectF(0, 0, cutter->width(), cutter->height()));
            problems << QStringLiteral("control cut: %1 at %2 by %3 %4")
                            .arg(nameOf(control), where(scene), nameOf(cutter), where(frame));
        }
    }
    return problems;
}

} // namespace kbtest
