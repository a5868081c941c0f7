#pragma once

// The two known actions ("A" and "B") the multi-device aging page tests give
// the action store, as the store's file holds them.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace kbtest {

inline QJsonObject agingAction(const QString& name, int base)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    for (int j = 1; j <= 10; ++j)
        o.insert(QStringLiteral("pos_axis_%1").arg(j), base + j);
    return o;
}

// Writes the actions to `path`; false when the file cannot be written.
inline bool writeAgingActions(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray json =
        QJsonDocument(QJsonArray{agingAction(QStringLiteral("A"), 100), agingAction(QStringLiteral("B"), 200)}).toJson();
    return f.write(json) == json.size();
}

} // namespace kbtest
