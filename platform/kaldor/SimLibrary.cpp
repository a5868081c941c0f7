// Library-wide state of the simulation: faults of library calls, scripts for
// new hands, adapters and ports, the clock, the journal and the scenario.

#include "SimLibrary.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace corvane::kaldor::detail {

namespace {

// Keeps one process-wide state behind a single mutex: library faults, scripts for new hands,
// device lists, the clock and the journal. Scenarios are parsed from JSON into local values and
// then applied under the lock. A library call is journaled first and then checked against the
// fault list, while a new hand gets its id and a script merged from three sources. The public
// controls run ensureInit() before they take the lock, because loading the environment's scenario
// takes that same lock.
constexpr std::size_t kJournalLimit = 20000;

std::vector<ScannedCanfdDeviceInfo> defaultZlg() { return {{0, 2, "ZLG-SIM-0001"}}; }
std::vector<ScannedCanfdDeviceInfo> defaultWcan() { return {{0, 1, "WCAN-SIM-0001"}}; }
std::vector<ScannedSerialDeviceInfo> defaultPorts()
{
    return {{"ttySIM0", "Simulated hand (USB)"}, {"ttySIM1", "Simulated hand (RS485)"}};
}

// The mutex m guards all the other fields. It is not recursive, so a function that holds it must
// not call journal(), libraryNowMs() or another function that locks it.
struct Library {
    std::mutex m;
    std::vector<FaultSlot> faults;
    std::vector<ScannedCanfdDeviceInfo> zlg = defaultZlg();
    std::vector<ScannedCanfdDeviceInfo> wcan = defaultWcan();
    std::vector<ScannedSerialDeviceInfo> ports = defaultPorts();
    // Used by one new hand and then cleared, unlike the two script stores below, which stay in
    // force until replaced or reset.
    std::optional<sim::HandScript> next;
    sim::HandScript every;
    std::map<ProductType, sim::HandScript> products;
    bool manual = false;
    // Has meaning only while manual is set; it is set from the steady clock when manual mode
    // begins.
    int64_t manualNowMs = 0;
    std::deque<sim::JournalEntry> journal;
    // Keeps counting through reset() and clearJournal(), so a sequence number is not used twice in
    // one process.
    uint64_t seq = 0;
    // Starts at 1 because the journal uses hand 0 for calls that belong to the library rather than
    // to a hand.
    int nextHandId = 1;
};

// The local static is built on first use, and the language makes that safe across threads, so
// callers need no start-up order.
Library& lib()
{
    static Library l;
    return l;
}

int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Faults add up, while each other field is overwritten only if src sets it, so the script merged
// last wins. A new optional field in HandScript needs its own take() line here, or it is lost on
// the way to a hand.
void merge(sim::HandScript& dst, const sim::HandScript& src)
{
    dst.faults.insert(dst.faults.end(), src.faults.begin(), src.faults.end());
    auto take = [](auto& d, const auto& s) {
        if (s)
            d = s;
    };
    take(dst.vendorEmptyTries, src.vendorEmptyTries);
    take(dst.motorErrors, src.motorErrors);
    take(dst.errorWord, src.errorWord);
    take(dst.firmwareSteps, src.firmwareSteps);
    take(dst.firmwarePacketDelayMs, src.firmwarePacketDelayMs);
    take(dst.jointCount, src.jointCount);
    take(dst.productModel, src.productModel);
    take(dst.serialNumber, src.serialNumber);
    take(dst.softwareVersion, src.softwareVersion);
    take(dst.hardwareVersion, src.hardwareVersion);
    take(dst.versionKind, src.versionKind);
    take(dst.voltage, src.voltage);
    take(dst.productSerialNumber, src.productSerialNumber);
    take(dst.mixControlAnswer, src.mixControlAnswer);
    take(dst.positionAnswerLength, src.positionAnswerLength);
    take(dst.tactileRecordLengths, src.tactileRecordLengths);
    take(dst.speed, src.speed);
    take(dst.calibrationMs, src.calibrationMs);
    take(dst.jointTemperatures, src.jointTemperatures);
    take(dst.jointCurrents, src.jointCurrents);
    take(dst.motorIds, src.motorIds);
}

// ---- scenario parsing ----

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::optional<ProductType> productFromName(const QString& name)
{
    static const std::pair<const char*, ProductType> names[] = {
        {"KaldorM1", ProductType::KaldorM1}, {"KaldorM2", ProductType::KaldorM2},
        {"KaldorM5", ProductType::KaldorM5}, {"KaldorM3", ProductType::KaldorM3},
        {"KaldorM4", ProductType::KaldorM4}, {"GrapnelG3", ProductType::GrapnelG3},
        {"GrapnelG1", ProductType::GrapnelG1}};
    for (const auto& [n, t] : names)
        if (name == QLatin1String(n))
            return t;
    return std::nullopt;
}

// Missing parts become 0, so "1.2" gives 1, 2, 0, 0. More than four parts, a part that is no
// number, or one outside 0..255 such as "1.256" throws ParseError.
Version parseVersion(const QJsonValue& v)
{
    const auto parts = v.toString().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 4)
        throw ParseError("bad version text");
    uint8_t b[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int x = parts[i].toInt(&ok);
        if (!ok || x < 0 || x > 255)
            throw ParseError("bad version text");
        b[i] = uint8_t(x);
    }
    return {b[0], b[1], b[2], b[3]};
}

// The fallback serves only an absent key; a present value of another type is an error. Qt's
// toInt() answers 0 for a number with a fraction, such as 1.5.
int intOf(const QJsonObject& o, const char* key, int fallback)
{
    const auto v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    if (!v.isDouble())
        throw ParseError(std::string("\"") + key + "\" must be a number");
    return v.toInt();
}

sim::Fault parseFault(const QJsonValue& v)
{
    if (!v.isObject())
        throw ParseError("a fault must be an object");
    const auto o = v.toObject();
    sim::Fault f;
    f.operation = o.value(QLatin1String("operation")).toString().toStdString();
    // A fault without a kind throws, and an unknown kind rejects the scenario rather than being
    // ignored.
    const auto kind = o.value(QLatin1String("kind")).toString(QStringLiteral("throw"));
    if (kind == QLatin1String("throw"))
        f.kind = sim::FaultKind::Throw;
    else if (kind == QLatin1String("empty"))
        f.kind = sim::FaultKind::Empty;
    else if (kind == QLatin1String("latency"))
        f.kind = sim::FaultKind::Latency;
    else if (kind == QLatin1String("drop"))
        f.kind = sim::FaultKind::Drop;
    else if (kind == QLatin1String("throwOther"))
        f.kind = sim::FaultKind::ThrowOther;
    else
        throw ParseError("unknown fault kind " + kind.toStdString());
    // By default a fault fires once, on the first matching call.
    f.count = intOf(o, "count", 1);
    f.skip = intOf(o, "skip", 0);
    f.latencyMs = intOf(o, "latencyMs", 0);
    f.message = o.value(QLatin1String("message")).toString().toStdString();
    return f;
}

std::vector<sim::Fault> parseFaults(const QJsonValue& v)
{
    std::vector<sim::Fault> out;
    // An absent list means no faults, but any other value that is not an array is an error.
    if (v.isUndefined())
        return out;
    if (!v.isArray())
        throw ParseError("\"faults\" must be an array");
    for (const auto& f : v.toArray())
        out.push_back(parseFault(f));
    return out;
}

sim::HandScript parseHand(const QJsonValue& v)
{
    if (!v.isObject())
        throw ParseError("a hand script must be an object");
    const auto o = v.toObject();
    sim::HandScript s;
    s.faults = parseFaults(o.value(QLatin1String("faults")));
    // Each field is set only if its key is present. That keeps "not given" distinct from 0, which
    // merge() relies on to leave earlier values in place. The fallbacks passed to intOf() after
    // such a test therefore do not come into play.
    auto has = [&](const char* k) { return o.contains(QLatin1String(k)); };
    auto val = [&](const char* k) { return o.value(QLatin1String(k)); };
    if (has("vendorEmptyTries"))
        s.vendorEmptyTries = intOf(o, "vendorEmptyTries", 0);
    if (has("motorErrors")) {
        std::vector<uint16_t> codes;
        for (const auto& c : val("motorErrors").toArray())
            codes.push_back(uint16_t(c.toInt()));
        s.motorErrors = codes;
    }
    if (has("errorWord"))
        s.errorWord = uint16_t(intOf(o, "errorWord", 0));
    if (has("firmware")) {
        std::vector<sim::FirmwareStep> steps;
        // Each step's missing numbers become 0, and the order of the array is kept.
        for (const auto& e : val("firmware").toArray()) {
            const auto so = e.toObject();
            sim::FirmwareStep st;
            st.status = OtaProgressStatus(intOf(so, "status", 0));
            st.current = intOf(so, "current", 0);
            st.total = intOf(so, "total", 0);
            st.delayMs = intOf(so, "delayMs", 0);
            steps.push_back(st);
        }
        s.firmwareSteps = steps;
    }
    if (has("firmwarePacketDelayMs"))
        s.firmwarePacketDelayMs = intOf(o, "firmwarePacketDelayMs", 2);
    if (has("jointCount"))
        s.jointCount = intOf(o, "jointCount", 10);
    if (has("productModel"))
        s.productModel = val("productModel").toString().toStdString();
    if (has("serialNumber"))
        s.serialNumber = val("serialNumber").toString().toStdString();
    if (has("softwareVersion"))
        s.softwareVersion = parseVersion(val("softwareVersion"));
    if (has("hardwareVersion"))
        s.hardwareVersion = parseVersion(val("hardwareVersion"));
    if (has("versionKind"))
        s.versionKind = uint8_t(intOf(o, "versionKind", 0));
    if (has("voltage"))
        s.voltage = int16_t(intOf(o, "voltage", 24000));
    if (has("speed"))
        s.speed = val("speed").toDouble();
    if (has("calibrationMs"))
        s.calibrationMs = intOf(o, "calibrationMs", 1500);
    // Checks the whole list before it is used: a value that is no array, or one element that is no
    // number, rejects the script.
    auto ints = [&](const char* k) {
        if (!val(k).isArray())
            throw ParseError(std::string("\"") + k + "\" must be an array");
        std::vector<int> out;
        for (const auto& e : val(k).toArray()) {
            if (!e.isDouble())
                throw ParseError(std::string("\"") + k + "\" must hold numbers");
            out.push_back(e.toInt());
        }
        return out;
    };
    if (has("jointTemperatures")) {
        const auto v = ints("jointTemperatures");
        // The range constructor converts each int to the narrower element type without a range
        // check; the lists below do the same.
        s.jointTemperatures = std::vector<int16_t>(v.begin(), v.end());
    }
    if (has("jointCurrents")) {
        const auto v = ints("jointCurrents");
        s.jointCurrents = std::vector<int16_t>(v.begin(), v.end());
    }
    if (has("motorIds")) {
        const auto v = ints("motorIds");
        s.motorIds = std::vector<uint8_t>(v.begin(), v.end());
    }
    return s;
}

std::vector<ScannedCanfdDeviceInfo> parseAdapters(const QJsonValue& v)
{
    if (!v.isArray())
        throw ParseError("adapter lists must be arrays");
    std::vector<ScannedCanfdDeviceInfo> out;
    for (const auto& e : v.toArray()) {
        const auto o = e.toObject();
        out.push_back({uint8_t(intOf(o, "index", 0)), uint8_t(intOf(o, "channels", 1)),
                       o.value(QLatin1String("serial")).toString().toStdString()});
    }
    return out;
}

// Applies a parsed scenario; the caller holds no lock.
void applyScenario(const QJsonObject& root)
{
    // Parse everything first so a bad file changes nothing.
    std::optional<std::vector<ScannedCanfdDeviceInfo>> zlg, wcan;
    std::optional<std::vector<ScannedSerialDeviceInfo>> ports;
    // An absent key keeps the current list, while an empty array replaces it with no adapters at
    // all. The optional tells the two apart.
    if (root.contains(QLatin1String("zlgAdapters")))
        zlg = parseAdapters(root.value(QLatin1String("zlgAdapters")));
    if (root.contains(QLatin1String("wcanAdapters")))
        wcan = parseAdapters(root.value(QLatin1String("wcanAdapters")));
    if (root.contains(QLatin1String("serialPorts"))) {
        const auto v = root.value(QLatin1String("serialPorts"));
        if (!v.isArray())
            throw ParseError("\"serialPorts\" must be an array");
        ports.emplace();
        for (const auto& e : v.toArray()) {
            // A port may be a bare string, which leaves its description empty, or an object with
            // port and description.
            if (e.isString())
                ports->push_back({e.toString().toStdString(), {}});
            else
                ports->push_back({e.toObject().value(QLatin1String("port")).toString().toStdString(),
                                  e.toObject().value(QLatin1String("description")).toString().toStdString()});
        }
    }
    const auto faults = parseFaults(root.value(QLatin1String("faults")));
    std::optional<sim::HandScript> hand;
    if (root.contains(QLatin1String("hand")))
        hand = parseHand(root.value(QLatin1String("hand")));
    std::map<ProductType, sim::HandScript> products;
    // Without a "products" object this is empty and the loop does nothing.
    const auto po = root.value(QLatin1String("products")).toObject();
    for (auto it = po.begin(); it != po.end(); ++it) {
        const auto t = productFromName(it.key());
        // One unknown product name rejects the whole scenario, including the parts already parsed.
        if (!t)
            throw ParseError("unknown product " + it.key().toStdString());
        products[*t] = parseHand(it.value());
    }
    const bool manual = root.value(QLatin1String("manualClock")).toBool(false);

    auto& l = lib();
    // All checks that can raise ParseError lie above this point, so the shared state is not left
    // half changed by a bad scenario.
    std::lock_guard g(l.m);
    if (zlg)
        l.zlg = *zlg;
    if (wcan)
        l.wcan = *wcan;
    if (ports)
        l.ports = *ports;
    // Faults join those already queued. A negative skip becomes 0, but the count is kept as given,
    // since takeFault() gives negative counts a meaning.
    for (const auto& f : faults)
        l.faults.push_back({f, std::max(0, f.skip), f.count});
    // Merging lets scenarios build on each other: fields this one leaves out keep the values of an
    // earlier one.
    if (hand)
        merge(l.every, *hand);
    for (auto& [t, s] : products)
        merge(l.products[t], s);
    // Manual time starts at the current steady time, so it continues from where real time stood. A
    // scenario can switch the manual clock on but not off, and it does not move one already
    // running.
    if (manual && !l.manual) {
        l.manual = true;
        l.manualNowMs = steadyMs();
    }
}

// Returns false for malformed JSON, a root that is no object, or a ParseError from the content.
// The error pointer may be null, in which case only the result tells.
bool loadScenarioText(const QByteArray& json, std::string* error)
{
    QJsonParseError pe{};
    const auto doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = pe.error != QJsonParseError::NoError ? pe.errorString().toStdString()
                                                          : "the scenario must be a JSON object";
        return false;
    }
    try {
        applyScenario(doc.object());
    } catch (const ParseError& e) {
        if (error)
            *error = e.what();
        return false;
    }
    return true;
}

bool loadScenarioPath(const std::string& path, std::string* error)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    return loadScenarioText(f.readAll(), error);
}

} // namespace

// Loads the scenario named by the environment once per process, on the first call that gets here.
// It goes straight to loadScenarioPath(), because the public loaders call ensureInit() again and
// would re-enter the same once_flag. A failed load is only printed; the simulation continues with
// its defaults and does not try again. Call this without holding the library mutex.
void ensureInit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const char* path = std::getenv("KALDOR_SIM_SCENARIO");
        if (!path || !*path)
            return;
        std::string error;
        if (!loadScenarioPath(path, &error))
            std::fprintf(stderr, "[kaldor] scenario %s not loaded: %s\n", path, error.c_str());
    });
}

const char* className(ProductType cls)
{
    switch (cls) {
    case ProductType::KaldorM1: return "KaldorM1";
    case ProductType::KaldorM2: return "KaldorM2";
    case ProductType::KaldorM5: return "KaldorM5";
    case ProductType::KaldorM3: return "KaldorM3";
    case ProductType::KaldorM4: return "KaldorM4";
    case ProductType::GrapnelG3: return "GrapnelG3";
    case ProductType::GrapnelG1: return "GrapnelG1";
    }
    return "Kaldor";
}

int classJointCount(ProductType cls)
{
    switch (cls) {
    case ProductType::KaldorM1: return 10;
    case ProductType::KaldorM2: return 12;
    case ProductType::KaldorM5: return 10;
    case ProductType::KaldorM3: return 4;
    case ProductType::KaldorM4: return 20;
    case ProductType::GrapnelG3: return 1;
    case ProductType::GrapnelG1: return 1;
    }
    return 10;
}

// The first ready slot in list order fires, and at most one fires per call. An empty operation
// matches every call; otherwise it must equal the bare or the qualified name. With skip 2 and
// count 1, two matching calls pass, the third gets the fault and later ones pass again. The caller
// must hold whatever lock guards the list.
const sim::Fault* takeFault(std::vector<FaultSlot>& faultList, const std::string& op, const std::string& cls,
                            sim::Fault& out)
{
    const std::string qualified = cls + "::" + op;
    for (auto& s : faultList) {
        const auto& want = s.fault.operation;
        if (!want.empty() && want != op && want != qualified)
            continue;
        if (s.countLeft == 0)
            continue;
        // A skipped slot uses up one skip and lets the later slots try the same call.
        if (s.skipLeft > 0) {
            --s.skipLeft;
            continue;
        }
        // A negative count is never reduced, so such a fault fires without end; a count of 0 means
        // spent.
        if (s.countLeft > 0)
            --s.countLeft;
        // The caller gets a copy, so the result stays valid after the lock is released and the
        // list changes.
        out = s.fault;
        return &out;
    }
    return nullptr;
}

// The time and the manual flag are read under one lock, so they belong together;
// SimHand::advanceLocked() uses the flag to notice a change of clock. The pointer may be null.
int64_t libraryNowMs(bool* manual)
{
    auto& l = lib();
    std::lock_guard g(l.m);
    if (manual)
        *manual = l.manual;
    return l.manual ? l.manualNowMs : steadyMs();
}

void journal(int hand, const std::string& op, const std::string& text)
{
    auto& l = lib();
    std::lock_guard g(l.m);
    // Numbering and appending under one lock keep the entries in sequence order. The time stamp is
    // real steady time even while the manual clock is in use.
    l.journal.push_back({++l.seq, hand, op, text, steadyMs(), std::this_thread::get_id()});
    // The oldest entries go first: entry 20001 pushes out the first one.
    while (l.journal.size() > kJournalLimit)
        l.journal.pop_front();
}

// Throw and Latency are handled here: the first raises a runtime_error, the second sleeps and then
// lets the call succeed. Other kinds are returned for the caller to act on, and no value means
// carry on normally.
std::optional<sim::Fault> libraryCall(const std::string& op, const std::string& cls, const std::string& args)
{
    ensureInit();
    const std::string qualified = cls.empty() ? op : cls + "::" + op;
    // Journaled before the fault check, so calls that fail also leave an entry.
    journal(0, qualified, qualified + "(" + args + ")");
    sim::Fault f;
    bool fired;
    {
        // The lock ends with this block, so a simulated delay does not hold up other threads that
        // need the library state.
        auto& l = lib();
        std::lock_guard g(l.m);
        fired = takeFault(l.faults, op, cls, f) != nullptr;
    }
    if (!fired)
        return std::nullopt;
    if (f.kind == sim::FaultKind::Throw)
        throw std::runtime_error(f.message.empty() ? "simulated failure of " + qualified : f.message);
    if (f.kind == sim::FaultKind::Latency) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, f.latencyMs)));
        return std::nullopt;
    }
    return f;
}

// Only records the call; unlike libraryCall(), it consults no faults.
void journalStatic(const std::string& cls, const std::string& op, const std::string& args)
{
    ensureInit();
    const std::string qualified = cls + "::" + op;
    journal(0, qualified, qualified + "(" + args + ")");
}

NewHand newHandSettings(ProductType cls)
{
    auto& l = lib();
    std::lock_guard g(l.m);
    NewHand h;
    h.id = l.nextHandId++;
    // The merge order sets the priority: product, then every hand, then next hand. If the product
    // script sets 24000 for the voltage and the every-hand script 12000, the hand gets 12000.
    // Faults of all three are kept, in that order.
    auto p = l.products.find(cls);
    if (p != l.products.end())
        merge(h.script, p->second);
    merge(h.script, l.every);
    if (l.next) {
        merge(h.script, *l.next);
        // Cleared under the same lock that read it, so two hands created at once cannot both take
        // the script.
        l.next.reset();
    }
    return h;
}

std::vector<ScannedCanfdDeviceInfo> scanAdapters(bool wcan)
{
    // Any fault that libraryCall() returns makes the scan find nothing; a Throw fault passes
    // through to the caller as an exception, and a Latency fault only delays the list.
    if (auto f = libraryCall(wcan ? "ScanWcanDevices" : "ScanZlgCanfdDevices", {}, {}))
        return {};
    auto& l = lib();
    std::lock_guard g(l.m);
    return wcan ? l.wcan : l.zlg;
}

std::vector<ScannedSerialDeviceInfo> scanPorts()
{
    if (auto f = libraryCall("ScanSerialDevices", {}, {}))
        return {};
    auto& l = lib();
    std::lock_guard g(l.m);
    return l.ports;
}

} // namespace corvane::kaldor::detail

// ---- public controls ----

namespace corvane::kaldor {

std::vector<ScannedCanfdDeviceInfo> ScanZlgCanfdDevices() { return detail::scanAdapters(false); }
std::vector<ScannedCanfdDeviceInfo> ScanWcanDevices() { return detail::scanAdapters(true); }
std::vector<ScannedSerialDeviceInfo> ScanSerialDevices() { return detail::scanPorts(); }

} // namespace corvane::kaldor

namespace corvane::kaldor::sim {

using detail::lib;

void reset()
{
    // Initialising first makes the environment's scenario load now and be cleared below. Otherwise
    // it would be applied by a later call, on top of the fresh state.
    detail::ensureInit();
    auto& l = lib();
    std::lock_guard g(l.m);
    l.faults.clear();
    l.zlg = detail::defaultZlg();
    l.wcan = detail::defaultWcan();
    l.ports = detail::defaultPorts();
    l.next.reset();
    l.every = {};
    l.products.clear();
    // The hand ids and journal sequence numbers are deliberately not among the fields restored, so
    // they go on rising across resets.
    l.manual = false;
    l.journal.clear();
}

bool loadScenario(const std::string& json, std::string* error)
{
    detail::ensureInit();
    return detail::loadScenarioText(QByteArray::fromStdString(json), error);
}

bool loadScenarioFile(const std::string& path, std::string* error)
{
    detail::ensureInit();
    return detail::loadScenarioPath(path, error);
}

void addLibraryFault(const Fault& fault)
{
    detail::ensureInit();
    auto& l = lib();
    std::lock_guard g(l.m);
    // Queued behind the existing faults, with the same handling of skip and count as in a
    // scenario.
    l.faults.push_back({fault, std::max(0, fault.skip), fault.count});
}

void setZlgAdapters(std::vector<ScannedCanfdDeviceInfo> adapters)
{
    detail::ensureInit();
    std::lock_guard g(lib().m);
    lib().zlg = std::move(adapters);
}

void setWcanAdapters(std::vector<ScannedCanfdDeviceInfo> adapters)
{
    detail::ensureInit();
    std::lock_guard g(lib().m);
    lib().wcan = std::move(adapters);
}

void setSerialPorts(std::vector<ScannedSerialDeviceInfo> ports)
{
    detail::ensureInit();
    std::lock_guard g(lib().m);
    lib().ports = std::move(ports);
}

void setNextHandScript(const HandScript& script)
{
    detail::ensureInit();
    std::lock_guard g(lib().m);
    // Replaces a script still waiting for its hand; the two are not merged.
    lib().next = script;
}

void setEveryHandScript(const HandScript& script)
{
    detail::ensureInit();
    std::lock_guard g(lib().m);
    // Replaces the whole script, whereas a scenario's "hand" entry merges into it. Hands already
    // created are not touched here.
    lib().every = script;
}

void setProductScript(ProductType product, const HandScript& script)
{
    detail::ensureInit();
    std::lock_guard g(lib().m);
    lib().products[product] = script;
}

void useManualClock(bool manual)
{
    detail::ensureInit();
    auto& l = lib();
    std::lock_guard g(l.m);
    // Manual time is taken from the steady clock only on entry, so a repeated call with true does
    // not move it. Leaving and entering again jumps to the current real time.
    if (manual && !l.manual)
        l.manualNowMs = detail::steadyMs();
    l.manual = manual;
}

void advanceClock(int ms)
{
    detail::ensureInit();
    auto& l = lib();
    std::lock_guard g(l.m);
    // Does nothing on the real clock, and a negative step counts as 0, so manual time does not run
    // backwards here.
    if (l.manual)
        l.manualNowMs += std::max(0, ms);
}

std::vector<JournalEntry> journal()
{
    detail::ensureInit();
    auto& l = lib();
    std::lock_guard g(l.m);
    // Returns a copy, so callers can walk it while other threads keep adding entries.
    return {l.journal.begin(), l.journal.end()};
}

std::vector<std::string> journalTexts(int hand)
{
    std::vector<std::string> out;
    for (const auto& e : journal())
        if (hand < 0 || e.hand == hand)
            out.push_back(e.text);
    return out;
}

int journalCount(const std::string& operation, int hand)
{
    int n = 0;
    for (const auto& e : journal())
        if ((hand < 0 || e.hand == hand) && e.operation == operation)
            ++n;
    return n;
}

void clearJournal()
{
    detail::ensureInit();
    std::lock_guard g(lib().m);
    lib().journal.clear();
}

} // namespace corvane::kaldor::sim
