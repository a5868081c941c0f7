#include "ModulePlugins.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>

#include <dlfcn.h>

namespace corvane::hmi {

namespace {

// A qmldir is a few hundred bytes; anything much longer is not one.
constexpr qint64 kMaxQmldirBytes = 64 * 1024;

} // namespace

QStringList modulePluginFiles(const QStringList& uris, const QString& importsPath)
{
    const QString root = importsPath.isEmpty() ? QLibraryInfo::path(QLibraryInfo::QmlImportsPath) : importsPath;
    QStringList files;
    for (const QString& uri : uris) {
        const QString dir = root + QLatin1Char('/') + QString(uri).replace(QLatin1Char('.'), QLatin1Char('/'));
        QFile qmldir(dir + QStringLiteral("/qmldir"));
        if (!qmldir.open(QIODevice::ReadOnly) || qmldir.size() > kMaxQmldirBytes)
            continue;
        const QList<QByteArray> lines = qmldir.read(kMaxQmldirBytes).split('\n');
        for (const QByteArray& line : lines) {
            // "plugin <name> [<path>]", "optional plugin <name> [<path>]"
            QList<QByteArray> words = line.simplified().split(' ');
            if (words.value(0) == "optional")
                words.removeFirst();
            if (words.size() < 2 || words.at(0) != "plugin" || words.at(1).isEmpty())
                continue;
            // A path after the name is where the library is, from the module's folder.
            const QString where = words.size() > 2 ? QDir::cleanPath(dir + QLatin1Char('/') + QString::fromUtf8(words.at(2)))
                                                   : dir;
            files.append(where + QStringLiteral("/lib") + QString::fromUtf8(words.at(1)) + QStringLiteral(".so"));
        }
    }
    return files;
}

int loadModulePlugins(const QStringList& uris, const QString& importsPath)
{
    int loaded = 0;
    for (const QString& file : modulePluginFiles(uris, importsPath)) {
        // The flags the engine's plugin loader uses, so that its own load of
        // the library is only a look-up. Never closed: the engine takes it.
        if (dlopen(QFile::encodeName(file).constData(), RTLD_LAZY | RTLD_LOCAL))
            ++loaded;
    }
    return loaded;
}

} // namespace corvane::hmi
