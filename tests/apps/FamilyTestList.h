/*
 * Supplies a result list with its column table, its titles and a store class working on a
 * FamilyTestStore that the test owns. The table fixes layout, sorting and switching, while
 * CellText turns a column number and the alternative shown into the text of one record field.
 * Edits, deletes and sorts change the test's own vector in place, so an entry number holds only
 * until the next delete or sort. The test steers the store through phase and refusesDelete and
 * reads back touches.
 */
#pragma once

// A result list for the family's tests over records the test holds: five columns, the first
// switching alone and the third and fourth together (the fourth names a phase in its title),
// three sortable headings, the description in the second column, and a details column whose
// touches the store notes. Three rows fit.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "apps/family/ResultList.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/ui/base/Geometry.h"

namespace apps_test {

struct FamilyTestRecord {
    int id = 0;
    std::wstring name;
    std::wstring note;
    // Per leg (columns 2 and 3).
    std::array<int, 2> volts{};
    std::array<int, 2> percent{};
    int temperature = 0;

    // Compares every field, id included, so two records with the same name still differ if one
    // reading does.
    friend bool operator==(const FamilyTestRecord&, const FamilyTestRecord&) = default;
};

// What the list works on, and what it leaves there.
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

enum FamilyTestSort { SORT_NAME, SORT_NOTE, SORT_TEMPERATURE };
// The values follow the order of kFamilyTestSwitches: SW_VALUES is 1, where that array holds
// Second, the percent text.
enum FamilyTestSwitch { SW_NAME, SW_VALUES };

inline constexpr std::array<ResultColumn, 5> kFamilyTestColumns = {{
    {{100, 90}, SW_NAME, SORT_NAME},
    {{200, 180}, kNoSwitch, SORT_NOTE},
    {{90, 80}, SW_VALUES},
    {{90, 80}, SW_VALUES},
    {{100, 90}, kNoSwitch, SORT_TEMPERATURE},
}};

// Names, and the values in percent.
inline constexpr std::array<ColumnAlternative, 2> kFamilyTestSwitches = {ColumnAlternative::First,
                                                                         ColumnAlternative::Second};

inline constexpr ResultListTable kFamilyTestTable{
    .columns = kFamilyTestColumns,
    .switches = kFamilyTestSwitches,
    .nDescriptionColumn = 1,
    .nVisibleRows = 3,
    .nRowHeight = 30,
    .pFont = &g_aFont16,
    .popupWidth = CChgDelDlg::Width::Narrow,
    .editMode = CKeyboardDlg::Mode::Line,
};

// The broken bar parts the two alternatives of one column and the currency sign parts the columns,
// which gives five titles to match kFamilyTestColumns. ColumnTitle fills in the @.
inline const std::wstring kFamilyTestTitles =
    L"Name\u00A6Code\u00A4Note\u00A4U [V]\u00A6U [%]\u00A4@ [V]\u00A6@ [%]\u00A4T [\u00B0C]";

class CFamilyTestListStore final : public CResultListStore {
public:
    // Keeps a reference, not a copy, so the test's store must outlive this object.
    explicit CFamilyTestListStore(FamilyTestStore& store) : m_store(store) {}

    [[nodiscard]] int GetCount() const override { return static_cast<int>(m_store.records.size()); }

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
                // Columns 2 and 3 map to legs 0 and 1: column 3 shows volts[1], or percent[1]
                // under the second alternative.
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
        m_store.records.at(static_cast<size_t>(entry)).note = text;
    }

    [[nodiscard]] bool DeleteRecord(int entry) override {
        // The range is tested before begin() + entry, which does no check itself: with three
        // records, entries 0 to 2 pass, and 3 returns false with nothing erased.
        if (m_store.refusesDelete || entry < 0 || entry >= GetCount()) {
            return false;
        }
        m_store.records.erase(m_store.records.begin() + entry);
        return true;
    }

    void SortRecords(int mode) override {
        // Stable, so equal keys keep their order: sorting by name and then by temperature leaves
        // records of one temperature in name order. A mode other than the first two sorts by
        // temperature.
        std::ranges::stable_sort(m_store.records,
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
            // With phase L2, "@ [V]" becomes "L2 [V]". The title must hold an @, as replace throws
            // std::out_of_range when find returns npos.
            title.replace(title.find(L'@'), 1, m_store.phase);
        }
        return title;
    }

    void OnCellTouched(int entry, int column, const ui::Rect& cell) override {
        m_store.touches.push_back({entry, column, cell});
    }

private:
    [[nodiscard]] const FamilyTestRecord& Record(int entry) const {
        // A negative entry turns into a huge index, so at() throws for it as for one past the end.
        return m_store.records.at(static_cast<size_t>(entry));
    }

    FamilyTestStore& m_store;
};

}  // namespace apps_test
