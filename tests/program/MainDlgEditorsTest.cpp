// The editors the whole program opens from the main dialog: the definition dialog from the
// definition button, the vector group picker from a vector group button, the setup dialog from
// the Setup key.
#include <gtest/gtest.h>

#include "main/MainDlgIds.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "tests/program/MainDlgFixture.h"

namespace {

using program_test::MainDlgTest;

constexpr int kDutDialog = 20200;
constexpr int kDutCancel = 20202;
constexpr int kPicker = 21800;

TEST_F(MainDlgTest, TheDefinitionButtonOpensTheDefinitionDialog) {
    d.Click(Ctl(main_ids::kDefinitionButton));
    ASSERT_TRUE(d.FindTop(kDutDialog));
    Shoot("program-definition-dialog");
    d.Click(d.Ctl(d.Top(kDutDialog), kDutCancel));
    EXPECT_FALSE(d.FindTop(kDutDialog));
}

TEST_F(MainDlgTest, AVectorGroupButtonOpensThePickerBelowIt) {
    d.Click(Ctl(main_ids::kVectorGroup1Button));
    ASSERT_TRUE(d.FindTop(kPicker));
    EXPECT_EQ(d.ScreenRect(d.Top(kPicker)).top,
              d.ScreenRect(Ctl(main_ids::kVectorGroup1Button)).bottom);
    Shoot("program-vector-group-picker");
}

// The Setup key opens the setup dialog of the active application; Cancel closes it.
TEST_F(MainDlgTest, TheSetupKeyOpensTheSetupDialog) {
    constexpr int kSetupDialog = 21100;
    constexpr int kSetupCancel = 21102;
    d.Click(Key(7));
    ASSERT_TRUE(d.FindTop(kSetupDialog));
    Shoot("program-setup-dialog");
    d.Click(d.Ctl(d.Top(kSetupDialog), kSetupCancel));
    EXPECT_FALSE(d.FindTop(kSetupDialog));
}

}  // namespace
