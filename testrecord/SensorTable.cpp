/*
 * Moves the probe sensor table between the settings, the binary file and old XML, and turns live
 * temperatures into means and texts. A table slot is group x 8 + channel throughout; the XML index
 * counts in tens and is converted on reading. The binary writer and reader walk the same index
 * list, which keeps them in step. The means are formed from the settings passed in, so a table
 * loaded here has no influence on them.
 */
#include "testrecord/SensorTable.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "testrecord/DataGlobals.h"

namespace {

// Codes 1 to 7 fill means 0 to 6; the eighth mean, Oil Top, has no code of its own and is derived
// afterwards.
constexpr int kPositionCodes = 7;

// Group 0 gives 0 to 5 and group 1 starts at 8, so slots 6 and 7 never enter the list. As this
// runs at compile time, more channels than the array holds would stop the build.
constexpr std::array<int, STORED_SENSORS> MakeStoredSensorIndices() {
    std::array<int, STORED_SENSORS> indices{};
    int n = 0;
    for (int group = 0; group < PROBE_GROUPS; ++group) {
        const int channels = group == 0 ? PROBE_GROUP0_CHANNELS : PROBE_CHANNELS;
        for (int channel = 0; channel < channels; ++channel) {
            indices[n++] = group * PROBE_CHANNELS + channel;
        }
    }
    return indices;
}

constexpr std::array<int, STORED_SENSORS> kStoredSensors = MakeStoredSensorIndices();

}  // namespace

const std::array<int, STORED_SENSORS>& StoredSensorIndices() {
    return kStoredSensors;
}

void CopySettingsSensors(const CSetupData& settings, SensorTable& table) {
    for (int group = 0; group < PROBE_GROUPS; ++group) {
        for (int channel = 0; channel < PROBE_CHANNELS; ++channel) {
            table[group * PROBE_CHANNELS + channel] = settings.GetSensor(group, channel);
        }
    }
}

// The file holds neither index nor tag per entry, so the order of slots and of the three fields is
// the format: a change here must be made in LoadSensorTable too, and makes older files unreadable.
// The cast keeps the low 16 bits, so -1 is written as 65535.
void StoreSensorTable(CMyBinFile& file, const SensorTable& table) {
    for (const int i : kStoredSensors) {
        const SensorEntry& entry = table[i];
        file.WriteByte(entry.Act);
        file.WriteString(entry.Description);
        file.WriteWord(static_cast<uint16_t>(entry.Position));
    }
}

void LoadSensorTable(CMyBinFile& file, SensorTable& table) {
    for (const int i : kStoredSensors) {
        SensorEntry& entry = table[i];
        entry.Act = file.ReadByte();
        file.ReadString(entry.Description);
        entry.Position = file.ReadWord();
    }
}

void ReadSensorTableXml(XmlNode parent, SensorTable& table) {
    XmlNode sensors;
    XmlGetOrCreateChild(parent, L"Sensors", sensors);
    for (const XmlNode& child : sensors.GetChildren()) {
        int index = NO_VALUE_INT;
        XmlGetIndex(child, index);
        // Must come before the split: -1 would give group 0 and channel -1, a slot before the
        // table.
        if (index < 0) {
            continue;
        }
        const int group = index / 10;
        const int channel = index % 10;
        // Index 23 is group 2, channel 3, slot 19. Index 18 has channel 8 and is dropped;
        // otherwise it would land in slot 16, which belongs to group 2, channel 0.
        if (group >= PROBE_GROUPS || channel >= PROBE_CHANNELS) {
            continue;
        }
        // When two children carry the same index, the later one writes over the earlier.
        SensorEntry& entry = table[group * PROBE_CHANNELS + channel];
        bool active = false;
        XmlGetAct(child, active);
        entry.Act = active ? 1 : 0;
        XmlGetText(child, entry.Description);
        int position = NO_VALUE_INT;
        XmlGetValue(child, position);
        entry.Position = position;
    }
}

PositionMeans ComputePositionMeans(const CSetupData& settings, const ProbeValues& temperatures,
                                   ProbeValues& readings) {
    std::array<double, kPositionCodes> sums{};
    std::array<int, kPositionCodes> counts{};
    for (int group = 0; group < PROBE_GROUPS; ++group) {
        for (int channel = 0; channel < PROBE_CHANNELS; ++channel) {
            const int i = group * PROBE_CHANNELS + channel;
            const SensorEntry& entry = settings.GetSensor(group, channel);
            // Written before the position is checked, so an enabled sensor with a position outside
            // 1 to 7 still shows its reading but joins no mean.
            readings[i] = entry.Act != 0 ? temperatures[i] : NO_VALUE_FLOAT;
            if (!IsDefinedFloat(readings[i]) || entry.Position < 1 ||
                entry.Position > kPositionCodes) {
                continue;
            }
            sums[entry.Position - 1] += readings[i];
            ++counts[entry.Position - 1];
        }
    }
    PositionMeans means{};
    for (int p = 0; p < kPositionCodes; ++p) {
        means[p] = counts[p] > 0 ? static_cast<float>(sums[p] / counts[p]) : NO_VALUE_FLOAT;
    }
    // Oil 60 and Rad. Top 50 give 55. With only one of them defined that one is taken, and with
    // neither the last branch passes on the no-value already in radTop.
    const float oil = means[MEAN_OIL];
    const float radTop = means[MEAN_RAD_TOP];
    if (IsDefinedFloat(oil) && IsDefinedFloat(radTop)) {
        means[MEAN_OIL_TOP] = (oil + radTop) * 0.5f;
    } else if (IsDefinedFloat(oil)) {
        means[MEAN_OIL_TOP] = oil;
    } else {
        means[MEAN_OIL_TOP] = radTop;
    }
    return means;
}

std::wstring FormatTemperature(float value, bool raw) {
    if (raw) {
        return IsDefinedFloat(value) ? FormatSignificant(value, FixedDecimals(1)) : NO_VALUE_TEXT;
    }
    return ValueUnitFloatText(value, FixedDecimals(1), prefixmode::kNone, kUnitDegreeCelsius);
}

std::wstring FormatSensorNumber(int group, int channel) {
    if (group == 0) {
        return fmt::format(L"{}", channel + 1);
    }
    // Boxes count from 0 while external groups count from 1, so group 1 asks for box 0. Only this
    // path needs theUserSettings to be set.
    return fmt::format(L"{}_{}", theUserSettings->GetExtTempBox(group - 1), channel + 1);
}

std::wstring FormatSensorHeading(int group, int channel) {
    return fmt::format(L"{} {} {}", LoadLangString(6151), FormatSensorNumber(group, channel),
                       LoadLangString(6152));
}

std::wstring FormatSensorEnabled(const SensorEntry& entry) {
    return LoadLangString(entry.Act != 0 ? 6073 : 6074);
}
