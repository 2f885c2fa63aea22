#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/LangText.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/SetupData.h"

namespace temp_store_test {

// The built-in texts the temperature stores use, as the resources hold them (3000-3999 too, which
// the program's table gets from its own file).
inline constexpr StringTableEntry kTexts[] = {
    {3107, L"sec"},
    {3108, L"A"},
    {3122, L"\u00B0C/h"},
    {3135, L"\u00B0C"},
    {3139, L"\u03A9"},
    {3174, L"G"},
    {3175, L"M"},
    {3176, L"k"},
    {3177, L"m"},
    {3178, L"\u00B5"},
    {3179, L"n"},
    {3309, L"Oil"},
    {3310, L"Rad. Top"},
    {3311, L"Rad. Bot."},
    {3312, L"Ambient"},
    {3313, L"Others"},
    {3318, L"Winding"},
    {3319, L"Core"},
    {3426, L"hr"},
    {6036, L"Time"},
    {6037, L"Description"},
    {6038, L"Current [A]"},
    {6039, L"Temperature [\u00B0C]"},
    {6040, L"Resistance [\u03A9]"},
    {6042, L"Cooling Curve Measurement"},
    {6043, L"Interval"},
    {6044, L"Timer"},
    {6045, L"Count"},
    {6073, L"Yes"},
    {6074, L"No"},
    {6100, L"Temperature Rise Measurement"},
    {6101, L"Ambient [\u00B0C]"},
    {6102, L"Oil [\u00B0C]"},
    {6103, L"Radiator Top [\u00B0C]"},
    {6104, L"Radiator Bottom [\u00B0C]"},
    {6105, L"Oil Top [\u00B0C]"},
    {6106, L"\u0394 Oil Top [\u00B0C/h]"},
    {6107, L"Others [\u00B0C]"},
    {6108, L"Data Set "},
    {6151, L"Sensor"},
    {6152, L"[\u00B0C]"},
    {6153, L"Sensor Description"},
    {6154, L"Sensor Position"},
    {6155, L"Sensor Enabled"},
    {6166, L"Winding [\u00B0C]"},
    {6167, L"Core [\u00B0C]"},
    {6168, L"\u0394 Radiator Top [\u00B0C/h]"},
    {6169, L"\u0394 Radiator Bottom [\u00B0C/h]"},
    {6170, L"\u0394 Oil [\u00B0C/h]"},
    {6171, L"\u0394 Winding [\u00B0C/h]"},
    {6172, L"\u0394 Core [\u00B0C/h]"},
    {6173, L"Step1"},
    {6174, L"Step2"},
    {6175, L"\u0394T/t"},
    {6176, L"Step1 Done"},
    {6177, L"Step2 Done"},
};

// Texts, unit prefixes and the data globals (the user settings name the external sensor boxes)
// for the test's lifetime.
class Environment {
public:
    Environment() {
        LoadPrefixTexts();
        ConstructDataGlobals();
    }
    ~Environment() {
        DestroyDataGlobals();
        g_strPrefixGiga.clear();
        g_strPrefixMega.clear();
        g_strPrefixKilo.clear();
        g_strPrefixMilli.clear();
        g_strPrefixMicro.clear();
        g_strPrefixNano.clear();
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    BuiltInStringsScope m_strings{kTexts};
};

// Enables sensor (group, channel) at a position with a description.
inline void SetSensor(CSetupData& settings, int group, int channel, int position,
                      std::wstring description = {}) {
    settings.SetSensor(group, channel, SensorEntry{1, std::move(description), position});
}

// The fields of an export line (each field is followed by a TAB).
inline std::vector<std::wstring> Fields(const std::wstring& line) {
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (size_t tab = line.find(L'\t'); tab != std::wstring::npos; tab = line.find(L'\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    EXPECT_EQ(start, line.size()) << "the last field ends with a TAB";
    return fields;
}

}  // namespace temp_store_test
