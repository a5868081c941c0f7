/*
 * Pins the product catalogue down from three sides: its literal contents, the names and connection
 * lists derived from it, and the facts a hand object from the SDK reports about itself. Rows carry
 * product types as plain ints, and type() turns them back, so numbers that match no product go
 * through the same calls as the real ones. The last data-driven test keeps a factory in each row,
 * opens the hand, and compares what it reports with the entry found by type.
 */
#include "connection/ProductCatalog.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace corvane::hmi;

using HandFactory = std::function<std::unique_ptr<sdk::Kaldor>()>;
// Lets a test row hold the factory in a QVariant, which addColumn and QFETCH rely on. The macro
// has to stand at global scope, so it cannot move into the unnamed namespace below.
Q_DECLARE_METATYPE(HandFactory)


namespace {

ProductType type(int value)
{
    // The value is cut to 0..255 before the enum cast: 7 and 255 arrive unchanged, while -1 would
    // turn into 255.
    return static_cast<ProductType>(static_cast<uint8_t>(value));
}

} // namespace

class tst_ProductCatalog : public QObject {
    Q_OBJECT

private slots:
    void catalogueEntries_data();
    void catalogueEntries();
    void lookupOutsideCatalogue();
    void displayNames_data();
    void displayNames();
    void displayNamesFollowCatalogueOrder();
    void connectionTypeNames_data();
    void connectionTypeNames();
    void offerRule_data();
    void offerRule();
    void factsMatchSimulatedHand_data();
    void factsMatchSimulatedHand();
    void unknownProductFacts();
};

// Position and type value are separate columns because the catalogue is not sorted by type:
// KaldorM3 stands at position 2 with type 3, and KaldorM5 at position 4 with type 2. The code is
// no key either, since KaldorM1 and KaldorM5 share "k10".
void tst_ProductCatalog::catalogueEntries_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("typeValue");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("joints");
    QTest::addColumn<bool>("angles");
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("usb");
    QTest::addColumn<bool>("rs485");

    QTest::newRow("KaldorM1") << 0 << 0 << "k10" << 10 << true << true << true << true;
    QTest::newRow("KaldorM2") << 1 << 1 << "k12" << 12 << true << true << false << false;
    QTest::newRow("KaldorM3") << 2 << 3 << "km3" << 4 << false << true << false << false;
    QTest::newRow("KaldorM4") << 3 << 4 << "km4" << 20 << true << true << true << false;
    QTest::newRow("KaldorM5") << 4 << 2 << "k10" << 10 << true << true << false << false;
    QTest::newRow("GrapnelG3") << 5 << 5 << "gr3" << 1 << false << true << false << false;
    QTest::newRow("GrapnelG1") << 6 << 6 << "gr1" << 1 << false << true << true << false;
}

void tst_ProductCatalog::catalogueEntries()
{
    QFETCH(int, position);
    QFETCH(int, typeValue);
    QFETCH(QString, code);
    QFETCH(int, joints);
    QFETCH(bool, angles);
    QFETCH(bool, tcp);
    QFETCH(bool, usb);
    QFETCH(bool, rs485);

    const auto& catalog = productCatalog();
    // With the size fixed, a product added to the catalogue fails here until this number is
    // raised, which is the moment to add its row as well.
    QCOMPARE(int(catalog.size()), 7);
    const ProductEntry& entry = catalog.at(std::size_t(position));
    QCOMPARE(int(entry.type), typeValue);
    QCOMPARE(entry.code, code);
    QCOMPARE(entry.jointCount, joints);
    QCOMPARE(entry.jointAnglesSupported, angles);
    QCOMPARE(entry.zlgCanTcpSupported, tcp);
    QCOMPARE(entry.usbSupported, usb);
    QCOMPARE(entry.rs485Supported, rs485);

    // The look-up by type reaches this very entry.
    QCOMPARE(findProduct(type(typeValue)), &entry);
}

// 6 is the highest type in the catalogue, so 7 is the first value past it, and 255 is the top of
// the eight-bit range. The look-up answers null for both; the fallback entry comes from
// productFacts() instead.
void tst_ProductCatalog::lookupOutsideCatalogue()
{
    QVERIFY(findProduct(type(7)) == nullptr);
    QVERIFY(findProduct(type(255)) == nullptr);
}

// Rows run in type order, so Kaldor M5 comes third here, while the display list below puts it
// fifth. Types outside the catalogue get a readable name rather than an empty string.
void tst_ProductCatalog::displayNames_data()
{
    QTest::addColumn<int>("typeValue");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "Kaldor M1";
    QTest::newRow("1") << 1 << "Kaldor M2";
    QTest::newRow("2") << 2 << "Kaldor M5";
    QTest::newRow("3") << 3 << "Kaldor M3";
    QTest::newRow("4") << 4 << "Kaldor M4";
    QTest::newRow("5") << 5 << "Grapnel G3";
    QTest::newRow("6") << 6 << "Grapnel G1";
    QTest::newRow("7") << 7 << "Unknown";
    QTest::newRow("255") << 255 << "Unknown";
}

void tst_ProductCatalog::displayNames()
{
    QFETCH(int, typeValue);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(productDisplayName(type(typeValue))), name);
}

// An index into this list is a catalogue position, not a type value: index 2 is Kaldor M3, whose
// type is 3.
void tst_ProductCatalog::displayNamesFollowCatalogueOrder()
{
    QCOMPARE(productDisplayNames(), QStringList({"Kaldor M1", "Kaldor M2", "Kaldor M3", "Kaldor M4", "Kaldor M5",
                                                 "Grapnel G3", "Grapnel G1"}));
}

// Numbers just outside the kinds, 5 and -1, give an empty name, unlike unknown products, which are
// called "Unknown".
void tst_ProductCatalog::connectionTypeNames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("ZlgCan") << 0 << "ZLGCAN";
    QTest::newRow("Wcan") << 1 << "WCAN";
    QTest::newRow("ZlgCanTcp") << 2 << "ZLGCAN TCP";
    QTest::newRow("Usb") << 3 << "USB";
    QTest::newRow("Rs485") << 4 << "RS485";
    QTest::newRow("5") << 5 << "";
    QTest::newRow("-1") << -1 << "";
}

void tst_ProductCatalog::connectionTypeNames()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QCOMPARE(connectionTypeName(kind), name);
    // The overload taking the enum has to agree with the one taking an int, for the out-of-range
    // values too.
    QCOMPARE(connectionTypeName(static_cast<ConnectionType>(kind)), name);
}

// ZLGCAN and WCAN are offered for every row. TCP joins them in mode 1 when the product is in the
// catalogue, while USB and RS485 depend on the product alone. The order is fixed, so TCP shifts
// what follows it: for KaldorM1, USB is at index 2 in mode 0 and at index 3 in mode 1.
void tst_ProductCatalog::offerRule_data()
{
    QTest::addColumn<int>("typeValue");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("names");

    const QStringList can{"ZLGCAN", "WCAN"};
    const QStringList canTcp{"ZLGCAN", "WCAN", "ZLGCAN TCP"};

    QTest::newRow("KaldorM1 user") << 0 << 0 << QStringList{"ZLGCAN", "WCAN", "USB", "RS485"};
    QTest::newRow("KaldorM1 engineering") << 0 << 1 << QStringList{"ZLGCAN", "WCAN", "ZLGCAN TCP", "USB", "RS485"};
    QTest::newRow("KaldorM2 user") << 1 << 0 << can;
    QTest::newRow("KaldorM2 engineering") << 1 << 1 << canTcp;
    QTest::newRow("KaldorM3 user") << 3 << 0 << can;
    QTest::newRow("KaldorM3 engineering") << 3 << 1 << canTcp;
    QTest::newRow("KaldorM4 user") << 4 << 0 << QStringList{"ZLGCAN", "WCAN", "USB"};
    QTest::newRow("KaldorM4 engineering") << 4 << 1 << QStringList{"ZLGCAN", "WCAN", "ZLGCAN TCP", "USB"};
    QTest::newRow("KaldorM5 user") << 2 << 0 << can;
    QTest::newRow("KaldorM5 engineering") << 2 << 1 << canTcp;
    QTest::newRow("GrapnelG3 user") << 5 << 0 << can;
    QTest::newRow("GrapnelG3 engineering") << 5 << 1 << canTcp;
    QTest::newRow("GrapnelG1 user") << 6 << 0 << QStringList{"ZLGCAN", "WCAN", "USB"};
    QTest::newRow("GrapnelG1 engineering") << 6 << 1 << QStringList{"ZLGCAN", "WCAN", "ZLGCAN TCP", "USB"};
    QTest::newRow("unknown user") << 7 << 0 << can;
    // Mode 1 adds no TCP here, because type 7 has no catalogue entry.
    QTest::newRow("unknown engineering") << 7 << 1 << can;
    QTest::newRow("255 engineering") << 255 << 1 << can;
    // Any mode other than 1 is the user role.
    QTest::newRow("KaldorM1 mode 2") << 0 << 2 << QStringList{"ZLGCAN", "WCAN", "USB", "RS485"};
    QTest::newRow("KaldorM2 mode -1") << 1 << -1 << can;
}

void tst_ProductCatalog::offerRule()
{
    QFETCH(int, typeValue);
    QFETCH(int, mode);
    QFETCH(QStringList, names);

    QCOMPARE(connectionTypeNameList(type(typeValue), mode), names);

    // The kinds and the names are the same list, index for index.
    const std::vector<ConnectionType> kinds = connectionTypesForProduct(type(typeValue), mode);
    // Equal sizes are a precondition of the loop, which indexes names by the position in kinds.
    QCOMPARE(int(kinds.size()), names.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        QCOMPARE(connectionTypeName(kinds[i]), names.at(int(i)));
}

// The tactile sensors a hand object offers, read from the interfaces it has.
TactileKind observedTactile(sdk::Kaldor* hand)
{
    // The first cast that succeeds decides, and the later ones are not tried. This interface
    // counts as gripper faces with exactly two sensor ids; with another number the answer is None.
    if (auto* faces = dynamic_cast<sdk::ITactileSensor1DU16*>(hand))
        return faces->GetTactileSensorIds().size() == 2 ? TactileKind::GripperFaces : TactileKind::None;
    // The online state of sensor 1 stands for the whole set here.
    if (auto* k12 = dynamic_cast<sdk::KaldorM2*>(hand))
        return k12->GetTactileSensor3DData(1).onlineState() ? TactileKind::ThreeD : TactileKind::None;
    if (auto* m1 = dynamic_cast<sdk::KaldorM1*>(hand))
        return m1->GetAllTactileSensorData().empty() ? TactileKind::None : TactileKind::Matrix;
    // Reached by hands that are neither KaldorM2 nor KaldorM1, so data read through this interface
    // is told apart from KaldorM1's Matrix kind.
    if (auto* raw = dynamic_cast<sdk::IK10TactileSensor1D*>(hand))
        return raw->GetAllTactileData().empty() ? TactileKind::None : TactileKind::RawMatrix;
    return TactileKind::None;
}

// Top of the joints' position range as the hand reports it.
int observedPositionMax(sdk::Kaldor* hand)
{
    // Grippers of this class report their range through the command limits, so they are answered
    // before the axis limits are tried.
    if (auto* gripper = dynamic_cast<sdk::GrapnelG1*>(hand))
        return gripper->GetCanfdCommandLimits().positionMax;
    auto* priv = dynamic_cast<sdk::PrivateKaldor*>(hand);
    if (!priv)
        return -1;
    const sdk::AxisLimitPos limits = priv->GetAxisLimitPos();
    // The guard is needed because max_element returns end() for an empty list, which must not be
    // dereferenced. -1 means that no range could be read.
    if (limits.upper.empty())
        return -1;
    return *std::max_element(limits.upper.begin(), limits.upper.end());
}

void tst_ProductCatalog::factsMatchSimulatedHand_data()
{
    using sdk::HandType;
    QTest::addColumn<int>("typeValue");
    // The column holds a factory, not a hand: all rows are built before the first one runs, and a
    // unique_ptr cannot be copied into a QVariant. Each hand is therefore opened inside its own
    // run and released when that run ends.
    QTest::addColumn<HandFactory>("open");
    const auto row = [](const char* name, sdk::ProductType t, HandFactory f) {
        QTest::newRow(name) << int(t) << f;
    };
    row("KaldorM1", ProductType::KaldorM1, [] { return sdk::KaldorM1::createHandByZlgcan(HandType::Right, 1, 0, 0); });
    row("KaldorM2", ProductType::KaldorM2, [] { return sdk::KaldorM2::createHandByZlgcan(HandType::Right, 1, 0, 0); });
    row("KaldorM3", ProductType::KaldorM3, [] { return sdk::KaldorM3::createHandByZlgcan(HandType::Right, 1, 0, 0); });
    row("KaldorM4", ProductType::KaldorM4,
        [] { return sdk::KaldorM4::createHandByZlgcan(HandType::Right, 9, 0, 0, "192.168.1.30", 19009); });
    row("KaldorM5", ProductType::KaldorM5, [] { return sdk::KaldorM5::createHandByZlgcan(HandType::Right, 1, 0, 0); });
    row("GrapnelG3", ProductType::GrapnelG3, [] { return sdk::GrapnelG3::createHandByZlgcan(HandType::Right, 1, 0, 0); });
    row("GrapnelG1", ProductType::GrapnelG1, [] { return sdk::GrapnelG1::createHandByZlgcan(HandType::Right, 1, 0, 0); });
}

void tst_ProductCatalog::factsMatchSimulatedHand()
{
    QFETCH(int, typeValue);
    QFETCH(HandFactory, open);

    const ProductEntry* entry = findProduct(type(typeValue));
    QVERIFY(entry);
    std::unique_ptr<sdk::Kaldor> hand = open();
    QVERIFY(hand);

    const sdk::DeviceInfo device = hand->GetDeviceInfo();
    QCOMPARE(int(device.productType), typeValue);
    QCOMPARE(int(device.jointCount), entry->jointCount);
    // The joint count is checked twice, as the device information states it and as the number of
    // positions the hand returns.
    QCOMPARE(int(hand->GetAllJointPositions().size()), entry->jointCount);
    QCOMPARE(observedPositionMax(hand.get()), entry->positionMax);
    QCOMPARE(int(observedTactile(hand.get())), int(entry->tactile));
    // Comparing addresses shows that productFacts() returns the catalogue's own entry for a known
    // type, not a copy.
    QCOMPARE(&productFacts(entry->type), entry);
}

// An unknown type still yields usable facts: 10 joints and no tactile sensors, so callers need no
// null check as they do with findProduct().
void tst_ProductCatalog::unknownProductFacts()
{
    const ProductEntry& facts = productFacts(type(7));
    QCOMPARE(facts.jointCount, 10);
    QCOMPARE(productJointCount(type(200)), 10);
    QCOMPARE(facts.tactile, TactileKind::None);
    QCOMPARE(productTag(type(7)), QStringLiteral("unknown"));
    // The tag is not simply the entry's code: KaldorM5 is in the catalogue with "k10", yet its tag
    // is "unknown", while KaldorM4 has "km4" for both.
    QCOMPARE(productTag(ProductType::KaldorM5), QStringLiteral("unknown"));
    QCOMPARE(productTag(ProductType::KaldorM4), QStringLiteral("km4"));
}

QTEST_GUILESS_MAIN(tst_ProductCatalog)
#include "tst_productcatalog.moc"
