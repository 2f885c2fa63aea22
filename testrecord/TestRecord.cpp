/*
 * Moves a whole test between its parts and a stream, and reads one from an XML document. The
 * results go through the rows of the store table, which write, load, clear and read XML for their
 * application. The reader takes the blocks in the order the writer puts them, so the two must
 * change together. Reading fills the parts as it goes and a throw leaves them partly filled;
 * CTestData::Load shields a held test by reading into a fresh one.
 */
#include "testrecord/TestRecord.h"

#include <string>
#include <utility>

#include "foundation/MyBinFile.h"
#include "testrecord/AppRegistry.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "testrecord/StoreIo.h"
#include "testrecord/TestData.h"

// The parts hold references into the test, so they must not be used after a Load has exchanged
// what they refer to.
CTestRecordParts TestRecordPartsOf(CTestData& test) {
    return {test.m_tCreated, test.m_tSaved, test.GetDutData(), test.GetSetupData(),
            TestStoresOf(test)};
}

void WriteTestRecordTo(CMyBinFile& file, const CTestRecordParts& parts, bool templateMode) {
    file.WriteDouble(static_cast<uint64_t>(parts.created));
    file.WriteDouble(static_cast<uint64_t>(parts.saved));
    if (!parts.dut.Write(file, templateMode) || !parts.setup.Write(file)) {
        throw BINFILE_ERR_FILE;
    }
    if (templateMode) {
        file.WriteDword(static_cast<uint32_t>(TEST_RECORD_END_MARK));
    } else {
        WriteResultSectionsTo(file, parts.stores);
    }
}

std::vector<std::wstring> ReadTestRecordFrom(CMyBinFile& file, const CTestRecordParts& parts,
                                             bool summary) {
    // Both times are read before either is stored, so a stream that ends between them leaves the
    // parts untouched.
    const auto created = static_cast<int64_t>(file.ReadDouble());
    const auto saved = static_cast<int64_t>(file.ReadDouble());
    parts.created = created;
    parts.saved = saved;
    std::vector<std::wstring> replaced;
    if (summary) {
        if (!parts.dut.ReadSummary(file)) {
            throw BINFILE_ERR_END_OF_DATA;
        }
        return replaced;
    }
    if (!parts.dut.Read(file) || !parts.setup.Read(file)) {
        throw BINFILE_ERR_END_OF_DATA;
    }
    replaced = parts.setup.ReplaceOutOfRange();
    // A template ends here: its end mark follows the settings at once.
    const size_t sectionsStart = file.GetReadPosition();
    // These four bytes are either the end mark or the first section's id; for an id the position
    // goes back and the section loop reads it again.
    if (static_cast<int32_t>(file.ReadDword()) == TEST_RECORD_END_MARK) {
        return replaced;
    }
    file.SetReadPosition(sectionsStart);
    ResetResultsOf(parts.stores);
    ReadResultSectionsFrom(file, parts.stores);
    return replaced;
}

void WriteResultSectionsTo(CMyBinFile& file, const CTestStores& stores) {
    for (const CStoreRow& row : StoreTable()) {
        file.WriteDword(static_cast<uint32_t>(row.app));
        if (!row.save(stores, file)) {
            throw BINFILE_ERR_FILE;
        }
    }
    file.WriteDword(static_cast<uint32_t>(TEST_RECORD_END_MARK));
}

void ReadResultSectionsFrom(CMyBinFile& file, const CTestStores& stores) {
    for (;;) {
        const auto id = static_cast<int32_t>(file.ReadDword());
        if (id == TEST_RECORD_END_MARK) {
            return;
        }
        // Sections are found by id, so their order in the file does not matter; an unknown id ends
        // the read, as there is no store to take its block.
        const CStoreRow* row = FindStoreRow(id);
        if (row == nullptr || !row->load(stores, file)) {
            throw BINFILE_ERR_END_OF_DATA;
        }
        if (file.IsEof()) {
            return;
        }
    }
}

void ResetResultsOf(const CTestStores& stores) {
    for (const CStoreRow& row : StoreTable()) {
        row.reset(stores);
    }
}

std::vector<std::wstring> ReadTestXmlFrom(XmlNode top, const CTestRecordParts& parts,
                                          XmlTestMode mode) {
    const bool templateMode = mode == XmlTestMode::Template;
    XmlGetAttrDateTime(top, L"Created", parts.created, XmlKeep::No);
    XmlGetAttrDateTime(top, L"Saved", parts.saved, XmlKeep::No);
    parts.dut.ReadXml(top, templateMode);
    // The definition is put in order first, because the settings reader below takes it as input.
    std::vector<std::wstring> replaced = parts.dut.ReplaceInvalidValues();
    XmlNode product;
    XmlGetOrCreateChild(top, L"QM7405", product);
    parts.setup.ReadXml(product, parts.dut, templateMode);
    for (std::wstring& text : parts.setup.ReplaceOutOfRange()) {
        replaced.push_back(std::move(text));
    }
    if (!templateMode) {
        XmlNode measurement;
        XmlGetOrCreateChild(product, L"Measurement", measurement);
        // Not passed to the reader, so it has to exist before the results are read for Take to
        // give their texts afterwards.
        XmlRejectedValues rejected;
        ReadResultsXmlFrom(measurement, parts.stores);
        for (std::wstring& text : rejected.Take()) {
            replaced.push_back(std::move(text));
        }
    }
    return replaced;
}

void ReadResultsXmlFrom(XmlNode measurement, const CTestStores& stores) {
    for (const int app : kAppsInXmlOrder) {
        // Each id in kAppsInXmlOrder needs a row in the table, as the pointer is used at once.
        FindStoreRow(app)->readXml(stores, measurement);
    }
}
