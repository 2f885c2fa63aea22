/*
 * Looks after files around the start of the program: it reports those that are present but
 * unreadable, puts the warning sound in place, and fills a data root that has no template with
 * definitions taken from simulated scenarios. The missing template is what marks a data root as
 * new, so PrepareNewDataRoot has to run before anything writes one. Apart from
 * InstallWarningSound, which works on the root it is given, the functions here rely on global
 * objects that must already exist.
 */
#include "app/StartupFiles.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/ScenarioDefinition.h"
#include "editors/files/FileMgr.h"
#include "foundation/BoardServices.h"
#include "foundation/DateTimeText.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "sim/Scenario.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/TestData.h"

namespace {

// A test of the definition alone, with the factory settings, saved now. Written through the
// file manager's side test, which nothing else uses this early. Without the user interface a
// failure shows no message box: the event log has it.
void StoreDefinitionTest(const std::wstring& path, const CDutData& definition) {
    // Read once, so the created and saved times of the test are equal.
    const int64_t now = CurrentTimeValue();
    (void)theFileMgr->GetSideTest().Load([&](CTestData& fresh) {
        fresh.GetDutData() = definition;
        fresh.m_tCreated = now;
        fresh.m_tSaved = now;
        return true;
    });
    (void)theFileMgr->SaveTestDat(path, CFileMgr::Target::Side, false, false, false);
}

}  // namespace

std::vector<std::string> UnreadableStartupFiles() {
    struct StartupFile {
        std::string_view what;
        std::wstring path;
    };
    const StartupFile files[] = {
        {"user settings", theFileMgr->GetUserSettingsPath()},
    };
    std::vector<std::string> lines;
    for (const StartupFile& file : files) {
        const auto host = plat::TheDataRoot().Resolve(file.path);
        // The overload with an error code does not throw when the path cannot be examined.
        std::error_code ignored;
        if (!host || !std::filesystem::exists(*host, ignored)) {
            continue;
        }
        // Only a real read shows whether a file is readable: a directory at the path passes the
        // existence check and fails here.
        if (const auto bytes = plat::ReadFile(*host); !bytes) {
            lines.push_back(std::string(file.what) + ": " + bytes.error().message);
        }
    }
    return lines;
}

void SayWithStartupFiles(const std::function<void(std::string_view)>& report,
                         std::wstring_view line) {
    report(plat::EncodeUtf8(line));
    for (const std::string& file : UnreadableStartupFiles()) {
        report(file);
    }
}

void InstallWarningSound(const plat::DataRoot& root) {
    const std::filesystem::path target = root.ProgramFolder() / "Testing.wav";
    if (!plat::Exists(target)) {
        (void)plat::CopyFile(std::filesystem::path(TESTSET_RESOURCE_DIR) / "sounds" / "Testing.wav",
                             target, plat::Overwrite::No);
    }
}

void PrepareNewDataRoot(const sim::Scenario& running) {
    if (FileExists(theFileMgr->GetTemplatePath())) {
        return;
    }
    // A running scenario without a transformer leaves the global definition and the first test's
    // taps as they are; the presets below are stored all the same.
    if (std::optional<CDutData> definition = app::ScenarioDefinition(running)) {
        *theDutData = std::move(*definition);
        // Set only together with the definition, because the tap indexes refer to its tap table.
        theMeasStatus->SetFirstTestTaps(app::ScenarioActualTaps(running));
    }
    for (const std::string_view name : sim::PresetNames()) {
        const sim::ScenarioResult preset = sim::LoadScenario(name);
        // A preset that fails to load is passed over just like one without a transformer: both end
        // as an empty definition.
        const std::optional<CDutData> definition =
            preset.scenario ? app::ScenarioDefinition(*preset.scenario) : std::nullopt;
        const std::wstring path = theFileMgr->GetTestFilePath(plat::DecodeUtf8(name));
        if (definition && !FileExists(path)) {
            StoreDefinitionTest(path, *definition);
        }
    }
}
