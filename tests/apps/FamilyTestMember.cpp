/*
 * Builds a dialog for the family's tests from a frame template, a result list and one process-wide
 * store, and notes the tap at which each accepted start happened. Constructing the dialog
 * registers the template, binds the list and resets the store, so a test fills in its records
 * afterwards. OnInitDialog then gives the list its titles and shows the records. For a start,
 * CheckStartConditions judges taps and room, PrepareStart works the tap sequence, and StartRun
 * notes the tap or refuses. CListStore holds no data of its own: it and the row's count both go to
 * TheFamilyTestStore.
 */
#include "tests/apps/FamilyTestMember.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>

#include "apps/family/RecordIdentity.h"
#include "apps/family/ResultListStore.h"
#include "apps/family/StartHints.h"
#include "foundation/ui/UiGlobals.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"

namespace apps_test {
namespace {

// --- The dialog: the family's frame, and the result list over the whole screen below the
// status line with its column titles in a hidden label.

constexpr int kListId = 30010;
constexpr int kColumnTitlesId = 30011;

// The label lacks kVisible and only carries text, which OnInitDialog reads through
// kColumnTitlesId. Its five titles must stay in step with kColumns.
constexpr std::array<ui::ControlTemplate, 2> kOwnControls{{
    {kListId,
     "SysListView32",
     ui::style::kChild | ui::style::kVisible | ui::ListViewStyle::kReport |
         ui::ListViewStyle::kSingleSel,
     0,
     L"",
     {0, 65, 679, 380}},
    {kColumnTitlesId,
     "Static",
     ui::style::kChild,
     0,
     L"Name\u00A6Code\u00A4Note\u00A4U [V]\u00A6U [%]\u00A4@ [V]\u00A6@ [%]\u00A4T [\u00B0C]",
     {0, 0, 10, 10}},
}};

constexpr auto kControls =
    resources::JoinControls(resources::AppFrameControls<kFamilyTestFrame>(), kOwnControls);
// Initialized at compile time and kept for the whole process, so registering it depends on no
// start-up order.
constinit const ui::DialogTemplate kTemplate =
    resources::AppFrameTemplate(kFamilyTestFrame, kControls);

// The window system with the member's template, which a dialog looks up as it is made: the first
// member made in a window system brings it, and the registry refuses it to the later ones.
ui::WindowSystem& WithTemplate(ui::WindowSystem& system) {
    (void)system.Resources().Add(kTemplate);
    return system;
}

// --- The result list.

enum Sort { SORT_NAME, SORT_NOTE, SORT_TEMPERATURE };
enum Switch { SW_NAME, SW_VALUES };

constexpr std::array<ResultColumn, 5> kColumns = {{
    {{100, 90}, SW_NAME, SORT_NAME},
    {{200, 180}, kNoSwitch, SORT_NOTE},
    {{90, 80}, SW_VALUES},
    {{90, 80}, SW_VALUES},
    {{100, 90}, kNoSwitch, SORT_TEMPERATURE},
}};

// Names, and the values in percent.
constexpr std::array<ColumnAlternative, 2> kSwitches = {ColumnAlternative::First,
                                                        ColumnAlternative::Second};

// The description column must be the one CellText fills from note, as GetDescription and
// SetDescription work on that field.
constexpr ResultListTable kTable{
    .columns = kColumns,
    .switches = kSwitches,
    .nDescriptionColumn = 1,
    .nVisibleRows = 3,
    .nRowHeight = 30,
    .pFont = &g_aFont16,
    .popupWidth = CChgDelDlg::Width::Narrow,
    .editMode = CKeyboardDlg::Mode::Line,
};

class CListStore final : public CResultListStore {
public:
    [[nodiscard]] int GetCount() const override { return FamilyTestRecordCount(); }

    [[nodiscard]] std::wstring CellText(int entry, int column,
                                        ColumnAlternative shown) const override {
        const FamilyTestRecord& r = Record(entry);
        const bool first = shown == ColumnAlternative::First;
        switch (column) {
            case 0:
                return first ? r.name : L"#" + std::to_wstring(r.id);
            case 1:
                return r.note;
            case 2:
            case 3: {
                const size_t leg = static_cast<size_t>(column - 2);
                return std::to_wstring(first ? r.volts.at(leg) : r.percent.at(leg));
            }
            case 4:
                return std::to_wstring(r.temperature);
            default:
                return {};
        }
    }

    [[nodiscard]] CRecordIdentity Identity(int entry) const override {
        return CRecordIdentity(Record(entry));
    }
    [[nodiscard]] std::wstring GetDescription(int entry) const override {
        return Record(entry).note;
    }
    void SetDescription(int entry, const std::wstring& text) override {
        TheFamilyTestStore().records.at(static_cast<size_t>(entry)).note = text;
    }

    [[nodiscard]] bool DeleteRecord(int entry) override {
        FamilyTestStore& store = TheFamilyTestStore();
        // Setting refusesDelete lets a test play a failing delete: false comes back and the
        // records stay as they were. After a successful one, the later entries move down by one.
        if (store.refusesDelete || entry < 0 || entry >= GetCount()) {
            return false;
        }
        store.records.erase(store.records.begin() + entry);
        return true;
    }

    void SortRecords(int mode) override {
        // Reorders the records themselves, so an entry number taken before the sort may name
        // another record after it.
        std::ranges::stable_sort(TheFamilyTestStore().records,
                                 [mode](const FamilyTestRecord& a, const FamilyTestRecord& b) {
                                     switch (mode) {
                                         case SORT_NAME:
                                             return a.name < b.name;
                                         case SORT_NOTE:
                                             return a.note < b.note;
                                         default:
                                             return a.temperature < b.temperature;
                                     }
                                 });
    }

    [[nodiscard]] std::wstring EditCaption(int entry, const std::wstring& title) const override {
        return title + L" (" + Record(entry).name + L")";
    }

    [[nodiscard]] std::wstring ColumnTitle(int column, std::wstring title) const override {
        if (column == 3) {
            title.replace(title.find(L'@'), 1, TheFamilyTestStore().phase);
        }
        return title;
    }

    void OnCellTouched(int entry, int column, const ui::Rect& cell) override {
        TheFamilyTestStore().touches.push_back({entry, column, cell});
    }

private:
    [[nodiscard]] static const FamilyTestRecord& Record(int entry) {
        return TheFamilyTestStore().records.at(static_cast<size_t>(entry));
    }
};

}  // namespace

FamilyTestStore& TheFamilyTestStore() {
    // Made on the first call and the same object from then on. A reset assigns new content, so a
    // reference to the store stays good, but one to a record in it does not.
    static FamilyTestStore store;
    return store;
}

int FamilyTestRecordCount() {
    return static_cast<int>(TheFamilyTestStore().records.size());
}

void GiveTapChanger(int w, std::initializer_list<int> types) {
    theDutData->SetTapChanger(w, true);
    int tap = 0;
    for (const int type : types) {
        // Names count from 1 but tap numbers from 0: three types give taps 0 to 2, named "1" to
        // "3", with 10000, 10100 and 10200 as their last value.
        theDutData->SetTap(w, tap, {std::to_wstring(tap + 1), type, 10000.0f + 100.0f * tap});
        ++tap;
    }
}

void SetTapSequence(int w, int selection, int from, int to, Operated operated) {
    CSetupData& setup = *theSetupData;
    setup.SetTapControlWinding(w);
    setup.SetTapSelection(selection);
    setup.SetAllTapsFrom(from);
    setup.SetAllTapsTo(to);
    setup.SetRemoteControlled(operated == Operated::ByInstrument ? 1 : 0);
}

// WithTemplate runs inside the base initializer because the dialog looks its template up while it
// is made. The header declares list before results, so list exists when results takes it. The
// reset at the end also puts phase back to L2 and clears refusesDelete and touches, and another
// member still alive shares that emptied store.
CFamilyTestApp::CFamilyTestApp(ui::WindowSystem& system, const CAppFamilyMember& member)
    : CAppDialog(WithTemplate(system), member),
      results(*this, list, kTable, std::make_unique<CListStore>(), [this] { return AutoSave(); }) {
    Bind(kListId, list);
    TheFamilyTestStore() = {};
}

CFamilyTestApp::~CFamilyTestApp() = default;

int CFamilyTestApp::CheckStartConditions() {
    // Taps are checked before room, so with an actual tap missing and the store full the hint is
    // START_NO_TAP.
    if (!SidesHaveActualTaps()) {
        return ShowStartHint(START_NO_TAP);
    }
    // The result of a run is one record.
    return ShowStartHint(HasRoomFor(1) ? START_READY : START_NO_SPACE);
}

bool CFamilyTestApp::OnInitDialog() {
    const bool focus = CAppDialog::OnInitDialog();
    SetResultList(results);
    // The label must be in the template, as the pointer from FindDescendant is used directly.
    // Refresh comes after Init and shows the records the test has added since construction.
    results.Init(FindDescendant(kColumnTitlesId)->Text());
    results.Refresh();
    return focus;
}

bool CFamilyTestApp::PrepareStart(StartStep step) {
    // The target is a member of the dialog, so it lasts from one step and one run to the next.
    return tapSequence.Prepare(step, sequenceTap);
}

bool CFamilyTestApp::StartRun() {
    if (runs == Runs::Refused) {
        return false;
    }
    // Reads the actual tap from the instrument status, not from sequenceTap, so a test can compare
    // where a start happened with where the sequence meant to go. A refused run adds nothing.
    placedAt.push_back(theMeasStatus->GetTap(theSetupData->GetTapControlWinding()));
    return true;
}

}  // namespace apps_test
