#pragma once

// Library-wide parts of the simulation (private to the library).

#include "SimHand.h"

#include <optional>

namespace corvane::kaldor::detail {

// Loads the scenario named by KALDOR_SIM_SCENARIO once.
void ensureInit();

// Journals a library call (factory or scan) and applies its faults: throws
// for "throw", sleeps for "latency", and returns the fault for "empty" and
// "drop" so the caller can answer accordingly.
std::optional<sim::Fault> libraryCall(const std::string& op, const std::string& cls, const std::string& args);

// Journals a static range getter.
void journalStatic(const std::string& cls, const std::string& op, const std::string& args);

struct NewHand {
    int id = 0;
    sim::HandScript script;
};
// Id and merged script of a hand about to be created (consumes the
// next-hand script).
NewHand newHandSettings(ProductType cls);

} // namespace corvane::kaldor::detail
