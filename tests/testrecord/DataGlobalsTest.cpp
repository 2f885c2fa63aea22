/*
 * Checks the life cycle of the three program-wide data objects, which exist between
 * ConstructDataGlobals and DestroyDataGlobals; the tests share these globals and leave them
 * destroyed for the next one.
 */
#include "testrecord/DataGlobals.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

TEST(DataGlobalsTest, ConstructedInTheStartUpOrderAndDestroyedAgain) {
    std::vector<std::string_view> names;
    for (const CDataGlobalStep& step : DataGlobalSteps()) {
        names.push_back(step.name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string_view>{"theUserSettings", "theDutData", "theSetupData"}));

    EXPECT_FALSE(theUserSettings.IsConstructed() || theDutData.IsConstructed() ||
                 theSetupData.IsConstructed());
    ConstructDataGlobals();
    EXPECT_TRUE(theUserSettings.IsConstructed() && theDutData.IsConstructed() &&
                theSetupData.IsConstructed());
    EXPECT_FALSE(theUserSettings->IsModified());
    EXPECT_EQ(theSetupData->GetModified(), 0);
    EXPECT_EQ(theSetupData->GetTapChangeTimeOut(), 10) << "the full defaults";
    EXPECT_EQ(theSetupData->GetSensor(0, 0).Act, 1);

    DestroyDataGlobals();
    EXPECT_FALSE(theUserSettings.IsConstructed() || theDutData.IsConstructed() ||
                 theSetupData.IsConstructed());
}

TEST(DataGlobalsTest, EachRunStartsFromTheDefaults) {
    ConstructDataGlobals();
    theSetupData->SetVoltage(1.0f);
    theUserSettings->SetSound(false);
    // Destroying and constructing again must discard the changed voltage and sound setting, so
    // that neither survives into the next run.
    DestroyDataGlobals();
    ConstructDataGlobals();
    EXPECT_EQ(theSetupData->GetVoltage(), 67.0f);
    EXPECT_TRUE(theUserSettings->GetSound());
    DestroyDataGlobals();
}

TEST(DataGlobalsDeathTest, UsingAGlobalThatDoesNotExistEndsTheProgram) {
    // The access happens with no object constructed and must end the process; gtest runs it in a
    // child process, so the test program itself goes on.
    EXPECT_DEATH((void)theSetupData->GetVoltage(), "");
}

}  // namespace
