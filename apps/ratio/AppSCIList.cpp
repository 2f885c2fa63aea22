// The short-circuit impedance result list: one row per measured phase of each stored record in
// six columns, three of them switchable, sorted by the first two headings, the phase's
// description in the second.
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "apps/family/RecordIdentity.h"
#include "apps/family/ResultList.h"
#include "apps/family/ResultListStore.h"
#include "apps/ratio/AppSCI.h"
#include "foundation/DateTimeText.h"
#include "foundation/ui/UiGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataSCI.h"

namespace {

// The store's sort modes.
constexpr int kSortByTime = 0;
constexpr int kSortByDescription = 1;

// The switches of columns 0, 2 and 3.
enum AppSCIListSwitch { SW_SCI_DATE, SW_VOLTAGE, SW_CURRENT };

constexpr std::array<ResultColumn, 6> kAppSCIListColumns = {{
    {{94, 94}, SW_SCI_DATE, kSortByTime},
    {{170, 150}, kNoSwitch, kSortByDescription},
    {{100, 90}, SW_VOLTAGE},
    {{100, 90}, SW_CURRENT},
    {{125, 125}},
    {{90, 90}},
}};

// At first the list shows the time, the voltage and the current.
constexpr std::array<ColumnAlternative, 3> kAppSCIListSwitches = {
    ColumnAlternative::Second, ColumnAlternative::First, ColumnAlternative::First};

constexpr ResultListTable kAppSCIListTable{
    .columns = kAppSCIListColumns,
    .switches = kAppSCIListSwitches,
    .nDescriptionColumn = 1,
    .nVisibleRows = 9,
    .nRowHeight = 30,
    .pFont = &g_aFont16,
    .popupWidth = CChgDelDlg::Width::Wide,
    .editMode = CKeyboardDlg::Mode::LongLine,
};

// A row: a record and one of its phases.
struct Entry {
    int record = -1;
    int phase = -1;
};

// An entry per measured phase of each record, by the record's own phase count: a store may
// hold single-phase and three-phase records side by side.
class CSCIListStore final : public CResultListStore {
public:
    [[nodiscard]] int GetCount() const override {
        int count = 0;
        for (int i = 0; i < Store().GetCount(); ++i) {
            count += PhasesOf(Store().GetRecord(i));
        }
        return count;
    }

    [[nodiscard]] std::wstring CellText(int entry, int column,
                                        ColumnAlternative shown) const override {
        const std::optional<Entry> at = Find(entry);
        if (!at) {
            return {};
        }
        const CMeasDataSCI& store = Store();
        const CSCIRecord& record = store.GetRecord(at->record);
        const int p = at->phase;
        const bool first = shown == ColumnAlternative::First;
        switch (column) {
            case 0:
                return FormatDateOrTime(record.Time, first ? DateOrTime::Date : DateOrTime::Time);
            case 1:
                return record.PhaseDescription[static_cast<size_t>(p)];
            case 2:
                return first ? store.FormatVoltage(record, true, p) : store.GetPhaseText(record, p);
            case 3:
                return first ? store.FormatCurrent(record, true, p, false)
                             : store.FormatFrequency(record, true);
            case 4:
                return store.FormatImpedance(record, true, p);
            case 5:
                return store.FormatEpsilon(record, true, p);
            default:
                return {};
        }
    }

    [[nodiscard]] CRecordIdentity Identity(int entry) const override {
        const std::optional<Entry> at = Find(entry);
        if (!at) {
            return {};
        }
        return CRecordIdentity(std::make_pair(Store().GetRecord(at->record), at->phase));
    }

    [[nodiscard]] std::wstring GetDescription(int entry) const override {
        const std::optional<Entry> at = Find(entry);
        return at ? Store().GetRecord(at->record).PhaseDescription[static_cast<size_t>(at->phase)]
                  : std::wstring();
    }

    void SetDescription(int entry, const std::wstring& text) override {
        if (const std::optional<Entry> at = Find(entry)) {
            theMeasDataSCI->GetRecord(at->record).PhaseDescription[static_cast<size_t>(at->phase)] =
                text;
        }
    }

    // The whole record goes, with all its phases.
    [[nodiscard]] bool DeleteRecord(int entry) override {
        const std::optional<Entry> at = Find(entry);
        CMeasDataSCI& store = *theMeasDataSCI;
        if (!at || !store.DeleteRecord(at->record)) {
            return false;
        }
        store.CompactRecords(at->record);
        return true;
    }

    void SortRecords(int mode) override { theMeasDataSCI->SortRecords(mode); }

    // The record by its windings with their taps and the phase's connection.
    [[nodiscard]] std::wstring EditCaption(int entry, const std::wstring& title) const override {
        const std::optional<Entry> at = Find(entry);
        if (!at) {
            return title;
        }
        const CSCIRecord& record = Store().GetRecord(at->record);
        const auto winding = [](const std::wstring& name, const std::wstring& tap, int tapIndex) {
            return tapIndex >= 0 ? name + L":" + tap : name;
        };
        return title + L" (" + winding(record.WindingName1, record.TapName1, record.Tap1) + L", " +
               winding(record.WindingName2, record.TapName2, record.Tap2) + L", " +
               record.ConnectionText[static_cast<size_t>(at->phase)] + L")";
    }

private:
    [[nodiscard]] static const CMeasDataSCI& Store() { return *theMeasDataSCI; }
    [[nodiscard]] static int PhasesOf(const CSCIRecord& record) {
        return record.SinglePhase != 0 ? 1 : SCI_PHASES;
    }
    [[nodiscard]] static std::optional<Entry> Find(int entry) {
        if (entry < 0) {
            return std::nullopt;
        }
        for (int i = 0; i < Store().GetCount(); ++i) {
            const int phases = PhasesOf(Store().GetRecord(i));
            if (entry < phases) {
                return Entry{i, entry};
            }
            entry -= phases;
        }
        return std::nullopt;
    }
};

}  // namespace

const ResultListTable& CAppSCI::ListTable() {
    return kAppSCIListTable;
}

std::unique_ptr<CResultListStore> CAppSCI::MakeListStore() {
    return std::make_unique<CSCIListStore>();
}
