/*
 * Checks that a transformer definition is brought into line with its first winding and that the
 * dialog's buttons show the result. Each case puts three connections and two clocks into the
 * shared theDutData, lets the part follow the whole definition and reads the data back. The button
 * bitmaps are then compared with the ids the data itself reports, so the cases fix the data, and
 * the button checks only that both agree.
 */
#include "main/DutButtons.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "foundation/ConnectionCodes.h"
#include "main/MainDlgIds.h"
#include "testrecord/DataGlobals.h"
#include "tests/main/MainPartTest.h"

namespace main_test {
namespace {

// Clock of a winding that has no clock position, both when put in and when read back.
constexpr int kNoClock = -1;

// The connections of windings 0 to 2 and the clocks of windings 1 and 2.
struct Definition {
    std::array<int, 3> connections{};
    std::array<int, 2> clocks{kNoClock, kNoClock};

    friend bool operator==(const Definition&, const Definition&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Definition& d) {
        return out << d.connections[0] << "," << d.connections[1] << "," << d.connections[2]
                   << " clocks " << d.clocks[0] << "," << d.clocks[1];
    }
};

struct FollowCase {
    std::string name;
    Definition before;
    Definition after;
};

void PrintTo(const FollowCase& c, std::ostream* out) {
    *out << c.name;
}

class DutButtonsTest : public MainPartTest<CDutButtons>,
                       public ::testing::WithParamInterface<FollowCase> {
protected:
    // Overwrites all five values, so that none is left over in the shared data from an earlier
    // case.
    static void Put(const Definition& d) {
        for (int winding = 0; winding < 3; ++winding) {
            theDutData->SetConnection(winding, d.connections[static_cast<size_t>(winding)]);
        }
        // The clock index is one behind the winding number, since winding 0 is the reference and
        // has no clock of its own.
        theDutData->SetVectorGroup(1, d.clocks[0]);
        theDutData->SetVectorGroup(2, d.clocks[1]);
    }
    static Definition Taken() {
        Definition d;
        for (int winding = 0; winding < 3; ++winding) {
            d.connections[static_cast<size_t>(winding)] = theDutData->GetConnection(winding);
        }
        d.clocks = {theDutData->GetVectorGroup(1, true), theDutData->GetVectorGroup(2, true)};
        return d;
    }
    // The bitmap a button of the dialog shows.
    uint16_t Shown(int controlId) {
        return driver.Read<uint16_t>([this, controlId] { return Button(controlId).BitmapId(); });
    }
};

TEST_P(DutButtonsTest, TheDefinitionFollowsItsFirstWindingAndTheButtonsShowIt) {
    const FollowCase& c = GetParam();
    driver.Do([&] {
        Put(c.before);
        part->FollowWholeDefinition();
    });
    EXPECT_EQ(driver.Read<Definition>([] { return Taken(); }), c.after) << c.name;
    const auto textId = [this](auto read) { return driver.Read<uint16_t>(read); };
    // Winding 0 has a connection button only; the other two have a clock button as well, which
    // makes five to compare.
    EXPECT_EQ(Shown(main_ids::kConnection0Button),
              textId([] { return theDutData->GetConnectionTextId(0); }));
    EXPECT_EQ(Shown(main_ids::kConnection1Button),
              textId([] { return theDutData->GetConnectionTextId(1); }));
    EXPECT_EQ(Shown(main_ids::kVectorGroup1Button),
              textId([] { return theDutData->GetVectorGroupTextId(1); }));
    EXPECT_EQ(Shown(main_ids::kConnection2Button),
              textId([] { return theDutData->GetConnectionTextId(2); }));
    EXPECT_EQ(Shown(main_ids::kVectorGroup2Button),
              textId([] { return theDutData->GetVectorGroupTextId(2); }));
}

// A clock of the wrong parity is not moved to its neighbour but set to the lowest one that fits: 2
// becomes 1 for YN with D, and 5 becomes 0, not 4, for YN with Y. A fitting clock such as 11
// stays. Under a single-phase or CT PT first winding the clocks in use go to 0, while an
// arbitrary-phase one removes the other windings and sets their clocks to kNoClock.
INSTANTIATE_TEST_SUITE_P(
    Definitions, DutButtonsTest,
    ::testing::Values(
        FollowCase{"a single-phase first winding makes a three-phase second one single-phase",
                   {{CONNECTION_SINGLE, CONNECTION_D, CONNECTION_NONE}, {1, kNoClock}},
                   {{CONNECTION_SINGLE, CONNECTION_SINGLE, CONNECTION_NONE}, {0, kNoClock}}},
        FollowCase{"a CT PT first winding takes the others with it",
                   {{CONNECTION_CT_PT, CONNECTION_YN, CONNECTION_D}, {0, 1}},
                   {{CONNECTION_CT_PT, CONNECTION_CT_PT, CONNECTION_CT_PT}, {0, 0}}},
        FollowCase{
            "an arbitrary-phase transformer is measured from its first winding alone",
            {{CONNECTION_ARBITRARY, CONNECTION_D, CONNECTION_YN}, {1, 0}},
            {{CONNECTION_ARBITRARY, CONNECTION_NONE, CONNECTION_NONE}, {kNoClock, kNoClock}}},
        FollowCase{"a star-delta pair takes an odd clock",
                   {{CONNECTION_YN, CONNECTION_D, CONNECTION_NONE}, {2, kNoClock}},
                   {{CONNECTION_YN, CONNECTION_D, CONNECTION_NONE}, {1, kNoClock}}},
        FollowCase{"a third winding of the first one's family takes an even clock",
                   {{CONNECTION_YN, CONNECTION_D, CONNECTION_Y}, {11, 5}},
                   {{CONNECTION_YN, CONNECTION_D, CONNECTION_Y}, {11, 0}}},
        FollowCase{"a consistent definition stays as it is",
                   {{CONNECTION_YN, CONNECTION_D, CONNECTION_D}, {11, 1}},
                   {{CONNECTION_YN, CONNECTION_D, CONNECTION_D}, {11, 1}}}));

}  // namespace
}  // namespace main_test
