#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/XmlRead.h"
#include "instrument/meas/ProbeTable.h"

class CMyBinFile;
class CSerialPrinter;
class CDutData;
class CSetupData;

// What every result store shares beyond its slots (CStoreFrame): the block in the test file,
// the field encodings of the bodies, the XML import of the older files, the text export and the
// printed report.

// The test a store belongs to: the live test's definition and settings, or those of a test
// loaded beside it. Exports and reports of a store are formatted with its own test's context.
struct CStoreContext {
    const CDutData& dut;
    const CSetupData& setup;
};

inline constexpr uint16_t STORE_BLOCK_VERSION = 1;

// Runs the action, turning every exception (the stream's ints included) into false.
[[nodiscard]] bool RunGuarded(const std::function<void()>& action) noexcept;

// The store block: the version word 1, then the body written by `body`. False when anything
// failed.
[[nodiscard]] bool StoreBlock(CMyBinFile& file, const std::function<bool(CMyBinFile&)>& body);
// Reads the version word; a version other than 1 gives false before any record is read, else
// the result of `body`. False when anything failed.
[[nodiscard]] bool LoadBlock(CMyBinFile& file, const std::function<bool(CMyBinFile&)>& body);

// Field encodings of the bodies, little-endian through the stream, which throws on failure.
// time: 8 bytes, signed seconds since 1970; integers: u32 holding the signed value; floats:
// u32 holding the single-precision bits (no value 0x7F7FC99E); texts: the stream's strings;
// sensor tables: the probe table's block, whose other versions fail the load as damage.
void WriteTime(CMyBinFile& file, int64_t time);
[[nodiscard]] int64_t ReadTime(CMyBinFile& file);
void WriteInt(CMyBinFile& file, int v);
[[nodiscard]] int ReadInt(CMyBinFile& file);
void WriteFloat(CMyBinFile& file, float v);
[[nodiscard]] float ReadFloat(CMyBinFile& file);
void WriteProbes(CMyBinFile& file, const ProbeValues& table);
void ReadProbes(CMyBinFile& file, ProbeValues& table);
// A count from a file, 0..capacity; any other value comes from a damaged file and throws
// BINFILE_ERR_END_OF_DATA, so the load fails as for a truncated file.
[[nodiscard]] int ReadCount(CMyBinFile& file, int capacity);

// The XML import: the child elements of the store's element below the "Measurement" element
// (created empty when missing), in document order, at most `capacity` of them, each handed to
// `read` with its slot index. Gives the number taken.
int ReadXmlRecords(XmlNode measurement, std::wstring_view element, int capacity,
                   const std::function<void(XmlNode record, int slot)>& read);
// Attribute "A%02d" of field `index`, by the typed readers (missing: time 0, NO_VALUE_INT,
// NO_VALUE_FLOAT, empty text).
[[nodiscard]] int64_t XmlFieldTime(XmlNode record, int index);
[[nodiscard]] int XmlFieldInt(XmlNode record, int index);
// A float that is no number a measurement gives (not a number at all, an infinity, beyond a
// float) reads as NO_VALUE_FLOAT, and an open XmlRejectedValues names it.
[[nodiscard]] float XmlFieldFloat(XmlNode record, int index);
[[nodiscard]] std::wstring XmlFieldText(XmlNode record, int index);

// While it lives, the measurement values of the XML import that were read as no value, each as
// "element field 'text'" in document order (ReadTestXmlFrom opens one for the event log).
// User-interface thread; one at a time.
class XmlRejectedValues {
public:
    XmlRejectedValues();
    ~XmlRejectedValues();
    XmlRejectedValues(const XmlRejectedValues&) = delete;
    XmlRejectedValues& operator=(const XmlRejectedValues&) = delete;

    [[nodiscard]] std::vector<std::wstring> Take() { return std::move(m_values); }

private:
    friend float XmlFieldFloat(XmlNode record, int index);

    std::vector<std::wstring> m_values;
    XmlRejectedValues* m_pPrevious;
};

// The text export. A section: the banner of the heading text, the heading row and the record
// rows only when the store holds records, then an empty line. Column titles by text id come
// from the built-in table whatever language is loaded.
void AddExportHeading(std::vector<std::wstring>& lines, std::initializer_list<unsigned> titleIds);
// A float in raw form: the number without unit, "--.-" for no value; format as for
// ValueUnitFloatText.
[[nodiscard]] std::wstring ExportFloat(float v, uint32_t format);

// The printed report. The section head: the title in capitals, double-struck and underlined,
// 8 dots, then font 2 with the given tab stops.
void PrintStoreTitle(CSerialPrinter& printer, std::wstring_view title,
                     std::initializer_list<uint8_t> tabs);
// " label" TAB value.
void PrintLabelled(CSerialPrinter& printer, std::wstring_view label, std::wstring_view value);
// The 16 dots that end every section.
void PrintStoreEnd(CSerialPrinter& printer);
// The records a report prints without a selection rule of its own: all from the first, or only
// the last; none when the store is empty. Gives the first and one past the last index.
struct PrintRange {
    int first = 0;
    int end = 0;
};
[[nodiscard]] PrintRange SelectPrintRange(int count, bool all);
