// The language-file update: the old-format language files by code with the language name each
// gets, Update and Cancel; the hidden text of the list's column titles.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ListViewStyle;

constexpr uint32_t kD23800Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kD23800OwnerDrawButton = kD23800Shown | ui::ButtonStyle::kOwnerDraw;
constexpr uint32_t kTable = kD23800Shown | ListViewStyle::kReport | ListViewStyle::kSingleSel |
                            ListViewStyle::kNoSortHeader;

constexpr ui::ControlTemplate kD23800Controls[] = {
    {23801, "Button", kD23800OwnerDrawButton, 0, L"Update", {380, 214, 520, 264}},
    {23802, "Button", kD23800OwnerDrawButton, 0, L"Cancel", {380, 274, 520, 324}},
    {23803,
     "Static",
     kD23800Shown,
     0,
     L"Following language files are needed to be updated into new format !",
     {20, 44, 520, 94}},
    {23804, "SysListView32", kTable, 0, L"", {20, 104, 352, 324}},
    {23805, "Static", ui::style::kChild, 0, L"Code\u00A4Name", {0, 0, 10, 10}},
};

}  // namespace

extern const ui::DialogTemplate kDialog23800;
constinit const ui::DialogTemplate kDialog23800{
    23800,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {130, 60, 670, 420},
    L"Language File Update",
    kD23800Controls};

}  // namespace resources
