/*
 * Keeps the live values of a resistance measurement, stores them as records, corrects them for
 * temperature, and exports, prints and formats them. There are two kinds of records: AddRecord
 * keys one by winding, tap and phase, while AddRecordByName stores winding -1 and goes by the
 * description. SetLiveValue and StampTime supply the resistance, current and time, so they have to
 * run before either of them. Named records of channels 1 and 2 reuse the current and temperatures
 * that channel 0 left in s_snapshot, which all objects of the class share, so channel 0 has to be
 * stored first.
 */
#include "testrecord/MeasDataRes.h"

#include <algorithm>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "foundation/UnitTexts.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/TapNames.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "testrecord/TempCorrection.h"

// Until channel 0 has been stored, channels 1 and 2 would take these start values. The probes
// therefore begin as no value, which can't be mistaken for a temperature of 0.
CResSnapshot CMeasDataRes::s_snapshot = [] {
    CResSnapshot s;
    s.afSensor.fill(NO_VALUE_FLOAT);
    return s;
}();

namespace {

// Limits the printout of a selection; printing all records ignores it.
constexpr int kPrintMaxRecords = 9;

// Nothing in the file names the values, so this order is the format and ReadRecord must follow it
// exactly.
void WriteRecord(CMyBinFile& file, const CResRecord& r) {
    WriteTime(file, r.m_time);
    WriteInt(file, r.m_nWinding);
    WriteInt(file, r.m_nTap);
    WriteInt(file, r.m_nPhase);
    file.WriteString(r.m_strDescription);
    WriteFloat(file, r.m_fCurrent);
    WriteFloat(file, r.m_fMeanTemp);
    WriteFloat(file, r.m_fResistance);
    WriteFloat(file, r.m_fManualTemp);
    WriteProbes(file, r.m_afSensor);
}

void ReadRecord(CMyBinFile& file, CResRecord& r) {
    r.m_time = ReadTime(file);
    r.m_nWinding = ReadInt(file);
    r.m_nTap = ReadInt(file);
    r.m_nPhase = ReadInt(file);
    file.ReadString(r.m_strDescription);
    r.m_fCurrent = ReadFloat(file);
    r.m_fMeanTemp = ReadFloat(file);
    r.m_fResistance = ReadFloat(file);
    r.m_fManualTemp = ReadFloat(file);
    ReadProbes(file, r.m_afSensor);
}

// Guards each sum of LIVE_SECOND_R0 and a channel, which could otherwise reach a live value of
// another kind.
bool IsSecondChannel(int channel) {
    return channel >= 0 && channel < 3;
}

}  // namespace

// The temperature of the last named record starts at 0, not at no value. A correction with
// TempSource::LastNamed works with 0 until AddRecordByName stores a mean temperature.
CMeasDataRes::CMeasDataRes(CMeasStatus* pStatus) : m_records(RES_APP, pStatus) {
    m_afLive.fill(NO_VALUE_FLOAT);
    m_afLive[LIVE_NAMED_TEMP] = 0.0f;
    Reset();
}

// Live values, the stamped time and the shared snapshot survive a reset.
void CMeasDataRes::Reset() {
    m_records.Reset();
}

bool CMeasDataRes::Store(CMyBinFile& file) const {
    return StoreBlock(file, [this](CMyBinFile& f) { return StoreBody(f); });
}

bool CMeasDataRes::StoreBody(CMyBinFile& file) const {
    return RunGuarded([&] { m_records.WriteRecords(file, WriteRecord); });
}

bool CMeasDataRes::Load(CMyBinFile& file) {
    return LoadBlock(file, [this](CMyBinFile& f) { return LoadBody(f); });
}

bool CMeasDataRes::LoadBody(CMyBinFile& file) {
    // The records are read completely before TakeRecords is called, so an exception on the way
    // leaves the present ones untouched.
    return RunGuarded([&] { m_records.TakeRecords(m_records.ReadRecords(file, ReadRecord)); });
}

void CMeasDataRes::ReadXml(XmlNode measurement) {
    Reset();
    bool keyed = false;
    ReadXmlRecords(measurement, L"Resistance", RES_CAPACITY, [&](XmlNode node, int slot) {
        CResRecord& r = m_records.GetRecord(slot);
        r.m_time = XmlFieldTime(node, 0);
        r.m_nWinding = XmlFieldInt(node, 1);
        r.m_nTap = XmlFieldInt(node, 2);
        r.m_nPhase = XmlFieldInt(node, 3);
        r.m_strDescription = XmlFieldText(node, 4);
        r.m_fCurrent = XmlFieldFloat(node, 5);
        r.m_fMeanTemp = XmlFieldFloat(node, 6);
        r.m_fResistance = XmlFieldFloat(node, 7);
        // The manual temperature and the probes are looked up separately, not by a field number
        // like the values above.
        XmlGetAttrFloat(node, L"TM", r.m_fManualTemp, XmlKeep::No);
        CProbeTable::ReadXml(node, r.m_afSensor);
        // Records by name have winding -1 and don't count here, so an import made up of them alone
        // leaves the data-present flag unset.
        keyed = keyed || r.m_nWinding >= 0;
    });
    if (keyed) {
        m_records.SetDataPresent(true);
    }
}

// Exports both kinds of records. Without temperature correction the sixth column stays, with an
// empty heading and empty cells, so the number of columns is the same either way.
void CMeasDataRes::ExportCsv(std::vector<std::wstring>& lines, const CStoreContext& context) const {
    const bool correction = context.setup.GetTempCorrection() != 0;
    AddBannerLine(lines, 6034, 0);
    if (correction) {
        AddTabLine(lines, {LoadBuiltInString(6035), context.setup.FormatTempRef(false, false)});
    }
    const int n = GetCount();
    if (n > 0) {
        std::vector<std::wstring> heading;
        for (const unsigned id : {6036u, 6037u, 6038u, 6039u, 6040u}) {
            heading.push_back(LoadBuiltInString(id));
        }
        heading.push_back(correction ? LoadBuiltInString(6041) : std::wstring());
        AddTabLine(lines, heading);
    }
    for (int i = 0; i < n; ++i) {
        const CResRecord& r = GetRecord(i);
        AddTabLine(lines,
                   {FormatDateTime(r.m_time), r.m_strDescription, FormatRecordCurrent(r, true),
                    FormatRecordTemperature(r, true), FormatRecordResistance(r, 0),
                    correction ? FormatRecordCorrectedResistance(r, 0, context) : std::wstring()});
    }
    AddEmptyLine(lines);
}

// Returns slot numbers from the highest down. In auto mode it takes one record for each pair of
// winding and phase, otherwise the named records whose description differs from the one taken just
// before.
std::vector<int> CMeasDataRes::SelectForPrint(const CSetupData& setup, const CDutData& dut,
                                              const CMeasStatus& status) const {
    std::vector<int> taken;
    const int n = GetCount();
    if (setup.GetAutoMode() != 0) {
        std::vector<std::pair<int, int>> pairs;
        for (int i = n - 1; i >= 0 && static_cast<int>(taken.size()) < kPrintMaxRecords; --i) {
            const CResRecord& r = GetRecord(i);
            if (r.m_nWinding < 0) {
                continue;
            }
            const std::pair<int, int> pair{r.m_nWinding, r.m_nPhase};
            if (std::find(pairs.begin(), pairs.end(), pair) != pairs.end()) {
                continue;
            }
            // On a winding with a tap changer, only records of the tap now set are of interest.
            if (dut.HasTapChanger(r.m_nWinding) && r.m_nTap != status.GetTap(r.m_nWinding)) {
                continue;
            }
            // The pair is noted after the tap test. Noted earlier, a record of another tap would
            // hide a lower slot that holds the same winding and phase at the current tap.
            pairs.push_back(pair);
            taken.push_back(i);
        }
        return taken;
    }
    // The start text is one no normal description equals. With an empty start text, a last record
    // without a description would be passed over.
    std::wstring last = L"\u2022";
    // A mode value of 0 or less selects nothing.
    const int wanted = std::min(setup.GetClsMode(), kPrintMaxRecords);
    for (int i = n - 1; i >= 0 && static_cast<int>(taken.size()) < wanted; --i) {
        const CResRecord& r = GetRecord(i);
        // The comparison is with the last taken text alone. Slots 0 to 3 with A, A, B, A give 3, 2
        // and 1; slot 0 is dropped because it repeats the A of slot 1.
        if (r.m_nWinding == -1 && r.m_strDescription != last) {
            last = r.m_strDescription;
            taken.push_back(i);
        }
    }
    return taken;
}

void CMeasDataRes::Print(CSerialPrinter& printer, bool all, const CStoreContext& context,
                         const CMeasStatus& status) const {
    const CSetupData& setup = context.setup;
    const bool correction = setup.GetTempCorrection() != 0;
    PrintStoreTitle(printer, L"RESISTANCE MEASUREMENT", {});
    if (correction) {
        printer.SetTab(12);
        printer.PrintLine(JoinTab(L"", JoinKeyValue(L"Tc", setup.FormatTempRef(false, true))));
        printer.FeedDots(8);
    }
    // With all set, the list stays empty and the loop below doesn't consult it.
    const std::vector<int> selected =
        all ? std::vector<int>{} : SelectForPrint(setup, context.dut, status);
    printer.PrintLine(correction ? L"  Desc.     I[A]  T[\u00B0C] R/Rc[\u03A9]"
                                 : L"  Desc.     I[A]  T[\u00B0C]  R[\u03A9]");
    printer.SetTab(24);
    const bool automated = setup.GetAutoMode() != 0;
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        const CResRecord& r = GetRecord(i);
        // Applies even when all records are wanted: auto mode prints the records with a winding,
        // manual mode those by name.
        if ((r.m_nWinding >= 0) != automated) {
            continue;
        }
        // The loop runs upwards, so the selection, gathered from the end, is printed in slot
        // order.
        if (!all && std::find(selected.begin(), selected.end(), i) == selected.end()) {
            continue;
        }
        // The padded widths 12 + 6 + 6 make 24, the tab set above. The corrected value on the next
        // line therefore stands below the measured one.
        printer.PrintLine(PadRight(PrinterLineText(r.m_strDescription), 12) +
                          PadRight(FormatRecordCurrent(r, true), 6) +
                          PadRight(FormatRecordTemperature(r, true), 6) +
                          WithoutBlanks(FormatRecordResistance(r, 2)));
        if (correction) {
            printer.PrintLine(L"\t" +
                              WithoutBlanks(FormatRecordCorrectedResistance(r, 2, context)));
        }
    }
    PrintStoreEnd(printer);
}

// Mode 0 sorts by time and mode 1 by description; any other mode changes nothing. Slot numbers
// taken before the call may point to other records afterwards, and SelectForPrint, which starts
// from the highest slot, may choose differently.
void CMeasDataRes::SortRecords(int mode) {
    if (mode != 0 && mode != 1) {
        return;
    }
    const int n = GetCount();
    // Each pass carries the greatest remaining record to position end, so the next pass can stop
    // one earlier.
    for (int end = n - 1; end > 0; --end) {
        for (int i = 0; i < end; ++i) {
            const CResRecord& a = GetRecord(i);
            const CResRecord& b = GetRecord(i + 1);
            // The strict comparison leaves equal records in their order. Descriptions are compared
            // character by character, so "R10" comes before "R9".
            const bool greater = mode == 0 ? a.m_time > b.m_time
                                           : a.m_strDescription.compare(b.m_strDescription) > 0;
            if (greater) {
                SwapRecords(i, i + 1);
            }
        }
    }
}

// Gives the lowest matching slot, so where a key occurs more than once, overwriting replaces the
// first of them.
int CMeasDataRes::FindRecord(int winding, int tap, int phase) const {
    for (int i = 0; i < RES_CAPACITY; ++i) {
        const CResRecord& r = GetRecord(i);
        if (r.m_nWinding == winding && r.m_nTap == tap && r.m_nPhase == phase) {
            return i;
        }
    }
    return -1;
}

// The text alone decides; winding, tap and phase aren't looked at.
int CMeasDataRes::FindRecordByName(std::wstring_view description) const {
    for (int i = 0; i < RES_CAPACITY; ++i) {
        if (GetRecord(i).m_strDescription == description) {
            return i;
        }
    }
    return -1;
}

// Records added afterwards take this time until the next stamp, so the channels of one measurement
// can share it.
void CMeasDataRes::StampTime() {
    m_timePending = CurrentTimeValue();
}

bool CMeasDataRes::AddRecord(const CSetupData& setup, const CMeasStatus& status, int channel,
                             int winding, int tap, int phase, int& index) {
    // A channel without a defined resistance is refused before index is written, so the caller's
    // index keeps its old value.
    if (channel < 0 || channel > 1 || !IsDefinedFloat(m_afLive[static_cast<size_t>(channel)])) {
        return false;
    }
    // Overwriting needs the setting to be exactly 1. If it is off or no record has this key, the
    // slot behind the last record is used.
    int slot = setup.GetOverwriteRes() == 1 ? FindRecord(winding, tap, phase) : -1;
    if (slot < 0) {
        slot = GetCount();
    }
    // Set before the test for a full store, so after that failure index holds the slot that didn't
    // fit.
    index = slot;
    if (!m_records.IsSlot(slot)) {
        return false;
    }
    CResRecord& r = m_records.GetRecord(slot);
    r.m_time = m_timePending;
    r.m_nWinding = winding;
    r.m_nTap = tap;
    r.m_nPhase = phase;
    BuildWindingTapText(status, r.m_strDescription, winding, tap, phase, setup.GetYnZnMeas());
    r.m_fCurrent = m_afLive[static_cast<size_t>(LIVE_I0 + channel)];
    // One call fills the probe readings, the manual temperature and the mean, so the three stored
    // values belong to the same moment.
    ComputeMeanTemperature(setup, status.GetProbe(), &r.m_afSensor, &r.m_fManualTemp,
                           &r.m_fMeanTemp);
    r.m_fResistance = m_afLive[static_cast<size_t>(channel)];
    m_records.SetDataPresent(true);
    return true;
}

bool CMeasDataRes::AddRecordByName(const CSetupData& setup, const CMeasStatus& status, int channel,
                                   std::wstring_view description, int& index) {
    if (!IsSecondChannel(channel) ||
        !IsDefinedFloat(m_afLive[static_cast<size_t>(LIVE_SECOND_R0 + channel)])) {
        return false;
    }
    int slot = setup.GetOverwriteRes() == 1 ? FindRecordByName(description) : -1;
    if (slot < 0) {
        slot = GetCount();
    }
    index = slot;
    if (!m_records.IsSlot(slot)) {
        return false;
    }
    // Channel 0 freezes the current and temperatures for the whole group; channels 1 and 2 then
    // carry the same values, even if the probes have moved on. A refused record has returned by
    // now and leaves the snapshot as it was.
    if (channel == 0) {
        s_snapshot.fSourceCurrent = m_afLive[LIVE_SOURCE_I];
        ComputeMeanTemperature(setup, status.GetProbe(), &s_snapshot.afSensor,
                               &s_snapshot.fManualTemp, &s_snapshot.fMeanTemp);
    }
    CResRecord& r = m_records.GetRecord(slot);
    r.m_time = m_timePending;
    // Winding -1 is the mark of a named record that Print and SelectForPrint test for. The phase
    // field holds the channel instead.
    r.m_nWinding = -1;
    r.m_nTap = -1;
    r.m_nPhase = channel;
    r.m_strDescription = description;
    r.m_fCurrent = s_snapshot.fSourceCurrent;
    r.m_fManualTemp = s_snapshot.fManualTemp;
    r.m_fMeanTemp = s_snapshot.fMeanTemp;
    r.m_afSensor = s_snapshot.afSensor;
    r.m_fResistance = m_afLive[static_cast<size_t>(LIVE_SECOND_R0 + channel)];
    // Later corrections with TempSource::LastNamed use this mean.
    m_afLive[LIVE_NAMED_TEMP] = r.m_fMeanTemp;
    // A resistor by its label hangs on no winding of the definition: as on import, its record
    // locks none of the definition's editors, so the data-present flag stays as it is.
    return true;
}

// Averages the active probes and, if switched on, the manual temperature, which weighs as much as
// one probe: probes at 20 and 22 with a manual 24 give 66 / 3 = 22. The three pointers may be null
// when a caller wants just the mean.
float CMeasDataRes::ComputeMeanTemperature(const CSetupData& setup, const ProbeLive& live,
                                           ProbeValues* pReadings, float* pManual, float* pMean) {
    double sum = 0.0;
    int count = 0;
    for (int g = 0; g < PROBE_GROUPS; ++g) {
        for (int c = 0; c < PROBE_CHANNELS; ++c) {
            // Group 0 has fewer channels than the others. Its surplus places are skipped, so the
            // caller's array keeps what it held there.
            if (g == 0 && c >= PROBE_GROUP0_CHANNELS) {
                continue;
            }
            float v = NO_VALUE_FLOAT;
            const float t = CProbeTable::GetValue(live, g, c);
            if (setup.GetSensor(g, c).Act == 1 && IsDefinedFloat(t)) {
                v = t;
                sum += static_cast<double>(v);
                ++count;
            }
            // An inactive probe or one without a reading is stored as no value, so the record
            // shows which probes went into the mean.
            if (pReadings != nullptr) {
                (*pReadings)[static_cast<size_t>(g * PROBE_CHANNELS + c)] = v;
            }
        }
    }
    float manual = NO_VALUE_FLOAT;
    if (setup.GetTempManInput() != 0) {
        manual = setup.GetTempManual();
        if (IsDefinedFloat(manual)) {
            sum += static_cast<double>(manual);
            ++count;
        }
    }
    if (pManual != nullptr) {
        *pManual = manual;
    }
    // With no temperature at all the mean is no value, which also avoids dividing by 0.
    const float mean = count > 0 ? static_cast<float>(sum / count) : NO_VALUE_FLOAT;
    if (pMean != nullptr) {
        *pMean = mean;
    }
    return mean;
}

// A named record has no winding, so the wire constant of winding 0 is used for it.
float CMeasDataRes::GetCorrectedResistance(const CResRecord& record, const CStoreContext& context) {
    const int winding = record.m_nWinding >= 0 ? record.m_nWinding : 0;
    return ComputeTempCorrected(context.setup, record.m_fResistance, record.m_fMeanTemp,
                                context.dut.GetWireTempConstant(winding));
}

// The channel is an index into the live values, which lets GetCorrectedSecondResistance pass its
// own offset index. The constant k comes from the caller, since a live value isn't tied to a
// winding.
float CMeasDataRes::GetCorrectedLiveResistance(int channel, float k, TempSource source,
                                               const CSetupData& setup,
                                               const ProbeLive& live) const {
    const float t = source == TempSource::LastNamed ? m_afLive[LIVE_NAMED_TEMP]
                                                    : ComputeMeanTemperature(setup, live);
    return ComputeTempCorrected(setup, GetLiveValue(channel), t, k);
}

// The channel is tested before the offset is added; afterwards a wrong one could look like a valid
// live index.
float CMeasDataRes::GetCorrectedSecondResistance(int channel, float k, TempSource source,
                                                 const CSetupData& setup,
                                                 const ProbeLive& live) const {
    return IsSecondChannel(channel)
               ? GetCorrectedLiveResistance(LIVE_SECOND_R0 + channel, k, source, setup, live)
               : NO_VALUE_FLOAT;
}

float CMeasDataRes::GetLiveValue(int i) const {
    return i >= 0 && i < RES_LIVE_VALUES ? m_afLive[static_cast<size_t>(i)] : NO_VALUE_FLOAT;
}

// An index out of range is ignored without notice.
void CMeasDataRes::SetLiveValue(int i, float v) {
    if (i >= 0 && i < RES_LIVE_VALUES) {
        m_afLive[static_cast<size_t>(i)] = v;
    }
}

void CMeasDataRes::ClearLiveValues() {
    // These are plain indices, so the list has to follow if the live values are renumbered. Values
    // not listed keep their last state.
    for (const int i : {0, 1, 4, 5, 6}) {
        m_afLive[static_cast<size_t>(i)] = NO_VALUE_FLOAT;
    }
}

void CMeasDataRes::ClearLiveResistances() {
    ClearLiveResistance(0);
    ClearLiveResistance(1);
}

// The current of the channel stays. AddRecord refuses the channel until a new resistance is set.
void CMeasDataRes::ClearLiveResistance(int channel) {
    if (channel == 0 || channel == 1) {
        m_afLive[static_cast<size_t>(channel)] = NO_VALUE_FLOAT;
    }
}

// Until a new value is set, AddRecordByName refuses this channel.
void CMeasDataRes::ClearSecondResistance(int channel) {
    if (IsSecondChannel(channel)) {
        m_afLive[static_cast<size_t>(LIVE_SECOND_R0 + channel)] = NO_VALUE_FLOAT;
    }
}

std::wstring CMeasDataRes::FormatResistanceValue(int channel) const {
    return ValueUnitFloatText(GetLiveValue(channel), 5, prefixmode::kAuto, kUnitOhm);
}

std::wstring CMeasDataRes::FormatCurrentValue(int channel) const {
    // Channels other than 0 and 1 are stopped here, because LIVE_I0 plus a larger number would
    // fetch some other live value.
    return ValueUnitFloatText(
        channel == 0 || channel == 1 ? GetLiveValue(LIVE_I0 + channel) : NO_VALUE_FLOAT, 3,
        prefixmode::kAuto, kUnitAmpere);
}

std::wstring CMeasDataRes::FormatSourceCurrentValue() const {
    return ValueUnitFloatText(m_afLive[LIVE_SOURCE_I], 3, prefixmode::kAuto, kUnitAmpere);
}

std::wstring CMeasDataRes::FormatSecondResistance(int channel) const {
    return FormatResistance(
        IsSecondChannel(channel) ? GetLiveValue(LIVE_SECOND_R0 + channel) : NO_VALUE_FLOAT, false);
}

std::wstring CMeasDataRes::FormatCorrectedLiveResistance(int channel, float k, TempSource source,
                                                         const CSetupData& setup,
                                                         const ProbeLive& live) const {
    return FormatResistance(GetCorrectedLiveResistance(channel, k, source, setup, live), false);
}

std::wstring CMeasDataRes::FormatCorrectedSecondResistance(int channel, float k, TempSource source,
                                                           const CSetupData& setup,
                                                           const ProbeLive& live) const {
    return FormatResistance(GetCorrectedSecondResistance(channel, k, source, setup, live), false);
}

// Raw leaves out prefix and unit, for the export and the printout, whose headings are separate.
std::wstring CMeasDataRes::FormatRecordCurrent(const CResRecord& record, bool raw) {
    return raw ? FormatSignificant(record.m_fCurrent, 3)
               : ValueUnitFloatText(record.m_fCurrent, 3, prefixmode::kAuto, kUnitAmpere);
}

std::wstring CMeasDataRes::FormatRecordTemperature(const CResRecord& record, bool raw) {
    // One fixed decimal in both forms, unlike the current, which is given to 3 digits.
    return raw ? FormatSignificant(record.m_fMeanTemp, FixedDecimals(1))
               : ValueUnitFloatText(record.m_fMeanTemp, FixedDecimals(1), prefixmode::kNone,
                                    kUnitDegreeCelsius);
}

std::wstring CMeasDataRes::FormatResistance(float value, bool raw) {
    return FormatResistanceMode(value, raw ? 0 : 1);
}

// All resistance texts end up here with 5 digits. Mode 0 is the bare number for the export, mode 1
// adds prefix and ohm sign for display, and mode 2 keeps the prefix but passes no unit, for the
// printout with the unit in its heading. Any other mode gives an empty text.
std::wstring CMeasDataRes::FormatResistanceMode(float value, int mode) {
    switch (mode) {
        case 0:
            return FormatSignificant(value, 5);
        case 1:
            return ValueUnitFloatText(value, 5, prefixmode::kAuto, kUnitOhm);
        case 2:
            return ValueUnitFloatText(value, 5, prefixmode::kAuto, 0);
        default:
            return {};
    }
}

std::wstring CMeasDataRes::FormatRecordResistance(const CResRecord& record, int mode) {
    return FormatResistanceMode(record.m_fResistance, mode);
}

// Corrects at the time of the call from the stored resistance and mean temperature, so a changed
// reference temperature shows up in old records without storing them again.
std::wstring CMeasDataRes::FormatRecordCorrectedResistance(const CResRecord& record, int mode,
                                                           const CStoreContext& context) {
    return FormatResistanceMode(GetCorrectedResistance(record, context), mode);
}
