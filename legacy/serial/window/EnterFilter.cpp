/*
 * Returning true from eventFilter() ends the handling of an Enter press before the watched widget
 * sees it; other events take QObject's default path.
 */
#include "EnterFilter.h"

#include <QEvent>
#include <QKeyEvent>

EnterFilter::EnterFilter(QObject* parent)
    : QObject(parent)
{
}

bool EnterFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit EnterPressedSignal();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
