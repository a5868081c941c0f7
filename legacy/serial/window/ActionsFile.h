#pragma once

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// The legacy actions file: a JSON array of objects, each a named action with
// its joint positions under "pos_axis_1" ... "pos_axis_N". One reader and one
// writer shared by every window that keeps actions there; the callers turn
// the results into their own messages.
namespace ActionsFile {

// "actions.json" in the folder of the program's executable, unless a test
// has pointed the windows at a file of its own.
QString defaultPath();
// Every window that reads defaultPath() then uses `path` instead; empty
// restores the file beside the executable. For tests, which share one
// executable folder and run side by side.
void overrideDefaultPath(const QString& path);

struct SkippedElement {
    enum Reason { NotObject, NoName, MissingKey };
    Reason reason = NotObject;
    int index = 0;      // position in the array
    QString name;       // empty unless the element had a string name
    QString missingKey; // the first position key that was missing or not a number
};

struct ReadResult {
    enum Status { Ok, Missing, Unreadable, ParseError, NotArray };
    Status status = Ok;
    QString parseError;
    // By name, in QString order; a later element of the same name replaces an
    // earlier one.
    std::map<QString, std::vector<uint16_t>> actions;
    QList<SkippedElement> skipped;
};

// Reads every element that carries a string "name" and the first jointCount
// position keys as numbers. A position that is not a whole number in the
// 32-bit range reads as 0; the rest keep their low 16 bits.
ReadResult read(const QString& path, int jointCount);

// The array of action objects for a whole set of actions, in name order:
// "name" and the keys of joints 1 to jointCount, 0 for a joint an action
// does not hold.
QJsonArray toJsonArray(const std::map<QString, std::vector<uint16_t>>& actions, int jointCount);

// Replaces the file at path with the indented array, atomically and
// serialised with store(); returns the bytes written, -1 when the file cannot
// be written.
qint64 writeArray(const QString& path, const QJsonArray& array);

enum class MergeResult { Written, CannotRead, ParseError, NotArray, CannotWrite };

// Saves a window's actions into the file without touching what the window
// cannot read: each action (written with exactly jointCount position keys,
// 0 for a joint it does not hold) replaces the last element of its name that
// this joint count reads, when that element holds no key of a further joint;
// otherwise it is appended, so an element written for another joint count
// stays as it was. An action the file already holds with the same positions
// is left alone, and so is every element this joint count cannot read. A
// file that cannot be read, parsed or is not an array is never written; a
// missing file is created. Serialised with store() and writeArray().
MergeResult merge(const QString& path, const std::map<QString, std::vector<uint16_t>>& actions, int jointCount);

enum class StoreResult { Stored, CannotRead, ParseError, NotArray, CannotWrite };

// Replaces the first object whose "name" equals action's "name", or appends
// action (also when it has no "name"). Saves are serialised within the process and the file is replaced
// atomically, so two close saves never lose each other's action and a reader
// never sees half a file. A missing file is not created.
StoreResult store(const QString& path, const QJsonObject& action);

// store() on a pool thread; the caller's copy of the action is all it touches.
QFuture<StoreResult> storeAsync(const QString& path, const QJsonObject& action);

} // namespace ActionsFile
