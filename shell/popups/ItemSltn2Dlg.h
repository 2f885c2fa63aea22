#pragma once

#include <array>
#include <span>
#include <string>

#include "foundation/NoValue.h"
#include "shell/popups/ItemSltn2Ids.h"
#include "shell/popups/PickerDlg.h"

namespace ui {
class WindowSystem;
}

// The pop-up with which the operator chooses one of up to sixteen texts by touch: a column or
// a grid of buttons below or above the control that was touched, the current entry shown
// selected. Touching the current entry, or a touch outside, chooses nothing.
class CItemSltn2Dlg : public CPickerDlg {
public:
    static constexpr int kDialogId = item_sltn2_ids::kDialog;
    // The width percentage that keeps the anchor's own width.
    static constexpr int kAnchorWidth = NO_VALUE_INT;
    // No entry in the 16-pixel SimSun font.
    static constexpr int kNoSpecialFont = -1;

    explicit CItemSltn2Dlg(ui::WindowSystem& system);

    // Runs the pop-up beside `anchor` with the first `count` texts (at most sixteen, and no
    // more than there are), the entry `index` selected. True when another entry was chosen;
    // `index` is then its number, and stays as it was otherwise. Nothing to choose from opens
    // nothing and gives false.
    //
    // Layout: `columns` 1 gives one column as wide as `widthPercent` percent of the anchor
    // (kAnchorWidth: just as wide), reaching right from the anchor's left edge, or for a
    // negative percentage left from its right edge. Otherwise `columns` columns of buttons
    // `buttonWidth` wide, 0 choosing the columns by the count. The entry `specialFontIndex`
    // shows in the 16-pixel SimSun font (a language name in Chinese among others).
    [[nodiscard]] bool Pick(const ui::Window& anchor, PickerFont font,
                            std::span<const std::wstring> texts, int count, int& index, int columns,
                            int buttonWidth, int widthPercent, int specialFontIndex);

protected:
    bool OnInitDialog() override;
    void OnChoose(int index) override;

private:
    void PlaceButtons();
    void FillItems();

    const ui::Window* m_pAnchor = nullptr;
    PickerFont m_font = PickerFont::Language;
    std::array<std::wstring, kMaxButtons> m_strTexts;
    int m_nCount = 0;
    int m_nIndex = 0;
    int m_nColumns = 0;
    int m_nButtonWidth = 0;
    int m_nWidthPercent = kAnchorWidth;
    int m_nSpecialFont = kNoSpecialFont;
};
