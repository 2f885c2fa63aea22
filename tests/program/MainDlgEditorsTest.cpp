// The editors the whole program opens from the main dialog: the definition dialog from the
// definition button, the vector group picker from a vector group button, the setup dialog from
// the Setup key.
#include <gtest/gtest.h>

#include "editors/dut/DutIds.h"
#include "editors/dut/VectGrpIds.h"
#include "editors/setup/SetupIds.h"
#include "main/MainDlgIds.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "tests/program/MainDlgFixture.h"

namespace {

using program_test::MainDlgTest;

TEST_F(MainDlgTest, TheDefinitionButtonOpensTheDefinitionDialog) {
    d.Click(Ctl(main_ids::kDefinitionButton));
    ASSERT_TRUE(d.FindTop(dut_ids::kDialog));
    Shoot("program-definition-dialog");
    d.Click(d.Ctl(d.Top(dut_ids::kDialog), dut_ids::kCancel));
    EXPECT_FALSE(d.FindTop(dut_ids::kDialog));
}

TEST_F(MainDlgTest, AVectorGroupButtonOpensThePickerBelowIt) {
    d.Click(Ctl(main_ids::kVectorGroup1Button));
    ASSERT_TRUE(d.FindTop(vect_grp_ids::kDialog));
    EXPECT_EQ(d.ScreenRect(d.Top(vect_grp_ids::kDialog)).top,
              d.ScreenRect(Ctl(main_ids::kVectorGroup1Button)).bottom);
    Shoot("program-vector-group-picker");
}

// The Setup key opens the setup dialog of the active application; Cancel closes it.
TEST_F(MainDlgTest, TheSetupKeyOpensTheSetupDialog) {
    d.Click(Key(7));
    ASSERT_TRUE(d.FindTop(setup_ids::kDialog));
    Shoot("program-setup-dialog");
    d.Click(d.Ctl(d.Top(setup_ids::kDialog), setup_ids::kCancel));
    EXPECT_FALSE(d.FindTop(setup_ids::kDialog));
}

}  // namespace
