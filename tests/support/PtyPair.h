#pragma once

// The tests' pseudo-terminal pair is the one the serial hand simulator runs
// on, so a test can hang a simulated device on it or play the device itself.
#include "serialsim/PtyPair.h"

namespace kbtest {
using PtyPair = serialsim::PtyPair;
} // namespace kbtest
