#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/MyPage.h"
#include "testrecord/AppRegistry.h"
#include "testrecord/SettingTable.h"

namespace ui {
class Button;
class Font;
class Window;
class WindowSystem;
}  // namespace ui

class CSetupDlg;

// Where a page puts one of its controls for a group of settings whose layout differs from the
// template's.
struct CtlPlace {
    int id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Whether each row of a page's table of settings groups stands at its group's place, so that
// the table is read by the group.
template <class Rows>
constexpr bool InGroupOrder(const Rows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].settings != static_cast<AppSettings>(i)) {
            return false;
        }
    }
    return true;
}

// A page of the settings dialog: what every page shares on top of the tabbed-page rules, the
// small control operations by id that the field maps are written in, and the value picker that
// every numeric field opens.
class CSetupPage : public CMyPage {
public:
    CSetupPage(ui::WindowSystem& system, int templateId, CSetupDlg& owner);

    // Locks the fields of the page while a running measurement depends on them.
    virtual void SetReadOnly() {}

protected:
    CSetupDlg& Owner() { return m_owner; }
    // The active application, as the page was made for.
    [[nodiscard]] int App() const { return m_nApp; }
    // Its group of settings.
    [[nodiscard]] AppSettings Settings() const { return AppRegistration(m_nApp).settings; }

    [[nodiscard]] ui::Button* ButtonOf(int id) const;
    [[nodiscard]] bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    // Checks the button and unchecks the others of the list.
    void SelectOption(std::initializer_list<int> group, int selected);
    // The index in the list of the checked button, -1 for none.
    [[nodiscard]] int SelectedOption(std::initializer_list<int> group) const;
    [[nodiscard]] std::wstring CtlText(int id) const;
    void SetCtlText(int id, std::wstring_view text);
    void EnableCtl(int id, bool enabled);
    void ShowCtl(int id, bool shown);
    void EnableCtls(std::initializer_list<int> ids, bool enabled);
    void SetFontOf(std::initializer_list<int> ids, const std::shared_ptr<const ui::Font>& font);
    // Group frames lie under what they frame.
    void LowerCtls(std::initializer_list<int> ids);
    void MoveCtl(int id, int x, int y, int width, int height);
    void MoveCtls(std::span<const CtlPlace> places);

    // The value picker of setting `kind` beside field `valueId`, titled by `captionId`'s text; the
    // page takes the focus first, so that the next touch of the field opens it again. True when
    // a value went into the field.
    bool PickValue(SettingId setting, int captionId, int valueId, int variant = 0);

    // A value field beside presets and a "typed value" option: a touch of the field first only
    // takes that option (the next touch edits); true when the option was already taken and the
    // caller opens its keypad.
    bool TouchTypedValueField(int optionId);
    // Repaints the field after its option changed.
    void RefreshTypedValueField(int fieldId);
    // While a preset is chosen the enabled field shows greyed blue.
    ui::CtlColor TypedValueFieldColor(ui::Dc& dc, const ui::Window& control, int fieldId,
                                      int optionId);

    // The title of a two-part caption "first¤second": the first part, or the second for
    // `second`.
    void TakeTitlePart(bool second);

    // Fields and captions that answer the pen held down as they answer a touch: OnCommand gets
    // the field's focus or the caption's click. For the constructor, before the page is made.
    void OpenOnLongPress(std::initializer_list<int> fields, std::initializer_list<int> captions);

private:
    CSetupDlg& m_owner;
    int m_nApp = 0;
    // The controls of OpenOnLongPress, in place of the template's plain ones.
    std::vector<std::unique_ptr<ui::Window>> m_longPressCtls;
};

// The page of a kind, made for the active application.
[[nodiscard]] std::unique_ptr<CSetupPage> MakeSetupPage(SetupPageKind kind,
                                                        ui::WindowSystem& system, CSetupDlg& owner);

// The same float comparison as the settings record's: equal within 1e-8.
[[nodiscard]] bool SameSetting(float a, float b);
