/*
 * These tests drive a four-slot frame of small test records through a block file and through its
 * slot operations, and then check the print range and the byte form of single fields. Store and
 * Load are the two ends of the file path: the first writes the records with WriteTestRecord, the
 * second reads them with ReadTestRecord and hands them to the frame only once reading is done.
 * Fill sets up the slots and Keys reads them back, so most expectations compare short key lists.
 * The fixture's status rig holds the data-present flags that live frames change.
 */
#include "testrecord/StoreFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "testkit/StatusRig.h"
#include "testrecord/StoreIo.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

using dut_test::Bytes;
using dut_test::DutFiles;
using dut_test::RecordBytes;

// A slot is used exactly when its time is not zero; the key plays no part. A new or cleared record
// has key -1, which is how blank slots show up in the lists Keys returns.
struct TestRecord {
    int64_t time = 0;
    int key = -1;
    std::wstring text;

    [[nodiscard]] bool IsUsed() const { return time != 0; }
    void Clear() { *this = TestRecord{}; }
};

// Each live frame here reports under this one id, so two of them on the same status share a flag.
constexpr int kApp = 3;
using Frame = CStoreFrame<TestRecord, 4>;

// The field order is the format: eight bytes of time, four of key, then the text. ReadTestRecord
// has to take them in the same order.
void WriteTestRecord(CMyBinFile& file, const TestRecord& r) {
    WriteTime(file, r.time);
    WriteInt(file, r.key);
    file.WriteString(r.text);
}

void ReadTestRecord(CMyBinFile& file, TestRecord& r) {
    r.time = ReadTime(file);
    r.key = ReadInt(file);
    file.ReadString(r.text);
}

// RunGuarded turns the writing, which returns nothing itself, into the bool that StoreBlock's
// callback returns.
bool Store(const Frame& frame, CMyBinFile& file) {
    return StoreBlock(file, [&](CMyBinFile& f) {
        return RunGuarded([&] { frame.WriteRecords(f, WriteTestRecord); });
    });
}

// ReadRecords is evaluated before TakeRecords is entered, so a read that throws leaves the frame's
// records untouched.
bool Load(Frame& frame, CMyBinFile& file) {
    return LoadBlock(file, [&](CMyBinFile& f) {
        return RunGuarded([&] { frame.TakeRecords(frame.ReadRecords(f, ReadTestRecord)); });
    });
}

// Times start at 1000 so that each filled slot counts as used, even one with key -1. Slots after
// the list keep what they held: {1, 2} writes slots 0 and 1 only. A fifth key would make GetRecord
// throw.
void Fill(Frame& frame, std::initializer_list<int> keys) {
    int i = 0;
    for (const int key : keys) {
        frame.GetRecord(i) = TestRecord{1000 + i, key, L"r" + std::to_wstring(key)};
        ++i;
    }
}

// Goes over the whole capacity rather than GetCount, so the list also shows blank slots and
// records left behind a gap.
std::vector<int> Keys(const Frame& frame) {
    std::vector<int> keys;
    keys.reserve(Frame::kCapacity);
    for (int i = 0; i < Frame::kCapacity; ++i) {
        keys.push_back(frame.GetRecord(i).key);
    }
    return keys;
}

class StoreFrameTest : public ::testing::Test {
protected:
    // Declared before the frame, which is given the address of its status: members are built in
    // this order and destroyed in reverse.
    store_test::StatusRig m_rig;
    Frame m_frame{kApp, &m_rig.status};
    DutFiles m_files;
};

TEST_F(StoreFrameTest, EmptyStoreWritesVersionAndZeroCount) {
    const std::string bytes = m_files.Write([&](CMyBinFile& f) { return Store(m_frame, f); });
    EXPECT_EQ(bytes, Bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(StoreFrameTest, FullStoreRoundTripsAndLoadClearsDataPresent) {
    // The key -1 equals that of a blank record, so the count of 4 below holds only if use is
    // judged by time.
    Fill(m_frame, {7, -1, 0x7FFFFFFF, 3});
    const std::string bytes = m_files.Write([&](CMyBinFile& f) { return Store(m_frame, f); });
    Frame other{kApp, &m_rig.status};
    // Set beforehand, so that finding the flag down afterwards proves that the load cleared it.
    other.SetDataPresent(true);
    bool all = false;
    ASSERT_TRUE(m_files.Read(
        bytes, [&](CMyBinFile& f) { return Load(other, f); }, &all));
    EXPECT_TRUE(all);
    EXPECT_EQ(Keys(other), Keys(m_frame));
    EXPECT_EQ(other.GetRecord(3).text, L"r3");
    EXPECT_EQ(other.GetCount(), 4);
    EXPECT_FALSE(m_rig.Present(kApp));
}

// Every damaged block fails the load and leaves the records and the flag as they were.
TEST_F(StoreFrameTest, DamagedBlocksLeaveTheStoreAsItWas) {
    // Version 1, count 1, time 5 as a low and a high word, key 9 and the text.
    const std::string oneRecord =
        RecordBytes().Word(1).Dword(1).Dword(5).Dword(0).Dword(9).Text(L"x").Get();
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The capacity is 4, so a count of 5 is just too large, and 0xFFFFFFFF is -1 as a signed
    // count. The block cut in its second record holds four of the eight time bytes there, after a
    // complete first record that must not be taken over either.
    const Case cases[] = {
        {"version 2", RecordBytes().Word(2).Dword(0).Get()},
        {"no count", RecordBytes().Word(1).Get()},
        {"count above capacity", RecordBytes().Word(1).Dword(5).Get()},
        {"count negative", RecordBytes().Word(1).Dword(0xFFFFFFFF).Get()},
        {"cut in the second record",
         RecordBytes().Word(1).Dword(2).Dword(5).Dword(0).Dword(9).Text(L"x").Dword(6).Get()},
        {"first record without its text end", oneRecord.substr(0, oneRecord.size() - 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(m_frame, {1, 2});
        m_frame.SetDataPresent(true);
        EXPECT_FALSE(m_files.Read(c.bytes, [&](CMyBinFile& f) { return Load(m_frame, f); }));
        EXPECT_EQ(Keys(m_frame), (std::vector<int>{1, 2, -1, -1}));
        EXPECT_TRUE(m_rig.Present(kApp));
    }
    // The uncut block loads, and its one record replaces both old ones instead of joining them.
    EXPECT_TRUE(m_files.Read(oneRecord, [&](CMyBinFile& f) { return Load(m_frame, f); }));
    EXPECT_EQ(Keys(m_frame), (std::vector<int>{9, -1, -1, -1}));
}

TEST_F(StoreFrameTest, CountStopsAtFirstUnusedSlot) {
    Fill(m_frame, {1, 2, 3});
    // Slot 2 is still used, but the count is the length of the unbroken run from slot 0, here 1.
    m_frame.GetRecord(1).time = 0;
    EXPECT_EQ(m_frame.GetCount(), 1);
    Fill(m_frame, {1, 2, 3, 4});
    EXPECT_EQ(m_frame.GetCount(), 4);
    EXPECT_TRUE(m_frame.IsFull());
}

// DeleteRecord leaves a gap and CompactRecords closes it from the given slot, telling whether
// anything moved. Deleting slot 1 of {1, 2, 3, 4} brings 3 and 4 down one place; deleting slot 3
// leaves nothing behind it to move.
TEST_F(StoreFrameTest, DeleteAndCompactKeepOrder) {
    struct Case {
        int deleted;
        std::vector<int> after;
        bool moved;
    };
    const Case cases[] = {
        {1, {1, 3, 4, -1}, true},
        {0, {2, 3, 4, -1}, true},
        {3, {1, 2, 3, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        Fill(m_frame, {1, 2, 3, 4});
        ASSERT_TRUE(m_frame.DeleteRecord(c.deleted));
        EXPECT_EQ(m_frame.CompactRecords(c.deleted), c.moved);
        EXPECT_EQ(Keys(m_frame), c.after);
        EXPECT_EQ(m_frame.GetCount(), 3);
        EXPECT_FALSE(m_frame.GetRecord(3).IsUsed());
    }
    // The last case left three records, so slot 3 is inside the capacity but unused, while 4 and
    // -1 lie outside.
    EXPECT_FALSE(m_frame.DeleteRecord(3));
    EXPECT_FALSE(m_frame.DeleteRecord(4));
    EXPECT_FALSE(m_frame.DeleteRecord(-1));
    EXPECT_FALSE(m_frame.CompactRecords(-1));
}

// With overwriting on, the first match wins, slot 1 of the two with key 2, even when the store is
// full. Otherwise the answer is the first free slot, or nullopt if there is none.
TEST_F(StoreFrameTest, SlotForNewFollowsOverwriteAndCapacity) {
    const auto key2 = [](const TestRecord& r) { return r.key == 2; };
    Fill(m_frame, {1, 2, 2});
    EXPECT_EQ(m_frame.SlotForNew(true, key2), 1);
    EXPECT_EQ(m_frame.SlotForNew(false, key2), 3);
    EXPECT_EQ(m_frame.SlotForNew(true, [](const TestRecord& r) { return r.key == 9; }), 3);
    Fill(m_frame, {1, 2, 2, 4});
    EXPECT_EQ(m_frame.SlotForNew(true, key2), 1);
    EXPECT_EQ(m_frame.SlotForNew(false, key2), std::nullopt);
    EXPECT_EQ(m_frame.SlotForNew(), std::nullopt);
}

TEST_F(StoreFrameTest, FindFirstAndLastSeeOnlyUsedRecords) {
    Fill(m_frame, {5, 6, 5});
    m_frame.GetRecord(3).key = 5;  // an unused slot with a stale key
    const auto key5 = [](const TestRecord& r) { return r.key == 5; };
    EXPECT_EQ(m_frame.FindFirst(key5), 0);
    EXPECT_EQ(m_frame.FindLast(key5), 2);
    EXPECT_EQ(m_frame.FindFirst([](const TestRecord& r) { return r.key == 9; }), -1);
}

// Clearing, copying and swapping ignore a bad index, FindUsed answers null for it as for an unused
// slot, and GetRecord throws.
TEST_F(StoreFrameTest, OutsideIndexesChangeNothing) {
    Fill(m_frame, {1, 2});
    m_frame.ClearRecord(7);
    m_frame.CopyRecord(0, 9);
    m_frame.SwapRecords(-1, 0);
    EXPECT_EQ(Keys(m_frame), (std::vector<int>{1, 2, -1, -1}));
    EXPECT_EQ(m_frame.FindUsed(2), nullptr);
    EXPECT_EQ(m_frame.FindUsed(-1), nullptr);
    ASSERT_NE(m_frame.FindUsed(1), nullptr);
    EXPECT_THROW((void)m_frame.GetRecord(4), std::out_of_range);
    m_frame.SwapRecords(0, 1);
    m_frame.CopyRecord(0, 2);
    EXPECT_EQ(Keys(m_frame), (std::vector<int>{2, 1, 2, -1}));
}

// A record whose Clear keeps its label, as some stores' records keep texts of their slot.
struct LabelledRecord {
    int64_t time = 0;
    std::wstring label;

    [[nodiscard]] bool IsUsed() const { return time != 0; }
    void Clear() { time = 0; }
};

// Slots never written read as new records; a reset clears the written ones as their Clear does,
// and a load puts new records in every slot.
TEST_F(StoreFrameTest, ResetKeepsWhatClearKeepsAndLoadStartsAfresh) {
    CStoreFrame<LabelledRecord, 1000> frame{kApp, nullptr};
    EXPECT_EQ(frame.GetCount(), 0);
    EXPECT_EQ(std::as_const(frame).GetRecord(999).label, L"");
    // Slot 1 stays blank, so the count is 1, yet the reset must still reach slot 2 beyond the gap.
    frame.GetRecord(0) = {5, L"a"};
    frame.GetRecord(2) = {6, L"c"};
    EXPECT_EQ(frame.GetCount(), 1);
    frame.Reset();
    EXPECT_EQ(frame.GetCount(), 0);
    EXPECT_EQ(frame.GetRecord(2).label, L"c");
    EXPECT_FALSE(frame.GetRecord(2).IsUsed());

    const std::string empty = RecordBytes().Word(1).Dword(0).Get();
    EXPECT_TRUE(m_files.Read(empty, [&](CMyBinFile& f) {
        return LoadBlock(f, [&](CMyBinFile& body) {
            return RunGuarded([&] {
                // The reader can be empty because the block's count is zero.
                frame.TakeRecords(frame.ReadRecords(body, [](CMyBinFile&, LabelledRecord&) {}));
            });
        });
    }));
    EXPECT_EQ(std::as_const(frame).GetRecord(2).label, L"");
}

// Only a live store reports; Reset of any store clears nothing of another's.
TEST_F(StoreFrameTest, OnlyLiveStoresReportDataPresent) {
    // Has the same id as m_frame but no status, so neither its reset nor its SetDataPresent may
    // touch the flag.
    Frame stored{kApp, nullptr};
    EXPECT_FALSE(stored.IsLive());
    m_frame.SetDataPresent(true);
    stored.Reset();
    stored.SetDataPresent(false);
    EXPECT_TRUE(m_rig.Present(kApp));
    m_frame.Reset();
    EXPECT_FALSE(m_rig.Present(kApp));
}

// The range is half open. With three records, the last alone is 2 to 3; with none, both ends are
// 0, so first never becomes -1.
TEST(StorePrintRange, AllOrLastOrNone) {
    struct Case {
        int count;
        bool all;
        int first;
        int end;
    };
    const Case cases[] = {{0, true, 0, 0}, {0, false, 0, 0}, {3, true, 0, 3}, {3, false, 2, 3}};
    for (const Case& c : cases) {
        const PrintRange r = SelectPrintRange(c.count, c.all);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.end, c.end);
    }
}

// Time takes eight bytes, int and float four each, lowest byte first. A change of width would
// shift every field after it in a block.
TEST(StoreFieldEncoding, BytesAreLittleEndianAndNoValueIsItsWord) {
    DutFiles files;
    const std::string bytes = files.Write([](CMyBinFile& f) {
        WriteTime(f, -2);
        WriteInt(f, -1);
        WriteFloat(f, NO_VALUE_FLOAT);
        return true;
    });
    EXPECT_EQ(bytes, Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0x9E, 0xC9, 0x7F, 0x7F}));
}

}  // namespace
