/*
 * Keeps one table of per-product facts and answers lookups about types, names and link kinds. The
 * table and a neutral entry are built during static initialisation, so a static initialiser
 * elsewhere that calls in here may run before they exist. Lookups scan the table by type:
 * findProduct() reports a miss as null, and productFacts() turns that miss into the neutral entry.
 * Display names and link names come from switches on raw numbers instead, so a new product needs a
 * line there as well as an entry.
 */
#include "connection/ProductCatalog.h"

namespace corvane::hmi {

namespace {

using P = ProductType;
using T = TactileKind;
using R = ModelRig;
using F = FirmwareKind;

// The baseline an entry starts from before its own overrides. The braces zero the record, so a
// flag not set here, such as usbSupported or rs485Supported, stays false until buildCatalog()
// turns it on, and a field added later starts at zero too.
ProductEntry hand(P type, const char* code, const char* tag, const char* slug, int joints)
{
    ProductEntry e{};
    e.type = type;
    e.code = QString::fromLatin1(code);
    e.tag = QString::fromLatin1(tag);
    e.configSlug = QString::fromLatin1(slug);
    e.jointCount = joints;
    e.positionMax = 4095;
    e.modelPositionMax = 4096;
    e.calibrationMin = 0;
    e.calibrationMax = 4095;
    e.deviceId = 1;
    e.tactile = T::None;
    e.rig = R::Other;
    e.firmware = F::Hand;
    e.zlgCanTcpSupported = true;
    e.controlPage = true;
    e.engineeringPressure = true;
    e.coupledLimits = true;
    e.receiveTimeoutMs = 150;
    e.agingMixTorqueMax = 1000;
    e.agingMixTorqueDefault = 300;
    return e;
}

std::vector<ProductEntry> buildCatalog()
{
    std::vector<ProductEntry> c;

    ProductEntry m1 = hand(P::KaldorM1, "k10", "k10", "kaldor_m1", 10);
    m1.tactile = T::Matrix;
    m1.rig = R::TenJoint;
    m1.jointAnglesSupported = m1.usbSupported = m1.rs485Supported = true;
    m1.enableDisable = m1.resistanceTest = m1.defaultsTo24V = true;
    c.push_back(m1);

    ProductEntry m2 = hand(P::KaldorM2, "k12", "k12", "kaldor_m2", 12);
    // Full travel is 2000 both on the hand and in the 3D view, where the baseline has 4095 and
    // 4096.
    m2.positionMax = m2.modelPositionMax = 2000;
    m2.tactile = T::ThreeD;
    m2.rig = R::Twelve;
    m2.jointAnglesSupported = true;
    m2.motorSetPoints = m2.mixByTorqueOnly = m2.exitUpgrade = m2.defaultsTo24V = true;
    m2.receiveTimeoutMs = 250;
    c.push_back(m2);

    ProductEntry m3 = hand(P::KaldorM3, "km3", "km3", "kaldor_m3", 4);
    m3.tactile = T::RawMatrix;
    m3.enableDisable = m3.defaultsTo24V = true;
    m3.engineeringPressure = m3.coupledLimits = false;
    c.push_back(m3);

    ProductEntry m4 = hand(P::KaldorM4, "km4", "km4", "kaldor_m4", 20);
    m4.modelPositionMax = 4095;
    m4.calibrationMin = -1800;
    m4.calibrationMax = 1800;
    m4.deviceId = 9;
    m4.rig = R::Twenty;
    m4.jointAnglesSupported = m4.usbSupported = true;
    m4.resistanceTest = true;
    m4.coupledLimits = false;
    c.push_back(m4);

    // Shares its code and config folder with KaldorM1, so both use the same meshes and action
    // files. The empty tag makes productTag() answer "unknown".
    ProductEntry m5 = hand(P::KaldorM5, "k10", "", "kaldor_m1", 10);
    m5.rig = R::TenJoint;
    m5.jointAnglesSupported = true;
    m5.resistanceTest = m5.defaultsTo24V = true;
    m5.controlPage = false;
    c.push_back(m5);

    ProductEntry g3 = hand(P::GrapnelG3, "gr3", "", "grapnel_g3", 1);
    g3.tactile = T::GripperFaces;
    g3.mixByTorqueOnly = g3.defaultsTo24V = true;
    g3.engineeringPressure = false;
    g3.agingMixTorqueMax = 6500;
    g3.agingMixTorqueDefault = 3000;
    c.push_back(g3);

    ProductEntry g1 = hand(P::GrapnelG1, "gr1", "", "grapnel_g3", 1);
    g1.positionMax = 255;
    g1.firmware = F::Gripper;
    g1.usbSupported = g1.gripperPage = true;
    c.push_back(g1);

    return c;
}

// Built before main and never changed, so any thread may read it.
const std::vector<ProductEntry> kCatalog = buildCatalog();

ProductEntry neutralEntry()
{
    // hand() needs some type, so KaldorM1 is passed and then overwritten: 0xff has no case in
    // productDisplayName(), which therefore answers "Unknown" for this entry.
    ProductEntry e = hand(P::KaldorM1, "", "", "kaldor_m1", 10);
    e.type = ProductType(0xff);
    return e;
}

const ProductEntry kNeutral = neutralEntry();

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

// The reference is to a static entry, not a copy, so a caller may keep it while the process runs.
const ProductEntry& productFacts(ProductType type)
{
    const ProductEntry* entry = findProduct(type);
    return entry ? *entry : kNeutral;
}

int productJointCount(ProductType type)
{
    return productFacts(type).jointCount;
}

QString productTag(ProductType type)
{
    const QString& tag = productFacts(type).tag;
    return tag.isEmpty() ? QStringLiteral("unknown") : tag;
}

std::string productDisplayName(ProductType type)
{
    // Switches on the raw type value, which is not the catalogue index: value 2 is "Kaldor M5",
    // while catalogue position 2 holds KaldorM3.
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
    // Asks findProduct() and not productFacts(): the neutral entry has zlgCanTcpSupported set, so
    // an unknown type would otherwise be offered ZLGCAN TCP in the engineering role.
    const ProductEntry* entry = findProduct(type);
    if (!entry)
        return kinds;
    // KaldorM1, for example, gets all five kinds in mode 1 and four in mode 0.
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
