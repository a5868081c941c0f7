#include "WindowsLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <dlfcn.h>

namespace corvane::hmi {

namespace {

QString windowsLibraryPath()
{
    // Beside this library, wherever the tool was put: the executable found
    // this one beside itself, and a test that links it finds it in the build
    // folder's bin/ through its run path.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&windowsLibraryPath), &info) || !info.dli_fname)
        return QStringLiteral(KB_WINDOWS_LIBRARY);
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() + QStringLiteral("/" KB_WINDOWS_LIBRARY);
}

} // namespace

void* windowsLibraryFunction(const char* name, QString* error)
{
    // Named by its full path: under the address sanitizer dlopen runs from
    // the sanitizer's library, whose run path does not lead here. Its
    // symbols stay local, as this library's do. A library that could not be
    // loaded is tried again on the next call. The lock keeps the loader's
    // message with the call that failed, and a caller that comes while
    // another thread loads the library waits for that load.
    static QBasicMutex guard;
    static void* library = nullptr;
    QMutexLocker lock(&guard);
    if (!library)
        library = dlopen(QFile::encodeName(windowsLibraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    void* function = library ? dlsym(library, name) : nullptr;
    if (!function && error)
        *error = QString::fromLocal8Bit(dlerror());
    return function;
}

} // namespace corvane::hmi
