// The external forms of the vector-group store: its block in a test file, the import of older
// XML tests, its section of the text export and of the printed report.
#include <bit>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "testrecord/DutData.h"
#include "testrecord/FrequencyText.h"
#include "testrecord/MeasDataVGD.h"

namespace {

// The step times in the file's order: primary neutral (4), secondary neutral (5), then 1..3.
constexpr std::array<int, VGD_STEPS> kFileStepOrder = {3, 4, 0, 1, 2};

// The order of these calls is the record's layout. MeasDataVGDFileReadRecord takes the fields back
// in the same order, so a field added, dropped or moved here has to change there too, or what
// follows is read from the wrong place.
void MeasDataVGDFileWriteRecord(CMyBinFile& file, const CVGDRecord& r) {
    WriteTime(file, r.time);
    file.WriteString(r.text);
    WriteInt(file, r.primaryNeutral);
    WriteInt(file, r.secondaryNeutral);
    for (const float s : r.shift) {
        WriteFloat(file, s);
    }
    WriteFloat(file, r.frequency);
    WriteFloat(file, r.voltage);
    // kFileStepOrder holds indexes into stepTime, so stepTime[3] and stepTime[4] go out first,
    // then 0, 1 and 2.
    for (const int step : kFileStepOrder) {
        WriteTime(file, r.stepTime[step]);
    }
    WriteInt(file, r.clock);
    for (int column = 0; column < VGD_CONNECTIONS; ++column) {
        for (int row = 0; row < VGD_CONNECTIONS; ++row) {
            // The matrix goes out column by column and the cast keeps the low 16 bits of a cell.
            file.WriteWord(static_cast<uint16_t>(r.cells[row][column]));
        }
    }
    file.WriteWord(static_cast<uint16_t>(r.id));
}

void MeasDataVGDFileReadRecord(CMyBinFile& file, CVGDRecord& r) {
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
    // An out-of-range cell reads as an excluded group, so a bad value can't make a group possible.
    return (value >= VGD_EXCLUDED && value <= VGD_COMMON) ? value : VGD_EXCLUDED;
}

}  // namespace

bool CMeasDataVGD::Store(CMyBinFile& file) const {
    return StoreBlock(file, [this](CMyBinFile& f) { return StoreBody(f); });
}

bool CMeasDataVGD::StoreBody(CMyBinFile& file) const {
    return RunGuarded([&] { m_frame.WriteRecords(file, MeasDataVGDFileWriteRecord); });
}

bool CMeasDataVGD::Load(CMyBinFile& file) {
    return LoadBlock(file, [this](CMyBinFile& f) { return LoadBody(f); });
}

// TakeRecords runs after ReadRecords has returned the records, so an exception during reading
// leaves the frame's records as they were.
bool CMeasDataVGD::LoadBody(CMyBinFile& file) {
    return RunGuarded(
        [&] { m_frame.TakeRecords(m_frame.ReadRecords(file, MeasDataVGDFileReadRecord)); });
}

// Replaces the store: Reset comes first, then the callback fills the records in place through a
// reference into the frame.
void CMeasDataVGD::ReadXml(XmlNode node) {
    Reset();
    bool anyText = false;
    ReadXmlRecords(node, L"VectorGroupDetection", VGD_RECORDS, [&](XmlNode item, int slot) {
        CVGDRecord& r = m_frame.GetRecord(slot);
        r.time = XmlFieldTime(item, 0);
        r.text = XmlFieldText(item, 1);
        r.primaryNeutral = XmlFieldInt(item, 2);
        r.secondaryNeutral = XmlFieldInt(item, 3);
        for (int s = 0; s < 3; ++s) {
            // The shifts take fields 4 to 6, which is why the frequency follows at 7.
            r.shift[s] = XmlFieldFloat(item, 4 + s);
        }
        r.frequency = XmlFieldFloat(item, 7);
        r.voltage = XmlFieldFloat(item, 8);
        for (int k = 0; k < VGD_STEPS; ++k) {
            // The XML fields use the file's step order as well: field 9 lands in stepTime[3] and
            // field 11 in stepTime[0].
            r.stepTime[kFileStepOrder[k]] = XmlFieldTime(item, 9 + k);
        }
        r.clock = XmlFieldInt(item, 14);
        for (int column = 0; column < VGD_CONNECTIONS; ++column) {
            for (int row = 0; row < VGD_CONNECTIONS; ++row) {
                // Cells are stored column by column from field 15: column 2, row 3 is 15 + 10 + 3
                // = 28. The last cell is 15 + 20 + 4 = 39, so the id follows at 40.
                r.cells[row][column] = CellOf(XmlFieldInt(item, 15 + 5 * column + row));
            }
        }
        r.id = CellOf(XmlFieldInt(item, 40));
        anyText = anyText || !r.text.empty();
    });
    // One record with a text is enough to set the flag. If no record has one, the flag stays as
    // Reset left it.
    if (anyText) {
        m_frame.SetDataPresent(true);
    }
}

// The banner and the closing empty line are written for an empty store too; the headings need at
// least one record.
void CMeasDataVGD::ExportCsv(std::vector<std::wstring>& lines) const {
    AddBannerLine(lines, 6066, 0);
    const int n = GetCount();
    if (n > 0) {
        AddExportHeading(lines,
                         {6036, 6037, 6021, 6061, 6069, 6070, 6071, 6067, 6068, 6075, 6076, 6072});
    }
    for (int i = 0; i < n; ++i) {
        const CVGDRecord& r = m_frame.GetRecord(i);
        // The twelve cells stand in the order of the twelve heading ids above, so a new column
        // needs an entry in both lists.
        const std::vector<std::wstring> row = {
            FormatDateTime(r.time),       r.text,
            FormatVoltage(r, true),       FormatFrequency(r),
            FormatPhaseShift(r, true, 0), FormatPhaseShift(r, true, 1),
            FormatPhaseShift(r, true, 2), FormatPrimaryNeutral(r),
            FormatSecondaryNeutral(r),    FormatVectorGroups(r, true),
            FormatVectorGroups(r, false), FormatClockNumber(r)};
        AddTabLine(lines, row);
    }
    AddEmptyLine(lines);
}

void CMeasDataVGD::Print(CSerialPrinter& printer, bool all) const {
    PrintStoreTitle(printer, L"DETECTION", {});
    int last = GetCount() - 1;
    int first = 0;
    if (!all) {
        // Without `all`, the one record printed is that of the pending slot's winding pair.
        // FindRecord gives -1 if the pair has none.
        first = last = FindRecord(m_nId);
    }
    printer.SetTab(24);
    // Covers both empty cases: a pair without a record makes first and last -1, and an empty store
    // makes last -1. The title and the end of the section are printed regardless.
    if (first >= 0 && last >= 0) {
        for (int i = first; i <= last; ++i) {
            const CVGDRecord& r = m_frame.GetRecord(i);
            if (!IsTimeSet(r.time)) {
                continue;
            }
            printer.FeedDots(16);
            printer.PrintLine(L"Voltage: " + PadRight(FormatVoltage(r, false), 8));
            printer.PrintLine(std::wstring(L"Freq: ") +
                              FrequencyText(r.frequency, FrequencyForm::Printed));
            printer.PrintLine(L"Desc: " + PrinterLineText(r.text));
            for (int s = 0; s < 3; ++s) {
                printer.PrintLine(L"Phase Shift " + std::to_wstring(s + 1) + L": " +
                                  PadRight(FormatPhaseShift(r, false, s), 8));
            }
            printer.PrintLine(PrinterLineText(m_ctx.dut.GetWindingName(0)) + L" Neutral: " +
                              PadRight(FormatPrimaryNeutral(r), 4));
            // Id 0 names winding 1 and id 1 names winding 2 as the secondary side. Another id gets
            // no line, since no winding name is chosen for it.
            if (r.id == 0 || r.id == 1) {
                printer.PrintLine(PrinterLineText(m_ctx.dut.GetWindingName(r.id + 1)) +
                                  L" Neutral: " + PadRight(FormatSecondaryNeutral(r), 4));
            }
            printer.PrintLine(L"Common Config: " + PadRight(FormatVectorGroups(r, true), 15));
            printer.PrintLine(L"Uncommon Config: " + PadRight(FormatVectorGroups(r, false), 13));
            printer.PrintLine(L"Clock No: " + PadRight(FormatClockNumber(r), 10));
        }
    }
    PrintStoreEnd(printer);
}
