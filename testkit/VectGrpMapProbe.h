#pragma once

#include "instrument/meas/VectGrpMap.h"

// The terminal map's queue, for the tests that set up requests no definition builds.
struct VectGrpMapProbe {
    static MeasDefinitionExt& Slot(CVectGrpMap& map, int slot) { return map.m_aQueue.at(slot); }
};
