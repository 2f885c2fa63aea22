// The composition root's global objects: their start-up order, their state right after it, and
// their end in reverse.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Root.h"
#include "editors/files/FileMgr.h"
#include "foundation/LangTable.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "tests/program/TestProgram.h"

namespace {

// The objects in their start-up order, each with a look at whether it exists.
const std::vector<std::pair<std::string_view, std::function<bool()>>>& Globals() {
    static const std::vector<std::pair<std::string_view, std::function<bool()>>> globals = {
        {"theUserSettings", [] { return theUserSettings.IsConstructed(); }},
        {"theDutData", [] { return theDutData.IsConstructed(); }},
        {"theFileMgr", [] { return theFileMgr.IsConstructed(); }},
        {"theMeasSystem", [] { return theMeasSystem.IsConstructed(); }},
        {"theLangTable", [] { return theLangTable.IsConstructed(); }},
        {"theMeasStatus", [] { return theMeasStatus.IsConstructed(); }},
        {"theMeasDataDem", [] { return theMeasDataDem.IsConstructed(); }},
        {"theMeasDataHR", [] { return theMeasDataHR.IsConstructed(); }},
        {"theMeasDataMB", [] { return theMeasDataMB.IsConstructed(); }},
        {"theMeasDataRes", [] { return theMeasDataRes.IsConstructed(); }},
        {"theMeasDataRis", [] { return theMeasDataRis.IsConstructed(); }},
        {"theMeasDataSCI", [] { return theMeasDataSCI.IsConstructed(); }},
        {"theMeasDataTC", [] { return theMeasDataTC.IsConstructed(); }},
        {"theMeasDataTR", [] { return theMeasDataTR.IsConstructed(); }},
        {"theMeasDataVGD", [] { return theMeasDataVGD.IsConstructed(); }},
        {"theSetupData", [] { return theSetupData.IsConstructed(); }},
    };
    return globals;
}

// Which of the objects exist now, in start-up order ("1" each that does).
std::string Existing() {
    std::string existing;
    for (const auto& [name, exists] : Globals()) {
        existing += exists() ? '1' : '0';
    }
    return existing;
}

TEST(GlobalObjects, AreBuiltInTheirOrderAndEndInReverse) {
    std::vector<std::string> built;
    std::vector<std::string> destroyed;
    // What exists as each is about to go: itself and everything built before it, nothing after.
    std::vector<std::string> existingAtDestroy;
    {
        program_test::TestProgram program(
            {.trace = [&](std::string_view name, app::GlobalStep step) {
                if (step == app::GlobalStep::Built) {
                    built.emplace_back(name);
                } else {
                    destroyed.emplace_back(name);
                    existingAtDestroy.push_back(Existing());
                }
            }});
        ASSERT_TRUE(program.IsRunning());
        EXPECT_EQ(Existing(), std::string(Globals().size(), '1'));
    }
    std::vector<std::string> order;
    for (const auto& [name, exists] : Globals()) {
        order.emplace_back(name);
    }
    EXPECT_EQ(built, order);
    const std::vector<std::string_view> names = app::GlobalObjectNames();
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), order);
    const std::vector<std::string> reverse(order.rbegin(), order.rend());
    EXPECT_EQ(destroyed, reverse);
    for (size_t i = 0; i < existingAtDestroy.size(); ++i) {
        const size_t alive = order.size() - i;
        EXPECT_EQ(existingAtDestroy[i], std::string(alive, '1') + std::string(i, '0'))
            << "as " << destroyed[i] << " goes";
    }
    EXPECT_EQ(Existing(), std::string(Globals().size(), '0'));
}

// Right after start-up no store holds results, the settings record holds its defaults unchanged,
// and no winding has a present tap.
TEST(GlobalObjects, StartUpLeavesNoResultsDefaultSettingsAndNoTaps) {
    program_test::TestProgram program;
    ASSERT_TRUE(program.IsRunning());
    ui::TestDriver& d = program.Driver();
    EXPECT_FALSE(d.Read<bool>([] { return theMeasStatus->AnyDataPresent(0x7F); }));
    const std::vector<int> counts = d.Read<std::vector<int>>([] {
        return std::vector<int>{
            theMeasDataDem->GetCount(), theMeasDataHR->GetCount(),  theMeasDataMB->GetCount(),
            theMeasDataRes->GetCount(), theMeasDataRis->GetCount(), theMeasDataSCI->GetCount(),
            theMeasDataTC->GetCount(),  theMeasDataTR->GetCount(),  theMeasDataVGD->GetCount()};
    });
    EXPECT_EQ(counts, std::vector<int>(9, 0));
    EXPECT_EQ(d.Read<int>([] { return theSetupData->GetModified(); }), 0);
    EXPECT_EQ(d.Read<float>([] { return theSetupData->GetVoltage(); }), 67.0f);
    EXPECT_EQ(d.Read<int>([] { return theSetupData->GetTapChangeTimeOut(); }), 10);
    // The status reads the live definition: with a tap changer on every winding, the taps
    // recorded are what shows.
    d.Do([] {
        for (int w = 0; w < 3; ++w) {
            theDutData->SetTapChanger(w, true);
        }
    });
    for (int w = 0; w < 3; ++w) {
        EXPECT_TRUE(d.Read<bool>([w] { return theDutData->HasTapChanger(w); }));
        EXPECT_EQ(d.Read<int>([w] { return theMeasStatus->GetTap(w); }), -1) << "winding " << w;
        EXPECT_FALSE(d.Read<bool>([w] { return theMeasStatus->IsTapValid(w); }));
    }
}

}  // namespace
