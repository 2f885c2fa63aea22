/*
 * Fills the settings record with defaults, checks it against the settings table and derives values
 * from its fields. Numeric settings are reached through their table rows, which supply default,
 * range and accessors, while the flags and modes get literal defaults in ResetToDefaults.
 * Construction runs a full reset, and a caller that has read a file then runs ReplaceOutOfRange to
 * put bad numbers back to their defaults. The winding and tap functions also consult the global
 * definition theDutData, so their results depend on it as well as on the record.
 */
#include "testrecord/SetupData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/ConnectionCodes.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "instrument/AppIds.h"
#include "platform/base/Format.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/SettingTable.h"

namespace {

// Applications in which Yn windings may be measured like Y windings.

// Hours as whole seconds, truncated; values beyond the int range are held at its limits.
int HoursToSeconds(float hours) {
    // The product is formed in double, so 1.5 hours gives exactly 5400, and a large float is not
    // rounded a second time.
    const double seconds = static_cast<double>(hours) * 3600.0;
    // NaN has to be caught first: std::clamp would hand it through, and converting it to int is
    // undefined.
    if (std::isnan(seconds)) {
        return 0;
    }
    return static_cast<int>(std::clamp(seconds,
                                       static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

std::wstring GetSensorPositionName(int position) {
    // Indexed by position code minus one, so the order matters and the ids do not ascend: code 5
    // takes the fifth entry, 3318. Code 0 and codes above 7 give an empty text.
    static constexpr unsigned kTextIds[] = {3312, 3309, 3310, 3311, 3318, 3319, 3313};
    if (position < 1 || position > static_cast<int>(std::size(kTextIds))) {
        return {};
    }
    return LoadLangString(kTextIds[position - 1]);
}

CSetupData::CSetupData() {
    ResetToDefaults(false);
}

std::vector<std::wstring> CSetupData::ReplaceOutOfRange() {
    std::vector<std::wstring> replaced;
    for (const CSettingRow& row : kSettingTable) {
        for (size_t i = 0; i < row.member.count; ++i) {
            const double value = row.member.get(*this, i);
            if (row.FileAccepts(value)) {
                continue;
            }
            std::wstring text = std::wstring(row.name);
            // Only settings with several values show an index, and it counts from 0, so the second
            // winding appears as 1.
            if (row.member.count > 1) {
                text += plat::Sprintf(L" %d", static_cast<int>(i));
            }
            text += plat::Sprintf(L" %g", value);
            if (!row.unit.empty()) {
                text += L" " + std::wstring(row.unit);
            }
            // The text already holds the rejected value, which the next statement overwrites.
            replaced.push_back(std::move(text));
            row.member.set(*this, i, row.defaults.at(i));
        }
    }
    return replaced;
}

double CSetupData::GetSetting(SettingId id, int i) const {
    return SettingRowOf(id).member.get(*this, static_cast<size_t>(i));
}

bool CSetupData::SetRemoteSetting(SettingId id, int i, double value) {
    const CSettingRow& row = SettingRowOf(id);
    // The range is compared in the remote's unit, before the division below. With a factor of 100,
    // a written 50 is checked as 50 and stored as 0.5.
    if (!row.remote.Contains(value)) {
        return false;
    }
    // In single precision, as the client's number is read.
    row.member.set(*this, static_cast<size_t>(i),
                   static_cast<float>(value) / static_cast<float>(row.remotePerStored));
    return true;
}

void CSetupData::ResetToDefaults(bool keep) {
    for (const CSettingRow& row : kSettingTable) {
        // Rows marked FullOnly belong to what `keep` preserves, like the fields after the early
        // return below. A new field outside the table needs its default on the matching side of
        // that return.
        if (keep && row.reset == SettingReset::FullOnly) {
            continue;
        }
        for (size_t i = 0; i < row.member.count; ++i) {
            row.member.set(*this, i, row.defaults.at(i));
        }
    }
    AutoMode = 1;
    YnZnMeas = 0;
    YnMode = 1;
    ClsMode = 2;
    ClsSepSupply = 0;
    AutoRecordingRes = 1;
    OverwriteRes = 1;
    TempCorrection = 0;
    HeatRunFlag = 1;
    HeatRunMeasMode = 0;
    AvgTemp = {0, 0, 0, 0, 0, 1};
    DemagWinding = 0;
    DemagPhase = 1;
    AutoRecordingTR = 1;
    OverwriteTR = 1;
    CompleteZ = 1;
    MeasComp = 1;
    GroundedDUT = 0;
    PrintTurnsRatio = 1;
    PhaseDisplacement360 = 1;
    // Channel mask 0x0020, with the step times and the stability threshold of the settings
    // table, is the first row ("Oil Type IEC") of the temperature-rise standards the Rise page
    // offers.
    ActTemp = {0, 0, 0, 0, 0, 1};
    AutoRecordingMB = 1;
    OverwriteMB = 1;
    MiddlePhase = 1;
    AutoRecordingTC = 1;
    TcTapsUp = 1;
    TcTapsDown = 1;
    TcLvShortMode = 1;
    TcPhase = {1, 1, 1};
    TcAtMotionUp = 1;
    TcAtMotionDown = 1;
    TcRecordStaticSimultaneous = 1;
    AutoRecordingSCI = 1;
    OverwriteSCI = 1;
    if (keep) {
        return;
    }
    TempManInput = 0;
    for (auto& group : Sensors) {
        group.fill(SensorEntry{});
    }
    // The first slot starts enabled but with position 0, so HasActiveSensorAt(0) is true after a
    // full reset.
    Sensors[0][0].Act = 1;
    TapControlWinding = 0;
    RemoteControlled = 0;
    TapSelection = TAP_SELECTION_SINGLE;
    AllTapsFrom = 0;
    AllTapsTo = 0;
    OnLoad = 0;
    ShortUnusedWinding = 0;
}

void CSetupData::LoadFactoryDefaults(bool keep, bool modified) {
    ResetToDefaults(keep);
    Modified = modified ? 1 : 0;
}

void CSetupData::ChangeFloat(float& field, float v) {
    const float difference = v - field;
    // Written as a negated "within tolerance" so that a NaN difference counts as a change. A plain
    // "greater than" would be false for NaN, and a field holding NaN could never be overwritten.
    if (!(std::fabs(static_cast<double>(difference)) <= 1e-8)) {
        field = v;
        Modified = 1;
    }
}

void CSetupData::SetSensor(int group, int slot, const SensorEntry& entry) {
    SensorEntry& stored = Sensors.at(group).at(slot);
    if (stored != entry) {
        stored = entry;
        Modified = 1;
    }
}

float CSetupData::GetDemagCurrent() const {
    // The field is unsigned, so the upper bound alone keeps the index inside the array.
    return DemagWinding < kWindings ? Current[DemagWinding] : NO_VALUE_FLOAT;
}

void CSetupData::SetDemagCurrent(float v) {
    if (DemagWinding < kWindings) {
        ChangeFloat(Current[DemagWinding], v);
    }
}

int CSetupData::GetStep1Seconds() const {
    return HoursToSeconds(Step1Time);
}

int CSetupData::GetStep2Seconds() const {
    return HoursToSeconds(Step2Time);
}

bool CSetupData::AnyActTemp() const {
    return std::any_of(ActTemp.begin(), ActTemp.end(), [](uint8_t on) { return on != 0; });
}

int CSetupData::GetWindingConnection(int winding) const {
    const int code = theDutData->GetConnection(winding);
    // The active application is read on every call, so the same winding can give a different code
    // after a switch of application.
    if (code == CONNECTION_YN && YnZnMeas != 0 &&
        (g_nActiveApp == APP_RES || g_nActiveApp == APP_HR)) {
        return CONNECTION_Y;
    }
    return code;
}

bool CSetupData::IsTapControlWindingValid() const {
    // The range test comes first, so that an index outside 0..2 from a file never reaches the
    // definition's lookups.
    return TapControlWinding >= 0 && TapControlWinding < kWindings &&
           theDutData->IsWindingUsed(TapControlWinding) &&
           theDutData->HasTapChanger(TapControlWinding);
}

// Trims at most one tap at each end. With 17 taps the range is 0 to 16; if neither end tap is
// approachable, it becomes 1 to 15. Taps in between are not examined.
void CSetupData::InitTapRange() {
    AllTapsFrom = 0;
    if (!IsTapControlWindingValid()) {
        AllTapsTo = 0;
        return;
    }
    const int w = TapControlWinding;
    if (!theDutData->IsTapApproachable(w, 0)) {
        AllTapsFrom = 1;
    }
    const int n = theDutData->GetTapCount(w);
    AllTapsTo = n - 1;
    // The count is tested first, so that an empty winding is not asked about tap -1.
    if (n >= 1 && !theDutData->IsTapApproachable(w, n - 1)) {
        AllTapsTo = n - 2;
    }
}

void CSetupData::SwapTapRange() {
    // A range of 0 to 16 becomes 16 to 0, so users of the range cannot assume that AllTapsFrom is
    // the smaller.
    std::swap(AllTapsFrom, AllTapsTo);
}

bool CSetupData::HasActiveSensorAt(int position) const {
    for (int group = 0; group < kSensorGroups; ++group) {
        const int slots = group == 0 ? kGroup0Slots : kSensorSlots;
        for (int slot = 0; slot < slots; ++slot) {
            const SensorEntry& entry = Sensors[group][slot];
            if (entry.Act != 0 && entry.Position == position) {
                return true;
            }
        }
    }
    return false;
}

std::wstring CSetupData::GetSensorPositionName(int group, int slot) const {
    // The leading :: is needed, since the member of the same name hides the free function here.
    return ::GetSensorPositionName(GetSensor(group, slot).Position);
}
