// Ratio runs on terminals that hold no transformer, in the whole program on the simulator:
// nothing connected, the resistor box and the calibration fixtures. A turns ratio or a vector
// group started there drives no current the converters resolve, or induces no voltage they
// resolve, and whatever the detector divides is no ratio: the run ends with the current too low,
// says so on the screen and over the remote control as a resistance run without current does,
// and stores nothing. A vector group is not offered for a single-phase transformer, which has no
// phase shift to find.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "apps/ratio/AppVGDIds.h"
#include "main/AppDialogs.h"
#include "resources/dialogs/AppFrames.h"
#include "testkit/LoopbackClient.h"
#include "tests/program/MainDlgFixture.h"

namespace program_test {
namespace {

const std::wstring kCurrentTooLow =
    L"Measurement Error !\r\n\r\nCURRENT IS TOO LOW\r\n\r\nCheck the connection of the current "
    L"cables.";

// The records application `app` holds.
int StoredRecords(ui::TestDriver& d, int app) {
    return d.Read<int>([app] { return AppFamilyMember(app).store.pfnCount(); });
}

struct NoTransformerCase {
    const char* scenario;
    int app;
};

void PrintTo(const NoTransformerCase& c, std::ostream* os) {
    *os << c.scenario << " " << (c.app == APP_TR ? "turns_ratio" : "vector_group");
}

std::vector<NoTransformerCase> NoTransformerCases() {
    std::vector<NoTransformerCase> cases;
    for (const char* scenario : {"no_dut", "resistor_box", "cal_current", "cal_voltage"}) {
        for (const int app : {APP_TR, APP_VGD}) {
            cases.push_back({scenario, app});
        }
    }
    return cases;
}

class RatioWithoutTransformer : public MainDlgTest,
                                public ::testing::WithParamInterface<NoTransformerCase> {
protected:
    RatioWithoutTransformer()
        : MainDlgTest(TestProgram::Options{
              .scenario = GetParam().scenario, .prepare = PutFactoryTemplate, .remote = true}) {}

    void SetUp() override {
        MainDlgTest::SetUp();
        ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    }

    testkit::LoopbackClient m_client;
};

TEST_P(RatioWithoutTransformer, EndsWithTheCurrentTooLowAndStoresNothing) {
    const int app = GetParam().app;
    ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, app));
    ASSERT_TRUE(Look(kStartKey).enabled);
    d.Click(Key(kStartKey));
    ASSERT_TRUE(IsBusy());
    ASSERT_TRUE(RunToTheEnd(600'000));
    EXPECT_TRUE(OutputsOff());
    d.Advance(200);
    EXPECT_EQ(BoxText(), kCurrentTooLow);
    EXPECT_EQ(m_client.Ask("MEAS:Error?\r\n"), "CurrentTooSmall\r\n");
    EXPECT_EQ(StoredRecords(d, app), 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RatioWithoutTransformer,
                         ::testing::ValuesIn(NoTransformerCases()), [](const auto& row) {
                             return std::string(row.param.scenario) +
                                    (row.param.app == APP_TR ? "_turns_ratio" : "_vector_group");
                         });

class VectorGroupOfASinglePhaseTransformer : public MainDlgTest {
protected:
    // A new data root starts on the definition of the transformer the scenario simulates.
    VectorGroupOfASinglePhaseTransformer()
        : MainDlgTest(TestProgram::Options{.scenario = "single_phase", .remote = true}) {}

    void SetUp() override {
        MainDlgTest::SetUp();
        ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    }

    testkit::LoopbackClient m_client;
};

TEST_F(VectorGroupOfASinglePhaseTransformer, IsNotOfferedAndSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_VGD));
    EXPECT_FALSE(Look(kStartKey).enabled);
    const ui::WindowId hint =
        d.Ctl(d.Ctl(Main(), resources::kVGDFrame.nDialog), resources::kVGDFrame.nAlarm);
    EXPECT_TRUE(d.Visible(hint));
    EXPECT_EQ(d.Text(hint), L"Not available with this DUT type");
    // Nor from the remote control: the start is not taken, and the error says so.
    ASSERT_FALSE(m_client.Ask("REN;MEAS:Start;Mode?\r\n").empty());
    d.Settle();
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(m_client.Ask("MEAS:Error?\r\n"), "UnknownError\r\n");
    EXPECT_EQ(StoredRecords(d, APP_VGD), 0);
}

}  // namespace
}  // namespace program_test
