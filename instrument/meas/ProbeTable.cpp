/*
 * Formats probe temperatures for display, saves them as a compact binary block, reads that block
 * back and fills a table from XML attributes. The flat index group x 8 + channel ties these paths
 * together, as it is both the array position and the bit number in the block's presence mask. A
 * channel without a reading is stored as a cleared bit and comes back as the no-value float.
 */
#include "instrument/meas/ProbeTable.h"

#include <bit>

#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"

namespace {

constexpr uint32_t kFormatOneDecimal = 513;

// False just for indices 6 and 7; index 8 is already channel 0 of group 1.
bool IsStoredChannel(int index) {
    return index < PROBE_GROUP0_CHANNELS || index >= PROBE_CHANNELS;
}

}  // namespace

float CProbeTable::GetValue(const ProbeLive& live, int group, int channel) {
    if (group < 0 || group >= PROBE_GROUPS || channel < 0 || channel >= PROBE_CHANNELS) {
        return NO_VALUE_FLOAT;
    }
    return live.afTemp[group * PROBE_CHANNELS + channel];
}

std::wstring CProbeTable::FormatValue(const ProbeLive& live, int group, int channel) {
    return ValueUnitFloatText(GetValue(live, group, channel), kFormatOneDecimal, prefixmode::kNone,
                              kUnitDegreeCelsius);
}

void CProbeTable::Clear(ProbeValues& dst) {
    dst.fill(NO_VALUE_FLOAT);
}

void CProbeTable::Store(CMyBinFile& file, const ProbeValues& table) {
    file.WriteWord(PROBE_BLOCK_VERSION);
    // The 32 values fill the 32 bits exactly, so a larger table would need a wider mask.
    uint32_t mask = 0;
    for (int i = 0; i < PROBE_VALUES; ++i) {
        if (IsStoredChannel(i) && IsDefinedFloat(table[i])) {
            mask |= 1u << i;
        }
    }
    file.WriteDword(mask);
    for (int i = 0; i < PROBE_VALUES; ++i) {
        if ((mask & (1u << i)) != 0) {
            file.WriteDword(std::bit_cast<uint32_t>(table[i]));
        }
    }
}

int CProbeTable::Load(CMyBinFile& file, ProbeValues& table) {
    const uint16_t version = file.ReadWord();
    if (version != PROBE_BLOCK_VERSION) {
        throw BINFILE_ERR_END_OF_DATA;
    }
    const uint32_t mask = file.ReadDword();
    // Filled locally first, so an exception part way through the values leaves the caller's table
    // as it was.
    ProbeValues read{};
    for (int i = 0; i < PROBE_VALUES; ++i) {
        read[i] = (mask & (1u << i)) != 0 ? std::bit_cast<float>(file.ReadDword()) : NO_VALUE_FLOAT;
    }
    table = read;
    return version;
}

void CProbeTable::ReadXml(XmlNode node, ProbeValues& table) {
    std::wstring name;
    for (int group = 0; group < PROBE_GROUPS; ++group) {
        // Entries 6 and 7 are not visited and keep what the caller had in them.
        const int channels = group == 0 ? PROBE_GROUP0_CHANNELS : PROBE_CHANNELS;
        for (int channel = 0; channel < channels; ++channel) {
            XmlMakeTsName(name, group, channel);
            XmlGetAttrFloat(node, name, table[group * PROBE_CHANNELS + channel], XmlKeep::No);
        }
    }
}
