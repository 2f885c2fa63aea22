/*
 * Checks how a transformer definition turns into a queue of measurement requests. A lookup by
 * winding kinds, clock and phase gives the LV winding code, the code decodes into a pair of
 * terminal bits, and Define fills two entries per phase p, HV at 2p and LV at 2p + 1. In a code
 * the low digit names the phase, 0x10 means measured to the neutral and 0x20 swaps the two ends.
 * Terminal bits 1 to 8 belong to HV and 16 to 128 to LV, the lowest of each four being the
 * neutral.
 */
#include "instrument/meas/VectGrpMap.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "testkit/VectGrpMapProbe.h"

namespace {

using Cell = std::array<uint8_t, 3>;

// The phase-pair table, rows kindHV x 5 + kindLV, clock / 2 = 0, 1, 2.
const std::array<std::array<Cell, 3>, 15> kExpected{{
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},
    {{{0x11, 0x12, 0x13}, {0x32, 0x33, 0x31}, {0x13, 0x11, 0x12}}},
    {{{0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}, {0x21, 0x22, 0x23}}},
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},
    {{{0x32, 0x33, 0x31}, {0x13, 0x11, 0x12}, {0x31, 0x32, 0x33}}},
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},
    {{{0x11, 0x12, 0x13}, {0x32, 0x33, 0x31}, {0x13, 0x11, 0x12}}},
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},
    {{{0x11, 0x12, 0x13}, {0x32, 0x33, 0x31}, {0x13, 0x11, 0x12}}},
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},
    {{{0x32, 0x33, 0x31}, {0x13, 0x11, 0x12}, {0x31, 0x32, 0x33}}},
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},
    {{{0x32, 0x33, 0x31}, {0x13, 0x11, 0x12}, {0x31, 0x32, 0x33}}},
}};

// Two neighbouring clocks share a column of the table, and clocks 6 to 11 reuse the three columns
// with the winding reversed. Clock 12 is the same position as clock 0.
TEST(VectGrpLookup, EveryClockOfEveryPair) {
    for (int hv = 0; hv < 3; ++hv) {
        for (int lv = 0; lv < 5; ++lv) {
            for (int clock = 0; clock <= 12; ++clock) {
                const int c = clock == 12 ? 0 : clock;
                for (int phase = 0; phase < 3; ++phase) {
                    uint8_t expected = kExpected[hv * 5 + lv][(c / 2) % 3][phase];
                    if (c / 2 >= 3) {
                        expected ^= 0x20;
                    }
                    EXPECT_EQ(CVectGrpMap::Lookup(hv, lv, clock, phase), expected)
                        << hv << " " << lv << " " << clock << " " << phase;
                }
            }
        }
    }
    // These two tie the named kinds to the rows, which the loops address by number only. D with YN
    // is row 11, first column. Y with Y at clock 7 is row 0: 7 / 2 = 3 wraps to column 0, and
    // phase 1 gives 0x02 ^ 0x20 = 0x22.
    EXPECT_EQ(CVectGrpMap::Lookup(VG_KIND_D, VG_KIND_YN, 12, 0), 0x32);
    EXPECT_EQ(CVectGrpMap::Lookup(VG_KIND_Y, VG_KIND_Y, 7, 1), 0x22);
}

TEST(VectGrpLookup, PairsAndClocksOutsideTheTable) {
    struct Case {
        int hv;
        int lv;
        int clock;
        int phase;
        uint8_t code;
    };
    // Code 0 answers whatever has no entry: a clock below 0 or above 12, phase 3, a zig-zag HV
    // winding or no LV winding. Single-phase pairs only with single-phase, giving 0x11 and, at
    // clock 6, the reversed 0x31.
    const std::vector<Case> cases{
        {VG_KIND_Y, VG_KIND_Y, 13, 0, 0},
        {VG_KIND_Y, VG_KIND_Y, 255, 0, 0},
        {VG_KIND_Y, VG_KIND_Y, -1, 0, 0},
        {VG_KIND_Y, VG_KIND_Y, 0, 3, 0},
        {VG_KIND_Z, VG_KIND_Y, 0, 0, 0},
        {VG_KIND_ZN, VG_KIND_D, 0, 0, 0},
        {VG_KIND_Y, VG_KIND_NONE, 0, 0, 0},
        {VG_KIND_SINGLE, VG_KIND_SINGLE, 0, 0, 0x11},
        {VG_KIND_SINGLE, VG_KIND_SINGLE, 12, 2, 0x11},
        {VG_KIND_SINGLE, VG_KIND_SINGLE, 6, 0, 0x31},
        {VG_KIND_SINGLE, VG_KIND_SINGLE, 13, 0, 0},
        {VG_KIND_SINGLE, VG_KIND_Y, 0, 0, 0},
        {VG_KIND_Y, VG_KIND_SINGLE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CVectGrpMap::Lookup(c.hv, c.lv, c.clock, c.phase), c.code)
            << c.hv << " " << c.lv << " " << c.clock << " " << c.phase;
    }
}

TEST(VectGrpCodes, BitToCodeJoinsTheOtherTwoTerminals) {
    // A phase terminal gives the two others of its side: 2 gives 4 + 8 = 12, and 64 gives 32 + 128
    // = 160. A neutral, 1 or 16, gives itself, and a value that is not a single bit gives 0.
    const std::vector<std::pair<uint8_t, uint8_t>> cases{
        {1, 1},    {2, 12},   {4, 10}, {8, 6}, {16, 16}, {32, 192},
        {64, 160}, {128, 96}, {0, 0},  {3, 0}, {255, 0},
    };
    for (const auto& [bit, code] : cases) {
        EXPECT_EQ(CVectGrpMap::BitToCode(bit), code) << int(bit);
    }
}

TEST(VectGrpCodes, DecodeTerminalsOfEveryPhasePair) {
    const std::vector<std::array<uint8_t, 3>> cases{
        {0x01, 2, 4}, {0x02, 4, 8}, {0x03, 8, 2}, {0x11, 2, 1}, {0x12, 4, 1},
        {0x13, 8, 1}, {0x21, 4, 2}, {0x22, 8, 4}, {0x23, 2, 8}, {0x31, 1, 2},
        {0x32, 1, 4}, {0x33, 1, 8}, {0x00, 0, 0}, {0x04, 0, 0}, {0x41, 0, 0},
    };
    for (const auto& [code, a, b] : cases) {
        SCOPED_TRACE(int(code));
        CVectGrpMap map;
        // The probe writes the codes straight into a slot, so unknown ones such as 0x41 reach the
        // decoder too and must come out as no terminal at all.
        VectGrpMapProbe::Slot(map, 3).WindingHV = code;
        VectGrpMapProbe::Slot(map, 3).WindingLV = code;
        map.DecodeTerminals();
        const MeasDefinitionExt& e = map.GetQueue()[3];
        EXPECT_EQ(e.SourceHV, (std::array<uint8_t, 2>{a, b}));
        // LV uses the same pair four bits higher: code 0x01 is 2 and 4 on HV, 32 and 64 on LV.
        EXPECT_EQ(e.SourceLV, (std::array<uint8_t, 2>{static_cast<uint8_t>(a << 4),
                                                      static_cast<uint8_t>(b << 4)}));
        EXPECT_EQ(e.EngineMux[0], a);
        EXPECT_EQ(e.EngineMux[3], static_cast<uint8_t>(b << 4));
    }
}

TEST(VectGrpCodes, StarPointCompletion) {
    CVectGrpMap map;
    MeasDefinitionExt request;
    request.SourceHV = {2, 1};
    request.SourceLV = {16, 64};
    map.SelectRequest(request);
    map.CompleteSwitchCodes();
    EXPECT_EQ(map.GetRequest().SourceHV, (std::array<uint8_t, 2>{2, 1}));
    // With YNMode set, a neutral at either end is replaced by the two phases that are not at the
    // other end: {2, 1} becomes {2, 4 + 8}, and {16, 64} becomes {32 + 128, 64}.
    request.YNMode = 1;
    map.SelectRequest(request);
    map.CompleteSwitchCodes();
    EXPECT_EQ(map.GetRequest().SourceHV, (std::array<uint8_t, 2>{2, 12}));
    EXPECT_EQ(map.GetRequest().SourceLV, (std::array<uint8_t, 2>{160, 64}));
}

struct QueueCase {
    const char* name;
    MeasDefinition def;
    // Expected mode numbers of the six queue entries, HV and LV by turns for the three phases; 0
    // is no request.
    std::array<int, 6> modes;
};

MeasDefinition Def(int hv, int lv, int clock, float iHV, float iLV, std::array<uint8_t, 3> phHV,
                   std::array<uint8_t, 3> phLV) {
    MeasDefinition d;
    d.KindHV = static_cast<uint8_t>(hv);
    d.KindLV = static_cast<uint8_t>(lv);
    d.Clock = static_cast<uint8_t>(clock);
    d.CurrentHV = iHV;
    d.CurrentLV = iLV;
    d.PhaseHV = phHV;
    d.PhaseLV = phLV;
    return d;
}

TEST(VectGrpQueue, RequestModes) {
    constexpr std::array<uint8_t, 3> kAll{1, 1, 1};
    constexpr std::array<uint8_t, 3> kNone{0, 0, 0};
    auto with = [](MeasDefinition d, auto change) {
        change(d);
        return d;
    };
    // HV alone gets mode 3 up to and including 8 A and mode 1 above, while a tap request gives 15
    // either way. Where one request can serve both sides it sits in the HV entry and the LV entry
    // stays 0; 20 A on HV splits the pair into modes 1 and 4. Single-phase windings use just the
    // first two entries. In PairedByTable the lookup gives 0x22, whose low digit 2 picks
    // PhaseLV[1], so the request lands in entry 1 and not in entry 3.
    const std::vector<QueueCase> cases{
        {"HvOnly8A", Def(VG_KIND_Y, VG_KIND_Y, 0, 8.0f, 1.0f, kAll, kNone), {3, 0, 3, 0, 3, 0}},
        {"HvOnly8.1A", Def(VG_KIND_Y, VG_KIND_Y, 0, 8.1f, 1.0f, kAll, kNone), {1, 0, 1, 0, 1, 0}},
        {"HvOnlyTap",
         with(Def(VG_KIND_Y, VG_KIND_Y, 0, 8.1f, 1.0f, kAll, kNone),
              [](MeasDefinition& d) { d.TapMode = 1; }),
         {15, 0, 15, 0, 15, 0}},
        {"TapNoLowCurrent",
         with(Def(VG_KIND_D, VG_KIND_YN, 1, 5.0f, 0.0f, {0, 1, 0}, kNone),
              [](MeasDefinition& d) {
                  d.TapMode = 1;
                  d.NoLowCurrentMode = 1;
              }),
         {0, 0, 15, 0, 0, 0}},
        {"JointBoth", Def(VG_KIND_D, VG_KIND_YN, 1, 5.0f, 5.0f, kAll, kAll), {5, 0, 5, 0, 5, 0}},
        {"LvOnly", Def(VG_KIND_D, VG_KIND_YN, 1, 5.0f, 10.0f, kNone, kAll), {0, 2, 0, 2, 0, 2}},
        {"HighCurrent", Def(VG_KIND_D, VG_KIND_YN, 1, 20.0f, 5.0f, kAll, kAll), {1, 4, 1, 4, 1, 4}},
        {"AutoTrSameCurrent",
         with(Def(VG_KIND_Y, VG_KIND_D, 1, 5.0f, 5.0f, kAll, kAll),
              [](MeasDefinition& d) { d.AutoTr = 1; }),
         {10, 0, 10, 0, 10, 0}},
        {"AutoTrOtherCurrent",
         with(Def(VG_KIND_Y, VG_KIND_D, 1, 5.0f, 6.0f, kAll, kAll),
              [](MeasDefinition& d) { d.AutoTr = 1; }),
         {3, 4, 3, 4, 3, 4}},
        // Y-D at clock 1 measures HV phase A with LV B-A: only LV B selected pairs with HV A.
        {"PairedByTable",
         Def(VG_KIND_Y, VG_KIND_D, 1, 5.0f, 5.0f, kNone, {0, 1, 0}),
         {0, 4, 0, 0, 0, 0}},
        {"YnDYnMode",
         with(Def(VG_KIND_YN, VG_KIND_D, 1, 10.0f, 10.0f, kAll, kAll),
              [](MeasDefinition& d) { d.ModeYN = 1; }),
         {6, 0, 6, 0, 6, 0}},
        // AutoTr never feeds both sides at once, not even through the Yn mode.
        {"YnDYnModeAutoTr",
         with(Def(VG_KIND_YN, VG_KIND_D, 1, 10.0f, 10.0f, kAll, kAll),
              [](MeasDefinition& d) {
                  d.ModeYN = 1;
                  d.AutoTr = 1;
              }),
         {10, 0, 10, 0, 10, 0}},
        {"ZigZagHv", Def(VG_KIND_Z, VG_KIND_Y, 0, 5.0f, 5.0f, kAll, kAll), {0, 0, 0, 0, 0, 0}},
        {"ZnHv", Def(VG_KIND_ZN, VG_KIND_NONE, 0, 5.0f, 5.0f, kAll, kAll), {0, 0, 0, 0, 0, 0}},
        {"NoLv", Def(VG_KIND_D, VG_KIND_NONE, 0, 5.0f, 5.0f, {1, 0, 1}, kAll), {3, 0, 0, 0, 3, 0}},
        {"SingleBoth",
         Def(VG_KIND_SINGLE, VG_KIND_SINGLE, 0, 5.0f, 5.0f, kAll, kAll),
         {5, 0, 0, 0, 0, 0}},
        {"SingleHigh",
         Def(VG_KIND_SINGLE, VG_KIND_SINGLE, 0, 20.0f, 5.0f, kAll, kAll),
         {1, 4, 0, 0, 0, 0}},
        {"SingleLvNotSingle",
         Def(VG_KIND_SINGLE, VG_KIND_Y, 0, 5.0f, 5.0f, kNone, kAll),
         {0, 0, 0, 0, 0, 0}},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVectGrpMap map;
        // Moves the queue on first, so that the index check after Define shows that Define starts
        // it over.
        for (int slot = 0; slot < 4; ++slot) {
            map.AdvanceQueue();
        }
        map.Define(c.def);
        EXPECT_EQ(map.GetQueueIndex(), 0);
        // Voltage limit and current are expected in every entry, also in those without a request.
        // The queue size must not exceed the six modes of a case.
        for (int e = 0; e < MEAS_QUEUE_SIZE; ++e) {
            EXPECT_EQ(static_cast<int>(map.GetQueue()[e].MeasMode), c.modes[e]) << "entry " << e;
            EXPECT_EQ(map.GetQueue()[e].VoltageLimit, 1);
            EXPECT_FLOAT_EQ(map.GetQueue()[e].CurrentHV, c.def.CurrentHV);
        }
    }
}

TEST(VectGrpQueue, YnDModeFeedsFromTheNeutral) {
    CVectGrpMap map;
    MeasDefinition def = Def(VG_KIND_YN, VG_KIND_D, 1, 10.0f, 10.0f, {1, 1, 1}, {1, 1, 1});
    def.ModeYN = 1;
    def.EngineParam = 0.05f;
    map.Define(def);
    // The source ends are swapped against the winding codes: 0x11 decodes to 2 and 1, but the
    // source runs from the neutral, 1, to 2. LV follows suit, with 64 and 32 for code 0x01.
    const MeasDefinitionExt& e = map.GetQueue()[0];
    EXPECT_EQ(e.WindingHV, 0x11);
    EXPECT_EQ(e.WindingLV, 0x01);
    EXPECT_EQ(e.YNMode, 1);
    EXPECT_EQ(e.SourceHV, (std::array<uint8_t, 2>{1, 2}));
    EXPECT_EQ(e.SourceLV, (std::array<uint8_t, 2>{64, 32}));
    EXPECT_EQ(e.EngineMux[0], 1);
    EXPECT_FLOAT_EQ(e.EngineParam, 0.05f);
    // Entry 5 is the LV entry of the third phase and carries that phase's HV code as well.
    EXPECT_EQ(map.GetQueue()[5].WindingHV, 0x13);
}

TEST(VectGrpQueue, SinglePhaseCodesAndShortedWinding) {
    CVectGrpMap map;
    MeasDefinition def = Def(VG_KIND_SINGLE, VG_KIND_SINGLE, 6, 5.0f, 5.0f, {1, 0, 0}, {0, 0, 0});
    def.ShortUnused = 1;
    map.Define(def);
    EXPECT_EQ(map.GetQueue()[0].WindingLV, 0x31);
    // The single-phase HV winding lies between H1 and H0, as the LV one between X0 and X1.
    EXPECT_EQ(map.GetQueue()[0].WindingHV, 0x11);
    EXPECT_EQ(map.GetQueue()[0].SourceHV, (std::array<uint8_t, 2>{2, 1}));
    EXPECT_EQ(map.GetQueue()[0].MeasMode, RequestMode::Hv16A100V);
    // No LV phase is selected, so the HV entry shorts all four LV terminals, bits 16 to 128. Entry
    // 1 would short the HV side, which is in use, and so gets 0.
    EXPECT_EQ(map.GetQueue()[0].OutShort, 0xF0);
    EXPECT_EQ(map.GetQueue()[1].OutShort, 0);

    // The mirror case: with no HV phase selected, the LV entries short the HV terminals, 0x0F. All
    // three do, though only two LV phases are selected, since the short depends on the idle side
    // and not on the entry's own request.
    def = Def(VG_KIND_D, VG_KIND_YN, 1, 5.0f, 5.0f, {0, 0, 0}, {1, 1, 0});
    def.ShortUnused = 1;
    map.Define(def);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(map.GetQueue()[2 * p].OutShort, 0);
        EXPECT_EQ(map.GetQueue()[2 * p + 1].OutShort, 0x0F);
    }
    // AutoTr takes the short away, although the HV side is as idle as before.
    def.AutoTr = 1;
    map.Define(def);
    EXPECT_EQ(map.GetQueue()[1].OutShort, 0);
}

// Only a zig-zag phase measured to its neutral halves the HV limit of its charge: a line pair of
// a zig-zag, and a star phase, keep the HV voltage in step with their own.
TEST(VectGrpCodes, LvChargeHvLimitHalvesForAZigZagPhaseToItsNeutral) {
    struct Case {
        int kindLV;
        uint8_t windingLV;
        float limit;
    };
    // Halving needs the ZN kind and the 0x10 bit of the code together, and works in both
    // directions of the winding: 0x12 and 0x31 each turn 100 into 50.
    const std::vector<Case> cases{
        {VG_KIND_ZN, 0x31, 50.0f},  {VG_KIND_ZN, 0x12, 50.0f}, {VG_KIND_Z, 0x01, 100.0f},
        {VG_KIND_YN, 0x31, 100.0f}, {VG_KIND_D, 0x22, 100.0f},
    };
    for (const Case& c : cases) {
        CVectGrpMap map;
        MeasDefinition def;
        def.KindLV = static_cast<uint8_t>(c.kindLV);
        // The kind comes from the definition and the winding code from the selected request, so
        // the limit depends on both calls.
        map.Define(def);
        MeasDefinitionExt request;
        request.WindingLV = c.windingLV;
        request.VoltsHV = 100.0f;
        map.SelectRequest(request);
        EXPECT_FLOAT_EQ(map.LvChargeHvLimit(), c.limit) << c.kindLV << " " << int(c.windingLV);
    }
}

}  // namespace
