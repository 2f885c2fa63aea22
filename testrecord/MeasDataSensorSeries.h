#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/MyBinFile.h"
#include "foundation/XmlRead.h"
#include "instrument/meas/ProbeTable.h"
#include "testrecord/SensorTable.h"
#include "testrecord/SlotArray.h"
#include "testrecord/StoreIo.h"

// What the heat-run and temperature-rise stores share: series of samples, each with the
// readings of the sensors and their means per position, recorded with a copy of the settings'
// sensor table.

// The samples of a series before the first unused one (elapsed time below 0).
template <class Sample, std::size_t N>
[[nodiscard]] int CountSamples(const CSlotArray<Sample, N>& samples) {
    // A sample never written is unused.
    const std::size_t held = samples.Held();
    std::size_t n = 0;
    while (n < held && samples[n].nElapsed >= 0) {
        ++n;
    }
    return static_cast<int>(n);
}

// The samples of a series in the store block: their count, then per sample its elapsed time and
// number, the store's own fields by write(file, sample), and the sensor readings. Throws as the
// stream does.
template <class Sample, std::size_t N, class Write>
void WriteSamples(CMyBinFile& file, const CSlotArray<Sample, N>& samples, Write write) {
    const int n = CountSamples(samples);
    WriteInt(file, n);
    for (int j = 0; j < n; ++j) {
        const Sample& sample = samples[static_cast<std::size_t>(j)];
        WriteInt(file, sample.nElapsed);
        WriteInt(file, sample.nNumber);
        write(file, sample);
        WriteProbes(file, sample.afReading);
    }
}

// Reads what WriteSamples wrote, the store's own fields by read(file, sample), into samples that
// are blank. A count above N fails as damage.
template <class Sample, std::size_t N, class Read>
void ReadSamples(CMyBinFile& file, CSlotArray<Sample, N>& samples, Read read) {
    const int n = ReadCount(file, static_cast<int>(N));
    samples.Reserve(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        Sample& sample = samples[static_cast<std::size_t>(j)];
        sample.nElapsed = ReadInt(file);
        sample.nNumber = ReadInt(file);
        read(file, sample);
        ReadProbes(file, sample.afReading);
    }
}

// The samples of a series in an older XML test, in place of those it held: the children of its
// "Measured" element, at most N, each with the elapsed time in field 0, the number in field 1,
// the store's own fields by read(item, sample, fullLayout) and the sensor readings. The layout
// is the full one when "Measured" has the attribute fullLayoutMark. Gives the number read.
template <class Sample, std::size_t N, class Read>
int ReadXmlSamples(XmlNode series, std::wstring_view fullLayoutMark, CSlotArray<Sample, N>& samples,
                   Read read) {
    samples.Clear();
    XmlNode measured;
    XmlGetOrCreateChild(series, L"Measured", measured);
    const bool fullLayout = XmlHasAttribute(measured, fullLayoutMark);
    std::size_t j = 0;
    for (const XmlNode& item : measured.GetChildren()) {
        if (j >= N) {
            break;
        }
        Sample& sample = samples[j++];
        sample.nElapsed = XmlFieldInt(item, 0);
        sample.nNumber = XmlFieldInt(item, 1);
        read(item, sample, fullLayout);
        CProbeTable::ReadXml(item, sample.afReading);
    }
    return static_cast<int>(j);
}

// The position means of a sample of an older XML test, from field `first` on: all eight in the
// full layout; in the older one, which had no winding and core positions, Ambient, Oil, Rad. Top,
// Rad. Bot. and Others, and Oil Top in field first + 6.
void ReadXmlMeans(XmlNode item, int first, bool fullLayout, PositionMeans& means);

// The section of a sensor recording in the text export. The banner; when the store holds any
// series, the heading row: an empty field, the titles, then a column per stored sensor. Each
// series: three rows that describe its sensors under their columns (description, position,
// enabled), then a row per sample: an empty field, the series' own fields on its first sample's
// row (as many blank fields on the others), the sample's fields, and the reading of each stored
// sensor. Finish ends the section with an empty line.
class CSensorSeriesExport {
public:
    CSensorSeriesExport(std::vector<std::wstring>& lines, unsigned headingId,
                        std::initializer_list<unsigned> titleIds, bool anySeries);

    void StartSeries(const SensorTable& sensors, std::vector<std::wstring> head);
    void AddSample(const std::vector<std::wstring>& fields, const ProbeValues& readings);
    void Finish();

    // The means of a sample as export fields, appended.
    static void AppendMeans(std::vector<std::wstring>& fields, const PositionMeans& means);

private:
    std::vector<std::wstring>& m_lines;
    // The fields before the sensor columns in the sensors' rows.
    std::size_t m_nLeadingFields;
    std::vector<std::wstring> m_head;
    bool m_bFirstSample = false;
    std::vector<std::wstring> m_row;
};
