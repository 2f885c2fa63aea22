#pragma once

#include <string>

#include "apps/family/RecordIdentity.h"
#include "platform/ui/base/Geometry.h"

// Which of a switchable column's two titles and contents the column shows: the first or the
// second of its "first¦second" pair.
enum class ColumnAlternative { First, Second };

// What a result list asks of its result store. An entry is what one row shows: a record, or
// one phase of a record for the stores that list their phases row by row; entries count from 0
// in the store's order. A list whose table has no description column never asks for the
// description, its delete or its caption, and one without sort modes never sorts.
class CResultListStore {
public:
    virtual ~CResultListStore() = default;

    [[nodiscard]] virtual int GetCount() const = 0;
    // The text of a cell; `shown` is First for a column without a switch.
    [[nodiscard]] virtual std::wstring CellText(int entry, int column,
                                                ColumnAlternative shown) const = 0;
    [[nodiscard]] virtual CRecordIdentity Identity(int entry) const = 0;

    [[nodiscard]] virtual std::wstring GetDescription(int entry) const { return {}; }
    virtual void SetDescription(int entry, const std::wstring& text) {}
    // Deletes the entry's record and closes the gap behind it; false when there was nothing to
    // delete.
    [[nodiscard]] virtual bool DeleteRecord(int entry) { return false; }
    virtual void SortRecords(int mode) {}
    // The keyboard's caption for the entry's description; `title` is the description column's.
    [[nodiscard]] virtual std::wstring EditCaption(int entry, const std::wstring& title) const {
        return title;
    }
    // The heading a column shows, from its title in the titles label (stores that name a
    // setting or a phase in it fill that in).
    [[nodiscard]] virtual std::wstring ColumnTitle(int column, std::wstring title) const {
        return title;
    }
    // A touch on a cell of a column with neither a switch nor the description (the details of
    // a value); `cell` is the cell's screen rectangle.
    virtual void OnCellTouched(int entry, int column, const ui::Rect& cell) {}
};
