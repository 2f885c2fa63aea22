/*
 * Takes turns-ratio readings, compares them with the rated ratio and keeps them as one record per
 * phase. The values first go into a pending set in the members: BuildNames supplies the terminal
 * texts, TakeLiveValues the readings, tap names, descriptions and deviations, and StampTime the
 * time. AddRecord then copies the pending set into the record frame, where the records can be
 * searched, judged against the tolerances and sorted. BuildNames has to run before TakeLiveValues,
 * whose descriptions contain the terminal texts, and StampTime before AddRecord.
 */
#include "testrecord/MeasDataTR.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "foundation/DateTimeText.h"
#include "foundation/NoValue.h"
#include "instrument/meas/MeasStatus.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "testrecord/WindingPair.h"

namespace {

// The turns-ratio application's id, the index of its data-present flag.
constexpr int kAppTR = 5;

// (value - nominal) / nominal in percent; 0 for a nominal ratio that is not positive, no value
// when either has none.
float DeviationPercent(float value, float nominal) {
    if (!IsDefinedFloat(nominal) || !IsDefinedFloat(value) || !std::isfinite(value)) {
        return NO_VALUE_FLOAT;
    }
    // Written as a negation so that it keeps every divisor that is not above zero, NaN included,
    // away from the division.
    if (!(nominal > 0.0f)) {
        return 0.0f;
    }
    // A ratio of 10.05 against a nominal 10 gives 0.5.
    return (value - nominal) / nominal * 100.0f;
}

// A quotient that is no value when either operand has none or the result is not finite.
float Quotient(float a, float b) {
    if (!IsDefinedFloat(a) || !IsDefinedFloat(b) || b == 0.0f) {
        return NO_VALUE_FLOAT;
    }
    // Two finite operands can still overflow: 1e30 / 1e-20 is beyond the float range and becomes
    // no value.
    const float q = a / b;
    return std::isfinite(q) ? q : NO_VALUE_FLOAT;
}

}  // namespace

// Gives fewer decimals the larger the magnitude: d decimals below 10^e, then one less for each
// further power of ten, and none from 10^(e+3) on. With e = 0 and d = 2, 0.5 becomes "0.50", 5
// becomes "5.0" and 50 becomes "50". The sign does not affect the choice.
std::wstring FormatDeviation(float v, int e, int d) {
    if (!IsDefinedFloat(v) || !std::isfinite(v)) {
        return NO_VALUE_TEXT;
    }
    const double a = std::fabs(static_cast<double>(v));
    int decimals = 0;
    for (int k = 0; k <= 3; ++k) {
        // The bound itself belongs to the next step: with e = 0 and d = 2, exactly 1 prints as
        // "1.0". The step is chosen before rounding, so 0.999 prints as "1.00".
        if (a < std::pow(10.0, e + k)) {
            decimals = (k == 0 || d - k >= 1) ? d - k : 0;
            break;
        }
    }
    // Reached only with a negative d. The format would take a negative precision as left out and
    // print six decimals.
    if (decimals < 0) {
        decimals = 0;
    }
    wchar_t text[64];
    std::swprintf(text, std::size(text), L"%.*f", decimals, static_cast<double>(v));
    return text;
}

CMeasDataTR::CMeasDataTR(const CStoreContext& context, CMeasStatus* pStatus)
    : m_context(context), m_pStatus(pStatus), m_frame(kAppTR, pStatus) {
    Reset();
}

// Without a measurement status the tap is -1, and this value goes on into the name lookups, the
// rated voltages and the stored record.
int CMeasDataTR::GetCurrentTap(int winding) const {
    return m_pStatus != nullptr ? m_pStatus->GetTap(winding) : -1;
}

// Clears the records and the pending phase count. The pending readings and texts stay until they
// are next overwritten.
void CMeasDataTR::Reset() {
    m_frame.Reset();
    m_nPendingPhaseCount = -1;
}

// Several records can share all four keys, because AddRecord appends when overwriting is off;
// fromEnd then picks the last of them instead of the first.
int CMeasDataTR::FindRecord(int pair, int tap1, int tap2, int phase, bool fromEnd) const {
    auto match = [&](const CTRRecord& r) {
        return r.WindingPair == pair && r.Tap1 == tap1 && r.Tap2 == tap2 && r.PhaseIndex == phase;
    };
    return fromEnd ? m_frame.FindLast(match) : m_frame.FindFirst(match);
}

void CMeasDataTR::StampTime() {
    m_time = CurrentTimeValue();
}

void CMeasDataTR::TakeLiveValues(const TrLiveBlock& block) {
    // Only a run with arbitrary phase is folded, and only when the setup does not ask for the 360
    // degree display. 350 then becomes -10, while 180 stays 180.
    const bool fold = m_bArbitraryPhaseRun != 0 && m_context.setup.GetPhaseDisplacement360() == 0;
    for (int i = 0; i < TR_PHASES; ++i) {
        const auto p = static_cast<size_t>(i);
        m_afRatioRaw[p] = block.RatioRaw[p];
        m_afRatioTurns[p] = block.RatioTurns[p];
        m_afRatioVolts[p] = block.RatioVolts[p];
        m_afCurrent[p] = block.Current[p];
        float phase = block.Phase[p];
        if (fold && IsDefinedFloat(phase) && phase > 180.0f) {
            phase -= 360.0f;
        }
        m_afPhaseAngle[p] = phase;
    }
    m_fVoltage = block.Voltage;
    m_fFrequency = block.Frequency;
    m_nConnection1 = block.Connection1;
    m_nConnection2 = block.Connection2;
    m_fConnectionFactor = block.ConnectionFactor;
    m_nWindingPair = block.WindingPair;

    // The taps come from the measurement status at this moment and not from the block, so the call
    // has to come before the tap changer moves on.
    const CWindingPair windings = GetPairWindings(m_nWindingPair);
    m_nTap1 = GetCurrentTap(windings.First);
    m_nTap2 = GetCurrentTap(windings.Second);
    const CDutData& dut = m_context.dut;
    m_strTapName1 = dut.GetTapName(windings.First, m_nTap1);
    m_strTapName2 = dut.GetTapName(windings.Second, m_nTap2);
    m_strWindingName1 = dut.GetWindingName(windings.First);
    m_strWindingName2 = dut.GetWindingName(windings.Second);

    // Builds the part common to all phases. With windings "H" and "X", and a tap changer at tap
    // "5" on the first only, it is "H:5/X/"; the terminal text of each phase follows.
    std::wstring prefix = m_strWindingName1;
    if (dut.HasTapChanger(windings.First)) {
        prefix += L":" + m_strTapName1;
    }
    prefix += L"/" + m_strWindingName2;
    if (dut.HasTapChanger(windings.Second)) {
        prefix += L":" + m_strTapName2;
    }
    prefix += L"/";
    for (int i = 0; i < TR_PHASES; ++i) {
        m_strDescriptions[static_cast<size_t>(i)] =
            prefix + m_strConnectionText[static_cast<size_t>(i)];
    }
    // Must come last, since it uses the ratios, the winding pair and the connection factor set
    // above.
    ComputeDeviations();
}

void CMeasDataTR::ComputeDeviations() {
    const CWindingPair windings = GetPairWindings(m_nWindingPair);
    const CDutData& dut = m_context.dut;
    const float u1 = GetRatedWindingVoltage(dut, windings.First, GetCurrentTap(windings.First));
    const float u2 = GetRatedWindingVoltage(dut, windings.Second, GetCurrentTap(windings.Second));
    // Rated voltages of 110 and 20 give a nominal voltage ratio of 5.5, and a connection factor of
    // 1.1 a nominal turns ratio of 5. A missing voltage or a zero divisor yields no value, which
    // passes through to the deviations.
    const float nominalVolts = Quotient(u1, u2);
    const float nominalTurns = Quotient(nominalVolts, m_fConnectionFactor);
    for (int i = 0; i < TR_PHASES; ++i) {
        const auto p = static_cast<size_t>(i);
        m_afVoltsRatioDeviation[p] = DeviationPercent(m_afRatioVolts[p], nominalVolts);
        m_afTurnsRatioDeviation[p] = DeviationPercent(m_afRatioTurns[p], nominalTurns);
    }
}

bool CMeasDataTR::IsRatioOutOfTolerance(const CTRRecord& record) const {
    const float d = record.TurnsRatioDeviation;
    if (!record.IsUsed() || !IsDefinedFloat(d)) {
        return false;
    }
    // The setting is a fraction and the deviation a percentage: 0.005 becomes 0.5. A deviation of
    // exactly the threshold is still within tolerance.
    const float t = m_context.setup.GetDevThreshold() * 100.0f;
    return d >= 0.0f ? d > t : d < -t;
}

bool CMeasDataTR::IsPhaseOutOfTolerance(const CTRRecord& record) {
    // Records of an arbitrary-phase run and records without an angle are not judged and count as
    // within tolerance.
    if (!record.IsUsed() || record.ArbitraryPhase != 0 || !IsDefinedFloat(record.PhaseAngle)) {
        return false;
    }
    return record.PhaseAngle >= 3.0f || record.PhaseAngle < -3.0f;
}

std::wstring CMeasDataTR::GetWindingText(int i) const {
    return i >= 0 && i < TR_PHASES ? m_strConnectionText[static_cast<size_t>(i)] : std::wstring();
}

std::wstring CMeasDataTR::GetPhaseText(int i) const {
    return i >= 0 && i < TR_PHASES ? m_strConnectionSummary[static_cast<size_t>(i)]
                                   : std::wstring();
}

// Each phase has eight terminal codes, in four pairs. With the names a to h the full text is
// "ab-cd:ef-gh", and the summary takes the first of each pair: "a-c:e-g".
void CMeasDataTR::BuildNames(int pair, const TrTerminalCodes& codes) {
    const CDutData& dut = m_context.dut;
    for (int i = 0; i < TR_PHASES; ++i) {
        const auto& t = codes[static_cast<size_t>(i)];
        auto n = [&](int k) { return BuildTerminalName(dut, pair, t[static_cast<size_t>(k)]); };
        m_strConnectionText[static_cast<size_t>(i)] =
            n(0) + n(1) + L"-" + n(2) + n(3) + L":" + n(4) + n(5) + L"-" + n(6) + n(7);
        m_strConnectionSummary[static_cast<size_t>(i)] =
            n(0) + L"-" + n(2) + L":" + n(4) + L"-" + n(6);
    }
}

// Copies only what is listed here; taps, winding names, winding pair and phase index keep what out
// already held. For a phase out of range out is left untouched.
void CMeasDataTR::GetPendingRecord(CTRRecord& out, int phase, int lastPhase) const {
    if (phase < 0 || phase >= TR_PHASES) {
        return;
    }
    const auto p = static_cast<size_t>(phase);
    out.ConnectionText = m_strConnectionText[p];
    out.ConnectionSummary = m_strConnectionSummary[p];
    out.Description = m_strDescriptions[p];
    out.RatioRaw = m_afRatioRaw[p];
    out.RatioVolts = m_afRatioVolts[p];
    out.RatioTurns = m_afRatioTurns[p];
    out.Current = m_afCurrent[p];
    out.PhaseAngle = m_afPhaseAngle[p];
    out.VoltsRatioDeviation = m_afVoltsRatioDeviation[p];
    out.TurnsRatioDeviation = m_afTurnsRatioDeviation[p];
    out.Voltage = m_fVoltage;
    out.Frequency = m_fFrequency;
    out.ArbitraryPhase = m_bArbitraryPhaseRun;
    // Phases after lastPhase get the time 0. The others take the clock at the call and not the
    // stamped time that AddRecord stores.
    out.Time = phase <= lastPhase ? CurrentTimeValue() : 0;
}

// Does not check phase, which must lie in 0..TR_PHASES-1; AddRecord passes only such values. All
// phases of one run get the same stamped time.
void CMeasDataTR::FillRecord(CTRRecord& r, int phase) const {
    const auto p = static_cast<size_t>(phase);
    r.Time = m_time;
    r.Tap1 = m_nTap1;
    r.Connection1 = m_nConnection1;
    r.Tap2 = m_nTap2;
    r.Connection2 = m_nConnection2;
    r.WindingName1 = m_strWindingName1;
    r.TapName1 = m_strTapName1;
    r.WindingName2 = m_strWindingName2;
    r.TapName2 = m_strTapName2;
    r.Description = m_strDescriptions[p];
    r.Voltage = m_fVoltage;
    r.Frequency = m_fFrequency;
    r.RatioRaw = m_afRatioRaw[p];
    r.RatioVolts = m_afRatioVolts[p];
    r.RatioTurns = m_afRatioTurns[p];
    r.Current = m_afCurrent[p];
    r.PhaseAngle = m_afPhaseAngle[p];
    r.TurnsRatioDeviation = m_afTurnsRatioDeviation[p];
    r.VoltsRatioDeviation = m_afVoltsRatioDeviation[p];
    r.ConnectionText = m_strConnectionText[p];
    r.ConnectionSummary = m_strConnectionSummary[p];
    r.PhaseIndex = phase;
    r.WindingPair = m_nWindingPair;
    r.SinglePhase = m_bSinglePhase;
    r.ArbitraryPhase = m_bArbitraryPhaseRun;
}

bool CMeasDataTR::AddRecord(int& slot0, int& slot1, int& slot2) {
    const int phases = m_bSinglePhase != 0 ? 1 : TR_PHASES;
    const bool overwrite = m_context.setup.GetOverwriteTR() != 0;
    std::array<int, TR_PHASES> slots{};
    int next = GetCount();
    for (int phase = 0; phase < phases; ++phase) {
        // With ten records stored and only phase 0 found, in slot 4, the three phases get slots 4,
        // 10 and 11.
        int slot = overwrite ? FindRecord(m_nWindingPair, m_nTap1, m_nTap2, phase, false) : -1;
        if (slot < 0) {
            slot = next++;
        }
        // All slots are settled before the first record is written, so a full store is left
        // unchanged and the caller's slot numbers too.
        if (slot >= TR_RECORD_COUNT) {
            return false;
        }
        slots[static_cast<size_t>(phase)] = slot;
    }
    for (int phase = 0; phase < phases; ++phase) {
        FillRecord(GetRecord(slots[static_cast<size_t>(phase)]), phase);
    }
    slot0 = slots[0];
    // A single-phase run leaves slot1 and slot2 as the caller set them.
    if (phases == TR_PHASES) {
        slot1 = slots[1];
        slot2 = slots[2];
    }
    m_frame.SetDataPresent(true);
    return true;
}

// Mode 0 sorts by time, mode 1 by description, both ascending. Slot numbers obtained from
// AddRecord or FindRecord before the call may point to other records afterwards.
void CMeasDataTR::SortRecords(int mode) {
    if (mode != 0 && mode != 1) {
        return;
    }
    const int n = GetCount();
    for (int pass = 0; pass + 1 < n; ++pass) {
        for (int i = 0; i + 1 < n - pass; ++i) {
            const CTRRecord& a = GetRecord(i);
            const CTRRecord& b = GetRecord(i + 1);
            // The strict comparison leaves equal neighbours in place, so the phases of one run,
            // which share their time, keep their order.
            const bool swap = mode == 0 ? a.Time > b.Time : a.Description > b.Description;
            if (swap) {
                SwapRecords(i, i + 1);
            }
        }
    }
}
