#pragma once

// The settings dialog as the main dialog's Setup key opens it: over the live test of the test's
// own, with the built-in texts and prefixes, run on the user-interface thread and open until the
// test ends it.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editors/setup/SetupDlg.h"
#include "editors/setup/SetupIds.h"
#include "foundation/NumberText.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Styles.h"
#include "resources/Strings.h"
#include "shell/ProgramState.h"
#include "shell/popups/ItemSltn1Ids.h"
#include "shell/popups/KeypadIds.h"
#include "testkit/LiveTestRig.h"
#include "testrecord/DataGlobals.h"
#include "tests/shell/BroadcastRecorder.h"
#include "tests/shell/ShellUiTest.h"

namespace editors_test {

inline constexpr int kSetup = CSetupDlg::kDialogId;

// The settings dialog's driving over a fixture that provides the user-interface thread and the
// data globals (the live-test rig, or the instrument on the simulated hardware).
template <class Base>
class SetupFixture : public Base {
protected:
    SetupFixture() {
        LoadPrefixTexts();
        this->driver.Do([this] {
            ASSERT_TRUE(setupRecorder
                            .Create(this->ui.System(),
                                    {nullptr, nullptr, {0, 0, 1, 1}, ui::style::kPopup, 0, L"", 0})
                            .ok());
            g_bRebootNeeded = 0;
        });
    }
    ~SetupFixture() override {
        this->driver.Do([this] {
            g_nActiveApp = -1;
            g_bRebootNeeded = 0;
            setupRecorder.Destroy();
        });
        for (std::wstring* prefix : {&g_strPrefixGiga, &g_strPrefixMega, &g_strPrefixKilo,
                                     &g_strPrefixMilli, &g_strPrefixMicro, &g_strPrefixNano}) {
            prefix->clear();
        }
    }

    // Opens the dialog for application `app`; it returns with the dialog open.
    void Open(int app, int tab = 0, bool readOnly = false) {
        // The slot outlives the fixture: a test that ends with the dialog open has it answer
        // while the fixture is being taken down (the fixture is used only before the dialog).
        this->driver.Do([this, slot = m_result, app, tab, readOnly] {
            slot->reset();
            setupRecorder.seen.clear();
            g_nActiveApp = app;
            *slot = RunSetupDialog(L"App", tab, readOnly);
        });
        ASSERT_TRUE(this->driver.FindTop(kSetup)) << "the settings dialog opened";
    }
    std::optional<bool> Result() {
        return this->driver.template Read<std::optional<bool>>([slot = m_result] { return *slot; });
    }
    ui::WindowId Dialog() { return this->driver.Top(kSetup); }
    ui::WindowId Ctl(int id) { return this->driver.Ctl(Dialog(), id); }
    // A control of a page (the pages are children of the dialog).
    ui::WindowId PageCtl(int id) { return this->driver.Ctl(Dialog(), id); }
    std::vector<std::wstring> Tabs() {
        const ui::WindowId dialog = Dialog();
        return this->driver.template Read<std::vector<std::wstring>>([this, dialog] {
            const ui::TabControl& tabs = *Find<ui::TabControl>(dialog, setup_ids::kTab);
            std::vector<std::wstring> texts;
            texts.reserve(static_cast<size_t>(tabs.ItemCount()));
            for (int i = 0; i < tabs.ItemCount(); ++i) {
                texts.push_back(tabs.ItemText(i));
            }
            return texts;
        });
    }
    void SelectTab(int index) {
        const ui::WindowId dialog = Dialog();
        const ui::Point at = this->driver.template Read<ui::Point>([&] {
            const ui::TabControl& tabs = *Find<ui::TabControl>(dialog, setup_ids::kTab);
            const ui::Rect r = tabs.ClientToScreen(tabs.ItemRect(index));
            return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
        this->driver.ClickAt(at);
    }
    // UI thread; `dialog` is Dialog(), read before.
    template <class T>
    T* Find(ui::WindowId dialogId, int id) {
        ui::Window* dialog = this->ui.System().Find(dialogId);
        if (dialog == nullptr) {
            return nullptr;
        }
        return id == 0 ? dynamic_cast<T*>(dialog) : dynamic_cast<T*>(dialog->FindDescendant(id));
    }
    // Touches a field (or its label) of the shown page and goes through the value picker's
    // "User Defined" to the keypad; returns with the keypad open.
    void OpenKeypad(int fieldId) {
        this->driver.Click(PageCtl(fieldId));
        ASSERT_TRUE(this->driver.FindTop(item_sltn1_ids::kDialog)) << "the value picker opened";
        // The picker holds the pen: the touch goes to it wherever it lands.
        const std::optional<ui::Point> at = this->driver.ClickPoint(this->driver.Ctl(
            this->driver.Top(item_sltn1_ids::kDialog), item_sltn1_ids::kUserDefinedField));
        ASSERT_TRUE(at) << "the picker shows its field";
        this->driver.ClickAt(*at);
        ASSERT_TRUE(this->driver.FindTop(keypad_ids::kDialog)) << "the keypad opened";
    }
    ui::WindowId KeypadCtl(int id) {
        return this->driver.Ctl(this->driver.Top(keypad_ids::kDialog), id);
    }
    // Types into the open keypad and presses its OK: true when it took the entry (and closed).
    bool TypeOnKeypad(const std::wstring& typed) {
        this->driver.Click(KeypadCtl(keypad_ids::kClear));
        this->driver.Type(typed);
        this->driver.Click(KeypadCtl(keypad_ids::kOk));
        return !this->driver.FindTop(keypad_ids::kDialog);
    }
    // The keypad's range line shows the mark of a refused entry.
    bool RangeMarked() {
        const ui::Rect r = this->driver.ScreenRect(KeypadCtl(keypad_ids::kRange));
        return this->Pixel(r.right - 3, r.top + 3) == ui::Colorref{0x6464FF};
    }
    // A tap changer of five positions, the third nominal, on winding 0, which the tap control
    // drives by remote control.
    void UseRemoteTapChangerOnWinding0() {
        this->driver.Do([] {
            theDutData->SetTapChanger(0, true);
            theDutData->ClearTaps(0);
            for (int i = 0; i < 5; ++i) {
                theDutData->SetTap(0, i, {std::to_wstring(i + 1), i == 2 ? 1 : 0, 0.0f});
            }
            theSetupData->SetTapControlWinding(0);
            theSetupData->SetRemoteControlled(1);
        });
    }
    std::wstring Text(int id) { return this->driver.Text(PageCtl(id)); }
    bool Checked(int id) { return this->driver.Describe(PageCtl(id)).at("check") == L"1"; }

    // The private broadcasts the program received, by message id.
    std::vector<ui::Message> Broadcasts(uint32_t id) {
        return this->driver.template Read<std::vector<ui::Message>>([&] {
            std::vector<ui::Message> found;
            for (const ui::Message& m : setupRecorder.seen) {
                if (m.id == id) {
                    found.push_back(m);
                }
            }
            return found;
        });
    }

    shell_test::BroadcastRecorder& setupRecorder =
        this->ui.template Make<shell_test::BroadcastRecorder>();
    std::shared_ptr<std::optional<bool>> m_result = std::make_shared<std::optional<bool>>();
    std::optional<bool>& result = *m_result;  // UI thread
};

// The live test of the test's own, without instrument hardware.
class LiveRigUiTest : public shell_test::ShellUiTest {
protected:
    resources::BuiltInStrings strings;
    store_test::LiveTestRig rig;
};

using SetupTest = SetupFixture<LiveRigUiTest>;

}  // namespace editors_test
