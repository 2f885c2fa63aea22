// The magnetic balance result list: three rows per stored record, one per injection, with the
// readings on the left, middle and right leg; the date, the supplied phase and the readings
// switch by a touch on their cells.
#include <array>
#include <memory>
#include <string>

#include "apps/family/RecordIdentity.h"
#include "apps/family/ResultList.h"
#include "apps/family/ResultListStore.h"
#include "apps/ratio/AppMB.h"
#include "foundation/DateTimeText.h"
#include "foundation/ui/UiGlobals.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataMB.h"

namespace {

// The switches of column 0, column 2 and columns 3 to 5.
enum Switch { SW_DATE, SW_APPLIED, SW_READINGS };

constexpr int kFirstLegColumn = 3;
// In a column title, where the leg's phase name goes.
constexpr wchar_t kPhasePlaceholder = L'@';

constexpr std::array<ResultColumn, 6> kColumns = {{
    {{109, 109}, SW_DATE},
    {{85, 80}},
    {{140, 135}, SW_APPLIED},
    {{115, 105}, SW_READINGS},
    {{115, 105}, SW_READINGS},
    {{115, 105}, SW_READINGS},
}};

// At first the list shows the time, the supplied phase and the voltages.
constexpr std::array<ColumnAlternative, 3> kSwitches = {
    ColumnAlternative::Second, ColumnAlternative::First, ColumnAlternative::First};

constexpr ResultListTable kTable{
    .columns = kColumns,
    .switches = kSwitches,
    .nDescriptionColumn = kNoColumn,
    .nVisibleRows = 9,
    .nRowHeight = 30,
    .pFont = &g_aFont16,
};

// One entry per injection of a record of the magnetic balance store.
class CMBListStore final : public CResultListStore {
public:
    [[nodiscard]] int GetCount() const override {
        return MB_INJECTIONS * theMeasDataMB->GetCount();
    }

    [[nodiscard]] std::wstring CellText(int entry, int column,
                                        ColumnAlternative shown) const override {
        const CMeasDataMB& store = *theMeasDataMB;
        const CMBRecord& record = store.GetRecord(entry / MB_INJECTIONS);
        const int j = entry % MB_INJECTIONS;
        const bool first = shown == ColumnAlternative::First;
        switch (column) {
            case 0:
                return FormatDateOrTime(record.Time, first ? DateOrTime::Date : DateOrTime::Time);
            case 1:
                return record.TapText;
            case 2:
                return first ? record.ColumnText.at(static_cast<size_t>(MbAppliedColumn(j)))
                             : store.FormatCurrent(record, true, j, 0);
            default: {
                // The supplied phase shows its ratio of 1 in percent.
                const int k = MbPositionOfColumn(j, column - kFirstLegColumn);
                return first ? store.FormatVoltage(record, true, j, k, 0)
                             : store.FormatPercent(record, true, j, k);
            }
        }
    }

    [[nodiscard]] CRecordIdentity Identity(int entry) const override {
        return CRecordIdentity(theMeasDataMB->GetRecord(entry / MB_INJECTIONS));
    }

    // The leg columns carry the phase names of the current connection.
    [[nodiscard]] std::wstring ColumnTitle(int column, std::wstring title) const override {
        if (column < kFirstLegColumn) {
            return title;
        }
        const std::wstring name = theMeasDataMB->GetName(column - kFirstLegColumn);
        std::wstring out;
        for (const wchar_t c : title) {
            if (c == kPhasePlaceholder) {
                out += name;
            } else {
                out += c;
            }
        }
        return out;
    }
};

}  // namespace

const ResultListTable& CAppMB::ListTable() {
    return kTable;
}

std::unique_ptr<CResultListStore> CAppMB::MakeListStore() {
    return std::make_unique<CMBListStore>();
}

void CAppMB::InitList() {
    SetResultList(m_results);
    m_results.Init(m_columnTitles.Text());
}
