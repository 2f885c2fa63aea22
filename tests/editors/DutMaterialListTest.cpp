// The material drop-down of the definition shows every material at once, without scrolling.
#include <gtest/gtest.h>

#include <utility>

#include "DutUiTest.h"
#include "editors/dut/DutDlg.h"
#include "editors/dut/DutP3Ids.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListBox.h"
#include "testrecord/DataGlobals.h"

namespace editors_test {
namespace {

// Beside every list, dropped or not: a press there closes a dropped list without a choice.
constexpr ui::Point kBeside{700, 300};

TEST_F(DutUiTest, TheMaterialDropDownShowsEveryMaterial) {
    Open([this] { return RunDutDialog(ui.System(), CDutDlg::PAGE_MATERIAL); }, CDutDlg::kDialogId);
    for (int winding = 0; winding < DUT_WINDING_COUNT; ++winding) {
        const ui::WindowId list = Ctl(CDutDlg::kDialogId, dut_p3_ids::kMaterialList + winding);
        if (!driver.Visible(list)) {
            continue;
        }
        SCOPED_TRACE(winding);
        driver.Click(list);
        const auto [rows, materials] = driver.Read<std::pair<int, int>>([&] {
            const auto* combo = static_cast<const ui::ComboBox*>(ui.System().Find(list));
            const auto& dropped = dynamic_cast<const ui::ListBox&>(combo->DropListWindow());
            return std::pair{dropped.VisibleRows(), combo->GetCount()};
        });
        EXPECT_EQ(materials, static_cast<int>(g_aWireMaterials.size()));
        EXPECT_GE(rows, materials);
        Shoot("dut_material_dropped");
        driver.ClickAt(kBeside);
    }
}

}  // namespace
}  // namespace editors_test
