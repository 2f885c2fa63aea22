/*
 * Records cooling curves as series of resistance samples with temperatures, and loads, saves,
 * exports and prints them. Live values arrive through the two Take methods. After StampTime,
 * AddRecord or AddRecordByName ties a channel to a series, and AddSample or AddSample2 then
 * appends to that series from the live block, with the elapsed time and sample number set
 * beforehand. The first channel set is keyed by winding, tap and phase; the second by name, with a
 * winding of -1, and printing tells the two kinds apart by that winding.
 */
#include "testrecord/MeasDataHR.h"

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <fmt/xchar.h>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "foundation/UnitTexts.h"
#include "instrument/meas/DutNames.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/TapNames.h"
#include "testrecord/MeasDataSensorSeries.h"
#include "testrecord/SetupData.h"

namespace {

constexpr uint32_t kThreeDigits = 3;
constexpr uint32_t kFiveDigits = 5;
constexpr int kPrintLimit = 9;
// Averaging flags 0..5 of the settings select Oil, Rad. Top, Rad. Bot., Winding, Core, Oil Top.
constexpr std::array<int, 6> kAveragedMeans{1, 2, 3, 4, 5, MEAN_OIL_TOP};

// Gives the plain number without unit or prefix, for columns whose heading already says what they
// hold.
std::wstring RawOrNoValue(float v, uint32_t format) {
    return IsDefinedFloat(v) ? FormatSignificant(v, format) : NO_VALUE_TEXT;
}

}  // namespace

// The arrays are zeros by default, which would pass for readings of 0 degrees, so both are filled
// with the no-value mark.
CHRSample::CHRSample() {
    afReading.fill(NO_VALUE_FLOAT);
    afMean.fill(NO_VALUE_FLOAT);
}

// The reset goes field by field, so a field added to the series has to be added here as well
// unless it is meant to survive.
void CHRSeries::Clear() {
    nTime = 0;
    nWinding = -1;
    nTap = -1;
    nPhase = -1;
    strName.clear();
    nInterval = 0;
    aSamples.Clear();
}

CMeasDataHR::CMeasDataHR(CMeasStatus* pLiveStatus)
    : m_pLiveStatus(pLiveStatus), m_frame(HR_APP_ID, pLiveStatus) {
    // Words 0 and 1 hold the resistances of the first channel set, 2 and 3 its currents, 4 to 6
    // the resistances of the second set and 7 the source current. The numeric offsets in the
    // methods below rely on this layout.
    m_afLive.fill(NO_VALUE_FLOAT);
    m_afMean.fill(NO_VALUE_FLOAT);
    m_snapshot.afReading.fill(NO_VALUE_FLOAT);
    Reset();
}

int CMeasDataHR::GetSampleCount(int i) const {
    // An index that is no slot counts as empty instead of throwing, so the -1 of a channel without
    // a series can be passed in.
    return m_frame.IsSlot(i) ? CountSamples(GetRecord(i).aSamples) : 0;
}

int CMeasDataHR::FindRecord(int winding, int tap, int phase) const {
    // The tap is part of the key: the same winding and phase at another tap is a curve of its own.
    return m_frame.FindFirst([&](const CHRSeries& s) {
        return s.nWinding == winding && s.nTap == tap && s.nPhase == phase;
    });
}

int CMeasDataHR::FindRecordByWindingPhase(int winding, int phase) const {
    // The tap is ignored here, so of several curves at different taps the one in the lowest slot
    // is found.
    return m_frame.FindFirst(
        [&](const CHRSeries& s) { return s.nWinding == winding && s.nPhase == phase; });
}

int CMeasDataHR::FindRecordByName(std::wstring_view name) const {
    return m_frame.FindFirst([&](const CHRSeries& s) { return s.strName == name; });
}

void CMeasDataHR::TakeLiveValues(const ResistanceLiveValues& live, int winding0, int winding1) {
    const std::array<int, HR_FIRST_SET_CHANNELS> windings{winding0, winding1};
    for (int k = 0; k < HR_FIRST_SET_CHANNELS; ++k) {
        // A channel with another winding keeps its old resistance, while its current is still
        // taken. With windings 1 and -1, words 0, 2 and 3 are renewed and word 1 stays.
        if (windings[k] >= 0 && windings[k] <= 2) {
            m_afLive[k] = live.Resistance[k];
        }
        m_afLive[2 + k] = live.Current[k];
    }
}

void CMeasDataHR::TakeLiveSourceValues(const ResistanceLiveValues& live, int n) {
    // The limit keeps the loop within words 4 to 6, so that it cannot run into the source current
    // in word 7. An n of 5 becomes 3 and a negative n becomes 0; with n = 2, word 6 keeps its old
    // value.
    const int count = std::clamp(n, 0, HR_SECOND_SET_CHANNELS);
    for (int k = 0; k < count; ++k) {
        m_afLive[4 + k] = live.Resistance[k];
    }
    m_afLive[7] = live.Current[0];
}

void CMeasDataHR::ClearLiveValues() {
    // The currents in words 2, 3 and 7 are left standing; just the resistances and the temperature
    // results lose their values.
    for (const int word : {0, 1, 4, 5, 6}) {
        m_afLive[word] = NO_VALUE_FLOAT;
    }
    m_fAverageTemp = NO_VALUE_FLOAT;
    m_afMean.fill(NO_VALUE_FLOAT);
}

void CMeasDataHR::ClearSecondSetValues() {
    for (const int word : {4, 5, 6}) {
        m_afLive[word] = NO_VALUE_FLOAT;
    }
}

void CMeasDataHR::ComputeMeanTemperatures(const CSetupData& settings,
                                          const ProbeValues& temperatures, ProbeValues* pReadings) {
    ProbeValues readings{};
    // The call also fills the readings, which the validity flags below are derived from. The
    // means, the flags and the average are members, so each call replaces the results of the one
    // before.
    m_afMean = ComputePositionMeans(settings, temperatures, readings);
    for (int k = 0; k < PROBE_VALUES; ++k) {
        m_abReadingValid[k] = IsDefinedFloat(readings[k]) ? 1 : 0;
    }
    if (pReadings != nullptr) {
        *pReadings = readings;
    }
    // The average is taken over position means, not over single sensors, so a position with many
    // sensors weighs no more than one with few. With flags 0 and 3 set, Oil at 60 and Winding at
    // 80 give 70; if Winding has no value, the result is 60.
    double sum = 0.0;
    int count = 0;
    for (size_t f = 0; f < kAveragedMeans.size(); ++f) {
        const float mean = m_afMean[kAveragedMeans[f]];
        if (settings.GetAvgTemp(static_cast<int>(f)) != 0 && IsDefinedFloat(mean)) {
            sum += mean;
            ++count;
        }
    }
    // With no position selected or none defined the count is 0, and the result is no value instead
    // of a division by zero.
    m_fAverageTemp = count > 0 ? static_cast<float>(sum / count) : NO_VALUE_FLOAT;
}

int CMeasDataHR::StartSeries(int winding, int tap, int phase, std::wstring name, uint16_t interval,
                             const CSetupData& settings) {
    const std::optional<int> free = m_frame.SlotForNew();
    if (!free) {
        return -1;
    }
    CHRSeries& series = GetRecord(*free);
    // Clear leaves the sensor table alone; the copy from the settings below replaces it.
    series.Clear();
    // A time of 0 would leave the slot marked as unused, so StampTime has to come before a series
    // is started.
    series.nTime = m_nPendingTime;
    series.nWinding = winding;
    series.nTap = tap;
    series.nPhase = phase;
    series.strName = std::move(name);
    series.nInterval = interval;
    CopySettingsSensors(settings, series.aSensors);
    return *free;
}

bool CMeasDataHR::AddRecord(int k, int winding, int tap, int phase, uint16_t interval,
                            const CSetupData& settings) {
    int slot = FindRecord(winding, tap, phase);
    if (slot >= 0) {
        // A known key continues its old series: new samples are appended to it, and its start
        // time, name and sensor table stay as they were. Just the interval follows the new call.
        GetRecord(slot).nInterval = interval;
    } else {
        std::wstring name;
        // The name is built from the measurement status; a store without one leaves it empty.
        if (m_pLiveStatus != nullptr) {
            BuildWindingTapText(*m_pLiveStatus, name, winding, tap, phase, settings.GetYnZnMeas());
        }
        slot = StartSeries(winding, tap, phase, std::move(name), interval, settings);
    }
    // The slot is noted even when it is -1, so a channel that found no room is detached from its
    // earlier series and its samples are refused. A k outside the first set throws.
    m_anChannelSeries.at(k) = slot;
    return slot >= 0;
}

bool CMeasDataHR::AddRecordByName(int k, std::wstring_view name, const CSetupData& settings) {
    int slot = FindRecordByName(name);
    if (slot < 0) {
        // Winding and tap stay at -1, which marks the series as one known by name, and the channel
        // number takes the place of the phase. A name that already exists keeps its series with
        // the interval it had.
        slot = StartSeries(-1, -1, k, std::wstring(name), settings.GetHeatRunInterval(), settings);
    }
    m_anChannelSeries2.at(k) = slot;
    return slot >= 0;
}

CHRSample* CMeasDataHR::NextSample(int series, float resistance) {
    // This turns away a channel without a series, whose slot is -1, and a resistance that has not
    // been measured, so neither uses up a sample.
    if (!m_frame.IsSlot(series) || !IsDefinedFloat(resistance)) {
        return nullptr;
    }
    // The count doubles as the index of the next sample: with 3 samples held, the new one goes to
    // index 3. At 500 the series is full and further samples are refused.
    const int n = GetSampleCount(series);
    if (n >= HR_SAMPLES) {
        return nullptr;
    }
    CHRSample& sample = GetRecord(series).aSamples[n];
    // A negative time marks a sample as unused, so the unsigned value is capped before the cast.
    // SetElapsedMs itself yields at most 4294967 seconds, far below the cap.
    sample.nElapsed = static_cast<int32_t>(std::min<uint32_t>(m_nElapsed, INT32_MAX));
    // The number is that of the recording step, so samples taken on several channels in one step
    // share it.
    sample.nNumber = m_nSamplesTaken;
    sample.fResistance = resistance;
    return &sample;
}

bool CMeasDataHR::AddSample(int k, const CSetupData& settings, const ProbeValues& temperatures) {
    CHRSample* sample = NextSample(GetChannelSeries(k), m_afLive.at(k));
    if (sample == nullptr) {
        return false;
    }
    sample->fCurrent = m_afLive[2 + k];
    // This has to run before the two lines below, which copy the means and the average it has just
    // renewed.
    ComputeMeanTemperatures(settings, temperatures, &sample->afReading);
    sample->afMean = m_afMean;
    sample->fAverageTemp = m_fAverageTemp;
    m_frame.SetDataPresent(true);
    return true;
}

bool CMeasDataHR::AddSample2(int k, const CSetupData& settings, const ProbeValues& temperatures) {
    CHRSample* sample = NextSample(GetChannelSeries2(k), m_afLive.at(4 + k));
    if (sample == nullptr) {
        return false;
    }
    // Channels 1 and 2 belong to the same recording step as channel 0 and carry its values.
    if (k == 0) {
        // Channel 0 has to be added first in a step, because it fills the snapshot and renews the
        // means that the other two channels copy.
        m_snapshot.fSourceCurrent = m_afLive[7];
        ComputeMeanTemperatures(settings, temperatures, &m_snapshot.afReading);
    }
    sample->fCurrent = m_snapshot.fSourceCurrent;
    sample->afReading = m_snapshot.afReading;
    sample->afMean = m_afMean;
    sample->fAverageTemp = m_fAverageTemp;
    return true;
}

void CMeasDataHR::ClearSample(int i, int j) {
    // The sample is marked unused in place; later samples are not moved up. Indices outside the
    // store throw.
    GetSample(i, j).Clear();
}

bool CMeasDataHR::Store(CMyBinFile& file) const {
    return StoreBlock(file, [this](CMyBinFile& f) { return StoreBody(f); });
}

bool CMeasDataHR::StoreBody(CMyBinFile& file) const {
    return RunGuarded([&] {
        // The order of the writes is the file layout, and LoadBody reads the same fields in the
        // same order. A change here needs the matching change there.
        m_frame.WriteRecords(file, [](CMyBinFile& f, const CHRSeries& series) {
            WriteTime(f, series.nTime);
            WriteInt(f, series.nWinding);
            WriteInt(f, series.nTap);
            WriteInt(f, series.nPhase);
            f.WriteString(series.strName);
            f.WriteWord(series.nInterval);
            StoreSensorTable(f, series.aSensors);
            WriteSamples(f, series.aSamples, [](CMyBinFile& g, const CHRSample& sample) {
                WriteFloat(g, sample.fCurrent);
                WriteFloat(g, sample.fAverageTemp);
                WriteFloat(g, sample.fResistance);
                for (const float v : sample.afMean) {
                    WriteFloat(g, v);
                }
            });
        });
    });
}

bool CMeasDataHR::Load(CMyBinFile& file) {
    return LoadBlock(file, [this](CMyBinFile& f) { return LoadBody(f); });
}

bool CMeasDataHR::LoadBody(CMyBinFile& file) {
    // Series are read into separate slots and handed over after a complete read, so a file that
    // breaks off midway does not disturb the curves already held.
    CStoreFrame<CHRSeries, HR_SERIES>::Slots loaded;
    const bool ok = RunGuarded([&] {
        loaded = m_frame.ReadRecords(file, [](CMyBinFile& f, CHRSeries& series) {
            series.nTime = ReadTime(f);
            series.nWinding = ReadInt(f);
            series.nTap = ReadInt(f);
            series.nPhase = ReadInt(f);
            f.ReadString(series.strName);
            series.nInterval = f.ReadWord();
            LoadSensorTable(f, series.aSensors);
            ReadSamples(f, series.aSamples, [](CMyBinFile& g, CHRSample& sample) {
                sample.fCurrent = ReadFloat(g);
                sample.fAverageTemp = ReadFloat(g);
                sample.fResistance = ReadFloat(g);
                for (float& v : sample.afMean) {
                    v = ReadFloat(g);
                }
            });
        });
    });
    if (ok) {
        m_frame.TakeRecords(std::move(loaded));
    }
    return ok;
}

void CMeasDataHR::ReadXml(XmlNode measurement) {
    // Unlike Load, this empties the store before reading, so the old curves are gone whatever the
    // element contains.
    Reset();
    bool anyKeyed = false;
    ReadXmlRecords(measurement, L"HeatRun", HR_SERIES, [&](XmlNode node, int slot) {
        CHRSeries& series = GetRecord(slot);
        XmlGetAttrDateTime(node, L"Time", series.nTime, XmlKeep::No);
        XmlGetAttrInt(node, L"Winding", series.nWinding, XmlKeep::No);
        XmlGetAttrInt(node, L"Tap", series.nTap, XmlKeep::No);
        XmlGetAttrInt(node, L"Phase", series.nPhase, XmlKeep::No);
        XmlGetAttr(node, L"Description", series.strName, XmlKeep::No);
        XmlGetAttrWord(node, L"Interval", series.nInterval, XmlKeep::No);
        ReadSensorTableXml(node, series.aSensors);
        ReadXmlSamples(node, L"A12", series.aSamples,
                       [](XmlNode item, CHRSample& sample, bool fullLayout) {
                           // Fields 0 and 1 are not read in this callback. The position means
                           // start at field 5, and fullLayout is passed on to their reader.
                           sample.fCurrent = XmlFieldFloat(item, 2);
                           sample.fAverageTemp = XmlFieldFloat(item, 3);
                           sample.fResistance = XmlFieldFloat(item, 4);
                           ReadXmlMeans(item, 5, fullLayout, sample.afMean);
                       });
        // Series known by name have a winding of -1 and do not raise the data-present flag here.
        anyKeyed = anyKeyed || series.nWinding >= 0;
    });
    if (anyKeyed) {
        m_frame.SetDataPresent(true);
    }
}

std::wstring CMeasDataHR::FormatResistanceValue(int i) const {
    // The index is the word of the live block itself: 0 and 1 for the first set, 4 to 6 for the
    // second. The other words are currents.
    return ValueUnitFloatText(m_afLive.at(i), kFiveDigits, prefixmode::kAuto, kUnitOhm);
}

std::wstring CMeasDataHR::FormatCurrentValue(int i) const {
    // Here the index is the channel, 0 or 1, and the offset leads to its current: channel 1 reads
    // word 3.
    return ValueUnitFloatText(m_afLive.at(2 + i), kThreeDigits, prefixmode::kAuto, kUnitAmpere);
}

std::wstring CMeasDataHR::FormatSourceCurrentValue() const {
    return ValueUnitFloatText(m_afLive[7], kThreeDigits, prefixmode::kAuto, kUnitAmpere);
}

std::wstring CMeasDataHR::FormatSampleCurrent(const CHRSample& sample, bool raw) {
    return raw ? RawOrNoValue(sample.fCurrent, kThreeDigits)
               : ValueUnitFloatText(sample.fCurrent, kThreeDigits, prefixmode::kAuto, kUnitAmpere);
}

std::wstring CMeasDataHR::FormatSampleTemperature(const CHRSample& sample, bool raw) {
    return FormatTemperature(sample.fAverageTemp, raw);
}

std::wstring CMeasDataHR::FormatSampleResistance(const CHRSample& sample, int mode) {
    switch (mode) {
        case 0:
            return RawOrNoValue(sample.fResistance, kFiveDigits);
        case 1:
            return ValueUnitFloatText(sample.fResistance, kFiveDigits, prefixmode::kAuto, kUnitOhm);
        default:
            // Print uses this form: its heading already names the ohm, but the prefix varies with
            // the value and has to stay beside the number.
            return ValueUnitFloatText(sample.fResistance, kFiveDigits, prefixmode::kAuto, 0);
    }
}

std::wstring CMeasDataHR::FormatSampleSensorTemp(const CHRSample& sample, bool raw, int group,
                                                 int channel) {
    // The table is flat, with the channels of one group side by side. The bounds check covers the
    // whole table, so a channel that is too large reads from the next group instead of throwing.
    return FormatTemperature(sample.afReading.at(group * PROBE_CHANNELS + channel), raw);
}

std::wstring CMeasDataHR::FormatSampleTime(const CHRSample& sample) {
    return FormatSecondsAsTime(0, sample.nElapsed);
}

std::wstring CMeasDataHR::FormatSensorEnabled(int i, int group, int channel) const {
    // The leading colons are needed, because the member of the same name hides the free function.
    return ::FormatSensorEnabled(GetRecord(i).aSensors.at(group * PROBE_CHANNELS + channel));
}

std::wstring CMeasDataHR::FormatAverageTemp(const CSetupData& settings,
                                            const ProbeValues& temperatures) {
    // Asking for the text recomputes the stored means, validity flags and average, so GetMeans and
    // GetAverageTemp return the new results afterwards.
    ComputeMeanTemperatures(settings, temperatures, nullptr);
    return FormatTemperature(m_fAverageTemp, false);
}

void CMeasDataHR::ExportCsv(std::vector<std::wstring>& lines) const {
    const int count = GetCount();
    CSensorSeriesExport section(lines, 6042,
                                {6036u, 6037u, 6043u, 6044u, 6045u, 6038u, 6040u, 6039u, 6101u,
                                 6102u, 6103u, 6104u, 6166u, 6167u, 6107u, 6105u},
                                count > 0);
    for (int i = 0; i < count; ++i) {
        const CHRSeries& series = GetRecord(i);
        section.StartSeries(series.aSensors,
                            {FormatDateTime(series.nTime), series.strName,
                             ValueUnitIntText(series.nInterval, prefixmode::kNone, kUnitSecond)});
        const int n = GetSampleCount(i);
        for (int j = 0; j < n; ++j) {
            const CHRSample& sample = series.aSamples[j];
            // The raw forms are used so that a column carries no changing prefix. The position
            // means are appended after these five fields, and the sensor readings are passed
            // separately.
            std::vector<std::wstring> fields{FormatSampleTime(sample), IntToText(sample.nNumber),
                                             FormatSampleCurrent(sample, true),
                                             FormatSampleResistance(sample, 0),
                                             FormatSampleTemperature(sample, true)};
            CSensorSeriesExport::AppendMeans(fields, sample.afMean);
            section.AddSample(fields, sample.afReading);
        }
    }
    section.Finish();
}

std::vector<bool> CMeasDataHR::SelectForPrint(bool automated, int resistors,
                                              const CMeasStatus* pStatus) const {
    std::vector<bool> selected(HR_SERIES, false);
    int taken = 0;
    std::set<std::pair<int, int>> pairs;
    // This start value only has to differ from real names. An empty string would make an unnamed
    // series look like a repeat and skip it.
    std::wstring lastName = L"\u2022";
    // The walk goes from the newest slot to the oldest, so the first hit for a key is its latest
    // curve, and the limit drops the oldest ones. With resistors = 2 and the names A, B, C, the
    // series C and B are chosen.
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (automated ? taken >= kPrintLimit : taken >= resistors) {
            break;
        }
        const CHRSeries& s = GetRecord(i);
        if (automated) {
            if (s.nWinding < 0 || pairs.contains({s.nWinding, s.nPhase})) {
                continue;
            }
            // Without a status, or for a winding without a tap changer, any tap is accepted. The
            // null test must stay first, as the other two conditions use the status.
            const bool atCurrentTap = pStatus == nullptr ||
                                      !pStatus->GetDut().HasTapChanger(s.nWinding) ||
                                      s.nTap == pStatus->GetTap(s.nWinding);
            if (!atCurrentTap) {
                continue;
            }
            // The pair is noted after the tap test, so a newer curve at another tap does not block
            // an older one at the current tap. With the tap at 3, a newer curve at tap 5 is passed
            // over and the older one at tap 3 is chosen.
            pairs.insert({s.nWinding, s.nPhase});
        } else {
            if (s.nWinding != -1 || s.strName == lastName) {
                continue;
            }
            lastName = s.strName;
        }
        selected[i] = true;
        ++taken;
    }
    return selected;
}

void CMeasDataHR::Print(CSerialPrinter& printer, bool all, const CSetupData& settings,
                        const CMeasStatus* pStatus) const {
    PrintStoreTitle(printer, L"COOLING CURVE MEASUREMENT", {});
    const bool automated = settings.GetAutoMode();
    // The value of GetClsMode serves as the number of resistors, which limits the selection when
    // the automated mode is off.
    const std::vector<bool> selected =
        all ? std::vector<bool>(HR_SERIES, true)
            : SelectForPrint(automated, settings.GetClsMode(), pStatus);
    for (int i = 0; i < GetCount(); ++i) {
        const CHRSeries& series = GetRecord(i);
        // This filter holds even when all is set: automated mode prints the curves with a winding,
        // the other mode those known by name.
        const bool fits = automated ? series.nWinding >= 0 : series.nWinding == -1;
        if (!fits || !selected[i]) {
            continue;
        }
        printer.PrintLine(PrinterLineText(series.strName));
        printer.PrintLine(
            fmt::format(L"   {}    {}  {}  {}", L"Time", L"I[A]", L"T[\u00B0C]", L"R[\u03A9]"));
        const int n = GetSampleCount(i);
        for (int j = 0; j < n; ++j) {
            const CHRSample& sample = series.aSamples[j];
            // The padding lines the values up under the heading; the resistance comes last and
            // needs none.
            printer.PrintLine(fmt::format(L" {}{}{}{}", PadRight(FormatSampleTime(sample), 10),
                                          PadRight(FormatSampleCurrent(sample, true), 6),
                                          PadRight(FormatSampleTemperature(sample, true), 6),
                                          WithoutBlanks(FormatSampleResistance(sample, 2))));
        }
        printer.FeedDots(8);
    }
    PrintStoreEnd(printer);
}
