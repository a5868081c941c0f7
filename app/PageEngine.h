#pragma once

#include <QObject>

class QQmlApplicationEngine;

namespace corvane::hmi {

// An engine for one of the tool's windows: the module's pages are found under
// "qrc:/", and no file selector looks each file up a second time. Qt's
// application engine installs one at its first load, which for every file the
// engine then loads asks the resources whether a "+<selector>" folder beside
// it holds a variant of it. The tool has no such variants; on the user main
// window those look-ups were an eighth of the time its page took to compile.
QQmlApplicationEngine* newPageEngine(QObject* parent = nullptr);

} // namespace corvane::hmi
