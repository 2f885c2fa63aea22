// The program's start-up on the user-interface thread: to the main dialog behind the safety
// warning, the user's language before anything is drawn, the board's registry tuned, and the
// starts it refuses with their messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/BoardServices.h"
#include "foundation/LangText.h"
#include "foundation/NumberText.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "main/InstrumentApp.h"
#include "main/MainDlg.h"
#include "main/MainDlgIds.h"
#include "platform/base/Files.h"
#include "platform/base/Registry.h"
#include "platform/base/TextCodec.h"
#include "shell/StartupWarnIds.h"
#include "testrecord/DataGlobals.h"
#include "tests/foundation/ui/FoundationUiFixture.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/MessageProbe.h"
#include "tests/program/TestProgram.h"

namespace {

using foundation_ui_test::LanguageFile;

namespace fs = std::filesystem;
using program_test::MessageProbe;
using program_test::TestProgram;

// Leaves a settings file whose only line is the Language entry. The code goes in exactly as given,
// so an empty one gives "Language=" with nothing after it, and upper or lower case reaches the
// program unchanged.
void PutUserLanguage(const fs::path& root, std::string_view code) {
    fs::create_directories(root / "program");
    plat::test::PutFile(root / "program" / "testset.cfg", "Language=" + std::string(code) + "\r\n");
}

// The warning is checked twice over, by its window's visibility and by the screen's colour at one
// point, and the count of the closing message is followed before, just after and well after the
// click.
TEST(Startup, ReachesTheMainDialogBehindTheWarningAndSaysOnceWhenTheWarningHasGone) {
    TestProgram program;
    ASSERT_TRUE(program.IsRunning());
    ui::TestDriver& d = program.Driver();
    // The probe has to be there before the warning is clicked away, since the counts below are
    // running totals from one probe.
    MessageProbe probe(d, program.Root().Windows(), {WM_STARTUP_WARNING_CLOSED});
    const ui::WindowId main = d.Top(main_ids::kDialog);
    ASSERT_TRUE(main);
    EXPECT_TRUE(d.Visible(d.Top(startup_warn_ids::kDialog)));
    EXPECT_TRUE(d.Read<bool>([] { return g_pMainDlg != nullptr; }));
    // The warning keeps itself above the main dialog: the screen's corner is its red title.
    EXPECT_EQ(d.Pixel({2, 2}), ui::Rgb(255, 0, 0));

    // Two seconds pass with the warning still open, so a message that came from a timer instead of
    // from the closing would be counted here.
    d.Advance(2000);
    EXPECT_EQ(probe.Count(WM_STARTUP_WARNING_CLOSED), 0) << "not while the warning shows";
    d.Click(d.Ctl(d.Top(startup_warn_ids::kDialog), 23301));
    EXPECT_FALSE(d.Visible(d.Top(startup_warn_ids::kDialog)));
    d.Advance(100);
    EXPECT_EQ(probe.Count(WM_STARTUP_WARNING_CLOSED), 1);
    // The total must still be 1 after three more seconds; a message that was repeated would raise
    // it to 2 or more.
    d.Advance(3000);
    EXPECT_EQ(probe.Count(WM_STARTUP_WARNING_CLOSED), 1) << "once";
    // The same point that was red under the warning now shows the dialog beneath, so the warning
    // has left the screen and is not merely reported as invisible.
    EXPECT_EQ(d.Pixel({2, 2}), ui::Rgb(189, 192, 197)) << "the main dialog's top bar";
}

// One language code as it stands in the settings file, with what the running program must then
// hold. An empty expectedLanguage means that the built-in texts are in use.
struct LanguageCase {
    std::string userLanguage;
    std::wstring expectedLanguage;
    std::wstring expectedCaution;
    std::wstring expectedKilo;
};

// The user's language is loaded before the prefixes and the fonts are made; a code that is
// English, or names no language file, keeps the built-in texts and is cleared.
TEST(Startup, TheUserLanguageIsChosenBeforeTheTextsAndFontsThatDependOnIt) {
    // Both texts differ from the built-in ones, "kk" against "k" for instance, so each expectation
    // tells which source was used. The Name line is what the old-format file in a later test
    // lacks.
    const std::wstring german = L"Name=Deutsch\r\n3183=VORSICHT ! Strom fliesst...\r\n3176=kk\r\n";
    // The five codes cover English in both cases, no code at all, a code without a file, and one
    // with a file. "de" is written in lower case while the file is testset_DE.lan, and the program
    // reports the code as the settings wrote it.
    const std::vector<LanguageCase> cases = {
        {"en", L"", L"CAUTION !  Current flowing...", L"k"},
        {"EN", L"", L"CAUTION !  Current flowing...", L"k"},
        {"", L"", L"CAUTION !  Current flowing...", L"k"},
        {"FR", L"", L"CAUTION !  Current flowing...", L"k"},
        {"de", L"de", L"VORSICHT ! Strom fliesst...", L"kk"},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE("user language '" + c.userLanguage + "'");
        TestProgram program({.prepare = [&](const fs::path& root) {
            PutUserLanguage(root, c.userLanguage);
            // The German file is there in every case, so the first four also show that a language
            // file lying in the folder is not taken up unless the settings ask for it.
            fs::create_directories(root / "program" / "Languages");
            plat::test::PutFile(root / "program" / "Languages" / "testset_DE.lan",
                                LanguageFile(german));
        }});
        ASSERT_TRUE(program.IsRunning());
        ui::TestDriver& d = program.Driver();
        EXPECT_EQ(d.Read<std::wstring>([] { return theUserSettings->GetLanguage(); }),
                  c.expectedLanguage);
        EXPECT_EQ(
            d.Read<std::wstring>([] { return LoadLangString(main_ids::kTextCurrentFlowing); }),
            c.expectedCaution);
        // The prefix is a global filled during start-up. Were it filled before the language file
        // was loaded, the German case would still find "k" here.
        EXPECT_EQ(d.Read<std::wstring>([] { return g_strPrefixKilo; }), c.expectedKilo);
        // None of these languages changes the second font of the pair; the Chinese test below
        // covers the one that does.
        EXPECT_EQ(d.Read<std::wstring>([] { return g_aFont24[1]->Params().face; }), L"Tahoma");
    }
}

// The language file carries a name and no texts, so the change of font cannot come from a
// translated text.
TEST(Startup, ChineseGivesEveryLanguageFontSimSunAndKeepsTahomaBesideIt) {
    TestProgram program({.prepare = [](const fs::path& root) {
        PutUserLanguage(root, "ZH");
        fs::create_directories(root / "program" / "Languages");
        plat::test::PutFile(root / "program" / "Languages" / "testset_ZH.lan",
                            LanguageFile(L"Name=Chinese\r\n"));
    }});
    ASSERT_TRUE(program.IsRunning());
    ui::TestDriver& d = program.Driver();
    // In each of the three pairs, index 0 must stay Tahoma whatever the language, and index 1 is
    // the font that follows the language. Code that draws with a pair relies on this order.
    for (const CFontPair* pair : {&g_aFont16, &g_aFont20Bold, &g_aFont24}) {
        EXPECT_EQ(d.Read<std::wstring>([&] { return (*pair)[0]->Params().face; }), L"Tahoma");
        EXPECT_EQ(d.Read<std::wstring>([&] { return (*pair)[1]->Params().face; }), L"SimSun");
        EXPECT_EQ(d.Read<int>([&] { return (*pair)[1]->Params().charset; }), 134);
    }
}

// An old-format language file waits for its update: the built-in texts meanwhile.
TEST(Startup, AnOldLanguageFileKeepsTheBuiltInTextsUntilItIsUpdated) {
    // The file does hold a text for 3183, so "VORSICHT" would appear below if the program used the
    // file despite its missing Name line.
    TestProgram program({.prepare = [](const fs::path& root) {
        PutUserLanguage(root, "DE");
        fs::create_directories(root / "program" / "Languages");
        plat::test::PutFile(root / "program" / "Languages" / "testset_DE.lan",
                            LanguageFile(L"3183=VORSICHT\r\n"));
    }});
    ASSERT_TRUE(program.IsRunning());
    ui::TestDriver& d = program.Driver();
    // The language is cleared just as for a code without a file, so an outdated file never leaves
    // the program with a German code and English texts.
    EXPECT_EQ(d.Read<std::wstring>([] { return theUserSettings->GetLanguage(); }), L"");
    EXPECT_EQ(d.Read<std::wstring>([] { return LoadLangString(main_ids::kTextCurrentFlowing); }),
              L"CAUTION !  Current flowing...");
}

// One way to spoil a start: prepare sets up the folder, and message is compared as wide text with
// the box and as UTF-8 with the report lines.
struct RefusedStart {
    std::string name;
    std::function<void(const fs::path&)> prepare;
    std::wstring message;
};

// A start the program refuses ends with its message, in its box for somebody at the screen,
// on the report line, and with a failure status; the main dialog never comes.
TEST(Startup, RefusedStartsSayWhyAndEndWithAFailureStatus) {
    // The settings case puts a folder where the file belongs: the path exists, but it cannot be
    // read as a file, which is different from having no settings at all.
    const std::vector<RefusedStart> cases = {
        {"a board the program does not know",
         [](const fs::path& root) {
             plat::test::PutFile(root / "registry.txt",
                                 "[HKEY_LOCAL_MACHINE\\Platform]\n\"BoardName\"=\"Other\"\n");
         },
         L"Unknow CPU Board !"},
        {"user settings that cannot be read",
         [](const fs::path& root) { fs::create_directories(root / "program" / "testset.cfg"); },
         L"Error in loading config file !"},
    };
    for (const RefusedStart& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram program({.prepare = c.prepare});
        // The refused program still counts as running here, because its message box is waiting for
        // an answer.
        ASSERT_TRUE(program.IsRunning());
        ui::TestDriver& d = program.Driver();
        const ui::WindowId box = d.Top(msg_dlg_ids::kDialog);
        ASSERT_TRUE(box);
        EXPECT_EQ(d.Text(d.Ctl(box, msg_dlg_ids::kText)), c.message);
        EXPECT_FALSE(d.FindTop(main_ids::kDialog));
        // The point is fetched while the box still exists. The tap on it ends the program, so the
        // test does not wait for the tap to be handled but for the end itself.
        const std::optional<ui::Point> ok = d.ClickPoint(d.Ctl(box, msg_dlg_ids::kButton1));
        ASSERT_TRUE(ok);
        program.TapWithoutWaiting(*ok);
        ASSERT_TRUE(program.WaitUntilEnded());
        EXPECT_EQ(program.Root().ExitStatus(), 1);
        const std::vector<std::string> said = program.Said();
        // The message is searched for among all lines because others may be reported too:
        // unreadable settings add a line that names the file.
        EXPECT_NE(std::find(said.begin(), said.end(), plat::EncodeUtf8(c.message)), said.end());
    }
}

// Nothing in this test presses a button, so a box that waited for one would keep the program from
// ending.
TEST(Startup, WithNobodyAtTheScreenARefusedStartEndsWithoutABox) {
    TestProgram program({.prepare =
                             [](const fs::path& root) {
                                 plat::test::PutFile(
                                     root / "registry.txt",
                                     "[HKEY_LOCAL_MACHINE\\Platform]\n\"BoardName\"=\"Other\"\n");
                             },
                         .attended = Attended::No});
    ASSERT_TRUE(program.IsRunning());
    ASSERT_TRUE(program.WaitUntilEnded());
    EXPECT_EQ(program.Root().ExitStatus(), 1);
    EXPECT_EQ(program.Said().front(), "Unknow CPU Board !");
}

// The board's scroll bars and web server are set where they differ, the launcher's entries go,
// and the registry is saved only when something changed.
TEST(Startup, TunesTheBoardRegistryAndSavesItOnlyForAChange) {
    // The registry mixes the possible states: cxVScr is 16 and must become 40, cyHScr is already
    // 40 (hexadecimal 28), and cyVScr, cxHScr and DirBrowse are absent and must be added. The web
    // folder points elsewhere, and init holds one entry to remove and one to keep.
    TestProgram program({.prepare = [](const fs::path& root) {
        plat::test::PutFile(root / "registry.txt",
                            "[HKEY_LOCAL_MACHINE\\System\\GWE]\n"
                            "\"cxVScr\"=dword:00000010\n"
                            "\"cyHScr\"=dword:00000028\n"
                            "[HKEY_LOCAL_MACHINE\\Comm\\HTTPD]\n"
                            "[HKEY_LOCAL_MACHINE\\Comm\\HTTPD\\VROOTS\\/]\n"
                            "\"\"=\"\\\\Elsewhere\"\n"
                            "[HKEY_LOCAL_MACHINE\\init]\n"
                            "\"Launch120\"=\"testset.exe\"\n"
                            "\"Launch50\"=\"explorer.exe\"\n");
    }});
    ASSERT_TRUE(program.IsRunning());
    ui::TestDriver& d = program.Driver();
    // A second registry object loads the file from disk, so the expectations below see what was
    // really saved and not just what the program holds in memory.
    plat::Registry saved(program.DataRoot().RegistryFile());
    ASSERT_TRUE(saved.Load());
    constexpr auto kMachine = plat::RegRoot::LocalMachine;
    EXPECT_EQ(saved.GetDword(kMachine, L"System\\GWE", L"cxVScr"), 40u);
    EXPECT_EQ(saved.GetDword(kMachine, L"System\\GWE", L"cyVScr"), 60u);
    EXPECT_EQ(saved.GetDword(kMachine, L"System\\GWE", L"cxHScr"), 60u);
    EXPECT_EQ(saved.GetDword(kMachine, L"System\\GWE", L"cyHScr"), 40u);
    EXPECT_EQ(saved.GetDword(kMachine, L"Comm\\HTTPD", L"DirBrowse"), 1u);
    const auto exportFolder = saved.GetString(kMachine, L"Comm\\HTTPD\\VROOTS\\/", L"");
    ASSERT_TRUE(exportFolder);
    EXPECT_NE(exportFolder->find(L"Export"), std::wstring::npos) << plat::EncodeUtf8(*exportFolder);
    EXPECT_FALSE(saved.Get(kMachine, L"init", L"Launch120"));
    // The entry for explorer.exe survives, so the clean-up must pick its entries and may not empty
    // the whole init key.
    EXPECT_TRUE(saved.Get(kMachine, L"init", L"Launch50"));

    // The start has already tuned this registry, so a second pass meets its own results: it must
    // return false and leave the file's bytes as they were. A value that was written but compared
    // differently would count as a change every time.
    const std::string before = plat::test::Content(program.DataRoot().RegistryFile());
    EXPECT_FALSE(d.Read<bool>([] { return CInstrumentApp::TuneSystemRegistry(); }))
        << "a registry that holds every value is not saved again";
    EXPECT_EQ(plat::test::Content(program.DataRoot().RegistryFile()), before);
}

}  // namespace
