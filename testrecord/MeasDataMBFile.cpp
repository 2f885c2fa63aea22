/*
 * Moves magnetic-balance records to and from the binary file, reads them from XML, and writes them
 * out as CSV lines and printer text. The binary writer, the binary reader and the XML reader keep
 * one field order, so a change to a record has to be made in all three. Export and print take
 * their cells from the Format methods, which answer with the no-value text where nothing was
 * measured, and both use MbPositionOfColumn to move stored positions into display columns.
 */
#include <cstdio>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "testrecord/DutData.h"
#include "testrecord/FrequencyText.h"
#include "testrecord/MeasDataMB.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/StoreIo.h"

namespace {

// Has to come before At, because the cast there would turn a negative index into a huge one.
bool IsStep(int j, int k) {
    return j >= 0 && j < MB_INJECTIONS && k >= 0 && k < MB_POSITIONS;
}

size_t At(int i) {
    return static_cast<size_t>(i);
}

// The range test stands first, so an index out of range gives false and the array isn't touched.
bool IsMeasured(const CMBRecord& r, int j, int k) {
    return IsStep(j, k) && r.StepTime[At(j)][At(k)] != 0;
}

// A language text with one "%s" (6163 "%s [V]", 6164 "%s [%%]") filled in.
std::wstring FormatWithText(unsigned id, const std::wstring& text) {
    const std::wstring format = LoadLangString(id);
    std::wstring out;
    for (size_t i = 0; i < format.size(); ++i) {
        // Any character after a percent sign other than s is copied as it is, so "%s [%%]" with
        // "A-B" becomes "A-B [%]". A percent sign at the very end has no partner and is kept. The
        // inserted text isn't scanned again, so percent signs in a terminal label do no harm.
        if (format[i] == L'%' && i + 1 < format.size()) {
            const wchar_t c = format[++i];
            out += c == L's' ? text : std::wstring(1, c);
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace

bool CMeasDataMB::Store(CMyBinFile& file) const {
    return StoreBlock(file, [this](CMyBinFile& f) { return StoreBody(f); });
}

bool CMeasDataMB::StoreBody(CMyBinFile& file) const {
    return RunGuarded([&] { m_frame.WriteRecords(file, WriteRecord); });
}

// The file holds the values one after another without names, so the order and type of these calls
// are the format. ReadRecord must match them call for call.
void CMeasDataMB::WriteRecord(CMyBinFile& file, const CMBRecord& r) {
    WriteTime(file, r.Time);
    file.WriteString(r.TapText);
    file.WriteString(r.WindingName);
    file.WriteString(r.TapName);
    WriteInt(file, r.TapIndex);
    WriteInt(file, r.MiddlePhase);
    WriteFloat(file, r.Frequency);
    WriteFloat(file, r.AppliedVoltage);
    // The loop index serves as the column of the text and as the injection of the values.
    for (size_t c = 0; c < 3; ++c) {
        file.WriteString(r.ColumnText[c]);
        for (size_t k = 0; k < MB_POSITIONS; ++k) {
            WriteTime(file, r.StepTime[c][k]);
            WriteFloat(file, r.Ratio[c][k]);
            WriteFloat(file, r.Reading[c][k][0]);
            WriteFloat(file, r.Reading[c][k][1]);
            WriteFloat(file, r.Current[c][k]);
        }
    }
}

// A value left out or added here would shift all values behind it, including those of the
// following records.
void CMeasDataMB::ReadRecord(CMyBinFile& file, CMBRecord& r) {
    r.Time = ReadTime(file);
    file.ReadString(r.TapText);
    file.ReadString(r.WindingName);
    file.ReadString(r.TapName);
    r.TapIndex = ReadInt(file);
    r.MiddlePhase = ReadInt(file);
    r.Frequency = ReadFloat(file);
    r.AppliedVoltage = ReadFloat(file);
    // Each pass takes one text and then three groups of five values, as WriteRecord put them
    // there.
    for (size_t c = 0; c < 3; ++c) {
        file.ReadString(r.ColumnText[c]);
        for (size_t k = 0; k < MB_POSITIONS; ++k) {
            r.StepTime[c][k] = ReadTime(file);
            r.Ratio[c][k] = ReadFloat(file);
            r.Reading[c][k][0] = ReadFloat(file);
            r.Reading[c][k][1] = ReadFloat(file);
            r.Current[c][k] = ReadFloat(file);
        }
    }
}

bool CMeasDataMB::Load(CMyBinFile& file) {
    return LoadBlock(file, [this](CMyBinFile& f) { return LoadBody(f); });
}

bool CMeasDataMB::LoadBody(CMyBinFile& file) {
    // ReadRecords is the argument, so it has to finish before TakeRecords is called. An exception
    // during reading leaves the current records in place.
    return RunGuarded([&] { m_frame.TakeRecords(m_frame.ReadRecords(file, ReadRecord)); });
}

// The old records go first, so an import without matching nodes leaves the store empty.
void CMeasDataMB::ReadXml(XmlNode measurement) {
    Reset();
    bool present = false;
    ReadXmlRecords(measurement, L"MagneticBalance", MB_RECORD_COUNT, [&](XmlNode x, int slot) {
        CMBRecord& r = GetRecord(slot);
        r.Time = XmlFieldTime(x, 0);
        r.TapText = XmlFieldText(x, 1);
        r.WindingName = XmlFieldText(x, 2);
        r.TapName = XmlFieldText(x, 3);
        r.TapIndex = XmlFieldInt(x, 4);
        r.MiddlePhase = XmlFieldInt(x, 5);
        r.Frequency = XmlFieldFloat(x, 6);
        r.AppliedVoltage = XmlFieldFloat(x, 7);
        for (int j = 0; j < MB_INJECTIONS; ++j) {
            r.ColumnText[At(j)] = XmlFieldText(x, 8 + 16 * j);
            for (int k = 0; k < MB_POSITIONS; ++k) {
                // An injection takes 16 fields: one column text and 3 x 5 values. For injection 1
                // the text is field 24, position 0 starts at 25 and position 2 at 35, so its last
                // value is 39 and the next text is 40.
                const int base = 9 + 16 * j + 5 * k;
                r.StepTime[At(j)][At(k)] = XmlFieldTime(x, base);
                r.Ratio[At(j)][At(k)] = XmlFieldFloat(x, base + 1);
                r.Reading[At(j)][At(k)][0] = XmlFieldFloat(x, base + 2);
                r.Reading[At(j)][At(k)][1] = XmlFieldFloat(x, base + 3);
                r.Current[At(j)][At(k)] = XmlFieldFloat(x, base + 4);
            }
        }
        // One record with a tap text is enough to count as data; an import of records without such
        // a text doesn't raise the flag.
        present = present || !r.TapText.empty();
    });
    if (present) {
        m_frame.SetDataPresent(true);
    }
}

// Raw gives the number alone, for tables whose heading already carries the unit. The index reading
// picks one of the two stored values of the step.
std::wstring CMeasDataMB::FormatVoltage(const CMBRecord& r, bool raw, int j, int k,
                                        int reading) const {
    if (!IsMeasured(r, j, k) || reading < 0 || reading > 1) {
        return NO_VALUE_TEXT;
    }
    const float v = r.Reading[At(j)][At(k)][At(reading)];
    return raw ? FormatSignificant(v, StrippedDigits(3))
               : ValueUnitFloatText(v, StrippedDigits(3), 4, 3109);
}

std::wstring CMeasDataMB::FormatCurrent(const CMBRecord& r, bool raw, int j, int k) const {
    if (!IsMeasured(r, j, k)) {
        return NO_VALUE_TEXT;
    }
    float v = r.Current[At(j)][At(k)];
    if (!IsDefinedFloat(v)) {
        return NO_VALUE_TEXT;
    }
    const std::wstring prefix = ScalePrefixFloat(v, 5);
    // The widest float has 39 digits before the point, so with sign, one decimal and the
    // terminator it needs 43 characters and fits the buffer.
    wchar_t text[64];
    std::swprintf(text, std::size(text), L"%3.1f", static_cast<double>(v));
    return raw ? std::wstring(text) : text + prefix + LoadLangString(3108);
}

// Goes by the used record and a defined ratio, not by the step time. A ratio of 0.482 is shown as
// 48.2 percent.
std::wstring CMeasDataMB::FormatPercent(const CMBRecord& r, bool raw, int j, int k) const {
    if (!r.IsUsed() || !IsStep(j, k) || !IsDefinedFloat(r.Ratio[At(j)][At(k)])) {
        return NO_VALUE_TEXT;
    }
    std::wstring text = FormatDeviation(r.Ratio[At(j)][At(k)] * 100.0f, 1, 2);
    if (!raw) {
        text += LoadLangString(3115);
    }
    return text;
}

// The applied voltage belongs to the record as a whole, so no step has to be measured for it.
std::wstring CMeasDataMB::FormatAppliedVoltage(const CMBRecord& r, bool raw) const {
    if (!r.IsUsed()) {
        return NO_VALUE_TEXT;
    }
    return raw ? FormatSignificant(r.AppliedVoltage, StrippedDigits(3))
               : ValueUnitFloatText(r.AppliedVoltage, StrippedDigits(3), 4, 3109);
}

std::wstring CMeasDataMB::FormatFrequency(const CMBRecord& r) const {
    if (!r.IsUsed()) {
        return NO_VALUE_TEXT;
    }
    return FrequencyText(r.Frequency, FrequencyForm::Bare);
}

// Without a tap changer this is the nominal voltage of winding 0, with one it is the voltage of
// the record's tap. The range test catches tap -1, stored when there was no live status. If the
// definition has no voltages, the text is empty, not the no-value text.
std::wstring CMeasDataMB::FormatTapVoltage(const CMBRecord& r) const {
    const CDutData& dut = m_context.dut;
    if (!dut.GetVoltagesAvailable()) {
        return {};
    }
    float v = dut.GetNominalVoltage(0);
    if (dut.HasTapChanger(0)) {
        v = r.TapIndex >= 0 && r.TapIndex < dut.GetTapCount(0)
                ? dut.GetTap(0, r.TapIndex).m_fVoltage
                : NO_VALUE_FLOAT;
    }
    return ValueUnitFloatText(v, StrippedDigits(4), 0, 3109);
}

// An empty store still gives the banner and the closing empty line, but no heading.
void CMeasDataMB::ExportCsv(std::vector<std::wstring>& lines) const {
    AddBannerLine(lines, 6150, 0);
    const int n = GetCount();
    if (n > 0) {
        // The column texts of this store's own records name the columns.
        const CMBRecord& first = GetRecord(0);
        // The heading has 5 + 2 x 3 + 1 = 12 cells, and the rows below must be built in the same
        // order and number.
        std::vector<std::wstring> heading{LoadBuiltInString(6036), LoadBuiltInString(6021),
                                          LoadBuiltInString(6061), LoadBuiltInString(6161),
                                          LoadBuiltInString(6162)};
        for (const unsigned id : {6163u, 6164u}) {
            for (size_t c = 0; c < 3; ++c) {
                heading.push_back(FormatWithText(id, first.ColumnText[c]));
            }
        }
        heading.push_back(LoadBuiltInString(6059));
        AddTabLine(lines, heading);
        for (int i = 0; i < n; ++i) {
            const CMBRecord& r = GetRecord(i);
            for (int j = 0; j < MB_INJECTIONS; ++j) {
                std::vector<std::wstring> row;
                if (j == 0) {
                    row = {FormatDateTime(r.Time), FormatAppliedVoltage(r, true),
                           FormatFrequency(r), r.TapText};
                } else {
                    // Time, voltage, frequency and tap stand in the first of a record's three
                    // rows; four empty cells keep the other two aligned.
                    row.assign(4, std::wstring());
                }
                row.push_back(r.ColumnText[At(MbAppliedColumn(j))]);
                for (int c = 0; c < 3; ++c) {
                    // Column c has to be translated into a position first. For injection 0 the
                    // columns show positions 1, 0 and 2, so the applied voltage lands under the
                    // pair it was applied to.
                    row.push_back(FormatVoltage(r, true, j, MbPositionOfColumn(j, c), 0));
                }
                for (int c = 0; c < 3; ++c) {
                    row.push_back(FormatPercent(r, true, j, MbPositionOfColumn(j, c)));
                }
                // BuildNames gives all positions of an injection the same current, so position 0
                // stands for the row.
                row.push_back(FormatCurrent(r, true, j, 0));
                AddTabLine(lines, row);
            }
        }
    }
    AddEmptyLine(lines);
}

void CMeasDataMB::Print(CSerialPrinter& printer, bool all) const {
    PrintStoreTitle(printer, L"MAGNETIC BALANCE", {24});
    int first = 0;
    int end = GetCount();
    if (!all) {
        // If the current tap has no record, first is -1 and end is 0. The test for i >= 0 in the
        // loop then prints nothing between title and end.
        first = FindRecord(GetCurrentTap());
        end = first + 1;
    }
    for (int i = first; i >= 0 && i < end; ++i) {
        const CMBRecord& r = GetRecord(i);
        if (!r.IsUsed()) {
            continue;
        }
        printer.FeedDots(16);
        // A record without a tap has no tap line.
        if (r.TapIndex >= 0) {
            printer.PrintLine(L"Tap: " + PrinterLineText(r.WindingName + L":" + r.TapName) + L"  " +
                              FormatTapVoltage(r));
        }
        printer.PrintLine(L"Voltage: " + PadRight(FormatAppliedVoltage(r, false), 6) + L" Freq: " +
                          FrequencyText(r.Frequency, FrequencyForm::Printed));
        const std::wstring columns = L"Voltage   " + PadRight(r.ColumnText[0], 5) + L"   " +
                                     PadRight(r.ColumnText[1], 5) + L"   " +
                                     PadRight(r.ColumnText[2], 5);
        // Prints one row per injection and asks value for each cell by injection and position. The
        // label takes 7 characters and each gap 3, so the first value starts at 10, just where the
        // 10 characters of "Voltage   " put the first column text.
        auto table = [&](const wchar_t* title, auto value) {
            printer.FeedDots(16);
            printer.PrintLine(title);
            printer.PrintLine(columns);
            for (int j = 0; j < MB_INJECTIONS; ++j) {
                std::wstring line = PadRight(r.ColumnText[At(MbAppliedColumn(j))], 7);
                for (int c = 0; c < 3; ++c) {
                    line += L"   " + PadRight(value(j, MbPositionOfColumn(j, c)), 5);
                }
                printer.PrintLine(line);
            }
        };
        table(L"Applied   Measured Voltage [V]",
              [&](int j, int k) { return FormatVoltage(r, true, j, k, 0); });
        table(L"Applied   Measured Voltage [%]",
              [&](int j, int k) { return FormatPercent(r, true, j, k); });
        printer.FeedDots(16);
        printer.PrintLine(L"Applied   Measured Current [mA]");
        printer.PrintLine(L"Voltage");
        for (int j = 0; j < MB_INJECTIONS; ++j) {
            // One current per injection makes a list instead of a table, labelled by the applied
            // pair.
            printer.PrintLine(PadRight(r.ColumnText[At(MbAppliedColumn(j))], 7) + L"   " +
                              PadRight(FormatCurrent(r, true, j, 0), 5));
        }
    }
    PrintStoreEnd(printer);
}
