#pragma once

#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QVariant>

// Finding the items of a loaded QML scene by objectName, for page tests.
namespace kbtest {

// Every visual item below `root` (itself included) named `name`, in tree order.
inline void collectItems(QQuickItem* item, const QString& name, QList<QQuickItem*>& out)
{
    if (!item)
        return;
    if (item->objectName() == name)
        out << item;
    for (QQuickItem* child : item->childItems())
        collectItems(child, name, out);
}

inline QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> out;
    collectItems(root, name, out);
    return out;
}

inline QQuickItem* itemNamed(QQuickItem* root, const QString& name)
{
    const QList<QQuickItem*> all = itemsNamed(root, name);
    return all.isEmpty() ? nullptr : all.first();
}

// Like collectItems, but also walks the plain QObject children (popups,
// dialogs and other non-visual holders of items).
inline void collectObjects(QObject* object, const QString& name, QList<QObject*>& out)
{
    if (!object)
        return;
    if (object->objectName() == name)
        out << object;
    if (auto* quick = qobject_cast<QQuickItem*>(object)) {
        for (QQuickItem* child : quick->childItems())
            collectObjects(child, name, out);
    }
    for (QObject* child : object->children())
        if (!qobject_cast<QQuickItem*>(child))
            collectObjects(child, name, out);
}

inline QObject* objectNamed(QObject* root, const QString& name)
{
    QList<QObject*> out;
    collectObjects(root, name, out);
    return out.isEmpty() ? nullptr : out.first();
}

// The first item named `name` anywhere below `root`, popups included.
inline QQuickItem* anyItemNamed(QObject* root, const QString& name)
{
    return qobject_cast<QQuickItem*>(objectNamed(root, name));
}

inline bool shown(QQuickItem* item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

inline QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}

// The lines a log view (LogLinesView) shows, joined with line feeds.
inline QString shownLog(QQuickItem* view)
{
    QVariant text;
    if (!view || !QMetaObject::invokeMethod(view, "shownText", Q_RETURN_ARG(QVariant, text)))
        return QStringLiteral("<no log view>");
    return text.toString();
}

} // namespace kbtest
