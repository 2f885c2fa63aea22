/*
 * Gathers one tap transition at a time, stores it in a record per winding and tap pair, and
 * formats the records. StartPending sets the winding, taps and phase; the Take methods then hold
 * the static values before and after the transition, and SetTraces derives the times from the
 * current trace. Evaluate copies these members into the record, so it comes last, and StampTime
 * has to run before it for the record to get the right time. Valid flags decide what Evaluate
 * copies and what the Format methods show.
 */
#include "testrecord/MeasDataTC.h"

#include <cmath>

#include "foundation/ConnectionCodes.h"
#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "testrecord/TempCorrection.h"

namespace {

constexpr uint32_t kTimeFormat = StrippedDigits(4);
// Index of the current in TcTraces; traces 0 and 1 hold the voltages, and Evaluate picks one by
// winding.
constexpr int kCurrentTrace = 2;

bool IsPhase(int p) {
    return p >= 0 && p < TC_PHASES;
}

// Rejects NaN and infinity as well as the values that IsDefinedFloat refuses.
bool MeasDataTCHasValue(float v) {
    return std::isfinite(v) && IsDefinedFloat(v);
}

std::wstring LiveText(const std::array<float, 3>& values, int i, uint32_t format, uint16_t unit) {
    if (i < 0 || i >= 3 || !IsDefinedFloat(values[i])) {
        return NO_VALUE_TEXT;
    }
    return ValueUnitFloatText(values[i], format, prefixmode::kAuto, unit);
}

}  // namespace

CMeasDataTC::CMeasDataTC(const CStoreContext& context, CMeasStatus* pStatus)
    : m_ctx(context), m_frame(TC_APP_ID, pStatus) {
    Reset();
}

// m_abCurveSaved runs parallel to the record slots and gets its size here. The constructor
// therefore goes through Reset, and the indexed writes elsewhere rely on it.
void CMeasDataTC::Reset() {
    m_bResume = 0;
    m_frame.Reset();
    m_nFromTap = 0;
    m_nToTap = 1;
    m_strCurveStem.clear();
    m_abCurveSaved.assign(TC_CAPACITY, 0);
}

// An index that is no slot is ignored here, whereas ClearPoints and ClearPoint reach the flag
// through at, which throws beyond the capacity.
void CMeasDataTC::ClearRecord(int i) {
    if (m_frame.IsSlot(i)) {
        m_frame.ClearRecord(i);
        m_abCurveSaved[static_cast<size_t>(i)] = 0;
    }
}

void CMeasDataTC::ClearPoints(int i) {
    for (TcCurve& curve : m_frame.GetRecord(i).curve) {
        curve.Clear();
    }
    m_abCurveSaved.at(static_cast<size_t>(i)) = 0;
}

void CMeasDataTC::ClearPoint(int i, int j) {
    for (TcCurve& curve : m_frame.GetRecord(i).curve) {
        curve.at(j) = CTCPoint{};
    }
    m_abCurveSaved.at(static_cast<size_t>(i)) = 0;
}

void CMeasDataTC::SetTransition(int from, int to) {
    m_nFromTap = from;
    m_nToTap = to;
}

bool CMeasDataTC::GetPhaseFlag(unsigned i) const {
    return i < TC_PHASES && m_abCaptured[i] != 0;
}

std::wstring CMeasDataTC::GetTerminalText(int w, int j) const {
    return (w >= 0 && w < 3) ? m_ctx.dut.GetTerminalLabel(w, j) : std::wstring();
}

// Builds a terminal pair for each phase. In the first group the phases share terminal 3, giving
// 0-3, 1-3 and 2-3; D, Y and Z go round in a ring, 0-1, 1-2 and 2-0. An invalid winding or another
// connection leaves the former texts in place.
void CMeasDataTC::GetPhaseTexts(int w, int connection) {
    if (w < 0 || w >= 3) {
        return;
    }
    auto join = [&](int a, int b) { return GetTerminalText(w, a) + L"-" + GetTerminalText(w, b); };
    switch (connection) {
        case CONNECTION_YN:
        case CONNECTION_ZN:
        case CONNECTION_SINGLE:
        case CONNECTION_CT_PT:
            m_astrPhaseText = {join(0, 3), join(1, 3), join(2, 3)};
            break;
        case CONNECTION_D:
        case CONNECTION_Y:
        case CONNECTION_Z:
            m_astrPhaseText = {join(0, 1), join(1, 2), join(2, 0)};
            break;
        default:
            break;
    }
}

std::wstring CMeasDataTC::GetPhaseText(int i) const {
    return IsPhase(i) ? m_astrPhaseText[i] : std::wstring();
}

// Clearing the valid flags is what discards the former transition. The old voltages and currents
// stay in their members, but Evaluate copies them just where a flag is set.
void CMeasDataTC::StartPending(int winding, int from, int to, int phase, std::wstring_view d0,
                               std::wstring_view d1, std::wstring_view d2, float testCurrent) {
    m_nWinding = winding;
    m_nFromTap = from;
    m_nToTap = to;
    m_nPendingPhase = phase;
    m_astrDescription = {std::wstring(d0), std::wstring(d1), std::wstring(d2)};
    m_fTestCurrent = testCurrent;
    m_afRBefore.fill(0.0f);
    m_afRAfter.fill(0.0f);
    m_abBeforeValid.fill(0);
    m_abAfterValid.fill(0);
    m_abCaptured.fill(0);
}

// Moves on to another transition of the same winding and keeps the pending phase. The winding and
// the texts from GetPhaseTexts have to be set before: with taps named 5 and 6 and the phase text
// A-B, the description becomes 5->6:A-B.
void CMeasDataTC::PrepareTransition(int from, int to) {
    for (int i = 0; i < TC_PHASES; ++i) {
        m_astrDescription[i] = m_ctx.dut.GetTapName(m_nWinding, from) + L"->" +
                               m_ctx.dut.GetTapName(m_nWinding, to) + L":" + m_astrPhaseText[i];
    }
    m_nFromTap = from;
    m_nToTap = to;
    m_afRBefore.fill(0.0f);
    m_afRAfter.fill(0.0f);
    m_abBeforeValid.fill(0);
    m_abAfterValid.fill(0);
    m_abCaptured.fill(0);
}

void CMeasDataTC::StampTime() {
    m_time = CurrentTimeValue();
}

// The live data brings three resistances but two channels of current and voltage, so the third
// entry of those is filled with zero.
void CMeasDataTC::TakeLiveValues(const TcLiveValues& live) {
    m_afLiveR = live.Resistance;
    m_afLiveI = {live.Current[0], live.Current[1], 0.0f};
    m_afLiveU = {live.Voltage[0], live.Voltage[1], 0.0f};
}

void CMeasDataTC::TakeStaticValues(const TcLiveValues& live, bool before) {
    // The live values are refreshed even if the phase or winding is invalid and no static value is
    // stored.
    TakeLiveValues(live);
    const int p = m_nPendingPhase;
    const int w = m_nWinding;
    if (!IsPhase(p) || w < 0 || w > 2) {
        return;
    }
    // Windings 0 and 1 have channels of their own; winding 2 shares the second channel's
    // voltage and current and has the third resistance.
    const int channel = w == 2 ? 1 : w;
    (before ? m_afRBefore : m_afRAfter)[p] = m_afLiveR[w];
    (before ? m_afUBefore : m_afUAfter)[p] = m_afLiveU[channel];
    (before ? m_afIBefore : m_afIAfter)[p] = m_afLiveI[channel];
    (before ? m_abBeforeValid : m_abAfterValid)[p] = 1;
}

void CMeasDataTC::TakeBeforeValues(const TcLiveValues& live) {
    TakeStaticValues(live, true);
}

void CMeasDataTC::TakeAfterValues(const TcLiveValues& live) {
    TakeStaticValues(live, false);
}

// The times go to the pending phase, so StartPending has to come first. Without a valid phase the
// traces are kept but no times are computed.
void CMeasDataTC::SetTraces(const TcTraces& traces) {
    m_afTrace = traces;
    ComputeTransitionTimes();
}

// Finds a, the first sample more than 2 % off the starting level, and b, the last one more than 2
// % off the final level, then looks where the extremes lie. A dip with a = 100, the minimum at 150
// and b = 220 falls for 51 samples and rises for 71, both ends counted, each divided by
// TC_SAMPLE_RATE. A peak gives the rise first and then the fall.
CTransitionTimes CMeasDataTC::AnalyseTransition(const std::array<float, TC_POINTS>& s) {
    constexpr int last = TC_POINTS - 1;
    auto outside = [](float v, float ref) { return v < 0.98f * ref || v > 1.02f * ref; };
    float minimum = s[0];
    float maximum = s[0];
    int iMin = 0;
    int iMax = 0;
    int a = 0;
    for (int i = 0; i <= last; ++i) {
        if (s[i] < minimum) {
            minimum = s[i];
            iMin = i;
        }
        if (s[i] > maximum) {
            maximum = s[i];
            iMax = i;
        }
        if (a == 0 && i > 0 && outside(s[i], s[0])) {
            a = i;
        }
    }
    // If no sample counts as outside the final level, b stays at last, which the cases below treat
    // as an end not found, just as a = 0 does for the start.
    int b = last;
    for (int i = last; i >= 1; --i) {
        if (outside(s[i], s[last])) {
            b = i;
            break;
        }
    }
    auto seconds = [](int samples) { return static_cast<float>(samples) / TC_SAMPLE_RATE; };
    CTransitionTimes t;
    // A trace with NaN in it has no swing to show.
    t.delta = std::isfinite(maximum - minimum) ? maximum - minimum : NO_VALUE_FLOAT;
    // The dip is tested first, so it wins when both extremes lie between a and b. If no sample
    // counts as outside, a is 0 and b is last, and both times become zero instead of having no
    // value.
    if (a <= iMin && iMin <= b) {
        t.tFall = a > 0 ? seconds(iMin - a + 1) : 0.0f;
        t.tRise = b < last ? seconds(b - iMin + 1) : 0.0f;
    } else if (a <= iMax && iMax <= b) {
        t.tRise = a > 0 ? seconds(iMax - a + 1) : 0.0f;
        t.tFall = b < last ? seconds(b - iMax + 1) : 0.0f;
    } else if (a == 0 || b == last) {
        // Neither extreme lies between a and b and one end was not found, so no edge can be timed.
        t.tFall = t.tRise = NO_VALUE_FLOAT;
    } else if (iMin < iMax) {
        // A one-way step has its extremes outside a to b, and their order gives the direction.
        // Going from 5 up to 10, the minimum comes first, so the b - a + 1 samples are the rise
        // and there is no fall.
        t.tRise = seconds(b - a + 1);
        t.tFall = NO_VALUE_FLOAT;
    } else if (iMin > iMax) {
        t.tFall = seconds(b - a + 1);
        t.tRise = NO_VALUE_FLOAT;
    }
    return t;
}

void CMeasDataTC::ComputeTransitionTimes() {
    if (!IsPhase(m_nPendingPhase)) {
        return;
    }
    const CTransitionTimes t = AnalyseTransition(m_afTrace[kCurrentTrace]);
    m_afFall[m_nPendingPhase] = t.tFall;
    m_afRise[m_nPendingPhase] = t.tRise;
    m_afDelta[m_nPendingPhase] = t.delta;
}

// Reuses the record of the same winding and tap pair or takes the place after the last one, so
// phases measured one by one end up in the same record. With a full store or an invalid phase it
// returns false and writes no record, but pIndex and m_nCurrentRecord have already received the
// index.
bool CMeasDataTC::Evaluate(int* pIndex, bool withCurve) {
    int index = FindRecord(m_nWinding, m_nFromTap, m_nToTap);
    if (index == -1) {
        index = GetCount();
    }
    if (pIndex != nullptr) {
        *pIndex = index;
    }
    m_nCurrentRecord = index;
    const int p = m_nPendingPhase;
    if (index >= TC_CAPACITY || !IsPhase(p)) {
        return false;
    }
    CTCRecord& r = m_frame.GetRecord(index);
    r.time = m_time;
    r.description = m_astrDescription;
    r.fromTap = m_nFromTap;
    r.toTap = m_nToTap;
    r.winding = m_nWinding;
    r.testCurrent = m_fTestCurrent;
    r.phaseTime[p] = m_time;
    r.tFall[p] = m_afFall[p];
    r.tRise[p] = m_afRise[p];
    r.delta[p] = m_afDelta[p];
    // A phase without a flag keeps what an earlier call stored, which lets a later measurement add
    // to the record.
    for (int q = 0; q < TC_PHASES; ++q) {
        if (m_abBeforeValid[q] != 0) {
            r.beforeValid[q] = 1;
            r.rBefore[q] = m_afRBefore[q];
            r.uBefore[q] = m_afUBefore[q];
            r.iBefore[q] = m_afIBefore[q];
            // Filling with no value first keeps readings of an earlier measurement from surviving
            // when there is no callback. The temperature is taken with the before values alone and
            // later corrects both resistances.
            r.sensor[q].fill(NO_VALUE_FLOAT);
            r.manualTemperature[q] = NO_VALUE_FLOAT;
            r.temperature[q] =
                m_meanTemp ? m_meanTemp(&r.sensor[q], &r.manualTemperature[q]) : NO_VALUE_FLOAT;
        }
        if (m_abAfterValid[q] != 0) {
            r.afterValid[q] = 1;
            r.rAfter[q] = m_afRAfter[q];
            r.uAfter[q] = m_afUAfter[q];
            r.iAfter[q] = m_afIAfter[q];
        }
    }
    if (withCurve) {
        // Winding 0 has the first voltage trace and the others use the second, matching the
        // channels in TakeStaticValues.
        const int voltageTrace = m_nWinding == 0 ? 0 : 1;
        r.curve[p].Reserve(TC_POINTS);
        for (int j = 0; j < TC_POINTS; ++j) {
            r.curve[p][j] = {m_afTrace[voltageTrace][j], m_afTrace[kCurrentTrace][j]};
        }
        m_abCaptured[p] = 1;
        // FormatTime and FormatDelta require this flag, so times stored without a curve stay
        // hidden unless an earlier call set it.
        r.curveValid[p] = 1;
        // The record now holds new points, so a curve saved before no longer matches it.
        m_abCurveSaved[static_cast<size_t>(index)] = 0;
    }
    m_frame.SetDataPresent(true);
    return true;
}

int CMeasDataTC::GetCount() const {
    return m_frame.GetCount();
}

// If several records match, the last one is taken; Evaluate reads -1 as a sign to append.
int CMeasDataTC::FindRecord(int winding, int from, int to) const {
    return m_frame.FindLast([&](const CTCRecord& r) {
        return r.winding == winding && r.fromTap == from && r.toTap == to;
    });
}

// The arguments are record, point and phase, while the curve array is indexed by phase first.
const CTCPoint* CMeasDataTC::GetPoint(int i, int j, int k) const {
    return &m_frame.GetRecord(i).curve.at(k).at(j);
}

// A curve is stored whole or not at all, so the count is TC_POINTS or 0; an invalid slot or phase
// also gives 0.
int CMeasDataTC::GetCurvePointCount(int i, unsigned k) const {
    if (!m_frame.IsSlot(i) || k >= TC_PHASES) {
        return 0;
    }
    return m_frame.GetRecord(i).curveValid[k] != 0 ? TC_POINTS : 0;
}

// A transition from tap 3 to 4 counts as up and from 4 to 3 as down. Equal taps count just when
// both flags are set, and with neither flag the result is 0.
int CMeasDataTC::CountTransitions(int winding, bool up, bool down) const {
    int n = 0;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const CTCRecord& r = m_frame.GetRecord(i);
        if (r.winding != winding) {
            continue;
        }
        if ((up && down) || (up && r.fromTap < r.toTap) || (down && r.toTap < r.fromTap)) {
            ++n;
        }
    }
    return n;
}

// Both resistances are corrected from the same r.temperature[p], and the valid flag of the chosen
// side decides whether there is a value. A negative winding in the record falls back to the wire
// constant of winding 0.
float CMeasDataTC::Corrected(const CTCRecord& r, int p, bool before) const {
    if (!IsPhase(p) || (before ? r.beforeValid[p] : r.afterValid[p]) == 0) {
        return NO_VALUE_FLOAT;
    }
    const float k = m_ctx.dut.GetWireTempConstant(r.winding < 0 ? 0 : r.winding);
    return ComputeTempCorrected(m_ctx.setup, before ? r.rBefore[p] : r.rAfter[p], r.temperature[p],
                                k);
}

float CMeasDataTC::GetCorrectedResistanceBefore(const CTCRecord& r, int p) const {
    return Corrected(r, p, true);
}

float CMeasDataTC::GetCorrectedResistanceAfter(const CTCRecord& r, int p) const {
    return Corrected(r, p, false);
}

std::wstring CMeasDataTC::FormatLiveResistance(int i) const {
    return LiveText(m_afLiveR, i, 5, kUnitOhm);
}

std::wstring CMeasDataTC::FormatLiveCurrent(int i) const {
    return LiveText(m_afLiveI, i, 3, kUnitAmpere);
}

std::wstring CMeasDataTC::FormatLiveVoltage(int i) const {
    return LiveText(m_afLiveU, i, 3, kUnitVolt);
}

// The caller has to pair the values with the flags of the same side, before or after, since
// nothing here can detect a mix-up.
std::wstring CMeasDataTC::FormatStatic(const std::array<float, TC_PHASES>& values,
                                       const std::array<uint8_t, TC_PHASES>& valid, bool raw, int p,
                                       uint32_t format, uint16_t unit) const {
    if (!IsPhase(p) || valid[p] == 0 || !MeasDataTCHasValue(values[p])) {
        return NO_VALUE_TEXT;
    }
    return raw ? FormatSignificant(values[p], format)
               : ValueUnitFloatText(values[p], format, prefixmode::kNone, unit);
}

std::wstring CMeasDataTC::FormatVoltageBefore(const CTCRecord& r, bool raw, int p) const {
    return FormatStatic(r.uBefore, r.beforeValid, raw, p, 3, kUnitVolt);
}

std::wstring CMeasDataTC::FormatVoltageAfter(const CTCRecord& r, bool raw, int p) const {
    return FormatStatic(r.uAfter, r.afterValid, raw, p, 3, kUnitVolt);
}

std::wstring CMeasDataTC::FormatCurrentBefore(const CTCRecord& r, bool raw, int p) const {
    return FormatStatic(r.iBefore, r.beforeValid, raw, p, 3, kUnitAmpere);
}

std::wstring CMeasDataTC::FormatCurrentAfter(const CTCRecord& r, bool raw, int p) const {
    return FormatStatic(r.iAfter, r.afterValid, raw, p, 3, kUnitAmpere);
}

std::wstring CMeasDataTC::FormatResistanceBefore(const CTCRecord& r, bool raw, int p) const {
    return FormatStatic(r.rBefore, r.beforeValid, raw, p, 5, kUnitOhm);
}

std::wstring CMeasDataTC::FormatResistanceAfter(const CTCRecord& r, bool raw, int p) const {
    return FormatStatic(r.rAfter, r.afterValid, raw, p, 5, kUnitOhm);
}

// Raw text is in milliseconds too, because the scaling happens before the unit is added or left
// out: 0.0125 s is scaled to 12.5 in both cases.
std::wstring CMeasDataTC::FormatTime(const CTCRecord& r, bool raw, int p, bool fall) const {
    if (!IsPhase(p) || r.curveValid[p] == 0) {
        return NO_VALUE_TEXT;
    }
    const float t = fall ? r.tFall[p] : r.tRise[p];
    if (!MeasDataTCHasValue(t)) {
        return NO_VALUE_TEXT;
    }
    std::wstring text = FormatValueUnitFloatNoUnit(t, kTimeFormat, prefixmode::kMilli);
    if (!raw) {
        text += g_strPrefixMilli + LoadLangString(kUnitSecondShort);
    }
    return text;
}

std::wstring CMeasDataTC::FormatFallTime(const CTCRecord& r, bool raw, int p) const {
    return FormatTime(r, raw, p, true);
}

std::wstring CMeasDataTC::FormatRiseTime(const CTCRecord& r, bool raw, int p) const {
    return FormatTime(r, raw, p, false);
}

std::wstring CMeasDataTC::FormatDelta(const CTCRecord& r, bool raw, int p) const {
    if (!IsPhase(p) || r.curveValid[p] == 0 || !MeasDataTCHasValue(r.delta[p])) {
        return NO_VALUE_TEXT;
    }
    return raw ? FormatSignificant(r.delta[p], 3)
               : ValueUnitFloatText(r.delta[p], 3, prefixmode::kAuto, kUnitAmpere);
}

// A stored temperature of exactly 0 counts as not taken, as does an undefined one. Corrected reads
// r.temperature directly and does not pass through this check.
float CMeasDataTC::GetTemperature(const CTCRecord& r, int p) {
    if (!IsPhase(p) || r.temperature[p] == 0.0f || !MeasDataTCHasValue(r.temperature[p])) {
        return NO_VALUE_FLOAT;
    }
    return r.temperature[p];
}

std::wstring CMeasDataTC::FormatTemperature(const CTCRecord& r, bool raw, int p) const {
    const float t = GetTemperature(r, p);
    if (!IsDefinedFloat(t)) {
        return NO_VALUE_TEXT;
    }
    return raw ? FormatSignificant(t, FixedDecimals(1))
               : ValueUnitFloatText(t, FixedDecimals(1), prefixmode::kNone, kUnitDegreeCelsius);
}

// Mode 0 gives plain significant digits, 1 the scaled value with its unit, and 2 the scaled value
// alone. Another mode gives an empty string, not NO_VALUE_TEXT.
std::wstring CMeasDataTC::FormatCorrected(const CTCRecord& r, int p, int mode, bool before) const {
    if (mode < 0 || mode > 2) {
        return {};
    }
    const float v = Corrected(r, p, before);
    if (!MeasDataTCHasValue(v)) {
        return NO_VALUE_TEXT;
    }
    switch (mode) {
        case 0:
            return FormatSignificant(v, 5);
        case 1:
            return ValueUnitFloatText(v, 5, prefixmode::kAuto, kUnitOhm);
        default:
            return FormatValueUnitFloatNoUnit(v, 5, prefixmode::kAuto);
    }
}

std::wstring CMeasDataTC::FormatCorrResistanceBefore(const CTCRecord& r, int p, int mode) const {
    return FormatCorrected(r, p, mode, true);
}

std::wstring CMeasDataTC::FormatCorrResistanceAfter(const CTCRecord& r, int p, int mode) const {
    return FormatCorrected(r, p, mode, false);
}

// Asks for the mean at the time of the call instead of reading a record. The null pointers mean
// that neither the sensor readings nor the manual temperature is wanted, so the callback has to
// accept them.
std::wstring CMeasDataTC::FormatCorrectionTemperature() const {
    const float t = m_meanTemp ? m_meanTemp(nullptr, nullptr) : NO_VALUE_FLOAT;
    if (!MeasDataTCHasValue(t)) {
        return NO_VALUE_TEXT;
    }
    return ValueUnitFloatText(t, FixedDecimals(1), prefixmode::kNone, kUnitDegreeCelsius);
}
