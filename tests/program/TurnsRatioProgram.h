#pragma once

// The turns ratio application in the whole program on the simulator, as an operator runs it:
// the YNd11 transformer's definition loaded and the application chosen on its button; what the
// tests of its runs press, read and check.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/ratio/AppTRIds.h"
#include "editors/files/FileMgr.h"
#include "foundation/MyBinFile.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "main/MainDlgIds.h"
#include "platform/ui/controls/ListView.h"
#include "resources/dialogs/AppFrames.h"
#include "shell/popups/ResSeqStartIds.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/MainDlgFixture.h"

namespace program_test {

inline constexpr int kStopKey = 2;

// Turns per phase of the scenario's YNd11 transformer (110 kV star over 21 kV delta) at a tap
// index of its tap changer: nominal index 8, 1.25 % per step, the voltage falling as the index
// rises.
inline double ScenarioTurns(int tapIndex) {
    return 110000.0 / std::sqrt(3.0) / 21000.0 * (1.0 + (8 - tapIndex) * 0.0125);
}

// Whether the program serves the remote control (on a port of 127.0.0.1 it chooses).
enum class Remote { No, Yes };

struct Stored {
    float turns = 0.0f;
    float phase = 0.0f;
    int tap = -1;
    int phaseIndex = -1;
    float frequency = 0.0f;
};

// The records of the live turns ratio store.
inline std::vector<Stored> StoredRecords(ui::TestDriver& d) {
    return d.Read<std::vector<Stored>>([] {
        std::vector<Stored> out;
        for (int i = 0; i < theMeasDataTR->GetCount(); ++i) {
            const CTRRecord& r = theMeasDataTR->GetRecord(i);
            out.push_back({r.RatioTurns, r.PhaseAngle, r.Tap1, r.PhaseIndex, r.Frequency});
        }
        return out;
    });
}

// The three phases of a run at `tap` from record `first` on: the scenario's turns within
// 0.1 % and no phase shift.
inline void ExpectScenarioRatios(const std::vector<Stored>& records, size_t first, int tap) {
    ASSERT_GE(records.size(), first + 3);
    for (size_t p = 0; p < 3; ++p) {
        const Stored& r = records[first + p];
        SCOPED_TRACE(testing::Message() << "tap " << tap << " phase " << p);
        EXPECT_EQ(r.tap, tap);
        EXPECT_EQ(r.phaseIndex, static_cast<int>(p));
        EXPECT_NEAR(r.turns, ScenarioTurns(tap), ScenarioTurns(tap) * 0.001);
        EXPECT_LT(std::fabs(r.phase), 0.05f);
    }
}

class TurnsRatioRun : public MainDlgTest {
protected:
    explicit TurnsRatioRun(Remote remote = Remote::No)
        : MainDlgTest(TestProgram::Options{
              .prepare =
                  [](const std::filesystem::path& root) {
                      std::filesystem::create_directories(root / "program");
                      std::filesystem::copy_file(
                          std::filesystem::path(TESTSET_SCENARIO_DIR) / "ynd11_oltc.dut",
                          root / "program" / "ynd11_oltc.dut");
                  },
              .remote = remote == Remote::Yes}) {}

    void SetUp() override {
        MainDlgTest::SetUp();
        // The simulated front end has none of the errors the factory's ratio corrections are
        // for: the instrument is calibrated for it, as the ratio calibration leaves it.
        d.Do([this] {
            m_program.Root().Instrument().Core().GetAdc().GetRatioCorrections().Set({}, {});
        });
        ASSERT_TRUE(d.Read<bool>([] {
            CMyBinFile file;
            return file.OpenRead(L"\\Program\\ynd11_oltc.dut", nullptr) && theDutData->Read(file);
        }));
        d.Broadcast(WM_DUT_CHANGED, 1);
        d.Click(Ctl(main_ids::kAppButtons[APP_TR]));
        ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_TR);
    }

    std::vector<Stored> Records() { return StoredRecords(d); }
    int ListRows() {
        const ui::WindowId list = d.Ctl(d.Ctl(Main(), resources::kTRFrame.nDialog), tr_ids::kList);
        return d.Read<int>([&] {
            const auto* view =
                static_cast<const ui::ListView*>(m_program.Root().Windows().Find(list));
            return view->ItemCount();
        });
    }
    // A whole run at tap 8, kept as three records, then the Start key pressed again at tap 9:
    // for what must leave the first run's records.
    void RunOnceAndStartAgain() {
        SetTap(8);
        d.Click(Key(kStartKey));
        ASSERT_TRUE(RunToTheEnd(300'000));
        ASSERT_EQ(Records().size(), 3u);
        SetTap(9);
        d.Click(Key(kStartKey));
    }
    void ExpectScenarioRatios(const std::vector<Stored>& records, size_t first, int tap) {
        program_test::ExpectScenarioRatios(records, first, tap);
    }
    std::string TestRecBytes() {
        const std::wstring path = d.Read<std::wstring>([] { return theFileMgr->GetTestRecPath(); });
        const auto host = m_program.DataRoot().Resolve(path);
        return host ? plat::test::Content(*host) : std::string();
    }
};

}  // namespace program_test
