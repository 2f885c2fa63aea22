/*
 * Turns live phase voltages and currents into impedances and percentage short-circuit voltages,
 * and keeps finished results in the slots of a frame. The work passes through one pending record,
 * which the methods fill in turn and AddRecord copies into a slot. The winding pair and the
 * single-phase flag must be set first, since ratings, formulas and record keys depend on them.
 * BuildNames has to run before Evaluate, which appends the terminal texts to its descriptions, and
 * StampTime before AddRecord, which takes over the stamped time. A quantity that cannot be formed
 * is held as NO_VALUE_FLOAT.
 */
#include "testrecord/MeasDataSCI.h"

#include <cmath>

#include "foundation/DateTimeText.h"
#include "foundation/NoValue.h"
#include "instrument/meas/MeasStatus.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "testrecord/WindingPair.h"

namespace {

// The short-circuit impedance application's id, the index of its data-present flag.
constexpr int kAppSCI = 8;

bool HasValue(float v) {
    return IsDefinedFloat(v) && std::isfinite(v);
}

// The value, or no value when it is not a finite number.
float Checked(float v) {
    return HasValue(v) ? v : NO_VALUE_FLOAT;
}

// Makes no range check: a negative index would turn into a huge one, so callers test or bound it
// first.
size_t MeasDataSCIAt(int i) {
    return static_cast<size_t>(i);
}

}  // namespace

CMeasDataSCI::CMeasDataSCI(const CStoreContext& context, CMeasStatus* pStatus)
    : m_context(context), m_pStatus(pStatus), m_frame(kAppSCI, pStatus) {
    Reset();
}

// The pending record, winding pair, single-phase flag and sequence tap survive a reset; only the
// records and the current phase go.
void CMeasDataSCI::Reset() {
    m_frame.Reset();
    m_nCurrentPhase = -1;
}

// Without a measurement status the tap is -1, and that value also goes into the record keys.
int CMeasDataSCI::GetCurrentTap(int winding) const {
    return m_pStatus != nullptr ? m_pStatus->GetTap(winding) : -1;
}

// Several records can share these keys when overwriting is off, so the search settles on the last
// of them.
int CMeasDataSCI::FindRecord(int pair, int tap1, int tap2) const {
    return m_frame.FindLast([&](const CSCIRecord& r) {
        return r.WindingPair == pair && r.Tap1 == tap1 && r.Tap2 == tap2;
    });
}

void CMeasDataSCI::StampTime() {
    m_pending.Time = CurrentTimeValue();
}

// A bubble sort over neighbouring slots. The strict comparison leaves records with equal keys in
// their order. Mode 1 compares text character by character, so a description with tap 10 comes
// before one with tap 2.
void CMeasDataSCI::SortRecords(int mode) {
    if (mode != 0 && mode != 1) {
        return;
    }
    const int n = GetCount();
    for (int pass = 0; pass + 1 < n; ++pass) {
        for (int i = 0; i + 1 < n; ++i) {
            const CSCIRecord& a = GetRecord(i);
            const CSCIRecord& b = GetRecord(i + 1);
            if (mode == 0 ? a.Time > b.Time : a.PhaseDescription[0] > b.PhaseDescription[0]) {
                SwapRecords(i, i + 1);
            }
        }
    }
}

std::wstring CMeasDataSCI::BuildName(int pair, uint8_t code) const {
    return BuildTerminalName(m_context.dut, pair, code);
}

// The pair given here should be the one set by SetWindingPair, because Evaluate combines these
// texts with that pair's winding names.
void CMeasDataSCI::BuildNames(int pair, const SciTerminalCodes& codes) {
    const CWindingPair windings = GetPairWindings(pair);
    const std::wstring shortText =
        windings.Second >= 0 ? m_context.dut.GetWindingName(windings.Second) : std::wstring();
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        auto n = [&](size_t k) { return BuildName(pair, codes[p][k]); };
        // With the four names A, B, C and D, the connection reads AB-CD and the terminal pair A-C.
        m_pending.ConnectionText[p] = n(0) + n(1) + L"-" + n(2) + n(3);
        m_pending.TerminalPairText[p] = n(0) + L"-" + n(2);
        m_pending.ShortText[p] = shortText;
    }
}

std::wstring CMeasDataSCI::GetName(int i) const {
    return i >= 0 && i < SCI_PHASES ? m_pending.ShortText[MeasDataSCIAt(i)] : std::wstring();
}

// Time, Frequency and PhaseDescription stay as they are; StampTime sets the first and Evaluate the
// other two.
void CMeasDataSCI::ClearPending() {
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        m_pending.ConnectionText[p].clear();
        m_pending.TerminalPairText[p].clear();
        m_pending.ShortText[p].clear();
        m_pending.Voltage[p] = NO_VALUE_FLOAT;
        m_pending.Current[p] = NO_VALUE_FLOAT;
        m_pending.Impedance[p] = NO_VALUE_FLOAT;
        m_pending.Epsilon[p] = NO_VALUE_FLOAT;
    }
    m_pending.Tap1 = -1;
    m_pending.Tap2 = -1;
    m_pending.Rated1 = {};
    m_pending.Rated2 = {};
    m_pending.Reserved = {};
    m_pending.ThreePhaseImpedance = 0.0f;
    m_pending.ThreePhaseEpsilon = 0.0f;
    m_pending.ThreePhaseVoltage = 0.0f;
    m_pending.WindingName1.clear();
    m_pending.TapName1.clear();
    m_pending.WindingName2.clear();
    m_pending.TapName2.clear();
    m_pending.Description.clear();
}

void CMeasDataSCI::ComputeRatedValues() {
    const CDutData& dut = m_context.dut;
    const CWindingPair windings = GetPairWindings(m_nWindingPair);
    auto rate = [&](int w) {
        SciRating r;
        r.Voltage = GetRatedWindingVoltage(dut, w, GetCurrentTap(w));
        r.Power =
            w >= 0 && w < DUT_WINDING_COUNT ? dut.m_fRatedPower[MeasDataSCIAt(w)] : NO_VALUE_FLOAT;
        // Both ratings are tested before the division, and a rated voltage of zero gives a current
        // of zero instead of an infinite one.
        if (!HasValue(r.Voltage) || !HasValue(r.Power)) {
            r.Current = NO_VALUE_FLOAT;
        } else if (r.Voltage == 0.0f) {
            r.Current = 0.0f;
        } else {
            // The factor is the square root of 3, for line-to-line voltage: 1,000,000 VA at 10,000
            // V gives about 57.7 A three-phase and 100 A single-phase.
            const float divisor = dut.IsThreePhaseDut() ? r.Voltage * 1.7320508f : r.Voltage;
            r.Current = Checked(r.Power / divisor);
        }
        return r;
    };
    m_pending.Rated1 = rate(windings.First);
    m_pending.Rated2 = rate(windings.Second);
}

// Needs the ratings and phase impedances already in the pending record, so Evaluate calls it last.
// The percentages refer to the first winding of the pair.
void CMeasDataSCI::ComputeShortCircuitVoltages() {
    const float u1 = m_pending.Rated1.Voltage;
    const float s1 = m_pending.Rated1.Power;
    const bool valid = HasValue(u1) && HasValue(s1) && u1 != 0.0f && s1 != 0.0f &&
                       m_context.dut.GetVoltagesAvailable();
    // A three-phase reading between two terminals spans two phase impedances, so 100 percent is
    // halved to 50. With 8 ohms, 1,000,000 VA and 10,000 V, epsilon is 8 * 1,000,000 * 50 /
    // 100,000,000 = 4 percent.
    const float k = m_bSinglePhase != 0 ? 100.0f : 50.0f;
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        const float z = m_pending.Impedance[p];
        m_pending.Epsilon[p] =
            valid && HasValue(z) ? Checked(z * s1 * k / (u1 * u1)) : NO_VALUE_FLOAT;
    }
    // A three-phase value needs every phase it is formed from.
    const int phases = PhaseCount();
    float zSum = 0.0f;
    float eSum = 0.0f;
    bool zAll = true;
    bool eAll = true;
    // After the first phase without a value the sum stops growing, and the flag keeps it from
    // being used.
    for (size_t p = 0; p < static_cast<size_t>(phases); ++p) {
        zAll = zAll && HasValue(m_pending.Impedance[p]);
        eAll = eAll && HasValue(m_pending.Epsilon[p]);
        zSum += zAll ? m_pending.Impedance[p] : 0.0f;
        eSum += eAll ? m_pending.Epsilon[p] : 0.0f;
    }
    if (phases == 1) {
        m_pending.ThreePhaseImpedance = zAll ? zSum : NO_VALUE_FLOAT;
        m_pending.ThreePhaseEpsilon = valid && eAll ? eSum : NO_VALUE_FLOAT;
    } else {
        // One sixth is the mean of three readings, halved for the two phases in each: 8 + 8 + 8
        // ohms give 4 ohms. The epsilons were halved already, so theirs is a plain mean.
        m_pending.ThreePhaseImpedance = zAll ? Checked(zSum * 0.16666667f) : NO_VALUE_FLOAT;
        m_pending.ThreePhaseEpsilon = valid && eAll ? Checked(eSum * 0.33333334f) : NO_VALUE_FLOAT;
    }
    // Turns the percentage back into volts of the first winding: 4 percent of 10,000 V is 400 V.
    m_pending.ThreePhaseVoltage = HasValue(m_pending.ThreePhaseEpsilon)
                                      ? Checked(m_pending.ThreePhaseEpsilon * u1 * 0.01f)
                                      : NO_VALUE_FLOAT;
}

void CMeasDataSCI::Evaluate(const SciLiveValues& live) {
    // The ratings come first because the short-circuit voltages at the end are computed from them.
    ComputeRatedValues();
    m_pending.Frequency = live.Frequency;
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        const float u = live.Voltage[p];
        const float i = live.Current[p];
        m_pending.Voltage[p] = u;
        m_pending.Current[p] = i;
        // A current of zero gives no value, not an infinite impedance.
        m_pending.Impedance[p] =
            HasValue(u) && HasValue(i) && i != 0.0f ? Checked(u / i) : NO_VALUE_FLOAT;
    }
    const CDutData& dut = m_context.dut;
    const CWindingPair windings = GetPairWindings(m_nWindingPair);
    m_pending.Tap1 = GetCurrentTap(windings.First);
    m_pending.Tap2 = GetCurrentTap(windings.Second);
    m_pending.WindingName1 = dut.GetWindingName(windings.First);
    m_pending.WindingName2 = dut.GetWindingName(windings.Second);
    m_pending.TapName1 = dut.GetTapName(windings.First, m_pending.Tap1);
    m_pending.TapName2 = dut.GetTapName(windings.Second, m_pending.Tap2);
    // A tap name appears only for a winding with a tap changer: HV at tap 3 and LV without one
    // give HV:3/LV, and each phase adds its terminal pair, as in HV:3/LV/A-C.
    std::wstring description = m_pending.WindingName1;
    if (dut.HasTapChanger(windings.First)) {
        description += L":" + m_pending.TapName1;
    }
    description += L"/" + m_pending.WindingName2;
    if (dut.HasTapChanger(windings.Second)) {
        description += L":" + m_pending.TapName2;
    }
    m_pending.Description = description;
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        m_pending.PhaseDescription[p] = description + L"/" + m_pending.TerminalPairText[p];
    }
    ComputeShortCircuitVoltages();
}

// With overwriting on, a record with the same pair and taps is replaced in its slot; otherwise the
// result goes behind the existing ones. When the store is full it returns false and changes no
// record, but slot then holds the count, so callers must go by the return value.
bool CMeasDataSCI::AddRecord(int& slot) {
    slot = -1;
    if (m_context.setup.GetOverwriteSCI() != 0) {
        slot = FindRecord(m_nWindingPair, m_pending.Tap1, m_pending.Tap2);
    }
    if (slot < 0) {
        slot = GetCount();
    }
    if (!CStoreFrame<CSCIRecord, SCI_RECORD_COUNT>::IsSlot(slot)) {
        return false;
    }
    CSCIRecord& r = GetRecord(slot);
    const int64_t time = m_pending.Time;
    r = m_pending;
    r.SinglePhase = m_bSinglePhase;
    r.WindingPair = m_nWindingPair;
    // Evaluate fills all phases whatever the mode, so the phases beyond PhaseCount are blanked in
    // the stored copy while the pending record keeps them.
    for (int p = 0; p < SCI_PHASES; ++p) {
        if (p < PhaseCount()) {
            r.PhaseTime[MeasDataSCIAt(p)] = time;
            continue;
        }
        // A single-phase result over a three-phase one must not keep the old phases.
        r.PhaseTime[MeasDataSCIAt(p)] = 0;
        r.ConnectionText[MeasDataSCIAt(p)].clear();
        r.TerminalPairText[MeasDataSCIAt(p)].clear();
        r.PhaseDescription[MeasDataSCIAt(p)].clear();
        r.ShortText[MeasDataSCIAt(p)].clear();
        r.Voltage[MeasDataSCIAt(p)] = NO_VALUE_FLOAT;
        r.Current[MeasDataSCIAt(p)] = NO_VALUE_FLOAT;
        r.Impedance[MeasDataSCIAt(p)] = NO_VALUE_FLOAT;
        r.Epsilon[MeasDataSCIAt(p)] = NO_VALUE_FLOAT;
    }
    m_frame.SetDataPresent(true);
    return true;
}

// Writes texts and values only for the phases of the current mode; in single-phase mode the other
// entries keep what out held before.
void CMeasDataSCI::GetPendingRecord(CSCIRecord& out, int phase, int lastPhase) const {
    const int64_t now = CurrentTimeValue();
    out.SinglePhase = m_bSinglePhase;
    out.Frequency = m_pending.Frequency;
    out.Tap1 = m_pending.Tap1;
    out.Tap2 = m_pending.Tap2;
    out.Rated1 = m_pending.Rated1;
    out.Rated2 = m_pending.Rated2;
    out.Reserved = m_pending.Reserved;
    out.ThreePhaseImpedance = m_pending.ThreePhaseImpedance;
    out.ThreePhaseEpsilon = m_pending.ThreePhaseEpsilon;
    out.ThreePhaseVoltage = m_pending.ThreePhaseVoltage;
    out.WindingPair = m_nWindingPair;
    out.Description = m_pending.Description;
    for (int p = 0; p < PhaseCount(); ++p) {
        const size_t i = MeasDataSCIAt(p);
        out.ConnectionText[i] = m_pending.ConnectionText[i];
        out.TerminalPairText[i] = m_pending.TerminalPairText[i];
        out.PhaseDescription[i] = m_pending.PhaseDescription[i];
        out.ShortText[i] = m_pending.ShortText[i];
        out.Voltage[i] = m_pending.Voltage[i];
        out.Current[i] = m_pending.Current[i];
        out.Impedance[i] = m_pending.Impedance[i];
        out.Epsilon[i] = m_pending.Epsilon[i];
    }
    // With lastPhase 1, phases 0 and 1 get the current time and phase 2 gets 0; with -1 all get 0.
    // The clock is read once, so the times agree.
    for (int p = 0; p < SCI_PHASES; ++p) {
        out.PhaseTime[MeasDataSCIAt(p)] = p <= lastPhase ? now : 0;
    }
    out.Time = phase <= lastPhase ? now : 0;
}
