// The turns ratio result list: one row per stored phase result in six columns, four of them
// switchable, sorted by the first two headings, the description in the second.
#include <array>
#include <memory>

#include "apps/family/RecordIdentity.h"
#include "apps/family/ResultList.h"
#include "apps/family/ResultListStore.h"
#include "apps/ratio/AppTR.h"
#include "foundation/DateTimeText.h"
#include "foundation/ui/UiGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataTR.h"

namespace {

// The store's sort modes.
constexpr int kSortByTime = 0;
constexpr int kSortByDescription = 1;

// The switches of columns 0, 2, 3 and 4.
enum Switch { SW_DATE, SW_DEVIATION, SW_RATIO, SW_PHASE };

constexpr std::array<ResultColumn, 6> kColumns = {{
    {{94, 94}, SW_DATE, kSortByTime},
    {{230, 220}, kNoSwitch, kSortByDescription},
    {{75, 75}, SW_DEVIATION},
    {{100, 95}, SW_RATIO},
    {{90, 80}, SW_PHASE},
    {{90, 75}},
}};

// At first the list shows the time, the test voltage, the turns ratio and the phase in degrees.
constexpr std::array<ColumnAlternative, 4> kSwitches = {
    ColumnAlternative::Second, ColumnAlternative::Second, ColumnAlternative::Second,
    ColumnAlternative::Second};

constexpr ResultListTable kTable{
    .columns = kColumns,
    .switches = kSwitches,
    .nDescriptionColumn = 1,
    .nVisibleRows = 9,
    .nRowHeight = 30,
    .pFont = &g_aFont16,
    .popupWidth = CChgDelDlg::Width::Wide,
    .editMode = CKeyboardDlg::Mode::LongLine,
};

// One entry per record of the turns ratio store.
class CTRListStore final : public CResultListStore {
public:
    [[nodiscard]] int GetCount() const override { return theMeasDataTR->GetCount(); }

    [[nodiscard]] std::wstring CellText(int entry, int column,
                                        ColumnAlternative shown) const override {
        const CMeasDataTR& store = *theMeasDataTR;
        const CTRRecord& record = store.GetRecord(entry);
        const bool first = shown == ColumnAlternative::First;
        switch (column) {
            case 0:
                return FormatDateOrTime(record.Time, first ? DateOrTime::Date : DateOrTime::Time);
            case 1:
                return record.Description;
            case 2:
                return store.FormatVoltageOrDeviation(record, true, first);
            case 3:
                return store.FormatRatio(record, true, first);
            case 4:
                return store.FormatPhase(record, false, first);
            case 5:
                return store.FormatCurrent(record, true, false);
            default:
                return {};
        }
    }

    [[nodiscard]] CRecordIdentity Identity(int entry) const override {
        return CRecordIdentity(theMeasDataTR->GetRecord(entry));
    }

    [[nodiscard]] std::wstring GetDescription(int entry) const override {
        return theMeasDataTR->GetRecord(entry).Description;
    }

    void SetDescription(int entry, const std::wstring& text) override {
        theMeasDataTR->GetRecord(entry).Description = text;
    }

    [[nodiscard]] bool DeleteRecord(int entry) override {
        CMeasDataTR& store = *theMeasDataTR;
        if (!store.DeleteRecord(entry)) {
            return false;
        }
        store.CompactRecords(entry);
        return true;
    }

    void SortRecords(int mode) override { theMeasDataTR->SortRecords(mode); }

    // The record by its windings with their taps and its connection.
    [[nodiscard]] std::wstring EditCaption(int entry, const std::wstring& title) const override {
        const CTRRecord& record = theMeasDataTR->GetRecord(entry);
        const auto winding = [](const std::wstring& name, const std::wstring& tap, int tapIndex) {
            return tapIndex >= 0 ? name + L":" + tap : name;
        };
        return title + L" (" + winding(record.WindingName1, record.TapName1, record.Tap1) + L", " +
               winding(record.WindingName2, record.TapName2, record.Tap2) + L", " +
               record.ConnectionText + L")";
    }
};

}  // namespace

const ResultListTable& CAppTR::ListTable() {
    return kTable;
}

std::unique_ptr<CResultListStore> CAppTR::MakeListStore() {
    return std::make_unique<CTRListStore>();
}
