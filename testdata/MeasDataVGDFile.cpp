// The external forms of the vector-group store: its block in a test file, the import of older
// XML tests, its section of the text export and of the printed report.
#include <bit>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "testdata/DutData.h"
#include "testdata/MeasDataVGD.h"

namespace {

// Load accepts this number alone, so a change to the layout that WriteRecord and ReadRecord share
// needs a new number here and a way for Load to handle the old one.
constexpr uint16_t kBlockVersion = 1;

// The cast keeps all 32 bits, so a negative value survives: -1 goes out as 0xFFFFFFFF and ReadInt
// turns it back into -1.
void WriteInt(CMyBinFile& file, int32_t v) {
    file.WriteDword(static_cast<uint32_t>(v));
}

// The bit pattern is stored instead of a converted number: 1.0f goes out as 0x3F800000. ReadFloat
// thus gets back exactly the value that was measured, without rounding.
void WriteFloat(CMyBinFile& file, float v) {
    file.WriteDword(std::bit_cast<uint32_t>(v));
}

void WriteTime(CMyBinFile& file, int64_t t) {
    file.WriteDouble(static_cast<uint64_t>(t));
}

int32_t ReadInt(CMyBinFile& file) {
    return static_cast<int32_t>(file.ReadDword());
}

float ReadFloat(CMyBinFile& file) {
    return std::bit_cast<float>(file.ReadDword());
}

int64_t ReadTime(CMyBinFile& file) {
    return static_cast<int64_t>(file.ReadDouble());
}

// The step times in the file's order: primary neutral (4), secondary neutral (5), then 1..3.
constexpr std::array<int, VGD_STEPS> kFileStepOrder = {3, 4, 0, 1, 2};

// The fields carry no tags, so their order and widths are the format. ReadRecord must mirror each
// step; a field added to one side alone would shift everything read after it, in this record and
// in the ones that follow.
void WriteRecord(CMyBinFile& file, const CVGDRecord& r) {
    WriteTime(file, r.time);
    file.WriteString(r.text);
    WriteInt(file, r.primaryNeutral);
    WriteInt(file, r.secondaryNeutral);
    for (const float s : r.shift) {
        WriteFloat(file, s);
    }
    WriteFloat(file, r.frequency);
    WriteFloat(file, r.voltage);
    for (const int step : kFileStepOrder) {
        WriteTime(file, r.stepTime[step]);
    }
    WriteInt(file, r.clock);
    // The cells go out column by column, cells[0][0], cells[1][0] and so on, although the array is
    // indexed by row first. ReadRecord and the attribute numbers in ReadXml follow the same order.
    for (int column = 0; column < VGD_CONNECTIONS; ++column) {
        for (int row = 0; row < VGD_CONNECTIONS; ++row) {
            file.WriteWord(static_cast<uint16_t>(r.cells[row][column]));
        }
    }
    file.WriteWord(static_cast<uint16_t>(r.id));
}

// Fills the record in place, so an exception halfway leaves it partly read. LoadBody therefore
// passes only records of its own temporary vector.
void ReadRecord(CMyBinFile& file, CVGDRecord& r) {
    r.time = ReadTime(file);
    file.ReadString(r.text);
    r.primaryNeutral = ReadInt(file);
    r.secondaryNeutral = ReadInt(file);
    for (float& s : r.shift) {
        s = ReadFloat(file);
    }
    r.frequency = ReadFloat(file);
    r.voltage = ReadFloat(file);
    for (const int step : kFileStepOrder) {
        r.stepTime[step] = ReadTime(file);
    }
    r.clock = ReadInt(file);
    for (int column = 0; column < VGD_CONNECTIONS; ++column) {
        for (int row = 0; row < VGD_CONNECTIONS; ++row) {
            r.cells[row][column] = file.ReadWord();
        }
    }
    r.id = file.ReadWord();
}

// A cell or pair id from XML: only the values a cell can hold are taken.
int32_t CellOf(int value) {
    // Both ends of the range are valid; a number below or above it becomes VGD_EXCLUDED, so one
    // bad attribute does not cost the rest of the record.
    return (value >= VGD_EXCLUDED && value <= VGD_COMMON) ? value : VGD_EXCLUDED;
}

}  // namespace

// Puts the version word in front of the body. A body written by StoreBody alone has no such word
// and must be read with LoadBody, not Load. On false, whatever was written before the failure is
// still in the file.
bool CMeasDataVGD::Store(CMyBinFile& file) const {
    try {
        file.WriteWord(kBlockVersion);
    } catch (...) {
        return false;
    }
    return StoreBody(file);
}

// Writes the count and then just the records in use, so the block grows with the content and not
// with VGD_RECORDS. Exceptions from the file end here and become false.
bool CMeasDataVGD::StoreBody(CMyBinFile& file) const {
    try {
        const int n = GetCount();
        file.WriteDword(static_cast<uint32_t>(n));
        for (int i = 0; i < n; ++i) {
            WriteRecord(file, m_aRecord[i]);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// A foreign version is refused before the store is touched, but the version word has been consumed
// by then, so the file's position has moved.
bool CMeasDataVGD::Load(CMyBinFile& file) {
    try {
        if (file.ReadWord() != kBlockVersion) {
            return false;
        }
    } catch (...) {
        return false;
    }
    return LoadBody(file);
}

bool CMeasDataVGD::LoadBody(CMyBinFile& file) {
    // Read beside the store, so that a damaged block leaves the store as it was.
    std::vector<CVGDRecord> records(VGD_RECORDS);
    try {
        const uint32_t n = file.ReadDword();
        // The loop below indexes the vector without a check, so the count from the file has to be
        // bounded first. A full store, with n equal to VGD_RECORDS, is still accepted.
        if (n > VGD_RECORDS) {
            return false;
        }
        for (uint32_t i = 0; i < n; ++i) {
            ReadRecord(file, records[i]);
        }
    } catch (...) {
        return false;
    }
    Reset();
    // The vector was created with VGD_RECORDS entries and the loop filled the first n, so the
    // store keeps its full length with default records at the end. ReadXml relies on that length
    // when it indexes up to VGD_RECORDS.
    m_aRecord = std::move(records);
    return true;
}

// Resets the store before anything is read, so unlike LoadBody a failure here does not keep the
// former records. Attributes are named by a running index: 0 to 14 for the single fields, the
// shifts and the step times, 15 to 39 for the cells and 40 for the id.
void CMeasDataVGD::ReadXml(XmlNode node) {
    Reset();
    XmlNode element;
    XmlGetOrCreateChild(node, L"VectorGroupDetection", element);
    XmlNodeList list;
    int count = 0;
    if (!XmlGetChildNodes(element, list, count).ok()) {
        return;
    }
    bool anyText = false;
    std::wstring name;
    for (int i = 0; i < count && i < VGD_RECORDS; ++i) {
        XmlNode item;
        if (!XmlGetListItem(list, item, i).ok()) {
            // The records read so far stay, and the data-present decision below still counts them.
            break;
        }
        CVGDRecord& r = m_aRecord[i];
        // Every call rewrites the one shared name, so a returned reference holds only until the
        // next call. Each read below uses a single attr call for that reason.
        auto attr = [&name](int index) -> const std::wstring& {
            XmlMakeIndexName(name, index);
            return name;
        };
        XmlGetAttrDateTime(item, attr(0), r.time, XmlKeep::No);
        XmlGetAttr(item, attr(1), r.text, XmlKeep::No);
        XmlGetAttrInt(item, attr(2), r.primaryNeutral, XmlKeep::No);
        XmlGetAttrInt(item, attr(3), r.secondaryNeutral, XmlKeep::No);
        for (int s = 0; s < 3; ++s) {
            XmlGetAttrFloat(item, attr(4 + s), r.shift[s], XmlKeep::No);
        }
        XmlGetAttrFloat(item, attr(7), r.frequency, XmlKeep::No);
        XmlGetAttrFloat(item, attr(8), r.voltage, XmlKeep::No);
        for (int k = 0; k < VGD_STEPS; ++k) {
            // The attributes follow the file's step order: attribute 9 goes to stepTime[3], 10 to
            // stepTime[4] and 11 to stepTime[0].
            XmlGetAttrDateTime(item, attr(9 + k), r.stepTime[kFileStepOrder[k]], XmlKeep::No);
        }
        XmlGetAttrInt(item, attr(14), r.clock, XmlKeep::No);
        int value = 0;
        for (int column = 0; column < VGD_CONNECTIONS; ++column) {
            for (int row = 0; row < VGD_CONNECTIONS; ++row) {
                // The cell in column 2 and row 3 has the number 15 + 10 + 3 = 28. The literal 5
                // must match VGD_CONNECTIONS, or columns would overlap or run into the id at 40.
                XmlGetAttrInt(item, attr(15 + 5 * column + row), value, XmlKeep::No);
                r.cells[row][column] = CellOf(value);
            }
        }
        XmlGetAttrInt(item, attr(40), value, XmlKeep::No);
        r.id = CellOf(value);
        anyText = anyText || !r.text.empty();
    }
    // Data counts as present once one record has a description; records without any are filled in
    // all the same but do not set the flag.
    if (anyText) {
        SetDataPresent(true);
    }
}

// The banner and the closing empty line appear even for an empty store; just the heading depends
// on there being records.
void CMeasDataVGD::ExportCsv(std::vector<std::wstring>& lines) const {
    AddTabLine(lines, {MakeBannerFromId(6066, 0)});
    const int n = GetCount();
    if (n > 0) {
        // These twelve titles stand in the order of the cells in each row below, so a column must
        // be added or moved in both lists.
        const std::vector<std::wstring> heading = {
            LoadBuiltInString(6036), LoadBuiltInString(6037), LoadBuiltInString(6021), LoadBuiltInString(6061),
            LoadBuiltInString(6069), LoadBuiltInString(6070), LoadBuiltInString(6071), LoadBuiltInString(6067),
            LoadBuiltInString(6068), LoadBuiltInString(6075), LoadBuiltInString(6076), LoadBuiltInString(6072)};
        AddTabLine(lines, heading);
    }
    for (int i = 0; i < n; ++i) {
        const CVGDRecord& r = m_aRecord[i];
        const std::vector<std::wstring> row = {FormatDateTime(r.time),
                                               r.text,
                                               FormatVoltage(r, true),
                                               FormatFrequency(r),
                                               FormatPhaseShift(r, true, 0),
                                               FormatPhaseShift(r, true, 1),
                                               FormatPhaseShift(r, true, 2),
                                               FormatPrimaryNeutral(r),
                                               FormatSecondaryNeutral(r),
                                               FormatVectorGroups(r, true),
                                               FormatVectorGroups(r, false),
                                               FormatClockNumber(r)};
        AddTabLine(lines, row);
    }
    AddEmptyLine(lines);
}

void CMeasDataVGD::Print(CSerialPrinter& printer, bool all) const {
    printer.SetPrintMode(0, 0, PrinterSwitch::Off, PrinterSwitch::Off);
    printer.SetDoubleStrike(PrinterSwitch::On);
    printer.SetUnderline(PrinterSwitch::On);
    printer.PrintLine(L"DETECTION");
    printer.SetDoubleStrike(PrinterSwitch::Off);
    printer.SetUnderline(PrinterSwitch::Off);
    printer.FeedDots(8);
    printer.SetPrintMode(2, 0, PrinterSwitch::Off, PrinterSwitch::Off);
    int last = GetCount() - 1;
    int first = 0;
    if (!all) {
        // Without `all` the range shrinks to the one record found for the current id. A negative
        // index, like the last index of -1 of an empty store, fails the test below, and the report
        // holds the title alone.
        first = last = FindRecord(m_nId);
    }
    printer.SetTab(24);
    if (first >= 0 && last >= 0) {
        for (int i = first; i <= last; ++i) {
            const CVGDRecord& r = m_aRecord[i];
            if (!IsTimeSet(r.time)) {
                continue;
            }
            printer.FeedDots(16);
            printer.PrintLine(L"Voltage: " + PadRight(FormatVoltage(r, false), 8));
            // The value 55 stands for the combined 50/60 Hz setting, and any other value prints as
            // 16.7 Hz. The exact comparison works because 55 has an exact float representation.
            printer.PrintLine(std::wstring(L"Freq: ") +
                              (r.frequency == 55.0f ? L"50/60 Hz" : L"16.7 Hz"));
            printer.PrintLine(L"Desc: " + r.text);
            for (int s = 0; s < 3; ++s) {
                printer.PrintLine(L"Phase Shift " + std::to_wstring(s + 1) + L": " +
                                  PadRight(FormatPhaseShift(r, false, s), 8));
            }
            printer.PrintLine(m_dut.GetWindingName(0) + L" Neutral: " +
                              PadRight(FormatPrimaryNeutral(r), 4));
            // Winding 0 is the primary, so id 0 names winding 1 and id 1 names winding 2. For
            // other ids the secondary neutral line is left out.
            if (r.id == 0 || r.id == 1) {
                printer.PrintLine(m_dut.GetWindingName(r.id + 1) + L" Neutral: " +
                                  PadRight(FormatSecondaryNeutral(r), 4));
            }
            printer.PrintLine(L"Common Config: " + PadRight(FormatVectorGroups(r, true), 15));
            printer.PrintLine(L"Uncommon Config: " + PadRight(FormatVectorGroups(r, false), 13));
            printer.PrintLine(L"Clock No: " + PadRight(FormatClockNumber(r), 10));
        }
    }
    printer.FeedDots(16);
}
