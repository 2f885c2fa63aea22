/*
 * Holds the definition of the transformer under test, winding by winding, and derives tap counts,
 * step sizes and display texts from it. The setters that take a winding ignore an index out of
 * range and set the modified flag when the stored value changes; the values themselves are
 * range-checked later, by ReplaceInvalidValues. The getters answer a bad index with a neutral
 * value, so the questions built on them need no index check of their own. The tap methods share
 * one rule: the taps of a winding are its leading positions that have a name.
 */
#include "testrecord/DutData.h"

#include <cmath>
#include <cstdlib>

#include "foundation/ConnectionCodes.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "platform/base/Format.h"
#include "testrecord/ConnectionTypes.h"

// Each code equals its row. ReplaceInvalidValues relies on this when it accepts every code below
// the table's size, while FindWireMaterial searches by the code itself.
constinit const std::array<CWireMaterial, 3> g_aWireMaterials{{
    {0, 3142, 235.0f},
    {1, 3143, 234.0f},
    {2, 3144, 225.0f},
}};

namespace {

// Stored clocks run from -1 to 12. 12 is kept apart from 0 in the record, though GetVectorGroup
// reports it as 0 unless asked for the raw value.
constexpr int kClockNone = -1;
constexpr int kClockAuto = 12;
// Tap types as stored in m_nType. An ordinary tap has type 0 and gets no marker in its label.
constexpr int kTapNominal = 1;
constexpr int kTapNominalFurther = 2;
constexpr int kTapSkipped = 3;

// The marks GetTapLabel puts around a tap name. FindTapByLabel strips the same characters, so a
// mark added here also belongs in its list, and a name that itself contains one cannot be found by
// its label.
constexpr wchar_t kNominalOpen = L'\u00AB';
constexpr wchar_t kNominalClose = L'\u00BB';
constexpr wchar_t kFurtherOpen = L'\u2039';
constexpr wchar_t kFurtherClose = L'\u203A';
constexpr wchar_t kSkipped = L'\u2022';

// The index checks come before every use of At, because a negative int turned into size_t becomes
// a huge index.
bool IsValidWinding(int w) {
    return w >= 0 && w < DUT_WINDING_COUNT;
}

bool IsValidTerminal(int t) {
    return t >= 0 && t < DUT_TERMINAL_COUNT;
}

bool IsValidPosition(int t) {
    return t >= 0 && t < DUT_TAP_COUNT;
}

size_t At(int index) {
    return static_cast<size_t>(index);
}

// Two floats count as equal when their single-precision difference is at most 1e-8.
bool FloatsEqual(float a, float b) {
    // From 0.125 upwards, neighbouring floats lie further apart than 1e-8, so there the test
    // amounts to exact equality and the tolerance matters only near zero. A NaN equals nothing,
    // itself included, so setting one counts as a change each time.
    return std::fabs(static_cast<double>(a - b)) <= 1e-8;
}

// One object that outlives every call, since GetTap returns a reference and must have something to
// refer to when the index is bad.
const CDutTap& EmptyTap() {
    static const CDutTap kEmpty;
    return kEmpty;
}

const CWireMaterial* FindWireMaterial(uint16_t code) {
    for (const CWireMaterial& material : g_aWireMaterials) {
        if (material.Code == code) {
            return &material;
        }
    }
    return nullptr;
}

std::wstring Joiner(bool compact) {
    return compact ? L"-" : L" - ";
}

}  // namespace

CDutData::CDutData() {
    ResetToDefaults(false);
}

// The default is a Dyn11 transformer without a third winding. The modified flag is not touched
// here, which leaves LoadFactoryDefaults free to set it as its caller wants.
void CDutData::ResetToDefaults(bool keepLabels) {
    static const std::array<const wchar_t*, DUT_WINDING_COUNT> kNames{L"HV", L"LV", L"TV"};
    static const std::array<std::array<const wchar_t*, DUT_TERMINAL_COUNT>, DUT_WINDING_COUNT>
        kTerminals{
            {{L"A", L"B", L"C", L"N"}, {L"a", L"b", L"c", L"n"}, {L"Am", L"Bm", L"Cm", L"Nm"}}};

    m_strType.clear();
    m_strSerialNumber.clear();
    m_strOltcSerialNumber.clear();
    m_strOltcDriverNumber.clear();
    m_strNotes.clear();
    m_bVoltagesAvailable = 0;
    m_nConnection = {CONNECTION_D, CONNECTION_YN, CONNECTION_NONE};
    m_nVectorGroup = {kClockNone, 11, kClockNone};
    m_bArbitraryPhase = {};
    m_bTapChanger = {};
    m_fNominalVoltage = {};
    m_fRatedPower = {};
    for (auto& taps : m_aTaps) {
        taps.fill(CDutTap{});
    }
    // With keepLabels the winding names, the terminal labels and the wire materials stay as they
    // were; everything above is reset in both cases.
    if (keepLabels) {
        return;
    }
    for (size_t w = 0; w < kNames.size(); ++w) {
        m_strWindingName[w] = kNames[w];
        for (size_t t = 0; t < kTerminals[w].size(); ++t) {
            m_strTerminal[w][t] = kTerminals[w][t];
        }
    }
    m_wWireMaterial = {};
}

void CDutData::LoadFactoryDefaults(bool keepLabels, bool modified) {
    ResetToDefaults(keepLabels);
    m_bModified = modified ? 1 : 0;
}

// Checks each winding's numeric fields and puts the default in place of a value out of range, so
// that later code can rely on the ranges. Returns one line of text per replaced value, and an
// empty list when all were valid. The modified flag stays as it was.
std::vector<std::wstring> CDutData::ReplaceInvalidValues() {
    const CDutData defaults;
    std::vector<std::wstring> replaced;
    // The fields differ in type (int, uint16_t, float), so the value goes through double to fit
    // one format.
    const auto check = [&replaced](int w, const wchar_t* what, auto& value, auto fallback,
                                   bool valid) {
        if (!valid) {
            // The text is made before the assignment, since it reports the rejected value.
            replaced.push_back(
                plat::Sprintf(L"winding %d %s %g", w, what, static_cast<double>(value)));
            value = fallback;
        }
    };
    // The no-value marker stands where an older file's import found no value.
    const auto within = [](float value, float max) {
        // The isfinite test turns away NaN and infinities. Both limits are themselves valid
        // values.
        return value == NO_VALUE_FLOAT || (std::isfinite(value) && value >= 0.0f && value <= max);
    };
    for (size_t w = 0; w < DUT_WINDING_COUNT; ++w) {
        const int n = static_cast<int>(w);
        check(n, L"connection", m_nConnection[w], defaults.m_nConnection[w],
              m_nConnection[w] >= 0 && m_nConnection[w] < CONNECTION_TYPE_COUNT);
        check(n, L"vector group", m_nVectorGroup[w], defaults.m_nVectorGroup[w],
              m_nVectorGroup[w] >= kClockNone && m_nVectorGroup[w] <= kClockAuto);
        check(n, L"wire material", m_wWireMaterial[w], defaults.m_wWireMaterial[w],
              m_wWireMaterial[w] < g_aWireMaterials.size());
        check(n, L"nominal voltage", m_fNominalVoltage[w], defaults.m_fNominalVoltage[w],
              within(m_fNominalVoltage[w], DUT_VOLTAGE_MAX));
        check(n, L"rated power", m_fRatedPower[w], defaults.m_fRatedPower[w],
              within(m_fRatedPower[w], DUT_POWER_MAX));
        // All positions are checked, not just the named ones: a name given later would bring an
        // unnamed position's type and voltage into use.
        for (CDutTap& tap : m_aTaps[w]) {
            check(n, L"tap type", tap.m_nType, CDutTap{}.m_nType,
                  tap.m_nType >= 0 && tap.m_nType <= DUT_TAP_TYPE_MAX);
            check(n, L"tap voltage", tap.m_fVoltage, CDutTap{}.m_fVoltage,
                  within(tap.m_fVoltage, DUT_VOLTAGE_MAX));
        }
    }
    return replaced;
}

// Assigns and marks only on a real difference, so that writing back an unchanged value, as a
// dialog closed without edits may do, leaves the record unmodified.
template <class T>
void CDutData::StoreMarking(T& field, const T& value) {
    if (field != value) {
        field = value;
        m_bModified = 1;
    }
}

// The code is stored as given, even one the connection table does not know; FindConnectionName
// then gives an empty name for it.
void CDutData::SetConnection(int winding, int code) {
    if (IsValidWinding(winding)) {
        StoreMarking(m_nConnection[At(winding)], code);
    }
}

void CDutData::SetVectorGroup(int winding, int clock) {
    if (IsValidWinding(winding)) {
        StoreMarking(m_nVectorGroup[At(winding)], clock);
    }
}

void CDutData::SetArbitraryPhase(int winding, bool arbitrary) {
    if (IsValidWinding(winding)) {
        StoreMarking(m_bArbitraryPhase[At(winding)], static_cast<uint8_t>(arbitrary ? 1 : 0));
    }
}

void CDutData::SetWireMaterial(int winding, uint16_t code) {
    if (IsValidWinding(winding)) {
        StoreMarking(m_wWireMaterial[At(winding)], code);
    }
}

void CDutData::SetTapChanger(int winding, bool tapChanger) {
    if (IsValidWinding(winding)) {
        StoreMarking(m_bTapChanger[At(winding)], static_cast<uint8_t>(tapChanger ? 1 : 0));
    }
}

// Compared through FloatsEqual instead of StoreMarking, so a difference within its tolerance
// neither replaces the value nor marks the record.
void CDutData::SetNominalVoltage(int winding, float voltage) {
    if (IsValidWinding(winding) && !FloatsEqual(m_fNominalVoltage[At(winding)], voltage)) {
        m_fNominalVoltage[At(winding)] = voltage;
        m_bModified = 1;
    }
}

void CDutData::SetRatedPower(int winding, float power) {
    if (IsValidWinding(winding) && !FloatsEqual(m_fRatedPower[At(winding)], power)) {
        m_fRatedPower[At(winding)] = power;
        m_bModified = 1;
    }
}

void CDutData::SetWindingName(int winding, std::wstring_view name) {
    if (IsValidWinding(winding)) {
        StoreMarking(m_strWindingName[At(winding)], std::wstring(name));
    }
}

void CDutData::SetTerminalLabel(int winding, int terminal, std::wstring_view label) {
    if (IsValidWinding(winding) && IsValidTerminal(terminal)) {
        StoreMarking(m_strTerminal[At(winding)][At(terminal)], std::wstring(label));
    }
}

// Name, type and voltage are compared together and the tap is replaced as a whole. Positions can
// be filled in any order, but a tap counts as defined only once all positions before it have
// names.
void CDutData::SetTap(int winding, int position, const CDutTap& tap) {
    if (!IsValidWinding(winding) || !IsValidPosition(position)) {
        return;
    }
    CDutTap& stored = m_aTaps[At(winding)][At(position)];
    if (stored.m_strName == tap.m_strName && stored.m_nType == tap.m_nType &&
        FloatsEqual(stored.m_fVoltage, tap.m_fVoltage)) {
        return;
    }
    stored = tap;
    m_bModified = 1;
}

// Removing the names is enough to make the tap count 0, since counting stops at the first empty
// name. Types and voltages stay in storage and come back into use if a position is named again
// without being set anew.
void CDutData::ClearTaps(int winding) {
    if (!IsValidWinding(winding)) {
        return;
    }
    for (CDutTap& tap : m_aTaps[At(winding)]) {
        if (!tap.m_strName.empty()) {
            tap.m_strName.clear();
            m_bModified = 1;
        }
    }
}

// This text and the four that follow, like the voltages-available flag, are stored without
// touching the modified flag.
void CDutData::SetType(std::wstring_view text) {
    m_strType = text;
}

void CDutData::SetSerialNumber(std::wstring_view text) {
    m_strSerialNumber = text;
}

void CDutData::SetOltcSerialNumber(std::wstring_view text) {
    m_strOltcSerialNumber = text;
}

void CDutData::SetOltcDriverNumber(std::wstring_view text) {
    m_strOltcDriverNumber = text;
}

void CDutData::SetNotes(std::wstring_view text) {
    m_strNotes = text;
}

void CDutData::SetVoltagesAvailable(bool available) {
    m_bVoltagesAvailable = available ? 1 : 0;
}

std::wstring CDutData::GetWindingName(int winding) const {
    return IsValidWinding(winding) ? m_strWindingName[At(winding)] : std::wstring();
}

std::wstring CDutData::GetTerminalLabel(int winding, int terminal) const {
    if (!IsValidWinding(winding) || !IsValidTerminal(terminal)) {
        return {};
    }
    return m_strTerminal[At(winding)][At(terminal)];
}

int CDutData::GetConnection(int winding) const {
    return IsValidWinding(winding) ? m_nConnection[At(winding)] : CONNECTION_NONE;
}

float CDutData::GetNominalVoltage(int winding) const {
    return IsValidWinding(winding) ? m_fNominalVoltage[At(winding)] : NO_VALUE_FLOAT;
}

bool CDutData::GetArbitraryPhase(int winding) const {
    return IsValidWinding(winding) && m_bArbitraryPhase[At(winding)] != 0;
}

// The reference points into the record itself, so a later SetTap, ClearTaps or reset changes what
// the caller sees through it.
const CDutTap& CDutData::GetTap(int winding, int position) const {
    if (!IsValidWinding(winding) || !IsValidPosition(position)) {
        return EmptyTap();
    }
    return m_aTaps[At(winding)][At(position)];
}

int CDutData::GetVectorGroup(int winding, bool raw) const {
    if (!IsValidWinding(winding)) {
        return kClockNone;
    }
    const int clock = m_nVectorGroup[At(winding)];
    // 12 and 0 are the same hour on the clock, so callers that calculate get 0; those that must
    // tell the two apart pass raw.
    return clock == kClockAuto && !raw ? 0 : clock;
}

// An arbitrary three-phase connection on winding 0 puts all windings in use, whatever their own
// codes are.
bool CDutData::IsWindingUsed(int winding) const {
    return IsValidWinding(winding) && (m_nConnection[At(winding)] != CONNECTION_NONE ||
                                       m_nConnection[0] == CONNECTION_ARBITRARY);
}

// Not the opposite of IsWindingUsed: with winding 0 arbitrary, a winding whose own code is
// CONNECTION_NONE answers true to both.
bool CDutData::IsWindingUnused(int winding) const {
    return GetConnection(winding) == CONNECTION_NONE;
}

bool CDutData::HasTapChanger(int winding) const {
    return IsValidWinding(winding) && m_bTapChanger[At(winding)] != 0;
}

bool CDutData::IsThreePhaseConnection(int winding) const {
    const int c = GetConnection(winding);
    return c >= CONNECTION_D && c <= CONNECTION_ZN;
}

bool CDutData::IsSinglePhase(int winding) const {
    return GetConnection(winding) == CONNECTION_SINGLE;
}

bool CDutData::IsCtPt(int winding) const {
    return GetConnection(winding) == CONNECTION_CT_PT;
}

bool CDutData::IsThreePhaseArbitrary(int winding) const {
    return GetConnection(winding) == CONNECTION_ARBITRARY;
}

// Single-phase and CT/PT windings count as well, because their one phase is measured against the
// neutral terminal; FormatTerminalPair depends on this.
bool CDutData::HasNeutral(int winding) const {
    const int c = GetConnection(winding);
    return c == CONNECTION_YN || c == CONNECTION_ZN || c == CONNECTION_SINGLE ||
           c == CONNECTION_CT_PT;
}

bool CDutData::HasNoVectorGroup(int winding) const {
    return GetVectorGroup(winding, true) == kClockNone;
}

bool CDutData::IsOddClock(int winding) const {
    // In C++ -1 % 2 is -1, so a winding without a clock would pass as odd but for the second test.
    return GetVectorGroup(winding, true) % 2 != 0 && !HasNoVectorGroup(winding);
}

bool CDutData::IsClock12(int winding) const {
    return GetVectorGroup(winding, true) == kClockAuto;
}

bool CDutData::IsTapApproachable(int winding, int position) const {
    return GetTap(winding, position).m_nType != kTapSkipped;
}

// An inclusive bound for loops over phases: 0 gives one pass, 2 gives three. A winding without a
// connection also gets 2.
int CDutData::GetLastPhaseIndex(int winding) const {
    return IsSinglePhase(winding) || IsCtPt(winding) ? 0 : 2;
}

// Zigzag belongs with delta here, so D and ZN are one family, as are Y and YN. A single-phase,
// CT/PT or unconnected winding is in neither and does not even match itself.
bool CDutData::IsSameConnectionFamily(int windingA, int windingB) const {
    const auto delta = [](int c) {
        return c == CONNECTION_D || c == CONNECTION_Z || c == CONNECTION_ZN;
    };
    const auto star = [](int c) { return c == CONNECTION_Y || c == CONNECTION_YN; };
    const int a = GetConnection(windingA);
    const int b = GetConnection(windingB);
    return (delta(a) && delta(b)) || (star(a) && star(b));
}

// Stricter than the family test: the codes must be identical, so Y against YN is false, while two
// single-phase windings match.
bool CDutData::HaveSameStarConnection(int windingA, int windingB) const {
    const int a = GetConnection(windingA);
    return a == GetConnection(windingB) &&
           (a == CONNECTION_Y || a == CONNECTION_YN || a == CONNECTION_SINGLE);
}

bool CDutData::IsThreePhaseDut() const {
    return IsThreePhaseConnection(0);
}

// A tap changer flag left on a winding that is not in use does not count.
bool CDutData::AnyTapChanger() const {
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (IsWindingUsed(w) && HasTapChanger(w)) {
            return true;
        }
    }
    return false;
}

bool CDutData::NeedsArbitraryPhase() const {
    return m_nConnection[0] == CONNECTION_ARBITRARY ||
           (GetArbitraryPhase(1) && IsWindingShown(1)) ||
           (GetArbitraryPhase(2) && IsWindingShown(2));
}

// The text ids follow the connection codes from 2100; a code out of range falls back to 2100
// itself.
int CDutData::GetConnectionTextId(int winding) const {
    const int c = GetConnection(winding);
    return c >= CONNECTION_D && c <= CONNECTION_ARBITRARY ? 2100 + c : 2100;
}

int CDutData::GetVectorGroupTextId(int winding) const {
    if (!IsWindingUsed(winding)) {
        return 2100;
    }
    const int clock = GetVectorGroup(winding, true);
    if (clock < 0 || clock > kClockAuto) {
        return 2100;
    }
    // Two blocks of 13 texts, one for each clock from 0 to 12: clock 11 gives 2132, or 2145 with
    // an arbitrary phase. The raw clock is needed so that 12 reaches its own text instead of that
    // of 0.
    return (GetArbitraryPhase(winding) ? 2134 : 2121) + clock;
}

int CDutData::GetWireMaterialIndex(int winding) const {
    if (!IsValidWinding(winding)) {
        return NO_INDEX;
    }
    const CWireMaterial* material = FindWireMaterial(m_wWireMaterial[At(winding)]);
    // FindWireMaterial returns a pointer into the table, so the difference to its start is the
    // row.
    return material != nullptr ? static_cast<int>(material - g_aWireMaterials.data()) : NO_INDEX;
}

// An unknown material gives 0, which is why FormatWireTempConstant asks for the row first and
// prints nothing instead of a constant of 0.
float CDutData::GetWireTempConstant(int winding) const {
    const int row = GetWireMaterialIndex(winding);
    return row >= 0 ? g_aWireMaterials[At(row)].TempConstant : 0.0f;
}

namespace {

// The leading positions with a name: the defined taps, whatever the flags say.
int DefinedTapCount(const std::array<CDutTap, DUT_TAP_COUNT>& taps) {
    int n = 0;
    // A gap ends the count: names at positions 0, 1 and 3 give 2. The bound is tested first so
    // that a full row does not read past its end.
    while (n < DUT_TAP_COUNT && !taps[At(n)].m_strName.empty()) {
        ++n;
    }
    return n;
}

}  // namespace

// A winding without a tap changer counts as one fixed tap, but one with a tap changer and no named
// positions gives 0, so callers that use n - 1 as an index must allow for -1.
int CDutData::GetTapCount(int winding) const {
    if (!IsWindingUsed(winding) || !HasTapChanger(winding)) {
        return 1;
    }
    return DefinedTapCount(m_aTaps[At(winding)]);
}

int CDutData::GetApproachableTapCount(int winding) const {
    if (!IsWindingUsed(winding) || !HasTapChanger(winding)) {
        return 1;
    }
    const auto& taps = m_aTaps[At(winding)];
    int count = 0;
    for (int t = 0; t < DefinedTapCount(taps); ++t) {
        count += taps[At(t)].m_nType != kTapSkipped ? 1 : 0;
    }
    return count;
}

// Counts every tap whose type is not 0, skipped ones included. GetTapStepVoltage takes this count
// off the number of taps to get the number of steps.
int CDutData::GetNominalTapCount(int winding) const {
    if (!IsWindingUsed(winding) || !HasTapChanger(winding)) {
        return 1;
    }
    const auto& taps = m_aTaps[At(winding)];
    int count = 0;
    for (int t = 0; t < DefinedTapCount(taps); ++t) {
        count += taps[At(t)].m_nType != 0 ? 1 : 0;
    }
    return count;
}

// Finds the first tap of type 1; the further nominal ones of type 2 are not returned. The tap
// changer flag is not asked, so taps still stored on a winding without one are searched too.
int CDutData::GetNominalTapIndex(int winding) const {
    if (!IsValidWinding(winding)) {
        return NO_INDEX;
    }
    const auto& taps = m_aTaps[At(winding)];
    for (int t = 0; t < DefinedTapCount(taps); ++t) {
        if (taps[At(t)].m_nType == kTapNominal) {
            return t;
        }
    }
    return NO_INDEX;
}

// True as well when there is nothing to skip: a bad winding index or no defined taps.
bool CDutData::AreAllTapsApproachable(int winding) const {
    if (!IsValidWinding(winding)) {
        return true;
    }
    const auto& taps = m_aTaps[At(winding)];
    for (int t = 0; t < DefinedTapCount(taps); ++t) {
        if (taps[At(t)].m_nType == kTapSkipped) {
            return false;
        }
    }
    return true;
}

// Tells whether the numbers in the first and last names span as many steps as there are positions.
// Names 1 to 19 over 19 taps differ by 18, which fits; 1 to 17 over the same 19 differ by 16 and
// do not, as when several positions share a number. Counting down works too, as the distance is
// absolute.
bool CDutData::HasContinuousTapNaming(int winding) const {
    if (GetNominalTapCount(winding) == 1) {
        return true;
    }
    const int n = GetTapCount(winding);
    const int64_t first = TextToInt(GetTap(winding, 0).m_strName);
    const int64_t last = TextToInt(GetTap(winding, n - 1).m_strName);
    return std::llabs(first - last) == n - 1;
}

// With duplicate names the lowest position wins. An empty name finds nothing, since every defined
// tap has one.
int CDutData::FindTapByName(int winding, std::wstring_view name) const {
    if (!IsValidWinding(winding)) {
        return NO_INDEX;
    }
    const auto& taps = m_aTaps[At(winding)];
    for (int t = 0; t < DefinedTapCount(taps); ++t) {
        if (taps[At(t)].m_strName == name) {
            return t;
        }
    }
    return NO_INDEX;
}

int CDutData::FindTapByLabel(int winding, std::wstring_view label) const {
    static constexpr wchar_t kMarkers[] = {kNominalOpen, kNominalClose, kFurtherOpen, kFurtherClose,
                                           kSkipped};
    std::wstring name(label);
    bool removedSkipped = true;
    // One pass removes the first occurrence of each mark. That is enough for the bracket pairs,
    // whose two characters differ, but a skipped tap has the same mark on both sides: "•5•" needs
    // a second pass, and a third finds none and ends the loop.
    while (removedSkipped) {
        removedSkipped = false;
        for (const wchar_t marker : kMarkers) {
            const size_t at = name.find(marker);
            if (at != std::wstring::npos) {
                name.erase(at, 1);
                removedSkipped = removedSkipped || marker == kSkipped;
            }
        }
    }
    return FindTapByName(winding, name);
}

// Without a tap changer the winding has one voltage, its nominal one, which then stands for both
// ends of the range.
float CDutData::GetFirstTapVoltage(int winding) const {
    return HasTapChanger(winding) ? GetTap(winding, 0).m_fVoltage : GetNominalVoltage(winding);
}

float CDutData::GetLastTapVoltage(int winding) const {
    if (!HasTapChanger(winding)) {
        return GetNominalVoltage(winding);
    }
    const int n = GetTapCount(winding);
    // No named positions means no last tap, and so no value.
    return n >= 1 ? GetTap(winding, n - 1).m_fVoltage : NO_VALUE_FLOAT;
}

// The average step between the end taps; -1 stands for no step. With 17 taps, one of them nominal,
// and 32000 V between the ends, it is 32000 / 16 = 2000 V.
float CDutData::GetTapStepVoltage(int winding) const {
    const int n = GetTapCount(winding);
    const int k = GetNominalTapCount(winding);
    // Equal counts would divide by zero, and fewer than two taps have no span.
    if (n < 2 || n == k) {
        return -1.0f;
    }
    const float span = std::fabs(GetTap(winding, n - 1).m_fVoltage - GetTap(winding, 0).m_fVoltage);
    return span / static_cast<float>(n - k);
}

float CDutData::GetTapStepPercent(int winding) const {
    const int nominal = GetNominalTapIndex(winding);
    if (nominal < 0) {
        return -1.0f;
    }
    const float v = GetTap(winding, nominal).m_fVoltage;
    if (v == 0.0f) {
        return -1.0f;
    }
    // A step of 2000 V at a nominal tap of 100000 V gives 2 %. A missing step stays negative when
    // divided by a positive voltage, so FormatTapStepPercent still leaves it blank.
    return GetTapStepVoltage(winding) / v * 100.0f;
}

std::wstring CDutData::FormatNominalVoltage(int winding) const {
    return ValueUnitFloatText(GetNominalVoltage(winding), 5, prefixmode::kAuto, kUnitVolt);
}

std::wstring CDutData::FormatFirstTapVoltage(int winding) const {
    return ValueUnitFloatText(GetFirstTapVoltage(winding), 5, prefixmode::kAuto, kUnitVolt);
}

std::wstring CDutData::FormatLastTapVoltage(int winding) const {
    return ValueUnitFloatText(GetLastTapVoltage(winding), 5, prefixmode::kAuto, kUnitVolt);
}

std::wstring CDutData::FormatRatedPower(int winding) const {
    const float power = IsValidWinding(winding) ? m_fRatedPower[At(winding)] : NO_VALUE_FLOAT;
    return ValueUnitFloatText(power, 3, prefixmode::kAuto, kUnitVoltAmpere);
}

std::wstring CDutData::FormatTapStepVoltage(int winding) const {
    const float step = GetTapStepVoltage(winding);
    // A negative step is the mark for none and must not appear as a voltage.
    return step < 0.0f ? std::wstring() : ValueUnitFloatText(step, 5, prefixmode::kAuto, kUnitVolt);
}

std::wstring CDutData::FormatTapStepPercent(int winding) const {
    const float percent = GetTapStepPercent(winding);
    return percent < 0.0f ? std::wstring()
                          : ValueUnitFloatText(percent, 3, prefixmode::kNone, kUnitPercent);
}

std::wstring CDutData::FormatWireMaterial(int winding) const {
    const int row = GetWireMaterialIndex(winding);
    return row >= 0 ? LoadLangString(g_aWireMaterials[At(row)].TextId) : std::wstring();
}

std::wstring CDutData::FormatWireTempConstant(int winding) const {
    if (GetWireMaterialIndex(winding) < 0) {
        return {};
    }
    return ValueUnitFloatText(GetWireTempConstant(winding), StrippedDigits(4), prefixmode::kNone,
                              kUnitDegreeCelsius);
}

std::wstring CDutData::FormatConnection(int winding, int form) const {
    return FindConnectionName(GetConnection(winding), form);
}

// Builds the name in winding order, with a clock after each winding but the first; the factory
// defaults give "Dyn11".
std::wstring CDutData::FormatVectorGroup() const {
    if (m_nConnection[0] == CONNECTION_ARBITRARY) {
        return FindConnectionName(CONNECTION_ARBITRARY, 1);
    }
    std::wstring text;
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (!IsWindingUsed(w)) {
            continue;
        }
        text += VectorGroupLetters(
            GetConnection(w), w == 0 ? VectorGroupSide::HighVoltage : VectorGroupSide::LowVoltage);
        if (w > 0) {
            // Taken from the field directly, so a stored 12 prints as 12, where GetVectorGroup
            // would give 0.
            text += IntToText(m_nVectorGroup[At(w)]);
            if (GetArbitraryPhase(w)) {
                text += L".x\u00B0";
            }
        }
    }
    return text;
}

std::wstring CDutData::FormatTapRange(int winding) const {
    const int n = GetTapCount(winding);
    if (n <= 1) {
        return L"--";
    }
    const int k = GetNominalTapCount(winding);
    const int m = GetNominalTapIndex(winding);
    const int r = (k - 1) % 2;
    // Positions after the nominal tap are above it, those before it below. With one nominal tap
    // among 17, index 8 leaves 8 on each side and gives "±8", index 0 gives "+16", and index 10
    // gives "-10 +6".
    const int above = n - r - m - 1;
    const int below = m - r;
    std::wstring text;
    if (above == below) {
        text = L"\u00B1" + IntToText(above);
    } else if (above == 0) {
        text = L"-" + IntToText(below);
    } else if (below == 0) {
        text = L"+" + IntToText(above);
    } else {
        text = L"-" + IntToText(below) + L" +" + IntToText(above);
    }
    // The step in percent comes from the tap voltages, so it is added only where the definition
    // has them.
    if (HasVoltages()) {
        text += L" \u00D7 " + FormatTapStepPercent(winding);
    }
    return text;
}

// Names the two terminals a phase is measured between. With the default labels, phase 0 of a YN
// low-voltage winding gives "a - n", or "a - b" with noNeutral.
std::wstring CDutData::FormatTerminalPair(int winding, int phase, bool compact,
                                          bool noNeutral) const {
    int second = DUT_NEUTRAL_TERMINAL;
    if (!HasNeutral(winding) || noNeutral) {
        // The phases wrap around, so phase 2 of a delta pairs with phase 0: "C - A". Any other
        // phase index gets no second label.
        second = phase >= 0 && phase <= 2 ? (phase + 1) % 3 : NO_INDEX;
    }
    return GetTerminalLabel(winding, phase) + Joiner(compact) + GetTerminalLabel(winding, second);
}

std::wstring CDutData::FormatWindingTerminals(int winding, int phase, bool compact) const {
    return GetTerminalLabel(winding, phase) + Joiner(compact) +
           GetTerminalLabel(winding, DUT_NEUTRAL_TERMINAL);
}

// The tap changer must be asked separately: without one GetTapCount returns 1, and position 0
// would pass as a listed tap.
bool CDutData::IsListedTap(int winding, int position) const {
    return HasTapChanger(winding) && position >= 0 && position < GetTapCount(winding);
}

std::wstring CDutData::GetTapName(int winding, int position) const {
    return IsListedTap(winding, position) ? GetTap(winding, position).m_strName : L"--";
}

// The name with marks for its type, such as "«9»" for the nominal tap and "•9•" for a skipped one;
// FindTapByLabel turns such a label back into a position.
std::wstring CDutData::GetTapLabel(int winding, int position) const {
    if (!IsListedTap(winding, position)) {
        return L"--";
    }
    const CDutTap& tap = GetTap(winding, position);
    switch (tap.m_nType) {
        case kTapNominal:
            return kNominalOpen + tap.m_strName + kNominalClose;
        case kTapNominalFurther:
            return kFurtherOpen + tap.m_strName + kFurtherClose;
        case kTapSkipped:
            return kSkipped + tap.m_strName + kSkipped;
        default:
            return tap.m_strName;
    }
}
