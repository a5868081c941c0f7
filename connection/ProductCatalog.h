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

// The tactile sensors a product carries, as the hand library reads them.
enum class TactileKind : uint8_t {
    None,
    Matrix,      // downsampled frames and the raw matrix
    RawMatrix,   // the raw matrix only
    ThreeD,      // 3D force sensors
    GripperFaces // two 16-bit faces of a gripper
};

// How the 3D view draws the hand: which rig and which joint tables.
enum class ModelRig : uint8_t {
    TenJoint,  // the ten-joint rig with side tables and a default pose
    Twelve,    // the twelve-joint rig, positions counted down from the top
    Twenty,    // the twenty-joint rig
    Other      // drawn on the ten-joint rig, without a default pose
};

// What the firmware run tells the user while it updates the hand.
enum class FirmwareKind : uint8_t {
    Hand,
    Gripper // the single-axis gripper: its own progress texts and no tactile or matrix pages
};

// One line of the catalogue: every fact the tool knows about a product.
// Code asks these instead of comparing product types.
struct ProductEntry {
    ProductType type;
    QString code;              // model code, also the 3D mesh sub-folder
    QString tag;               // short name in firmware log lines; empty: "unknown"
    QString configSlug;        // folder of the product's action files
    int jointCount;
    int positionMax;           // top of a joint's position range on the hand (bottom 0)
    int modelPositionMax;      // the position that stands for full travel in the 3D view
    int calibrationMin;        // range of the axis limits the calibration page sets
    int calibrationMax;
    uint8_t deviceId;          // CAN device id the tool opens the hand with
    TactileKind tactile;
    ModelRig rig;
    FirmwareKind firmware;
    bool jointAnglesSupported;
    bool zlgCanTcpSupported;   // honoured in the engineering role only
    bool usbSupported;
    bool rs485Supported;

    // What the pages offer for it.
    bool controlPage;          // the user window's control page
    bool enableDisable;        // joints can be switched off and on
    bool motorSetPoints;       // single-joint velocity, torque and voltage set-points; starts in position mode
    bool gripperPage;          // served by the gripper page, not the joint matrix and tactile pages
    bool engineeringPressure;  // the engineering window polls its downsampled tactile frames
    bool resistanceTest;       // the engineering window's resistance test
    bool coupledLimits;        // joints 4, 7 and 9: narrow range, the limit pair moves together
    bool mixByTorqueOnly;      // mixed control sends positions and torques, no velocities
    bool exitUpgrade;          // an update can be left from the firmware page
    bool defaultsTo24V;        // a supply reported as 0 is shown as 24 V
    int receiveTimeoutMs;      // over CAN; USB links use their own
    int agingMixTorqueMax;     // mixed-control torque of the aging runs
    int agingMixTorqueDefault;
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

// The entry of that type; for a value outside the catalogue a neutral entry:
// ten joints, 0..4095, no tactile, no tag, the features every hand has.
const ProductEntry& productFacts(ProductType type);
int productJointCount(ProductType type);
// The entry's tag, or "unknown".
QString productTag(ProductType type);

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
