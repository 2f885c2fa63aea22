/*
 * Checks how a table of probe values is stored as a binary block, read from XML attributes, and
 * looked up and formatted. The block is a 16-bit version, a 32-bit channel mask and one float per
 * set bit, lowest bit first, all little-endian. A channel's index is its group times 8 plus its
 * number in the group. The file tests work in a temporary data root, where the card path leads to
 * the folder "card".
 */
#include "instrument/meas/ProbeTable.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/XmlRead.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "resources/Strings.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

class ProbeBlock : public ::testing::Test {
protected:
    ProbeBlock() {
        EXPECT_TRUE(m_root.Prepare());
        CProbeTable::Clear(m_table);
    }

    std::string Write(const ProbeValues& table) {
        CMyBinFile file;
        EXPECT_TRUE(file.OpenWrite(kPath, nullptr));
        try {
            CProbeTable::Store(file, table);
            file.Close();
        } catch (int) {
            ADD_FAILURE() << "write failed";
        }
        return *plat::ReadFile(m_folder.Path() / "card" / "probe.bin");
    }

    void Put(const std::string& bytes) {
        ASSERT_TRUE(plat::WriteFileAtomic(m_folder.Path() / "card" / "probe.bin", bytes));
    }

    // The version Load gives, or the int it throws, negated.
    int Read(ProbeValues& table) {
        CMyBinFile file;
        EXPECT_TRUE(file.OpenRead(kPath, nullptr));
        try {
            return CProbeTable::Load(file, table);
        } catch (int e) {
            return -e;
        }
    }

    static constexpr const wchar_t* kPath = L"\\SDCard\\probe.bin";
    // The order matters: the root is built on the folder's path and the scope on the root, and
    // they are torn down in reverse.
    testkit::TempFolder m_folder;
    plat::DataRoot m_root{m_folder.Path()};
    plat::DataRootScope m_scope{m_root};
    ProbeValues m_table{};
};

TEST_F(ProbeBlock, DefinedValuesOnlyInMaskOrder) {
    m_table[0] = 20.5f;
    m_table[31] = 30.0f;
    // Group 0 has six channels: channel 6 is never stored.
    m_table[6] = 11.0f;
    const std::string bytes = Write(m_table);
    ASSERT_EQ(bytes.size(), 14u);
    // Version 1, then mask 0x80000001 for channels 0 and 31. The explicit length is needed because
    // the literal contains zero bytes.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x01\x00\x01\x00\x00\x80", 6));
    // 20.5 is 0x41A40000 as a float, stored low byte first.
    EXPECT_EQ(bytes.substr(6, 4), std::string("\x00\x00\xA4\x41", 4));
    EXPECT_EQ(bytes.substr(10, 4), std::string("\x00\x00\xF0\x41", 4));

    ProbeValues back{};
    // Starting from a real value shows that Load itself sets the channels outside the mask to
    // NO_VALUE_FLOAT.
    back.fill(1.0f);
    ASSERT_EQ(Read(back), 1);
    for (int i = 0; i < PROBE_VALUES; ++i) {
        const float expected = i == 0 ? 20.5f : i == 31 ? 30.0f : NO_VALUE_FLOAT;
        EXPECT_EQ(back[i], expected) << i;
    }
}

TEST_F(ProbeBlock, EmptyTableIsSixBytes) {
    EXPECT_EQ(Write(m_table), std::string("\x01\x00\x00\x00\x00\x00", 6));
}

TEST_F(ProbeBlock, ReaderTakesEveryMaskedValue) {
    // Mask 0x40 selects channel 6, which Store leaves out; Load does not apply that limit.
    Put(std::string("\x01\x00\x40\x00\x00\x00\x00\x00\x80\x3F", 10));
    ASSERT_EQ(Read(m_table), 1);
    EXPECT_EQ(m_table[6], 1.0f);
}

TEST_F(ProbeBlock, UnknownVersionAndShortBlockFailTheLoad) {
    m_table[3] = 7.0f;
    const ProbeValues before = m_table;
    // The block is complete, so the version 2 alone makes the load fail.
    Put(std::string("\x02\x00\x01\x00\x00\x00\x00\x00\x80\x3F", 10));
    EXPECT_EQ(Read(m_table), -BINFILE_ERR_END_OF_DATA);
    EXPECT_EQ(m_table, before);
    // Mask 3 promises two floats but only one follows. Channel 0 could be read, yet the table must
    // stay unchanged unless the whole block loads.
    Put(std::string("\x01\x00\x03\x00\x00\x00\x00\x00\x80\x3F", 10));
    EXPECT_EQ(Read(m_table), -BINFILE_ERR_END_OF_DATA);
    EXPECT_EQ(m_table, before);
}

TEST(ProbeXml, TsAttributesOfTheReadableChannels) {
    ASSERT_TRUE(XmlInit());
    // The digits are group and channel: TS37 is 3 * 8 + 7 = 31.
    ASSERT_TRUE(g_pXmlDoc->LoadBytes(R"(<T TS05="12.5" TS37="-3" TS06="9"/>)"));
    XmlNode root = g_pXmlDoc->GetDocumentElement();
    ProbeValues table{};
    table.fill(1.0f);
    CProbeTable::ReadXml(root, table);
    XmlUninit();
    for (int i = 0; i < PROBE_VALUES; ++i) {
        float expected = NO_VALUE_FLOAT;
        if (i == 5) {
            expected = 12.5f;
        } else if (i == 31) {
            expected = -3.0f;
        } else if (i == 6 || i == 7) {
            // Channels 6 and 7 of group 0 are not touched, so TS06 is ignored. The other channels
            // lose their old value when their attribute is absent.
            expected = 1.0f;
        }
        EXPECT_EQ(table[i], expected) << i;
    }
}

TEST(ProbeLiveTable, ValuesAndTexts) {
    const resources::BuiltInStrings builtInTexts;
    ProbeLive live;
    CProbeTable::Clear(live.afTemp);
    // Index 9 is group 1, channel 1.
    live.afTemp[9] = 21.26f;
    live.nExtGroups = 2;
    EXPECT_EQ(CProbeTable::GetWord(live), 2);
    EXPECT_EQ(CProbeTable::GetValue(live, 1, 1), 21.26f);
    // Group 4 would be index 32, beyond the mask's last bit 31; it gives no value, as does a
    // negative channel.
    EXPECT_EQ(CProbeTable::GetValue(live, 4, 0), NO_VALUE_FLOAT);
    EXPECT_EQ(CProbeTable::GetValue(live, 0, -1), NO_VALUE_FLOAT);
    EXPECT_EQ(CProbeTable::FormatValue(live, 1, 1), L"21.3 \u00B0C");
    // A channel without a value gets the placeholder and no unit.
    EXPECT_EQ(CProbeTable::FormatValue(live, 0, 0), L"--.-");
    ProbeValues copy{};
    CProbeTable::Copy(live.afTemp, copy);
    EXPECT_EQ(copy, live.afTemp);
}

}  // namespace
