#pragma once

#include <QString>
#include <QStringList>

namespace corvane::hmi {

// The plugin libraries of the QML modules `uris` (such as "QtCharts"), as
// their qmldir files in `importsPath` (Qt's own QML folder by default) name
// them; a module that is not there, or names no plugin, has none. The
// libraries exist or not: they are named as the engine looks for them.
QStringList modulePluginFiles(const QStringList& uris, const QString& importsPath = {});

// Loads the libraries of modulePluginFiles(uris), which then stay loaded: an
// engine that imports the modules later finds each library mapped and bound,
// and only registers its types. Loading a library is most of what an import
// costs the engine's loader thread beyond that; run here on a thread of its
// own, it is done beside the page's compilation instead of within it. Any
// thread. Returns how many libraries are loaded.
int loadModulePlugins(const QStringList& uris, const QString& importsPath = {});

} // namespace corvane::hmi
