#pragma once

// The pickers as the pages and application dialogs run them: a screen-filling window of the
// caller with a caption label and a value control that the test places anywhere, the program's
// built-in texts and prefixes, and the picker run on the user-interface thread, open until the
// test touches the screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ShellUiTest.h"
#include "foundation/NumberText.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/Window.h"
#include "resources/Strings.h"
#include "shell/popups/PickerDlg.h"

namespace shell_test {

// The caller's window: it can open a picker on a press, as a field does when it gains the focus.
class CallerWindow : public ui::Window {
public:
    std::function<void()> onPress;

protected:
    void OnLButtonDown(ui::Point) override {
        if (onPress) {
            onPress();
        }
    }
};

class PickerTest : public ShellUiTest {
protected:
    // The picker's dialog and its first button.
    PickerTest(int dialogId, int firstButtonId)
        : m_dialogId(dialogId), m_firstButtonId(firstButtonId) {
        LoadPrefixTexts();
        caller = &ui.Make<CallerWindow>();
        caption = &ui.Make<ui::Static>();
        value = &ui.Make<ui::Static>();
        driver.Do([this] {
            ASSERT_TRUE(
                caller
                    ->Create(ui.System(), {nullptr, nullptr, ui::kScreenRect,
                                           ui::style::kPopup | ui::style::kVisible, 0, L"", 0})
                    .ok());
            const uint32_t shown = ui::style::kChild | ui::style::kVisible;
            ASSERT_TRUE(caption
                            ->Create(ui.System(),
                                     {caller, nullptr, {10, 10, 150, 40}, shown, 0, L"Current", 1})
                            .ok());
            ASSERT_TRUE(
                value->Create(ui.System(), {caller, nullptr, {10, 40, 150, 70}, shown, 0, L"", 2})
                    .ok());
        });
    }

    ~PickerTest() override {
        for (std::wstring* prefix : {&g_strPrefixGiga, &g_strPrefixMega, &g_strPrefixKilo,
                                     &g_strPrefixMilli, &g_strPrefixMicro, &g_strPrefixNano}) {
            prefix->clear();
        }
    }

    // Puts the value control at `rect` (screen coordinates) with the text.
    void SetValue(const ui::Rect& rect, const std::wstring& text) {
        driver.Do([this, rect, text] {
            value->Move(rect);
            value->SetText(text);
        });
    }
    std::wstring ValueText() { return driver.Text(value->Id()); }

    // Runs the picker as its caller does and returns with it open.
    void Open(const std::function<bool()>& pick) {
        // The slot outlives the fixture: a test that ends with the picker open has it answer
        // while the fixture is being taken down.
        driver.Do([slot = m_answer, pick] {
            slot->reset();
            *slot = pick();
        });
        ASSERT_TRUE(driver.FindTop(m_dialogId)) << "the picker opened";
    }
    std::optional<bool> Answer() {
        return driver.Read<std::optional<bool>>([slot = m_answer] { return *slot; });
    }

    ui::WindowId Picker() { return driver.Top(m_dialogId); }
    bool PickerOpen() { return static_cast<bool>(driver.FindTop(m_dialogId)); }
    ui::WindowId Button(int i) { return driver.Ctl(Picker(), m_firstButtonId + i); }
    int ShownButtons() {
        int shown = 0;
        for (int i = 0; i < CPickerDlg::kMaxButtons; ++i) {
            shown += driver.Visible(Button(i)) ? 1 : 0;
        }
        return shown;
    }
    std::vector<int> SelectedButtons() {
        std::vector<int> selected;
        for (int i = 0; i < CPickerDlg::kMaxButtons; ++i) {
            if (driver.Describe(Button(i)).at("selected") == L"1") {
                selected.push_back(i);
            }
        }
        return selected;
    }
    // The rectangle of a control in the picker's client area, inside its one-pixel border.
    ui::Rect InPicker(ui::WindowId control) {
        const ui::Rect popup = driver.ScreenRect(Picker());
        return driver.ScreenRect(control).Offset(-popup.left - 1, -popup.top - 1);
    }

    // A touch where the operator would touch the control: the picker holds the pen, so the
    // touch goes to it whatever lies there.
    void Touch(ui::WindowId control) {
        const std::optional<ui::Point> at = driver.ClickPoint(control);
        ASSERT_TRUE(at) << "the control shows";
        driver.ClickAt(*at);
    }
    // A touch, or the switch to remote, that closes the picker without a choice.
    struct Dismissal {
        const char* name;
        std::function<void()> close;
    };
    // Each dismissal closes the picker that `open` opens, holding the pen, without an answer and
    // frees the pen; `kept`, when given, then looks at what the caller kept.
    void ExpectDismissed(const std::function<void()>& open,
                         std::initializer_list<Dismissal> dismissals,
                         const std::function<void()>& kept = {}) {
        for (const Dismissal& dismissal : dismissals) {
            SCOPED_TRACE(dismissal.name);
            open();
            EXPECT_EQ(CaptureHolder(), Picker());
            dismissal.close();
            EXPECT_EQ(Answer(), false);
            EXPECT_FALSE(PickerOpen());
            EXPECT_EQ(CaptureHolder(), ui::WindowId{}) << "the pen is free again";
            if (kept) {
                kept();
            }
        }
    }
    ui::WindowId CaptureHolder() {
        return driver.Read<ui::WindowId>([&] {
            const ui::Window* holder = ui.System().Capture();
            return holder != nullptr ? holder->Id() : ui::WindowId{};
        });
    }
    void Screenshot(const std::string& name) {
        const std::filesystem::path shot =
            std::filesystem::current_path() / "artefacts" / (name + ".png");
        std::filesystem::create_directories(shot.parent_path());
        EXPECT_TRUE(driver.Screenshot(shot).ok());
    }

    resources::BuiltInStrings strings;
    CallerWindow* caller = nullptr;
    ui::Static* caption = nullptr;
    ui::Static* value = nullptr;
    std::shared_ptr<std::optional<bool>> m_answer = std::make_shared<std::optional<bool>>();
    std::optional<bool>& answer = *m_answer;  // UI thread

private:
    int m_dialogId;
    int m_firstButtonId;
};

}  // namespace shell_test
