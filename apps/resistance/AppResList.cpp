// The winding resistance result list: one row per record in six columns, the first switching
// between time and date, sorted by the first two headings, the description in the second, and
// the temperatures a record was corrected with behind its temperature cell.
#include <array>
#include <memory>
#include <string>

#include "apps/family/RecordIdentity.h"
#include "apps/family/ResultList.h"
#include "apps/family/ResultListStore.h"
#include "apps/resistance/AppRes.h"
#include "foundation/DateTimeText.h"
#include "foundation/NumberText.h"
#include "foundation/ui/UiGlobals.h"
#include "shell/MeasTempDlg.h"
#include "shell/graph/WindingLayout.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataRes.h"

namespace {

// The store's sort modes.
constexpr int kSortByTime = 0;
constexpr int kSortByDescription = 1;

enum AppResListColumn {
    COL_RES_TIME,
    COL_DESCRIPTION,
    COL_CURRENT,
    COL_TEMPERATURE,
    COL_R,
    COL_R_CORRECTED
};

// The one switch, of the first column.
enum Switch { SW_DATE };

constexpr std::array<ResultColumn, 6> kAppResListColumns = {{
    {{109, 104}, SW_DATE, kSortByTime},
    {{160, 155}, kNoSwitch, kSortByDescription},
    {{105, 95}},
    {{95, 85}},
    {{105, 100}},
    {{105, 100}},
}};

// "Date¦Time": the time at first.
constexpr std::array<ColumnAlternative, 1> kSwitches = {ColumnAlternative::Second};

constexpr ResultListTable kAppResListTable{
    .columns = kAppResListColumns,
    .switches = kSwitches,
    .nDescriptionColumn = COL_DESCRIPTION,
    .nVisibleRows = 9,
    .nRowHeight = 30,
    .pFont = &g_aFont16,
    .popupWidth = CChgDelDlg::Width::Narrow,
    .editMode = CKeyboardDlg::Mode::Line,
};

// The corrected column without correction.
constexpr wchar_t kNoCorrection[] = L"--";
// Where the corrected column's title names the reference temperature.
constexpr wchar_t kRefTempMark = L'@';
// Three significant digits, trailing zeros stripped.
constexpr uint32_t kRefTempFormat = 259;

// One entry per record of the resistance store.
class CResListStore final : public CResultListStore {
public:
    explicit CResListStore(ui::Window& owner) : m_owner(owner) {}

    [[nodiscard]] int GetCount() const override { return theMeasDataRes->GetCount(); }

    [[nodiscard]] std::wstring CellText(int entry, int column,
                                        ColumnAlternative shown) const override {
        const CResRecord& record = theMeasDataRes->GetRecord(entry);
        switch (column) {
            case COL_RES_TIME:
                return FormatDateOrTime(record.m_time, shown == ColumnAlternative::First
                                                           ? DateOrTime::Date
                                                           : DateOrTime::Time);
            case COL_DESCRIPTION:
                return record.m_strDescription;
            case COL_CURRENT:
                return CMeasDataRes::FormatRecordCurrent(record, true);
            case COL_TEMPERATURE:
                return CMeasDataRes::FormatRecordTemperature(record, true);
            case COL_R:
                return CMeasDataRes::FormatRecordResistance(record, 0);
            case COL_R_CORRECTED:
                return theSetupData->GetTempCorrection() != 0
                           ? CMeasDataRes::FormatRecordCorrectedResistance(
                                 record, 0, {*theDutData, *theSetupData})
                           : kNoCorrection;
            default:
                return {};
        }
    }

    [[nodiscard]] CRecordIdentity Identity(int entry) const override {
        return CRecordIdentity(theMeasDataRes->GetRecord(entry));
    }

    [[nodiscard]] std::wstring GetDescription(int entry) const override {
        return theMeasDataRes->GetRecord(entry).m_strDescription;
    }

    void SetDescription(int entry, const std::wstring& text) override {
        theMeasDataRes->GetRecord(entry).m_strDescription = text;
    }

    [[nodiscard]] bool DeleteRecord(int entry) override {
        CMeasDataRes& store = *theMeasDataRes;
        if (!store.DeleteRecord(entry)) {
            return false;
        }
        store.CompactRecords(entry);
        return true;
    }

    void SortRecords(int mode) override { theMeasDataRes->SortRecords(mode); }

    // A classic record by the title alone (its description is its label); an automated one by
    // its winding, its tap where the winding has a tap changer, and its terminal pair.
    [[nodiscard]] std::wstring EditCaption(int entry, const std::wstring& title) const override {
        const CResRecord& record = theMeasDataRes->GetRecord(entry);
        const int w = record.m_nWinding;
        if (w < 0) {
            return title;
        }
        const CDutData& dut = *theDutData;
        std::wstring what = dut.GetWindingName(w);
        if (record.m_nTap >= 0 && dut.HasTapChanger(w)) {
            what += L", " + dut.GetTapName(w, record.m_nTap);
        }
        what += L", " +
                dut.FormatTerminalPair(w, record.m_nPhase, true, theSetupData->GetYnZnMeas() != 0);
        return title + L" (" + what + L")";
    }

    [[nodiscard]] std::wstring ColumnTitle(int column, std::wstring title) const override {
        if (column == COL_R_CORRECTED) {
            const size_t mark = title.find(kRefTempMark);
            if (mark != std::wstring::npos) {
                title.replace(mark, 1,
                              FormatSignificant(theSetupData->GetTempRef(), kRefTempFormat));
            }
        }
        return title;
    }

    // The temperatures the record was taken with.
    void OnCellTouched(int entry, int column, const ui::Rect& cell) override {
        if (column != COL_TEMPERATURE) {
            return;
        }
        const CResRecord& record = theMeasDataRes->GetRecord(entry);
        CMeasTempDlg details(*m_owner.System());
        (void)details.Show(cell, record.m_afSensor, record.m_fMeanTemp, record.m_fManualTemp);
    }

private:
    ui::Window& m_owner;
};

}  // namespace

const ResultListTable& CAppRes::ListTable() {
    return kAppResListTable;
}

std::unique_ptr<CResultListStore> CAppRes::MakeListStore(ui::Window& owner) {
    return std::make_unique<CResListStore>(owner);
}

void CAppRes::InitList() {
    SetResultList(m_results);
    m_results.Init(m_columnTitles.Text());
}

void CAppRes::ShowList() {
    m_list.SetVisible(IsListView());
}
