#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "foundation/MyBinFile.h"
#include "foundation/SerialPrinter.h"
#include "foundation/XmlRead.h"
#include "platform/base/DataRoot.h"
#include "testkit/TempFolder.h"
#include "testrecord/DutData.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/platform/base/PrinterLine.h"

namespace dut_test {

// Bytes written out by hand, so that "\x00" inside a literal does not end it.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int v : values) {
        bytes.push_back(static_cast<char>(v));
    }
    return bytes;
}

// Builds the bytes of a record by hand, field by field, as the stream lays them out.
class RecordBytes {
public:
    RecordBytes& Word(uint16_t v) {
        m_bytes += Bytes({v & 0xFF, v >> 8});
        return *this;
    }
    RecordBytes& Dword(uint32_t v) {
        return Word(static_cast<uint16_t>(v & 0xFFFF)).Word(static_cast<uint16_t>(v >> 16));
    }
    RecordBytes& Byte(uint8_t v) {
        m_bytes.push_back(static_cast<char>(v));
        return *this;
    }
    RecordBytes& Float(float v) { return Dword(std::bit_cast<uint32_t>(v)); }
    RecordBytes& Text(std::wstring_view text) {
        for (const wchar_t c : text) {
            Word(static_cast<uint16_t>(c));
        }
        return Word(0xE000);
    }
    // Name, four terminals, connection, clock, arbitrary, nominal, wire, tap changer 0.
    RecordBytes& PlainWinding(std::wstring_view name,
                              std::initializer_list<std::wstring_view> terms, uint16_t connection,
                              int32_t clock, float nominal = 0.0f) {
        Text(name);
        for (const std::wstring_view t : terms) {
            Text(t);
        }
        return Word(connection)
            .Dword(static_cast<uint32_t>(clock))
            .Byte(0)
            .Float(nominal)
            .Word(0)
            .Byte(0);
    }
    const std::string& Get() const { return m_bytes; }

private:
    std::string m_bytes;
};

// A data root of its own, and records written to and read from files in it.
class DutFiles {
public:
    DutFiles() { EXPECT_TRUE(m_root.Prepared().ok()); }

    std::string Write(const std::function<bool(CMyBinFile&)>& write) {
        CMyBinFile file;
        EXPECT_TRUE(file.OpenWrite(L"\\SDCard\\out.dat", nullptr));
        EXPECT_TRUE(write(file));
        file.Close();
        return plat::test::Content(m_root.Path() / "card" / "out.dat");
    }

    std::string WriteRecord(const CDutData& dut, bool templateMode) {
        return Write([&](CMyBinFile& file) { return dut.Write(file, templateMode); });
    }

    // The result of the read, and whether it consumed the bytes exactly.
    bool Read(std::string_view bytes, const std::function<bool(CMyBinFile&)>& read,
              bool* consumedAll = nullptr) {
        plat::test::PutFile(m_root.Path() / "card" / "in.dat", bytes);
        CMyBinFile file;
        EXPECT_TRUE(file.OpenRead(L"\\SDCard\\in.dat", nullptr));
        const bool result = read(file);
        if (consumedAll != nullptr) {
            *consumedAll = file.IsEof();
        }
        return result;
    }

    bool ReadRecord(CDutData& dut, std::string_view bytes) {
        return Read(bytes, [&](CMyBinFile& file) { return dut.Read(file); });
    }

private:
    testkit::TempDataRoot m_root;
};

// The head of a block that claims one record more than its store holds.
inline std::string TooManyRecords(uint32_t capacity) {
    RecordBytes head;
    head.Word(1).Dword(capacity + 1);
    return head.Get();
}

// What an empty store writes: its version word and a count of none.
inline const std::string kEmptyBlock = Bytes({1, 0, 0, 0, 0, 0});

// The block the store writes.
template <class Store>
std::string StoredBlock(DutFiles& files, Store& store) {
    return files.Write([&](CMyBinFile& f) { return store.Store(f); });
}

// Each damaged block fails the load of a store that holds one record, `kept`, and leaves the
// store as it was. `Store` is built on `context` without a status.
template <class Store, class Context, class Record>
void ExpectDamagedBlocksKeepTheStore(DutFiles& files, Context& context,
                                     std::initializer_list<std::string> damaged,
                                     const Record& kept) {
    for (const std::string& block : damaged) {
        SCOPED_TRACE(testing::Message() << "a block of " << block.size() << " bytes");
        Store store(context, nullptr);
        store.GetRecord(0) = kept;
        EXPECT_FALSE(files.Read(block, [&](CMyBinFile& f) { return store.Load(f); }));
        ASSERT_EQ(store.GetCount(), 1);
        EXPECT_EQ(store.GetRecord(0), kept);
    }
}

// Field by field, floats by their bits.
inline void ExpectSameDefinition(const CDutData& a, const CDutData& b) {
    EXPECT_EQ(a.m_strType, b.m_strType);
    EXPECT_EQ(a.m_strSerialNumber, b.m_strSerialNumber);
    EXPECT_EQ(a.m_strOltcSerialNumber, b.m_strOltcSerialNumber);
    EXPECT_EQ(a.m_strOltcDriverNumber, b.m_strOltcDriverNumber);
    EXPECT_EQ(a.m_strNotes, b.m_strNotes);
    EXPECT_EQ(a.m_bVoltagesAvailable, b.m_bVoltagesAvailable);
    EXPECT_EQ(a.m_bModified, b.m_bModified);
    EXPECT_EQ(a.m_bLocked, b.m_bLocked);
    for (size_t w = 0; w < DUT_WINDING_COUNT; ++w) {
        SCOPED_TRACE(testing::Message() << "winding " << w);
        EXPECT_EQ(a.m_nConnection[w], b.m_nConnection[w]);
        EXPECT_EQ(a.m_nVectorGroup[w], b.m_nVectorGroup[w]);
        EXPECT_EQ(a.m_bArbitraryPhase[w], b.m_bArbitraryPhase[w]);
        EXPECT_EQ(a.m_strWindingName[w], b.m_strWindingName[w]);
        EXPECT_EQ(a.m_strTerminal[w], b.m_strTerminal[w]);
        EXPECT_EQ(a.m_wWireMaterial[w], b.m_wWireMaterial[w]);
        EXPECT_EQ(std::bit_cast<uint32_t>(a.m_fNominalVoltage[w]),
                  std::bit_cast<uint32_t>(b.m_fNominalVoltage[w]));
        EXPECT_EQ(std::bit_cast<uint32_t>(a.m_fRatedPower[w]),
                  std::bit_cast<uint32_t>(b.m_fRatedPower[w]));
        EXPECT_EQ(a.m_bTapChanger[w], b.m_bTapChanger[w]);
        for (size_t t = 0; t < DUT_TAP_COUNT; ++t) {
            SCOPED_TRACE(testing::Message() << "position " << t);
            EXPECT_EQ(a.m_aTaps[w][t].m_strName, b.m_aTaps[w][t].m_strName);
            EXPECT_EQ(a.m_aTaps[w][t].m_nType, b.m_aTaps[w][t].m_nType);
            EXPECT_EQ(std::bit_cast<uint32_t>(a.m_aTaps[w][t].m_fVoltage),
                      std::bit_cast<uint32_t>(b.m_aTaps[w][t].m_fVoltage));
        }
    }
}

// Names the winding's first taps "1", "2", ... with the given types and voltages 100 V apart.
inline void NameTaps(CDutData& dut, int winding, std::initializer_list<int> types) {
    int t = 0;
    for (const int type : types) {
        dut.SetTap(winding, t, CDutTap{std::to_wstring(t + 1), type, 1000.0f + 100.0f * t});
        ++t;
    }
}

// A pseudo-terminal plays the printer on "COM2:", where the stores print.
class PrinterCapture : public plat::test::PrinterCapture {
public:
    static constexpr int kPort = 2;

    PrinterCapture() : plat::test::PrinterCapture(kPort) {}
};

// A fixture of `Base` with a serial printer open on the captured line for the test's length.
template <typename Base = ::testing::Test>
class PrintTest : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        ASSERT_TRUE(m_capture.IsReady());
        ASSERT_TRUE(m_printer.Open(PrinterCapture::kPort));
    }
    void TearDown() override {
        m_printer.Close();
        Base::TearDown();
    }

    // What the printer sent since the last capture, sent without a failure.
    std::string Captured() {
        EXPECT_FALSE(m_printer.HasError());
        return m_capture.Captured();
    }

    PrinterCapture m_capture;
    CSerialPrinter m_printer;
};

enum class XmlFrom { Root, Measurement };

// Loads `document` as a test file's import does and hands `read` its root element, or the root's
// Measurement child; the document is released again whatever happens.
inline void ReadXmlDocument(std::string_view document, const std::function<void(XmlNode)>& read,
                            XmlFrom from = XmlFrom::Root) {
    ASSERT_TRUE(XmlInit());
    struct Release {
        ~Release() { XmlUninit(); }
    } release;
    ASSERT_TRUE(g_pXmlDoc->LoadBytes(document).ok()) << document;
    XmlNode node = g_pXmlDoc->GetDocumentElement();
    if (from == XmlFrom::Measurement) {
        XmlNode measurement;
        XmlGetOrCreateChild(node, L"Measurement", measurement);
        node = measurement;
    }
    read(node);
}

}  // namespace dut_test
