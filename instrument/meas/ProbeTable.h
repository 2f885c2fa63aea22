#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/XmlRead.h"

class CMyBinFile;

inline constexpr int PROBE_GROUPS = 4;
inline constexpr int PROBE_CHANNELS = 8;
inline constexpr int PROBE_VALUES = PROBE_GROUPS * PROBE_CHANNELS;
// Group 0 has six channels that count; its channels 6 and 7 are never stored.
inline constexpr int PROBE_GROUP0_CHANNELS = 6;
inline constexpr uint16_t PROBE_BLOCK_VERSION = 1;

// A 4 x 8 table of temperatures in degrees Celsius, group-major (group x 8 + channel); the
// no-value float marks a channel without a reading.
using ProbeValues = std::array<float, PROBE_VALUES>;

// The instrument's live table: the number of external sensor groups present, then the values.
struct ProbeLive {
    uint16_t nExtGroups = 0;
    ProbeValues afTemp{};
};

// The operations on temperature probe tables: the live table of the measurement status (filled by
// CMeasSystem::SnapshotProbes) and the copies the result stores keep in their records.
// User-interface thread.
class CProbeTable {
public:
    [[nodiscard]] static uint16_t GetWord(const ProbeLive& live) { return live.nExtGroups; }
    // The no-value float outside the table.
    [[nodiscard]] static float GetValue(const ProbeLive& live, int group, int channel);
    // The live value with "°C"; the no-value text for a channel without reading.
    [[nodiscard]] static std::wstring FormatValue(const ProbeLive& live, int group, int channel);

    static void Copy(const ProbeValues& src, ProbeValues& dst) { dst = src; }
    static void Clear(ProbeValues& dst);

    // The block: version word 1, the presence mask, the defined values in mask order.
    static void Store(CMyBinFile& file, const ProbeValues& table);
    // Reads a block into the table and gives its version, 1. A block of another version cannot
    // be stepped over, so what follows it in the record would be misread: it throws
    // BINFILE_ERR_END_OF_DATA after the version word, with the table unchanged, and the
    // caller's load fails as for a damaged file.
    static int Load(CMyBinFile& file, ProbeValues& table);
    // The "TS<group><channel>" attributes of an old XML element; missing ones give no value.
    static void ReadXml(XmlNode node, ProbeValues& table);
};
