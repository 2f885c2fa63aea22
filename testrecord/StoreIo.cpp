/*
 * Moves result records between the stores and their test files, and lays out their text export and
 * printed report. StoreBlock and LoadBlock stop every exception at the edge of a store's body, so
 * the field helpers called inside can report damage simply by throwing. Nothing in the stream
 * marks a field: a body must read its fields in exactly the order and widths it wrote them. The
 * XML import instead fetches fields by index, and float texts it rejects are gathered through one
 * file-wide pointer to the open collector.
 */
#include "testrecord/StoreIo.h"

#include <bit>
#include <cmath>
#include <string>
#include <utility>

#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "platform/base/Numbers.h"

bool RunGuarded(const std::function<void()>& action) noexcept {
    try {
        action();
        return true;
    } catch (...) {
        return false;
    }
}

bool StoreBlock(CMyBinFile& file, const std::function<bool(CMyBinFile&)>& body) {
    bool ok = false;
    // Both results count: RunGuarded only tells that nothing was thrown, while the body can also
    // fail by returning false. Bytes written before a failure stay in the stream.
    return RunGuarded([&] {
               file.WriteWord(STORE_BLOCK_VERSION);
               ok = body(file);
           }) &&
           ok;
}

bool LoadBlock(CMyBinFile& file, const std::function<bool(CMyBinFile&)>& body) {
    bool ok = false;
    // The order of the && matters: with another version the body is never called, so it cannot
    // misread a foreign layout.
    return RunGuarded([&] { ok = file.ReadWord() == STORE_BLOCK_VERSION && body(file); }) && ok;
}

void WriteTime(CMyBinFile& file, int64_t time) {
    // The stream call takes the 64 bits as an unsigned integer, not as a floating value. A time of
    // -1 goes out as 0xFFFFFFFFFFFFFFFF and ReadTime's cast gives -1 again.
    file.WriteDouble(static_cast<uint64_t>(time));
}

int64_t ReadTime(CMyBinFile& file) {
    return static_cast<int64_t>(file.ReadDouble());
}

void WriteInt(CMyBinFile& file, int v) {
    file.WriteDword(static_cast<uint32_t>(v));
}

int ReadInt(CMyBinFile& file) {
    return static_cast<int>(file.ReadDword());
}

void WriteFloat(CMyBinFile& file, float v) {
    // The bits are copied, not the number converted: 1.5 is stored as 0x3FC00000, where a cast
    // would store 1. This also keeps the no-value pattern exact.
    file.WriteDword(std::bit_cast<uint32_t>(v));
}

float ReadFloat(CMyBinFile& file) {
    return std::bit_cast<float>(file.ReadDword());
}

void WriteProbes(CMyBinFile& file, const ProbeValues& table) {
    CProbeTable::Store(file, table);
}

void ReadProbes(CMyBinFile& file, ProbeValues& table) {
    if (CProbeTable::Load(file, table) != PROBE_BLOCK_VERSION) {
        throw BINFILE_ERR_END_OF_DATA;
    }
}

int ReadCount(CMyBinFile& file, int capacity) {
    const uint32_t n = file.ReadDword();
    // The unsigned comparison covers negative counts too: a stored -1 arrives as 4294967295 and
    // fails here. The capacity itself must not be negative, or its cast would let nearly any count
    // through.
    if (n > static_cast<uint32_t>(capacity)) {
        throw BINFILE_ERR_END_OF_DATA;
    }
    return static_cast<int>(n);
}

int ReadXmlRecords(XmlNode measurement, std::wstring_view element, int capacity,
                   const std::function<void(XmlNode record, int slot)>& read) {
    XmlNode store;
    XmlGetOrCreateChild(measurement, element, store);
    int taken = 0;
    for (const XmlNode& child : store.GetChildren()) {
        if (taken >= capacity) {
            break;
        }
        // A nameless child takes no slot, so the slots stay contiguous: a record, a nameless node
        // and a second record fill slots 0 and 1.
        if (child.GetName().empty()) {
            continue;
        }
        read(child, taken);
        ++taken;
    }
    return taken;
}

namespace {

std::wstring FieldName(int index) {
    std::wstring name;
    XmlMakeIndexName(name, index);
    return name;
}

// The open XmlRejectedValues, if any.
XmlRejectedValues* g_pRejectedValues = nullptr;

}  // namespace

int64_t XmlFieldTime(XmlNode record, int index) {
    int64_t v = 0;
    XmlGetAttrDateTime(record, FieldName(index), v, XmlKeep::No);
    return v;
}

int XmlFieldInt(XmlNode record, int index) {
    int v = 0;
    XmlGetAttrInt(record, FieldName(index), v, XmlKeep::No);
    return v;
}

// Collectors chain like a stack: the newest one receives the rejected values, and its destructor
// hands back to the previous one. They must therefore be destroyed in reverse order of creation.
XmlRejectedValues::XmlRejectedValues() : m_pPrevious(std::exchange(g_pRejectedValues, this)) {}

XmlRejectedValues::~XmlRejectedValues() {
    g_pRejectedValues = m_pPrevious;
}

float XmlFieldFloat(XmlNode record, int index) {
    const std::wstring name = FieldName(index);
    std::wstring text;
    XmlGetAttr(record, name, text, XmlKeep::No);
    // A missing or empty attribute is an ordinary absent value and is not reported as rejected.
    if (text.empty()) {
        return NO_VALUE_FLOAT;
    }
    const float v = TextToFloat(text);
    // A number's text that reads as 0 ("nan") or an infinity would enter the results as a
    // plausible reading or one no display or export can show.
    if (std::isfinite(v) && plat::ScanDouble(text)) {
        return v;
    }
    if (g_pRejectedValues != nullptr) {
        g_pRejectedValues->m_values.push_back(record.GetName() + L" " + name + L" '" + text + L"'");
    }
    return NO_VALUE_FLOAT;
}

std::wstring XmlFieldText(XmlNode record, int index) {
    std::wstring v;
    XmlGetAttr(record, FieldName(index), v, XmlKeep::No);
    return v;
}

void AddExportHeading(std::vector<std::wstring>& lines, std::initializer_list<unsigned> titleIds) {
    std::vector<std::wstring> titles;
    titles.reserve(titleIds.size());
    for (const unsigned id : titleIds) {
        titles.push_back(LoadBuiltInString(id));
    }
    AddTabLine(lines, titles);
}

std::wstring ExportFloat(float v, uint32_t format) {
    return FormatSignificant(v, format);
}

void PrintStoreTitle(CSerialPrinter& printer, std::wstring_view title,
                     std::initializer_list<uint8_t> tabs) {
    printer.SetPrintMode(0, 0, PrinterSwitch::Off, PrinterSwitch::Off);
    printer.SetDoubleStrike(PrinterSwitch::On);
    printer.SetUnderline(PrinterSwitch::On);
    printer.PrintLine(title);
    // Both effects go off again before the records print, or the rows below the title would carry
    // them too.
    printer.SetDoubleStrike(PrinterSwitch::Off);
    printer.SetUnderline(PrinterSwitch::Off);
    printer.FeedDots(8);
    printer.SetPrintMode(2, 0, PrinterSwitch::Off, PrinterSwitch::Off);
    for (const uint8_t tab : tabs) {
        printer.SetTab(tab);
    }
}

void PrintLabelled(CSerialPrinter& printer, std::wstring_view label, std::wstring_view value) {
    std::wstring line = L" ";
    line += label;
    // The tab jumps to a stop set by PrintStoreTitle, so the section's title has to be printed
    // first.
    line += L'\t';
    line += value;
    printer.PrintLine(line);
}

void PrintStoreEnd(CSerialPrinter& printer) {
    printer.FeedDots(16);
}

// The end is exclusive. With 5 records, all gives 0 to 5 and the latest gives 4 to 5; without the
// check for an empty store the latest would start at -1.
PrintRange SelectPrintRange(int count, bool all) {
    if (count <= 0) {
        return {};
    }
    return all ? PrintRange{0, count} : PrintRange{count - 1, count};
}
