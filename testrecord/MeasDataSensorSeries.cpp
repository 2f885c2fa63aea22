/*
 * Reads the position means of older XML tests and builds the sensor section of the text export row
 * by row. The constructor writes the banner and headings, StartSeries describes the sensors and
 * keeps the series' own fields, AddSample adds the rows, and Finish closes the section, in that
 * order. The columns line up because the heading and all rows take their sensors from
 * StoredSensorIndices.
 */
#include "testrecord/MeasDataSensorSeries.h"

#include <array>
#include <utility>

#include "foundation/LangText.h"
#include "foundation/TextUtil.h"
#include "testrecord/SetupData.h"
#include "testrecord/StoreIo.h"

void ReadXmlMeans(XmlNode item, int first, bool fullLayout, PositionMeans& means) {
    if (fullLayout) {
        for (int m = 0; m < POSITION_MEANS; ++m) {
            means[m] = XmlFieldFloat(item, first + m);
        }
        return;
    }
    // With first = 10, fields 10 to 13 fill means 0 to 3, field 14 fills MEAN_OTHERS and field 16
    // the oil top. Field 15 is not read, and means without an older field keep what they held.
    constexpr std::array<int, 5> kOldMeans{0, 1, 2, 3, MEAN_OTHERS};
    for (int m = 0; m < 5; ++m) {
        means[kOldMeans[m]] = XmlFieldFloat(item, first + m);
    }
    means[MEAN_OIL_TOP] = XmlFieldFloat(item, first + 6);
}

// Keeps a reference to lines, so the caller's vector has to outlive this object.
CSensorSeriesExport::CSensorSeriesExport(std::vector<std::wstring>& lines, unsigned headingId,
                                         std::initializer_list<unsigned> titleIds, bool anySeries)
    : m_lines(lines), m_nLeadingFields(1 + titleIds.size()) {
    AddBannerLine(m_lines, headingId, 0);
    if (!anySeries) {
        return;
    }
    m_row.emplace_back();
    for (const unsigned id : titleIds) {
        m_row.push_back(LoadBuiltInString(id));
    }
    for (const int s : StoredSensorIndices()) {
        m_row.push_back(FormatSensorHeading(s / PROBE_CHANNELS, s % PROBE_CHANNELS));
    }
    AddTabLine(m_lines, m_row);
}

// The head and the fields later given to AddSample must together number as many as the titles:
// with seven titles and a head of three, each sample brings four. Otherwise the readings slip from
// under their sensor headings.
void CSensorSeriesExport::StartSeries(const SensorTable& sensors, std::vector<std::wstring> head) {
    const auto sensorRow = [&](unsigned label, auto field) {
        m_row.assign(1, LoadBuiltInString(label));
        m_row.resize(m_nLeadingFields);
        for (const int s : StoredSensorIndices()) {
            m_row.push_back(field(sensors[s]));
        }
        AddTabLine(m_lines, m_row);
    };
    sensorRow(6153, [](const SensorEntry& e) { return e.Description; });
    sensorRow(6154, [](const SensorEntry& e) { return GetSensorPositionName(e.Position); });
    sensorRow(6155, [](const SensorEntry& e) { return FormatSensorEnabled(e); });
    m_head = std::move(head);
    m_bFirstSample = true;
}

void CSensorSeriesExport::AddSample(const std::vector<std::wstring>& fields,
                                    const ProbeValues& readings) {
    m_row.assign(1, std::wstring());
    if (m_bFirstSample) {
        m_row.insert(m_row.end(), m_head.begin(), m_head.end());
        m_bFirstSample = false;
    } else {
        // Blank fields stand in for the head, so with a head of two the sample's fields start at
        // index 3 in each row.
        m_row.resize(1 + m_head.size());
    }
    m_row.insert(m_row.end(), fields.begin(), fields.end());
    for (const int s : StoredSensorIndices()) {
        m_row.push_back(FormatTemperature(readings[s], true));
    }
    AddTabLine(m_lines, m_row);
}

void CSensorSeriesExport::Finish() {
    AddEmptyLine(m_lines);
}

void CSensorSeriesExport::AppendMeans(std::vector<std::wstring>& fields,
                                      const PositionMeans& means) {
    for (const float v : means) {
        fields.push_back(FormatTemperature(v, true));
    }
}
