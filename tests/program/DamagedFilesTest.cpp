// A start-up file that is damaged does not change results without a word: the operator is shown
// which, and where a run would measure on it, a remote client's start is refused and answers
// for itself on MEAS:Error?.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editors/files/FileMgr.h"
#include "foundation/ui/MsgDlgIds.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataTR.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/RemoteRunClient.h"
#include "tests/program/TestProgram.h"

namespace {

namespace fs = std::filesystem;
using program_test::RemoteRunClient;
using program_test::TestProgram;

// The files of the program folder a new data root gets, as the program writes them.
struct IntactFiles {
    std::string calibration;
    std::string templateRecord;
    std::string userSettings;
};

IntactFiles WrittenByAFirstStart() {
    TestProgram first;
    const auto content = [&first](const wchar_t* path) {
        const auto host = first.DataRoot().Resolve(path);
        return host ? plat::test::Content(*host) : std::string();
    };
    first.CloseStartupWarning();
    return {content(L"\\Program\\config.ini"), content(L"\\Program\\Template.dat"),
            content(L"\\Program\\testset.cfg")};
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The calibration with the checksum it stores raised by `delta`, as a value changed by hand
// raises the one worked out of it.
std::string WithChecksumRaised(const std::string& calibration, uint32_t delta) {
    const std::string key = "CalibChecksum , ";
    const size_t from = calibration.find(key) + key.size();
    const size_t to = calibration.find('\r', from);
    const auto stored = static_cast<uint32_t>(std::stoi(calibration.substr(from, to - from)));
    return calibration.substr(0, from) + std::to_string(static_cast<int32_t>(stored + delta)) +
           calibration.substr(to);
}

std::string RandomBytes() {
    std::string bytes;
    for (unsigned n = 1; n < 3000; ++n) {
        bytes += static_cast<char>((n * 2654435761u) >> 24);
    }
    return bytes;
}

// The template with one byte of the tertiary winding's clock flipped: the clock that follows the
// neutral terminal "Nm" and the winding's connection word.
std::string WithTertiaryClockFlipped(std::string record) {
    const std::string neutral("N\0m\0\0\xE0", 6);
    const size_t at = record.find(neutral);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) {
        record[at + neutral.size() + 2 + 1] ^= '\xFF';
    }
    return record;
}

struct Damage {
    const char* name;
    // The file under the program folder and its damaged bytes, made from the intact ones; a
    // folder in its place when nullopt.
    const char* file;
    std::function<std::optional<std::string>(const IntactFiles&)> bytes;
    // The start of the message the operator is shown, and what it names.
    std::wstring message;
    std::wstring names;
    // Whether a remote start is refused once the operator has answered: not for a definition
    // the operator has seen replaced, nor for user settings, which hold nothing a run measures.
    bool refused;
};

TEST(DamagedFiles, TheOperatorIsShownAndARemoteStartIsRefused) {
    const IntactFiles intact = WrittenByAFirstStart();
    ASSERT_FALSE(intact.calibration.empty());
    ASSERT_FALSE(intact.templateRecord.empty());
    ASSERT_FALSE(intact.userSettings.empty());
    const std::wstring kConfig = L"Error in loading config file !";
    const std::wstring kRecovered = L"Recovered to factory default settings !";
    const auto calibration = [&](const char* name, auto damage,
                                 const std::wstring& names = L"config.ini") {
        return Damage{name,
                      "config.ini",
                      [damage](const IntactFiles& f) {
                          return std::optional<std::string>(damage(f.calibration));
                      },
                      kConfig,
                      names,
                      true};
    };
    const Damage damages[] = {
        calibration("empty calibration", [](const std::string&) { return std::string(); }),
        calibration("random calibration", [](const std::string&) { return RandomBytes(); }),
        calibration("calibration cut inside its checksum",
                    [](const std::string& c) { return c.substr(0, c.find("CalibChecksum") + 18); }),
        // On the simulated converters the ratio corrections are 0, and the newest checksum is
        // the middle generation's.
        calibration("calibration cut just after its serial number",
                    [](const std::string& c) { return c.substr(0, c.find("DeviceSerial") + 23); }),
        calibration("calibration cut in its ratio corrections",
                    [](const std::string& c) { return c.substr(0, c.find("RatioPhaseCorr")); }),
        calibration("calibration without its head",
                    [](const std::string& c) { return Replaced(c, "[Calibration] , \r\n", ""); }),
        {"calibration that is a folder", "config.ini",
         [](const IntactFiles&) { return std::optional<std::string>(); }, kConfig, L"config.ini",
         true},
        calibration("nan and infinite gains",
                    [](const std::string& c) {
                        return Replaced(
                            Replaced(c, "U2GainCorr1 , 1.0000000e+00", "U2GainCorr1 , nan"),
                            "I1GainCorr3 , 1.0000000e+00", "I1GainCorr3 , inf");
                    }),
        calibration(
            "edited gains with nan and 1e999 beside them",
            [](const std::string& c) {
                std::string file =
                    Replaced(c, "U1GainCorr0 , 1.0000000e+00", "U1GainCorr0 , 1.0100000e+00");
                file = Replaced(file, "U1GainCorr1 , 1.0000000e+00", "U1GainCorr1 , 1.0100000e+00");
                file = Replaced(file, "T1GainCorr , 1.0000000e+00", "T1GainCorr , nan");
                return Replaced(file, "PS1aGainCorr , 1.0000000e+00", "PS1aGainCorr , 1e999");
            }),
        // The eight voltage gains of 1 add up to 8; with the first at 1.5 they add up to 8.5,
        // whose bits lie 0x80000 above: the checksum fits the edited file.
        calibration(
            "a voltage gain outside its range under a checksum that fits",
            [](const std::string& c) {
                return WithChecksumRaised(
                    Replaced(c, "U1GainCorr0 , 1.0000000e+00", "U1GainCorr0 , 1.5000000e+00"),
                    0x80000);
            },
            L"U1GainCorr0 1.5 outside 0.9 to 1.1"),
        // The power stages take part in no checksum.
        calibration(
            "a power stage's gain outside its range",
            [](const std::string& c) {
                return Replaced(c, "PS1aUGainCorr , 1.0000000e+00",
                                "PS1aUGainCorr , 1.5000000e+00");
            },
            L"PS1aUGainCorr 1.5 outside 0.95 to 1.05"),
        {"template with a flipped byte", "Template.dat",
         [](const IntactFiles& f) {
             return std::optional<std::string>(WithTertiaryClockFlipped(f.templateRecord));
         },
         kRecovered, L"", false},
        {"template cut in half", "Template.dat",
         [](const IntactFiles& f) {
             return std::optional<std::string>(
                 f.templateRecord.substr(0, f.templateRecord.size() / 2));
         },
         kRecovered, L"", false},
        {"user settings cut in half", "testset.cfg",
         [](const IntactFiles& f) {
             return std::optional<std::string>(f.userSettings.substr(0, f.userSettings.size() / 2));
         },
         kConfig, L"testset.cfg", false},
        {"random user settings", "testset.cfg",
         [](const IntactFiles&) { return std::optional<std::string>(RandomBytes()); }, kConfig,
         L"testset.cfg", false},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        TestProgram program({.prepare =
                                 [&](const fs::path& root) {
                                     const fs::path file = root / "program" / damage.file;
                                     fs::create_directories(file.parent_path());
                                     if (const auto bytes = damage.bytes(intact)) {
                                         plat::test::PutFile(file, *bytes);
                                     } else {
                                         fs::create_directories(file);
                                     }
                                 },
                             .remote = true});
        ASSERT_TRUE(program.IsRunning());
        program.CloseStartupWarning();
        ui::TestDriver& d = program.Driver();
        RemoteRunClient client(d);
        ASSERT_TRUE(client.Connect(program.RemotePort()));
        const auto startIsRefused = [&] {
            client.Set("REN;MEAS:App TR;RemoteToLocal;MEAS:Start");
            d.Advance(2000);
            EXPECT_EQ(client.Ask("Testing?;MEAS:Error?\r\n", 2), "0\r\nUnknownError\r\n");
            EXPECT_EQ(d.Read<int>([] { return theMeasDataTR->GetCount(); }), 0);
            client.Set("GTL");
        };
        std::vector<std::wstring> shown;
        for (ui::WindowId box = d.FindTop(msg_dlg_ids::kDialog); box && shown.size() < 5;
             box = d.FindTop(msg_dlg_ids::kDialog)) {
            shown.push_back(d.Text(d.Ctl(box, msg_dlg_ids::kText)));
            const fs::path shot =
                fs::current_path() / "artefacts" /
                ("damaged-" + std::string(damage.file) + "-" + std::to_string(&damage - damages) +
                 "-" + std::to_string(shown.size()) + ".png");
            fs::create_directories(shot.parent_path());
            EXPECT_TRUE(d.Screenshot(shot).ok());
            d.Answer(msg_dlg_ids::kButton1);
        }
        bool told = false;
        for (const std::wstring& text : shown) {
            told = told || (text.rfind(damage.message, 0) == 0 &&
                            text.find(damage.names) != std::wstring::npos);
        }
        EXPECT_TRUE(told) << "the operator is not told";
        if (damage.refused) {
            startIsRefused();
            EXPECT_EQ(client.Ask("CalDate?\r\n"), "-\r\n");
        }
    }
}

// A template that could not be read leaves the factory definition in use, another
// transformer's: a client's start waits until the operator has answered the message that says
// so, or the client has handed over a definition it set. REN closes the message; that is no
// answer, and a start at the screen shows it again. Handing back the factory definition as REN
// took it is no answer either: the client would measure another transformer's ratios as its own.
TEST(DamagedFiles, AFactoryDefinitionNobodyConfirmedRefusesARemoteStart) {
    const IntactFiles intact = WrittenByAFirstStart();
    struct Case {
        const char* name;
        bool operatorAnswers;
        const char* handOver;
        bool taken;
    };
    const Case cases[] = {
        {"the message closed by REN", false, "", false},
        {"the message answered at the screen", true, "", true},
        {"the factory definition handed back", false, "MEAS:App TR;RemoteToLocal;", false},
        {"a definition set and handed over", false,
         "DUT:SET:VectorGroup YN,D,11,-,0;MEAS:App TR;RemoteToLocal;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram program(
            {.prepare =
                 [&](const fs::path& root) {
                     const fs::path file = root / "program" / "Template.dat";
                     fs::create_directories(file.parent_path());
                     plat::test::PutFile(
                         file, intact.templateRecord.substr(0, intact.templateRecord.size() / 2));
                 },
             .remote = true});
        ASSERT_TRUE(program.IsRunning());
        program.CloseStartupWarning();
        ui::TestDriver& d = program.Driver();
        // "Error in loading file !", where the file has been kept, and the message that the
        // factory definition is in use.
        ASSERT_TRUE(d.FindTop(msg_dlg_ids::kDialog));
        for (int shown = 0; c.operatorAnswers && d.FindTop(msg_dlg_ids::kDialog) && shown < 5;
             ++shown) {
            d.Answer(msg_dlg_ids::kButton1);
        }
        RemoteRunClient client(d);
        ASSERT_TRUE(client.Connect(program.RemotePort()));
        // A start before the first Standby is dropped at the interlock, whatever the template.
        for (int t = 0; t < 40 && client.Ask("MEAS:State?\r\n") != "Standby\r\n"; ++t) {
            d.Advance(500);
        }
        client.Set(std::string("REN;") + c.handOver + "MEAS:Start");
        d.Advance(2000);
        EXPECT_EQ(client.Ask("Testing?;MEAS:Error?\r\n", 2),
                  c.taken ? "1\r\nNoError\r\n" : "0\r\nUnknownError\r\n");
        if (c.taken) {
            continue;
        }
        // The operator who has the screen back is shown what REN closed; the answer confirms.
        client.Set("GTL");
        d.Click(program_test::SoftKey(d, program_test::kStartKey));
        const ui::WindowId box = d.FindTop(msg_dlg_ids::kDialog);
        ASSERT_TRUE(box);
        EXPECT_EQ(d.Text(d.Ctl(box, msg_dlg_ids::kText)),
                  L"Recovered to factory default settings !");
        d.Answer(msg_dlg_ids::kButton1);
        d.Advance(2000);
        EXPECT_EQ(client.Ask("Testing?\r\n"), "0\r\n") << "the start that showed it is refused";
        EXPECT_FALSE(d.Read<bool>([] { return theFileMgr->IsFactoryDefinitionUnconfirmed(); }));
    }
}

// Damaged user settings hold nothing a run measures: a client that takes over before the
// operator has read the message measures as usual, and the message waits for the operator.
TEST(DamagedFiles, UserSettingsAClientTookOverFromAreShownWhenTheOperatorHasTheScreenBack) {
    const IntactFiles intact = WrittenByAFirstStart();
    TestProgram program({.prepare =
                             [&](const fs::path& root) {
                                 const fs::path file = root / "program" / "testset.cfg";
                                 fs::create_directories(file.parent_path());
                                 plat::test::PutFile(file, intact.userSettings.substr(
                                                               0, intact.userSettings.size() / 2));
                             },
                         .remote = true});
    ASSERT_TRUE(program.IsRunning());
    program.CloseStartupWarning();
    ui::TestDriver& d = program.Driver();
    const auto shown = [&d] {
        const ui::WindowId box = d.FindTop(msg_dlg_ids::kDialog);
        return box ? d.Text(d.Ctl(box, msg_dlg_ids::kText)) : std::wstring();
    };
    ASSERT_EQ(shown().rfind(L"Error in loading config file !", 0), 0u);
    RemoteRunClient client(d);
    ASSERT_TRUE(client.Connect(program.RemotePort()));
    for (int t = 0; t < 40 && client.Ask("MEAS:State?\r\n") != "Standby\r\n"; ++t) {
        d.Advance(500);
    }
    client.Set("REN;MEAS:App TR;RemoteToLocal;MEAS:Start");
    EXPECT_EQ(shown(), L"");
    client.FollowToStandbyWithoutError();
    EXPECT_EQ(d.Read<int>([] { return theMeasDataTR->GetCount(); }), 3);
    client.Set("GTL");
    const std::wstring text = shown();
    EXPECT_EQ(text.rfind(L"Error in loading config file !", 0), 0u) << "the operator is not told";
    EXPECT_NE(text.find(L"testset.cfg"), std::wstring::npos);
}

}  // namespace
