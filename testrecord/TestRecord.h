#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XmlRead.h"
#include "testrecord/StoreTable.h"

class CDutData;
class CMyBinFile;
class CSetupData;
class CTestData;

// The test record: a whole test as test files and the automatic save hold it. Its created and
// saved times (8 bytes each), the definition block, the settings block, then one section per
// application in id order 0..8 (the id as i32, then the store's block) and the end mark -1. A
// template has empty identity texts and no sections: the end mark follows the settings.
//
// These run inside the caller's catch-all: failures are thrown as the stream's ints.

// What one record is read into or written from: the live test or one held beside it.
struct CTestRecordParts {
    int64_t& created;
    int64_t& saved;
    CDutData& dut;
    CSetupData& setup;
    CTestStores stores;
};

[[nodiscard]] CTestRecordParts TestRecordPartsOf(CTestData& test);

inline constexpr int32_t TEST_RECORD_END_MARK = -1;

void WriteTestRecordTo(CMyBinFile& file, const CTestRecordParts& parts, bool templateMode);
// Reads a record into the parts. `summary` reads only the times and the definition's identity.
// A record with result sections replaces every store (those without a section in the file are
// cleared, so no results of another test remain beside the file's); a template leaves them.
// Settings that no file may hold take their defaults (CSetupData::ReplaceOutOfRange); gives a
// text for each, for the caller that reports them.
std::vector<std::wstring> ReadTestRecordFrom(CMyBinFile& file, const CTestRecordParts& parts,
                                             bool summary);

void WriteResultSectionsTo(CMyBinFile& file, const CTestStores& stores);
// Sections up to the end mark, or up to the end of the data after a whole section.
void ReadResultSectionsFrom(CMyBinFile& file, const CTestStores& stores);
void ResetResultsOf(const CTestStores& stores);

// The XML documents of older instruments, which are read once and kept as test records. Their
// readers never fail: what a document lacks takes the readers' defaults.

// Whether an XML document is read as a whole test or as the template, which takes only the
// definition's Specification page (the windings and their tap changers) and the settings other
// than the tap-control ones.
enum class XmlTestMode { Test, Template };

// The top element of an XML test into the parts: its attributes "Created" and "Saved" (0 when
// missing), the definition it holds, the settings of its child "QM7405" and, for a test, the
// results of that element's child "Measurement". A template leaves the stores as they are.
// Codes and source values that no definition or settings may hold take their defaults
// (CDutData::ReplaceInvalidValues, CSetupData::ReplaceOutOfRange); gives a text for each.
[[nodiscard]] std::vector<std::wstring> ReadTestXmlFrom(XmlNode top, const CTestRecordParts& parts,
                                                        XmlTestMode mode);
// The results of a "Measurement" element, which replace every store: the seven applications
// with an XML form read theirs, and the tap changer and the short-circuit impedance, which have
// none, are cleared, so that no results of another test remain beside the document's.
void ReadResultsXmlFrom(XmlNode measurement, const CTestStores& stores);
