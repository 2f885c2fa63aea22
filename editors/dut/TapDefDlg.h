#pragma once

#include <memory>
#include <string>

#include "editors/dut/TapDefIds.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Dialog.h"
#include "shell/PageTabs.h"

class CTapDefDlgP1;
class CTapDefDlgP2;

namespace ui {
class ImageList;
class WindowSystem;
}  // namespace ui

// The tap changer of one winding: the table of its positions in tap order (name, which is
// nominal, and with rated values the voltage) beside two pages that build the table from a few
// numbers: General (positions, bottom tap, one or three nominal taps and their naming) and
// Voltage (voltages from nominal and step, or from bottom and top). The table is the working
// copy; OK checks it, writes it into the definition at once and announces WM_DUT_CHANGED
// (3, winding). Cancel and a switch between remote and local operation write nothing.
//
// The table holds at most as many positions as the definition does (DUT_TAP_COUNT).
class CTapDefDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = tap_def_ids::kDialog;
    enum Tab { TAB_GENERAL, TAB_VOLTAGE };

    explicit CTapDefDlg(ui::WindowSystem& system);
    ~CTapDefDlg() override;

    // Opens on `startTab` for the winding; true when it ended with OK.
    [[nodiscard]] bool Run(int winding, int startTab);
    [[nodiscard]] int GetWinding() const { return m_nWinding; }

    // The table as the pages work on it.
    [[nodiscard]] int GetRowCount() const { return m_list.ItemCount(); }
    // New rows named on from the last row's number, unmarked and without voltage; never beyond
    // the definition's capacity.
    void AppendRows(int n);
    void RemoveLastRows(int n);
    void AdjustColumnWidths();
    void RenameTaps();
    // -1 when no row is nominal.
    [[nodiscard]] int FindNominalRow() const;
    void SetNominalRow(int row);
    [[nodiscard]] bool IsNominalRow(int row) const;
    // A further position at nominal voltage beside the nominal one, approachable or not.
    [[nodiscard]] bool IsExtraNominalRow(int row) const;
    // The voltage shown when above 0, else an empty cell.
    void SetVoltageCell(int row, float voltage);
    [[nodiscard]] bool IsSingleNominal() const;

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    intptr_t OnNotify(const ui::NotifyHeader& header) override;
    bool PreTranslate(const ui::Message& message) override;
    void OnPaint(ui::Dc& dc) override;
    void OnDestroy() override;

private:
    void LayoutControls();
    void FillTapTable();
    void OnCellClick(int row, int column);
    void EditTapName(int row);
    void EditTapVoltage(int row);
    [[nodiscard]] bool IsColumnUnlocked(int column) const;
    [[nodiscard]] bool ValidateAll();
    void StoreDefinition();
    void OnBnClickedOk();
    [[nodiscard]] intptr_t OnCustomDrawList(const ui::NotifyHeader& header) const;

    ui::WindowSystem& m_system;
    ui::TabControl m_tabCtrl;
    CMyButton m_btnOk;
    CMyButton m_btnCancel;
    ui::ListView m_list;
    std::shared_ptr<const ui::ImageList> m_imageList;
    CPageTabs m_pages{m_tabCtrl};
    CTapDefDlgP1* m_pGeneral = nullptr;
    CTapDefDlgP2* m_pVoltage = nullptr;
    int m_nWinding = 0;
    int m_nStartTab = 0;
    // The narrower column widths that leave room for the scroll bar are in use.
    bool m_bScrollBarWidths = false;
};

// The way into a winding's tap definition for the definition's Specification page and the tap
// selection's Define button: 0 the General, 1 the Voltage tab. True when the operator confirmed.
bool RunTapDefinition(ui::WindowSystem& system, int winding, int startTab);
