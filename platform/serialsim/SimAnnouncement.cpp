#include "serialsim/SimAnnouncement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace serialsim {

QString announcementFile()
{
    const QString explicitFile = qEnvironmentVariable("KALDOR_SERIALSIM_PORTS_FILE");
    if (!explicitFile.isEmpty())
        return explicitFile;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/kaldor-serialsim.ports");
    return QDir::tempPath() + QStringLiteral("/kaldor-serialsim-%1.ports").arg(::getuid());
}

bool writeAnnouncement(const QList<QPair<QString, QString>>& devices, const QString& file)
{
    QByteArray text;
    for (const auto& [kind, path] : devices)
        text += QStringLiteral("%1 %2\n").arg(kind, path).toUtf8();
    // Unbuffered: a buffered QSaveFile can put a cut list in place and still
    // report success when the disk is full.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (out.write(text) != text.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

void removeAnnouncement(const QString& file)
{
    QFile::remove(file);
}

QList<QPair<QString, QString>> announcedDevices(const QString& file)
{
    QFile in(file);
    QList<QPair<QString, QString>> ports;
    QStringList paths;
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return ports;
    // The file is small; anything longer than a few lines is not ours.
    const QList<QByteArray> lines = in.read(4096).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() != 2)
            continue;
        const QString path = QString::fromUtf8(parts[1]);
        // Only terminals are listed: the path, or the link a simulated
        // device names it by, must lead to a character device under /dev.
        const QString target = QFileInfo(path).canonicalFilePath();
        struct stat st {};
        if (target.startsWith(QLatin1String("/dev/")) && ::stat(target.toLocal8Bit().constData(), &st) == 0
            && S_ISCHR(st.st_mode) && !paths.contains(path)) {
            paths.append(path);
            ports.append({QString::fromUtf8(parts[0]), path});
        }
    }
    return ports;
}

} // namespace serialsim
