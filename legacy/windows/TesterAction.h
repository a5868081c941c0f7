#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// The process-wide store of the legacy windows' named actions, read from and
// written to an actions file ("actions.json" beside the executable unless
// another file was loaded). Used on the UI thread only; the testers play
// from copies.
class TesterAction : public QObject {
    Q_OBJECT

public:
    static TesterAction* instance();

    bool loadFromFile(const QString& path);
    bool loadDefaultFile();
    bool reload();
    std::map<QString, std::vector<uint16_t>> actions() const { return actionMap; }
    // Stores the action and merges this joint count's actions into the
    // current file (ActionsFile::merge): elements it cannot read in full stay
    // as they were, and a file that does not parse is not written (false).
    bool setAction(const QString& name, const std::vector<uint16_t>& positions);
    bool upsertActionObject(const QJsonObject& action);
    bool saveActionObject(const QJsonObject& action);
    bool exportToFile(const QString& path);
    void importNamedArrayFile();
    static QJsonArray toJsonArray(const std::map<QString, std::vector<uint16_t>>& actions, int jointCount);

    std::map<QString, std::vector<uint16_t>> actionMap;
    QString currentFilePath;
    int jointCount = 10;

    // Settings of the store: the default actions file, and the two files of
    // the object-shape conversion. The conversion runs only once a source is
    // set; its target is never the default actions file.
    QString defaultFilePath;
    QString conversionSourceFile;
    QString conversionTargetFile;

private:
    TesterAction();
    bool writeStore(const QString& path) const;
};
