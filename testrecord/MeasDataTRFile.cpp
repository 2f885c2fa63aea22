/*
 * Moves turns-ratio records between memory and the outside: binary test files, XML, CSV lines and
 * the serial printer, and turns single record fields into display text. Storing and loading a file
 * each pass through a block wrapper around a guarded body, and the functions that write and read
 * one record form a pair that must list the same fields in the same order. The formatters are a
 * shared layer: CSV export and printing build their lines from them, mostly as raw text, so a
 * change to one formatter shows up in both. Loading and the XML import replace the stored records;
 * exporting, printing and formatting leave them alone.
 */
#include <cmath>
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
#include "testrecord/MeasDataTR.h"
#include "testrecord/SetupData.h"
#include "testrecord/StoreIo.h"
#include "testrecord/WindingPair.h"

namespace {

// The format must hold exactly one conversion, for a double. 64 characters are enough for the
// callers here: the largest float has 39 integer digits, and scaling it by 1e6 adds six more.
std::wstring Printf(const wchar_t* format, double v) {
    wchar_t text[64];
    std::swprintf(text, std::size(text), format, v);
    return text;
}

}  // namespace

bool CMeasDataTR::Store(CMyBinFile& file) const {
    return StoreBlock(file, [this](CMyBinFile& f) { return StoreBody(f); });
}

bool CMeasDataTR::StoreBody(CMyBinFile& file) const {
    return RunGuarded([&] { m_frame.WriteRecords(file, WriteRecord); });
}

// No field names go into the file, so ReadRecord has to repeat this order and these widths
// exactly. A field added, moved or resized on one side alone shifts everything read after it.
void CMeasDataTR::WriteRecord(CMyBinFile& file, const CTRRecord& r) {
    WriteTime(file, r.Time);
    file.WriteString(r.Description);
    file.WriteString(r.WindingName1);
    file.WriteString(r.WindingName2);
    WriteInt(file, r.Connection1);
    WriteInt(file, r.Connection2);
    file.WriteString(r.TapName1);
    file.WriteString(r.TapName2);
    WriteInt(file, r.Tap1);
    WriteInt(file, r.Tap2);
    WriteInt(file, r.PhaseIndex);
    WriteFloat(file, r.RatioTurns);
    WriteFloat(file, r.RatioVolts);
    WriteFloat(file, r.RatioRaw);
    WriteFloat(file, r.PhaseAngle);
    WriteFloat(file, r.TurnsRatioDeviation);
    WriteFloat(file, r.Current);
    WriteFloat(file, r.Frequency);
    file.WriteString(r.ConnectionText);
    WriteFloat(file, r.Voltage);
    WriteFloat(file, r.VoltsRatioDeviation);
    // The pair takes only 16 bits, unlike the other integers of the record, and is therefore read
    // back with ReadWord.
    file.WriteWord(static_cast<uint16_t>(r.WindingPair));
    file.WriteString(r.ConnectionSummary);
    file.WriteByte(r.ArbitraryPhase);
}

void CMeasDataTR::ReadRecord(CMyBinFile& file, CTRRecord& r) {
    r.Time = ReadTime(file);
    file.ReadString(r.Description);
    file.ReadString(r.WindingName1);
    file.ReadString(r.WindingName2);
    r.Connection1 = ReadInt(file);
    r.Connection2 = ReadInt(file);
    file.ReadString(r.TapName1);
    file.ReadString(r.TapName2);
    r.Tap1 = ReadInt(file);
    r.Tap2 = ReadInt(file);
    r.PhaseIndex = ReadInt(file);
    r.RatioTurns = ReadFloat(file);
    r.RatioVolts = ReadFloat(file);
    r.RatioRaw = ReadFloat(file);
    r.PhaseAngle = ReadFloat(file);
    r.TurnsRatioDeviation = ReadFloat(file);
    r.Current = ReadFloat(file);
    r.Frequency = ReadFloat(file);
    file.ReadString(r.ConnectionText);
    r.Voltage = ReadFloat(file);
    r.VoltsRatioDeviation = ReadFloat(file);
    r.WindingPair = file.ReadWord();
    file.ReadString(r.ConnectionSummary);
    r.ArbitraryPhase = file.ReadByte();
}

bool CMeasDataTR::Load(CMyBinFile& file) {
    return LoadBlock(file, [this](CMyBinFile& f) { return LoadBody(f); });
}

bool CMeasDataTR::LoadBody(CMyBinFile& file) {
    return RunGuarded([&] {
        // ReadRecords has to finish before TakeRecords is entered, so a failure while reading
        // leaves the present records in place. The pending phase count returns to its initial -1
        // only after the new records have been taken.
        m_frame.TakeRecords(m_frame.ReadRecords(file, ReadRecord));
        m_nPendingPhaseCount = -1;
    });
}

// Unlike Load, this empties the store before it reads, so the former records are gone even if the
// XML yields none. The field numbers 0 to 23 follow the field order of WriteRecord.
void CMeasDataTR::ReadXml(XmlNode measurement) {
    Reset();
    bool present = false;
    ReadXmlRecords(measurement, L"TurnsRatio", TR_RECORD_COUNT, [&](XmlNode x, int slot) {
        CTRRecord& r = GetRecord(slot);
        r.Time = XmlFieldTime(x, 0);
        r.Description = XmlFieldText(x, 1);
        r.WindingName1 = XmlFieldText(x, 2);
        r.WindingName2 = XmlFieldText(x, 3);
        r.Connection1 = XmlFieldInt(x, 4);
        r.Connection2 = XmlFieldInt(x, 5);
        r.TapName1 = XmlFieldText(x, 6);
        r.TapName2 = XmlFieldText(x, 7);
        r.Tap1 = XmlFieldInt(x, 8);
        r.Tap2 = XmlFieldInt(x, 9);
        r.PhaseIndex = XmlFieldInt(x, 10);
        r.RatioTurns = XmlFieldFloat(x, 11);
        r.RatioVolts = XmlFieldFloat(x, 12);
        r.RatioRaw = XmlFieldFloat(x, 13);
        r.PhaseAngle = XmlFieldFloat(x, 14);
        r.TurnsRatioDeviation = XmlFieldFloat(x, 15);
        r.Current = XmlFieldFloat(x, 16);
        r.Frequency = XmlFieldFloat(x, 17);
        r.ConnectionText = XmlFieldText(x, 18);
        r.Voltage = XmlFieldFloat(x, 19);
        r.VoltsRatioDeviation = XmlFieldFloat(x, 20);
        const int pair = XmlFieldInt(x, 21);
        // Folds the pair into the range 0 to 2: 0 and 1 stay as they are, while 7 or -1 both
        // become 2.
        r.WindingPair = pair == 0 || pair == 1 ? pair : 2;
        r.ConnectionSummary = XmlFieldText(x, 22);
        bool arbitrary = false;
        std::wstring name;
        XmlMakeIndexName(name, 23);
        XmlGetAttrBool(x, name, arbitrary);
        r.ArbitraryPhase = arbitrary ? 1 : 0;
        // One record with a description is enough to raise the data-present flag. Records without
        // one are still filled in, but do not raise it by themselves.
        present = present || !r.Description.empty();
    });
    if (present) {
        m_frame.SetDataPresent(true);
    }
}

// For the three ratios, raw means the bare number at five significant digits, the form CSV and
// printer columns use; otherwise the text is built by the value-and-unit helper with unit 0. An
// unused record gives the no-value text instead of its default number.
std::wstring CMeasDataTR::FormatRatioRaw(const CTRRecord& rec, bool raw) const {
    if (!rec.IsUsed()) {
        return NO_VALUE_TEXT;
    }
    return raw ? FormatSignificant(rec.RatioRaw, 5) : ValueUnitFloatText(rec.RatioRaw, 5, 4, 0);
}

std::wstring CMeasDataTR::FormatRatioTurns(const CTRRecord& rec, bool raw) const {
    if (!rec.IsUsed()) {
        return NO_VALUE_TEXT;
    }
    return raw ? FormatSignificant(rec.RatioTurns, 5) : ValueUnitFloatText(rec.RatioTurns, 5, 4, 0);
}

std::wstring CMeasDataTR::FormatRatioVolts(const CTRRecord& rec, bool raw) const {
    if (!rec.IsUsed()) {
        return NO_VALUE_TEXT;
    }
    return raw ? FormatSignificant(rec.RatioVolts, 5) : ValueUnitFloatText(rec.RatioVolts, 5, 4, 0);
}

std::wstring CMeasDataTR::FormatRatio(const CTRRecord& rec, bool raw, bool volts) const {
    return volts ? FormatRatioVolts(rec, raw) : FormatRatioTurns(rec, raw);
}

std::wstring CMeasDataTR::FormatVoltage(const CTRRecord& rec, bool raw) const {
    if (!rec.IsUsed()) {
        return NO_VALUE_TEXT;
    }
    return raw ? FormatSignificant(rec.Voltage, StrippedDigits(3))
               : ValueUnitFloatText(rec.Voltage, StrippedDigits(3), 4, 3109);
}

std::wstring CMeasDataTR::FormatFrequency(const CTRRecord& rec) const {
    if (!rec.IsUsed()) {
        return NO_VALUE_TEXT;
    }
    return FrequencyText(rec.Frequency, FrequencyForm::Bare);
}

std::wstring CMeasDataTR::FormatPhaseDeg(const CTRRecord& rec, bool raw) const {
    // Returning here, before the unit is appended, keeps the placeholder free of a unit.
    if (!rec.IsUsed() || !IsDefinedFloat(rec.PhaseAngle)) {
        return NO_VALUE_TEXT;
    }
    std::wstring text = Printf(L"%3.2f", rec.PhaseAngle);
    if (!raw) {
        text += LoadLangString(3116);
    }
    return text;
}

// Splits the magnitude into degrees and minutes and puts the sign in front as text, because whole
// degrees alone would lose it: -0.5 has 0 degrees and 30 minutes but still needs its minus.
// Infinite or NaN angles are turned away first, since converting them to an integer is undefined.
std::wstring CMeasDataTR::FormatPhaseDegMin(const CTRRecord& rec) const {
    const float p = rec.PhaseAngle;
    if (!rec.IsUsed() || !IsDefinedFloat(p) || !std::isfinite(p)) {
        return NO_VALUE_TEXT;
    }
    const double a = std::fabs(static_cast<double>(p));
    long long degrees = static_cast<long long>(a);
    const double m = (a - static_cast<double>(degrees)) * 60.0;
    long long minutes = static_cast<long long>(m);
    const long long seconds = static_cast<long long>((m - static_cast<double>(minutes)) * 60.0);
    // Rounds to the nearest minute by the whole seconds left over. 29.995 gives 29 degrees, 59
    // minutes and 42 seconds; the minutes become 60, and the next step carries them into 30
    // degrees 0 minutes.
    if (seconds >= 30) {
        ++minutes;
    }
    if (minutes == 60) {
        minutes = 0;
        ++degrees;
    }
    wchar_t text[64];
    std::swprintf(text, std::size(text), L"%s%lld", p < 0.0f ? L"-" : L"", degrees);
    return text + LoadLangString(3116) + std::to_wstring(minutes) + LoadLangString(3117);
}

std::wstring CMeasDataTR::FormatPhase(const CTRRecord& rec, bool raw, bool degMin) const {
    return degMin ? FormatPhaseDegMin(rec) : FormatPhaseDeg(rec, raw);
}

std::wstring CMeasDataTR::FormatCurrent(const CTRRecord& rec, bool raw, bool micro) const {
    const float i = rec.Current;
    // A record of an arbitrary-phase run shows no current, whatever value it holds.
    if (!rec.IsUsed() || rec.ArbitraryPhase != 0 || !IsDefinedFloat(i)) {
        return NO_VALUE_TEXT;
    }
    std::wstring number;
    const std::wstring* prefix = &g_strPrefixMilli;
    // From 1 mA upwards the text has one decimal in milliamperes, so 0.0123 A reads 12.3. Below
    // that, 0.00025 A reads 250 with the micro prefix, or 0.250 with the milli prefix when micro
    // is off.
    if (i >= 0.001f) {
        number = Printf(L"%4.1f", static_cast<double>(i) * 1000.0);
    } else if (micro) {
        number = Printf(L"%4.0f", static_cast<double>(i) * 1e6);
        prefix = &g_strPrefixMicro;
    } else {
        number = Printf(L"%4.3f", static_cast<double>(i) * 1000.0);
    }
    // Raw text loses the prefix along with the unit, so the number alone does not tell micro from
    // milli. The raw callers in this file pass micro as false and therefore get milliamperes.
    return raw ? number : number + *prefix + LoadLangString(3108);
}

// Without rated voltages there is no nominal ratio to deviate from, hence the placeholder. The
// arguments 1 and 2 ask for two decimals below 10, one below 100 and none from there on. The unit
// is added only to a defined value, so that the "--.-" of FormatDeviation stays bare.
std::wstring CMeasDataTR::FormatDeviationOf(const CTRRecord& rec, float v, bool raw) const {
    if (!rec.IsUsed() || !m_context.dut.GetVoltagesAvailable()) {
        return NO_VALUE_TEXT;
    }
    std::wstring text = FormatDeviation(v, 1, 2);
    if (!raw && IsDefinedFloat(v)) {
        text += LoadLangString(3115);
    }
    return text;
}

std::wstring CMeasDataTR::FormatRatioDeviation(const CTRRecord& rec, bool raw) const {
    return FormatDeviationOf(rec, rec.TurnsRatioDeviation, raw);
}

std::wstring CMeasDataTR::FormatVoltsDeviation(const CTRRecord& rec, bool raw) const {
    return FormatDeviationOf(rec, rec.VoltsRatioDeviation, raw);
}

std::wstring CMeasDataTR::FormatVoltageOrDeviation(const CTRRecord& rec, bool raw,
                                                   bool deviation) const {
    return deviation ? FormatRatioDeviation(rec, raw) : FormatVoltage(rec, raw);
}

// Blank, not P, when there are no rated voltages to judge against. The verdict rests on the ratio
// check alone; IsPhaseOutOfTolerance is not consulted.
std::wstring CMeasDataTR::FormatPassFail(const CTRRecord& rec) const {
    if (!m_context.dut.GetVoltagesAvailable()) {
        return {};
    }
    return IsRatioOutOfTolerance(rec) ? L"F" : L"P";
}

std::wstring CMeasDataTR::FormatNominalVoltages(const CTRRecord& rec) const {
    const CDutData& dut = m_context.dut;
    if (!dut.GetVoltagesAvailable()) {
        return {};
    }
    // The voltages are looked up in the device data by the record's pair and taps at the time of
    // the call; the record itself holds no nominal voltages.
    const CWindingPair windings = GetPairWindings(rec.WindingPair);
    auto voltage = [&](int winding, int tap) {
        return ValueUnitFloatText(GetRatedWindingVoltage(dut, winding, tap), StrippedDigits(4), 0,
                                  3109);
    };
    return voltage(windings.First, rec.Tap1) + L":" + voltage(windings.Second, rec.Tap2);
}

// An empty store still gives the banner and the closing empty line, but no headings. The 13
// headings and the 13 cells of each row are matched by position only, so a column must be added or
// moved in both lists.
void CMeasDataTR::ExportCsv(std::vector<std::wstring>& lines) const {
    AddBannerLine(lines, 6054, 0);
    const int n = GetCount();
    if (n > 0) {
        std::vector<std::wstring> heading;
        for (unsigned id : {6036u, 6037u, 6021u, 6061u, 6014u, 6063u, 6056u, 6057u, 6058u, 6059u,
                            6060u, 6064u, 6065u}) {
            heading.push_back(LoadBuiltInString(id));
        }
        AddTabLine(lines, heading);
        for (int i = 0; i < n; ++i) {
            const CTRRecord& r = GetRecord(i);
            AddTabLine(lines, {FormatDateTime(r.Time), r.Description, FormatVoltage(r, true),
                               FormatFrequency(r), r.ConnectionText, FormatRatioRaw(r, true),
                               FormatRatioTurns(r, true), FormatRatioVolts(r, true),
                               FormatPhaseDeg(r, true), FormatCurrent(r, true, false),
                               FormatRatioDeviation(r, true), FormatVoltsDeviation(r, true),
                               r.ConnectionSummary});
        }
    }
    AddEmptyLine(lines);
}

void CMeasDataTR::Print(CSerialPrinter& printer, bool all) const {
    PrintStoreTitle(printer, L"TURNS RATIO MEASUREMENT", {});

    int first = 0;
    int last = GetCount() - 1;
    // Without all, the pending result's pair and taps select what to print. A single-phase result
    // is looked up as phase 0. Otherwise the range runs from the lowest to the highest phase
    // found, which relies on the phases of one result lying in neighbouring slots in ascending
    // order: phases 0 and 2 in slots 3 and 5 print slots 3 to 5.
    if (!all) {
        auto find = [&](int phase) {
            return FindRecord(m_nWindingPair, m_nTap1, m_nTap2, phase, false);
        };
        if (m_bSinglePhase != 0) {
            first = last = find(0);
        } else {
            first = find(0) >= 0 ? find(0) : (find(1) >= 0 ? find(1) : find(2));
            last = find(2) >= 0 ? find(2) : (find(1) >= 0 ? find(1) : find(0));
        }
    }
    printer.SetTab(24);
    // A negative bound means nothing to print: last is -1 for an empty store, and a failed search
    // leaves both bounds negative.
    if (first < 0 || last < 0) {
        return;
    }
    const bool turns = m_context.setup.GetPrintTurnsRatio() != 0;
    const CTRRecord* previous = nullptr;
    for (int i = first; i <= last; ++i) {
        const CTRRecord& r = GetRecord(i);
        if (!r.IsUsed()) {
            continue;
        }
        // Starts a new heading whenever the pair or one of the taps differs from the last printed
        // record, so the phases of one tap position share a heading. Skipped slots do not update
        // previous and so cause no repeated heading.
        if (previous == nullptr || previous->Tap1 != r.Tap1 || previous->Tap2 != r.Tap2 ||
            previous->WindingPair != r.WindingPair) {
            printer.FeedDots(16);
            std::wstring head = L"Tap: " + r.WindingName1;
            // A negative tap means that no tap is known, and the winding name then stands alone.
            if (r.Tap1 >= 0) {
                head += L":" + r.TapName1;
            }
            head += L"/" + r.WindingName2;
            if (r.Tap2 >= 0) {
                head += L":" + r.TapName2;
            }
            printer.PrintLine(PrinterLineText(head) + L" " + FormatNominalVoltages(r));
            printer.PrintLine(L"Voltage: " + PadRight(FormatVoltage(r, false), 6) + L" Freq: " +
                              FrequencyText(r.Frequency, FrequencyForm::Printed));
            printer.PrintLine(std::wstring(L"Ph ") + (turns ? L"T-R" : L"V-R") +
                              L"     Dev[%] P[\u00B0]  I[mA]");
        }
        previous = &r;
        // Phases count from 0 in the record and from 1 on paper. Widening before the addition
        // keeps a huge index read from a file from overflowing.
        const long long phase = static_cast<long long>(r.PhaseIndex) + 1;
        printer.PrintLine(
            PadRight(std::to_wstring(phase), 3) +
            PadRight(turns ? FormatRatioTurns(r, true) : FormatRatioVolts(r, true), 8) +
            PadRight(FormatRatioDeviation(r, true), 7) + PadRight(FormatPhaseDeg(r, true), 7) +
            PadRight(FormatCurrent(r, true, false), 5) + L" " + PadRight(FormatPassFail(r), 1));
    }
    PrintStoreEnd(printer);
}
