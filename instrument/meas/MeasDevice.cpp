/*
 * Prepares the instrument for a run and then places a start step for the core to take up. Each
 * start tests occupancy first, sets up the source, the ranges or the ratio sequences, clears old
 * error bits and places its step last, so that the core never begins on a half-made setup. One
 * mode table decides the step, the switch-code completion and the test currents of a resistance
 * request. Queue playback selects a slot as the map's current request and sends it down the same
 * path, with the cursor and the current request held by the map.
 */
#include "instrument/meas/MeasDevice.h"

#include <algorithm>
#include <array>

#include "foundation/EventLog.h"
#include "instrument/SourceLimits.h"
#include "platform/base/Format.h"

namespace {

struct ModeRow {
    // The default values double as the row of an unlisted mode: step 0 makes RequestMeasurement
    // refuse it, and RequestCurrents::None leaves no current to check.
    RequestMode mode = RequestMode::None;
    // 0 for the modes that have none.
    int step = 0;
    bool completesSwitchCodes = false;
    RequestCurrents currents = RequestCurrents::None;
};

// The request modes that start a run: start step, whether the terminal map completes the switch
// codes first, and the test currents handed to the source. Any other mode has no start step.
constexpr std::array kModeTable{
    ModeRow{RequestMode::Hv32A50V, CCoreCodes::STEP_START_RESISTANCE, true, RequestCurrents::HV},
    ModeRow{RequestMode::Lv32A50V, CCoreCodes::STEP_START_RESISTANCE, true, RequestCurrents::LV},
    ModeRow{RequestMode::Hv16A100V, CCoreCodes::STEP_START_RESISTANCE, true, RequestCurrents::HV},
    ModeRow{RequestMode::Lv16A100V, CCoreCodes::STEP_START_RESISTANCE, true, RequestCurrents::LV},
    ModeRow{RequestMode::Dual16A50V, CCoreCodes::STEP_START_RESISTANCE_HV_LV, true,
            RequestCurrents::Both},
    ModeRow{RequestMode::YdnMode, CCoreCodes::STEP_START_RESISTANCE_HV_LV, false,
            RequestCurrents::Both},
    ModeRow{RequestMode::ZeroFlux, CCoreCodes::STEP_START_ZERO_FLUX, true, RequestCurrents::Both},
    ModeRow{RequestMode::ZeroFluxYdn, CCoreCodes::STEP_START_ZERO_FLUX, false,
            RequestCurrents::Both},
    ModeRow{RequestMode::Classic2R, CCoreCodes::STEP_START_RESISTANCE, false, RequestCurrents::HV},
    ModeRow{RequestMode::Classic4R, CCoreCodes::STEP_START_RESISTANCE, false, RequestCurrents::HV},
    ModeRow{RequestMode::HvTapChange, CCoreCodes::STEP_START_RESISTANCE, true, RequestCurrents::HV},
    ModeRow{RequestMode::LvTapChange, CCoreCodes::STEP_START_RESISTANCE, true, RequestCurrents::LV},
};

// Searches the table by mode and falls back to kNone. Both results have static storage, so a
// caller may keep the reference for as long as it likes.
const ModeRow& RowOf(RequestMode mode) {
    static constexpr ModeRow kNone{};
    const auto* row = std::ranges::find(kModeTable, mode, &ModeRow::mode);
    return row != kModeTable.end() ? *row : kNone;
}

// Configuration A of the acquisition: the request's first four multiplexer bits.
AdcRangeConfig RangesOf(const MeasDefinitionExt& r) {
    return {.configA = {r.EngineMux[0], r.EngineMux[1], r.EngineMux[2], r.EngineMux[3]}};
}

}  // namespace

// Reads the same table as the start itself, so a caller that checks currents beforehand checks the
// ones the mode really uses. None, DynMode and other unlisted modes give RequestCurrents::None.
RequestCurrents CMeasDevice::CurrentsOf(RequestMode mode) {
    return RowOf(mode).currents;
}

CMeasDevice::CMeasDevice(IMeasCore& core) : m_core(core) {}

// Two tests are needed because a placed step is not yet the current step. Between the placing and
// the core taking it up, GetStep still shows the old value and only the pending step tells that a
// run is coming. Steps below STEP_FIRST_FAMILY count as idle.
bool CMeasDevice::IsOccupied() const {
    return m_core.GetStep() >= CCoreCodes::STEP_FIRST_FAMILY || m_core.GetPendingStep() != 0;
}

void CMeasDevice::Log(const std::wstring& text) {
    m_core.Log(text);
}

// Works in a fixed order: refuse, log, set ranges and outputs, let the map complete the switch
// codes, set up the source for the mode, clear errors, place the step. The caller must have
// selected the request in the map beforehand. Returns 1 only when the core accepts the step.
int CMeasDevice::RequestMeasurement() {
    const MeasDefinitionExt& r = m_map.GetRequest();
    const ModeRow& row = RowOf(r.MeasMode);
    const int step = row.step;
    // Tested before the mode, so a start during a run is turned away without a log line; only a
    // mode without a start step is logged as refused.
    if (IsOccupied()) {
        return 0;
    }
    if (step == 0) {
        Log(plat::Sprintf(L"MeasMode: %d Refused", static_cast<int>(r.MeasMode)));
        return 0;
    }
    const MeasDefinition& d = m_map.GetBuiltDefinition();
    Log(L"MesRequestPrivate");
    Log(plat::Sprintf(L"VectorGroup: %u %u %u", static_cast<unsigned>(d.KindHV),
                      static_cast<unsigned>(d.KindLV), static_cast<unsigned>(d.Clock)));
    Log(plat::Sprintf(L"AutoTr: %u \u00A6 ModeYN: %u \u00A6 ShortUnused: %u",
                      static_cast<unsigned>(d.AutoTr), static_cast<unsigned>(d.ModeYN),
                      static_cast<unsigned>(d.ShortUnused)));
    Log(plat::Sprintf(L"CurrentHV: %.3f \u00A6 CurrentLV: %.3f", static_cast<double>(d.CurrentHV),
                      static_cast<double>(d.CurrentLV)));
    Log(L"MeasDefinitionExt");
    Log(plat::Sprintf(L"MeasMode: %u", static_cast<unsigned>(r.MeasMode)));
    Log(plat::Sprintf(L"WindingHV: %u \u00A6 WindingLV: %u \u00A6 YNMode: %u",
                      static_cast<unsigned>(r.WindingHV), static_cast<unsigned>(r.WindingLV),
                      static_cast<unsigned>(r.YNMode)));
    Log(plat::Sprintf(L"VoltageLimit: %u \u00A6 OutShort: %u",
                      static_cast<unsigned>(r.VoltageLimit), static_cast<unsigned>(r.OutShort)));
    m_map.ReleaseVoltageLimit();
    m_core.ConfigureRanges(RangesOf(r));
    // Both outputs are enabled here and narrowed after the source setup to the side the mode uses.
    // The two classic modes make no such call of their own and keep both.
    m_core.EnableVoltageOutputs(true, true);
    m_core.SetEngineParam(r.EngineParam);
    // Must stay ahead of the setups below. They copy terminals and shorts into their own fields,
    // so codes completed later would not reach the source.
    if (row.completesSwitchCodes) {
        m_map.CompleteSwitchCodes();
    }
    // This setup, the low-voltage one and the dual one are filled for every mode; the switch then
    // uses what its case needs. The high-voltage winding carries the fixed limit -1, while the
    // low-voltage one takes its limit from the map.
    const WindingSetup hvWinding{.positiveTerminals = r.SourceHV[0],
                                 .negativeTerminals = r.SourceHV[1],
                                 .shortedTerminals = r.OutShort,
                                 .currentA = r.CurrentHV,
                                 .voltageV = r.VoltsHV,
                                 .limitV = -1.0f};
    const WindingSetup lvWinding{.positiveTerminals = r.SourceLV[0],
                                 .negativeTerminals = r.SourceLV[1],
                                 .shortedTerminals = r.OutShort,
                                 .currentA = r.CurrentLV,
                                 .voltageV = r.VoltsLV,
                                 .limitV = m_map.LvChargeHvLimit()};
    const DualSetup dual{.hvPositive = r.SourceHV[0],
                         .hvNegative = r.SourceHV[1],
                         .lvPositive = r.SourceLV[0],
                         .lvNegative = r.SourceLV[1],
                         .hvCurrentA = r.CurrentHV,
                         .lvCurrentA = r.CurrentLV,
                         .hvVoltageV = r.VoltsHV,
                         .lvVoltageV = r.VoltsLV};
    bool ok = true;
    switch (r.MeasMode) {
        case RequestMode::Hv32A50V:
            ok = m_core.Setup32A50V(hvWinding);
            m_core.EnableVoltageOutputs(true, false);
            break;
        case RequestMode::Lv32A50V:
            ok = m_core.Setup32A50V(lvWinding);
            m_core.EnableVoltageOutputs(false, true);
            break;
        case RequestMode::Hv16A100V:
            ok = m_core.Setup16A100V(hvWinding);
            m_core.EnableVoltageOutputs(true, false);
            break;
        case RequestMode::Lv16A100V:
            ok = m_core.Setup16A100V(lvWinding);
            m_core.EnableVoltageOutputs(false, true);
            break;
        case RequestMode::Dual16A50V:
            ok = m_core.SetupDual16A50V(dual);
            m_core.EnableVoltageOutputs(true, true);
            break;
        case RequestMode::YdnMode:
            ok = m_core.SetupYdnMode(dual);
            m_core.EnableVoltageOutputs(true, true);
            break;
        case RequestMode::ZeroFlux:
        case RequestMode::ZeroFluxYdn:
            // Both zero-flux modes share this setup and differ in the ydn field. They also differ
            // in the table: only ZeroFlux has its switch codes completed.
            ok = m_core.SetupZeroFlux({.hvPositive = r.SourceHV[0],
                                       .hvNegative = r.SourceHV[1],
                                       .lvPositive = r.SourceLV[0],
                                       .lvNegative = r.SourceLV[1],
                                       .hvCurrentA = r.CurrentHV,
                                       .lvCurrentA = r.CurrentLV,
                                       .rampTimeS = static_cast<float>(r.ZeroFluxParam),
                                       .ydn = r.MeasMode == RequestMode::ZeroFluxYdn
                                                  ? ZeroFluxSetup::Ydn::Yes
                                                  : ZeroFluxSetup::Ydn::No});
            m_core.EnableVoltageOutputs(true, true);
            break;
        case RequestMode::Classic2R:
        case RequestMode::Classic4R: {
            // Nothing is shorted: the classic runs measure one resistor.
            WindingSetup resistor = hvWinding;
            resistor.shortedTerminals = 0;
            // The 16 A range is kept up to and including SOURCE_16A_CURRENT_MAX; only a larger
            // current selects the 32 A range with its lower voltage.
            ok = r.CurrentHV > SOURCE_16A_CURRENT_MAX ? m_core.Setup32A50V(resistor)
                                                      : m_core.Setup16A100V(resistor);
            if (r.MeasMode == RequestMode::Classic2R) {
                m_core.ConfigureRanges(RangesOf(r));
            } else {
                // Four-wire runs need a second configuration from multiplexer entries 4 to 7. For
                // the three-winding request built by CMeasSystem::RequestResistance, configuration
                // A is 4, 8, 64, 128 and configuration B ends in 32, 16.
                AdcRangeConfig ranges = RangesOf(r);
                ranges.configB = {r.EngineMux[4], r.EngineMux[5], r.EngineMux[6], r.EngineMux[7]};
                ranges.fourWire = true;
                m_core.ConfigureRanges(ranges);
            }
            break;
        }
        case RequestMode::HvTapChange:
            ok = m_core.SetupTapChange({.winding = hvWinding, .lowPowerSwitch = r.ModeFlag});
            m_core.EnableVoltageOutputs(true, false);
            break;
        case RequestMode::LvTapChange:
            ok = m_core.SetupTapChange({.winding = lvWinding, .lowPowerSwitch = r.ModeFlag});
            m_core.EnableVoltageOutputs(false, true);
            break;
        // Not reached in practice: neither mode has a row in the table, so step is 0 and the
        // request was refused above. The cases keep the switch complete.
        case RequestMode::None:
        case RequestMode::DynMode:
            break;
    }
    if (!ok) {
        Log(plat::Sprintf(L"MeasMode: %u Source Refused", static_cast<unsigned>(r.MeasMode)));
        return 0;
    }
    // Cleared only now, after the source has accepted, so that errors left by an earlier run are
    // not taken for errors of this one.
    m_core.ClearErrorBits();
    return m_core.SetPendingStep(step, 1) ? 1 : 0;
}

// The codes for "not started" are negative and so cannot be confused with a slot index. With the
// cursor on an empty slot 2, a call with -1 returns QUEUE_SLOT_EMPTY and moves on, and the next
// call tries slot 3. An explicit index leaves the cursor alone.
int CMeasDevice::RunNextQueuedRequest(int index) {
    const bool useCursor = index == -1;
    const int slot = useCursor ? m_map.GetQueueIndex() : index;
    if (slot < 0 || slot >= MEAS_QUEUE_SIZE) {
        return QUEUE_USED_UP;
    }
    const MeasDefinitionExt& request = m_map.GetQueue()[slot];
    if (request.MeasMode == RequestMode::None) {
        if (useCursor) {
            m_map.AdvanceQueue();
        }
        return QUEUE_SLOT_EMPTY;
    }
    // RequestMeasurement takes no argument and reads the map's current request, so the slot has to
    // be selected first.
    m_map.SelectRequest(request);
    if (RequestMeasurement() == 0) {
        return QUEUE_REFUSED;
    }
    // Reached only after a successful start. A refused request leaves the cursor on its slot, so
    // the next call tries the same one again.
    if (useCursor) {
        m_map.AdvanceQueue();
    }
    return slot;
}

// Gives the core the address of the sequences held in m_ratio, then checks that there is something
// to play. It must run after the sequences are built and before the step is placed.
bool CMeasDevice::PointRatioRun() {
    m_core.SetRatioRun(&m_ratio.GetSequences(), m_ratio.GetSeqCount());
    m_core.ClearErrorBits();
    // The count is capped at RATIO_SEQS so that the loop stays inside the sequence array.
    const int count = std::min<int>(m_ratio.GetSeqCount(), RATIO_SEQS);
    if (count == 0) {
        return false;
    }
    for (int n = 0; n < count; ++n) {
        // One sequence without steps refuses the whole run, so it cannot come to a halt at an
        // empty sequence after others have been played.
        if (m_ratio.GetSequences()[n].nStepCount == 0) {
            Log(plat::Sprintf(L"Ratio Sequence %i Refused", n));
            return false;
        }
    }
    return true;
}

// Plays sequences that are already built, and clears the old results before the core is pointed at
// the run.
int CMeasDevice::StartRatio() {
    if (IsOccupied()) {
        return 0;
    }
    m_ratio.ResetResults();
    if (!PointRatioRun()) {
        return 0;
    }
    return m_core.SetPendingStep(CCoreCodes::STEP_START_RATIO, 1) ? 1 : 0;
}

int CMeasDevice::StartRatio1Ph() {
    if (IsOccupied()) {
        return 0;
    }
    const RatioSeq& t = m_ratio.GetTemplate();
    Log(plat::Sprintf(L"Ratio1Ph: HV %i LV %i Ph %i Gnd %i Inv %i", static_cast<int>(t.nKindHV),
                      static_cast<int>(t.nKindLV), static_cast<int>(t.nClock),
                      static_cast<int>(t.bGrounded), static_cast<int>(t.bInverted)));
    // Builds the sequences from the template, so it must come before PointRatioRun, which checks
    // the built ones. Results are not reset here; CMeasSystem::StartRatio1Ph does that before it
    // calls.
    m_ratio.SetupConnectionsRun();
    if (!PointRatioRun()) {
        return 0;
    }
    return m_core.SetPendingStep(CCoreCodes::STEP_START_RATIO, 1) ? 1 : 0;
}

// Takes terminal codes as bits: first-side codes lie below 16, and second-side codes are the same
// ones shifted up by four, as CMeasSystem::RequestDemag makes them. Codes 2 and 4 thus become 32
// and 64. Both must fit in a byte, because they are cast to uint8_t for the source.
int CMeasDevice::StartDemag(int m1, int m2, float current, float endRel, float endAbs,
                            float voltageV) {
    if (IsOccupied()) {
        return 0;
    }
    m_core.ClearErrorBits();
    if (!m_core.Setup32A50V({.positiveTerminals = static_cast<uint8_t>(m1),
                             .negativeTerminals = static_cast<uint8_t>(m2),
                             .currentA = current,
                             .voltageV = voltageV,
                             .limitV = -1.0f})) {
        return 0;
    }
    // The same terminal pair fills both halves of configuration A. This happens only after the
    // source has accepted, so a refused setup leaves the ranges as they were.
    m_core.ConfigureRanges({.configA = {m1, m2, m1, m2}});
    // The third argument is true for the first side: a first-side code is at most 8, and a shifted
    // one at least 16.
    m_core.SetDemagParams(endRel, endAbs, m1 < 16);
    return m_core.SetPendingStep(CCoreCodes::STEP_START_DEMAG, 1) ? 1 : 0;
}
