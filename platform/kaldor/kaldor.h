#pragma once

// The hand library: records, hand objects, product classes, scans.
// Test controls of the simulated devices are in "kaldor/SimControl.h".

#include "kaldor/KaldorTypes.h"
#include "kaldor/KaldorInterfaces.h"
#include "kaldor/KaldorHand.h"
#include "kaldor/KaldorProducts.h"
#include "kaldor/KaldorScan.h"
