/*
 * Tests how CConfigIni loads, checks, upgrades and saves the calibration file program/config.ini.
 * Most tests put a text in place, load it, then compare the returned state, the values and the
 * bytes left on disk. Texts come from one default file, which WithValues alters in place, and
 * expected values start as a default CCalibValues with a few members changed. A second CConfigIni
 * often loads what the first one wrote, so that a save is judged by what the next start would see.
 * The checksum constants are fixed numbers rather than results of the code under test.
 */
#include "foundation/ConfigIni.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using plat::test::Content;
using plat::test::PutFile;

// The blank on both sides of the comma matters to the tests, not to a load, which drops blanks:
// WithValues searches for exactly this " , ", and a save is compared with it byte for byte.
std::string Line(const std::string& key, const std::string& value) {
    return key + " , " + value + "\r\n";
}

// The point is padded to two digits: range 1 and point 3 give "RatioAmpCorr-1-03". The longest
// such key, "RatioPhaseCorr-3-19", has 19 characters, which is just the length at which a load
// cuts a key, so a longer stem would lose its last digits.
std::string RatioKey(const char* stem, size_t range, size_t point) {
    return plat::Sprintf("%s-%d-%.2d", stem, range, point);
}

// The three checksum generations of the default values, worked out from the formula outside
// this program.
constexpr uint32_t kDefaultOldest = 0xC3000834;
// Stands in a file as 593520788. It lies below 2^31, so int32_t{kDefaultMiddle} is a constant
// conversion that compiles; kDefaultOldest has its top bit set and would be refused there as
// narrowing.
constexpr uint32_t kDefaultMiddle = 0x23606894;
// The same number in decimal, 1678944378, is the CalibChecksum line of kDefaultHead. A change of
// any default that the checksum covers has to change both.
constexpr uint32_t kDefaultNewest = 0x6412A87A;

// The file written when there is none, up to the ratio corrections.
const std::string kDefaultHead =
    "[Calibration] , \r\n"
    "U1GainCorr0 , 1.0000000e+00\r\nU1GainCorr1 , 1.0000000e+00\r\n"
    "U1GainCorr2 , 1.0000000e+00\r\nU1GainCorr3 , 1.0000000e+00\r\n"
    "U2GainCorr0 , 1.0000000e+00\r\nU2GainCorr1 , 1.0000000e+00\r\n"
    "U2GainCorr2 , 1.0000000e+00\r\nU2GainCorr3 , 1.0000000e+00\r\n"
    "I1OffsetCorr0 , 0\r\n"
    "I1GainCorr0 , 1.0000000e+00\r\nI1GainCorr1 , 1.0000000e+00\r\n"
    "I1GainCorr2 , 1.0000000e+00\r\nI1GainCorr3 , 1.0000000e+00\r\n"
    "I2OffsetCorr0 , 0\r\n"
    "I2GainCorr0 , 1.0000000e+00\r\nI2GainCorr1 , 1.0000000e+00\r\n"
    "I2GainCorr2 , 1.0000000e+00\r\nI2GainCorr3 , 1.0000000e+00\r\n"
    "T1GainCorr , 1.0000000e+00\r\nT2GainCorr , 1.0000000e+00\r\n"
    "T3GainCorr , 1.0000000e+00\r\nT4GainCorr , 1.0000000e+00\r\n"
    "T5GainCorr , 1.0000000e+00\r\nT6GainCorr , 1.0000000e+00\r\n"
    "T7GainCorr , 1.0000000e+00\r\nT8GainCorr , 1.0000000e+00\r\n"
    "CalibDateYYYY , 1900\r\nCalibDateMM , 1\r\nCalibDateDD , 1\r\n"
    "CalibChecksum , 1678944378\r\n"
    "PS1aGainCorr , 1.0000000e+00\r\nPS1aOffsetCorr , 0.0000000e+00\r\n"
    "PS1bGainCorr , 1.0000000e+00\r\nPS1bOffsetCorr , 0.0000000e+00\r\n"
    "PS2aGainCorr , 1.0000000e+00\r\nPS2aOffsetCorr , 0.0000000e+00\r\n"
    "PS1aUGainCorr , 1.0000000e+00\r\nPS1aUOffsetCorr , 0.0000000e+00\r\n"
    "PS1bUGainCorr , 1.0000000e+00\r\nPS1bUOffsetCorr , 0.0000000e+00\r\n"
    "PS2aUGainCorr , 1.0000000e+00\r\nPS2aUOffsetCorr , 0.0000000e+00\r\n"
    "[General] , \r\n"
    "HardwareVersion , 0\r\n"
    "DeviceSerial , 00000000\r\n"
    "[Calibration Ratio] , \r\n";

// The whole file written when there is none.
std::string DefaultFile() {
    // Also runs during static initialization, as kCrafted is built from it. kDefaultHead must
    // therefore stay defined above kCrafted: within one source file such objects are initialized
    // in the order of their definitions.
    std::string file = kDefaultHead;
    // All 80 amplitude lines come before the 80 phase lines. With the 47 lines of the head the
    // file has 207 lines, which leaves room for the checksum line that tests append, as a load
    // stops after 210.
    for (const auto& [stem, table] : {std::pair{"RatioAmpCorr", DefaultRatioAmpCorr()},
                                      std::pair{"RatioPhaseCorr", DefaultRatioPhaseCorr()}}) {
        for (size_t range = 0; range < 4; ++range) {
            for (size_t point = 0; point < 20; ++point) {
                // The text is that of the stored float, not of the decimal in the source: 9.7e-05
                // becomes 9.6999996e-05. The numbers come from the program's own tables, so
                // MissingFileGetsTheDefaultsWritten checks some of them against literals as well.
                file +=
                    Line(RatioKey(stem, range, point), plat::Sprintf("%#.7e", table[range][point]));
            }
        }
    }
    return file;
}

// `file` with the texts of `values` in place of those of their keys.
std::string WithValues(std::string file,
                       const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values) {
        // The leading line feed ties the key to the start of a line, so that it can't match the
        // tail of a longer key. A key on the very first line would not be found, but there the
        // default file has a section line. Where a key occurs twice, the first one is changed.
        const size_t at = file.find("\n" + key + " , ");
        if (at == std::string::npos) {
            // A mistyped key is reported as a failure; without this the text would stay as it was
            // and the test would go on with a case that changes nothing.
            ADD_FAILURE() << key;
            continue;
        }
        // Skips the line feed, the key and " , ", that is 1 + key + 3 characters: for CalibDateMM
        // the value starts 15 characters after the match. Replacing up to the CR lets the new text
        // be longer or shorter than the old one, or empty, and keeps the line end.
        const size_t from = at + key.size() + 4;
        file.replace(from, file.find('\r', from) - from, value);
    }
    return file;
}

// A calibration with a value in every group, within its range, the default checksum still in it.
// The temperature gains add up to another float in nearly every other order than the one of the
// checksum, the plain T1 to T8 among them.
const std::string kCrafted =
    WithValues(DefaultFile(), {{"U1GainCorr0", "1.05"},         {"U1GainCorr1", "0.95"},
                               {"U1GainCorr2", "1.01"},         {"U1GainCorr3", "0.99"},
                               {"U2GainCorr0", "1.02"},         {"U2GainCorr1", "0.98"},
                               {"U2GainCorr2", "1.03"},         {"U2GainCorr3", "0.97"},
                               {"I1OffsetCorr0", "-12"},        {"I1GainCorr0", "1.001"},
                               {"I1GainCorr1", "0.999"},        {"I1GainCorr2", "1.002"},
                               {"I1GainCorr3", "0.998"},        {"I2OffsetCorr0", "7"},
                               {"I2GainCorr0", "1.004"},        {"I2GainCorr1", "0.996"},
                               {"I2GainCorr2", "1.003"},        {"I2GainCorr3", "0.997"},
                               {"T1GainCorr", "0.90111"},       {"T2GainCorr", "0.96041"},
                               {"T3GainCorr", "0.94568"},       {"T4GainCorr", "0.94106"},
                               {"T5GainCorr", "1.03288"},       {"T6GainCorr", "1.01687"},
                               {"T7GainCorr", "0.95634"},       {"T8GainCorr", "1.04612"},
                               {"CalibDateYYYY", "2023"},       {"CalibDateMM", "6"},
                               {"CalibDateDD", "15"},           {"DeviceSerial", "AB12CD34"},
                               {"RatioAmpCorr-1-03", "0.0125"}, {"RatioPhaseCorr-3-19", "-2.25"}});
// Its checksums, worked out like the defaults'.
const std::string kCraftedNewest = "1772071323";
// Put behind kCrafted as a second CalibChecksum line. The last line of a key counts, so it
// overrules the default checksum that is still further up in the text.
const std::string kCraftedMiddle = "694039564";
// Negative because the file holds a checksum as a signed 32-bit number: this one is 3271142792 as
// unsigned, which is 2^32 - 1023824504.
const std::string kCraftedOldest = "-1023824504";

// The counterpart in memory of kCrafted, to be kept in step with it by hand. What is not set here,
// such as the hardware version, the power stages and the other ratio points, keeps its default, as
// it does in that text.
CCalibValues CraftedValues() {
    CCalibValues v;
    v.m_afU1GainCorr = {1.05f, 0.95f, 1.01f, 0.99f};
    v.m_afU2GainCorr = {1.02f, 0.98f, 1.03f, 0.97f};
    v.m_nI1OffsetCorr0 = -12;
    v.m_afI1GainCorr = {1.001f, 0.999f, 1.002f, 0.998f};
    v.m_nI2OffsetCorr0 = 7;
    v.m_afI2GainCorr = {1.004f, 0.996f, 1.003f, 0.997f};
    v.m_afTGainCorr = {0.90111f, 0.96041f, 0.94568f, 0.94106f,
                       1.03288f, 1.01687f, 0.95634f, 1.04612f};
    v.m_nCalibDateYear = 2023;
    v.m_nCalibDateMonth = 6;
    v.m_nCalibDateDay = 15;
    v.m_achSerial = {'A', 'B', '1', '2', 'C', 'D', '3', '4'};
    // Range 1, point 3 is the key RatioAmpCorr-1-03, so both indices of a key count from 0, unlike
    // the temperature channels, where T1 is index 0.
    v.m_afRatioAmp[1][3] = 0.0125f;
    v.m_afRatioPhase[3][19] = -2.25f;
    return v;
}

// A file and what loading it changes in the defaults.
struct ValueCase {
    std::string name;
    // The complete text to put in place. In EveryKey it is a single line with its line end, which
    // lets SavedValuesLoadBackExactly join the texts of all cases into one file.
    std::string file;
    // Applied to default values by Changed, or to one shared object to collect the changes of
    // several cases. An empty body states that the load must leave the defaults as they are.
    std::function<void(CCalibValues&)> change;
};

CCalibValues Changed(const ValueCase& c) {
    CCalibValues v;
    c.change(v);
    return v;
}

// Every key alone, with a value within its range.
std::vector<ValueCase> EveryKey() {
    std::vector<ValueCase> cases;
    // The key doubles as the name of the case, so a failure names the key that went wrong.
    const auto add = [&](const std::string& key, const std::string& text,
                         std::function<void(CCalibValues&)> change) {
        cases.push_back({key, Line(key, text), std::move(change)});
    };
    // Takes a pointer to the member array, so that one loop serves four gains. The inner lambda
    // captures by value because it runs long after range and member are gone.
    const auto gains = [&](const std::string& stem, std::array<float, 4> CCalibValues::*member) {
        for (size_t range = 0; range < 4; ++range) {
            // 1.03125 is 1 + 1/32, which a float holds exactly and which eight digits write
            // exactly. The other fractions of this list are sums of powers of two as well, so a
            // comparison for equality holds even after a save and a load.
            add(stem + std::to_string(range), "1.03125",
                [=](CCalibValues& v) { (v.*member)[range] = 1.03125f; });
        }
    };
    gains("U1GainCorr", &CCalibValues::m_afU1GainCorr);
    gains("U2GainCorr", &CCalibValues::m_afU2GainCorr);
    gains("I1GainCorr", &CCalibValues::m_afI1GainCorr);
    gains("I2GainCorr", &CCalibValues::m_afI2GainCorr);
    add("I1OffsetCorr0", "-7", [](CCalibValues& v) { v.m_nI1OffsetCorr0 = -7; });
    add("I2OffsetCorr0", "9", [](CCalibValues& v) { v.m_nI2OffsetCorr0 = 9; });
    for (size_t channel = 0; channel < 8; ++channel) {
        // The keys count from 1 and the array from 0: T1GainCorr belongs to index 0 and T8GainCorr
        // to index 7.
        add("T" + std::to_string(channel + 1) + "GainCorr", "0.96875",
            [=](CCalibValues& v) { v.m_afTGainCorr[channel] = 0.96875f; });
    }
    add("CalibDateYYYY", "2024", [](CCalibValues& v) { v.m_nCalibDateYear = 2024; });
    add("CalibDateMM", "12", [](CCalibValues& v) { v.m_nCalibDateMonth = 12; });
    add("CalibDateDD", "31", [](CCalibValues& v) { v.m_nCalibDateDay = 31; });
    // The position in this list is the index into m_aPowerStage, so the order is part of the
    // expectation: PS1b has to end up in element 1.
    const char* const stages[] = {"PS1a", "PS1b", "PS2a"};
    for (size_t stage = 0; stage < 3; ++stage) {
        const std::string name = stages[stage];
        add(name + "GainCorr", "1.03125",
            [=](CCalibValues& v) { v.m_aPowerStage[stage].m_fGainCorr = 1.03125f; });
        add(name + "OffsetCorr", "0.125",
            [=](CCalibValues& v) { v.m_aPowerStage[stage].m_fOffsetCorr = 0.125f; });
        add(name + "UGainCorr", "0.96875",
            [=](CCalibValues& v) { v.m_aPowerStage[stage].m_fUGainCorr = 0.96875f; });
        add(name + "UOffsetCorr", "-0.125",
            [=](CCalibValues& v) { v.m_aPowerStage[stage].m_fUOffsetCorr = -0.125f; });
    }
    add("HardwareVersion", "7", [](CCalibValues& v) { v.m_nHardwareVersion = 7; });
    // Exactly eight characters, which fill m_achSerial without any zero byte. The dash and the
    // letters show that a serial is taken as text and not as a number.
    add("DeviceSerial", "SN-1234X",
        [](CCalibValues& v) { v.m_achSerial = {'S', 'N', '-', '1', '2', '3', '4', 'X'}; });
    for (size_t range = 0; range < 4; ++range) {
        for (size_t point = 0; point < 20; ++point) {
            add(RatioKey("RatioAmpCorr", range, point), "0.125",
                [=](CCalibValues& v) { v.m_afRatioAmp[range][point] = 0.125f; });
            add(RatioKey("RatioPhaseCorr", range, point), "-0.75",
                [=](CCalibValues& v) { v.m_afRatioPhase[range][point] = -0.75f; });
        }
    }
    // These are 203 cases: 16 gains, 2 offsets, 8 temperature gains, 3 date parts, 12 power stage
    // values, 2 general values and 160 ratio points. Joined into one file they stay below the 210
    // lines that a load reads.
    return cases;
}

// A float whose "%#.7e" text reads back as a neighbour: eight digits cannot tell every float
// apart, for instance just above 0.1.
float FloatNotSurvivingItsText() {
    // Between 0.1 and 0.125 neighbouring floats lie 2^-27 apart, about 7.5e-9, while the last of
    // the eight digits counts 1e-8. There are more floats than texts, so some must share one. From
    // 0.125 on the floats lie twice as far apart, which is why the search ends there.
    for (float f = 0.1f; f < 0.125f; f = std::nextafter(f, 1.0f)) {
        char text[32];
        std::snprintf(text, sizeof text, "%#.7e", f);
        if (std::strtof(text, nullptr) != f) {
            return f;
        }
    }
    // The zero returned after this does survive its text, so it is no use as a sample; the
    // recorded failure tells why the caller's own check then fails as well.
    ADD_FAILURE() << "every float survives its text";
    return 0.0f;
}

// A data root of its own per test; the file is program/config.ini.
class ConfigIniTest : public ::testing::Test {
protected:
    // An assertion that fails in SetUp keeps the test body from running, so no test works on a
    // data root that was not prepared.
    void SetUp() override { ASSERT_TRUE(m_root.Prepare()); }

    std::filesystem::path Program() const { return m_dir.Path() / "program"; }
    std::filesystem::path File() const { return Program() / "config.ini"; }
    // Where a load looks for the result of an interrupted save when config.ini itself is missing.
    std::filesystem::path NewFile() const { return Program() / "config.ini.new"; }

    // What the program folder holds, so that a test sees any file written or left behind.
    std::vector<std::string> ProgramFiles() const {
        std::vector<std::string> names;
        // Throws if the folder does not exist. A test that has removed the folder has to ask
        // plat::Exists instead.
        for (const auto& entry : std::filesystem::directory_iterator(Program())) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no particular order. Sorted, config.ini comes before
        // config.ini.new, and expected lists must be written in that order.
        std::sort(names.begin(), names.end());
        return names;
    }

    // These three members must stay in this order: the data root is built from the path of the
    // folder, and the scope from the data root. They are destroyed in reverse, so the scope ends
    // before the folder goes.
    testkit::TempFolder m_dir;
    plat::DataRoot m_root{m_dir.Path()};
    // The tests give CConfigIni no path; it works on the data root that is in force while this
    // scope lives.
    plat::DataRootScope m_scope{m_root};
};

using Strings = std::vector<std::string>;

// Nothing is loaded here, so the checksums are those of a newly built object. They come in the
// order oldest, middle, newest, and the parentheses around the expected array keep the macro from
// splitting it at its commas.
TEST_F(ConfigIniTest, DefaultsHaveTheKnownChecksums) {
    CConfigIni config;
    config.ComputeChecksums();
    EXPECT_EQ(config.GetChecksums(),
              (std::array<uint32_t, 3>{kDefaultOldest, kDefaultMiddle, kDefaultNewest}));
    EXPECT_EQ(config.GetSerialText(), L"00000000");
}

TEST_F(ConfigIniTest, MissingFileGetsTheDefaultsWritten) {
    CConfigIni config;
    EXPECT_EQ(config.Load(), CONFIG_STATE_DEFAULTS);
    EXPECT_EQ(config.GetState(), CONFIG_STATE_DEFAULTS);
    EXPECT_TRUE(config.GetValues() == CCalibValues{});
    EXPECT_EQ(ProgramFiles(), Strings{"config.ini"});

    const std::string text = Content(File());
    // Has to be fatal: if the text were shorter than the head, the substr on the next line would
    // start beyond its end and throw.
    ASSERT_EQ(text.substr(0, kDefaultHead.size()), kDefaultHead);
    std::istringstream ratioLines(text.substr(kDefaultHead.size()));
    for (const char* stem : {"RatioAmpCorr", "RatioPhaseCorr"}) {
        for (size_t range = 0; range < 4; ++range) {
            for (size_t point = 0; point < 20; ++point) {
                std::string line;
                ASSERT_TRUE(std::getline(ratioLines, line));
                EXPECT_EQ(line.rfind(RatioKey(stem, range, point) + " , ", 0), 0u) << line;
                // getline takes the line feed away and leaves the CR, so this proves the CR LF end
                // of the line.
                EXPECT_EQ(line.back(), '\r');
            }
        }
    }
    EXPECT_EQ(ratioLines.peek(), EOF) << "nothing after the ratio corrections";
    // Fixed numbers in place of those from the tables, so that a changed table entry is noticed.
    // -5.4400001e-04 is what the float nearest to -0.000544 gives with eight digits.
    for (const std::string& line :
         Strings{"RatioAmpCorr-0-00 , -5.4400001e-04", "RatioAmpCorr-2-05 , 9.6999996e-05",
                 "RatioAmpCorr-3-19 , -1.7000000e-05", "RatioPhaseCorr-0-02 , 9.9999998e-03",
                 "RatioPhaseCorr-2-11 , -1.4000000e-01", "RatioPhaseCorr-3-19 , 3.1000000e-01"}) {
        EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line;
    }

    // The defaults must survive their own text: a second load has to find the checksum valid and
    // get equal values, or the file would count as damaged on the next start.
    CConfigIni again;
    EXPECT_EQ(again.Load(), CONFIG_STATE_CURRENT);
    EXPECT_TRUE(again.GetValues() == CCalibValues{});
}

// The same values are stored under different checksums, and the one that matches decides the state
// and which values a load replaces by defaults. With a matching older checksum the file is written
// anew, so that the next load finds the newest kind. With none the values of the file are still
// returned, but the state is CONFIG_STATE_INVALID and the file stays.
TEST_F(ConfigIniTest, StoredChecksumSelectsTheGeneration) {
    struct Case {
        const char* name;
        std::string checksum;
        int state;
        // What the upgrade changes in the values of the file. Empty means that nothing is
        // replaced, and then the file must not be written either.
        std::function<void(CCalibValues&)> upgrade;
    };
    const Case cases[] = {
        {"newest", kCraftedNewest, CONFIG_STATE_CURRENT, nullptr},
        {"middle: default ratio corrections", kCraftedMiddle, CONFIG_STATE_FROM_MIDDLE,
         [](CCalibValues& v) {
             v.m_afRatioAmp = DefaultRatioAmpCorr();
             v.m_afRatioPhase = DefaultRatioPhaseCorr();
         }},
        {"oldest: default ratio corrections and serial", kCraftedOldest, CONFIG_STATE_FROM_OLDEST,
         [](CCalibValues& v) {
             v.m_afRatioAmp = DefaultRatioAmpCorr();
             v.m_afRatioPhase = DefaultRatioPhaseCorr();
             v.m_achSerial = CCalibValues{}.m_achSerial;
         }},
        {"none", "1772071324", CONFIG_STATE_INVALID, nullptr},
        {"as hexadecimal", "0x699FA99B", CONFIG_STATE_CURRENT, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Appends a second checksum line, which counts instead of the earlier one. "1772071324" is
        // one more than the newest checksum and fits no generation; 0x699FA99B is the newest one,
        // 1772071323, in another notation.
        const std::string file = kCrafted + Line("CalibChecksum", c.checksum);
        PutFile(File(), file);
        // The read-only load comes first, while the file is still the one just put there. It must
        // report the same state as the full load, even for an older generation, without writing
        // the upgrade.
        CConfigIni reader;
        EXPECT_EQ(reader.Load(ConfigLoad::ReadOnly), c.state);
        EXPECT_EQ(Content(File()), file) << "a reader writes nothing";
        CConfigIni config;
        EXPECT_EQ(config.Load(), c.state);
        CCalibValues expected = CraftedValues();
        if (c.upgrade) {
            c.upgrade(expected);
        }
        EXPECT_TRUE(config.GetValues() == expected);
        EXPECT_EQ(ProgramFiles(), Strings{"config.ini"});
        if (!c.upgrade) {
            EXPECT_EQ(Content(File()), file) << "only an upgrade writes";
            continue;
        }
        // Compared with the same expected values: the upgrade must have stored the replaced values
        // together with a checksum that fits them.
        CConfigIni again;
        EXPECT_EQ(again.Load(), CONFIG_STATE_CURRENT) << "an upgraded file is of the newest kind";
        EXPECT_TRUE(again.GetValues() == expected);
    }
}

// The file is loaded with short texts such as "1.05" and must come back in the fixed formats:
// floats with eight digits, integers and the checksum in plain decimal, the serial as it is. The
// checksum stays the same, as only the notation has changed and not the values.
TEST_F(ConfigIniTest, SaveWritesEachKindOfValueInItsFormat) {
    PutFile(File(), kCrafted + Line("CalibChecksum", kCraftedNewest));
    CConfigIni config;
    ASSERT_EQ(config.Load(), CONFIG_STATE_CURRENT);
    ASSERT_EQ(config.Save(), CONFIG_SAVE_OK);
    const std::string text = Content(File());
    for (const std::string& line :
         Strings{"U1GainCorr0 , 1.0500000e+00", "I1OffsetCorr0 , -12", "T4GainCorr , 9.4106001e-01",
                 "CalibDateMM , 6", "CalibChecksum , " + kCraftedNewest, "DeviceSerial , AB12CD34",
                 "RatioAmpCorr-1-03 , 1.2500000e-02", "RatioPhaseCorr-3-19 , -2.2500000e+00"}) {
        // The line ends on both sides make this a match of a whole line, so that a longer number
        // or a longer key is not accepted.
        EXPECT_NE(text.find("\r\n" + line + "\r\n"), std::string::npos) << line;
    }
}

// A single line has no valid checksum, hence the state, yet its value is taken over. Comparing the
// whole object also shows that no other value was touched, which would reveal two keys that share
// a member.
TEST_F(ConfigIniTest, EveryKeyReadsIntoItsOwnValue) {
    for (const ValueCase& c : EveryKey()) {
        SCOPED_TRACE(c.name);
        PutFile(File(), c.file);
        CConfigIni config;
        EXPECT_EQ(config.Load(), CONFIG_STATE_INVALID);
        EXPECT_TRUE(config.GetValues() == Changed(c));
    }
}

TEST_F(ConfigIniTest, SavedValuesLoadBackExactly) {
    std::string file;
    CCalibValues expected;
    for (const ValueCase& c : EveryKey()) {
        // The same cases build the text and the expected values, so this file sets each key of the
        // list to something other than its default. It has neither sections nor a checksum; the
        // save further down adds both.
        file += c.file;
        c.change(expected);
    }
    PutFile(File(), file);
    CConfigIni config;
    ASSERT_EQ(config.Load(), CONFIG_STATE_INVALID);
    ASSERT_TRUE(config.GetValues() == expected);
    EXPECT_EQ(Content(File()), file) << "a file without a valid checksum is not rewritten";

    ASSERT_EQ(config.Save(), CONFIG_SAVE_OK);
    // A save takes back into use what it wrote, so this checks that values whose texts are exact
    // come through unchanged.
    EXPECT_TRUE(config.GetValues() == expected);
    CConfigIni again;
    EXPECT_EQ(again.Load(), CONFIG_STATE_CURRENT);
    EXPECT_TRUE(again.GetValues() == expected);
    EXPECT_EQ(again.GetSerialText(), L"SN-1234X");
}

// The checksum must be that of the values the next load reads, not of those in memory.
TEST_F(ConfigIniTest, ValuesThatDoNotSurviveTheirTextStillLoadAsCurrent) {
    // An amplitude and a phase get such a float, the phase with the opposite sign. If the checksum
    // were worked out from the floats in memory, the text would read back as neighbours of them
    // and the next load could find that it does not fit.
    const float odd = FloatNotSurvivingItsText();
    CConfigIni config;
    CRatioTable amp = DefaultRatioAmpCorr();
    CRatioTable phase = DefaultRatioPhaseCorr();
    amp[0][0] = odd;
    phase[3][7] = -odd;
    ASSERT_TRUE(config.SetRatioCorrections(amp, phase));
    ASSERT_EQ(config.Save(), CONFIG_SAVE_OK);
    EXPECT_NE(config.GetValues().m_afRatioAmp[0][0], odd) << "the value now in use is the file's";

    CConfigIni again;
    EXPECT_EQ(again.Load(), CONFIG_STATE_CURRENT);
    EXPECT_TRUE(again.GetValues() == config.GetValues());
    // The object that saved must hold the same checksums as the one that loaded, so its values and
    // checksums were both brought in line with the file.
    EXPECT_EQ(again.GetChecksums(), config.GetChecksums());
}

// A ratio calibration whose corrections the file could not hold, or the next load would refuse,
// changes nothing.
TEST_F(ConfigIniTest, RatioCorrectionsMustLieInTheirRanges) {
    struct Case {
        const char* name;
        size_t range;
        // Put at point 19, the last of its range, and in different ranges from case to case, so a
        // check that covers just the start of the table would not pass.
        float value;
        bool taken;
    };
    // NAN needs a case of its own because it compares false with both limits: a check that refuses
    // what is below or above them lets it through. The limits 0.25 and -0.25 belong to the range
    // and are exact as floats.
    const Case cases[] = {
        {"nan", 2, NAN, false},
        {"an infinity", 2, INFINITY, false},
        {"- an infinity", 2, -INFINITY, false},
        {"the largest", 0, 0.25f, true},
        {"beyond the largest", 1, 0.2501f, false},
        {"the smallest", 3, -0.25f, true},
        {"beyond the smallest", 2, -0.2501f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CConfigIni config;
        CRatioTable amp = DefaultRatioAmpCorr();
        amp[c.range][19] = c.value;
        EXPECT_EQ(config.SetRatioCorrections(amp, DefaultRatioPhaseCorr()), c.taken);
        EXPECT_EQ(config.GetValues().m_afRatioAmp == amp, c.taken);
    }
    for (const float phase : {NAN, -5.01f, 5.01f}) {
        SCOPED_TRACE(phase);
        CConfigIni config;
        CRatioTable table = DefaultRatioPhaseCorr();
        table[1][0] = phase;
        // The amplitude table is a valid one here, so the phase alone causes the refusal, and all
        // values must then still be the defaults.
        EXPECT_FALSE(config.SetRatioCorrections(DefaultRatioAmpCorr(), table));
        EXPECT_TRUE(config.GetValues() == CCalibValues{});
    }
}

// The range of each value of the file, as the calibration of a real instrument lies in it.
struct KeyRange {
    std::string key;
    // Both limits belong to the range: a value equal to one of them has to load.
    double lower;
    double upper;
    // Integer values step by 1 beyond a limit and are written without a fraction; the others step
    // by a hundredth of the width of their range.
    bool integer = false;
};

// Leaves out the keys for which a load has no range to test here: the checksum, the hardware
// version and the serial.
std::vector<KeyRange> EveryRange() {
    std::vector<KeyRange> ranges;
    for (const char* stem : {"U1GainCorr", "U2GainCorr", "I1GainCorr", "I2GainCorr"}) {
        for (int range = 0; range < 4; ++range) {
            ranges.push_back({stem + std::to_string(range), 0.9, 1.1});
        }
    }
    for (int channel = 1; channel <= 8; ++channel) {
        ranges.push_back({"T" + std::to_string(channel) + "GainCorr", 0.9, 1.1});
    }
    // As a float 8388608 is still exact, so the step of 1 beyond the limit is not lost when the
    // expected message is worked out through std::stof.
    for (const char* key : {"I1OffsetCorr0", "I2OffsetCorr0"}) {
        ranges.push_back({key, -8388607, 8388607, true});
    }
    ranges.push_back({"CalibDateYYYY", 1900, 9999, true});
    ranges.push_back({"CalibDateMM", 1, 12, true});
    ranges.push_back({"CalibDateDD", 1, 31, true});
    for (const char* stage : {"PS1a", "PS1b", "PS2a"}) {
        ranges.push_back({std::string(stage) + "GainCorr", 0.8, 1.2});
        ranges.push_back({std::string(stage) + "OffsetCorr", -0.2, 0.2});
        ranges.push_back({std::string(stage) + "UGainCorr", 0.95, 1.05});
        ranges.push_back({std::string(stage) + "UOffsetCorr", -0.25, 0.25});
    }
    // Every point of every measuring range has the same range: the first and the last points of
    // each stand for all.
    for (size_t range = 0; range < 4; ++range) {
        for (const size_t point : {size_t{0}, size_t{19}}) {
            ranges.push_back({RatioKey("RatioAmpCorr", range, point), -0.25, 0.25});
            ranges.push_back({RatioKey("RatioPhaseCorr", range, point), -5, 5});
        }
    }
    return ranges;
}

// The default file with one value in place of its own, under the checksum that fits it: the
// checksum a load works out of the values as the file gives them.
std::string WithFittingChecksum(const std::filesystem::path& path, const std::string& key,
                                const std::string& value) {
    std::string file = WithValues(DefaultFile(), {{key, value}});
    // The file still has the default checksum at this point. It is written just for the probe,
    // which works out the checksum that fits; the caller has to put the returned text in place
    // itself.
    PutFile(path, file);
    CConfigIni probe;
    (void)probe.Load();
    // The cast gives the signed form that the file uses. For a value that takes part in no
    // checksum, such as a power stage gain, this puts the default checksum back in.
    return WithValues(
        file,
        {{"CalibChecksum",
          std::to_string(static_cast<int32_t>(probe.GetChecksums()[CONFIG_CHECKSUM_NEWEST]))}});
}

// Every value has its range. Inside it the file loads; below or above it, or as no number, the
// file fails its checks as a damaged one does, however well its checksum fits, and the key is
// named. Nothing is clamped into use without a word: what the components are given stays within
// the range all the same.
TEST_F(ConfigIniTest, AValueOutsideItsRangeFailsTheChecksWhateverItsChecksum) {
    for (const KeyRange& r : EveryRange()) {
        SCOPED_TRACE(r.key);
        // For a gain of 0.9 to 1.1 the step is 0.002, so the cases read 0.898, 0.9, 1.1 and 1.102.
        const double step = r.integer ? 1.0 : (r.upper - r.lower) / 100;
        struct Case {
            const char* name;
            std::string text;
            int state;
            std::string refused;
        };
        // Nine digits hide the rounding of the double arithmetic, so 0.9 - 0.002 is written as
        // 0.898, and they are still enough to name one float.
        const auto text = [&r](double v) {
            return r.integer ? std::to_string(static_cast<int>(v)) : plat::Sprintf("%.9g", v);
        };
        const std::string range = plat::Sprintf(" outside %g to %g", r.lower, r.upper);
        // The limits are tested as floats: 0.9 reads as about 0.89999998, which is below the
        // double 0.9, so "the lowest" would be refused if it were compared with the double. The
        // expected message takes the same way through float and "%g", which writes 8388607 as
        // 8.38861e+06.
        const Case cases[] = {
            {"below", text(r.lower - step), CONFIG_STATE_INVALID,
             r.key + " " +
                 plat::Sprintf("%g", static_cast<double>(std::stof(text(r.lower - step)))) + range},
            {"the lowest", text(r.lower), CONFIG_STATE_CURRENT, ""},
            {"the highest", text(r.upper), CONFIG_STATE_CURRENT, ""},
            {"above", text(r.upper + step), CONFIG_STATE_INVALID,
             r.key + " " +
                 plat::Sprintf("%g", static_cast<double>(std::stof(text(r.upper + step)))) + range},
            {"no number", "nan", CONFIG_STATE_INVALID, r.key + " 'nan' does not read"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string file = WithFittingChecksum(File(), r.key, c.text);
            // The probe has used the same path with another checksum, so the file has to be
            // written again before the load under test.
            PutFile(File(), file);
            CConfigIni config;
            EXPECT_EQ(config.Load(), c.state);
            const std::vector<std::wstring>& refused = config.GetRefusedValues();
            // The entries are wide strings and are turned into UTF-8 for the comparison. An empty
            // expected text means that nothing was refused, and the check of the size shows that
            // no second key was blamed.
            EXPECT_EQ(refused.empty() ? std::string() : plat::EncodeUtf8(refused.front()),
                      c.refused);
            EXPECT_LE(refused.size(), 1u);
            EXPECT_EQ(Content(File()), file) << "a file that failed its checks is not rewritten";
        }
    }
}

// The clamp of the original program took a value outside its range into use in silence: a
// U1GainCorr0 of 1.5 made every ratio 10 % off with no error. Under a checksum that fits, the
// file now fails its checks and names each such value; the components get the values held at
// the edge of their ranges, which nothing measures with. The checksum was worked out like the
// defaults'.
TEST_F(ConfigIniTest, ValuesOutsideTheirRangesAreNamedAndHeldAtTheirEdges) {
    const std::string file = WithValues(
        DefaultFile(),
        {{"U1GainCorr0", "1.5"}, {"PS1bUOffsetCorr", "-7"}, {"CalibChecksum", "1679468666"}});
    PutFile(File(), file);
    CConfigIni config;
    EXPECT_EQ(config.Load(), CONFIG_STATE_INVALID);
    EXPECT_EQ(config.GetRefusedValues(),
              (std::vector<std::wstring>{L"U1GainCorr0 1.5 outside 0.9 to 1.1",
                                         L"PS1bUOffsetCorr -7 outside -0.25 to 0.25"}));
    // 1.5 is held at the upper limit and -7 at the lower one, while the messages above still show
    // what the file says.
    EXPECT_EQ(config.GetValues().m_afU1GainCorr[0], 1.1f);
    EXPECT_EQ(config.GetValues().m_aPowerStage[1].m_fUOffsetCorr, -0.25f);
    EXPECT_EQ(Content(File()), file);
}

// Each case is a small text and what it changes in the defaults. None carries a valid checksum, so
// the state is the same throughout and the values alone tell how the text was read.
TEST_F(ConfigIniTest, ReadingRules) {
    std::string filler;
    for (int n = 0; n < 209; ++n) {
        filler += "x , 1\r\n";
    }
    // Some texts need a second look. When the last line of a key does not read, an earlier good
    // one does not step in, and the default stays. 010 is 8 and 0x1F is 31, as in C. 1e39 is
    // beyond the largest float. The cut of a value falls before "e5", so 1.05 is read and not
    // 105000. The text with a zero byte has an explicit length, or it would end there, and its
    // literal is split because "\034" would be a single character.
    const ValueCase cases[] = {
        {"blanks dropped, CR ignored", "  T1GainCorr\r ,  1 . 0 2 5 \r\r\n",
         [](CCalibValues& v) { v.m_afTGainCorr[0] = 1.025f; }},
        {"LF alone ends a line, the last needs none", "T1GainCorr , 1.01\nT2GainCorr , 1.02",
         [](CCalibValues& v) { v.m_afTGainCorr = {1.01f, 1.02f, 1, 1, 1, 1, 1, 1}; }},
        {"keys compare exactly", "t1gaincorr , 1.01\r\nT1GainCorr0 , 1.01\r\n",
         [](CCalibValues&) {}},
        {"the last of a key counts", "T1GainCorr , 1.01\r\nT1GainCorr , 1.02\r\n",
         [](CCalibValues& v) { v.m_afTGainCorr[0] = 1.02f; }},
        {"the last of a key counts even when it does not read",
         "T1GainCorr , 1.01\r\nT1GainCorr , abc\r\n", [](CCalibValues&) {}},
        {"sections, unknown keys, empty keys and third fields",
         "[Calibration] , \r\nFoo , 3\r\n , 4\r\nT1GainCorr , 1.01 , 5\r\n",
         [](CCalibValues& v) { v.m_afTGainCorr[0] = 1.01f; }},
        {"an integer in octal", "CalibDateMM , 010\r\n",
         [](CCalibValues& v) { v.m_nCalibDateMonth = 8; }},
        {"an integer in hex", "HardwareVersion , 0x1F\r\n",
         [](CCalibValues& v) { v.m_nHardwareVersion = 31; }},
        {"an integer followed by other characters", "CalibDateDD , 12abc\r\n",
         [](CCalibValues& v) { v.m_nCalibDateDay = 12; }},
        {"integers beyond 32 bits or without digits keep the value",
         "CalibDateYYYY , 99999999999\r\nCalibDateDD , x1\r\n", [](CCalibValues&) {}},
        {"floats that are no finite decimal number keep the value",
         "T1GainCorr , nan\r\nT2GainCorr , inf\r\nT3GainCorr , 1e39\r\nT4GainCorr , +-1\r\n"
         "T5GainCorr , .\r\nT6GainCorr , \r\n",
         [](CCalibValues&) {}},
        {"float forms",
         "RatioPhaseCorr-1-00 , -.5\r\nRatioPhaseCorr-1-01 , 3.\r\n"
         "RatioPhaseCorr-1-02 , +2e-1\r\nRatioPhaseCorr-1-03 , 4e\r\n"
         "RatioPhaseCorr-1-04 , 1.5V\r\n",
         [](CCalibValues& v) {
             v.m_afRatioPhase[1] = {-0.5f, 3.0f, 0.2f, 4.0f, 1.5f, 0, 0, 0, 0, 0,
                                    0,     0,    0,    0,    0,    0, 0, 0, 0, 0};
         }},
        {"a key is cut to 19 characters", "RatioPhaseCorr-0-00X , 4\r\n",
         [](CCalibValues& v) { v.m_afRatioPhase[0][0] = 4.0f; }},
        {"a value is cut to 19 characters", "T1GainCorr , 1.050000000000000000e5\r\n",
         [](CCalibValues& v) { v.m_afTGainCorr[0] = 1.05f; }},
        {"the 210th line is read", filler + "T1GainCorr , 1.01\r\n",
         [](CCalibValues& v) { v.m_afTGainCorr[0] = 1.01f; }},
        {"the 211th line is not", filler + "\r\nT1GainCorr , 1.01\r\n", [](CCalibValues&) {}},
        {"serial blanks dropped", "DeviceSerial , 1 2 3 4 5 6 7 8\r\n",
         [](CCalibValues& v) { v.m_achSerial = {'1', '2', '3', '4', '5', '6', '7', '8'}; }},
        {"a short serial ends in zero bytes", "DeviceSerial , 42\r\n",
         [](CCalibValues& v) { v.m_achSerial = {'4', '2', 0, 0, 0, 0, 0, 0}; }},
        {"a long serial gives its first eight", "DeviceSerial , 123456789ABC\r\n",
         [](CCalibValues& v) { v.m_achSerial = {'1', '2', '3', '4', '5', '6', '7', '8'}; }},
        {"a serial ends at a zero byte",
         std::string("DeviceSerial , 12\0"
                     "34\r\n",
                     21),
         [](CCalibValues& v) { v.m_achSerial = {'1', '2', 0, 0, 0, 0, 0, 0}; }},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(File(), c.file);
        CConfigIni config;
        EXPECT_EQ(config.Load(), CONFIG_STATE_INVALID);
        EXPECT_TRUE(config.GetValues() == Changed(c));
    }
}

// A value that does not read keeps the one before, and a lost line leaves the value before in
// its place: a file of default values whose checksum still matches would pass with a "nan" in
// it, without its head or cut short. A damaged file fails whatever its checksum.
TEST_F(ConfigIniTest, ADamagedFileFailsWhateverItsChecksum) {
    const std::string intact = DefaultFile();
    // Takes out the first match of the text with its line end. A text that does not occur makes
    // erase throw, so a mistyped case can't pass as an intact file.
    const auto without = [&intact](const std::string& line) {
        std::string file = intact;
        return file.erase(file.find(line), line.size());
    };
    struct Case {
        const char* name;
        std::string file;
    };
    // All cases lose or spoil a default value or a line, and what is missing keeps the same
    // default in memory. The checksum of the values therefore still matches, and the state can
    // come only from the check of the file's form.
    const Case cases[] = {
        {"a gain nan", WithValues(intact, {{"U1GainCorr0", "nan"}})},
        {"a gain 1e999", WithValues(intact, {{"I2GainCorr3", "1e999"}})},
        {"a temperature gain -inf", WithValues(intact, {{"T5GainCorr", "-inf"}})},
        {"a power stage gain nan", WithValues(intact, {{"PS1bGainCorr", "nan"}})},
        {"a month that is no number", WithValues(intact, {{"CalibDateMM", "x"}})},
        {"an empty hardware version", WithValues(intact, {{"HardwareVersion", ""}})},
        {"a ratio correction 1e999", WithValues(intact, {{"RatioPhaseCorr-1-07", "1e999"}})},
        {"without its head", without("[Calibration] , \r\n")},
        {"without a section line", without("[General] , \r\n")},
        {"without a line of no checksum", without("PS2aUGainCorr , 1.0000000e+00\r\n")},
        {"cut after the serial", intact.substr(0, intact.find("[Calibration Ratio]"))},
        {"cut at a line", intact.substr(0, intact.find("RatioPhaseCorr-2-00"))},
    };
    PutFile(File(), intact);
    // Shows first that the text without damage is accepted; otherwise the refusals below would
    // prove nothing.
    ASSERT_EQ(CConfigIni().Load(), CONFIG_STATE_CURRENT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(File(), c.file);
        CConfigIni config;
        EXPECT_EQ(config.Load(), CONFIG_STATE_INVALID);
        EXPECT_TRUE(config.GetValues() == CCalibValues{});
        EXPECT_EQ(Content(File()), c.file);
    }
}

// Ratio corrections that add up to 0, as a new data root on the simulated converters has them,
// make the newest checksum the middle one: what tells a file of the newest generation that lost
// its ratio lines from one of the middle generation is where it ends. Of the middle generation an
// older program wrote the file either without the ratio section or with the whole of it.
TEST_F(ConfigIniTest, AFileCutInItsRatioSectionFailsWhenItsChecksumIsAlsoTheMiddleOne) {
    std::vector<std::pair<std::string, std::string>> zeros;
    for (const char* stem : {"RatioAmpCorr", "RatioPhaseCorr"}) {
        for (size_t range = 0; range < 4; ++range) {
            for (size_t point = 0; point < 20; ++point) {
                zeros.emplace_back(RatioKey(stem, range, point), "0.0000000e+00");
            }
        }
    }
    // The zeros add nothing to the sum, so the checksum of the middle generation fits the newest
    // one as well.
    zeros.emplace_back("CalibChecksum", std::to_string(int32_t{kDefaultMiddle}));
    const std::string intact = WithValues(DefaultFile(), zeros);
    // Keeps everything up to and including the given text, so the case decides whether the line
    // end is still there.
    const auto upTo = [&intact](const std::string& text) {
        return intact.substr(0, intact.find(text) + text.size());
    };
    struct Case {
        const char* name;
        std::string file;
        int state;
    };
    // Two cases differ by no more than the CR LF after the serial: with it the file is a whole one
    // of the middle generation, without it a damaged one. The last case loses just the final two
    // bytes and must fail too, although a load would read its values without them.
    const Case cases[] = {
        {"whole", intact, CONFIG_STATE_CURRENT},
        {"without the ratio section, as of the middle generation",
         upTo("DeviceSerial , 00000000\r\n"), CONFIG_STATE_FROM_MIDDLE},
        {"cut just after its serial number", upTo("DeviceSerial , 00000000"), CONFIG_STATE_INVALID},
        {"cut after the head of its ratio section", upTo("[Calibration Ratio] , \r\n"),
         CONFIG_STATE_INVALID},
        {"cut at a ratio line", upTo("RatioAmpCorr-1-04 , 0.0000000e+00\r\n"),
         CONFIG_STATE_INVALID},
        {"cut inside its last line", intact.substr(0, intact.size() - 2), CONFIG_STATE_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(File(), c.file);
        CConfigIni config;
        // Has to come before Load. With zeros as the factory corrections too, ratio lines that are
        // lost make no difference to the values, so the checksum can't reveal the cut.
        config.SetFactoryRatioCorrections(CRatioTable{}, CRatioTable{});
        EXPECT_EQ(config.Load(), c.state);
        // The file of the middle generation is left out here, as its load upgrades it and writes
        // it anew.
        if (c.state == CONFIG_STATE_INVALID) {
            EXPECT_EQ(Content(File()), c.file) << "a file that failed its checks is not rewritten";
        }
    }
}

TEST_F(ConfigIniTest, ShortAndEightBitSerialsSurviveASave) {
    // Three characters, two of them above 0x7F. They do not form valid UTF-8, so the file has to
    // be handled as bytes.
    PutFile(File(), "DeviceSerial , 4\xE4\xB5\r\n");
    CConfigIni config;
    ASSERT_EQ(config.Load(), CONFIG_STATE_INVALID);
    // A byte becomes the character with the same number: 0xE4 gives U+00E4. A conversion from a
    // signed char without a detour through unsigned would give another character.
    EXPECT_EQ(config.GetSerialText(), L"4\u00E4\u00B5");
    ASSERT_EQ(config.Save(), CONFIG_SAVE_OK);
    EXPECT_NE(Content(File()).find("\r\nDeviceSerial , 4\xE4\xB5\r\n"), std::string::npos);
    CConfigIni again;
    EXPECT_EQ(again.Load(), CONFIG_STATE_CURRENT);
    // Compares the raw bytes, so the five zero bytes that fill up the short serial must come back
    // as well.
    EXPECT_EQ(again.GetValues().m_achSerial, config.GetValues().m_achSerial);
}

// A file that is there but cannot be read is no reason to write the defaults over it, nor to
// look for an interrupted save.
TEST_F(ConfigIniTest, UnreadableFileGivesInvalidAndWritesNothing) {
    for (const bool withNewFile : {false, true}) {
        SCOPED_TRACE(withNewFile ? "with a valid .new file" : "alone");
        (void)plat::RemoveTree(Program());
        // Makes a folder with the name of the file: it exists, but it can't be read as a file,
        // whatever rights the test runs with.
        ASSERT_TRUE(plat::CreateFolders(File()));
        Strings files{"config.ini"};
        if (withNewFile) {
            PutFile(NewFile(), kCrafted + Line("CalibChecksum", kCraftedNewest));
            // Added behind config.ini, the order in which ProgramFiles returns the names.
            files.push_back("config.ini.new");
        }
        CConfigIni config;
        EXPECT_EQ(config.Load(), CONFIG_STATE_INVALID);
        EXPECT_TRUE(config.GetValues() == CCalibValues{});
        EXPECT_EQ(ProgramFiles(), files);
        // Shows that nothing was put into the folder that takes the place of the file either.
        EXPECT_TRUE(std::filesystem::is_empty(File()));
    }
}

TEST_F(ConfigIniTest, MissingFileIsRecoveredFromAValidNewFile) {
    struct Case {
        const char* name;
        std::string newFile;
        int state;
        // No value stands for the defaults: the .new file was not accepted and must still be there
        // afterwards.
        std::optional<CCalibValues> values;
    };
    // As in an ordinary load, a file of the middle generation loses its own ratio corrections to
    // the default ones.
    CCalibValues middleUpgraded = CraftedValues();
    middleUpgraded.m_afRatioAmp = DefaultRatioAmpCorr();
    middleUpgraded.m_afRatioPhase = DefaultRatioPhaseCorr();
    // "1" is the checksum of no generation for these values. The file with the newest one has to
    // be taken over byte for byte, while the middle one is upgraded and so written in another
    // form.
    const Case cases[] = {
        {"newest", kCrafted + Line("CalibChecksum", kCraftedNewest), CONFIG_STATE_CURRENT,
         CraftedValues()},
        {"middle, then upgraded", kCrafted + Line("CalibChecksum", kCraftedMiddle),
         CONFIG_STATE_FROM_MIDDLE, middleUpgraded},
        {"no valid checksum: defaults, the file stays", kCrafted + Line("CalibChecksum", "1"),
         CONFIG_STATE_DEFAULTS, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)plat::RemoveTree(Program());
        ASSERT_TRUE(plat::CreateFolder(Program()));
        PutFile(NewFile(), c.newFile);
        CConfigIni reader;
        // Recovery changes the folder, so a reader does not do it: it reports the missing file as
        // invalid and leaves the .new file to a full load.
        EXPECT_EQ(reader.Load(ConfigLoad::ReadOnly), CONFIG_STATE_INVALID);
        EXPECT_EQ(ProgramFiles(), Strings{"config.ini.new"}) << "a reader writes nothing";
        CConfigIni config;
        EXPECT_EQ(config.Load(), c.state);
        EXPECT_TRUE(config.GetValues() == c.values.value_or(CCalibValues{}));
        if (c.values) {
            EXPECT_EQ(ProgramFiles(), Strings{"config.ini"});
            if (c.state == CONFIG_STATE_CURRENT) {
                EXPECT_EQ(Content(File()), c.newFile);
            }
        } else {
            // The defaults have been written next to the .new file, so a save must not go through
            // that name and destroy what is in it.
            EXPECT_EQ(ProgramFiles(), (Strings{"config.ini", "config.ini.new"}));
            EXPECT_EQ(Content(NewFile()), c.newFile);
        }
        // Whichever way config.ini came about, the next load must find it complete and of the
        // newest kind.
        CConfigIni again;
        EXPECT_EQ(again.Load(), CONFIG_STATE_CURRENT);
        EXPECT_TRUE(again.GetValues() == config.GetValues());
    }
}

// Both files are valid but differ in their values. The hardware version tells which one was read:
// 3 in config.ini, 0 in the .new file.
TEST_F(ConfigIniTest, NewFileIsIgnoredWhileTheFileExists) {
    const std::string stale = kCrafted + Line("CalibChecksum", kCraftedNewest);
    PutFile(NewFile(), stale);
    // The hardware version takes part in no checksum.
    PutFile(File(), WithValues(DefaultFile(),
                               {{"HardwareVersion", "3"},
                                {"CalibChecksum", std::to_string(int32_t{kDefaultNewest})}}));
    CConfigIni config;
    EXPECT_EQ(config.Load(), CONFIG_STATE_CURRENT);
    EXPECT_EQ(config.GetValues().m_nHardwareVersion, 3);
    EXPECT_EQ(Content(NewFile()), stale);
}

TEST_F(ConfigIniTest, FailedSaveLeavesTheOldFileAndTheValues) {
    const std::string file = kCrafted + Line("CalibChecksum", kCraftedNewest);
    for (const plat::FileStep step :
         {plat::FileStep::Write, plat::FileStep::Fsync, plat::FileStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        // Needed in each pass, because the pass before ended with a save that worked and so
        // changed the file.
        PutFile(File(), file);
        CConfigIni config;
        ASSERT_EQ(config.Load(), CONFIG_STATE_CURRENT);
        CRatioTable amp = config.GetValues().m_afRatioAmp;
        // Gives the save something to write that differs from the file; without a change an
        // untouched old file could not be told from a new one.
        amp[0][3] = 0.125f;
        ASSERT_TRUE(config.SetRatioCorrections(amp, config.GetValues().m_afRatioPhase));
        const CCalibValues changed = config.GetValues();
        // Taken before the save, which works out checksums for what it writes. If it fails, those
        // must not replace the ones in use.
        const auto checksums = config.GetChecksums();
        {
            // The fault ends with this block, so the second save runs without it and shows that a
            // failure does not spoil the object for another try.
            plat::FileFaultScope fault(step, EIO);
            EXPECT_EQ(config.Save(), CONFIG_SAVE_FAILED);
        }
        EXPECT_EQ(Content(File()), file);
        // A temporary file that the failed step left behind would show up here.
        EXPECT_EQ(ProgramFiles(), Strings{"config.ini"});
        EXPECT_TRUE(config.GetValues() == changed);
        EXPECT_EQ(config.GetChecksums(), checksums);

        ASSERT_EQ(config.Save(), CONFIG_SAVE_OK);
        CConfigIni again;
        EXPECT_EQ(again.Load(), CONFIG_STATE_CURRENT);
        EXPECT_EQ(again.GetValues().m_afRatioAmp[0][3], 0.125f);
    }
}

TEST_F(ConfigIniTest, DefaultsThatCannotBeSavedAreStillUsed) {
    {
        // The defaults are returned although the last step of writing them fails, so a data root
        // that can't be written does not keep the program from starting.
        plat::FileFaultScope fault(plat::FileStep::Rename, EROFS);
        CConfigIni config;
        EXPECT_EQ(config.Load(), CONFIG_STATE_DEFAULTS);
        EXPECT_TRUE(config.GetValues() == CCalibValues{});
    }
    EXPECT_TRUE(ProgramFiles().empty());

    // The second way to fail: the folder itself is gone. The fault scope has already ended, so the
    // missing folder alone prevents the save, and the load must not create it.
    ASSERT_TRUE(plat::RemoveTree(Program()));
    CConfigIni config;
    EXPECT_EQ(config.Load(), CONFIG_STATE_DEFAULTS);
    EXPECT_FALSE(plat::Exists(Program()));
}

// SetDefaults resets the gains, offsets and the date but keeps the serial and the ratio
// corrections. Those have functions of their own, and all three together lead back to a newly
// built object.
TEST_F(ConfigIniTest, DefaultsLeaveSerialAndRatioCorrectionsAlone) {
    PutFile(File(), kCrafted + Line("CalibChecksum", kCraftedNewest));
    CConfigIni config;
    ASSERT_EQ(config.Load(), CONFIG_STATE_CURRENT);
    config.SetDefaults();
    CCalibValues expected;
    expected.m_achSerial = CraftedValues().m_achSerial;
    expected.m_afRatioAmp = CraftedValues().m_afRatioAmp;
    expected.m_afRatioPhase = CraftedValues().m_afRatioPhase;
    EXPECT_TRUE(config.GetValues() == expected);
    config.ClearSerial();
    config.SetDefaultRatioCorrections();
    EXPECT_TRUE(config.GetValues() == CCalibValues{});
}

}  // namespace
