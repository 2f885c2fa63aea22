#pragma once

// The definition's editors as the program runs them: the instrument on the simulated YNd11
// transformer (InstrumentUiTest), the built-in texts with their unit prefixes, the editors opened
// on the user-interface thread and left open for the test to touch, and the pop-ups they open
// (keyboard, keypad, message box) answered as the operator would.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NumberText.h"
#include "foundation/ui/MsgDlgIds.h"
#include "instrument/AppIds.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/TabControl.h"
#include "shell/popups/KeyboardIds.h"
#include "shell/popups/KeypadIds.h"
#include "tests/shell/InstrumentUiTest.h"

namespace editors_test {

class DutUiTest : public shell_test::InstrumentUiTest {
protected:
    DutUiTest() { LoadPrefixTexts(); }
    ~DutUiTest() override {
        for (std::wstring* prefix : {&g_strPrefixGiga, &g_strPrefixMega, &g_strPrefixKilo,
                                     &g_strPrefixMilli, &g_strPrefixMicro, &g_strPrefixNano}) {
            prefix->clear();
        }
    }

    // Runs the editor as its caller does; it returns with the editor open.
    void Open(const std::function<bool()>& run, int dialogId) {
        // The slot outlives the fixture: a test that ends with the editor open has it answer
        // while the fixture is being taken down.
        driver.Do([slot = m_outcome, run] {
            slot->reset();
            *slot = run();
        });
        ASSERT_TRUE(driver.FindTop(dialogId)) << "the editor opened";
    }
    // The editor's answer once it has closed.
    std::optional<bool> Outcome() {
        return driver.Read<std::optional<bool>>([slot = m_outcome] { return *slot; });
    }

    ui::WindowId Ctl(int dialogId, int id) { return driver.Ctl(driver.Top(dialogId), id); }
    bool Checked(ui::WindowId box) { return driver.Describe(box).at("check") == L"1"; }

    // The text keyboard, open: its caption, then the text typed over the field's.
    std::wstring KeyboardCaption() { return driver.Text(driver.Top(keyboard_ids::kDialog)); }
    void TypeOnKeyboard(const std::wstring& text) {
        SetText(Ctl(keyboard_ids::kDialog, keyboard_ids::kEntry), text);
        driver.Click(Ctl(keyboard_ids::kDialog, keyboard_ids::kOk));
    }
    // The number keypad, open: the entry in the unit of unit button `unit`.
    void TypeOnKeypad(const std::wstring& number, int unit) {
        driver.Click(Ctl(keypad_ids::kDialog, keypad_ids::kFirstUnit + unit));
        SetText(Ctl(keypad_ids::kDialog, keypad_ids::kEntry), number);
        driver.Click(Ctl(keypad_ids::kDialog, keypad_ids::kOk));
    }
    // The number keypad, open, for a value without unit buttons.
    void TypeNumber(const std::wstring& number) {
        SetText(Ctl(keypad_ids::kDialog, keypad_ids::kEntry), number);
        driver.Click(Ctl(keypad_ids::kDialog, keypad_ids::kOk));
    }
    // The open message box's text, which it then closes with OK.
    std::wstring AnswerMessage() {
        std::wstring text = driver.Text(Ctl(msg_dlg_ids::kDialog, msg_dlg_ids::kText));
        driver.Answer(msg_dlg_ids::kButton1);
        return text;
    }

    void SetText(ui::WindowId window, const std::wstring& text) {
        driver.Do([&] { ui.System().Find(window)->SetText(text); });
    }
    // The texts of a report list, row by row.
    std::vector<std::vector<std::wstring>> Table(ui::WindowId list) {
        return driver.Read<std::vector<std::vector<std::wstring>>>([&] {
            const auto* view = static_cast<const ui::ListView*>(ui.System().Find(list));
            std::vector<std::vector<std::wstring>> rows;
            for (int i = 0; i < view->ItemCount(); ++i) {
                std::vector<std::wstring> row;
                row.reserve(static_cast<size_t>(view->ColumnCount()));
                for (int c = 0; c < view->ColumnCount(); ++c) {
                    row.push_back(view->ItemText(i, c));
                }
                rows.push_back(row);
            }
            return rows;
        });
    }
    // Touches a cell of a report list.
    void TouchCell(ui::WindowId list, int row, int column) {
        const ui::Point at = driver.Read<ui::Point>([&] {
            const auto* view = static_cast<const ui::ListView*>(ui.System().Find(list));
            const ui::Rect label = view->LabelRect(row).value();
            int left = 0;
            for (int c = 0; c < column; ++c) {
                left += view->ColumnWidth(c);
            }
            const ui::Point p{left + view->ColumnWidth(column) / 2, (label.top + label.bottom) / 2};
            return view->ClientToScreen(p);
        });
        driver.ClickAt(at);
    }

    // Results of these applications are present, of no others.
    void SetResults(const std::vector<int>& apps) {
        driver.Do([&] {
            for (int app = 0; app < APP_COUNT; ++app) {
                theMeasStatus->SetDataPresent(app, false);
            }
            for (const int app : apps) {
                theMeasStatus->SetDataPresent(app, true);
            }
        });
    }

    // Touches a tab of a tab control.
    void TouchTab(ui::WindowId tabControl, int index) {
        const ui::Point at = driver.Read<ui::Point>([&] {
            const auto* tabs = static_cast<const ui::TabControl*>(ui.System().Find(tabControl));
            const ui::Rect r = tabs->ClientToScreen(tabs->ItemRect(index));
            return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
        driver.ClickAt(at);
    }
    int SelectedTab(ui::WindowId tabControl) {
        return driver.Read<int>([&] {
            return static_cast<const ui::TabControl*>(ui.System().Find(tabControl))->GetCurSel();
        });
    }

    std::shared_ptr<std::optional<bool>> m_outcome = std::make_shared<std::optional<bool>>();
    std::optional<bool>& outcome = *m_outcome;  // UI thread
};

}  // namespace editors_test
