// The description of the numeric settings: where the screen and the remote take different
// values, and what a file may hold.
#include "testrecord/SettingTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace setting_table_test {
namespace {

std::string Text(const CSettingRange& range) {
    if (!range.offered) {
        return "not offered";
    }
    std::ostringstream out;
    out << range.low << " to " << range.high;
    return out.str();
}

// A range of one way in, converted to the stored unit.
struct Stored {
    double low;
    double high;
};

Stored StoredOf(const CSettingRange& range, double perStored) {
    return {range.low / perStored, range.high / perStored};
}

struct Difference {
    SettingId id;
    // What the instrument's documents give for the two ways in.
    const char* documents;
    CSettingRange screen;
    CSettingRange remote;
};

const Difference kDifferences[] = {
    {SettingId::Frequency,
     "the Measurement page chooses 16.7 Hz or 50/60 Hz, the remote command takes 10 to 200 Hz",
     SettingRange(16.7f, 55), SettingRange(10, 200)},
    {SettingId::TempRef,
     "the reference temperature keypad takes -50 to 250 degrees, the remote command -100 to 200",
     SettingRange(-50, 250), SettingRange(-100, 200)},
    {SettingId::TempManual,
     "the manual temperature keypad takes -50 to 250 degrees, the remote command -100 to 200",
     SettingRange(-50, 250), SettingRange(-100, 200)},
    {SettingId::HeatRunPoints,
     "the picker takes 10 to 200 heat-run points, the remote command 10 up to the 500 samples "
     "a series holds",
     SettingRange(10, 200), SettingRange(10, 500)},
    {SettingId::TemperatureRiseInterval,
     "the picker takes a rise interval of 0.01 to 60 minutes, the remote command 60 to 3600 s",
     SettingRange(0.01f, 60), SettingRange(60, 3600)},
    {SettingId::Step2Time,
     "the picker takes a rated-current time of 0.1 to 10 h, the remote command 0 (no such step) "
     "to 10 h",
     SettingRange(0.1f, 10), SettingRange(0, 10)},
};

bool IsDifference(SettingId id) {
    return std::any_of(std::begin(kDifferences), std::end(kDifferences),
                       [id](const Difference& d) { return d.id == id; });
}

TEST(SettingTableTest, TheScreenAndTheRemoteDifferOnlyWhereTheDocumentsSaySo) {
    for (const Difference& d : kDifferences) {
        SCOPED_TRACE(d.documents);
        const CSettingRow& row = SettingRowOf(d.id);
        EXPECT_EQ(Text(row.screen), Text(d.screen));
        EXPECT_EQ(Text(row.remote), Text(d.remote));
        EXPECT_FALSE(row.why.empty()) << "the row says why";
    }
    // Every other setting that both take has one range, in the unit each takes.
    for (const CSettingRow& row : kSettingTable) {
        if (IsDifference(row.id)) {
            continue;
        }
        SCOPED_TRACE(std::string(row.why.empty() ? "" : "why given: ") + std::string(row.why));
        EXPECT_TRUE(row.why.empty()) << static_cast<int>(row.id);
        if (row.screen.offered && row.remote.offered) {
            const Stored screen = StoredOf(row.screen, row.screenPerStored);
            const Stored remote = StoredOf(row.remote, row.remotePerStored);
            EXPECT_FLOAT_EQ(static_cast<float>(screen.low), static_cast<float>(remote.low))
                << static_cast<int>(row.id);
            EXPECT_FLOAT_EQ(static_cast<float>(screen.high), static_cast<float>(remote.high))
                << static_cast<int>(row.id);
        }
    }
}

// A file holds whatever a way in stores, so the program reads back every file it wrote: the
// defaults, both ends of the screen's and the remote's range, and the picker's values.
TEST(SettingTableTest, AFileHoldsWhatEveryWayInStores) {
    for (const CSettingRow& row : kSettingTable) {
        SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
        for (size_t i = 0; i < row.member.count; ++i) {
            EXPECT_TRUE(row.FileAccepts(row.defaults.at(i))) << "default " << i;
        }
        for (const auto& [range, perStored] : {std::pair{row.screen, row.screenPerStored},
                                               std::pair{row.remote, row.remotePerStored}}) {
            if (range.offered) {
                const Stored stored = StoredOf(range, perStored);
                // Whole seconds of a range in minutes: the page keeps the seconds truncated.
                const double low = row.shown == SettingShown::Integer || perStored < 1.0
                                       ? static_cast<double>(static_cast<int>(stored.low))
                                       : stored.low;
                EXPECT_TRUE(row.FileAccepts(low)) << Text(range);
                EXPECT_TRUE(row.FileAccepts(stored.high)) << Text(range);
            }
        }
        // Presets are fractions for a percent setting and in the shown unit for any other.
        const double presetPerStored =
            row.shown == SettingShown::Percent ? 1.0 : row.screenPerStored;
        const double shownPerPreset = row.shown == SettingShown::Percent ? row.screenPerStored : 1;
        for (const CSettingPresets& presets : row.presets) {
            std::vector<float> values(presets.values.begin(),
                                      presets.values.begin() + presets.count);
            if (presets.count > 0) {
                values.push_back(presets.fallback);
            }
            for (const float value : values) {
                EXPECT_TRUE(row.FileAccepts(value / presetPerStored)) << value;
                EXPECT_TRUE(row.screen.Contains(static_cast<float>(value * shownPerPreset)))
                    << value;
            }
        }
    }
}

// A fresh record holds the table's defaults, and a value beyond its file range goes back to
// its default with a text that names the setting, the value and its unit.
TEST(SettingTableTest, TheRecordTakesItsDefaultsAndItsFileRangesFromTheTable) {
    CSetupData setup;
    for (const CSettingRow& row : kSettingTable) {
        for (size_t i = 0; i < row.member.count; ++i) {
            EXPECT_EQ(row.member.get(setup, i), row.defaults.at(i)) << static_cast<int>(row.id);
        }
    }
    EXPECT_TRUE(setup.ReplaceOutOfRange().empty());
    setup.SetHeatRunPoints(501);
    setup.SetTcCurrent(1, 12.5f);
    setup.SetTempRef(-100.0f);
    setup.SetRelResidualFlux(0.6f);
    EXPECT_EQ(setup.ReplaceOutOfRange(),
              (std::vector<std::wstring>{L"heat run points 501", L"relative residual flux 0.6",
                                         L"tap changer current 1 12.5 A"}));
    EXPECT_EQ(setup.GetHeatRunPoints(), 100);
    EXPECT_EQ(setup.GetTcCurrent(1), 12.0f);
    EXPECT_EQ(setup.GetTempRef(), -100.0f) << "the remote's lowest temperature stands";
    EXPECT_EQ(setup.GetRelResidualFlux(), 0.05f);
}

// The remote control writes a setting only within its row's remote range, in the unit its
// command takes; a setting without a remote command takes nothing, and a refused value leaves
// the record as it was.
TEST(SettingTableTest, TheRemoteWritesOnlyWithinItsRowsRange) {
    for (const CSettingRow& row : kSettingTable) {
        for (size_t i = 0; i < row.member.count; ++i) {
            const int w = static_cast<int>(i);
            CSetupData setup;
            const double before = setup.GetSetting(row.id, w);
            const float outside[] = {std::nextafter(row.remote.low, -INFINITY),
                                     std::nextafter(row.remote.high, INFINITY)};
            for (const float value : outside) {
                EXPECT_FALSE(setup.SetRemoteSetting(row.id, w, value))
                    << static_cast<int>(row.id) << " " << value;
                EXPECT_EQ(setup.GetSetting(row.id, w), before) << static_cast<int>(row.id);
            }
            for (const float value : {row.remote.low, row.remote.high}) {
                EXPECT_EQ(setup.SetRemoteSetting(row.id, w, value), row.remote.offered)
                    << static_cast<int>(row.id) << " " << value;
                const double stored =
                    row.remote.offered
                        ? static_cast<double>(value / static_cast<float>(row.remotePerStored))
                        : before;
                EXPECT_EQ(setup.GetSetting(row.id, w), stored)
                    << static_cast<int>(row.id) << " " << value;
            }
        }
    }
}

}  // namespace
}  // namespace setting_table_test
