#pragma once

// Driving the file dialog that Qt Quick draws in place of a native one (the
// only kind there is offscreen and under Xvfb) as a user does: typing a name
// key by key, picking a file from the list, clicking the dialog's own
// buttons.

#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

namespace kbtest {

// The drawn dialog open in `window`, or null while none is.
inline QObject* drawnFileDialog(QQuickWindow* window)
{
    const QList<QObject*> all = window->findChildren<QObject*>();
    for (QObject* o : all)
        if (o->inherits("QQuickFileDialogImpl") && o->property("visible").toBool())
            return o;
    return nullptr;
}

inline QList<QQuickItem*> drawnDialogButtons(QObject* drawn)
{
    QList<QQuickItem*> buttons;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item)
            return;
        if (item->inherits("QQuickAbstractButton") && item->isVisible())
            buttons.append(item);
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(drawn->property("footer").value<QQuickItem*>());
    return buttons;
}

inline QStringList drawnDialogButtonTexts(QObject* drawn)
{
    QStringList texts;
    for (QQuickItem* b : drawnDialogButtons(drawn))
        texts << b->property("text").toString();
    return texts;
}

inline QQuickItem* drawnDialogButton(QObject* drawn, const QString& text)
{
    for (QQuickItem* b : drawnDialogButtons(drawn))
        if (b->property("text").toString() == text)
            return b;
    return nullptr;
}

inline void clickItem(QQuickWindow* window, QQuickItem* item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

inline void doubleClickItem(QQuickWindow* window, QQuickItem* item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Selects the proposed name in the dialog's name field and types `name` over
// it, one key at a time (Latin-1 letters only). False when the field is not
// there or does not end up holding `name`.
inline bool typeDrawnFileName(QQuickWindow* window, QObject* drawn, const QString& name)
{
    auto* field = drawn->findChild<QQuickItem*>(QStringLiteral("fileNameTextField"));
    if (!field || !field->isVisible())
        return false;
    field->forceActiveFocus();
    if (!QTest::qWaitFor([field] { return field->hasActiveFocus(); }))
        return false;
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : name)
        QTest::keyClick(window, c.toLatin1());
    return field->property("text").toString() == name;
}

// The row of the dialog's file list that shows `fileName`, or null.
inline QQuickItem* drawnDialogListEntry(QObject* drawn, const QString& fileName)
{
    auto* list = drawn->findChild<QQuickItem*>(QStringLiteral("fileDialogListView"));
    if (!list)
        return nullptr;
    auto* content = list->property("contentItem").value<QQuickItem*>();
    if (!content)
        return nullptr;
    for (QQuickItem* row : content->childItems())
        if (row->property("fileName").toString() == fileName)
            return row;
    return nullptr;
}

// Opens the folder `name` of the dialog's list as a user does, with a double
// click on its row. False when the row is not there or the dialog does not
// end up in that folder.
inline bool enterDrawnDialogFolder(QQuickWindow* window, QObject* drawn, const QString& name)
{
    QQuickItem* entry = nullptr;
    if (!QTest::qWaitFor([&] { return (entry = drawnDialogListEntry(drawn, name)) != nullptr; }))
        return false;
    const QString folder = drawn->property("currentFolder").toUrl().toLocalFile() + QLatin1Char('/') + name;
    doubleClickItem(window, entry);
    return QTest::qWaitFor([&] { return drawn->property("currentFolder").toUrl().toLocalFile() == folder; });
}

} // namespace kbtest
