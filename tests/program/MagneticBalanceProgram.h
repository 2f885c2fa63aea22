#pragma once

// The magnetic balance application in the whole program on the simulator, from a fresh data
// root: the program starts on the transformer the default scenario simulates (YNd11 with its
// tap changer on the star winding), and the application is chosen on its button. What the tests
// of its runs press, read and check, and the pattern the scenario's core gives.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "editors/files/FileMgr.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "resources/dialogs/AppFrames.h"
#include "sim/DutParams.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataMB.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/MainDlgFixture.h"

namespace program_test {

inline constexpr int kMbStartKey = 1;

// The share of an injected limb's flux that returns through each other limb of the scenario's
// three-limb core, in the grid of the store: [injection][reading], reading 0 the supplied limb.
// The limbs stand between the yokes side by side, an outer limb's path (limb and longer yoke)
// `outerLimbFactor` times the middle one's reluctance; the transformer's delta winding carries
// the current that keeps the zero-sequence flux out of the air and tank path. So the flux of the
// middle limb splits evenly over the outer two, and that of an outer limb returns through the
// middle and the far limb in inverse proportion to their reluctances: f / (f + 1) and
// 1 / (f + 1), 2/3 and 1/3 for the model's f = 2.
inline MbGrid<double> ScenarioFluxShares() {
    const double f = sim::CoreParams{}.outerLimbFactor;
    const double nearShare = f / (f + 1.0);
    const double farShare = 1.0 / (f + 1.0);
    return {{{1.0, 0.5, 0.5}, {1.0, nearShare, farShare}, {1.0, farShare, nearShare}}};
}

// The ratios of the readings, against the flux shares of the core model: the drop of the
// magnetising current over the supplied winding and the limbs' own magnetising currents move
// them by a little.
inline constexpr double kShareTolerance = 0.02;

// A record of the three injections shows the scenario's core.
inline void ExpectCorePattern(const CMBRecord& record) {
    const MbGrid<double> shares = ScenarioFluxShares();
    for (size_t j = 0; j < MB_INJECTIONS; ++j) {
        for (size_t k = 0; k < MB_POSITIONS; ++k) {
            SCOPED_TRACE(testing::Message() << "injection " << j << " reading " << k);
            EXPECT_NEAR(record.Ratio[j][k], shares[j][k], kShareTolerance);
        }
        // Each injection at the test voltage.
        EXPECT_NEAR(record.Reading[j][0][0], 67.0f, 0.67f) << j;
        EXPECT_GT(record.Current[j][0], 0.0f) << j;
    }
}

// The records of the live magnetic balance store.
inline std::vector<CMBRecord> MbRecords(ui::TestDriver& d) {
    return d.Read<std::vector<CMBRecord>>([] {
        std::vector<CMBRecord> out;
        for (int i = 0; i < theMeasDataMB->GetCount(); ++i) {
            out.push_back(theMeasDataMB->GetRecord(i));
        }
        return out;
    });
}

class MagneticBalanceRun : public MainDlgTest {
protected:
    explicit MagneticBalanceRun(bool remote = false)
        : MainDlgTest(TestProgram::Options{.remote = remote}), m_remote(remote) {}
    // `scenario`: a preset name or scenario text, kept by the caller.
    explicit MagneticBalanceRun(std::string_view scenario)
        : MainDlgTest(TestProgram::Options{.scenario = scenario}), m_remote(false) {}

    void SetUp() override {
        MainDlgTest::SetUp();
        if (m_remote) {
            return;  // the client chooses the application
        }
        ChooseOnItsButton(d, APP_MB);
    }

    [[nodiscard]] int StoredCount() {
        return d.Read<int>([] { return theMeasDataMB->GetCount(); });
    }
    [[nodiscard]] CMBRecord StoredRecord(int slot) {
        return d.Read<CMBRecord>([slot] { return theMeasDataMB->GetRecord(slot); });
    }
    std::string TestRecBytes() {
        const std::wstring path = d.Read<std::wstring>([] { return theFileMgr->GetTestRecPath(); });
        const auto host = m_program.DataRoot().Resolve(path);
        return host ? plat::test::Content(*host) : std::string();
    }

    const bool m_remote;
};

}  // namespace program_test
