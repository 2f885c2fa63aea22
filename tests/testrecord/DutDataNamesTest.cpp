/*
 * Runs the tap and winding text functions on a real device definition, reached through
 * CDutDataNames, with a fake measuring core behind the status.
 */
#include "testrecord/DutDataNames.h"

#include <gtest/gtest.h>

#include <string>

#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "instrument/meas/TapNames.h"
#include "testkit/FakeMeasCore.h"
#include "tests/resources/ProgramTexts.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

// The measurement status and the tap names over the real definition: winding 1 (LV, delta-star
// by default) gets a tap changer whose second position is not approached.
class DutDataNamesTest : public ::testing::Test {
protected:
    DutDataNamesTest() {
        m_dut.SetTapChanger(1, true);
        m_dut.SetTap(1, 0, CDutTap{L"3", 0, 0.0f});
        m_dut.SetTap(1, 1, CDutTap{L"4", 3, 0.0f});
        m_dut.SetTap(1, 2, CDutTap{L"5", 1, 0.0f});
    }

    resources_test::ProgramTexts m_texts;
    // The declaration order matters: m_names is built from m_dut, and m_status from m_system and
    // m_names, so those must come first.
    CDutData m_dut;
    CDutDataNames m_names{m_dut};
    FakeMeasCore m_core;
    CMeasSystem m_system{m_core};
    CMeasStatus m_status{m_system, m_names, {}};
};

TEST_F(DutDataNamesTest, TapsOfTheDefinition) {
    // The second argument 0 steps up and 1 steps down. Index 1 is passed over in both directions,
    // and a step up from the last tap stays at 2.
    EXPECT_EQ(m_status.NextTap(1, 0, 0), 2);
    EXPECT_EQ(m_status.NextTap(1, 0, 2), 2);
    EXPECT_EQ(m_status.NextTap(1, 1, 2), 0);
    m_status.SetTap(0, 1);
    m_status.SetTap(1, 1);
    // Winding 0 has no tap changer, so the index set above is not reported and the name reads as a
    // question mark.
    EXPECT_EQ(m_status.GetTap(0), -1);
    std::wstring text;
    GetCurrentTapName(m_status, text, 1);
    EXPECT_EQ(text, L"\u20224\u2022");
    GetCurrentTapName(m_status, text, 0);
    EXPECT_EQ(text, L"?");
}

TEST_F(DutDataNamesTest, NamesOfWindingsTapsAndTerminals) {
    std::wstring text;
    BuildWindingTapText(m_status, text, 1, 2, 1, 0);
    EXPECT_EQ(text, m_dut.GetWindingName(1) + L"/5/b-n");
    // Without a tap changer the tap part is left out.
    BuildWindingTapText(m_status, text, 0, 2, 0, 1);
    EXPECT_EQ(text, m_dut.GetWindingName(0) + L"/A-B");
    BuildTapName(m_status, text, 1, 1, L"R1 b-c");
    EXPECT_EQ(text, L"b-c");
    BuildTapDisplayName(m_status, text, 1, 1, L"R1 b-n");
    EXPECT_EQ(text, L"R1 " + m_dut.FormatWindingTerminals(1, 1, true));
}

}  // namespace
