/*
 * Turns tactile records into the QVariantMaps that QML reads. The constructor and updateFingerData
 * both build their entries through regionMap in the order of regionNames, so the list holds six
 * entries with the palm last from construction on. Each accepted reading replaces the whole list.
 */
#include "backends/pressure/Pressure3DBackend.h"

#include "poll/TactileReaders.h"

#include <QVariantMap>

namespace corvane::hmi {

namespace {

QVariantMap regionMap(const QString& name, const corvane::kaldor::TactileSensor3DData& record)
{
    QVariantList channels;
    for (int i = 0; i < 6; ++i)
        channels.append(static_cast<uint>(record.channelValue(i)));
    QVariantList approach;
    for (int i = 0; i < 4; ++i)
        approach.append(int(record.capaApproach(i)));
    QVariantMap map;
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("onlineState"), record.onlineState() != 0);
    // Forces are scaled by 0.1: a raw 25 reaches the views as 2.5.
    map.insert(QStringLiteral("normalForce"), record.normalForce() * 0.1);
    map.insert(QStringLiteral("tangentForce"), record.tangentForce() * 0.1);
    map.insert(QStringLiteral("tangentForceAngle"), int(record.tangentForceAngle()));
    map.insert(QStringLiteral("channelValues"), channels);
    map.insert(QStringLiteral("capaApproach"), approach);
    return map;
}

QStringList regionNames()
{
    // Translated on every call, so names follow a language change at the next accepted reading.
    // Index 5 must stay the palm, because updateFingerData pairs it with reading.palm.
    return {Pressure3DBackend::tr("拇指"), Pressure3DBackend::tr("食指"), Pressure3DBackend::tr("中指"),
            Pressure3DBackend::tr("无名指"), Pressure3DBackend::tr("小指"), Pressure3DBackend::tr("手心")};
}

} // namespace

Pressure3DBackend::Pressure3DBackend(QObject* parent)
    : QObject(parent)
{
    const corvane::kaldor::TactileSensor3DData zero;
    for (const QString& name : regionNames())
        fingerData_.append(regionMap(name, zero));
}

void Pressure3DBackend::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    emit activeChanged();
}

void Pressure3DBackend::updateFingerData(const Tactile3DReading& reading)
{
    // Also keeps the indexing below in range; on a mismatch the previous data stays and no signal
    // goes out.
    if (reading.fingers.size() != 5)
        return;
    const QStringList names = regionNames();
    QVariantList data;
    for (int i = 0; i < 5; ++i)
        data.append(regionMap(names.at(i), reading.fingers[static_cast<size_t>(i)]));
    data.append(regionMap(names.at(5), reading.palm));
    fingerData_ = data;
    emit fingerDataChanged();
}

} // namespace corvane::hmi
