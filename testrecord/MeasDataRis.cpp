/*
 * Keeps the recordings of a temperature rise test as a fixed number of data sets, each with a copy
 * of its settings and sensor table, a run of samples and two step marks. StartRecord prepares a
 * data set. For each sample ComputeMeanTemperatures must run first: it leaves means and readings
 * in pending members, which AddSample copies into the next free sample before ComputeGradients
 * derives the rises per hour from the samples already there. The pending members belong to no data
 * set, so they always describe the latest computation. Binary storage, XML import, CSV export and
 * printing then work on the stored sets alone.
 */
#include "testrecord/MeasDataRis.h"

#include <algorithm>
#include <cmath>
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
#include "instrument/meas/MeasStatus.h"
#include "testrecord/MeasDataSensorSeries.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/SetupData.h"

namespace {

// In seconds, like nElapsed. ComputeGradients uses it as the length of its look-back window and
// writes the same hour again as 3600.0 in its scaling, so the two must change together.
constexpr int kHour = 3600;

}  // namespace

// Every value starts as no value, so that a position without a sensor is not taken for one
// measured at zero degrees.
CRisSample::CRisSample() {
    afReading.fill(NO_VALUE_FLOAT);
    afMean.fill(NO_VALUE_FLOAT);
    afGradient.fill(NO_VALUE_FLOAT);
}

// The sensor table aSensors is not touched here, so it outlives the clearing of the samples and
// settings.
void CRisDataSet::Clear() {
    nStartTime = 0;
    nInterval = 0;
    fStep1Time = 0.0f;
    fStep2Time = 0.0f;
    fDeltaT = 0.0f;
    nStep1Count = 0;
    nStep2Count = 0;
    aSamples.Clear();
}

// ClearPending covers the means and gradients but not the readings, which is why m_afReading is
// filled separately.
CMeasDataRis::CMeasDataRis(CMeasStatus* pLiveStatus) : m_frame(RIS_APP_ID, pLiveStatus) {
    ClearPending();
    m_afReading.fill(NO_VALUE_FLOAT);
    Reset();
}

// Only the stored records are reset. The pending means, gradients and readings and the selected
// data set stay as they are.
void CMeasDataRis::Reset() {
    m_frame.Reset();
}

// Counts the used sets wherever they lie. With only sets 0 and 2 in use the result is 2, so it is
// no bound for a loop over the slots; the export and the printout visit every slot instead.
int CMeasDataRis::GetCount() const {
    int n = 0;
    for (int i = 0; i < RIS_DATA_SETS; ++i) {
        n += m_frame.GetRecord(i).IsUsed() ? 1 : 0;
    }
    return n;
}

// An index that is no slot counts as zero samples, so callers may pass one without checking.
int CMeasDataRis::GetSampleCount(int i) const {
    return m_frame.IsSlot(i) ? CountSamples(GetRecord(i).aSamples) : 0;
}

void CMeasDataRis::ClearSample(int i, int j) {
    GetSample(i, j).Clear();
}

void CMeasDataRis::ClearPending() {
    m_afMean.fill(NO_VALUE_FLOAT);
    m_afGradient.fill(NO_VALUE_FLOAT);
}

// The count so far is also the one-based number of the last sample, and that is how the mark is
// read later: with 12 samples the mark is 12 and the step ended at aSamples[11]. Without samples
// the mark is 0, which reads as not done.
void CMeasDataRis::SetStep1Count() {
    if (m_frame.IsSlot(m_nDataSet)) {
        GetRecord(m_nDataSet).nStep1Count = GetSampleCount(m_nDataSet);
    }
}

void CMeasDataRis::SetStep2Count() {
    if (m_frame.IsSlot(m_nDataSet)) {
        GetRecord(m_nDataSet).nStep2Count = GetSampleCount(m_nDataSet);
    }
}

// StartRecord does not touch these marks, so reusing a data set takes this call as well.
void CMeasDataRis::ClearStepCounts(int i) {
    CRisDataSet& set = GetRecord(i);
    set.nStep1Count = 0;
    set.nStep2Count = 0;
}

// The settings and sensor table are copied into the set, so later changes to the setup do not
// alter what a recording says about itself.
bool CMeasDataRis::StartRecord(int i, const CSetupData& settings) {
    CRisDataSet& set = GetRecord(i);
    // The start time stays unset until AddSample stores the first sample. Until then the export
    // and the printout pass over this set.
    set.nStartTime = 0;
    set.nInterval = settings.GetTemperatureRiseInterval();
    set.fStep1Time = settings.GetStep1Time();
    set.fStep2Time = settings.GetStep2Time();
    set.fDeltaT = settings.GetDeltaT();
    CopySettingsSensors(settings, set.aSensors);
    set.aSamples.Clear();
    return true;
}

void CMeasDataRis::ComputeMeanTemperatures(const CSetupData& settings,
                                           const ProbeValues& temperatures) {
    // One call yields both results: the means per position as return value and the single readings
    // through the last argument. The validity flags are derived from those readings and must
    // follow them.
    m_afMean = ComputePositionMeans(settings, temperatures, m_afReading);
    for (int k = 0; k < PROBE_VALUES; ++k) {
        m_abReadingValid[k] = IsDefinedFloat(m_afReading[k]) ? 1 : 0;
    }
}

// Appends the pending values as the next sample and returns false, storing no sample, when the set
// is full. The time now serves only as the start time of the set; the sample's own time comes from
// m_nElapsed, which must be up to date before the call.
bool CMeasDataRis::AddSample(int i, int64_t now) {
    CRisDataSet& set = GetRecord(i);
    const int n = GetSampleCount(i);
    if (n == 0) {
        set.nStartTime = now;
    }
    if (n >= RIS_SAMPLES) {
        return false;
    }
    CRisSample& sample = set.aSamples[n];
    sample.nNumber = n + 1;
    // The field is signed, so a larger unsigned count is capped at INT32_MAX instead of turning
    // negative.
    sample.nElapsed = static_cast<int32_t>(std::min<uint32_t>(m_nElapsed, INT32_MAX));
    sample.afMean = m_afMean;
    // This has to follow the two assignments above, because the elapsed time and the means are
    // read back from the stored sample.
    ComputeGradients(i, n);
    sample.afReading = m_afReading;
    return true;
}

// Computes each gradient as the rise of a position minus the rise of the ambient since a reference
// sample. The result also replaces the pending gradients, even when j is an older sample.
void CMeasDataRis::ComputeGradients(int i, int j) {
    if (i < 0 || j < 0) {
        return;
    }
    CRisDataSet& set = GetRecord(i);
    CRisSample& sample = set.aSamples.at(j);
    sample.afGradient.fill(NO_VALUE_FLOAT);
    // The first sample has nothing to compare with and keeps no value in all gradients.
    if (j > 0) {
        const int64_t elapsed = sample.nElapsed;
        int k = j - 1;
        // Walks back while samples are at most an hour older, so k + 1 is the oldest one in the
        // window. With a sample every 600 s and the present one at 4800 s, the sample at 1200 s is
        // exactly 3600 s old and still counts, the one at 600 s stops the loop, and the reference
        // is the one at 1200 s.
        while (k >= 0 && elapsed - set.aSamples[k].nElapsed <= kHour) {
            --k;
        }
        const CRisSample& ref = set.aSamples[k + 1];
        const float ambientNow = sample.afMean[MEAN_AMBIENT];
        const float ambientRef = ref.afMean[MEAN_AMBIENT];
        // If the ambient is missing at either end, its rise counts as zero and the gradient is the
        // plain rise of the position.
        const float ambientRise = IsDefinedFloat(ambientNow) && IsDefinedFloat(ambientRef)
                                      ? ambientNow - ambientRef
                                      : 0.0f;
        // Gradient positions map onto means 1..5 and Oil Top (7); Others has none.
        constexpr std::array<int, RIS_GRADIENTS> kMeanOf{1, 2, 3, 4, 5, MEAN_OIL_TOP};
        // A sample stamped at 0 s after an earlier one has no time to scale by: its rise has
        // no value rather than an infinite one.
        const bool scale = elapsed <= kHour;
        for (int g = 0; g < RIS_GRADIENTS; ++g) {
            const float now = sample.afMean[kMeanOf[g]];
            const float then = ref.afMean[kMeanOf[g]];
            // Leaving the loop here keeps the no value filled in above, so one missing sensor
            // position does not affect the others.
            if (!IsDefinedFloat(now) || !IsDefinedFloat(then)) {
                continue;
            }
            float gradient = (now - then) - ambientRise;
            if (scale) {
                // During the first hour the window is not yet full, so the rise is extrapolated to
                // an hour. At 1800 s, a position up by 5 degrees with the ambient up by 1 gives 4
                // * 3600 / 1800 = 8 per hour. Past the first hour the rise is used unscaled.
                gradient =
                    elapsed > 0
                        ? static_cast<float>(gradient * (3600.0 / static_cast<double>(elapsed)))
                        : NO_VALUE_FLOAT;
            }
            sample.afGradient[g] = std::isfinite(gradient) ? gradient : NO_VALUE_FLOAT;
        }
    }
    m_afGradient = sample.afGradient;
}

bool CMeasDataRis::Store(CMyBinFile& file) const {
    return StoreBlock(file, [this](CMyBinFile& f) { return StoreBody(f); });
}

// Every slot is written, used or not, and the order and width of the fields are the file format.
// LoadBody reads them in the same order, so a change on one side alone makes files unreadable.
bool CMeasDataRis::StoreBody(CMyBinFile& file) const {
    return RunGuarded([&] {
        WriteInt(file, RIS_DATA_SETS);
        for (int i = 0; i < RIS_DATA_SETS; ++i) {
            const CRisDataSet& set = GetRecord(i);
            WriteInt(file, i);
            WriteTime(file, set.nStartTime);
            file.WriteWord(set.nInterval);
            WriteFloat(file, set.fStep1Time);
            WriteFloat(file, set.fStep2Time);
            WriteFloat(file, set.fDeltaT);
            WriteInt(file, set.nStep1Count);
            WriteInt(file, set.nStep2Count);
            StoreSensorTable(file, set.aSensors);
            WriteSamples(file, set.aSamples, [](CMyBinFile& f, const CRisSample& sample) {
                for (const float v : sample.afMean) {
                    WriteFloat(f, v);
                }
                for (const float v : sample.afGradient) {
                    WriteFloat(f, v);
                }
            });
        }
    });
}

bool CMeasDataRis::Load(CMyBinFile& file) {
    return LoadBlock(file, [this](CMyBinFile& f) { return LoadBody(f); });
}

bool CMeasDataRis::LoadBody(CMyBinFile& file) {
    // Read into a copy, so that a damaged block changes nothing; the sensor entries that files
    // do not carry (group 0 channels 6 and 7) keep what they held.
    CStoreFrame<CRisDataSet, RIS_DATA_SETS>::Slots loaded;
    // std::as_const picks the reading overload of GetRecord, since the live records must not be
    // altered before the load has succeeded.
    for (int i = 0; i < RIS_DATA_SETS; ++i) {
        loaded[i].aSensors = std::as_const(m_frame).GetRecord(i).aSensors;
    }
    const bool ok = RunGuarded([&] {
        const int count = ReadCount(file, RIS_DATA_SETS);
        // The stored set number is read only to move past it; sets land in slots by their order in
        // the file. Slots beyond the count stay empty apart from their sensor table.
        for (int k = 0; k < count; ++k) {
            CRisDataSet& set = loaded[k];
            (void)ReadInt(file);
            set.nStartTime = ReadTime(file);
            set.nInterval = file.ReadWord();
            set.fStep1Time = ReadFloat(file);
            set.fStep2Time = ReadFloat(file);
            set.fDeltaT = ReadFloat(file);
            set.nStep1Count = ReadInt(file);
            set.nStep2Count = ReadInt(file);
            LoadSensorTable(file, set.aSensors);
            ReadSamples(file, set.aSamples, [](CMyBinFile& f, CRisSample& sample) {
                for (float& v : sample.afMean) {
                    v = ReadFloat(f);
                }
                for (float& v : sample.afGradient) {
                    v = ReadFloat(f);
                }
            });
        }
    });
    if (ok) {
        m_frame.TakeRecords(std::move(loaded));
    }
    return ok;
}

// Returns the result of ReadXmlSamples, which ReadXml tests to see whether there were samples. The
// DataSet attribute is read but dropped, as the caller has already chosen the slot.
int CMeasDataRis::ReadDataSetXml(XmlNode node, CRisDataSet& set) {
    int unused = 0;
    XmlGetAttrInt(node, L"DataSet", unused, XmlKeep::No);
    XmlGetAttrDateTime(node, L"Time", set.nStartTime, XmlKeep::No);
    XmlGetAttrWord(node, L"Interval", set.nInterval, XmlKeep::No);
    XmlGetAttrFloat(node, L"Step1Time", set.fStep1Time, XmlKeep::No);
    XmlGetAttrFloat(node, L"Step2Time", set.fStep2Time, XmlKeep::No);
    XmlGetAttrFloat(node, L"DeltaT", set.fDeltaT, XmlKeep::No);
    XmlGetAttrInt(node, L"Step1Count", set.nStep1Count, XmlKeep::No);
    XmlGetAttrInt(node, L"Step2Count", set.nStep2Count, XmlKeep::No);
    ReadSensorTableXml(node, set.aSensors);
    return ReadXmlSamples(node, L"A15", set.aSamples,
                          [](XmlNode item, CRisSample& sample, bool fullLayout) {
                              // The means start at field 2 in both layouts. In the full layout the
                              // six gradients take fields 10 to 15.
                              ReadXmlMeans(item, 2, fullLayout, sample.afMean);
                              if (fullLayout) {
                                  for (int g = 0; g < RIS_GRADIENTS; ++g) {
                                      sample.afGradient[g] = XmlFieldFloat(item, 10 + g);
                                  }
                              } else {
                                  // The older layout had only the Oil Top gradient.
                                  sample.afGradient[RIS_GRADIENTS - 1] = XmlFieldFloat(item, 9);
                              }
                          });
}

void CMeasDataRis::ReadXml(XmlNode measurement) {
    Reset();
    bool anySample = false;
    ReadXmlRecords(measurement, L"TemperatureRise", RIS_DATA_SETS, [&](XmlNode node, int slot) {
        // The call stands left of the || on purpose: the other way round, the first set with
        // samples would short-circuit the reading of all later sets.
        anySample = ReadDataSetXml(node, GetRecord(slot)) > 0 || anySample;
    });
    // Sets that carry attributes but no samples do not mark the store as holding data.
    if (anySample) {
        m_frame.SetDataPresent(true);
    }
}

// This and the following mean formatters show the pending means, not a stored sample. Index 6 has
// no formatter here, so Oil Top is index 7.
std::wstring CMeasDataRis::FormatAmbientMean(bool raw) const {
    return FormatTemperature(m_afMean[0], raw);
}
std::wstring CMeasDataRis::FormatOilMean(bool raw) const {
    return FormatTemperature(m_afMean[1], raw);
}
std::wstring CMeasDataRis::FormatRadTopMean(bool raw) const {
    return FormatTemperature(m_afMean[2], raw);
}
std::wstring CMeasDataRis::FormatRadBotMean(bool raw) const {
    return FormatTemperature(m_afMean[3], raw);
}
std::wstring CMeasDataRis::FormatWindingMean(bool raw) const {
    return FormatTemperature(m_afMean[4], raw);
}
std::wstring CMeasDataRis::FormatCoreMean(bool raw) const {
    return FormatTemperature(m_afMean[5], raw);
}
std::wstring CMeasDataRis::FormatOilTopMean(bool raw) const {
    return FormatTemperature(m_afMean[7], raw);
}

// The same texts for the means of a given sample. The numbers 34 to 41 in the names run along the
// indexes 0 to 7, here with 6 included.
std::wstring CMeasDataRis::FormatSampleTemp34(const PositionMeans& m, bool raw) {
    return FormatTemperature(m[0], raw);
}
std::wstring CMeasDataRis::FormatSampleTemp35(const PositionMeans& m, bool raw) {
    return FormatTemperature(m[1], raw);
}
std::wstring CMeasDataRis::FormatSampleTemp36(const PositionMeans& m, bool raw) {
    return FormatTemperature(m[2], raw);
}
std::wstring CMeasDataRis::FormatSampleTemp37(const PositionMeans& m, bool raw) {
    return FormatTemperature(m[3], raw);
}
std::wstring CMeasDataRis::FormatSampleTemp38(const PositionMeans& m, bool raw) {
    return FormatTemperature(m[4], raw);
}
std::wstring CMeasDataRis::FormatSampleTemp39(const PositionMeans& m, bool raw) {
    return FormatTemperature(m[5], raw);
}
std::wstring CMeasDataRis::FormatSampleTemp40(const PositionMeans& m, bool raw) {
    return FormatTemperature(m[6], raw);
}
std::wstring CMeasDataRis::FormatSampleTemp41(const PositionMeans& m, bool raw) {
    return FormatTemperature(m[7], raw);
}

std::wstring CMeasDataRis::FormatSampleSensorTemp(const CRisSample& sample, bool raw, int group,
                                                  int channel) {
    // Readings lie group after group. The bounds check sees only the combined index, so a channel
    // of PROBE_CHANNELS or more would read from a following group.
    return FormatTemperature(sample.afReading.at(group * PROBE_CHANNELS + channel), raw);
}

std::wstring CMeasDataRis::FormatShownMean(const PositionMeans& m, size_t row) {
    // Rows are display positions; RIS_SHOWN_MEANS translates them into indexes of the means, and
    // both lookups are bounds-checked.
    return FormatTemperature(m.at(static_cast<size_t>(RIS_SHOWN_MEANS.at(row))), false);
}

std::wstring CMeasDataRis::FormatGradient(float v, bool raw) {
    // A missing gradient gives the no-value text without a unit, whether raw or not.
    if (!IsDefinedFloat(v)) {
        return NO_VALUE_TEXT;
    }
    const std::wstring text = FormatDeviation(v, 1, 2);
    return raw ? text : text + L" " + LoadLangString(kUnitDegreePerHour);
}

// Gradient indexes are one lower than those of the means, since the ambient has no gradient: Oil
// is mean 1 but gradient 0. Oil Top breaks the pattern with mean 7 and gradient 5.
std::wstring CMeasDataRis::FormatSampleOilGradient(const CRisSample& s, bool raw) {
    return FormatGradient(s.afGradient[0], raw);
}
std::wstring CMeasDataRis::FormatSampleRadTopGradient(const CRisSample& s, bool raw) {
    return FormatGradient(s.afGradient[1], raw);
}
std::wstring CMeasDataRis::FormatSampleRadBotGradient(const CRisSample& s, bool raw) {
    return FormatGradient(s.afGradient[2], raw);
}
std::wstring CMeasDataRis::FormatSampleWindingGradient(const CRisSample& s, bool raw) {
    return FormatGradient(s.afGradient[3], raw);
}
std::wstring CMeasDataRis::FormatSampleCoreGradient(const CRisSample& s, bool raw) {
    return FormatGradient(s.afGradient[4], raw);
}
std::wstring CMeasDataRis::FormatSampleOilTopGradient(const CRisSample& s, bool raw) {
    return FormatGradient(s.afGradient[5], raw);
}

std::wstring CMeasDataRis::FormatSampleTime(const CRisSample& sample) {
    return FormatSecondsAsTime(0, sample.nElapsed);
}

std::wstring CMeasDataRis::FormatSampleCount(int i) const {
    return fmt::format(L"{} / {}", GetSampleCount(i), RIS_SAMPLES);
}

std::wstring CMeasDataRis::FormatElapsedTime(int i, uint16_t settingsInterval) const {
    const CRisDataSet& set = GetRecord(i);
    // n samples span n - 1 intervals: 5 samples at 60 s give 240 s. The lower bound of zero keeps
    // an empty set from showing minus one interval. The time is nominal, taken from the interval
    // and not from the stamps of the samples.
    const int64_t elapsed = std::max<int64_t>(0, (GetSampleCount(i) - 1) * int64_t{set.nInterval});
    // A set that has no interval yet falls back on the one in the settings, so the full duration
    // can be shown beforehand.
    const int64_t interval = set.nInterval != 0 ? set.nInterval : settingsInterval;
    return fmt::format(L"{} / {}", FormatSecondsAsTime(1, elapsed),
                       FormatSecondsAsTime(1, (RIS_SAMPLES - 1) * interval));
}

std::wstring CMeasDataRis::FormatRecordNumber() const {
    return fmt::format(L"{} / {}", m_nDataSet + 1, RIS_DATA_SETS);
}

std::wstring CMeasDataRis::FormatSensorHeading(int group, int channel) {
    // The leading :: is needed to reach the free function; without it the method would call itself
    // without end.
    return ::FormatSensorHeading(group, channel);
}

std::wstring CMeasDataRis::FormatSensorEnabled(int i, int group, int channel) const {
    return ::FormatSensorEnabled(GetRecord(i).aSensors.at(group * PROBE_CHANNELS + channel));
}

std::wstring CMeasDataRis::FormatSensorPosition(int code) {
    return GetSensorPositionName(code);
}

// The count is a one-based step mark. Zero means not done, and a mark beyond the samples present
// is treated alike, which also keeps the index count - 1 within the stored samples.
std::wstring CMeasDataRis::FormatStepDone(const CRisDataSet& set, int count, int samples) {
    if (count < 1 || count > samples) {
        return L"--";
    }
    return fmt::format(L"{} ({})", FormatSampleTime(set.aSamples[count - 1]), count);
}

void CMeasDataRis::ExportCsv(std::vector<std::wstring>& lines) const {
    // The 24 heading ids follow the column order: the eight fields given to StartSeries, time and
    // number of the sample, its means and finally its six gradients. A new column needs its id at
    // the matching place.
    CSensorSeriesExport section(
        lines, 6100,
        {6036u, 6037u, 6043u, 6173u, 6174u, 6175u, 6176u, 6177u, 6044u, 6045u, 6101u, 6102u,
         6103u, 6104u, 6166u, 6167u, 6107u, 6105u, 6170u, 6168u, 6169u, 6171u, 6172u, 6106u},
        GetCount() > 0);
    for (int i = 0; i < RIS_DATA_SETS; ++i) {
        const CRisDataSet& set = GetRecord(i);
        if (!IsTimeSet(set.nStartTime)) {
            continue;
        }
        const int n = GetSampleCount(i);
        section.StartSeries(
            set.aSensors,
            {FormatDateTime(set.nStartTime), LoadBuiltInString(6108) + IntToText(i + 1),
             ValueUnitIntText(set.nInterval, prefixmode::kNone, kUnitSecond),
             ValueUnitFloatText(set.fStep1Time, StrippedDigits(2), prefixmode::kNone, kUnitHour),
             ValueUnitFloatText(set.fStep2Time, StrippedDigits(2), prefixmode::kNone, kUnitHour),
             ValueUnitFloatText(set.fDeltaT, StrippedDigits(2), prefixmode::kNone,
                                kUnitDegreePerHour),
             FormatStepDone(set, set.nStep1Count, n), FormatStepDone(set, set.nStep2Count, n)});
        for (int j = 0; j < n; ++j) {
            const CRisSample& sample = set.aSamples[j];
            std::vector<std::wstring> fields{FormatSampleTime(sample), IntToText(j + 1)};
            CSensorSeriesExport::AppendMeans(fields, sample.afMean);
            for (const float v : sample.afGradient) {
                // Raw text leaves the unit out of the cell.
                fields.push_back(FormatGradient(v, true));
            }
            section.AddSample(fields, sample.afReading);
        }
    }
    section.Finish();
}

// Prints only the samples at which the two steps ended, not the whole series. A started set
// without a finished step still gets its heading line.
void CMeasDataRis::Print(CSerialPrinter& printer) const {
    PrintStoreTitle(printer, L"TEMPERATURE RISE", {});
    constexpr std::array<const wchar_t*, 7> kLabels{L"Ambient", L"Oil",  L"Rad. Top", L"Rad. Btm",
                                                    L"Winding", L"Core", L"Oil Top"};
    // Runs parallel to kLabels, so both must keep the same order. Mean 6 is left out of the
    // printout.
    constexpr std::array<int, 7> kMeans{0, 1, 2, 3, 4, 5, MEAN_OIL_TOP};
    for (int i = 0; i < RIS_DATA_SETS; ++i) {
        const CRisDataSet& set = GetRecord(i);
        if (!IsTimeSet(set.nStartTime)) {
            continue;
        }
        printer.FeedDots(8);
        printer.PrintLine(fmt::format(L"Data Set {}: {}", i + 1, FormatDateTime(set.nStartTime)));
        printer.FeedDots(8);
        const int n = GetSampleCount(i);
        const std::array<int, 2> counts{set.nStep1Count, set.nStep2Count};
        for (int step = 0; step < 2; ++step) {
            const int c = counts[step];
            // The same test as in FormatStepDone, but a step that is not done is left out instead
            // of being shown as dashes.
            if (c < 1 || c > n) {
                continue;
            }
            const CRisSample& sample = set.aSamples[c - 1];
            printer.PrintLine(
                fmt::format(L"Step {}: {} ({})", step + 1, FormatSampleTime(sample), c));
            for (size_t k = 0; k < kLabels.size(); ++k) {
                printer.PrintLine(PadRight(kLabels[k], 10) +
                                  FormatTemperature(sample.afMean[kMeans[k]], false));
            }
            printer.FeedDots(8);
        }
    }
    PrintStoreEnd(printer);
}
