#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "apps/family/ResultList.h"
#include "apps/family/ResultListStore.h"
#include "apps/ratio/family/RatioAppDialog.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/gfx/Dc.h"

// What the turns ratio and the short-circuit impedance dialogs share: both measure winding 0
// against the second side shown, with its connections, rated values and taps, keep their results
// in a list that covers the graphic view, and answer the family's display messages in the same
// order. Each dialog says how it shows its own parts. User-interface thread only.
class CWindingPairDialog : public CRatioAppDialog {
public:
    // The dialog's list, the hidden label with its column titles, and the cover of the graphic
    // view in the list view.
    struct ListIds {
        int list = 0;
        int columnTitles = 0;
        int cover = 0;
    };
    CWindingPairDialog(ui::WindowSystem& system, const CAppFamilyMember& member, ListIds ids,
                       const ResultListTable& table, std::unique_ptr<CResultListStore> store);
    ~CWindingPairDialog() override;

    void RefreshAll();
    virtual void ShowSettings() = 0;
    virtual void ShowCurrentTaps() = 0;
    virtual void ShowRatedValues() = 0;
    virtual void ShowRecordingMode() = 0;
    virtual void UpdateSecondSideIcon() = 0;
    // The connection kinds, terminal sets and texts of the pair into the measurement and the
    // store, and what the screen shows of them.
    virtual void SetupConnections() = 0;
    // The stored result of the current pair and taps.
    virtual void ShowStoredResult() = 0;

    // The list's columns from the hidden titles label (once, at initialisation).
    void InitList();
    void RefreshList() { m_results.Refresh(); }
    void RefreshListAndScroll() { m_results.RefreshAndScroll(); }

    // The table drawn beside the diagrams: a heading row, three value rows and a closing strip.
    static constexpr int kTableRows = 5;
    static constexpr std::array<int, kTableRows + 1> kTableRowTops{70, 100, 120, 140, 160, 170};
    [[nodiscard]] static ui::Rect TableCell(int left, int right, int row);
    // The colour of a winding's values and diagram: purple for a winding of the shown pair, grey
    // for the others.
    [[nodiscard]] static ui::Colorref ValueColour(int winding);
    // `text` in the table's font on `back`, centred vertically.
    static void DrawTableCell(ui::Dc& dc, const ui::Rect& rect, std::wstring_view text,
                              ui::Colorref fore, ui::Colorref back);

protected:
    void AfterBusyChanged() override;
    void OnNewTest(int kind) override;
    void OnDutChanged(uintptr_t what, intptr_t item) override;
    void OnTapChanged(int winding, TapSource source) override;
    void OnSecondWindingToggled() override;
    // The settings changed (DATA_SETTINGS).
    void ShowChangedSettings();
    // List and cover in the list view, hidden in the graphic view.
    void ShowViewMode();
    // The drawn table between two of its columns' edges.
    void InvalidateTable(int left, int right);

    ui::ListView m_list;

private:
    ui::Static m_columnTitles;
    ui::Static m_cover;
    CResultList m_results;
};
