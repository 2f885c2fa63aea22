/*
 * Determines which vector groups fit a transformer from three measured phase shifts and the
 * neutral findings, and keeps one result per winding pair. Live values are folded into 0 to 360
 * degrees, Evaluate turns them into a clock number, and a 5 by 5 matrix of primary and secondary
 * connections is narrowed by clock parity and neutrals. The matrix must be filled with
 * SetAllCandidates first, because the exclusion steps only remove cells. The pending members
 * collect all this until AddRecord copies them into a stored record, and the formatters then use
 * the step times to tell measured values from missing ones.
 */
#include "testrecord/MeasDataVGD.h"

#include <cmath>

#include "foundation/ConnectionCodes.h"
#include "foundation/DateTimeText.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "instrument/meas/MeasStatus.h"
#include "testrecord/ConnectionTypes.h"
#include "testrecord/DutData.h"
#include "testrecord/FrequencyText.h"
#include "testrecord/SetupData.h"

namespace {

// The connection codes of the matrix rows and columns: Y, Yn, D, Z, Zn.
constexpr std::array<int, VGD_CONNECTIONS> kConnectionCodes = {
    CONNECTION_Y, CONNECTION_YN, CONNECTION_D, CONNECTION_Z, CONNECTION_ZN};

// The tables that exclude groups, indexed (row, column).
enum Table { Parity, PrimaryNeutral, SecondaryNeutral, Uncommon, TableCount };

// Rows are the primary side and columns the secondary. Parity gives 2 for combinations with even
// clocks and 1 for odd ones. The neutral tables mark Yn and Zn, with 1 on the primary and 2 on the
// secondary side, and 0 elsewhere. The last table gives 1 to a Z or Zn primary, which counts as
// uncommon. The Exclude methods and MarkUncommonGroups depend on these exact values.
constexpr int TableEntry(int table, int row, int column) {
    constexpr std::array<int, VGD_CONNECTIONS> kPrimaryNeutral = {0, 1, 0, 0, 1};
    constexpr std::array<int, VGD_CONNECTIONS> kSecondaryNeutral = {0, 2, 0, 0, 2};
    constexpr std::array<int, VGD_CONNECTIONS> kUncommon = {2, 2, 2, 1, 1};
    switch (table) {
        case Parity:
            // Star and delta-like sides give even clocks with their own kind, odd with the other.
            return ((row < 2) == (column < 2)) ? 2 : 1;
        case PrimaryNeutral:
            return kPrimaryNeutral[row];
        case SecondaryNeutral:
            return kSecondaryNeutral[column];
        default:
            return kUncommon[row];
    }
}

constexpr uint32_t kVoltageFormat = StrippedDigits(3);

bool IsInMatrix(int row, int column) {
    return row >= 0 && row < VGD_CONNECTIONS && column >= 0 && column < VGD_CONNECTIONS;
}

int CountCells(const VgdCells& cells) {
    int n = 0;
    for (const auto& row : cells) {
        for (const int32_t cell : row) {
            // Common and uncommon groups both count as candidates. Testing for the two values, not
            // for "not excluded", keeps unknown numbers in a cell out of the count.
            if (cell == VGD_UNCOMMON || cell == VGD_COMMON) {
                ++n;
            }
        }
    }
    return n;
}

}  // namespace

CMeasDataVGD::CMeasDataVGD(const CStoreContext& context, CMeasStatus* pStatus)
    : m_ctx(context), m_frame(VGD_APP_ID, pStatus) {
    Reset();
    // Set here because Reset passes only to the frame and does not touch the pending members.
    m_nProgress = -1;
}

void CMeasDataVGD::Reset() {
    m_frame.Reset();
}

void CMeasDataVGD::ClearRecord(unsigned i) {
    if (i < VGD_RECORDS) {
        m_frame.ClearRecord(static_cast<int>(i));
    }
}

int CMeasDataVGD::FindRecord(int id) const {
    return m_frame.FindFirst([id](const CVGDRecord& r) { return r.id == id; });
}

void CMeasDataVGD::StampTime() {
    m_time = CurrentTimeValue();
}

float CMeasDataVGD::FoldShift(float degrees) {
    if (!std::isfinite(degrees) || !IsDefinedFloat(degrees)) {
        return NO_VALUE_FLOAT;
    }
    // A shift within half a hundredth below a full turn would read "360.00" at the hundredths
    // the screen and the remote show, beside "0.00" for its neighbours of the same result: it
    // is none. This also takes a tiny negative remainder that rounds up to 360 when added.
    constexpr float kShownFullTurn = 359.995f;
    float folded = std::fmod(degrees, 360.0f);
    if (folded < 0.0f) {
        folded += 360.0f;
    }
    return folded >= kShownFullTurn ? 0.0f : folded;
}

void CMeasDataVGD::TakeLiveValues(const VgdLiveValues& live) {
    m_fFrequency = live.Frequency;
    m_fVoltage = live.Voltage;
    for (size_t i = 0; i < live.Shift.size(); ++i) {
        m_afShift[i] = FoldShift(live.Shift[i]);
    }
    m_nPrimaryNeutral = live.PrimaryNeutral ? 1 : 0;
    m_nSecondaryNeutral = live.SecondaryNeutral ? 1 : 0;
    // The id comes from a global, not from the live block, and later decides which stored record
    // AddRecord replaces. Id 0 names windings 0 and 1, id 1 names windings 0 and 2.
    m_nId = g_nSecondWinding;
    if (m_nId == 0) {
        m_strText = m_ctx.dut.GetWindingName(0) + L":" + m_ctx.dut.GetWindingName(1);
    } else if (m_nId == 1) {
        m_strText = m_ctx.dut.GetWindingName(0) + L":" + m_ctx.dut.GetWindingName(2);
    }
}

// Finds the hour whose centre, a multiple of 30 degrees, lies less than the threshold t away from
// every shift. With t = 5, shifts of 148, 151 and 153 all fall around 150 and give clock 5. One
// undefined shift, or shifts that fit different hours, give the arbitrary clock.
int CMeasDataVGD::Evaluate() {
    const float t = m_ctx.setup.GetPhaseAngleThreshold();
    bool allDefined = true;
    for (const float s : m_afShift) {
        allDefined = allDefined && std::isfinite(s) && IsDefinedFloat(s);
    }
    auto all = [&](auto near) {
        for (const float s : m_afShift) {
            if (!near(s)) {
                return false;
            }
        }
        return true;
    };
    int clock = VGD_CLOCK_ARBITRARY;
    if (allDefined) {
        // Hour 0 needs its own test because its window wraps: with t = 5, both 358 and 2 belong to
        // it.
        if (all([t](float s) { return (s > 360.0f - t && s <= 360.0f) || (s >= 0.0f && s < t); })) {
            clock = 0;
        }
        for (int k = 1; k <= 11; ++k) {
            const float centre = 30.0f * static_cast<float>(k);
            // Both limits are exclusive. The loop does not stop at a match, so where a t above 15
            // makes windows overlap, the highest matching hour wins: with t = 20, shifts of 47 fit
            // hours 1 and 2 and give 2.
            if (all([&](float s) { return s > centre - t && s < centre + t; })) {
                clock = k;
            }
        }
    }
    m_nClock = clock;
    return clock;
}

int CMeasDataVGD::ConnectionCode(int index) {
    return index >= 0 && index < VGD_CONNECTIONS ? kConnectionCodes[static_cast<size_t>(index)]
                                                 : CONNECTION_NONE;
}

// The starting point of every evaluation of the matrix: nothing below turns an excluded cell back
// into a candidate.
void CMeasDataVGD::SetAllCandidates() {
    for (auto& row : m_aCells) {
        row.fill(VGD_COMMON);
    }
}

void CMeasDataVGD::ClearCandidates() {
    for (auto& row : m_aCells) {
        row.fill(VGD_EXCLUDED);
    }
}

// Overwrites the matching cells whatever they held, common or uncommon, so exclusions may run in
// any order, before or after MarkUncommonGroups, with the same outcome.
void CMeasDataVGD::ExcludeWhere(int table, int value) {
    for (int row = 0; row < VGD_CONNECTIONS; ++row) {
        for (int column = 0; column < VGD_CONNECTIONS; ++column) {
            if (TableEntry(table, row, column) == value) {
                m_aCells[row][column] = VGD_EXCLUDED;
            }
        }
    }
}

void CMeasDataVGD::ExcludeByClockParity(bool even) {
    // Removes the opposite parity: for an even clock the cells with 1 go, such as Y with D, while
    // Y with Y and D with Z remain.
    ExcludeWhere(Parity, even ? 1 : 2);
}

void CMeasDataVGD::ExcludeByPrimaryNeutral(bool hasNeutral) {
    // A neutral found on the primary side leaves only the Yn and Zn rows; none found removes just
    // those two. The secondary side does the same with columns, where the mark is 2.
    ExcludeWhere(PrimaryNeutral, hasNeutral ? 0 : 1);
}

void CMeasDataVGD::ExcludeBySecondaryNeutral(bool hasNeutral) {
    ExcludeWhere(SecondaryNeutral, hasNeutral ? 0 : 2);
}

void CMeasDataVGD::MarkUncommonGroups() {
    for (int row = 0; row < VGD_CONNECTIONS; ++row) {
        for (int column = 0; column < VGD_CONNECTIONS; ++column) {
            // Only cells still common are downgraded, so a group excluded earlier stays excluded.
            if (m_aCells[row][column] == VGD_COMMON && TableEntry(Uncommon, row, column) == 1) {
                m_aCells[row][column] = VGD_UNCOMMON;
            }
        }
    }
}

int CMeasDataVGD::GetCandidate(int row, int column) const {
    return IsInMatrix(row, column) ? m_aCells[row][column] : VGD_EXCLUDED;
}

int CMeasDataVGD::GetRecordCandidate(int r, int row, int column) const {
    // The slot is checked before the frame is asked for the record, and a bad slot or cell simply
    // reads as excluded.
    if (!m_frame.IsSlot(r) || !IsInMatrix(row, column)) {
        return VGD_EXCLUDED;
    }
    return m_frame.GetRecord(r).cells[row][column];
}

int CMeasDataVGD::CountCandidates() const {
    return CountCells(m_aCells);
}

int CMeasDataVGD::CountRecordCandidates(int r) const {
    return m_frame.IsSlot(r) ? CountCells(m_frame.GetRecord(r).cells) : 0;
}

// Gives a view of a measurement still in progress. The clock and the id of the caller's record are
// not written, and the time is that of the call, not the stamped m_time.
void CMeasDataVGD::GetPendingRecord(CVGDRecord& out, int code) const {
    const int64_t now = CurrentTimeValue();
    out.time = now;
    out.text = m_strText;
    out.frequency = m_fFrequency;
    out.voltage = m_fVoltage;
    out.shift = m_afShift;
    out.primaryNeutral = m_nPrimaryNeutral;
    out.secondaryNeutral = m_nSecondaryNeutral;
    out.cells = m_aCells;
    // Steps 1, 2, 3 are indexes 0..2, the primary neutral (step 4) 3, the secondary (step 5) 4.
    auto stamp = [&](std::initializer_list<int> steps) {
        for (const int s : steps) {
            out.stepTime[s] = now;
        }
    };
    // The code tells how far the measurement has come, and the steps done get a time so that the
    // formatters show their values. Code 0 clears all times. The other listed codes only add
    // stamps and leave the remaining ones as the caller had them; 11 covers the three shifts and
    // the secondary neutral, 22 all five steps. An unlisted code changes no step time.
    switch (code) {
        case 0:
            out.stepTime.fill(0);
            break;
        case 1:
            stamp({0});
            break;
        case 2:
            stamp({0, 1});
            break;
        case 10:
            stamp({0, 1, 2});
            break;
        case 11:
            stamp({0, 1, 2, 4});
            break;
        case 22:
            stamp({0, 1, 2, 3, 4});
            break;
        default:
            break;
    }
}

// A result with an id already stored overwrites that record; a new id takes the slot after the
// last one. StampTime must have run before, since m_time becomes the record's time.
bool CMeasDataVGD::AddRecord(int* pIndex) {
    int index = FindRecord(m_nId);
    if (index == -1) {
        index = GetCount();
    }
    if (pIndex != nullptr) {
        *pIndex = index;
    }
    // The index has already been handed out at this point, so on a full store the caller receives
    // a slot number that was not written.
    if (index >= VGD_RECORDS) {
        return false;
    }
    CVGDRecord& r = m_frame.GetRecord(index);
    r.time = m_time;
    r.text = m_strText;
    r.frequency = m_fFrequency;
    r.shift = m_afShift;
    r.voltage = m_fVoltage;
    r.clock = m_nClock;
    r.primaryNeutral = m_nPrimaryNeutral;
    r.secondaryNeutral = m_nSecondaryNeutral;
    r.cells = m_aCells;
    r.id = m_nId;
    // A stored result counts as complete: all five steps get the same time, so no formatter treats
    // one of them as unmeasured.
    r.stepTime.fill(m_time);
    m_frame.SetDataPresent(true);
    return true;
}

std::wstring CMeasDataVGD::FormatPrimaryNeutral(const CVGDRecord& r) const {
    // Without this test an unmeasured neutral would read like one that was measured and not found,
    // because both hold 0. Index 3 is the primary step and index 4 the secondary.
    if (!IsTimeSet(r.stepTime[3])) {
        return L"--";
    }
    return LoadLangString(r.primaryNeutral != 0 ? 6073 : 6074);
}

std::wstring CMeasDataVGD::FormatSecondaryNeutral(const CVGDRecord& r) const {
    if (!IsTimeSet(r.stepTime[4])) {
        return L"--";
    }
    return LoadLangString(r.secondaryNeutral != 0 ? 6073 : 6074);
}

std::wstring CMeasDataVGD::FormatClockNumber(const CVGDRecord& r) const {
    // One measured shift is enough to show the clock; the dashes stand only while none of the
    // three steps has a time.
    if (!IsTimeSet(r.stepTime[0]) && !IsTimeSet(r.stepTime[1]) && !IsTimeSet(r.stepTime[2])) {
        return L"--";
    }
    if (r.clock == VGD_CLOCK_ARBITRARY) {
        return LoadLangString(6077);
    }
    return IntToText(r.clock);
}

std::wstring CMeasDataVGD::FormatFrequency(const CVGDRecord& r) const {
    if (!IsTimeSet(r.time)) {
        return NO_VALUE_TEXT;
    }
    return FrequencyText(r.frequency, FrequencyForm::Bare);
}

std::wstring CMeasDataVGD::FormatVoltage(const CVGDRecord& r, bool raw) const {
    if (!IsTimeSet(r.time)) {
        return NO_VALUE_TEXT;
    }
    return raw ? FormatSignificant(r.voltage, kVoltageFormat)
               : ValueUnitFloatText(r.voltage, kVoltageFormat, 4, kUnitVolt);
}

std::wstring CMeasDataVGD::FormatPhaseShift(const CVGDRecord& r, bool raw, int i) const {
    // The index selects both the shift and its step time, so a shift appears only once its own
    // step has been measured.
    if (i < 0 || i > 2 || !IsTimeSet(r.stepTime[i]) || !IsDefinedFloat(r.shift[i])) {
        return NO_VALUE_TEXT;
    }
    // Folded again for a file written elsewhere, so that it reads in the form of our own.
    const double shift = FoldShift(r.shift[i]);
    wchar_t buffer[64];
    std::swprintf(buffer, std::size(buffer), L"%3.2f", shift);
    std::wstring text = buffer;
    if (!raw) {
        text += LoadLangString(kUnitDegree);
    }
    return text;
}

// Lists the groups of one class, row by row, high-voltage letters before low-voltage ones. The
// clock number is not part of the text. Each group is followed by a space, the last one too, and
// no match gives an empty string.
std::wstring CMeasDataVGD::FormatVectorGroups(const CVGDRecord& r, bool common) const {
    const int wanted = common ? VGD_COMMON : VGD_UNCOMMON;
    std::wstring text;
    for (int row = 0; row < VGD_CONNECTIONS; ++row) {
        for (int column = 0; column < VGD_CONNECTIONS; ++column) {
            if (r.cells[row][column] == wanted) {
                text += VectorGroupLetters(kConnectionCodes[row], VectorGroupSide::HighVoltage);
                text += VectorGroupLetters(kConnectionCodes[column], VectorGroupSide::LowVoltage);
                text += L" ";
            }
        }
    }
    return text;
}
