// A new data root on the simulator starts on the simulated transformer: its template holds the
// running scenario's definition, so that a turns ratio from the Start key measures the
// transformer the definition describes, and File > Load lists each preset's definition as a
// stored test. A data root's own template and stored tests stay as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "editors/files/FileIds.h"
#include "editors/files/FileMgr.h"
#include "editors/files/FileSltnIds.h"
#include "foundation/ConnectionCodes.h"
#include "main/MainDlgIds.h"
#include "platform/ui/controls/ListView.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/ResistanceProgram.h"
#include "tests/program/TurnsRatioProgram.h"

namespace program_test {
namespace {

namespace fs = std::filesystem;

constexpr int kNominalTap = 8;

// The main dialog on a data root the program has never seen.
class NewDataRoot : public MainDlgTest {
protected:
    NewDataRoot() : MainDlgTest(TestProgram::Options{}) {}

    // A list view; user-interface thread.
    const ui::ListView& View(ui::WindowId list) {
        return *static_cast<const ui::ListView*>(m_program.Root().Windows().Find(list));
    }
};

TEST_F(NewDataRoot, ATurnsRatioFromTheStartKeyMeasuresTheScenariosTransformer) {
    d.Click(Ctl(main_ids::kAppButtons[APP_TR]));
    ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_TR);
    // The tap changer stands at its nominal tap, and the operator says so.
    d.Do([] { theMeasStatus->SetTap(0, kNominalTap); });
    d.Broadcast(WM_TAP_CHANGED, 0, 1);
    d.Click(Key(kStartKey));
    ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 300'000));

    const std::vector<Stored> records = StoredRecords(d);
    ASSERT_EQ(records.size(), 3u);
    for (const Stored& r : records) {
        EXPECT_NEAR(r.turns, ScenarioTurns(kNominalTap), ScenarioTurns(kNominalTap) * 0.001);
        EXPECT_EQ(r.tap, kNominalTap);
    }
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), 0);
}

// A new data root on the default scenario, as its resistance application opens.
class NewDataRootRun : public ResistanceRun {
protected:
    NewDataRootRun() : ResistanceRun("ynd11_oltc") {}
};

// Out of the box the actual tap is where the simulated tap changer stands, its nominal
// position: a resistance run and a turns ratio run from their Start keys, with no tap given,
// store that tap.
TEST_F(NewDataRootRun, ResistanceAndTurnsRatioStoreTheSimulatedChangersTap) {
    ChooseResistance();
    EXPECT_EQ(d.Read<int>([] { return theMeasStatus->GetTap(0); }), kNominalTap);
    SelectOnly(0, 0);
    d.Click(Key(kResStartKey));
    ASSERT_TRUE(RunToTheEnd(600'000));
    const std::vector<ResRecord> resistances = Records();
    ASSERT_EQ(resistances.size(), 1u) << BoxText();
    EXPECT_EQ(resistances[0].winding, 0);
    EXPECT_EQ(resistances[0].tap, kNominalTap);

    d.Click(Ctl(main_ids::kAppButtons[APP_TR]));
    ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_TR);
    d.Click(Key(kStartKey));
    ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 300'000));
    const std::vector<Stored> ratios = StoredRecords(d);
    ASSERT_EQ(ratios.size(), 3u) << BoxText();
    for (const Stored& r : ratios) {
        EXPECT_EQ(r.tap, kNominalTap);
        EXPECT_NEAR(r.turns, ScenarioTurns(kNominalTap), ScenarioTurns(kNominalTap) * 0.001);
    }
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), 0);
}

// The list shows the presets' tests by name; the one chosen becomes the test in hand.
TEST_F(NewDataRoot, FileLoadListsEachPresetsDefinitionAndLoadsIt) {
    d.Click(Key(kFileKey));
    d.ClickAt(*d.ClickPoint(d.Ctl(d.Top(file_ids::kDialog), file_ids::kLoad)));
    const ui::WindowId list = d.Ctl(d.Top(file_sltn_ids::kDialog), file_sltn_ids::kList);
    Shoot("new-data-root-stored-tests");
    const std::vector<std::wstring> names = d.Read<std::vector<std::wstring>>([&] {
        const ui::ListView& view = View(list);
        std::vector<std::wstring> out;
        out.reserve(static_cast<size_t>(view.ItemCount()));
        for (int row = 0; row < view.ItemCount(); ++row) {
            out.push_back(view.ItemText(row, 0));
        }
        return out;
    });
    EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()),
              (std::set<std::wstring>{L"ynd11_oltc", L"ynd11_temp_rise", L"dyn5_dist",
                                      L"single_phase", L"dyn11_power", L"dd0_dist", L"yyn0_dist",
                                      L"yzn11_dist", L"ratio_reference"}));

    const auto dyn5 = std::find(names.begin(), names.end(), L"dyn5_dist");
    ASSERT_NE(dyn5, names.end());
    const int row = static_cast<int>(dyn5 - names.begin());
    d.ClickAt(d.Read<ui::Point>([&] {
        const ui::ListView& view = View(list);
        const ui::Rect label = view.LabelRect(row).value();
        return view.ClientToScreen(
            ui::Point{view.ColumnWidth(0) / 2, (label.top + label.bottom) / 2});
    }));
    d.Click(d.Ctl(d.Top(file_sltn_ids::kDialog), file_sltn_ids::kOk));
    EXPECT_FALSE(d.FindTop(file_sltn_ids::kDialog));
    EXPECT_EQ(BoxText(), L"");
    EXPECT_EQ(d.Read<std::wstring>([] { return theFileMgr->GetTestName(); }), L"dyn5_dist");
    EXPECT_EQ(d.Read<std::wstring>([] { return theDutData->FormatVectorGroup(); }), L"Dyn5");
    EXPECT_EQ(d.Read<int>([] { return theDutData->GetTapCount(0); }), 5);
}

// The stored tests of the presets go into the data folder's Test folder.
fs::path StoredTest(const fs::path& root, const std::string& preset) {
    return root / "card" / "Test" / (preset + ".dat");
}

// A data root without a template, on a scenario without a transformer, keeps a stored test of a
// preset's name and gets the others; its template holds the factory definition. Started again
// on the YNd11 scenario with that template, it keeps its template and gets no stored tests.
TEST(DataRootFiles, AnOwnTemplateAndOwnStoredTestsAreKept) {
    fs::path firstRoot;
    std::string templateBytes;
    {
        TestProgram first({.scenario = "no_dut", .prepare = [&](const fs::path& root) {
                               firstRoot = root;
                               fs::create_directories(StoredTest(root, "ynd11_oltc").parent_path());
                               plat::test::PutFile(StoredTest(root, "ynd11_oltc"), "mine");
                           }});
        ASSERT_TRUE(first.IsRunning());
        first.CloseStartupWarning();
        EXPECT_EQ(plat::test::Content(StoredTest(firstRoot, "ynd11_oltc")), "mine");
        EXPECT_TRUE(fs::exists(StoredTest(firstRoot, "dyn5_dist")));
        EXPECT_TRUE(fs::exists(StoredTest(firstRoot, "single_phase")));
        EXPECT_EQ(first.Driver().Read<int>([] { return theDutData->GetConnection(0); }),
                  CONNECTION_D);
        templateBytes = plat::test::Content(firstRoot / "program" / "Template.dat");
        ASSERT_FALSE(templateBytes.empty());
    }

    fs::path secondRoot;
    TestProgram second({.prepare = [&](const fs::path& root) {
        secondRoot = root;
        fs::create_directories(root / "program");
        plat::test::PutFile(root / "program" / "Template.dat", templateBytes);
    }});
    ASSERT_TRUE(second.IsRunning());
    second.CloseStartupWarning();
    EXPECT_EQ(second.Driver().Read<int>([] { return theDutData->GetConnection(0); }), CONNECTION_D);
    EXPECT_EQ(plat::test::Content(secondRoot / "program" / "Template.dat"), templateBytes);
    EXPECT_FALSE(fs::exists(StoredTest(secondRoot, "ynd11_oltc")));
}

}  // namespace
}  // namespace program_test
