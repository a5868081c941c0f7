#include "connection/ProductCatalog.h"

namespace corvane::hmi {

namespace {

using P = ProductType;

// Built before main and never changed, so any thread may read it.
const std::vector<ProductEntry> kCatalog = {
    // type          code   joints angles tcp    usb    rs485
    {P::KaldorM1, QStringLiteral("k10"), 10, true, true, true, true},
    {P::KaldorM2, QStringLiteral("k12"), 12, true, true, false, false},
    {P::KaldorM3, QStringLiteral("km3"), 4, false, true, false, false},
    {P::KaldorM4, QStringLiteral("km4"), 20, true, true, true, false},
    {P::KaldorM5, QStringLiteral("k10"), 10, true, true, false, false},
    {P::GrapnelG3, QStringLiteral("gr3"), 1, false, true, false, false},
    {P::GrapnelG1, QStringLiteral("gr1"), 1, false, true, true, false},
};

} // namespace

const std::vector<ProductEntry>& productCatalog()
{
    return kCatalog;
}

const ProductEntry* findProduct(ProductType type)
{
    for (const ProductEntry& entry : kCatalog) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

std::string productDisplayName(ProductType type)
{
    switch (static_cast<uint8_t>(type)) {
    case 0: return "Kaldor M1";
    case 1: return "Kaldor M2";
    case 2: return "Kaldor M5";
    case 3: return "Kaldor M3";
    case 4: return "Kaldor M4";
    case 5: return "Grapnel G3";
    case 6: return "Grapnel G1";
    default: return "Unknown";
    }
}

QStringList productDisplayNames()
{
    QStringList names;
    names.reserve(int(kCatalog.size()));
    for (const ProductEntry& entry : kCatalog)
        names << QString::fromStdString(productDisplayName(entry.type));
    return names;
}

QString connectionTypeName(ConnectionType kind)
{
    return connectionTypeName(static_cast<int>(kind));
}

QString connectionTypeName(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("ZLGCAN");
    case 1: return QStringLiteral("WCAN");
    case 2: return QStringLiteral("ZLGCAN TCP");
    case 3: return QStringLiteral("USB");
    case 4: return QStringLiteral("RS485");
    default: return QString();
    }
}

std::vector<ConnectionType> connectionTypesForProduct(ProductType type, int mode)
{
    std::vector<ConnectionType> kinds{ConnectionType::ZlgCan, ConnectionType::Wcan};
    const ProductEntry* entry = findProduct(type);
    if (!entry)
        return kinds;
    if (mode == EngineeringRoleMode && entry->zlgCanTcpSupported)
        kinds.push_back(ConnectionType::ZlgCanTcp);
    if (entry->usbSupported)
        kinds.push_back(ConnectionType::Usb);
    if (entry->rs485Supported)
        kinds.push_back(ConnectionType::Rs485);
    return kinds;
}

QStringList connectionTypeNameList(ProductType type, int mode)
{
    QStringList names;
    for (ConnectionType kind : connectionTypesForProduct(type, mode))
        names << connectionTypeName(kind);
    return names;
}

} // namespace corvane::hmi
