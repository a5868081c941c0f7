#pragma once

// The fixed catalogue of the products the tool serves and the physical link
// kinds each of them offers in the user and the engineering role.

#include "kaldor/kaldor.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

using ProductType = sdk::ProductType;

struct ProductEntry {
    ProductType type;
    QString code;              // model code, also the 3D mesh sub-folder
    int jointCount;
    bool jointAnglesSupported;
    bool zlgCanTcpSupported;   // honoured in the engineering role only
    bool usbSupported;
    bool rs485Supported;
};

enum class ConnectionType : int {
    ZlgCan = 0,
    Wcan = 1,
    ZlgCanTcp = 2,
    Usb = 3,
    Rs485 = 4,
};

// Role mode of the connection pages: 0 user role, 1 engineering role.
inline constexpr int UserRoleMode = 0;
inline constexpr int EngineeringRoleMode = 1;

// Catalogue order is the productIndex of the connection pages; it is not the
// order of the type values.
const std::vector<ProductEntry>& productCatalog();

// First entry of that type, or null.
const ProductEntry* findProduct(ProductType type);

// "Kaldor M1" ... "Grapnel G1"; "Unknown" for any other value.
std::string productDisplayName(ProductType type);

// Display names of all catalogue entries, in catalogue order.
QStringList productDisplayNames();

// "ZLGCAN", "WCAN", "ZLGCAN TCP", "USB", "RS485"; empty for any other value.
QString connectionTypeName(ConnectionType kind);
QString connectionTypeName(int kind);

// Kinds offered for a product: ZLGCAN and WCAN always, ZLGCAN TCP only in
// mode 1 when the product allows it, then USB and RS485 when allowed.
std::vector<ConnectionType> connectionTypesForProduct(ProductType type, int mode);
QStringList connectionTypeNameList(ProductType type, int mode);

} // namespace corvane::hmi
