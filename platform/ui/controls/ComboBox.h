#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/core/Window.h"

namespace ui {

class ControlFactory;

// Combo box style bits, with the original's values. Only the drop-down list is built.
struct ComboBoxStyle {
    static constexpr uint32_t kDropDownList = 0x0003;
};

// A drop-down list: a field that shows the selected line, and a list that drops below it.
//
// As on the original, the height a template or Move gives is that of the field and the dropped
// list together: the window itself takes the field's height (the font's line height plus a
// little room), and the list gets the rest (at least one row). The list opens above the field
// when it would pass the bottom of the screen.
//
// A press and release on the field drops the list (on the release, so that a long press stays
// a right press): a pop-up of its own that holds the pen capture, with the selected line
// highlighted. A press and release on a line there chooses it: the list closes, the line becomes
// the selection and the parent hears the selection-change code through the command message, on
// every choice. A press anywhere outside the list closes it without a choice, and so does
// anything that takes the pen away (a modal start, another capture). The release of a press
// during which the list was dropped from code does nothing. Selecting from code notifies
// nobody.
//
// The window text is the selected line's.
class ComboBox : public Window {
public:
    ComboBox();
    ~ComboBox() override;

    // The lines, as ListBox keeps them.
    int AddString(std::wstring_view text);
    int InsertString(int index, std::wstring_view text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    std::wstring GetLBText(int index) const;

    // -1 when none is selected.
    int GetCurSel() const;
    // -1 selects none; false (and no change) for an index out of range.
    bool SetCurSel(int index);

    // Drops or closes the list as a press would, without a choice.
    void ShowDropDown(bool show);
    bool GetDroppedState() const;
    // The field and the dropped list together, as last given.
    int DroppedHeight() const { return m_droppedHeight; }
    int FieldHeight() const;
    // The dropped list's window, for the test driver (created only while dropped).
    const Window& DropListWindow() const;

    bool FocusOnPress() const override { return true; }
    Properties Describe() const override;

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnPaint(Dc& dc) override;
    bool OnEraseBackground(Dc& dc) override;
    Colorref BackgroundColor() const override;
    void OnLButtonDown(Point p) override;
    void OnLButtonUp(Point p) override;
    void OnCancelMode() override;
    void OnCaptureChanged(WindowId newHolder) override;
    void OnEnable(bool enabled) override;
    // A drop-down list's text is its selection's; other text is not taken.
    void OnSetText(std::wstring_view text) override {}
    void OnSetFont(Redraw redraw) override;
    void OnSize(Size client) override;

private:
    class DropList;
    friend class DropList;

    // Takes the field's height.
    void FitField();
    void ShowSelectionText();
    // A user's choice from the dropped list.
    void Choose(int index);

    std::unique_ptr<DropList> m_list;
    int m_droppedHeight = 0;
    bool m_tracking = false;  // a press on the field is under way
};

// Makes the factory create a ComboBox for the template class "ComboBox".
void RegisterComboBox(ControlFactory& factory);

}  // namespace ui
