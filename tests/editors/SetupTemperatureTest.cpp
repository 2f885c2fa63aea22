// The page Temperature over the instrument on the simulated hardware: the sensors and their
// readings as the instrument reports them, once a second, and what OK stores of the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/dut/TempProbeIds.h"
#include "editors/setup/SetupIds.h"
#include "editors/setup/SetupP4Ids.h"
#include "foundation/ui/ListHelpers.h"
#include "platform/ui/controls/ListView.h"
#include "shell/popups/KeypadIds.h"
#include "tests/editors/SetupTestSupport.h"
#include "tests/shell/InstrumentUiTest.h"

namespace editors_test {
namespace {

class SetupTemperatureTest : public SetupFixture<shell_test::InstrumentUiTest> {
protected:
    // Rows of the sensor list: number, reading and description joined by "|".
    std::vector<std::wstring> Rows() {
        const ui::WindowId list = PageCtl(setup_p4_ids::kList);
        return driver.Read<std::vector<std::wstring>>([&] {
            const auto* view = dynamic_cast<const ui::ListView*>(ui.System().Find(list));
            std::vector<std::wstring> rows;
            rows.reserve(static_cast<size_t>(view->ItemCount()));
            for (int i = 0; i < view->ItemCount(); ++i) {
                rows.push_back(view->ItemText(i, 1) + L"|" + view->ItemText(i, 2) + L"|" +
                               view->ItemText(i, 4));
            }
            return rows;
        });
    }
    // A touch on a cell of the list.
    void TouchCell(int row, int column) {
        const ui::WindowId list = PageCtl(setup_p4_ids::kList);
        const ui::Point at = driver.Read<ui::Point>([&] {
            const auto* view = dynamic_cast<const ui::ListView*>(ui.System().Find(list));
            ui::Rect cell;
            EXPECT_TRUE(GetListCellRect(*view, row, column, cell));
            return ui::Point{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        });
        driver.ClickAt(at);
    }
    void Tick() { driver.Advance(1000); }
    // The instrument scans its sensors every few seconds.
    void LetInstrumentScan() { driver.Advance(5'000); }
};

// The instrument's own sockets make rows 1 to 6; a temperature box connected while the page is
// open adds rows 1.1 to 1.8 within a second, and they go again when it is removed. Only enabled
// sensors with a reading count for the mean; a disabled one's reading stays in the list.
TEST_F(SetupTemperatureTest, ListsTheInstrumentsSensorsLive) {
    driver.Do([] {
        for (int slot = 0; slot < 6; ++slot) {
            SensorEntry entry = theSetupData->GetSensor(0, slot);
            entry.Act = slot < 2 ? 1 : 0;
            theSetupData->SetSensor(0, slot, entry);
        }
        theSetupData->SetTempManInput(0);
    });
    Panel("probe.int.0=40");
    Panel("probe.int.1=50");
    Panel("probe.int.2=90");
    LetInstrumentScan();
    Open(0, 3);
    Tick();
    std::vector<std::wstring> rows = Rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], L"1|40.0 \u00B0C|");
    EXPECT_EQ(rows[2], L"3|90.0 \u00B0C|");
    EXPECT_EQ(Text(setup_p4_ids::kMean), L"45.0 \u00B0C")
        << "the disabled third sensor does not count";
    Shoot("setup/temperature_live");

    Panel("node.0=plugged");
    Panel("probe.node.0.1=61");
    LetInstrumentScan();
    rows = Rows();
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[6].substr(0, 4), L"1.1|");
    EXPECT_EQ(rows[7], L"1.2|61.0 \u00B0C|");

    // Touching the first column toggles the sensor; OK stores the listed rows only.
    TouchCell(2, 0);
    TouchCell(0, 0);
    Tick();
    EXPECT_EQ(Text(setup_p4_ids::kMean), L"70.0 \u00B0C");
    Shoot("setup/temperature_groups");

    Panel("node.0=unplugged");
    LetInstrumentScan();
    EXPECT_EQ(Rows().size(), 6u) << "the box's rows go with it";
    driver.Click(Ctl(setup_ids::kOk));
    driver.Read<bool>([] {
        EXPECT_EQ(theSetupData->GetSensor(0, 0).Act, 0);
        EXPECT_EQ(theSetupData->GetSensor(0, 1).Act, 1);
        EXPECT_EQ(theSetupData->GetSensor(0, 2).Act, 1);
        return true;
    });
}

// No enabled sensor and no manual temperature: no mean. The manual temperature counts once
// ticked; its keypad refuses values beyond -50 to 250 degrees and what is no number.
TEST_F(SetupTemperatureTest, ManualTemperatureAndReference) {
    driver.Do([] {
        for (int slot = 0; slot < 6; ++slot) {
            SensorEntry entry = theSetupData->GetSensor(0, slot);
            entry.Act = 0;
            theSetupData->SetSensor(0, slot, entry);
        }
        theSetupData->SetTempManInput(0);
        theSetupData->SetTempCorrection(1);
        theSetupData->SetTempRef(85.0f);
    });
    for (const int app : {0, 7}) {
        SCOPED_TRACE(testing::Message() << "application " << app);
        Open(app, 3);
        Tick();
        EXPECT_EQ(Text(setup_p4_ids::kMean), L"--.-");
        EXPECT_TRUE(Checked(setup_p4_ids::kPreset85));
        EXPECT_EQ(Text(setup_p4_ids::kReference), L"95 \u00B0C");
        EXPECT_FALSE(driver.Enabled(PageCtl(setup_p4_ids::kManualField)));
        driver.Click(PageCtl(setup_p4_ids::kManual));
        driver.Click(PageCtl(setup_p4_ids::kManualField));
        ASSERT_TRUE(driver.FindTop(keypad_ids::kDialog));
        for (const std::wstring refused : {L"300", L"-60", L"1.2.3"}) {
            SCOPED_TRACE(testing::PrintToString(refused));
            EXPECT_FALSE(TypeOnKeypad(refused));
            EXPECT_TRUE(RangeMarked());
        }
        EXPECT_TRUE(TypeOnKeypad(L"22.5"));
        Tick();
        EXPECT_EQ(Text(setup_p4_ids::kMean), L"22.5 \u00B0C");
        // The typed reference: the first touch takes its option, the next opens the keypad.
        driver.Click(PageCtl(setup_p4_ids::kReference));
        EXPECT_TRUE(Checked(setup_p4_ids::kUserDefined));
        driver.Click(PageCtl(setup_p4_ids::kReference));
        ASSERT_TRUE(driver.FindTop(keypad_ids::kDialog));
        EXPECT_FALSE(TypeOnKeypad(L"251"));
        EXPECT_TRUE(TypeOnKeypad(L"80"));
        driver.Click(Ctl(setup_ids::kOk));
        driver.Read<bool>([] {
            EXPECT_EQ(theSetupData->GetTempManInput(), 1);
            EXPECT_FLOAT_EQ(theSetupData->GetTempManual(), 22.5f);
            EXPECT_FLOAT_EQ(theSetupData->GetTempRef(), 80.0f);
            theSetupData->SetTempManInput(0);
            theSetupData->SetTempRef(85.0f);
            return true;
        });
    }
}

// A touch on a sensor's position opens the probe dialog on that sensor; the position chosen
// there comes back into the list at OK.
TEST_F(SetupTemperatureTest, APositionTouchedOpensTheProbeDialogWhoseChoiceComesBack) {
    constexpr int kPositionColumn = 3;
    Open(0, 3);
    Tick();
    TouchCell(1, kPositionColumn);
    const ui::WindowId probe = driver.FindTop(temp_probe_ids::kDialog);
    ASSERT_TRUE(probe);
    const ui::Rect spot = driver.ScreenRect(driver.Ctl(probe, temp_probe_ids::kOilSpot));
    driver.ClickAt({(spot.left + spot.right) / 2, (spot.top + spot.bottom) / 2});
    driver.Click(driver.Ctl(probe, temp_probe_ids::kOk));
    EXPECT_FALSE(driver.FindTop(temp_probe_ids::kDialog));
    const ui::WindowId list = PageCtl(setup_p4_ids::kList);
    EXPECT_EQ(driver.Read<std::wstring>([&] {
        return dynamic_cast<const ui::ListView*>(ui.System().Find(list))->ItemText(1, 3);
    }),
              L"Oil");
}

}  // namespace
}  // namespace editors_test
