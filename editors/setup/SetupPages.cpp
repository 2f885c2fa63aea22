/*
 * Creates the settings pages by kind and supplies the operations they share. Controls are looked
 * up by id at every call, and the helpers skip an id that is not found, so a page can pass ids
 * that its dialog lacks. Value fields work in two ways: PickValue opens a picker at once, while a
 * field beside presets goes through TouchTypedValueField, which first takes the field's option,
 * and TypedValueFieldColor, which tints the field until that option is checked.
 */
#include "editors/setup/SetupPages.h"

#include <array>
#include <cmath>
#include <utility>

#include "editors/setup/SetupApps.h"
#include "editors/setup/SetupDlgP1.h"
#include "editors/setup/SetupDlgP2.h"
#include "editors/setup/SetupDlgP3.h"
#include "editors/setup/SetupDlgP4.h"
#include "editors/setup/SetupDlgP5.h"
#include "editors/setup/SetupDlgP6.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/MyEdit.h"
#include "shell/MyLabel.h"
#include "shell/popups/ItemSltn1Dlg.h"
#include "testrecord/DataGlobals.h"

// The caller owns the page; the owner dialog is held by reference and must outlive it.
std::unique_ptr<CSetupPage> MakeSetupPage(SetupPageKind kind, ui::WindowSystem& system,
                                          CSetupDlg& owner) {
    switch (kind) {
        case SetupPageKind::Measurement:
            return std::make_unique<CSetupDlgP1>(system, owner);
        case SetupPageKind::Data:
            return std::make_unique<CSetupDlgP2>(system, owner);
        case SetupPageKind::TapControl:
            return std::make_unique<CSetupDlgP3>(system, owner);
        case SetupPageKind::Temperature:
            return std::make_unique<CSetupDlgP4>(system, owner);
        case SetupPageKind::Miscellaneous:
            return std::make_unique<CSetupDlgP5>(system, owner);
        case SetupPageKind::Rise:
            return std::make_unique<CSetupDlgP6>(system, owner);
    }
    // Reached by a kind without a case above, so a new kind needs its own case or callers get
    // null.
    return nullptr;
}

bool SameSetting(float a, float b) {
    // The tolerance is absolute: 1.0f and the next larger float differ by about 1.2e-7 and count
    // as different. A NaN equals nothing, not even itself.
    return std::fabs(a - b) <= 1e-8f;
}

CSetupPage::CSetupPage(ui::WindowSystem& system, int templateId, CSetupDlg& owner)
    : CMyPage(system, templateId), m_owner(owner), m_nApp(g_nActiveApp) {
    // Only the controls of OpenOnLongPress send these.
    for (const auto& [message, code] : {std::pair{WM_EDIT_RCLICK, ui::notify::kEditSetFocus},
                                        std::pair{WM_LABEL_RCLICK, ui::notify::kClicked}}) {
        // The message's w goes on as the control id, so a long press runs the same OnCommand
        // branch as a touch. The code is copied into the handler because the loop's pairs are gone
        // when it runs.
        OnMessage(message, [this, notifyCode = code](const ui::Message& m) {
            OnCommand(static_cast<int>(m.w), notifyCode, ui::WindowId{});
            return intptr_t{0};
        });
    }
}

void CSetupPage::OpenOnLongPress(std::initializer_list<int> fields,
                                 std::initializer_list<int> captions) {
    for (const int id : fields) {
        // Each control is allocated separately, so the bound reference stays valid when the vector
        // grows.
        Bind(id, *m_longPressCtls.emplace_back(std::make_unique<CMyEdit>()));
    }
    for (const int id : captions) {
        Bind(id, *m_longPressCtls.emplace_back(std::make_unique<CMyLabel>()));
    }
}

ui::Button* CSetupPage::ButtonOf(int id) const {
    // Null for a missing id and also for a control that is not a button.
    return dynamic_cast<ui::Button*>(FindDescendant(id));
}

bool CSetupPage::IsChecked(int id) const {
    const ui::Button* button = ButtonOf(id);
    return button != nullptr && button->GetCheck() == ui::CheckState::Checked;
}

void CSetupPage::SetChecked(int id, bool checked) {
    if (ui::Button* button = ButtonOf(id)) {
        button->SetCheck(checked ? ui::CheckState::Checked : ui::CheckState::Unchecked);
    }
}

void CSetupPage::SelectOption(std::initializer_list<int> group, int selected) {
    // A selected id outside the group leaves the whole group unchecked.
    for (const int id : group) {
        SetChecked(id, id == selected);
    }
}

int CSetupPage::SelectedOption(std::initializer_list<int> group) const {
    int index = 0;
    // The first checked button wins. With the group {21302, 21303} and 21303 checked the result is
    // 1, so the order of the list defines the meaning of the index.
    for (const int id : group) {
        if (IsChecked(id)) {
            return index;
        }
        ++index;
    }
    return -1;
}

std::wstring CSetupPage::CtlText(int id) const {
    const ui::Window* control = FindDescendant(id);
    // An empty result stands for an empty text as well as for a missing control.
    return control != nullptr ? control->Text() : std::wstring();
}

void CSetupPage::SetCtlText(int id, std::wstring_view text) {
    if (ui::Window* control = FindDescendant(id)) {
        control->SetText(text);
    }
}

void CSetupPage::EnableCtl(int id, bool enabled) {
    if (ui::Window* control = FindDescendant(id)) {
        control->SetEnabled(enabled);
    }
}

void CSetupPage::ShowCtl(int id, bool shown) {
    if (ui::Window* control = FindDescendant(id)) {
        control->SetVisible(shown);
    }
}

void CSetupPage::EnableCtls(std::initializer_list<int> ids, bool enabled) {
    for (const int id : ids) {
        EnableCtl(id, enabled);
    }
}

void CSetupPage::SetFontOf(std::initializer_list<int> ids,
                           const std::shared_ptr<const ui::Font>& font) {
    for (const int id : ids) {
        if (ui::Window* control = FindDescendant(id)) {
            control->SetFont(font);
        }
    }
}

void CSetupPage::LowerCtls(std::initializer_list<int> ids) {
    for (const int id : ids) {
        if (ui::Window* control = FindDescendant(id)) {
            control->Lower();
        }
    }
}

void CSetupPage::MoveCtl(int id, int x, int y, int width, int height) {
    if (ui::Window* control = FindDescendant(id)) {
        // Move takes edges, not a size: x 10, y 20, width 100 and height 30 become {10, 20, 110,
        // 50}.
        control->Move({x, y, x + width, y + height});
    }
}

void CSetupPage::MoveCtls(std::span<const CtlPlace> places) {
    for (const CtlPlace& place : places) {
        MoveCtl(place.id, place.x, place.y, place.width, place.height);
    }
}

bool CSetupPage::PickValue(SettingId setting, int captionId, int valueId, int variant) {
    SetFocus();
    ui::Window* value = FindDescendant(valueId);
    if (value == nullptr) {
        return false;
    }
    CItemSltn1Dlg picker(*System());
    return picker.Pick(setting, FindDescendant(captionId), value, PickerFont::Language, variant);
}

bool CSetupPage::TouchTypedValueField(int optionId) {
    SetFocus();
    if (IsChecked(optionId)) {
        return true;
    }
    // The option is clicked rather than just checked. The result stays false even though the
    // option may now be checked, so this first touch opens no keypad.
    if (ui::Button* option = ButtonOf(optionId)) {
        option->Click();
    }
    return false;
}

void CSetupPage::RefreshTypedValueField(int fieldId) {
    SetFocus();
    if (ui::Window* field = FindDescendant(fieldId)) {
        field->Invalidate();
    }
}

ui::CtlColor CSetupPage::TypedValueFieldColor(ui::Dc& dc, const ui::Window& control, int fieldId,
                                              int optionId) {
    constexpr ui::Colorref kPresetFieldColor = ui::Rgb(230, 230, 240);
    // The tint needs all three: the right control, enabled, and its option not checked. Otherwise
    // an empty CtlColor is returned.
    if (&control != FindDescendant(fieldId) || !control.IsEnabled() || IsChecked(optionId)) {
        return {};
    }
    // The text background gets the colour of the fill, or the characters would stand in boxes of
    // another colour.
    dc.SetBkColor(kPresetFieldColor);
    return ui::CtlColor::Fill(kPresetFieldColor);
}

void CSetupPage::TakeTitlePart(bool second) {
    std::array<std::wstring, 2> parts;
    const int count = SplitText(Text(), parts, kPartSeparator);
    // The whole caption is overwritten by the chosen part, so the other part is lost and the
    // choice can be made once per caption text. A caption without a second part gives its first
    // part even when the second is asked for.
    SetText(second && count > 1 ? parts[1] : parts[0]);
}
