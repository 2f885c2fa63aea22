// The page Miscellaneous on a board of the test's own (data root, registry store, sandbox host):
// the network settings checked and kept in the registry store only, the factory defaults asked
// first, and the user language chosen from the language files, with the texts following at the
// next start and back.
#include <gtest/gtest.h>

#include <string>

#include "editors/files/FileMgr.h"
#include "editors/setup/SetupIds.h"
#include "editors/setup/SetupP5Ids.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ui/MsgDlgIds.h"
#include "platform/base/HostServices.h"
#include "platform/base/Registry.h"
#include "shell/popups/ItemSltn2Ids.h"
#include "shell/popups/KeypadIds.h"
#include "tests/editors/FileMgrTestSupport.h"
#include "tests/editors/SetupTestSupport.h"
#include "tests/foundation/ui/FoundationUiFixture.h"

namespace editors_test {
namespace {

using foundation_ui_test::LanguageFile;

constexpr int kMiscTab = 4;  // winding resistance

// The German texts of the settings dialog and its pages, as a translator delivers them.
constexpr std::wstring_view kGerman =
    L"Name=Deutsch\r\n21100=Einstellungen (%s)\r\n21101=OK\r\n21102=Abbruch\r\n"
    L"21104=Pr\u00FCfling\r\n21200=Messung\r\n21201=Strom\r\n21208=Pr\u00FCfart\r\n"
    L"21209=Automatisch\r\n21210=Klassisch\r\n21300=Daten\r\n21301=Aufzeichnung\r\n"
    L"21302=Automatisch\r\n21303=Manuell\r\n21320=Stabilit\u00E4tskriterium\r\n"
    L"21304=Hohe Genauigkeit\r\n21305=Schnell\r\n21312=Speicher\r\n21313=Anh\u00E4ngen\r\n"
    L"21314=\u00DCberschreiben\r\n21400=Stufen\r\n21401=Wickl.\r\n"
    L"21405=Ablauf\r\n21406=Eine Stufe\r\n21407=Nenn-, obere und untere\r\n"
    L"21408=Alle Stufen\r\n21412=Bedienung\r\n21413=Manuell\r\n21414=Fern\r\n"
    L"21415=Zeitlimit\r\n21417=Art\r\n21418=Lastlos\r\n21419=Unter Last\r\n"
    L"21421=Freie Wicklung kurzschlie\u00DFen\r\n21500=Temperatur\r\n21502=Korrektur\r\n"
    L"21503=Bezug\r\n21508=     Sensoren\r\n21510=Mittel = \r\n21512=Manuell\r\n"
    L"21515= \u00A4#\u00A4Temp.\u00A4Ort\u00A4Beschreibung\r\n21600=Verschiedenes\r\n"
    L"21601=Ton\r\n21603=IP-Adresse\r\n21605=Subnetzmaske\r\n21622=Gateway\r\n"
    L"21607=Ger\u00E4teinformation\r\n21609=Seriennummer: %s\r\n21610=Firmware: %s\r\n"
    L"21611=Hardware: %s\r\n21612=FPGA: %s\r\n21613=Kalibriert: %s\r\n"
    L"21614=Werkseinstellung\r\n21615=Datum && Uhrzeit\r\n21616=Aktualisieren\r\n"
    L"21620=Sprache\r\n";

class SetupMiscTest : public SetupTest {
protected:
    SetupMiscTest() { registry.SeedBoardDefaults(); }

    plat::NetworkSettings Registry() {
        return driver.Read<plat::NetworkSettings>([] {
            plat::NetworkSettings settings;
            EXPECT_TRUE(ReadTcpIpSettings(settings));
            return settings;
        });
    }
    uint8_t RebootNeeded() {
        return driver.Read<uint8_t>([] { return g_bRebootNeeded; });
    }
    // Types an address on the keypad of the field; true when the keypad took it.
    bool TypeAddress(int field, const std::wstring& address) {
        driver.Click(PageCtl(field));
        EXPECT_TRUE(driver.FindTop(keypad_ids::kDialog)) << "the keypad opened";
        return TypeOnKeypad(address);
    }
    // The static addresses typed with DHCP off.
    void TypeStatic(const std::wstring& ip, const std::wstring& mask, const std::wstring& gw) {
        if (Checked(setup_p5_ids::kDhcp)) {
            driver.Click(PageCtl(setup_p5_ids::kDhcp));
        }
        EXPECT_TRUE(TypeAddress(setup_p5_ids::kIp, ip));
        EXPECT_TRUE(TypeAddress(setup_p5_ids::kMask, mask));
        EXPECT_TRUE(TypeAddress(setup_p5_ids::kGateway, gw));
    }
    std::wstring BoxText() {
        return driver.Text(driver.Ctl(driver.Top(msg_dlg_ids::kDialog), msg_dlg_ids::kText));
    }
    // Chooses entry `index` of the open list picker.
    void ChooseEntry(int index) {
        ASSERT_TRUE(driver.FindTop(item_sltn2_ids::kDialog));
        const std::optional<ui::Point> at = driver.ClickPoint(
            driver.Ctl(driver.Top(item_sltn2_ids::kDialog), item_sltn2_ids::kFirstButton + index));
        ASSERT_TRUE(at);
        driver.ClickAt(*at);
    }

    TempDataRoot data;
    plat::Registry registry{data.root.RegistryFile()};
    plat::RegistryScope registryScope{registry};
    plat::SandboxHost hostServices;
    plat::HostScope hostServicesScope{hostServices};
};

// With DHCP off the addresses must make a working setting: OK refuses an address the keypad
// took but no network can use, names it, and shows the page; the keypad itself refuses what is
// no address. Nothing reaches the registry store until the settings are right.
TEST_F(SetupMiscTest, NetworkFieldsAreCheckedBeforeTheyAreKept) {
    struct Case {
        std::wstring ip;
        std::wstring mask;
        std::wstring gateway;
        std::wstring refusal;
    };
    const Case cases[] = {
        {L"0.0.0.0", L"255.255.255.0", L"192.168.1.1", L"Invalid IP address !\r\n\r\n0.0.0.0"},
        {L"255.255.255.255", L"255.255.255.0", L"192.168.1.1",
         L"Invalid IP address !\r\n\r\n255.255.255.255"},
        {L"192.168.1.20", L"255.0.255.0", L"192.168.1.1",
         L"Invalid subnet mask !\r\n\r\n255.0.255.0"},
        {L"192.168.1.20", L"0.0.0.0", L"192.168.1.1", L"Invalid subnet mask !\r\n\r\n0.0.0.0"},
    };
    const plat::NetworkSettings before = Registry();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.refusal));
        Open(0, kMiscTab);
        TypeStatic(c.ip, c.mask, c.gateway);
        SelectTab(0);
        driver.Click(Ctl(setup_ids::kOk));
        ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
        EXPECT_EQ(BoxText(), c.refusal);
        driver.Answer(msg_dlg_ids::kButton1);
        EXPECT_TRUE(driver.FindTop(kSetup)) << "the dialog stays";
        EXPECT_TRUE(driver.Visible(PageCtl(setup_p5_ids::kIp))) << "on the page of the refusal";
        driver.Click(Ctl(setup_ids::kCancel));
        EXPECT_EQ(Result(), false);
        EXPECT_EQ(Registry().ip, before.ip);
        EXPECT_EQ(RebootNeeded(), 0);
    }

    // What is no address never leaves the keypad.
    Open(0, kMiscTab);
    driver.Click(PageCtl(setup_p5_ids::kDhcp));
    EXPECT_FALSE(TypeAddress(setup_p5_ids::kIp, L"192.168.1"));
    ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
    EXPECT_EQ(BoxText(), L"Invalid !");
    driver.Answer(msg_dlg_ids::kButton1);
    driver.Click(KeypadCtl(keypad_ids::kCancel));
    driver.Click(Ctl(setup_ids::kCancel));
}

// Valid static addresses go into the registry store (never to the host's network) and ask for
// the reboot; declined, nobody is asked to reboot. The same addresses again change nothing.
TEST_F(SetupMiscTest, ValidAddressesAreKeptAndAskForTheReboot) {
    Open(0, kMiscTab);
    TypeStatic(L"192.168.1.20", L"255.255.255.0", L"192.168.1.1");
    driver.Click(Ctl(setup_ids::kOk));
    ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
    EXPECT_EQ(BoxText(), L"This change needs a system reboot\r\nto take effect.\r\n\r\nContinue ?");
    driver.Answer(msg_dlg_ids::kButton2);
    EXPECT_EQ(Result(), true);
    const plat::NetworkSettings kept = Registry();
    EXPECT_FALSE(kept.dhcp);
    EXPECT_EQ(kept.ip, L"192.168.1.20");
    EXPECT_EQ(kept.mask, L"255.255.255.0");
    EXPECT_EQ(kept.gateway, L"192.168.1.1");
    EXPECT_EQ(RebootNeeded(), 1);
    EXPECT_TRUE(Broadcasts(WM_REBOOT_REQUEST).empty());
    for (const std::wstring& action : hostServices.Actions()) {
        EXPECT_EQ(action.find(L"network"), std::wstring::npos) << "the host's network stays";
    }

    driver.Do([] { g_bRebootNeeded = 0; });
    Open(0, kMiscTab);
    EXPECT_EQ(Text(setup_p5_ids::kIp), L"192.168.1.20");
    // Ticking DHCP and unticking it again brings the typed addresses back.
    driver.Click(PageCtl(setup_p5_ids::kDhcp));
    driver.Click(PageCtl(setup_p5_ids::kDhcp));
    EXPECT_EQ(Text(setup_p5_ids::kIp), L"192.168.1.20");
    driver.Click(PageCtl(setup_p5_ids::kSound));
    driver.Click(Ctl(setup_ids::kOk));
    EXPECT_EQ(Result(), true) << "no question";
    EXPECT_EQ(RebootNeeded(), 0);
    EXPECT_FALSE(driver.Read<bool>([] { return theUserSettings->GetSound(); }));
}

// Factory defaults are asked for first: No changes nothing; Yes resets the definition and the
// settings and every page reloads.
TEST_F(SetupMiscTest, FactoryDefaultsAskFirst) {
    driver.Do([] {
        theSetupData->SetCurrent(0, 7.0f);
        theSetupData->SetModified(0);
    });
    Open(0, kMiscTab);
    driver.Click(PageCtl(setup_p5_ids::kFactoryDefaults));
    ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
    EXPECT_EQ(BoxText(), L"Load factory default settings ?");
    driver.Answer(msg_dlg_ids::kButton2);
    EXPECT_FLOAT_EQ(driver.Read<float>([] { return theSetupData->GetCurrent(0); }), 7.0f);
    EXPECT_TRUE(Broadcasts(WM_NEW_TEST).empty());

    driver.Click(PageCtl(setup_p5_ids::kFactoryDefaults));
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_NE(driver.Read<float>([] { return theSetupData->GetCurrent(0); }), 7.0f);
    ASSERT_EQ(Broadcasts(WM_NEW_TEST).size(), 1u);
    EXPECT_EQ(Broadcasts(WM_NEW_TEST)[0].w, 5u);
    SelectTab(0);
    EXPECT_EQ(Text(21205), driver.Read<std::wstring>([] {
        return theSetupData->FormatSetting(SettingId::Current, 0);
    })) << "the pages reloaded";
    driver.Click(Ctl(setup_ids::kCancel));
}

// The user language: without a language file besides English there is nothing to choose; with
// the German one, choosing it sets the user setting and asks for the reboot. After the restart
// the dialog speaks German; choosing English goes back.
TEST_F(SetupMiscTest, LanguageChangeToATranslationAndBack) {
    const std::wstring folder = L"\\Program\\Languages";
    data.Put(folder + L"\\testset_EN.lan", LanguageFile(L"Name=English\r\n"));
    Open(0, kMiscTab);
    driver.Click(PageCtl(setup_p5_ids::kLanguage));
    ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
    EXPECT_EQ(BoxText(), L"No Language File Found !");
    driver.Answer(msg_dlg_ids::kButton1);
    driver.Click(Ctl(setup_ids::kCancel));

    data.Put(folder + L"\\testset_DE.lan", LanguageFile(std::wstring(kGerman)));
    Open(0, kMiscTab);
    driver.Click(PageCtl(setup_p5_ids::kLanguage));
    ChooseEntry(1);
    EXPECT_EQ(driver.Read<std::wstring>([] { return theUserSettings->GetLanguage(); }), L"DE");
    ASSERT_EQ(Broadcasts(WM_USERSETTINGS_CHANGED).size(), 1u);
    ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
    driver.Answer(msg_dlg_ids::kButton2);
    EXPECT_TRUE(Broadcasts(WM_REBOOT_REQUEST).empty());
    driver.Click(Ctl(setup_ids::kCancel));

    // The next start loads the chosen language.
    driver.Do([this] { EXPECT_TRUE(langTable.LoadLanguageFile(theUserSettings->GetLanguage())); });
    Open(0, 0);
    EXPECT_EQ(driver.Text(Dialog()), L"Einstellungen (App)");
    EXPECT_EQ(Tabs(), (std::vector<std::wstring>{L"Messung", L"Daten", L"Stufen", L"Temperatur",
                                                 L"Verschiedenes"}));
    EXPECT_EQ(driver.Text(Ctl(setup_ids::kCancel)), L"Abbruch");
    for (int tab = 0; tab < 5; ++tab) {
        SelectTab(tab);
        driver.Advance(1000);
        Shoot("setup/de_app0_tab" + std::to_string(tab));
    }
    // Back to English: the reboot is accepted and closes the dialog as OK would.
    driver.Click(PageCtl(setup_p5_ids::kLanguage));
    ChooseEntry(0);
    EXPECT_EQ(driver.Read<std::wstring>([] { return theUserSettings->GetLanguage(); }), L"");
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Result(), true);
    EXPECT_EQ(Broadcasts(WM_REBOOT_REQUEST).size(), 1u);

    driver.Do([this] { langTable = CLangTable(); });
    Open(0, 0);
    EXPECT_EQ(driver.Text(Dialog()), L"Setup (App)");
    EXPECT_EQ(Tabs()[0], L"Measurement");
    driver.Click(Ctl(setup_ids::kCancel));
}

// The firmware update compares the stick's program with the running one, asks accordingly, and
// on Yes hands the update to the host; the program ends once the host has taken it over, and
// keeps running, saying so, when the host refuses it.
TEST_F(SetupMiscTest, FirmwareUpdateIsComparedAskedAndHandedOver) {
    constexpr std::wstring_view kStickProgram = L"\\Hard Disk\\testset.exe";
    CFileVersionTable versions;
    FileVersionTableScope versionScope{versions};
    driver.Do([] {
        g_awFirmwareVersion = {2, 1, 5, 0};
        g_strFirmwareVersion = L"2.1.5";
    });
    data.MakeFolder(L"\\Hard Disk");

    Open(0, kMiscTab);
    driver.Click(PageCtl(setup_p5_ids::kUpdate));
    ChooseEntry(0);
    ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
    EXPECT_EQ(BoxText(), L"No update file found !\r\n\r\n\\Hard Disk\\testset.exe");
    driver.Answer(msg_dlg_ids::kButton1);

    data.Put(kStickProgram);
    struct Case {
        FileVersionWords loaded;
        std::wstring question;
    };
    const Case cases[] = {
        {{2, 1, 12, 0},
         L"New firmware version found !\r\n\r\n  Actual: 2.1.5\r\n  Loaded: 2.1.12\r\n\r\nUpdate "
         L"?"},
        {{2, 0, 99, 9},
         L"Previous firmware version found !\r\n\r\n  Actual: 2.1.5\r\n  Loaded: "
         L"2.0.99\r\n\r\nTake the previous one ?"},
        {{2, 1, 5, 0},
         L"Firmware found, but the version is same as\r\nthe actual one !\r\n\r\n"
         L"Version: 2.1.5\r\n\r\nReload ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.question));
        versions.Set(kStickProgram, c.loaded);
        driver.Click(PageCtl(setup_p5_ids::kUpdate));
        ChooseEntry(0);
        ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
        EXPECT_EQ(BoxText(), c.question);
        driver.Answer(msg_dlg_ids::kButton2);
        EXPECT_TRUE(hostServices.Actions().empty());
    }

    versions.Set(kStickProgram, {2, 1, 12, 0});
    {
        plat::LocalHost refusing;
        plat::HostScope refusingScope{refusing};
        driver.Click(PageCtl(setup_p5_ids::kUpdate));
        ChooseEntry(0);
        driver.Answer(msg_dlg_ids::kButton1);
        ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
        EXPECT_EQ(BoxText(), L"The firmware update could not be recorded !");
        driver.Answer(msg_dlg_ids::kButton1);
        EXPECT_TRUE(Broadcasts(WM_EXIT_PROGRAM).empty()) << "the program keeps running";
        EXPECT_TRUE(driver.FindTop(kSetup));
    }

    driver.Click(PageCtl(setup_p5_ids::kUpdate));
    ChooseEntry(0);
    driver.Answer(msg_dlg_ids::kButton1);
    ASSERT_EQ(hostServices.Actions().size(), 1u);
    const std::wstring action = hostServices.Actions()[0];
    EXPECT_NE(action.find(L"AppUpdate.exe"), std::wstring::npos) << testing::PrintToString(action);
    // The running program, the update and the backup name, in this order.
    EXPECT_NE(action.find(L"\\Program\\testset.exe \"\\Hard Disk\\testset.exe\" "
                          L"\\Program\\testset.bak"),
              std::wstring::npos)
        << testing::PrintToString(action);
    EXPECT_FALSE(driver.FindTop(msg_dlg_ids::kDialog));
    EXPECT_EQ(Broadcasts(WM_EXIT_PROGRAM).size(), 1u) << "the program ends";
    EXPECT_EQ(Result(), true) << "the setup dialog closes without storing";
    driver.Do([] {
        g_awFirmwareVersion = {};
        g_strFirmwareVersion.clear();
    });
}

}  // namespace
}  // namespace editors_test
