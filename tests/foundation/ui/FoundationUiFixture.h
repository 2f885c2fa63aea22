#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/WindowSystem.h"
#include "tests/foundation/ui/UiRig.h"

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

// The UI rig with the foundation's controls alone: statics and buttons.
class FoundationUiTest : public ui_rig::UiRig {
protected:
    FoundationUiTest()
        : UiRig([](ui::WindowSystem& system) {
              ui::RegisterStatic(system.Controls());
              ui::RegisterButton(system.Controls());
          }) {}

    void LoadLanguage(std::wstring_view lines) {
        ASSERT_TRUE(langTable.LoadFromBytes(LanguageFile(lines)));
    }
};

}  // namespace foundation_ui_test
