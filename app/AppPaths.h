#pragma once

#include <QString>

namespace corvane::hmi {

// The tool's three folders. Each call recomputes the path and creates the
// folder with its parents; a folder that cannot be created is returned all
// the same, so the caller's own file operation reports the failure.
// Safe to call from any thread.

// Per-user application data (settings, stores, the launch stamp); the
// executable's folder when the platform offers no such location.
QString appDataDir();

// appDataDir() + "/logs": the application log and the working directory.
QString logsDir();

// Documents + "/Kaldor-Bench", the base of every exported report and log;
// appDataDir() itself when there is no Documents location.
QString exportDir();

// Makes text that a device reports (serial number, firmware version, product
// name) safe as part of a file name: every \ / : * ? " < > |, white-space and
// control character becomes "_", and a text left empty becomes "unknown". The
// result holds no folder separator, so a name built from it stays in its
// folder, and it never starts with "." nor holds "..", so it never makes a
// hidden file (which the log folder's size clean-up would skip) or a
// parent-folder step. A long text is cut to its first 64 bytes in UTF-8
// (whole characters), so that a name built of a few such parts stays within
// what a file system takes for a name: a hand may report a serial number of
// any length.
QString fileNamePart(const QString& deviceText);

// The rule of the reports and CSV folders: every \ / : * ? " < > | and every
// character below code 32 becomes "_"; then leading and trailing white space
// is removed, and an empty result becomes "unknown". Inner spaces stay. As
// with fileNamePart(), the result never starts with "." and holds no "..":
// such a dot becomes "_", so the result is never "." or "..". A long text is
// cut as fileNamePart() cuts it.
QString sanitizeFileComponent(const QString& text);

} // namespace corvane::hmi
