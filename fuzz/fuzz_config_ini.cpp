#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/ConfigIni.h"
#include "fuzz/FuzzRoot.h"

// Input: the whole calibration file. It must load with a state that a file can give, every value
// within its range, and values refused only when the state is invalid. What was loaded must
// save, and the saved
// file must load as current with the very same values; saving syncs the disk, so only inputs
// whose size is a multiple of 8 take that round trip.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

void RequireWithin(float value, float lower, float upper) {
    Require(value >= lower && value <= upper);
}

void RequireAllWithin(std::span<const float> values, float lower, float upper) {
    for (const float value : values) {
        RequireWithin(value, lower, upper);
    }
}

void RequireSound(const CCalibValues& v) {
    for (const auto* gains :
         {&v.m_afU1GainCorr, &v.m_afU2GainCorr, &v.m_afI1GainCorr, &v.m_afI2GainCorr}) {
        RequireAllWithin(*gains, 0.9f, 1.1f);
    }
    for (const CPowerStageCorr& stage : v.m_aPowerStage) {
        RequireWithin(stage.m_fGainCorr, 0.8f, 1.2f);
        RequireWithin(stage.m_fOffsetCorr, -0.2f, 0.2f);
        RequireWithin(stage.m_fUGainCorr, 0.95f, 1.05f);
        RequireWithin(stage.m_fUOffsetCorr, -0.25f, 0.25f);
    }
    RequireAllWithin(v.m_afTGainCorr, 0.9f, 1.1f);
    for (size_t range = 0; range < v.m_afRatioAmp.size(); ++range) {
        RequireAllWithin(v.m_afRatioAmp[range], -0.25f, 0.25f);
        RequireAllWithin(v.m_afRatioPhase[range], -5.0f, 5.0f);
    }
}

// Back to the state of construction; a new object would read the adapter list every run.
void Reset(CConfigIni& config) {
    config.SetDefaults();
    config.ClearSerial();
    config.SetDefaultRatioCorrections();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-config-ini");
    static CConfigIni config;
    static CConfigIni again;
    root.Put("program/config.ini", std::string_view(reinterpret_cast<const char*>(data), size));

    Reset(config);
    const int state = config.Load();
    Require(state == CONFIG_STATE_INVALID || state == CONFIG_STATE_FROM_OLDEST ||
            state == CONFIG_STATE_FROM_MIDDLE || state == CONFIG_STATE_CURRENT);
    RequireSound(config.GetValues());
    Require(state == CONFIG_STATE_INVALID || config.GetRefusedValues().empty());

    if (size % 8 != 0) {
        return 0;
    }
    Require(config.Save() == CONFIG_SAVE_OK);
    Reset(again);
    Require(again.Load() == CONFIG_STATE_CURRENT);
    Require(again.GetValues() == config.GetValues());
    return 0;
}
