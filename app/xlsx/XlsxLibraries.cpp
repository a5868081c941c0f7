/*
 * Opens libzip and libxlsxwriter at run time and fills a table of function pointers for each. The
 * first call of an accessor runs load() through a static local, and result() then hands out the
 * table or the stored error. A failure is kept as well, so later calls report it again without
 * another try.
 */
#include "app/xlsx/XlsxLibraries.h"

#include <dlfcn.h>

#include <type_traits>

namespace corvane::hmi::xlsx {

namespace {

template <typename Library>
struct Loaded {
    Library functions;
    QString error;
    bool ok = false;
};

// Opens the library by its run-time name and resolves each function of the
// table; `resolveAll` calls `resolve(name, pointer)` once per function.
template <typename Library, typename ResolveAll>
Loaded<Library> load(const char* soname, ResolveAll resolveAll)
{
    Loaded<Library> loaded;
    // RTLD_NOW makes an unresolved symbol fail here instead of at some later call; RTLD_LOCAL
    // keeps the library's symbols out of other libraries' lookups.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.error = QStringLiteral("cannot load %1: %2").arg(QString::fromLatin1(soname),
                                                                QString::fromLocal8Bit(dlerror()));
        return loaded;
    }
    // The library stays loaded for the life of the process.
    bool complete = true;
    resolveAll(loaded.functions, [&](const char* name, auto& pointer) {
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(handle, name));
        // The error names the first missing function only, and a single gap withholds the whole
        // table.
        if (!pointer && complete) {
            complete = false;
            loaded.error = QStringLiteral("%1 has no %2").arg(QString::fromLatin1(soname), QString::fromLatin1(name));
        }
    });
    loaded.ok = complete;
    return loaded;
}

template <typename Library>
const Library* result(const Loaded<Library>& loaded, QString* error)
{
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.functions : nullptr;
}

} // namespace

// Needs `resolve` and `library` in scope: zip_open becomes resolve("zip_open", library.zip_open),
// so name and pointer always match.
#define KB_XLSX_RESOLVE(name) resolve(#name, library.name);

const ZipLibrary* zipLibrary(QString* error)
{
    static const Loaded<ZipLibrary> loaded = load<ZipLibrary>(KB_LIBZIP_SONAME, [](ZipLibrary& library, auto resolve) {
        KB_ZIP_FUNCTIONS(KB_XLSX_RESOLVE)
    });
    return result(loaded, error);
}

const XlsxWriterLibrary* xlsxWriterLibrary(QString* error)
{
    static const Loaded<XlsxWriterLibrary> loaded =
        load<XlsxWriterLibrary>(KB_LIBXLSXWRITER_SONAME, [](XlsxWriterLibrary& library, auto resolve) {
            KB_XLSXWRITER_FUNCTIONS(KB_XLSX_RESOLVE)
        });
    return result(loaded, error);
}

#undef KB_XLSX_RESOLVE

} // namespace corvane::hmi::xlsx
