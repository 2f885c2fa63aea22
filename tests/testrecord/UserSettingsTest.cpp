/*
 * Checks how CUserSettings starts out, changes, is saved as key=value text, is read back from it,
 * and is filled from an older XML configuration. The file tests go through CKeyValueFile and a
 * file below a temporary data root: ReadKeyValues needs a loaded file, and WriteKeyValues must
 * come before Save. The XML tests open the shared document behind g_pXmlDoc, hand its Config
 * element to ReadXml and close the document again. Snapshot turns the values of a settings object
 * into one text, so that whole objects can be compared after a read or a round trip.
 */
#include "testrecord/UserSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/KeyValueFile.h"
#include "foundation/XmlRead.h"
#include "platform/base/DataRoot.h"
#include "platform/base/TextCodec.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using plat::test::Content;
using plat::test::PutFile;

// The path as CKeyValueFile takes it. UserSettingsFileTest::Host gives the same file on the host,
// so the two must change together.
constexpr const wchar_t* kPath = L"\\Program\\testset.cfg";

// Every value the settings show, one "name=value" line each, for comparing two objects.
std::wstring Snapshot(const CUserSettings& s) {
    // The modified flag is not part of the text, so two objects can have equal snapshots and still
    // differ in it. Some tests below depend on that.
    std::wstring text = L"Language=" + s.GetLanguage() + L"\nVNC=" + s.GetVncProgram() + L"\n";
    // The index counts from 0 as in the getters, while the file's keys count from 1: ExportMeas2
    // here is ExportMeas3 in the file.
    const auto flag = [&](std::wstring_view name, int i, bool on) {
        text += std::wstring(name) + std::to_wstring(i) + (on ? L"=1\n" : L"=0\n");
    };
    for (int i = 0; i < CUserSettings::kSettingsParts; ++i) {
        flag(L"ExportSet", i, s.GetExportSet(i));
        flag(L"PrintSet", i, s.GetPrintSet(i));
    }
    for (int i = 0; i < CUserSettings::kApplications; ++i) {
        flag(L"ExportMeas", i, s.GetExportMeas(i));
        flag(L"PrintMeas", i, s.GetPrintMeas(i));
    }
    flag(L"ExportUSB", 0, s.GetExportUSB());
    flag(L"ExportAll", 0, s.GetExportAll());
    flag(L"PrintAllMeas", 0, s.GetPrintAllMeas());
    flag(L"Sound", 0, s.GetSound());
    for (int i = 0; i < CUserSettings::kClassicLabels; ++i) {
        text += L"Classic" + std::to_wstring(i) + L"=" + s.GetClassicLabel(i) + L"\n";
    }
    for (int i = 0; i < CUserSettings::kExtTempBoxes; ++i) {
        text += L"Box" + std::to_wstring(i) + L"=" + s.GetExtTempBox(i) + L"\n";
    }
    // Clamps 0 to 2 show six of the eight cable labels, by default B, C, b, c, a and n; the end
    // labels below add A and N. Clamps -1 and 3 lie just outside the range and are included so
    // that their answer is compared too.
    for (int clamp = -1; clamp <= 3; ++clamp) {
        for (const bool alternate : {false, true}) {
            text += L"Clamp" + std::to_wstring(clamp) + (alternate ? L"b=" : L"a=") +
                    s.GetCableTerminalLabel(clamp, alternate) + L"\n";
        }
    }
    text += L"End=" + s.GetCableEndLabel(false) + L"," + s.GetCableEndLabel(true) + L"\n";
    return text;
}

// A data root of its own per test; the user-settings file is program/testset.cfg.
class UserSettingsFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a root that was
    // not prepared.
    void SetUp() override { ASSERT_TRUE(m_root.Prepared().ok()); }

    std::filesystem::path Host() const { return m_root / "program" / "testset.cfg"; }

    // Loads the file's text into fresh settings.
    CUserSettings LoadText(std::wstring_view text) {
        // UTF-16 with a byte order mark carries characters beyond 8 bits, which the round trip's
        // edge values need.
        PutFile(Host(), plat::EncodeUtf16Le(text, plat::Bom::With));
        CKeyValueFile file(kPath);
        EXPECT_TRUE(file.Load());
        CUserSettings settings;
        // The object is fresh, so a key the text lacks leaves its default in place.
        settings.ReadKeyValues(file);
        return settings;
    }

    // Writes the settings into a new file and gives its text (8 bits).
    std::string SaveNew(const CUserSettings& settings) {
        // Nothing of an earlier file may be left, since known keys keep their old place in a file
        // that is loaded first. Removing a file that does not exist is no error.
        std::filesystem::remove(Host());
        CKeyValueFile file(kPath);
        settings.WriteKeyValues(file);
        // The 8-bit form lets the tests compare the content with plain narrow literals.
        EXPECT_TRUE(file.Save(KeyValueEncoding::Ansi));
        return Content(Host());
    }

    testkit::TempDataRoot m_root;
};

TEST(UserSettingsTest, Defaults) {
    const CUserSettings s;
    EXPECT_FALSE(s.IsModified());
    EXPECT_EQ(s.GetLanguage(), L"");
    EXPECT_EQ(s.GetVncProgram(), L"winvnc.exe");
    EXPECT_TRUE(s.GetExportUSB() && s.GetExportAll() && s.GetPrintAllMeas() && s.GetSound());
    for (int i = 0; i < CUserSettings::kApplications; ++i) {
        EXPECT_TRUE(s.GetExportMeas(i) && s.GetPrintMeas(i)) << i;
    }
    EXPECT_TRUE(s.GetExportSet(0) && s.GetExportSet(1) && s.GetPrintSet(0) && s.GetPrintSet(1));
    EXPECT_EQ(s.GetClassicLabel(0) + s.GetClassicLabel(1) + s.GetClassicLabel(2), L"R1R2R3");
    EXPECT_EQ(s.GetExtTempBox(0) + s.GetExtTempBox(1) + s.GetExtTempBox(2), L"E1E2E3");
    // Clamps 0, 1, 2: B or C of set 1, b or c and a or n of set 2; the cable end A or N.
    const std::wstring expected[][2] = {{L"B", L"C"}, {L"b", L"c"}, {L"a", L"n"}, {L"", L""}};
    for (int clamp = 0; clamp < 4; ++clamp) {
        EXPECT_EQ(s.GetCableTerminalLabel(clamp, false), expected[clamp][0]) << clamp;
        EXPECT_EQ(s.GetCableTerminalLabel(clamp, true), expected[clamp][1]) << clamp;
    }
    // A clamp outside 0 to 2 gives an empty label and does not throw, unlike the indexed getters
    // and setters.
    EXPECT_EQ(s.GetCableTerminalLabel(-1, false), L"");
    EXPECT_EQ(s.GetCableEndLabel(false), L"A");
    EXPECT_EQ(s.GetCableEndLabel(true), L"N");
}

TEST(UserSettingsTest, SettersMarkModifiedOnlyOnARealChange) {
    struct Case {
        const char* name;
        std::function<void(CUserSettings&)> change;
        bool modified;
    };
    const Case cases[] = {
        {"sound on again", [](CUserSettings& s) { s.SetSound(true); }, false},
        {"sound off", [](CUserSettings& s) { s.SetSound(false); }, true},
        {"same empty language", [](CUserSettings& s) { s.SetLanguage(L""); }, false},
        {"language", [](CUserSettings& s) { s.SetLanguage(L"DE"); }, true},
        {"export part 1 on again", [](CUserSettings& s) { s.SetExportSet(1, true); }, false},
        {"export of app 8 off", [](CUserSettings& s) { s.SetExportMeas(8, false); }, true},
        {"print part 0 off", [](CUserSettings& s) { s.SetPrintSet(0, false); }, true},
        {"print of app 0 off", [](CUserSettings& s) { s.SetPrintMeas(0, false); }, true},
        {"export target", [](CUserSettings& s) { s.SetExportUSB(false); }, true},
        {"export scope", [](CUserSettings& s) { s.SetExportAll(false); }, true},
        {"print scope", [](CUserSettings& s) { s.SetPrintAllMeas(false); }, true},
    };
    for (const Case& c : cases) {
        // Each case needs a new object because the flag, once set, would carry over into the next
        // case.
        CUserSettings s;
        c.change(s);
        EXPECT_EQ(s.IsModified(), c.modified) << c.name;
    }
}

TEST(UserSettingsTest, LanguageComparesWithCaseAndTheFlagStaysSet) {
    CUserSettings s;
    s.SetLanguage(L"DE");
    // Were case ignored, this call would count as no change and the language would stay DE.
    s.SetLanguage(L"de");
    EXPECT_EQ(s.GetLanguage(), L"de");
    // Going back to the defaults changes the values but does not clear the flag.
    s.SetDefaults();
    EXPECT_TRUE(s.IsModified());
}

TEST(UserSettingsTest, IndexOutsideItsRangeIsRefused) {
    CUserSettings s;
    // Each index is the first one past its end: 2 parts, 9 applications and 3 labels, all counted
    // from 0.
    EXPECT_THROW((void)s.GetExportSet(2), std::out_of_range);
    EXPECT_THROW(s.SetPrintMeas(9, false), std::out_of_range);
    EXPECT_THROW((void)s.GetClassicLabel(3), std::out_of_range);
    // The refused SetPrintMeas call must throw before it marks the settings as modified.
    EXPECT_FALSE(s.IsModified());
}

TEST_F(UserSettingsFileTest, NewFileListsEveryKeyInOrder) {
    CUserSettings s;
    s.SetSound(false);
    // Application 2 appears as ExportMeas3=0 below, because the keys count from 1.
    s.SetExportMeas(2, false);
    const std::string expected =
        "Language=\r\nVNC=winvnc.exe\r\nExportUSB=1\r\nExportAll=1\r\n"
        "ExportSet1=1\r\nExportSet2=1\r\n"
        "ExportMeas1=1\r\nExportMeas2=1\r\nExportMeas3=0\r\nExportMeas4=1\r\nExportMeas5=1\r\n"
        "ExportMeas6=1\r\nExportMeas7=1\r\nExportMeas8=1\r\nExportMeas9=1\r\n"
        "PrintSet1=1\r\nPrintSet2=1\r\n"
        "PrintMeas1=1\r\nPrintMeas2=1\r\nPrintMeas3=1\r\nPrintMeas4=1\r\nPrintMeas5=1\r\n"
        "PrintMeas6=1\r\nPrintMeas7=1\r\nPrintMeas8=1\r\nPrintMeas9=1\r\n"
        "Sound=0\r\nDefClsLabel1=R1\r\nDefClsLabel2=R2\r\nDefClsLabel3=R3\r\n"
        "CableSetName1A=A\r\nCableSetName1B=B\r\nCableSetName1C=C\r\nCableSetName1N=N\r\n"
        "CableSetName2A=a\r\nCableSetName2B=b\r\nCableSetName2C=c\r\nCableSetName2N=n\r\n"
        "ExtTempBox1=E1\r\nExtTempBox2=E2\r\nExtTempBox3=E3\r\n";
    EXPECT_EQ(SaveNew(s), expected);
}

TEST_F(UserSettingsFileTest, KnownKeysKeepTheirPlaceAndUnknownKeysStay) {
    PutFile(Host(), "Other=x\r\nSound=1\r\n");
    CKeyValueFile file(kPath);
    // Loading first is what lets WriteKeyValues find the existing lines, change Sound in place and
    // keep Other.
    ASSERT_TRUE(file.Load());
    CUserSettings s;
    s.SetSound(false);
    s.WriteKeyValues(file);
    ASSERT_TRUE(file.Save(KeyValueEncoding::Ansi));
    // The two old lines take 9 characters each with their line ends, 18 together. The 19th is the
    // L of Language, the first of the keys added behind them.
    EXPECT_EQ(Content(Host()).substr(0, 19), "Other=x\r\nSound=0\r\nL");
}

TEST_F(UserSettingsFileTest, ReadingTakesThePresentKeysOverTheDefaults) {
    struct Case {
        const char* name;
        std::wstring file;
        std::function<bool(const CUserSettings&)> check;
    };
    const Case cases[] = {
        {"only the sound", L"Sound=0\r\n",
         [](const CUserSettings& s) {
             CUserSettings expected;
             expected.SetSound(false);
             // Comparing whole snapshots also shows that no other value moved. The modified flag
             // differs between the two objects, but Snapshot leaves it out.
             return Snapshot(s) == Snapshot(expected);
         }},
        {"heat-run export off", L"ExportMeas3=0\r\n",
         [](const CUserSettings& s) { return !s.GetExportMeas(2) && s.GetExportMeas(1); }},
        {"neutral of set 2", L"CableSetName2N=x\r\n",
         [](const CUserSettings& s) { return s.GetCableTerminalLabel(2, true) == L"x"; }},
        {"a flag is set only by the number 1", L"Sound=yes\r\nExportUSB=01\r\nExportAll=2\r\n",
         [](const CUserSettings& s) {
             // The text is read as a number: 01 equals 1 and sets the flag, while yes and 2 clear
             // it, although all three are on by default.
             return !s.GetSound() && s.GetExportUSB() && !s.GetExportAll();
         }},
        {"keys in any case", L"language=FR\r\nvnc=\\Windows\\x=y.exe\r\n",
         [](const CUserSettings& s) {
             // Only the first equals sign ends the key, so the one inside the program path stays
             // in the value.
             return s.GetLanguage() == L"FR" && s.GetVncProgram() == L"\\Windows\\x=y.exe";
         }},
    };
    for (const Case& c : cases) {
        const CUserSettings s = LoadText(c.file);
        EXPECT_TRUE(c.check(s)) << c.name;
        // Reading replaces values without marking them as modified, so freshly loaded settings do
        // not look changed.
        EXPECT_FALSE(s.IsModified()) << c.name;
    }
}

TEST_F(UserSettingsFileTest, RoundTripThroughANewFile) {
    struct Case {
        const char* name;
        std::wstring file;
    };
    const Case cases[] = {
        {"defaults", L""},
        {"full",
         L"Language=DE\r\nVNC=vnc2.exe\r\nExportUSB=0\r\nExportAll=0\r\nExportSet1=0\r\n"
         L"ExportSet2=0\r\nExportMeas1=0\r\nExportMeas5=0\r\nExportMeas9=0\r\nPrintSet1=0\r\n"
         L"PrintSet2=0\r\nPrintMeas2=0\r\nPrintMeas8=0\r\nSound=0\r\nDefClsLabel1=X1\r\n"
         L"DefClsLabel2=X2\r\nDefClsLabel3=X3\r\nCableSetName1A=1a\r\nCableSetName1B=1b\r\n"
         L"CableSetName1C=1c\r\nCableSetName1N=1n\r\nCableSetName2A=2a\r\n"
         L"CableSetName2B=2b\r\nCableSetName2C=2c\r\nCableSetName2N=2n\r\n"
         L"ExtTempBox1=Box 1\r\nExtTempBox2=Box 2\r\nExtTempBox3=Box 3\r\n"},
        {"edge values",
         L"Language=\r\nVNC=\r\nDefClsLabel1=\u00E4\u03A9\u4E2D\r\nDefClsLabel2=a=b\r\n"
         L"CableSetName1A=\r\nExtTempBox3=" +
             std::wstring(300, L'x') + L"\r\n"},
    };
    for (const Case& c : cases) {
        const CUserSettings loaded = LoadText(c.file);
        std::filesystem::remove(Host());
        CKeyValueFile out(kPath);
        loaded.WriteKeyValues(out);
        // The edge values hold characters from several scripts, which an 8-bit file could lose.
        ASSERT_TRUE(out.Save(KeyValueEncoding::Unicode));
        CKeyValueFile in(kPath);
        ASSERT_TRUE(in.Load());
        CUserSettings again;
        again.ReadKeyValues(in);
        // The comparison is with what was loaded, so a key missing from the text must come back
        // with its default as well.
        EXPECT_EQ(Snapshot(again), Snapshot(loaded)) << c.name;
    }
}

TEST_F(UserSettingsFileTest, PrintScopeAndModifiedFlagDoNotRoundTrip) {
    CUserSettings s;
    s.SetPrintAllMeas(false);
    const std::string text = SaveNew(s);
    EXPECT_EQ(text.find("PrintAll"), std::string::npos);
    // One line for each key: 4 general, 2 and 9 for export, 2 and 9 for print, 1 for sound, 3
    // classic labels, 8 cable labels and 3 boxes make 41. A new key changes this number and the
    // list in NewFileListsEveryKeyInOrder.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 41);
    CKeyValueFile file(kPath);
    ASSERT_TRUE(file.Load());
    CUserSettings again;
    again.ReadKeyValues(file);
    // The file has no key for the print scope, so the new object keeps its default, on, and the
    // stored choice is gone.
    EXPECT_TRUE(again.GetPrintAllMeas());
    EXPECT_FALSE(again.IsModified());
}

// One import of the older configuration: the document open, its "Config" element at hand.
class UserSettingsXmlTest : public ::testing::Test {
protected:
    // Import closes the document itself, so this matters when an exception ends it early. After a
    // normal import it is a second call.
    void TearDown() override { XmlUninit(); }

    CUserSettings Import(std::string_view document) {
        EXPECT_TRUE(XmlInit());
        EXPECT_TRUE(g_pXmlDoc->LoadBytes(document));
        XmlNode product;
        // The top element is taken whatever its name; only QM7405 and Config below it are looked
        // up by name.
        XmlGetOrCreateChild(g_pXmlDoc->GetDocumentElement(), L"QM7405", product);
        XmlNode config;
        XmlGetOrCreateChild(product, L"Config", config);
        CUserSettings s;
        // Sound is on by default, so switching it off first shows whether ReadXml really sets it.
        // It also sets the modified flag before the import.
        s.SetSound(false);
        s.ReadXml(config);
        XmlUninit();
        return s;
    }
};

TEST_F(UserSettingsXmlTest, ReadsEveryElement) {
    const CUserSettings s = Import(R"(<?xml version="1.0"?>
<Root><QM7405><Config>
  <Language Name="FR"/>
  <VNC Name="other.exe"/>
  <Export All="F">
    <Settings><S Index="1" Act="F"/><S Index="2" Act="F"/><S Act="F"/></Settings>
    <Measurements><M Index="8" Act="f"/><M Index="9" Act="F"/><M Index="-1" Act="F"/></Measurements>
  </Export>
  <Print>
    <Settings><S Index="0" Act="False"/></Settings>
    <Measurements All="F"><M Index="3" Act="F"/><M Index="4" Act="x"/></Measurements>
  </Print>
  <Sound Act="T"/>
  <DefClassicLabel><L Index="1"/><L Index="2" Name="Rx"/><L Index="3" Name="no"/></DefClassicLabel>
  <CableSet><C Index="1" A="p" B="q" N="s"/></CableSet>
  <ExtTempBox><B Index="0" Name="Left"/></ExtTempBox>
</Config></QM7405></Root>)");
    EXPECT_EQ(s.GetLanguage(), L"FR");
    EXPECT_EQ(s.GetVncProgram(), L"other.exe");
    EXPECT_FALSE(s.GetExportAll());
    // The XML indexes count from 0, unlike the file's keys: Index 1 switches off part 1. Index 2
    // and the entry without an index match no part and are passed over, so part 0 stays on.
    EXPECT_TRUE(s.GetExportSet(0));
    EXPECT_FALSE(s.GetExportSet(1));
    // A small f counts as off too. The neighbouring indexes 9 and -1 are skipped without the
    // exception that the setters throw.
    EXPECT_FALSE(s.GetExportMeas(8));
    EXPECT_TRUE(s.GetExportMeas(0));
    EXPECT_FALSE(s.GetPrintSet(0));
    EXPECT_FALSE(s.GetPrintAllMeas());
    EXPECT_FALSE(s.GetPrintMeas(3));
    // An Act of x does not switch the application off, whereas F, f and False do.
    EXPECT_TRUE(s.GetPrintMeas(4));
    EXPECT_TRUE(s.GetSound());
    EXPECT_EQ(s.GetClassicLabel(0), L"R1");
    // An entry that is present but has no name empties its label, while label 0, which has no
    // entry, keeps R1. Index 3 is out of range and is ignored.
    EXPECT_EQ(s.GetClassicLabel(1), L"");
    EXPECT_EQ(s.GetClassicLabel(2), L"Rx");
    // Set 2 in the order A, B, C, N: the missing C is emptied.
    EXPECT_EQ(s.GetCableTerminalLabel(2, false), L"p");
    // Index 1 is the second set, whose b and c belong to clamp 1 and whose a and n belong to clamp
    // 2.
    EXPECT_EQ(s.GetCableTerminalLabel(1, false), L"q");
    EXPECT_EQ(s.GetCableTerminalLabel(1, true), L"");
    EXPECT_EQ(s.GetCableTerminalLabel(2, true), L"s");
    // The end label comes from set 1, which the document does not mention, so it keeps its
    // default.
    EXPECT_EQ(s.GetCableEndLabel(false), L"A");
    EXPECT_EQ(s.GetExtTempBox(0), L"Left");
    EXPECT_EQ(s.GetExtTempBox(1), L"E2");
}

TEST_F(UserSettingsXmlTest, AnEmptyConfigGivesTheDefaults) {
    const CUserSettings s =
        Import(R"(<Root><QM7405><Config><VNC Name=""/></Config></QM7405></Root>)");
    // Sound was off before the import and is on again here, so a missing element brings back the
    // default and not the earlier value. An empty VNC name likewise gives winvnc.exe.
    EXPECT_EQ(Snapshot(s), Snapshot(CUserSettings()));
    EXPECT_TRUE(s.IsModified()) << "the import leaves the flag as it was";
}

}  // namespace
