#pragma once

// A member of the application family of the tests' own, outside the nine: everything a member
// brings, in one place and nothing beyond, so that what it does is the family's. It has its own
// frame with a result list, a family row with its soft keys, a result store of records the test
// holds, a start check with the family's hints, and a start that walks the family's tap
// sequence and places nothing with the instrument but notes the tap it would measure at. It
// follows a ratio run of the instrument.

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "apps/family/AppDialog.h"
#include "apps/family/AppFamily.h"
#include "apps/family/AppKeys.h"
#include "apps/family/ResultList.h"
#include "apps/family/TapSequence.h"
#include "instrument/AppIds.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/WindowSystem.h"
#include "resources/dialogs/AppFrames.h"
#include "testrecord/SequenceTap.h"

namespace apps_test {

// --- Who it is: an id outside the nine, and a frame whose ids no template of the program uses.

inline constexpr int kFamilyTestApp = APP_COUNT;
inline constexpr resources::AppFrameIds kFamilyTestFrame{30000, L"Family Test", 30001, 30002,
                                                         30003, 30004,          30005, 30006};

// --- Its results.

struct FamilyTestRecord {
    int id = 0;
    std::wstring name;
    std::wstring note;
    // Per leg (list columns 2 and 3).
    std::array<int, 2> volts{};
    std::array<int, 2> percent{};
    int temperature = 0;

    friend bool operator==(const FamilyTestRecord&, const FamilyTestRecord&) = default;
};

// The records, and what the list leaves with the store.
struct FamilyTestStore {
    struct Touch {
        int entry = -1;
        int column = -1;
        ui::Rect cell;
    };

    std::vector<FamilyTestRecord> records;
    // Named in the fourth column's title.
    std::wstring phase = L"L2";
    bool refusesDelete = false;
    std::vector<Touch> touches;
};

// Records that fill the store.
inline constexpr int kFamilyTestCapacity = 4;

// The member's store: one for the process, as the program's are, which every member made empties
// (a new test). User-interface thread only.
[[nodiscard]] FamilyTestStore& TheFamilyTestStore();

// --- Its row of the family table.

// A timer start that records while it measures, Stop on key 3 as well, the tap keys and three
// views.
inline constexpr AppKeyRow kFamilyTestKeys{
    .start = kKeyStartTimer,
    .pfnRecordsByKey = KeyRecordsAlways,
    .key3 = kKeyStopOnKey3,
    .views = kViewsWithCurve,
};

// How many records the store holds (the row's count).
[[nodiscard]] int FamilyTestRecordCount();

inline constexpr CAppFamilyMember kFamilyTestMember{
    .nApp = kFamilyTestApp,
    .pFrame = &kFamilyTestFrame,
    .store = {FamilyTestRecordCount, kFamilyTestCapacity},
    .stopWindow = {2, 6},
    .pfnRunStateQuery = &CMeasSystem::UpdateRunState,
    .keys = kFamilyTestKeys,
};

// The row with other keys, for a test that changes one entry of the key row.
[[nodiscard]] constexpr CAppFamilyMember WithKeys(const AppKeyRow& keys) {
    CAppFamilyMember member = kFamilyTestMember;
    member.keys = keys;
    return member;
}

// --- The definition and settings its tap sequence walks.

// Tap types of a definition.
inline constexpr int kTapNormal = 0;
inline constexpr int kTapNominal = 1;
inline constexpr int kTapSkipped = 3;

// Who moves the tap changer between the taps of a sequence.
enum class Operated { ByHand, ByInstrument };

// Winding `w` with a tap changer whose taps, named "1", "2", ..., have the given types. On the
// user-interface thread.
void GiveTapChanger(int w, std::initializer_list<int> types);

// The tap-control block of the settings: a sequence on winding `w` with `selection`, over the
// range `from` to `to` for all taps. On the user-interface thread.
void SetTapSequence(int w, int selection, int from, int to, Operated operated);

// --- The application. User-interface thread only.

class CFamilyTestApp final : public CAppDialog {
public:
    // Whether the instrument takes the member's runs; a refused one drops the busy flag at once.
    enum class Runs { Taken, Refused };

    // The first member made in a window system registers its template there; every one made
    // empties the store.
    explicit CFamilyTestApp(ui::WindowSystem& system,
                            const CAppFamilyMember& member = kFamilyTestMember);
    ~CFamilyTestApp() override;

    // No actual tap on a side with a tap changer refuses the start; a full store warns.
    int CheckStartConditions() override;

    // The result list over the store: five columns, the first switching alone and the third
    // and fourth together (the fourth names the store's phase in its title), sorted by the
    // first, second and fifth headings, the description in the second column, and a details
    // column whose touches the store notes. Three rows fit.
    ui::ListView list;
    CResultList results;
    CTapSequence tapSequence{*this};
    // The tap the sequence goes to next, which a store keeps for the program's applications.
    CSequenceTap sequenceTap;
    // The actual taps of the tap-control winding at which its starts were placed.
    std::vector<int> placedAt;
    Runs runs = Runs::Taken;

protected:
    bool OnInitDialog() override;
    bool PrepareStart(StartStep step) override;
    bool StartRun() override;
};

}  // namespace apps_test
