// The test record in its framings: what the file manager writes byte for byte, what it reads
// back, and what a damaged file leaves of the test in hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "editors/files/FileMgr.h"
#include "foundation/MyBinFile.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/base/Clock.h"
#include "platform/base/VirtualClock.h"
#include "resources/Strings.h"
#include "testkit/FullTest.h"
#include "testkit/LiveTestRig.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/StoreTable.h"
#include "tests/editors/FileMgrTestSupport.h"

namespace editors_test {
namespace {

using Target = CFileMgr::Target;

constexpr std::wstring_view kPath = L"\\SDCard\\Test\\t.dat";
// A path apart from kPath, so that BytesOf can run between a save and a load without touching the
// test file.
constexpr std::wstring_view kScratch = L"\\SDCard\\scratch.bin";

// Low byte first: Word(0xE000) gives the bytes 00 E0. The braces list two characters, so a zero
// byte counts towards the length instead of ending the string.
std::string Word(uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
// The low word goes first, so 0xFFFFFFFE becomes FE FF FF FF.
std::string Dword(uint32_t v) {
    return Word(static_cast<uint16_t>(v & 0xFFFF)) + Word(static_cast<uint16_t>(v >> 16));
}
// Eight bytes, low half first. The cast to unsigned comes before the shift so that a negative time
// would be split by its plain bits.
std::string Time(int64_t v) {
    const auto u = static_cast<uint64_t>(v);
    return Dword(static_cast<uint32_t>(u)) + Dword(static_cast<uint32_t>(u >> 32));
}

// Tests here compare whole files, which works because the virtual clock stands still unless a test
// advances it: two saves of the same test then carry the same times and the same bytes. The
// members are destroyed in reverse order, so the manager goes before the live test, the clock and
// the data root it works on, and the clock outlives the scope that refers to it.
class FileMgrRecordTest : public ::testing::Test {
protected:
    FileMgrRecordTest() {
        // An EXPECT, since the fatal ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(clock.SetLocalTime(
            {.year = 2024, .month = 3, .day = 15, .hour = 12, .minute = 34, .second = 56}));
        data.MakeFolder(L"\\SDCard\\Test");
    }

    // What `write` puts into a file of its own.
    std::string BytesOf(const std::function<bool(CMyBinFile&)>& write) {
        CMyBinFile file;
        EXPECT_TRUE(file.OpenWrite(kScratch, nullptr));
        EXPECT_TRUE(write(file));
        // Closed before the content is read back, so that the bytes compared are those of a
        // finished file.
        file.Close();
        return Content(kScratch);
    }
    std::string Content(std::wstring_view path) { return plat::test::Content(data.Host(path)); }
    std::string Save(Target target = Target::Live, bool templateMode = false) {
        // The fourth argument asks for a new created time; TheTimesAreStampedAsEachCallerAsks
        // passes false there to keep the old one. It makes no difference to the side test, which
        // is written with its own times.
        EXPECT_TRUE(mgr.SaveTestDat(kPath, target, templateMode, true, false));
        return Content(kPath);
    }
    bool Load(std::string_view bytes, Target target = Target::Live) {
        // Overwrites whatever Save left under the same path, so a test must hold on to the string
        // Save returned if it needs those bytes later.
        data.Put(kPath, bytes);
        return mgr.LoadTestDat(kPath, target, false, false);
    }
    // The definition and settings blocks of the live test.
    std::string HeadBlocks(bool templateMode) {
        // The definition comes before the settings, as in a test file. Only the definition depends
        // on the template mode.
        return BytesOf([&](CMyBinFile& f) {
            return theDutData->Write(f, templateMode) && theSetupData->Write(f);
        });
    }
    // Every store full but the tap changer's, whose curve files make each load slow.
    static void FillStoresWithoutCurves() {
        full_test::FillStores(LiveTestStores());
        LiveTestStores().Get<APP_TC>().Reset();
    }
    // The row is used without a check, so the id must be one the store table has.
    [[nodiscard]] int Count(int app) { return FindStoreRow(app)->count(LiveTestStores()); }

    resources::BuiltInStrings strings;
    TempDataRoot data;
    plat::VirtualClock clock;
    plat::ClockScope clockScope{clock};
    store_test::LiveTestRig live;
    CFileMgr mgr;
};

// --- The bytes.

// Every store full, and every store empty: nine sections in id order either way.
TEST_F(FileMgrRecordTest, ATestFileIsTheVersionTheTimesTheBlocksAndNineSectionsInOrder) {
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full);
        mgr.ResetResults(Target::Live);
        if (full) {
            full_test::FillStores(LiveTestStores());
        }
        const std::string saved = Save();
        // Built after the save, because the save is what stamps the two times read here.
        std::string expected =
            Word(1) + Time(mgr.GetTimeCreated()) + Time(mgr.GetTimeSaved()) + HeadBlocks(false);
        for (const CStoreRow& row : StoreTable()) {
            expected += Dword(static_cast<uint32_t>(row.app));
            // An empty store still gives a section: its id and then whatever its save function
            // writes for no records.
            expected += BytesOf([&](CMyBinFile& f) { return row.save(LiveTestStores(), f); });
        }
        // The end mark stands where the next section id would be.
        expected += Dword(0xFFFFFFFF);
        EXPECT_EQ(saved.size(), expected.size());
        // Compared as a plain condition, so a mismatch does not print two long binary strings; the
        // sizes above give the first hint.
        EXPECT_TRUE(saved == expected);
    }
}

TEST_F(FileMgrRecordTest, ATemplateHasNoIdentityAndEndsRightAfterTheSettings) {
    theDutData->SetSerialNumber(L"1234");
    // The stores are full so that a section written by mistake would show up between the settings
    // and the end mark.
    full_test::FillStores(LiveTestStores());
    const std::string saved = Save(Target::Live, true);
    EXPECT_EQ(saved, Word(1) + Time(mgr.GetTimeCreated()) + Time(mgr.GetTimeSaved()) +
                         HeadBlocks(true) + Dword(0xFFFFFFFF));
    // The serial number 1234 in UTF-16 is 31 00 32 00 33 00 34 00. The literal is split because
    // "\02" would be read as one octal escape, and the length 8 is given because the text contains
    // zeros.
    EXPECT_EQ(saved.find(std::string("1\0"
                                     "2\0"
                                     "3\0"
                                     "4\0",
                                     8)),
              std::string::npos);
}

TEST_F(FileMgrRecordTest, TheAutomaticSaveIsTheTestNameThenATestFile) {
    ASSERT_TRUE(mgr.SaveTestRec());
    const std::string rec = Content(mgr.GetTestRecPath());
    // An unnamed test: the empty string, U+E000 alone.
    EXPECT_EQ(rec.substr(0, 2), Word(0xE000));
    // Both saves stamp the same second, so behind the two bytes of the name the automatic save
    // equals a test file byte for byte.
    EXPECT_EQ(rec.substr(2), Save());
    EXPECT_TRUE(theMeasStatus->HasUnsavedData());

    // Preset so that the empty name has to be written by the load; a load that skipped it would
    // leave "stale".
    std::wstring name = L"stale";
    ASSERT_TRUE(mgr.LoadTestRec(name, Target::Side));
    EXPECT_EQ(name, L"");
}

TEST_F(FileMgrRecordTest, TheTimesAreStampedAsEachCallerAsks) {
    // The automatic save stamps both times; a save that keeps the created time stamps only the
    // saved one; a held test is written with its own.
    ASSERT_TRUE(mgr.SaveTestRec());
    const int64_t first = mgr.GetTimeCreated();
    EXPECT_EQ(mgr.GetTimeSaved(), first);
    ASSERT_TRUE(clock.AdvanceBy(std::chrono::seconds(100)).ok());
    ASSERT_TRUE(mgr.SaveTestDat(kPath, Target::Live, false, false, false));
    EXPECT_EQ(mgr.GetTimeCreated(), first);
    EXPECT_EQ(mgr.GetTimeSaved(), first + 100);
    ASSERT_TRUE(clock.AdvanceBy(std::chrono::seconds(100)).ok());
    ASSERT_TRUE(mgr.SaveTestRec());
    EXPECT_EQ(mgr.GetTimeCreated(), first + 200);

    mgr.GetSideTest().m_tCreated = 11;
    mgr.GetSideTest().m_tSaved = 22;
    const std::string side = Save(Target::Side);
    // The two times take 16 bytes right behind the two-byte version.
    EXPECT_EQ(side.substr(2, 16), Time(11) + Time(22));
}

// --- Round trips.

TEST_F(FileMgrRecordTest, AFullTestWithWideTextsComesBackByteForByte) {
    full_test::FillStores(LiveTestStores());
    full_test::FillTexts(*theDutData, *theSetupData);
    const std::string first = Save();
    // Guards the comparisons below against passing on a test that was hardly filled.
    ASSERT_GT(first.size(), 100'000u);

    // Into the side test and out again, then into a live test that held nothing.
    ASSERT_TRUE(Load(first, Target::Side));
    EXPECT_EQ(Save(Target::Side), first);
    EXPECT_EQ(mgr.GetSideTest().GetDutData().GetType(),
              std::wstring(L"Type ") + std::wstring(full_test::kWideText));

    // The live test is emptied and renamed first, so that a load which changed nothing could not
    // pass.
    mgr.ResetResults(Target::Live);
    theDutData->SetSerialNumber(L"other");
    ASSERT_TRUE(Load(first));
    EXPECT_EQ(theDutData->GetSerialNumber(),
              std::wstring(L"SN ") + std::wstring(full_test::kWideText));
    EXPECT_EQ(Count(0), RES_CAPACITY);
    EXPECT_EQ(Count(5), TR_RECORD_COUNT);
    EXPECT_EQ(Save(), first);
}

TEST_F(FileMgrRecordTest, ReadingATestReplacesEveryStoreAndATemplateNone) {
    full_test::FillStores(LiveTestStores());
    // Both files are made before the first load: the template while the stores are full, the empty
    // test after the reset.
    const std::string templateBytes = Save(Target::Live, true);
    mgr.ResetResults(Target::Live);
    const std::string emptyTest = Save();

    full_test::FillStores(LiveTestStores());
    ASSERT_TRUE(Load(templateBytes));
    for (const CStoreRow& row : StoreTable()) {
        EXPECT_GT(Count(row.app), 0) << "a template keeps store " << row.app;
    }
    // A test file's sections replace the stores, empty ones included.
    ASSERT_TRUE(Load(emptyTest));
    for (const CStoreRow& row : StoreTable()) {
        EXPECT_EQ(Count(row.app), 0) << row.app;
    }
    EXPECT_FALSE(theMeasStatus->AnyDataPresent(0xFFFFFFFF));
}

TEST_F(FileMgrRecordTest, ARecordEndingAfterAWholeSectionWithoutTheEndMarkIsWhole) {
    full_test::FillStores(LiveTestStores());
    std::string bytes = Save();
    // Takes off exactly the four bytes of the end mark, so the file ends on the border of the last
    // section. A file that ends right after the settings, without any section, is refused in
    // ADamagedFileFailsAndLeavesTheTestAsItWas.
    bytes.resize(bytes.size() - 4);
    mgr.ResetResults(Target::Live);
    ASSERT_TRUE(Load(bytes));
    // Store 8 is the last section, so its count shows that reading went on to the end.
    EXPECT_EQ(Count(8), SCI_RECORD_COUNT);
}

TEST_F(FileMgrRecordTest, ASummaryReadsTheIdentityEvenOfADamagedFile) {
    theDutData->SetSerialNumber(L"4711");
    theDutData->SetType(L"ONAN \u53D8");
    std::string bytes = Save();
    const size_t settingsAt =
        2 + 16 + BytesOf([](CMyBinFile& f) { return theDutData->Write(f, false); }).size();
    // The definition stays whole and the cut falls five bytes into the settings: enough for the
    // summary, which needs the identity and the time, but not for a full load.
    bytes.resize(settingsAt + 5);
    data.Put(kPath, bytes);
    std::wstring serial;
    std::wstring type;
    std::wstring date;
    ASSERT_TRUE(mgr.LoadTestDatInfo(kPath, serial, type, date));
    EXPECT_EQ(serial, L"4711");
    EXPECT_EQ(type, L"ONAN \u53D8");
    EXPECT_EQ(date, L"2024-03-15 12:34:56");
    EXPECT_FALSE(mgr.LoadTestDat(kPath, Target::Side, false, false));
}

// --- Damage: every bad file fails and leaves the test in hand as it was.

TEST_F(FileMgrRecordTest, ADamagedFileFailsAndLeavesTheTestAsItWas) {
    FillStoresWithoutCurves();
    theDutData->SetSerialNumber(L"good");
    const std::string good = Save();
    const size_t headEnd = 2 + 16 + HeadBlocks(false).size();
    // Replaces as many bytes as it is given, so the length and all later offsets stay the same and
    // only the one value is wrong.
    const auto with = [&](size_t at, std::string_view replacement) {
        std::string bytes = good;
        bytes.replace(at, replacement.size(), replacement);
        return bytes;
    };
    // Behind the version (2 bytes) and the two times (16 bytes); the definition block begins with
    // its own version.
    const size_t dutVersionAt = 18;
    // Skips the first section, its four-byte id and its block, and so points at the id of the
    // second. An error there is met only after one store has already been read.
    const size_t secondSectionAt =
        headEnd + 4 +
        BytesOf([&](CMyBinFile& f) { return StoreTable()[0].save(LiveTestStores(), f); }).size();
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The ids 9 and -2 lie just outside the valid ones: the sections run from 0 to 8, and -1 is
    // the end mark. With nothing after the settings there is neither a section nor an end mark,
    // which sets that case apart from a template.
    const Case cases[] = {
        {"empty", ""},
        {"one byte", std::string(1, '\x01')},
        {"archive version 0", with(0, Word(0))},
        {"archive version 2", with(0, Word(2))},
        {"only the version", good.substr(0, 2)},
        {"cut in the times", good.substr(0, 10)},
        {"definition version 4", with(dutVersionAt, Word(4))},
        {"cut in the definition", good.substr(0, dutVersionAt + 40)},
        {"nothing after the settings", good.substr(0, headEnd)},
        {"section id 9", with(headEnd, Dword(9))},
        {"section id -2", with(headEnd, Dword(0xFFFFFFFE))},
        {"store block version 2", with(headEnd + 4, Word(2))},
        {"second section id 9", with(secondSectionAt, Dword(9))},
        {"cut in a section", good.substr(0, secondSectionAt + 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Target target : {Target::Live, Target::Side}) {
            // Gives the side test known content for each case, so that it can be compared with the
            // good file whichever target the bad one was aimed at.
            ASSERT_TRUE(Load(good, Target::Side));
            const std::string liveBefore = Save();
            EXPECT_FALSE(Load(c.bytes, target));
            EXPECT_EQ(Save(), liveBefore);
            EXPECT_EQ(Save(Target::Side), good);
        }
    }
}

TEST_F(FileMgrRecordTest, RandomBytesNeverPassForATestOrHarmTheOneInHand) {
    FillStoresWithoutCurves();
    const std::string good = Save();
    // A fixed seed, so that a failing round comes back on the next run.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        std::string bytes = good;
        // A few bytes changed somewhere in the head, where every byte counts.
        for (int k = 0; k < 4; ++k) {
            bytes[random() % 400] = static_cast<char>(random());
        }
        // The remainder is smaller than the size, so at least the last byte is lost in each round
        // and no file keeps a whole end mark.
        bytes.resize(random() % bytes.size());
        const std::string before = Save();
        (void)Load(bytes);
        (void)Load(bytes, Target::Side);
        // A change is allowed, since a cut can fall exactly behind a whole section, which counts
        // as a whole record.
        if (Save() != before) {
            // Whatever was taken was a whole record: it saves and loads again.
            const std::string taken = Save();
            ASSERT_TRUE(Load(taken));
            EXPECT_EQ(Save(), taken);
        }
    }
}

}  // namespace
}  // namespace editors_test
