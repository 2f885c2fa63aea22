/*
 * Saves and loads the short-circuit impedance records, turns their values into text, and writes
 * them to a text export and a printer. Store and Load pass their bodies to block helpers, and the
 * bodies run WriteRecord or ReadRecord on the records in m_frame. Those two mirror each other
 * field by field, so a change to one needs the same change to the other. ExportCsv and Print take
 * their values from the Format methods, which give NO_VALUE_TEXT for an unused record or an
 * unmeasured phase.
 */
#include <cstdio>

#include "foundation/DateTimeText.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "instrument/meas/MeasStatus.h"
#include "testrecord/MeasDataSCI.h"
#include "testrecord/StoreIo.h"
#include "testrecord/WindingPair.h"

namespace {

// Turns a signed phase number into an array index. A negative i would wrap to a huge index, so the
// phase has to be checked before the element is read.
size_t MeasDataSCIFileAt(int i) {
    return static_cast<size_t>(i);
}

// The value raw or with its unit and no prefix scaling.
std::wstring Value(float v, bool raw, uint32_t format, int prefixMode, uint16_t unitId) {
    // Raw text ignores prefixMode and unitId altogether; it serves the export and the printer's
    // phase table.
    return raw ? FormatSignificant(v, format) : ValueUnitFloatText(v, format, prefixMode, unitId);
}

// The order voltage, power, current is part of the stored layout, and ReadRating takes the three
// floats back in that order.
void WriteRating(CMyBinFile& file, const SciRating& r) {
    WriteFloat(file, r.Voltage);
    WriteFloat(file, r.Power);
    WriteFloat(file, r.Current);
}

void ReadRating(CMyBinFile& file, SciRating& r) {
    r.Voltage = ReadFloat(file);
    r.Power = ReadFloat(file);
    r.Current = ReadFloat(file);
}

}  // namespace

bool CMeasDataSCI::Store(CMyBinFile& file) const {
    return StoreBlock(file, [this](CMyBinFile& f) { return StoreBody(f); });
}

bool CMeasDataSCI::StoreBody(CMyBinFile& file) const {
    return RunGuarded([&] { m_frame.WriteRecords(file, WriteRecord); });
}

// The fields follow one another without tags, so a reader finds them by position alone. Adding,
// dropping or moving one shifts all that come after it and misreads records already stored.
void CMeasDataSCI::WriteRecord(CMyBinFile& file, const CSCIRecord& r) {
    WriteTime(file, r.Time);
    file.WriteByte(r.SinglePhase);
    file.WriteString(r.WindingName1);
    file.WriteString(r.TapName1);
    file.WriteString(r.WindingName2);
    file.WriteString(r.TapName2);
    file.WriteString(r.Description);
    WriteFloat(file, r.Frequency);
    WriteInt(file, r.Tap1);
    WriteInt(file, r.Tap2);
    WriteRating(file, r.Rated1);
    WriteRating(file, r.Rated2);
    // Reserved is written as well because ReadRecord takes the same number of floats here.
    for (const float v : r.Reserved) {
        WriteFloat(file, v);
    }
    WriteFloat(file, r.ThreePhaseImpedance);
    WriteFloat(file, r.ThreePhaseEpsilon);
    WriteFloat(file, r.ThreePhaseVoltage);
    file.WriteWord(static_cast<uint16_t>(r.WindingPair));
    // All SCI_PHASES entries are stored even for a single-phase record, so the layout does not
    // depend on SinglePhase.
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        WriteTime(file, r.PhaseTime[p]);
        file.WriteString(r.PhaseDescription[p]);
        file.WriteString(r.ConnectionText[p]);
        file.WriteString(r.TerminalPairText[p]);
        file.WriteString(r.ShortText[p]);
        WriteFloat(file, r.Voltage[p]);
        WriteFloat(file, r.Current[p]);
        WriteFloat(file, r.Impedance[p]);
        WriteFloat(file, r.Epsilon[p]);
    }
}

void CMeasDataSCI::ReadRecord(CMyBinFile& file, CSCIRecord& r) {
    r.Time = ReadTime(file);
    r.SinglePhase = file.ReadByte();
    file.ReadString(r.WindingName1);
    file.ReadString(r.TapName1);
    file.ReadString(r.WindingName2);
    file.ReadString(r.TapName2);
    file.ReadString(r.Description);
    r.Frequency = ReadFloat(file);
    r.Tap1 = ReadInt(file);
    r.Tap2 = ReadInt(file);
    ReadRating(file, r.Rated1);
    ReadRating(file, r.Rated2);
    for (float& v : r.Reserved) {
        v = ReadFloat(file);
    }
    r.ThreePhaseImpedance = ReadFloat(file);
    r.ThreePhaseEpsilon = ReadFloat(file);
    r.ThreePhaseVoltage = ReadFloat(file);
    r.WindingPair = file.ReadWord();
    // The phases are interleaved in the stream: all fields of phase 0 come before the time of
    // phase 1. Splitting this into one loop per array would read the wrong bytes.
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        r.PhaseTime[p] = ReadTime(file);
        file.ReadString(r.PhaseDescription[p]);
        file.ReadString(r.ConnectionText[p]);
        file.ReadString(r.TerminalPairText[p]);
        file.ReadString(r.ShortText[p]);
        r.Voltage[p] = ReadFloat(file);
        r.Current[p] = ReadFloat(file);
        r.Impedance[p] = ReadFloat(file);
        r.Epsilon[p] = ReadFloat(file);
    }
}

bool CMeasDataSCI::Load(CMyBinFile& file) {
    return LoadBlock(file, [this](CMyBinFile& f) { return LoadBody(f); });
}

bool CMeasDataSCI::LoadBody(CMyBinFile& file) {
    return RunGuarded([&] {
        // ReadRecords has to return before TakeRecords is entered, so an exception while reading
        // skips both the takeover and the phase reset.
        m_frame.TakeRecords(m_frame.ReadRecords(file, ReadRecord));
        m_nCurrentPhase = -1;
    });
}

// The phase check comes first and just one side of the conditional is evaluated, so the array is
// not read for an unmeasured phase. Impedance and epsilon work the same way.
std::wstring CMeasDataSCI::FormatVoltage(const CSCIRecord& r, bool raw, int phase) const {
    return r.IsPhaseMeasured(phase) ? Value(r.Voltage[MeasDataSCIFileAt(phase)], raw, 4, 4, 3109)
                                    : NO_VALUE_TEXT;
}

// Picks its own scale. From 1 mA up the text is in mA, with one decimal from 1000 mA: 1.5 A gives
// 1500.0 and 0.25 A gives 250.00. Below 1 mA, small selects microamperes: 0.0005 A gives 500 with
// it and 0.500 in mA without. Raw text carries no prefix, so a caller that needs one fixed scale
// has to pass small as false.
std::wstring CMeasDataSCI::FormatCurrent(const CSCIRecord& r, bool raw, int phase,
                                         bool small) const {
    // The scaling below does not go through Value, so a measured phase whose current is undefined
    // has to be caught here.
    if (!r.IsPhaseMeasured(phase) || !IsDefinedFloat(r.Current[MeasDataSCIFileAt(phase)])) {
        return NO_VALUE_TEXT;
    }
    const double i = r.Current[MeasDataSCIFileAt(phase)];
    const double milli = i * 1000.0;
    const std::wstring* prefix = &g_strPrefixMilli;
    wchar_t text[64];
    if (i >= 0.001) {
        std::swprintf(text, std::size(text), milli >= 1000.0 ? L"%4.1f" : L"%4.2f", milli);
    } else if (small) {
        std::swprintf(text, std::size(text), L"%4.0f", i * 1e6);
        prefix = &g_strPrefixMicro;
    } else {
        std::swprintf(text, std::size(text), L"%4.3f", milli);
    }
    return raw ? std::wstring(text) : text + *prefix + LoadLangString(3108);
}

std::wstring CMeasDataSCI::FormatImpedance(const CSCIRecord& r, bool raw, int phase) const {
    return r.IsPhaseMeasured(phase) ? Value(r.Impedance[MeasDataSCIFileAt(phase)], raw, 4, 4, 3139)
                                    : NO_VALUE_TEXT;
}

std::wstring CMeasDataSCI::FormatEpsilon(const CSCIRecord& r, bool raw, int phase) const {
    return r.IsPhaseMeasured(phase) ? Value(r.Epsilon[MeasDataSCIFileAt(phase)], raw, 3, 4, 3115)
                                    : NO_VALUE_TEXT;
}

// Frequency, ratings and three-phase results belong to the record and not to a phase, so the test
// is IsUsed instead of IsPhaseMeasured.
std::wstring CMeasDataSCI::FormatFrequency(const CSCIRecord& r, bool raw) const {
    return r.IsUsed() ? Value(r.Frequency, raw, StrippedDigits(3), 4, 3140) : NO_VALUE_TEXT;
}

// HV texts come from Rated1 and LV texts from Rated2. The two voltages are not compared, so
// whoever fills the record decides which side is which.
std::wstring CMeasDataSCI::FormatHVRatedVoltage(const CSCIRecord& r, bool raw) const {
    return r.IsUsed() ? Value(r.Rated1.Voltage, raw, StrippedDigits(4), 4, 3109) : NO_VALUE_TEXT;
}

std::wstring CMeasDataSCI::FormatLVRatedVoltage(const CSCIRecord& r, bool raw) const {
    return r.IsUsed() ? Value(r.Rated2.Voltage, raw, StrippedDigits(4), 4, 3109) : NO_VALUE_TEXT;
}

std::wstring CMeasDataSCI::FormatHVRatedCurrent(const CSCIRecord& r, bool raw) const {
    return r.IsUsed() ? Value(r.Rated1.Current, raw, StrippedDigits(4), 4, 3108) : NO_VALUE_TEXT;
}

std::wstring CMeasDataSCI::FormatLVRatedCurrent(const CSCIRecord& r, bool raw) const {
    return r.IsUsed() ? Value(r.Rated2.Current, raw, StrippedDigits(4), 4, 3108) : NO_VALUE_TEXT;
}

std::wstring CMeasDataSCI::FormatThreePhaseImpedance(const CSCIRecord& r, bool raw) const {
    return r.IsUsed() ? Value(r.ThreePhaseImpedance, raw, 4, 4, 3139) : NO_VALUE_TEXT;
}

std::wstring CMeasDataSCI::FormatThreePhaseEpsilon(const CSCIRecord& r, bool raw) const {
    return r.IsUsed() ? Value(r.ThreePhaseEpsilon, raw, 3, 4, 3115) : NO_VALUE_TEXT;
}

std::wstring CMeasDataSCI::FormatThreePhaseVoltage(const CSCIRecord& r, bool raw) const {
    return r.IsUsed() ? Value(r.ThreePhaseVoltage, raw, 4, 0, 3109) : NO_VALUE_TEXT;
}

std::wstring CMeasDataSCI::GetPhaseText(const CSCIRecord& r, int phase) const {
    return r.IsPhaseMeasured(phase) ? r.ShortText[MeasDataSCIFileAt(phase)] : NO_VALUE_TEXT;
}

std::wstring CMeasDataSCI::GetPhaseText2(const CSCIRecord& r, int phase) const {
    return r.IsPhaseMeasured(phase) ? r.TerminalPairText[MeasDataSCIFileAt(phase)] : NO_VALUE_TEXT;
}

// Writes a row per phase and repeats the record's own values on each. An empty store still gets
// the banner and the closing empty line, but no heading.
void CMeasDataSCI::ExportCsv(std::vector<std::wstring>& lines) const {
    AddBannerLine(lines, 6250, 0);
    const int n = GetCount();
    if (n > 0) {
        // The fifteen headings pair by position with the fifteen fields of the rows below, so both
        // lists have to change together.
        AddExportHeading(lines, {6036, 6037, 6251, 6061, 6021, 6059, 6252, 6253, 6257, 6258, 6259,
                                 6260, 6254, 6255, 6256});
        for (int i = 0; i < n; ++i) {
            const CSCIRecord& r = GetRecord(i);
            const int phases = r.SinglePhase != 0 ? 1 : SCI_PHASES;
            for (int p = 0; p < phases; ++p) {
                // The values are raw, and small is false so that the current column stays in mA:
                // 0.5 mA comes out as 0.500 and not as an unmarked 500.
                AddTabLine(lines,
                           {FormatDateTime(r.Time), r.PhaseDescription[MeasDataSCIFileAt(p)],
                            GetPhaseText(r, p), FormatFrequency(r, true), FormatVoltage(r, true, p),
                            FormatCurrent(r, true, p, false), FormatImpedance(r, true, p),
                            FormatEpsilon(r, true, p), FormatHVRatedVoltage(r, true),
                            FormatLVRatedVoltage(r, true), FormatHVRatedCurrent(r, true),
                            FormatLVRatedCurrent(r, true), FormatThreePhaseImpedance(r, true),
                            FormatThreePhaseEpsilon(r, true), FormatThreePhaseVoltage(r, true)});
            }
        }
    }
    AddEmptyLine(lines);
}

// With all false, this prints just the record for g_nSecondWinding and the current taps of its
// winding pair. The title and the end are printed even if no record qualifies.
void CMeasDataSCI::Print(CSerialPrinter& printer, bool all) const {
    const CWindingPair windings = GetPairWindings(g_nSecondWinding);
    int first = 0;
    int end = GetCount();
    if (!all) {
        first = FindRecord(g_nSecondWinding, GetCurrentTap(windings.First),
                           GetCurrentTap(windings.Second));
        end = first + 1;
    }
    PrintStoreTitle(printer, L"SHORT CIRCUIT IMPEDANCE", {});
    // A negative index from FindRecord fails the test i >= 0 at once, so nothing is printed
    // between the title and the end.
    for (int i = first; i >= 0 && i < end; ++i) {
        const CSCIRecord& r = GetRecord(i);
        if (!r.IsUsed()) {
            continue;
        }
        printer.FeedDots(16);
        printer.PrintLine(L"Tap:       " + PrinterLineText(r.Description));
        printer.PrintLine(L"Freq:      " + PadRight(FormatFrequency(r, false), 6) + L" Short: " +
                          PadRight(GetPhaseText(r, 0), 6));
        printer.PrintLine(L"Impedance: " + PadRight(FormatThreePhaseImpedance(r, false), 8));
        printer.PrintLine(L"Epsilon:   " + PadRight(FormatThreePhaseEpsilon(r, false), 8));
        printer.PrintLine(L"Voltage:   " + PadRight(FormatThreePhaseVoltage(r, false), 8));
        // The heading carries the units because the rows below are raw. Its column widths of 3, 7,
        // 7 and 8 match the PadRight widths there and have to stay equal to them.
        printer.PrintLine(L"Ph U[V]   I[mA]  Imp[\u03A9]  E[%]");
        const int phases = r.SinglePhase != 0 ? 1 : SCI_PHASES;
        for (int p = 0; p < phases; ++p) {
            printer.PrintLine(
                PadRight(std::to_wstring(p + 1), 3) + PadRight(FormatVoltage(r, true, p), 7) +
                PadRight(FormatCurrent(r, true, p, false), 7) +
                PadRight(FormatImpedance(r, true, p), 8) + PadRight(FormatEpsilon(r, true, p), 7));
        }
    }
    PrintStoreEnd(printer);
}
