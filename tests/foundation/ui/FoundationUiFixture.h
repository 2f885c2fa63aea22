#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>

#include "foundation/LangTable.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/UiHost.h"
#include "platform/base/Clock.h"
#include "platform/base/VirtualClock.h"
#include "platform/devices/RecordingSound.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "platform/ui/testing/TestDriver.h"
#include "platform/ui/testing/UiThread.h"

namespace foundation_ui_test {

// The bytes of a language file holding the lines.
inline std::string LanguageFile(std::wstring_view lines) {
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : lines) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

// A headless UI thread on the virtual clock with its driver, a recording sound output, an empty
// language table and the foundation's fonts, and a UI host whose remote flag the test sets.
class FoundationUiTest : public ::testing::Test {
protected:
    FoundationUiTest() {
        ui.Run([this] {
            CreateUiGlobals(L"EN");
            ui::RegisterStatic(ui.System().Controls());
            ui::RegisterButton(ui.System().Controls());
        });
    }
    ~FoundationUiTest() override {
        ui.Run([] { ReleaseUiGlobals(); });
    }

    void LoadLanguage(std::wstring_view lines) {
        ASSERT_TRUE(langTable.LoadFromBytes(LanguageFile(lines)));
    }

    plat::VirtualClock clock;
    plat::ClockScope clockScope{clock};
    plat::RecordingSound sound;
    plat::SoundScope soundScope{sound};
    CLangTable langTable;
    LangTableScope langScope{langTable};
    ui::HeadlessScreen screen;
    ui::UiThread ui{screen};
    ui::TestDriver driver{ui.System(), &clock};
    std::atomic<bool> remote{false};
    CUiHost host{&ui.System(), [this] { return remote.load(); }};
    UiHostScope hostScope{host};
};

}  // namespace foundation_ui_test
