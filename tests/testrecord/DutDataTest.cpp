/*
 * Exercises the definition of a transformer with three windings: its setters and modified flag,
 * resets, tap positions, vector group texts, terminal names and lookups with bad indexes. The
 * fixture gives each test a new definition, and several tables create another one per row so that
 * rows do not affect each other. The expectations lean on numeric codes for connections, clocks
 * and tap types: type 0 is a plain position, 1 the main nominal one, 2 a further nominal one and 3
 * one that is not approached.
 */
#include "testrecord/DutData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/FoundationGlobals.h"
#include "foundation/NoValue.h"
#include "testrecord/ConnectionTypes.h"
#include "tests/resources/ProgramTexts.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

using dut_test::NameTaps;

class DutDataTest : public ::testing::Test {
protected:
    // g_nSecondWinding is a global that one test sets to 1; putting it back to 0 keeps later tests
    // from seeing that value.
    void TearDown() override { g_nSecondWinding = 0; }

    resources_test::ProgramTexts m_texts;
    CDutData m_dut;
};

TEST_F(DutDataTest, DefaultsAreATwoWindingDeltaStarTransformer) {
    EXPECT_EQ(m_dut.FormatVectorGroup(), L"Dyn11");
    EXPECT_EQ(m_dut.m_bModified, 0);
    EXPECT_EQ(m_dut.m_bLocked, 0);
    EXPECT_TRUE(m_dut.IsWindingUsed(0));
    EXPECT_TRUE(m_dut.IsWindingUsed(1));
    EXPECT_FALSE(m_dut.IsWindingUsed(2));
    // Winding 0 is the reference for the clocks, so it has none of its own and returns -1.
    EXPECT_EQ(m_dut.GetVectorGroup(0, true), -1);
    EXPECT_TRUE(m_dut.HasNoVectorGroup(0));
    EXPECT_TRUE(m_dut.IsOddClock(1));
    EXPECT_EQ(m_dut.GetWindingName(2), L"TV");
    EXPECT_EQ(m_dut.GetTerminalLabel(2, 3), L"Nm");
    EXPECT_EQ(m_dut.GetTerminalLabel(1, 0), L"a");
    EXPECT_FALSE(m_dut.AnyTapChanger());
    EXPECT_FALSE(m_dut.NeedsArbitraryPhase());
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        EXPECT_EQ(m_dut.GetTapCount(w), 1);
        EXPECT_EQ(m_dut.GetNominalTapCount(w), 1);
        EXPECT_EQ(m_dut.FormatTapRange(w), L"--");
        EXPECT_EQ(m_dut.FormatWireMaterial(w), L"Copper IEC");
    }
    EXPECT_EQ(m_dut.GetConnectionTextId(0), 2101);
    // The text ids for plain clocks start at 2121 with clock 0, so clock 11 gives 2132; an unused
    // winding gets 2100.
    EXPECT_EQ(m_dut.GetVectorGroupTextId(1), 2121 + 11);
    EXPECT_EQ(m_dut.GetVectorGroupTextId(2), 2100);
}

TEST_F(DutDataTest, SettersMarkOnlyARealChange) {
    struct Case {
        const char* name;
        std::function<void(CDutData&)> change;
        bool marks;
        // Null where the flag alone is checked.
        std::function<bool(const CDutData&)> stored;
    };
    const auto named = [](const wchar_t* name) { return CDutTap{name, 0, 0.0f}; };
    const Case cases[] = {
        {"same connection", [](auto& d) { d.SetConnection(1, 3); }, false,
         [](auto& d) { return d.GetConnection(1) == 3; }},
        {"new connection", [](auto& d) { d.SetConnection(1, 2); }, true,
         [](auto& d) { return d.GetConnection(1) == 2; }},
        {"same clock", [](auto& d) { d.SetVectorGroup(1, 11); }, false, nullptr},
        {"new clock", [](auto& d) { d.SetVectorGroup(1, 5); }, true,
         [](auto& d) { return d.GetVectorGroup(1, true) == 5; }},
        {"arbitrary phase", [](auto& d) { d.SetArbitraryPhase(1, true); }, true,
         [](auto& d) { return d.GetArbitraryPhase(1); }},
        {"same wire", [](auto& d) { d.SetWireMaterial(0, 0); }, false, nullptr},
        {"new wire", [](auto& d) { d.SetWireMaterial(0, 2); }, true,
         [](auto& d) { return d.GetWireMaterialIndex(0) == 2; }},
        {"tap changer", [](auto& d) { d.SetTapChanger(2, true); }, true,
         [](auto& d) { return d.HasTapChanger(2); }},
        {"voltage within 1e-8", [](auto& d) { d.SetNominalVoltage(0, 5e-9f); }, false,
         [](auto& d) { return d.GetNominalVoltage(0) == 0.0f; }},
        {"new voltage", [](auto& d) { d.SetNominalVoltage(0, 400000.0f); }, true,
         [](auto& d) { return d.GetNominalVoltage(0) == 400000.0f; }},
        {"power within 1e-8", [](auto& d) { d.SetRatedPower(1, 5e-9f); }, false,
         [](auto& d) { return d.m_fRatedPower[1] == 0.0f; }},
        {"new power", [](auto& d) { d.SetRatedPower(1, 1e6f); }, true, nullptr},
        {"same winding name", [](auto& d) { d.SetWindingName(0, L"HV"); }, false, nullptr},
        {"winding name differs in case", [](auto& d) { d.SetWindingName(0, L"hv"); }, true,
         [](auto& d) { return d.GetWindingName(0) == L"hv"; }},
        {"same terminal", [](auto& d) { d.SetTerminalLabel(1, 3, L"n"); }, false, nullptr},
        {"new terminal", [](auto& d) { d.SetTerminalLabel(1, 3, L"0"); }, true,
         [](auto& d) { return d.GetTerminalLabel(1, 3) == L"0"; }},
        {"same empty tap", [](auto& d) { d.SetTap(0, 0, CDutTap{}); }, false, nullptr},
        {"tap voltage within 1e-8",
         [](auto& d) {
             // A difference of 5e-9 is below the threshold, so neither the flag nor the stored
             // voltage may change.
             d.SetTap(0, 0, CDutTap{L"", 0, 5e-9f});
         },
         false, [](auto& d) { return d.GetTap(0, 0).m_fVoltage == 0.0f; }},
        {"tap type",
         [](auto& d) {
             d.SetTap(0, 4, CDutTap{L"", 3, 0.0f});
         },
         true, [](auto& d) { return d.GetTap(0, 4).m_nType == 3; }},
        {"tap name", [&](auto& d) { d.SetTap(0, 0, named(L"1")); }, true,
         [](auto& d) { return d.GetTap(0, 0).m_strName == L"1"; }},
        {"clearing empty names", [](auto& d) { d.ClearTaps(0); }, false, nullptr},
        {"identity texts and notes never mark",
         [](auto& d) {
             // These descriptive texts are stored without touching the flag, unlike the winding
             // and terminal names above.
             d.SetType(L"T");
             d.SetSerialNumber(L"S");
             d.SetOltcSerialNumber(L"O");
             d.SetOltcDriverNumber(L"D");
             d.SetNotes(L"N");
         },
         false,
         [](auto& d) {
             return d.GetType() == L"T" && d.GetSerialNumber() == L"S" &&
                    d.GetOltcSerialNumber() == L"O" && d.GetOltcDriverNumber() == L"D" &&
                    d.GetNotes() == L"N";
         }},
        {"voltages available never marks", [](auto& d) { d.SetVoltagesAvailable(true); }, false,
         [](auto& d) { return d.HasVoltages() && d.HasRatedPower(); }},
        {"indexes outside the definition change nothing",
         [](auto& d) {
             // Valid windings are 0 to 2, terminals 0 to 3 and taps 0 to 49, so 3, 4 and 50 test
             // the first index past each end. These calls must be ignored without marking a
             // change.
             d.SetConnection(3, 1);
             d.SetConnection(NO_VALUE_INT, 1);
             d.SetVectorGroup(-1, 3);
             d.SetWindingName(7, L"X");
             d.SetTerminalLabel(0, 4, L"X");
             d.SetTerminalLabel(0, -1, L"X");
             d.SetTap(0, 50, CDutTap{L"X", 1, 1.0f});
             d.SetTap(0, -1, CDutTap{L"X", 1, 1.0f});
             d.SetTap(3, 0, CDutTap{L"X", 1, 1.0f});
             d.ClearTaps(-1);
             d.SetNominalVoltage(3, 1.0f);
         },
         false, [](auto& d) { return d.FormatVectorGroup() == L"Dyn11"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new definition for each row, since one raised flag would hide what the following rows
        // do.
        CDutData dut;
        c.change(dut);
        EXPECT_EQ(dut.m_bModified, c.marks ? 1 : 0);
        if (c.stored) {
            EXPECT_TRUE(c.stored(dut));
        }
    }
}

TEST_F(DutDataTest, ClearTapsEmptiesNamesOnly) {
    m_dut.SetTap(0, 0, CDutTap{L"1", 1, 100.0f});
    // SetTap has raised the flag; clearing it shows that ClearTaps raises it by itself.
    m_dut.m_bModified = 0;
    m_dut.ClearTaps(0);
    EXPECT_EQ(m_dut.m_bModified, 1);
    EXPECT_EQ(m_dut.GetTap(0, 0).m_strName, L"");
    EXPECT_EQ(m_dut.GetTap(0, 0).m_nType, 1);
    EXPECT_EQ(m_dut.GetTap(0, 0).m_fVoltage, 100.0f);
}

TEST_F(DutDataTest, FactoryDefaultsAndResetKeepingLabels) {
    m_dut.SetWindingName(0, L"H");
    m_dut.SetTerminalLabel(0, 0, L"1U");
    m_dut.SetWireMaterial(0, 2);
    m_dut.SetConnection(0, 2);
    m_dut.SetVectorGroup(1, 5);
    m_dut.SetTapChanger(0, true);
    NameTaps(m_dut, 0, {0, 1, 0});
    m_dut.SetNominalVoltage(0, 1.0f);
    m_dut.SetSerialNumber(L"S1");
    m_dut.SetVoltagesAvailable(true);
    m_dut.m_bLocked = 1;

    // With true, winding names, terminal labels and wire material survive, while connections,
    // clocks, taps, voltages and the serial number go back to their defaults. Neither the modified
    // nor the locked flag is touched.
    m_dut.ResetToDefaults(true);
    EXPECT_EQ(m_dut.GetWindingName(0), L"H");
    EXPECT_EQ(m_dut.GetTerminalLabel(0, 0), L"1U");
    EXPECT_EQ(m_dut.FormatWireMaterial(0), L"Aluminium");
    EXPECT_EQ(m_dut.FormatVectorGroup(), L"Dyn11");
    EXPECT_FALSE(m_dut.HasTapChanger(0));
    EXPECT_EQ(m_dut.GetTap(0, 1).m_strName, L"");
    EXPECT_EQ(m_dut.GetNominalVoltage(0), 0.0f);
    EXPECT_EQ(m_dut.GetSerialNumber(), L"");
    EXPECT_FALSE(m_dut.HasVoltages());
    EXPECT_EQ(m_dut.m_bModified, 1) << "a reset leaves the flag";
    EXPECT_EQ(m_dut.m_bLocked, 1);

    // The factory defaults replace the labels and the wire material as well, and this call clears
    // the modified flag, whereas the one with two true arguments leaves it at 1.
    m_dut.LoadFactoryDefaults(false, false);
    EXPECT_EQ(m_dut.GetWindingName(0), L"HV");
    EXPECT_EQ(m_dut.GetTerminalLabel(0, 0), L"A");
    EXPECT_EQ(m_dut.FormatWireMaterial(0), L"Copper IEC");
    EXPECT_EQ(m_dut.m_bModified, 0);
    m_dut.LoadFactoryDefaults(true, true);
    EXPECT_EQ(m_dut.m_bModified, 1);
}

TEST_F(DutDataTest, TapChangerWithSeveralNominalPositions) {
    m_dut.SetTapChanger(0, true);
    m_dut.SetVoltagesAvailable(true);
    const wchar_t* names[] = {L"1",  L"2",  L"3",  L"4",  L"5",  L"6",  L"7",  L"8",  L"9a", L"9b",
                              L"9c", L"10", L"11", L"12", L"13", L"14", L"15", L"16", L"17"};
    for (int t = 0; t < 19; ++t) {
        // Index 9 (9b) is the main nominal position, 8 and 10 (9a and 9c) are further nominal
        // ones, and the rest are plain.
        const int type = t == 9 ? 1 : (t == 8 || t == 10 ? 2 : 0);
        m_dut.SetTap(0, t, CDutTap{names[t], type, 110000.0f - 1000.0f * t});
    }
    EXPECT_EQ(m_dut.GetTapCount(0), 19);
    EXPECT_EQ(m_dut.GetNominalTapCount(0), 3);
    EXPECT_EQ(m_dut.GetApproachableTapCount(0), 19);
    EXPECT_EQ(m_dut.GetNominalTapIndex(0), 9);
    // The three nominal positions count as one, which leaves 17 positions and 16 steps: (110000 -
    // 92000) / 16 = 1125 V.
    EXPECT_FLOAT_EQ(m_dut.GetTapStepVoltage(0), 18000.0f / 16.0f);
    // The percentage refers to the voltage at index 9, 110000 - 9 * 1000 = 101000 V, giving 1.114
    // %.
    EXPECT_FLOAT_EQ(m_dut.GetTapStepPercent(0), 1125.0f / 101000.0f * 100.0f);
    // The range counts by index and so includes 9a and 9c: nine positions stand before index 9 and
    // nine after it.
    EXPECT_EQ(m_dut.FormatTapRange(0), L"\u00B19 \u00D7 1.11 %");
    EXPECT_FALSE(m_dut.HasContinuousTapNaming(0)) << "17 - 1 is 16, not 18";
    EXPECT_EQ(m_dut.FormatTapStepVoltage(0), L"1.1250 kV");
    EXPECT_EQ(m_dut.FormatFirstTapVoltage(0), L"110.00 kV");
    EXPECT_EQ(m_dut.FormatLastTapVoltage(0), L"92.000 kV");
    EXPECT_TRUE(m_dut.AnyTapChanger());
    EXPECT_EQ(m_dut.GetTapName(0, 18), L"17");
    EXPECT_EQ(m_dut.GetTapName(0, 19), L"--");
    EXPECT_EQ(m_dut.GetTapName(1, 0), L"--") << "no tap changer";
}

// Positions before the nominal one count as minus, those after it as plus, and equal numbers are
// joined under one plus-minus sign. With the nominal at index 1 of five, one lies before and three
// after, hence -1 +3.
TEST_F(DutDataTest, TapRangeAroundTheNominalPosition) {
    struct Case {
        std::initializer_list<int> types;
        const wchar_t* range;
    };
    const Case cases[] = {
        {{1, 0, 0, 0, 0}, L"+4"},
        {{0, 0, 0, 0, 1}, L"-4"},
        {{0, 1, 0, 0, 0}, L"-1 +3"},
        {{0, 0, 1, 0, 0}, L"\u00B12"},
        {{0, 2, 1, 2, 0}, L"\u00B12"},
        // Without a nominal position the count runs from before the first.
        {{0, 0}, L"+3"},
        {{1}, L"--"},
    };
    for (const Case& c : cases) {
        CDutData dut;
        dut.SetTapChanger(1, true);
        NameTaps(dut, 1, c.types);
        SCOPED_TRACE(testing::Message() << "taps " << c.types.size());
        EXPECT_EQ(dut.FormatTapRange(1), c.range);
    }
}

TEST_F(DutDataTest, OnlyTheLeadingNamedPositionsCount) {
    m_dut.SetTapChanger(0, true);
    NameTaps(m_dut, 0, {0, 0, 0, 0, 0});
    // Index 5 stays unnamed, so the count ends at 5 and the named positions 6 to 10 are ignored:
    // their types 1 and 3 give neither a nominal position nor an unapproachable one, and x7 is not
    // found.
    for (int t = 6; t <= 10; ++t) {
        m_dut.SetTap(0, t, CDutTap{L"x" + std::to_wstring(t), t == 8 ? 3 : 1, 1.0f});
    }
    EXPECT_EQ(m_dut.GetTapCount(0), 5);
    EXPECT_EQ(m_dut.GetNominalTapIndex(0), -1);
    EXPECT_TRUE(m_dut.AreAllTapsApproachable(0));
    EXPECT_EQ(m_dut.FindTapByName(0, L"x7"), -1);
    // This is the voltage of index 4, the last counted position, not the 1.0 of index 10.
    EXPECT_EQ(m_dut.GetLastTapVoltage(0), 1400.0f);
    EXPECT_EQ(m_dut.GetTapStepPercent(0), -1.0f) << "no nominal position";
    EXPECT_EQ(m_dut.FormatTapStepPercent(0), L"");
}

TEST_F(DutDataTest, TapChangerWithoutNamedPositions) {
    m_dut.SetTapChanger(0, true);
    m_dut.SetNominalVoltage(0, 1000.0f);
    // A changer with no names has zero positions, whereas a winding without a changer counts as
    // one.
    EXPECT_EQ(m_dut.GetTapCount(0), 0);
    // The nominal voltage of 1000 does not step in for the missing last position.
    EXPECT_EQ(m_dut.GetLastTapVoltage(0), NO_VALUE_FLOAT);
    EXPECT_EQ(m_dut.FormatLastTapVoltage(0), L"--.-");
    EXPECT_EQ(m_dut.GetTapStepVoltage(0), -1.0f);
    EXPECT_EQ(m_dut.FormatTapStepVoltage(0), L"");
    EXPECT_FALSE(m_dut.HasContinuousTapNaming(0));
    EXPECT_EQ(m_dut.FormatTapRange(0), L"--");
    EXPECT_EQ(m_dut.GetTapLabel(0, 0), L"--");
}

TEST_F(DutDataTest, TapLabelsAndTheirWayBack) {
    m_dut.SetTapChanger(1, true);
    m_dut.SetTap(1, 0, CDutTap{L"3", 0, 0.0f});
    m_dut.SetTap(1, 1, CDutTap{L"4", 3, 0.0f});
    m_dut.SetTap(1, 2, CDutTap{L"5", 1, 0.0f});
    m_dut.SetTap(1, 3, CDutTap{L"6", 2, 0.0f});
    m_dut.SetTap(1, 4, CDutTap{L"7", 9, 0.0f});
    // Type 3 is framed by bullets, type 1 by double and type 2 by single angle quotes; types 0 and
    // 9 get no frame.
    const wchar_t* labels[] = {L"3", L"\u20224\u2022", L"\u00AB5\u00BB", L"\u20396\u203A", L"7"};
    for (int t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(m_dut.GetTapLabel(1, t), labels[t]);
        EXPECT_EQ(m_dut.FindTapByLabel(1, labels[t]), t);
    }
    EXPECT_FALSE(m_dut.IsTapApproachable(1, 1));
    EXPECT_TRUE(m_dut.IsTapApproachable(1, 2));
    EXPECT_FALSE(m_dut.AreAllTapsApproachable(1));
    EXPECT_EQ(m_dut.GetApproachableTapCount(1), 4);
    EXPECT_EQ(m_dut.GetNominalTapCount(1), 4) << "types 1, 2, 3 and 9 all count";
    // Doubled marks on both sides must not prevent the match with the name 4.
    EXPECT_EQ(m_dut.FindTapByLabel(1, L"\u2022\u20224\u2022\u2022"), 1);
    EXPECT_EQ(m_dut.FindTapByLabel(1, L"8"), -1);
}

TEST_F(DutDataTest, ClockTwelveAndTheArbitraryConnection) {
    m_dut.SetVectorGroup(1, 12);
    // The flag chooses whether clock 12 is reduced to 0 or kept as 12.
    EXPECT_EQ(m_dut.GetVectorGroup(1, false), 0);
    EXPECT_EQ(m_dut.GetVectorGroup(1, true), 12);
    EXPECT_TRUE(m_dut.IsClock12(1));
    EXPECT_FALSE(m_dut.IsOddClock(1));
    // This is 2121 + 12; with an arbitrary phase the ids start at 2134 instead, hence 2134 + 12 =
    // 2146 below.
    EXPECT_EQ(m_dut.GetVectorGroupTextId(1), 2133);
    m_dut.SetArbitraryPhase(1, true);
    EXPECT_EQ(m_dut.GetVectorGroupTextId(1), 2146);
    EXPECT_EQ(m_dut.FormatVectorGroup(), L"Dyn12.x\u00B0");
    EXPECT_TRUE(m_dut.NeedsArbitraryPhase());
    g_nSecondWinding = 1;
    EXPECT_FALSE(m_dut.NeedsArbitraryPhase()) << "winding 1 is not shown";

    // Code 8 on winding 0 makes the whole device arbitrary: IsWindingUsed turns true for all three
    // windings and a fixed text replaces the group. IsWindingUnused(2) is true as well, so the two
    // predicates are not opposites.
    m_dut.SetConnection(0, 8);
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        EXPECT_TRUE(m_dut.IsWindingUsed(w));
    }
    EXPECT_TRUE(m_dut.IsWindingUnused(2));
    EXPECT_TRUE(m_dut.NeedsArbitraryPhase());
    EXPECT_EQ(m_dut.FormatVectorGroup(), L"3 Phase Arbitrary");
    EXPECT_EQ(m_dut.GetConnectionTextId(0), 2108);
}

TEST_F(DutDataTest, ThirdWindingAddsItsGroup) {
    m_dut.SetConnection(2, 2);
    m_dut.SetVectorGroup(2, 0);
    m_dut.SetArbitraryPhase(2, true);
    // The third winding follows in lower case with its own clock and phase suffix: y for code 2,
    // then clock 0.
    EXPECT_EQ(m_dut.FormatVectorGroup(), L"Dyn11y0.x\u00B0");
    EXPECT_EQ(m_dut.GetVectorGroupTextId(2), 2134);
}

TEST_F(DutDataTest, ConnectionPredicates) {
    struct Case {
        int code;
        bool threePhase;
        bool neutral;
        // Index of the last phase: 2 for the three-phase kinds, for none and for unknown codes; 0
        // for the single-phase codes 6 and 7.
        int lastPhase;
        const wchar_t* shortName;
        const wchar_t* longName;
    };
    const Case cases[] = {
        {0, false, false, 2, L"No", L"None"},  {1, true, false, 2, L"D", L"D"},
        {2, true, false, 2, L"Y", L"Y"},       {3, true, true, 2, L"Yn", L"Yn"},
        {4, true, false, 2, L"Z", L"Z"},       {5, true, true, 2, L"Zn", L"Zn"},
        {6, false, true, 0, L"Sg", L"Single"}, {7, false, true, 0, L"CT", L"CT PT"},
        {9, false, false, 2, L"", L""},        {0xFFFF, false, false, 2, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CDutData dut;
        dut.SetConnection(1, c.code);
        EXPECT_EQ(dut.IsThreePhaseConnection(1), c.threePhase);
        EXPECT_EQ(dut.HasNeutral(1), c.neutral);
        EXPECT_EQ(dut.GetLastPhaseIndex(1), c.lastPhase);
        // Form 0 is the short name, forms 1 and 2 give the long one, and form 3 gives an empty
        // text.
        EXPECT_EQ(dut.FormatConnection(1, 0), c.shortName);
        EXPECT_EQ(dut.FormatConnection(1, 1), c.longName);
        EXPECT_EQ(dut.FormatConnection(1, 2), c.longName);
        EXPECT_EQ(dut.FormatConnection(1, 3), L"");
        // Codes 1 to 8 have their own text at 2100 + code; 0, 9 and 0xFFFF share 2100.
        EXPECT_EQ(dut.GetConnectionTextId(1), c.code >= 1 && c.code <= 8 ? 2100 + c.code : 2100);
    }
    CDutData dut;
    dut.SetConnection(1, 4);
    EXPECT_TRUE(dut.IsSameConnectionFamily(0, 1)) << "delta and zigzag";
    dut.SetConnection(1, 2);
    EXPECT_FALSE(dut.IsSameConnectionFamily(0, 1));
    dut.SetConnection(2, 2);
    EXPECT_TRUE(dut.HaveSameStarConnection(1, 2));
    // Y (2) and Yn (3) belong to one family yet are different star connections, as Yn brings out
    // the neutral.
    dut.SetConnection(2, 3);
    EXPECT_TRUE(dut.IsSameConnectionFamily(1, 2));
    EXPECT_FALSE(dut.HaveSameStarConnection(1, 2));
    EXPECT_TRUE(dut.IsThreePhaseDut());
    // It is enough that winding 0 becomes single-phase: the other two are still stars.
    dut.SetConnection(0, 6);
    EXPECT_FALSE(dut.IsThreePhaseDut());
    EXPECT_TRUE(dut.IsSinglePhase(0));
}

// A star phase is paired with the neutral, or with the next phase when the last argument is true;
// a delta phase is paired with the next one, and C wraps round to A. The third argument drops the
// spaces around the dash.
TEST_F(DutDataTest, TerminalTexts) {
    EXPECT_EQ(m_dut.FormatTerminalPair(1, 1, true, false), L"b-n");
    EXPECT_EQ(m_dut.FormatTerminalPair(1, 1, true, true), L"b-c");
    EXPECT_EQ(m_dut.FormatTerminalPair(0, 2, false, false), L"C - A");
    EXPECT_EQ(m_dut.FormatTerminalPair(0, 0, true, false), L"A-B");
    // This function takes the neutral label even for the delta winding.
    EXPECT_EQ(m_dut.FormatWindingTerminals(0, 1, false), L"B - N");
    EXPECT_EQ(m_dut.FormatTerminalPair(0, 5, true, false), L"-") << "no such phase";
    EXPECT_EQ(m_dut.FormatTerminalPair(7, 0, true, false), L"-") << "no such winding";
}

TEST_F(DutDataTest, WireMaterials) {
    struct Case {
        uint16_t code;
        int row;
        float k;
        const wchar_t* name;
        const wchar_t* constant;
    };
    // Code 7 is unknown: it gives row -1, a constant of 0 and empty texts instead of falling back
    // to copper.
    const Case cases[] = {
        {0, 0, 235.0f, L"Copper IEC", L"235 \u00B0C"},
        {1, 1, 234.0f, L"Copper ANSI", L"234 \u00B0C"},
        {2, 2, 225.0f, L"Aluminium", L"225 \u00B0C"},
        {7, -1, 0.0f, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m_dut.SetWireMaterial(0, c.code);
        EXPECT_EQ(m_dut.GetWireMaterialIndex(0), c.row);
        EXPECT_EQ(m_dut.GetWireTempConstant(0), c.k);
        EXPECT_EQ(m_dut.FormatWireMaterial(0), c.name);
        EXPECT_EQ(m_dut.FormatWireTempConstant(0), c.constant);
    }
}

TEST_F(DutDataTest, RatedValueTexts) {
    m_dut.SetNominalVoltage(0, 400000.0f);
    m_dut.SetRatedPower(0, 2.5e6f);
    EXPECT_EQ(m_dut.FormatNominalVoltage(0), L"400.00 kV");
    EXPECT_EQ(m_dut.FormatRatedPower(0), L"2.50 MVA");
    // The nominal voltage stands in for the first position.
    EXPECT_EQ(m_dut.FormatFirstTapVoltage(0), L"400.00 kV") << "no tap changer";
}

TEST_F(DutDataTest, LookupsOutsideTheDefinitionGiveNothing) {
    // One below and one past the range 0 to 2, and the no-value marker.
    for (const int w : {-1, 3, NO_VALUE_INT}) {
        SCOPED_TRACE(w);
        EXPECT_FALSE(m_dut.IsWindingUsed(w));
        EXPECT_TRUE(m_dut.IsWindingUnused(w));
        EXPECT_FALSE(m_dut.HasTapChanger(w));
        EXPECT_EQ(m_dut.GetConnection(w), 0);
        EXPECT_EQ(m_dut.GetVectorGroup(w, true), -1);
        EXPECT_EQ(m_dut.GetWindingName(w), L"");
        EXPECT_EQ(m_dut.GetNominalVoltage(w), NO_VALUE_FLOAT);
        EXPECT_EQ(m_dut.FormatNominalVoltage(w), L"--.-");
        EXPECT_EQ(m_dut.FormatRatedPower(w), L"--.-");
        // An unknown winding counts one position, like a winding without a changer, rather than
        // none.
        EXPECT_EQ(m_dut.GetTapCount(w), 1);
        EXPECT_EQ(m_dut.GetNominalTapIndex(w), -1);
        EXPECT_EQ(m_dut.GetTapName(w, 0), L"--");
        EXPECT_EQ(m_dut.GetTap(w, 0).m_strName, L"");
        EXPECT_EQ(m_dut.GetWireMaterialIndex(w), -1);
        EXPECT_EQ(m_dut.FormatTapRange(w), L"--");
        EXPECT_EQ(m_dut.FindTapByName(w, L""), -1);
        EXPECT_EQ(m_dut.GetVectorGroupTextId(w), 2100);
    }
    for (const int t : {-1, 50, NO_VALUE_INT}) {
        EXPECT_EQ(m_dut.GetTap(0, t).m_strName, L"");
        EXPECT_EQ(m_dut.GetTapLabel(0, t), L"--");
        // A position that does not exist counts as approachable.
        EXPECT_TRUE(m_dut.IsTapApproachable(0, t));
    }
    EXPECT_EQ(m_dut.GetTerminalLabel(0, 4), L"");
}

TEST(ConnectionTypes, LookupByCode) {
    EXPECT_EQ(FindConnectionName(7, 0), L"CT");
    EXPECT_EQ(FindConnectionName(7, 1), L"CT PT");
    // An unknown code gives an empty text whatever the form, including -1 and 3.
    for (int form = -1; form <= 3; ++form) {
        EXPECT_EQ(FindConnectionName(9, form), L"");
    }
    // A row inserted in the middle without renumbering the ones after it would break this match.
    for (size_t row = 0; row < g_aConnectionTypes.size(); ++row) {
        EXPECT_EQ(g_aConnectionTypes[row].Code, row) << "rows stand in code order";
    }
}

}  // namespace
