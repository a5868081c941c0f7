/*
 * Keeps one process-wide override for the actions file path; a mutex guards it, so calls may come
 * from different threads.
 */
#include "legacy/canfd/pages/K12ActionsPath.h"

#include "legacy/serial/window/ActionsFile.h"

#include <QMutex>

namespace {
QMutex g_mutex;
QString g_override;
} // namespace

namespace k12pages {

QString actionsPath()
{
    QMutexLocker lock(&g_mutex);
    return g_override.isEmpty() ? ActionsFile::defaultPath() : g_override;
}

void setActionsPathForTest(const QString& path)
{
    QMutexLocker lock(&g_mutex);
    g_override = path;
}

} // namespace k12pages
