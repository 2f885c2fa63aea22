// The template carries the definition and the settings from one run of the program into the
// next: what the operator set before the program ended is there when it starts again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/ConnectionCodes.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/Files.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/TestProgram.h"

namespace {

using program_test::TestProgram;

TEST(ProgramTemplate, TheDefinitionAndSettingsOfOneRunAreThereInTheNext) {
    std::string templateBytes;
    {
        TestProgram first;
        ASSERT_TRUE(first.IsRunning());
        first.CloseStartupWarning();
        ui::TestDriver& d = first.Driver();
        // As the editors do: change, then announce; the main dialog saves the template.
        d.Do([&first] {
            theDutData->SetConnection(0, CONNECTION_Y);
            theSetupData->SetVoltage(7.5f);
            first.Root().Windows().Broadcast(WM_DUT_CHANGED, 1, 0);
            first.Root().Windows().Broadcast(WM_DATA_CHANGED, 1, 0);
        });
        d.Advance(200);
        const auto host = first.DataRoot().Resolve(L"\\Program\\Template.dat");
        ASSERT_TRUE(host);
        templateBytes = plat::test::Content(*host);
        ASSERT_FALSE(templateBytes.empty());
    }
    TestProgram second({.prepare = [&](const std::filesystem::path& root) {
        std::filesystem::create_directories(root / "program");
        plat::test::PutFile(root / "program" / "Template.dat", templateBytes);
    }});
    ASSERT_TRUE(second.IsRunning());
    second.CloseStartupWarning();
    ui::TestDriver& d = second.Driver();
    EXPECT_EQ(d.Read<int>([] { return theDutData->GetConnection(0); }), CONNECTION_Y);
    EXPECT_EQ(d.Read<float>([] { return theSetupData->GetVoltage(); }), 7.5f);
}

}  // namespace
