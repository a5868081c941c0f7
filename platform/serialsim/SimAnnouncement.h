#pragma once

#include <QString>
#include <QStringList>

namespace serialsim {

// Where the serial hand simulator announces its pseudo-terminals: the file
// named by KALDOR_SERIALSIM_PORTS_FILE, else "kaldor-serialsim.ports" in the
// user's private runtime folder (that of the lock files,
// os::privateRuntimeDirectory()); empty when there is no such folder.
// One line per device: its kind and the port path.
QString announcementFile();

// Writes the lines "<kind> <path>" through a temporary file; false on failure.
bool writeAnnouncement(const QList<QPair<QString, QString>>& devices, const QString& file = announcementFile());
void removeAnnouncement(const QString& file = announcementFile());

// The announced ports that exist as character devices right now (a file
// left by a simulator that did not end cleanly names nothing), each as the
// kind of device it announces and its path. Only a regular file owned by
// this user is read, and not through a link.
QList<QPair<QString, QString>> announcedDevices(const QString& file = announcementFile());

} // namespace serialsim
