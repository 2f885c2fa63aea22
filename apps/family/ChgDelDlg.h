#pragma once

#include <string>
#include <string_view>

#include "apps/family/ChgDelIds.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/controls/Static.h"
#include "shell/popups/PickerDlg.h"

namespace ui {
class Dc;
class Window;
class WindowSystem;
}  // namespace ui

// The pop-up a result list offers on a touch on a row's description: change the description or
// delete the measurement. It stands right of the touched cell with the description as its
// title, and is worked with one finger like the pickers: the button under the finger on the
// release is the choice, a release anywhere else chooses nothing.
class CChgDelDlg : public CPickerDlg {
public:
    static constexpr int kDialogId = chg_del_ids::kDialog;
    static constexpr ui::Colorref kBackground = ui::Rgb(137, 138, 158);

    enum class Choice { ChangeDescription = 0, DeleteMeasurement = 1 };
    // The wide pop-up suits the lists with long descriptions.
    enum class Width { Narrow, Wide };

    explicit CChgDelDlg(ui::WindowSystem& system);

    // Opens the pop-up beside `item` (the touched cell, screen coordinates) with `title`; true
    // when a button was chosen, and only then `choice` says which.
    [[nodiscard]] bool Show(const ui::Rect& item, std::wstring_view title, Choice& choice);
    [[nodiscard]] bool ShowWide(const ui::Rect& item, std::wstring_view title, Choice& choice,
                                Width width);

protected:
    bool OnInitDialog() override;
    ui::Colorref BackgroundColor() const override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    void OnChoose(int index) override;

private:
    void Place();

    ui::Static m_title;
    ui::Rect m_rcItem;
    std::wstring m_strTitle;
    Choice m_choice = Choice::ChangeDescription;
    Width m_width = Width::Narrow;
};
