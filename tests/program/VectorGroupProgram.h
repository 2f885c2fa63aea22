#pragma once

// The vector group detection in the whole program on the simulator, as an operator runs it: the
// factory definition loaded, the transformer of a scenario on the terminals and the application
// chosen on its button; what the tests of its runs press, read and check.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/ratio/AppVGDIds.h"
#include "editors/files/FileMgr.h"
#include "foundation/FoundationGlobals.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "main/MainDlgIds.h"
#include "resources/dialogs/AppFrames.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/VGDRecord.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/MainDlgFixture.h"

namespace program_test {

inline constexpr int kVgdStartKey = 1;
inline constexpr int kVgdStopKey = 2;

// A scenario file of the scenarios folder, for the transformers that have no preset.
inline std::string ScenarioFile(std::string_view name) {
    return (std::filesystem::path(TESTSET_SCENARIO_DIR) / (std::string(name) + ".scn")).string();
}

// The matrix button of a primary (0..4: Y, YN, D, Z, ZN) and a secondary connection.
inline int MatrixButton(int primary, int secondary) {
    return vgd_ids::kFirstCell + VGD_CONNECTIONS * secondary + primary;
}

// The stored record of the winding pair shown.
inline std::optional<CVGDRecord> VgdPairRecord(ui::TestDriver& d) {
    return d.Read<std::optional<CVGDRecord>>([]() -> std::optional<CVGDRecord> {
        const int i = theMeasDataVGD->FindRecord(g_nSecondWinding);
        if (i < 0) {
            return std::nullopt;
        }
        return theMeasDataVGD->GetRecord(i);
    });
}

class VectorGroupRun : public MainDlgTest {
protected:
    explicit VectorGroupRun(std::string_view scenario = "ynd11_oltc")
        : MainDlgTest(TestProgram::Options{.scenario = scenario, .prepare = PutFactoryTemplate}) {}

    void SetUp() override {
        MainDlgTest::SetUp();
        d.Click(Ctl(main_ids::kAppButtons[APP_VGD]));
        ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_VGD);
    }

    [[nodiscard]] ui::WindowId Dialog() { return d.Ctl(Main(), resources::kVGDFrame.nDialog); }
    [[nodiscard]] ui::WindowId Button(int primary, int secondary) {
        return d.Ctl(Dialog(), MatrixButton(primary, secondary));
    }
    // The Start key, and the run followed to its end.
    void RunFromTheStartKey() {
        ASSERT_TRUE(Look(kVgdStartKey).enabled);
        d.Click(Key(kVgdStartKey));
        ASSERT_TRUE(IsBusy());
        ASSERT_TRUE(RunToTheEnd(600'000));
    }
    [[nodiscard]] std::optional<CVGDRecord> PairRecord() { return VgdPairRecord(d); }
    // The texts of the matrix buttons that take a touch, in button order.
    [[nodiscard]] std::vector<std::wstring> SelectableButtons() {
        std::vector<std::wstring> found;
        for (int k = 0; k < VGD_CONNECTIONS * VGD_CONNECTIONS; ++k) {
            ui::Window::Properties p = d.Describe(d.Ctl(Dialog(), vgd_ids::kFirstCell + k));
            if (p["enabled"] == L"1") {
                found.push_back(p["text"]);
            }
        }
        return found;
    }
    // The test file the program saved, empty when there is none.
    [[nodiscard]] std::string SavedTestBytes() {
        const std::wstring path = d.Read<std::wstring>([] { return theFileMgr->GetTestRecPath(); });
        const auto host = m_program.DataRoot().Resolve(path);
        return host ? plat::test::Content(*host) : std::string();
    }
};

}  // namespace program_test
