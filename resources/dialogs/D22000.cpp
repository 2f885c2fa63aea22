// The stored-test list: the report list of test files, the two folder buttons (the tests the
// operator saved, the automatic history copies), and Load or Delete beside Cancel or Close. The
// hidden text holds the column titles; the list places everything again as it opens.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ButtonStyle;
using ui::ListViewStyle;

constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kOwnerDrawButton = kShown | ButtonStyle::kOwnerDraw;
constexpr uint32_t kFolder = kShown | ButtonStyle::kAutoRadioButton;
constexpr uint32_t kFileList = kShown | ui::style::kThinBorder | ListViewStyle::kReport |
                               ListViewStyle::kSingleSel | ListViewStyle::kShowSelAlways;

constexpr ui::ControlTemplate kD22000Controls[] = {
    {22003, "SysListView32", kFileList, 0, L"", {19, 34, 759, 388}},
    {22004, "Button", kFolder | ButtonStyle::kGroup, 0, L"User Saved", {20, 398, 190, 448}},
    {22005, "Button", kFolder, 0, L"Autosave", {190, 398, 360, 448}},
    {22001, "Button", kOwnerDrawButton, 0, L"Load¤Delete", {458, 398, 598, 448}},
    {22002, "Button", kOwnerDrawButton, 0, L"Cancel¤Close", {618, 398, 758, 448}},
    {22006, "Static", ui::style::kChild, 0, L"Name¤DUT Serial No.¤DUT Type¤Date", {20, 4, 360, 28}},
};

}  // namespace

extern const ui::DialogTemplate kDialog22000;
constinit const ui::DialogTemplate kDialog22000{
    22000,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {10, 10, 790, 470},
    L"Choose File",
    kD22000Controls};

}  // namespace resources
