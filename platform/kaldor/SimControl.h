#pragma once

// Controls of the simulated hand library, for tests and demonstrations.
//
// Every hand object is backed by a deterministic simulated device: joints move
// toward their set-points at a finite speed, currents follow the motion,
// temperatures drift slowly, tactile sensors show a moving pressure blob.
// The controls below inject faults, script answers and read the call journal.
// All functions are thread-safe.
//
// ---------------------------------------------------------------------------
// Call journal
// ---------------------------------------------------------------------------
// Every call is journalled (factories, scans and range getters included, and
// calls that fail by an injected fault) as
//
//     Operation(name=value,name=value,...)
//
// with the arguments in declaration order. Values: integers in decimal (bytes
// too), bool as true/false, text as it is, lists as [a b c], an empty list as
// [], a callback as set/empty, enums as their number. Factory calls carry the
// class: "KaldorM1::createHandByZlgcan(type=1,id=1,index=0,channel=0)"; the
// adapter-id overloads name the argument "adapter" instead of "index". Scans:
// "ScanZlgCanfdDevices()". Hand calls carry no class:
// "SetJointPosition(joint=3,position=1000)"; JournalEntry::hand tells which
// hand made it (0 for library calls); deleting a hand journals "Close()".
// Each entry also holds the steady time and the calling thread. The journal
// keeps the newest 20000 entries.
//
// Communication log: while SetComLog is on with a sink, every call's journal
// text, prefixed "[kaldor] ", goes to the sink from a thread of the hand's
// own, in call order; lines queued before SetComLog(false) may still arrive
// after it returns. Deleting the hand delivers what is queued and ends that
// thread before the delete returns.
//
// Without an injected fault no call throws: arguments a device would refuse
// (a joint it does not have, an unknown gesture or sensor) get an empty or
// zero answer and move nothing. UpdateFirmware reports its failures through
// the progress function (status -1 with the code in `current`: -2 no such
// file, -3 empty file, -6 link lost during the transfer, -8 stopped by
// ExitUpgradeMode, -9 another update of the hand is running).
//
// ---------------------------------------------------------------------------
// Scenario file
// ---------------------------------------------------------------------------
// At the first use of the library, the JSON file named by the environment
// variable KALDOR_SIM_SCENARIO (if set) is loaded. All keys are optional:
//
// {
//   "zlgAdapters":  [ { "index": 0, "channels": 2, "serial": "ZLG-SIM-01" } ],
//   "wcanAdapters": [ { "index": 0, "channels": 1, "serial": "" } ],
//   "serialPorts":  [ "ttySIM0", { "port": "ttySIM1", "description": "..." } ],
//   "manualClock": false,
//   "faults": [ FAULT, ... ],        // library calls: factories and scans
//   "hand": HAND,                    // applied to every hand created
//   "products": { "KaldorM2": HAND, ... }  // applied on top, by class name
// }
//
// FAULT:
// {
//   "operation": "GetAllJointPositions", // call name; class-qualified names
//                                        // ("KaldorM1::createHandByUsb") match
//                                        // that class only; "" or absent = any
//   "kind": "throw" | "empty" | "latency" | "drop" | "throwOther",
//   "count": 1,          // calls it hits, -1 = all of them
//   "skip": 0,           // matching calls let through first
//   "latencyMs": 0,      // for "latency"
//   "message": "..."     // for "throw": the exception's text
// }
// Kinds on hand calls: "throw" throws std::runtime_error; "empty" makes a read
// return its empty answer (empty list, empty vendor model, zero value) and a
// command be dropped; "latency" delays the call; "drop" loses the link (the
// connected flag clears; from then on reads answer empty and commands throw).
// On factories: "throw" throws, "empty" returns null, "drop" returns an object
// whose connected flag is clear. On scans: "throw", "empty", "latency".
//
// HAND:
// {
//   "faults": [ FAULT, ... ],
//   "vendorEmptyTries": 0,        // vendor queries answered empty first
//   "motorErrors": [0, 0, 16],    // per-joint error codes
//   "errorWord": 0,               // error word of the private interface
//   "firmware": [ { "status": 1, "current": 0, "total": 10, "delayMs": 0 }, ... ],
//                                 // scripted progress of UpdateFirmware
//                                 // instead of the run from the file
//   "firmwarePacketDelayMs": 2,   // pace of a run from the file
//   "jointCount": 10,             // override the class's joint count
//   "productModel": "...", "serialNumber": "...",
//   "softwareVersion": "1.2.3", "hardwareVersion": "1.0.0",
//   "versionKind": 2,             // product kind of the version answer; unset,
//                                 // the class that opened the hand
//   "voltage": 24000,
//   "speed": 2000,                // joint speed, position units per second
//   "calibrationMs": 1500,        // duration of the gripper calibration
//   "jointTemperatures": [45, 61],// held temperatures of joints 1, 2, ... (degrees C)
//   "jointCurrents": [120, -5],   // held currents of joints 1, 2, ... (0.01 A)
//   "motorIds": [1, 2, 200]       // answer of GetAllElectricMotorId
// }
// Joints past the end of "jointTemperatures" / "jointCurrents" keep their
// simulated values; without "motorIds" the motors answer 1..joint count.

#include "kaldor/kaldor.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvane::kaldor::sim {

// ThrowOther throws a value that is no std::exception, as a closed library
// may: callers must not assume every failure derives from std::exception.
enum class FaultKind { Throw, Empty, Latency, Drop, ThrowOther };

struct Fault {
    FaultKind kind = FaultKind::Throw;
    std::string operation; // empty = any call
    int count = 1;         // -1 = every matching call
    int skip = 0;
    int latencyMs = 0;
    std::string message;
};

struct FirmwareStep {
    OtaProgressStatus status = OtaProgressStatus::Success;
    int current = 0;
    int total = 0;
    int delayMs = 0; // wait before this report
};

// Settings of a simulated device; unset fields keep the product's defaults.
struct HandScript {
    std::vector<Fault> faults;
    std::optional<int> vendorEmptyTries;
    std::optional<std::vector<uint16_t>> motorErrors;
    std::optional<uint16_t> errorWord;
    std::optional<std::vector<FirmwareStep>> firmwareSteps;
    std::optional<int> firmwarePacketDelayMs;
    std::optional<int> jointCount;
    std::optional<std::string> productModel;
    std::optional<std::string> serialNumber;
    std::optional<Version> softwareVersion;
    std::optional<Version> hardwareVersion;
    // Product kind the version answer names: a device opened through another
    // product's class still reports what it is. Unset, the opening class.
    std::optional<uint8_t> versionKind;
    std::optional<int16_t> voltage;
    std::optional<double> speed;
    std::optional<int> calibrationMs;
    std::optional<std::vector<int16_t>> jointTemperatures;
    std::optional<std::vector<int16_t>> jointCurrents;
    std::optional<std::vector<uint8_t>> motorIds;
    // Product serial number of the private interface; unset, it reads as the
    // vendor serial number.
    std::optional<std::string> productSerialNumber;
    // Answer of every MixControlByPT / MixControlByPVT instead of the modelled
    // one (the set-points still move the joints): joint ids may be 0 or beyond
    // the joint count and values absent, as a faulty firmware sends them.
    std::optional<std::vector<JointFeedback>> mixControlAnswer;
    // SetAllJointPositions answers only this many feedback positions.
    std::optional<int> positionAnswerLength;
    // Value count of each tactile record, in record order (later records keep
    // theirs); the point counts the device reports do not change.
    std::optional<std::vector<int>> tactileRecordLengths;
};

struct JournalEntry {
    uint64_t seq = 0;
    int hand = 0;          // 0 = library call (factory, scan, range getter)
    std::string operation; // e.g. "SetJointPosition" or "KaldorM1::createHandByUsb"
    std::string text;      // operation with its arguments, see above
    int64_t steadyMs = 0;  // steady clock when the call was made (never the manual clock)
    std::thread::id thread; // the calling thread
};

// Snapshot of a simulated device.
struct HandState {
    int id = 0;
    ProductType product = ProductType::KaldorM1; // class it was opened as
    std::string link;                            // e.g. "zlgcan index=0 channel=0"
    HandType handType = HandType::Right;
    uint8_t deviceId = 0;
    bool linkUp = false;
    int jointCount = 0;
    std::vector<double> positions;
    std::vector<double> targets;
    std::vector<uint8_t> controlModes;
    bool motorsEnabled = false;
    bool fineTune = false;
    bool upgradeMode = false;
    bool comLogEnabled = false;
    bool comLogHasSink = false;
    int requestIntervalMs = 0;
    int receiveTimeoutMs = 0;
    int sendTimeoutMs = 0;
};

// ---- library-wide ----

// Back to defaults: no faults or scripts, default adapters and ports, real
// clock, empty journal. Hands that exist keep running.
void reset();

// Load a scenario (format above); false and an error text on bad input.
bool loadScenario(const std::string& json, std::string* error = nullptr);
bool loadScenarioFile(const std::string& path, std::string* error = nullptr);

void addLibraryFault(const Fault& fault);
void setZlgAdapters(std::vector<ScannedCanfdDeviceInfo> adapters);
void setWcanAdapters(std::vector<ScannedCanfdDeviceInfo> adapters);
void setSerialPorts(std::vector<ScannedSerialDeviceInfo> ports);

// Scripts for hands created from now on: the next one only, every one, or
// every one of a class. Applied in the order product, every, next.
void setNextHandScript(const HandScript& script);
void setEveryHandScript(const HandScript& script);
void setProductScript(ProductType product, const HandScript& script);

// Library-wide manual clock: hands without a clock of their own then use it.
void useManualClock(bool manual);
void advanceClock(int ms);

std::vector<JournalEntry> journal();
std::vector<std::string> journalTexts(int hand = -1); // -1 = all, 0 = library calls
int journalCount(const std::string& operation, int hand = -1);
void clearJournal();

// ---- per hand ----

int handId(const Kaldor& hand);
HandState state(const Kaldor& hand);

void addFault(Kaldor& hand, const Fault& fault);
void clearFaults(Kaldor& hand);
// Faults added to the hand that have yet to fire (a fault firing on every
// call counts as one left): a test that made the next call slow knows, once
// this is 0, that the call now under way is the slow one.
int faultsLeft(const Kaldor& hand);
void apply(Kaldor& hand, const HandScript& script);

void dropLink(Kaldor& hand);
void restoreLink(Kaldor& hand);

void setMotorErrors(Kaldor& hand, std::vector<uint16_t> codes);
void setErrorWord(Kaldor& hand, uint16_t word);
void setVendorEmptyTries(Kaldor& hand, int tries);
void setFirmwareSteps(Kaldor& hand, std::vector<FirmwareStep> steps);

// Hold joints 1..size at these values (an empty list gives every joint back to
// the simulation). Temperatures in degrees C, currents in 0.01 A; every read of
// temperatures or currents (CVP report included) shows them.
void setJointTemperatures(Kaldor& hand, std::vector<int16_t> celsius);
void setJointCurrents(Kaldor& hand, std::vector<int16_t> centiAmps);
// The motor ids the hand reports, as given (an empty list: 1..joint count).
void setMotorIds(Kaldor& hand, std::vector<uint8_t> ids);

// A clock of the hand's own that only advanceClock moves.
void useManualClock(Kaldor& hand);
void advanceClock(Kaldor& hand, int ms);

} // namespace corvane::kaldor::sim
