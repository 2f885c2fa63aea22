/*
 * Moves the turns-ratio records between memory, a binary file and an XML tree, and turns them into
 * text for display, export and the serial printer. The binary form is a version word followed by a
 * body whose writer and reader must name the fields in the same order; the XML numbers its
 * attributes in that order too. A binary load replaces the records only after everything has been
 * read. Export and printout are put together from the formatters, which take one record each.
 * Those for deviations, tolerance and rated voltages need the context's pDut to be set.
 */
#include <bit>
#include <cmath>
#include <cstdio>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "testdata/DutData.h"
#include "testdata/MeasDataTR.h"
#include "testdata/SetupData.h"
#include "testdata/WindingPair.h"

namespace {

// Compared for equality on loading, so raising it makes blocks written before unreadable unless
// Load is taught to accept both numbers.
constexpr uint16_t kBlockVersion = 1;
// Shown where a record is unused or the value in it is undefined.
constexpr const wchar_t* kNoValue = L"--.-";

// Floats go to the file as their 32 bits, without rounding through text; 1.0f is written as
// 0x3F800000.
uint32_t FloatBits(float v) {
    return std::bit_cast<uint32_t>(v);
}

float BitsFloat(uint32_t v) {
    return std::bit_cast<float>(v);
}

// The format must take exactly one double. The formats used here stay below 50 characters even for
// the largest float scaled by a thousand or a million, so 64 are enough.
std::wstring Printf(const wchar_t* format, double v) {
    wchar_t text[64];
    std::swprintf(text, std::size(text), format, v);
    return text;
}

}  // namespace

// Failures come back as false, not as exceptions: one while writing the version is caught here,
// one in the records by StoreBody.
bool CMeasDataTR::Store(CMyBinFile& file) const {
    try {
        file.WriteWord(kBlockVersion);
    } catch (...) {
        return false;
    }
    return StoreBody(file);
}

// Writes the count and then that many records, without a version of its own. The sequence of calls
// is the file format: a field added, dropped or moved here needs the same change in ReadRecord and
// a new kBlockVersion, or later fields are read from the wrong bytes.
bool CMeasDataTR::StoreBody(CMyBinFile& file) const {
    try {
        const int n = GetCount();
        file.WriteDword(static_cast<uint32_t>(n));
        for (int i = 0; i < n; ++i) {
            const CTRRecord& r = GetRecord(i);
            file.WriteDouble(static_cast<uint64_t>(r.Time));
            file.WriteString(r.Description);
            file.WriteString(r.WindingName1);
            file.WriteString(r.WindingName2);
            file.WriteDword(static_cast<uint32_t>(r.Connection1));
            file.WriteDword(static_cast<uint32_t>(r.Connection2));
            file.WriteString(r.TapName1);
            file.WriteString(r.TapName2);
            file.WriteDword(static_cast<uint32_t>(r.Tap1));
            file.WriteDword(static_cast<uint32_t>(r.Tap2));
            file.WriteDword(static_cast<uint32_t>(r.PhaseIndex));
            file.WriteDword(FloatBits(r.RatioTurns));
            file.WriteDword(FloatBits(r.RatioVolts));
            file.WriteDword(FloatBits(r.RatioRaw));
            file.WriteDword(FloatBits(r.PhaseAngle));
            file.WriteDword(FloatBits(r.TurnsRatioDeviation));
            file.WriteDword(FloatBits(r.Current));
            file.WriteDword(FloatBits(r.Frequency));
            file.WriteString(r.ConnectionText);
            file.WriteDword(FloatBits(r.Voltage));
            file.WriteDword(FloatBits(r.VoltsRatioDeviation));
            // This field takes 16 bits and ArbitraryPhase below only 8, unlike the 32-bit integers
            // above; the reader must use the same widths.
            file.WriteWord(static_cast<uint16_t>(r.WindingPair));
            file.WriteString(r.ConnectionSummary);
            file.WriteByte(r.ArbitraryPhase);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// The mirror of the loop in StoreBody. It catches nothing itself: an exception from a short or
// damaged file passes to LoadBody, which drops the partly filled record with all the others.
void CMeasDataTR::ReadRecord(CMyBinFile& file, CTRRecord& r) {
    r.Time = static_cast<int64_t>(file.ReadDouble());
    file.ReadString(r.Description);
    file.ReadString(r.WindingName1);
    file.ReadString(r.WindingName2);
    r.Connection1 = static_cast<int32_t>(file.ReadDword());
    r.Connection2 = static_cast<int32_t>(file.ReadDword());
    file.ReadString(r.TapName1);
    file.ReadString(r.TapName2);
    r.Tap1 = static_cast<int32_t>(file.ReadDword());
    r.Tap2 = static_cast<int32_t>(file.ReadDword());
    r.PhaseIndex = static_cast<int32_t>(file.ReadDword());
    r.RatioTurns = BitsFloat(file.ReadDword());
    r.RatioVolts = BitsFloat(file.ReadDword());
    r.RatioRaw = BitsFloat(file.ReadDword());
    r.PhaseAngle = BitsFloat(file.ReadDword());
    r.TurnsRatioDeviation = BitsFloat(file.ReadDword());
    r.Current = BitsFloat(file.ReadDword());
    r.Frequency = BitsFloat(file.ReadDword());
    file.ReadString(r.ConnectionText);
    r.Voltage = BitsFloat(file.ReadDword());
    r.VoltsRatioDeviation = BitsFloat(file.ReadDword());
    r.WindingPair = file.ReadWord();
    file.ReadString(r.ConnectionSummary);
    r.ArbitraryPhase = file.ReadByte();
    // Not part of the stored record, so it is set to a definite value here.
    r.SinglePhase = 0;
}

// An unequal version ends the load before any member has changed, and the body is not tried.
bool CMeasDataTR::Load(CMyBinFile& file) {
    try {
        if (file.ReadWord() != kBlockVersion) {
            return false;
        }
    } catch (...) {
        return false;
    }
    return LoadBody(file);
}

bool CMeasDataTR::LoadBody(CMyBinFile& file) {
    // Read aside and taken only whole, so that a damaged block leaves the store as it was.
    auto records = std::make_unique<Records>();
    try {
        const uint32_t n = file.ReadDword();
        // The count comes from the file, so it is checked before it steers the index below. A
        // count equal to TR_RECORD_COUNT is still accepted.
        if (n > TR_RECORD_COUNT) {
            return false;
        }
        for (uint32_t i = 0; i < n; ++i) {
            ReadRecord(file, (*records)[i]);
        }
    } catch (...) {
        return false;
    }
    // Reached only after the last record was read without an exception. The flag and the pending
    // phase count are changed together with the records, so a failed load leaves all three alone.
    m_aRecords = std::move(records);
    SetDataPresent(false);
    m_nPendingPhaseCount = -1;
    return true;
}

// Resets the store before looking at the document, so unlike LoadBody it does not keep the former
// records when little or nothing can be read. Each child element fills the record at its own
// position in the list.
void CMeasDataTR::ReadXml(XmlNode measurement) {
    Reset();
    XmlNode element;
    XmlGetOrCreateChild(measurement, L"TurnsRatio", element);
    XmlNodeList children;
    int count = 0;
    (void)XmlGetChildNodes(element, children, count);
    // Further children are ignored, not treated as an error, whereas the binary load refuses a
    // count that is too high.
    count = std::min(count, TR_RECORD_COUNT);
    std::wstring name;
    // Builds the attribute's name from its number in one shared string. The reference holds only
    // until the next call, so each call below uses a single name. The numbers are part of the
    // document format, and changing one makes it read another field.
    auto attr = [&](int i) -> const std::wstring& {
        XmlMakeIndexName(name, i);
        return name;
    };
    bool present = false;
    for (int i = 0; i < count; ++i) {
        XmlNode child;
        if (!XmlGetListItem(children, child, i)) {
            // The record at this index is then left as the reset made it; later children keep
            // their own positions and do not move up.
            continue;
        }
        CTRRecord& r = GetRecord(i);
        XmlGetAttrDateTime(child, attr(0), r.Time, XmlKeep::No);
        XmlGetAttr(child, attr(1), r.Description, XmlKeep::No);
        XmlGetAttr(child, attr(2), r.WindingName1, XmlKeep::No);
        XmlGetAttr(child, attr(3), r.WindingName2, XmlKeep::No);
        XmlGetAttrInt(child, attr(4), r.Connection1, XmlKeep::No);
        XmlGetAttrInt(child, attr(5), r.Connection2, XmlKeep::No);
        XmlGetAttr(child, attr(6), r.TapName1, XmlKeep::No);
        XmlGetAttr(child, attr(7), r.TapName2, XmlKeep::No);
        XmlGetAttrInt(child, attr(8), r.Tap1, XmlKeep::No);
        XmlGetAttrInt(child, attr(9), r.Tap2, XmlKeep::No);
        XmlGetAttrInt(child, attr(10), r.PhaseIndex, XmlKeep::No);
        XmlGetAttrFloat(child, attr(11), r.RatioTurns, XmlKeep::No);
        XmlGetAttrFloat(child, attr(12), r.RatioVolts, XmlKeep::No);
        XmlGetAttrFloat(child, attr(13), r.RatioRaw, XmlKeep::No);
        XmlGetAttrFloat(child, attr(14), r.PhaseAngle, XmlKeep::No);
        XmlGetAttrFloat(child, attr(15), r.TurnsRatioDeviation, XmlKeep::No);
        XmlGetAttrFloat(child, attr(16), r.Current, XmlKeep::No);
        XmlGetAttrFloat(child, attr(17), r.Frequency, XmlKeep::No);
        XmlGetAttr(child, attr(18), r.ConnectionText, XmlKeep::No);
        XmlGetAttrFloat(child, attr(19), r.Voltage, XmlKeep::No);
        XmlGetAttrFloat(child, attr(20), r.VoltsRatioDeviation, XmlKeep::No);
        int pair = 0;
        XmlGetAttrInt(child, attr(21), pair, XmlKeep::No);
        // Folds whatever is neither 0 nor 1 into 2: a 7 or a -1 in the document both become 2.
        r.WindingPair = pair == 0 || pair == 1 ? pair : 2;
        XmlGetAttr(child, attr(22), r.ConnectionSummary, XmlKeep::No);
        bool arbitrary = false;
        XmlGetAttrBool(child, attr(23), arbitrary);
        r.ArbitraryPhase = arbitrary ? 1 : 0;
        // One record with a description is enough to mark data as present; records without one are
        // filled in but do not count towards it.
        present = present || !r.Description.empty();
    }
    if (present) {
        SetDataPresent(true);
    }
}

// In this and the following formatters, raw asks for the bare number, as the export and the
// printed columns need it, and otherwise the text for display is built. An unused record gives the
// placeholder either way.
std::wstring CMeasDataTR::FormatRatioRaw(const CTRRecord& rec, bool raw) const {
    if (!rec.IsUsed()) {
        return kNoValue;
    }
    return raw ? FormatSignificant(rec.RatioRaw, 5) : ValueUnitFloatText(rec.RatioRaw, 5, 4, 0);
}

std::wstring CMeasDataTR::FormatRatioTurns(const CTRRecord& rec, bool raw) const {
    if (!rec.IsUsed()) {
        return kNoValue;
    }
    return raw ? FormatSignificant(rec.RatioTurns, 5)
               : ValueUnitFloatText(rec.RatioTurns, 5, 4, 0);
}

std::wstring CMeasDataTR::FormatRatioVolts(const CTRRecord& rec, bool raw) const {
    if (!rec.IsUsed()) {
        return kNoValue;
    }
    return raw ? FormatSignificant(rec.RatioVolts, 5)
               : ValueUnitFloatText(rec.RatioVolts, 5, 4, 0);
}

std::wstring CMeasDataTR::FormatRatio(const CTRRecord& rec, bool raw, bool volts) const {
    return volts ? FormatRatioVolts(rec, raw) : FormatRatioTurns(rec, raw);
}

std::wstring CMeasDataTR::FormatVoltage(const CTRRecord& rec, bool raw) const {
    if (!rec.IsUsed()) {
        return kNoValue;
    }
    return raw ? FormatSignificant(rec.Voltage, 0x103)
               : ValueUnitFloatText(rec.Voltage, 0x103, 4, 3109);
}

std::wstring CMeasDataTR::FormatFrequency(const CTRRecord& rec) const {
    if (!rec.IsUsed()) {
        return kNoValue;
    }
    // An exact comparison is enough, as 55 has an exact float form. Print shows this same value as
    // 50/60 Hz and others as 16.7 Hz.
    return LoadLangString(rec.Frequency == 55.0f ? 6156 : 6157);
}

std::wstring CMeasDataTR::FormatPhaseDeg(const CTRRecord& rec, bool raw) const {
    if (!rec.IsUsed() || !IsDefinedFloat(rec.PhaseAngle)) {
        return kNoValue;
    }
    std::wstring text = Printf(L"%3.2f", rec.PhaseAngle);
    if (!raw) {
        text += LoadLangString(3116);
    }
    return text;
}

std::wstring CMeasDataTR::FormatPhaseDegMin(const CTRRecord& rec) const {
    const float p = rec.PhaseAngle;
    // Infinity and NaN must be stopped here, since converting them to an integer below is
    // undefined.
    if (!rec.IsUsed() || !IsDefinedFloat(p) || !std::isfinite(p)) {
        return kNoValue;
    }
    // Done on the magnitude in double, so that cutting off the fraction works alike for both
    // signs.
    const double a = std::fabs(static_cast<double>(p));
    long long degrees = static_cast<long long>(a);
    const double m = (a - static_cast<double>(degrees)) * 60.0;
    long long minutes = static_cast<long long>(m);
    const long long seconds = static_cast<long long>((m - static_cast<double>(minutes)) * 60.0);
    if (seconds >= 30) {
        ++minutes;
    }
    // Without this carry a rounded-up 59 would be shown as 60 minutes.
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

// Scales the value, taken in amperes, to milli or micro. From 0.001 upwards it is milli with one
// decimal, 0.0025 giving 2.5; below that 0.0005 gives 500 in micro or 0.500 in milli. With raw the
// prefix is dropped, so a caller asking for both raw and micro can't tell the scale from the text.
std::wstring CMeasDataTR::FormatCurrent(const CTRRecord& rec, bool raw, bool micro) const {
    const float i = rec.Current;
    if (!rec.IsUsed() || rec.ArbitraryPhase != 0 || !IsDefinedFloat(i)) {
        return kNoValue;
    }
    std::wstring number;
    const std::wstring* prefix = &g_strPrefixMilli;
    if (i >= 0.001f) {
        number = Printf(L"%4.1f", static_cast<double>(i) * 1000.0);
    } else if (micro) {
        number = Printf(L"%4.0f", static_cast<double>(i) * 1e6);
        prefix = &g_strPrefixMicro;
    } else {
        number = Printf(L"%4.3f", static_cast<double>(i) * 1000.0);
    }
    return raw ? number : number + *prefix + LoadLangString(3108);
}

// Shared by both deviations. Without rated voltages there is nothing to compare with, hence the
// placeholder. The unit is added only to a defined value, so it never follows the text for an
// undefined one.
std::wstring CMeasDataTR::FormatDeviationOf(const CTRRecord& rec, float v, bool raw) const {
    if (!rec.IsUsed() || !m_context.pDut->GetVoltagesAvailable()) {
        return kNoValue;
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

// The deviation chosen here is that of the turns ratio, not of the volts ratio.
std::wstring CMeasDataTR::FormatVoltageOrDeviation(const CTRRecord& rec, bool raw,
                                                   bool deviation) const {
    return deviation ? FormatRatioDeviation(rec, raw) : FormatVoltage(rec, raw);
}

// Empty without rated voltages, as no verdict is possible then. It does not test whether the
// record is used; Print skips unused ones before asking.
std::wstring CMeasDataTR::FormatPassFail(const CTRRecord& rec) const {
    if (!m_context.pDut->GetVoltagesAvailable()) {
        return {};
    }
    return IsRatioOutOfTolerance(rec) ? L"F" : L"P";
}

std::wstring CMeasDataTR::FormatNominalVoltages(const CTRRecord& rec) const {
    const CDutData& dut = *m_context.pDut;
    if (!dut.GetVoltagesAvailable()) {
        return {};
    }
    // The pair decides which two windings are meant; each tap goes with the winding on its own
    // side of the colon.
    const CWindingPair windings = GetPairWindings(rec.WindingPair);
    auto voltage = [&](int winding, int tap) {
        return ValueUnitFloatText(GetRatedWindingVoltage(dut, winding, tap), 0x104, 0, 3109);
    };
    return voltage(windings.First, rec.Tap1) + L":" + voltage(windings.Second, rec.Tap2);
}

void CMeasDataTR::ExportCsv(std::vector<std::wstring>& lines) const {
    AddTabLine(lines, {MakeBannerFromId(6054, 0)});
    const int n = GetCount();
    if (n > 0) {
        std::vector<std::wstring> heading;
        // The thirteen headings match the thirteen columns below by position, so a column added or
        // moved needs the same change in both lists. With no records, only the banner and the
        // closing empty line are written.
        for (unsigned id : {6036u, 6037u, 6021u, 6061u, 6014u, 6063u, 6056u, 6057u, 6058u, 6059u,
                            6060u, 6064u, 6065u}) {
            heading.push_back(LoadBuiltInString(id));
        }
        AddTabLine(lines, heading);
        for (int i = 0; i < n; ++i) {
            const CTRRecord& r = GetRecord(i);
            // Unused records are not skipped here, unlike in Print; their measured values come out
            // as placeholders.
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

// Prints either all records or just those of the currently selected winding pair and taps. The
// title goes out first, so it appears even when no record is found.
void CMeasDataTR::Print(CSerialPrinter& printer, bool all) const {
    printer.SetPrintMode(0, 0, PrinterSwitch::Off, PrinterSwitch::Off);
    printer.SetDoubleStrike(PrinterSwitch::On);
    printer.SetUnderline(PrinterSwitch::On);
    printer.PrintLine(L"TURNS RATIO MEASUREMENT");
    printer.SetDoubleStrike(PrinterSwitch::Off);
    printer.SetUnderline(PrinterSwitch::Off);
    printer.FeedDots(8);
    printer.SetPrintMode(2, 0, PrinterSwitch::Off, PrinterSwitch::Off);

    int first = 0;
    int last = GetCount() - 1;
    if (!all) {
        auto find = [&](int phase) {
            return FindRecord(m_nWindingPair, m_nTap1, m_nTap2, phase, false);
        };
        if (m_bSinglePhase != 0) {
            first = last = find(0);
        } else {
            // Takes the lowest and the highest phase that has a record. With only phase 1
            // measured, both ends are that record; with 0 and 2, the range runs between their
            // indexes. This relies on the phases of one measurement lying together in rising
            // order.
            first = find(0) >= 0 ? find(0) : (find(1) >= 0 ? find(1) : find(2));
            last = find(2) >= 0 ? find(2) : (find(1) >= 0 ? find(1) : find(0));
        }
    }
    printer.SetTab(24);
    // A negative index means nothing was found; an empty store gets here too, with last at -1.
    if (first < 0 || last < 0) {
        return;
    }
    // Without setup data the turns ratio is printed.
    const bool turns = m_context.pSetup == nullptr || m_context.pSetup->GetPrintTurnsRatio() != 0;
    const CTRRecord* previous = nullptr;
    for (int i = first; i <= last; ++i) {
        const CTRRecord& r = GetRecord(i);
        if (!r.IsUsed()) {
            continue;
        }
        // The heading is repeated when a tap or the winding pair changes from the last used
        // record. A change of voltage or frequency alone does not start a new one.
        if (previous == nullptr || previous->Tap1 != r.Tap1 || previous->Tap2 != r.Tap2 ||
            previous->WindingPair != r.WindingPair) {
            printer.FeedDots(16);
            std::wstring head = L"Tap: " + r.WindingName1;
            // A negative tap means that no tap name is printed for this winding.
            if (r.Tap1 >= 0) {
                head += L":" + r.TapName1;
            }
            head += L"/" + r.WindingName2;
            if (r.Tap2 >= 0) {
                head += L":" + r.TapName2;
            }
            printer.PrintLine(head + L" " + FormatNominalVoltages(r));
            printer.PrintLine(L"Voltage: " + PadRight(FormatVoltage(r, false), 6) + L" Freq: " +
                              (r.Frequency == 55.0f ? L"50/60 Hz" : L"16.7 Hz"));
            printer.PrintLine(std::wstring(L"Ph ") + (turns ? L"T-R" : L"V-R") +
                              L"     Dev[%] P[\u00B0]  I[mA]");
        }
        previous = &r;
        // Phases are stored from 0 and printed from 1; widening first keeps the addition from
        // overflowing.
        const long long phase = static_cast<long long>(r.PhaseIndex) + 1;
        // The widths follow the heading above: 3 and 8 characters bring the deviation under
        // Dev[%]. The current is asked for without micro, so that it agrees with the mA in the
        // heading.
        printer.PrintLine(PadRight(std::to_wstring(phase), 3) +
                          PadRight(turns ? FormatRatioTurns(r, true) : FormatRatioVolts(r, true), 8) +
                          PadRight(FormatRatioDeviation(r, true), 7) +
                          PadRight(FormatPhaseDeg(r, true), 7) +
                          PadRight(FormatCurrent(r, true, false), 5) + L" " +
                          PadRight(FormatPassFail(r), 1));
    }
    printer.FeedDots(16);
}
