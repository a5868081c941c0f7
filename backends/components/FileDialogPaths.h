#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace corvane::hmi {

// A folder or file as the URL a QML file dialog takes: backslashes become
// slashes, and a "#", "%" or blank in a name is encoded, not read as URL
// syntax. Empty for an empty path.
QUrl localPathToFileUrl(const QString& path);

// A file dialog's answer as a local path. Besides file URLs this takes the
// answer of the dialog Qt Quick draws itself, which can be a path parsed as a
// URL without a scheme; its parts go back together decoded, so a "#", "?" or
// "%" in a name stays what it was (the URL's text form would keep "%25").
// A URL of another scheme names no local file and gives an empty path.
QString fileUrlToLocalPath(const QUrl& url);

// The two conversions for the pages: every file dialog hands its answer on
// through `toLocalPath`, never through the URL's text.
class FileDialogPaths : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FileDialogPaths(QObject* parent = nullptr);

    Q_INVOKABLE QUrl toFileUrl(const QString& path) const { return localPathToFileUrl(path); }
    Q_INVOKABLE QString toLocalPath(const QUrl& url) const { return fileUrlToLocalPath(url); }
};

} // namespace corvane::hmi
