#pragma once

// The action file: a JSON array of named joint positions ("name", "hand_type",
// "pos_axis_1".."pos_axis_N"), read with bounds, parsed leniently for loading
// or strictly for an import, merged by name and saved whole.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

namespace corvane::hmi::actionfile {

enum class ActionFileStatus { Ok = 0, Missing = 1, Invalid = 2 };

struct ParsedAction {
    QString name;
    std::vector<uint16_t> positions;
    QString handType;
};

inline const QString kNameKey = QStringLiteral("name");
inline const QString kHandTypeKey = QStringLiteral("hand_type");

QString posKey(int joint);

// `openFailure` starts the log line of a file that is there but does not open.
ActionFileStatus readActionArray(const QString& path, QJsonArray* out, QString* error,
                                 const char* openFailure = "[ActionConfigService] Cannot open file for reading:");
// The array of an action file to load or merge; false, with the reason in
// the log, when the file is missing, unreadable or not a JSON array.
bool loadActionArray(const QString& path, QJsonArray* out);
// Written through the save helper: a failed or interrupted write leaves the
// old file whole.
bool writeActionArray(const QString& path, const QJsonArray& array);

// One action of `jointCount` joints; false, with the reason in `error`, when
// it is not one. The strict reading (an import) also refuses an empty name, a
// joint beyond `jointCount` and a hand type other than left, right or none.
bool parseActionObject(const QJsonValue& value, int jointCount, bool strict, ParsedAction* out, QString* error);
std::map<QString, std::vector<uint16_t>> parseActionArray(const QJsonArray& array, int jointCount,
                                                          std::map<QString, QString>* handTypes);
// Each action with as many joints as it carries positions (up to 20).
std::map<QString, std::vector<uint16_t>> parseActionArrayAnyCount(const QJsonArray& array,
                                                                  std::map<QString, QString>* handTypes);
QStringList actionNamesInFile(const QString& path, int jointCount);
bool validateImportActions(const QJsonArray& array, int jointCount, QList<QJsonObject>* out, QString* error);
// Replaces the action of the same name in place, else appends.
void mergeActionsByName(QJsonArray& fileActions, const QList<QJsonObject>& incoming);

} // namespace corvane::hmi::actionfile
