#include "WindowsLibrary.h"

#include <dlfcn.h>

namespace corvane::hmi {

void* windowsLibraryFunction(const char* name, QString* error)
{
    // Named by its full path, as the executable names this library: under the
    // address sanitizer dlopen runs from the sanitizer's library, whose run
    // path does not lead here. Its symbols stay local, as this library's do.
    static void* library = nullptr;
    if (!library)
        library = dlopen(KB_WINDOWS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    void* function = library ? dlsym(library, name) : nullptr;
    if (!function && error)
        *error = QString::fromLocal8Bit(dlerror());
    return function;
}

} // namespace corvane::hmi
