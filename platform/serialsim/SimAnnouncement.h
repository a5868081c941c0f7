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

// Writes the lines "<kind> <path>" through a temporary file; false on
// failure. The writing process holds a lock on the list from then on, until
// it removes or replaces it or ends: how a reader tells that the simulator
// which wrote a list is still there.
bool writeAnnouncement(const QList<QPair<QString, QString>>& devices, const QString& file = announcementFile());
void removeAnnouncement(const QString& file = announcementFile());

// The announced ports that exist as character devices right now, each as
// the kind of device it announces and its path. Only a regular file owned by
// this user is read, not through a link, and only while the process that
// wrote it holds it: a list left by a simulator that did not end cleanly
// names terminals whose numbers others may have taken since.
QList<QPair<QString, QString>> announcedDevices(const QString& file = announcementFile());

} // namespace serialsim
