#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/SetupData.h"
#include "tests/resources/ProgramTexts.h"

namespace temp_store_test {

// The program's texts and unit prefixes and the data globals (the user settings name the external
// sensor boxes) for the test's lifetime.
class Environment {
public:
    Environment() { ConstructDataGlobals(); }
    ~Environment() { DestroyDataGlobals(); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    resources_test::ProgramTexts m_texts;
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
