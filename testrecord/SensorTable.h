#pragma once

#include <array>
#include <string>

#include "foundation/XmlRead.h"
#include "instrument/meas/ProbeTable.h"
#include "testrecord/SetupData.h"

class CMyBinFile;

// The copy of the settings' sensor table that a temperature-rise data set or a heat-run series
// keeps from its start, and the sensor means both stores form from the live readings.
using SensorTable = std::array<SensorEntry, PROBE_VALUES>;

// Position means in the order of the records: Ambient, Oil, Rad. Top, Rad. Bot., Winding, Core,
// Others, Oil Top.
inline constexpr int POSITION_MEANS = 8;
using PositionMeans = std::array<float, POSITION_MEANS>;
inline constexpr int MEAN_AMBIENT = 0;
inline constexpr int MEAN_OIL = 1;
inline constexpr int MEAN_RAD_TOP = 2;
inline constexpr int MEAN_RAD_BOT = 3;
inline constexpr int MEAN_WINDING = 4;
inline constexpr int MEAN_CORE = 5;
inline constexpr int MEAN_OTHERS = 6;
inline constexpr int MEAN_OIL_TOP = 7;

// Files, exports and prints carry 30 of the 32 channels: group 0 channels 0..5, then groups 1..3
// channels 0..7. The table gives their indices (group x 8 + channel) in that order.
inline constexpr int STORED_SENSORS = PROBE_GROUP0_CHANNELS + 3 * PROBE_CHANNELS;
[[nodiscard]] const std::array<int, STORED_SENSORS>& StoredSensorIndices();

void CopySettingsSensors(const CSetupData& settings, SensorTable& table);

// The 30 stored entries: active byte, description, position code as a word. A position read
// back keeps the word's value; entries 6 and 7 of group 0 are left as they are.
void StoreSensorTable(CMyBinFile& file, const SensorTable& table);
void LoadSensorTable(CMyBinFile& file, SensorTable& table);

// The "Sensors" child of an old XML element: "Index" = group x 10 + channel, "Act", the
// element's text as description and "Value" as position; other indices are passed over.
void ReadSensorTableXml(XmlNode parent, SensorTable& table);

// Readings of the enabled sensors (the no-value float for the others) and their means per
// position code 1..7, with Oil Top from Oil and Rad. Top. The positions come from the settings'
// table, not from a data set's copy.
[[nodiscard]] PositionMeans ComputePositionMeans(const CSetupData& settings,
                                                 const ProbeValues& temperatures,
                                                 ProbeValues& readings);

// A temperature with one decimal; raw without unit, else with "°C"; "--.-" without value.
[[nodiscard]] std::wstring FormatTemperature(float value, bool raw);

// The number of a sensor channel as the operator knows it: "3" in group 0, "E1_3" with the user
// settings' name of the external box in groups 1..3.
[[nodiscard]] std::wstring FormatSensorNumber(int group, int channel);

// The export column title of a sensor channel: "Sensor 3 [°C]" in group 0, "Sensor E1_3 [°C]"
// with the user settings' name of the external box in groups 1..3.
[[nodiscard]] std::wstring FormatSensorHeading(int group, int channel);

// "Yes" or "No" by the entry's active flag.
[[nodiscard]] std::wstring FormatSensorEnabled(const SensorEntry& entry);
