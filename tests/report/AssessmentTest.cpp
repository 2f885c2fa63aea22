/*
 * Checks the rules that turn a measured value into a verdict, a deviation in per cent and, where
 * nothing can be judged, a reason. Tables of cases try each percentage rule at its limit and just
 * beyond it, with values rounded to float first, as the result stores hold them. Resistances of
 * two tests are brought to one reference temperature before they are compared. The limits come
 * from built-in defaults or from a file, and the last tests load such a file from a temporary
 * folder and check both the limits in force and the problems reported.
 */
#include "report/Assessment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "foundation/NoValue.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "report/Limits.h"
#include "resources/Strings.h"
#include "testkit/TempFolder.h"
#include "testrecord/DutData.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using report::Assessment;
using report::Limits;
using report::RuleId;
using report::Verdict;

// What the result stores hold: single-precision values.
double Stored(float value) {
    // The float parameter does the rounding; widening it back is exact. 10.05f arrives as about
    // 10.0500002, which is 0.500002 % above 10, so a rule that compared it strictly with 0.5 %
    // would fail a value lying on its limit.
    return static_cast<double>(value);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kNoValue = Stored(NO_VALUE_FLOAT);

// Base of the other fixtures here. m_strings is declared first, so it is constructed before
// m_limits and lives through the test body, where reasons and limit texts are compared word for
// word. The cases below expect a default-constructed Limits to hold the same numbers as
// Limits::Defaults().
class AssessmentRulesTest : public ::testing::Test {
protected:
    resources::BuiltInStrings m_strings;
    Limits m_limits;
};

// --- The rules on both sides of their limits.

// Every rule's value passes at its limit, as the instrument stores it, and fails just beyond, on
// either side.
TEST_F(AssessmentRulesTest, EveryRulePassesAtItsLimitAndFailsBeyond) {
    using Assess = Assessment (*)(double value, const Limits& limits);
    struct Case {
        const char* rule;
        // A plain function pointer accepts only lambdas without captures, so the declared or
        // earlier value is written into each lambda.
        Assess assess;
        float value;
        Verdict verdict;
        double deviationPercent;
    };
    // AssessRatio needs no report:: because the Limits argument brings that namespace into the
    // lookup. AssessVectorGroup and ResistanceAt are given plain numbers only, so they are called
    // with it.
    const Assess ratio = [](double v, const Limits& l) { return AssessRatio(v, 10.0, l); };
    // A declared impedance of exactly 10 % belongs to the narrower band of 7.5 %: 10.8 is 8 %
    // above 10 and fails, though it would pass the 10 % allowed below that.
    const Assess impedanceFrom10 = [](double v, const Limits& l) {
        return AssessImpedance(v, 10.0, l);
    };
    const Assess impedanceBelow10 = [](double v, const Limits& l) {
        return AssessImpedance(v, 8.0, l);
    };
    // The band follows the declared value, not the measured one: 10.78 is itself above 10, but
    // 0.79 / 9.99 = 7.9079 % passes because the declared 9.99 is below 10. With the band of 7.5 %
    // it would fail.
    const Assess impedanceJustBelow10 = [](double v, const Limits& l) {
        return AssessImpedance(v, Stored(9.99f), l);
    };
    // Three phases whose mean is 1: the outer ones lie as far from it as `v`.
    const Assess balance = [](double v, const Limits& l) {
        // For v = 1.02 the phases are 1.02, 1 and 0.98, with deviations of +2, 0 and -2 %. Two
        // phases tie for the farthest, and the table expects the sign of the first, so the order
        // within the braces matters.
        return AssessPhaseBalance({v, 1.0, 2.0 - v}, l);
    };
    const Assess resistanceToEarlier = [](double v, const Limits& l) {
        return CompareToReference(RuleId::ResistanceToReference, v, 1.0, l);
    };
    const Assess ratioToEarlier = [](double v, const Limits& l) {
        return CompareToReference(RuleId::RatioToReference, v, 10.0, l);
    };
    const Assess impedanceToEarlier = [](double v, const Limits& l) {
        return CompareToReference(RuleId::ImpedanceToReference, v, 10.0, l);
    };
    // Apart from 10.8 and 10.78, which test the choice of the impedance band, the values come in
    // fours: both ends of a band, then 0.0001 past each end. That step is about a hundred times
    // the spacing of floats near 10, so it must turn the verdict.
    const Case cases[] = {
        {"ratio, 0.5 %", ratio, 10.05f, Verdict::Pass, 0.5},
        {"ratio, 0.5 %", ratio, 9.95f, Verdict::Pass, -0.5},
        {"ratio, 0.5 %", ratio, 10.0501f, Verdict::Fail, 0.501},
        {"ratio, 0.5 %", ratio, 9.9499f, Verdict::Fail, -0.501},
        {"impedance from 10 %, 7.5 %", impedanceFrom10, 10.75f, Verdict::Pass, 7.5},
        {"impedance from 10 %, 7.5 %", impedanceFrom10, 9.25f, Verdict::Pass, -7.5},
        {"impedance from 10 %, 7.5 %", impedanceFrom10, 10.7501f, Verdict::Fail, 7.501},
        {"impedance from 10 %, 7.5 %", impedanceFrom10, 9.2499f, Verdict::Fail, -7.501},
        {"impedance from 10 %, 7.5 %", impedanceFrom10, 10.8f, Verdict::Fail, 8.0},
        {"impedance below 10 %, 10 %", impedanceBelow10, 8.8f, Verdict::Pass, 10.0},
        {"impedance below 10 %, 10 %", impedanceBelow10, 7.2f, Verdict::Pass, -10.0},
        {"impedance below 10 %, 10 %", impedanceBelow10, 8.8001f, Verdict::Fail, 10.00125},
        {"impedance below 10 %, 10 %", impedanceBelow10, 7.1999f, Verdict::Fail, -10.00125},
        {"impedance below 10 %, 10 %", impedanceJustBelow10, 10.78f, Verdict::Pass, 7.9079},
        {"resistance phases, 2 % of the mean", balance, 1.02f, Verdict::Pass, 2.0},
        {"resistance phases, 2 % of the mean", balance, 0.98f, Verdict::Pass, -2.0},
        {"resistance phases, 2 % of the mean", balance, 1.0201f, Verdict::Fail, 2.01},
        {"resistance phases, 2 % of the mean", balance, 0.9799f, Verdict::Fail, -2.01},
        {"resistance to earlier, 2 %", resistanceToEarlier, 1.02f, Verdict::Pass, 2.0},
        {"resistance to earlier, 2 %", resistanceToEarlier, 0.98f, Verdict::Pass, -2.0},
        {"resistance to earlier, 2 %", resistanceToEarlier, 1.0201f, Verdict::Fail, 2.01},
        {"resistance to earlier, 2 %", resistanceToEarlier, 0.9799f, Verdict::Fail, -2.01},
        {"ratio to earlier, 0.1 %", ratioToEarlier, 10.01f, Verdict::Pass, 0.1},
        {"ratio to earlier, 0.1 %", ratioToEarlier, 9.99f, Verdict::Pass, -0.1},
        {"ratio to earlier, 0.1 %", ratioToEarlier, 10.0101f, Verdict::Fail, 0.101},
        {"ratio to earlier, 0.1 %", ratioToEarlier, 9.9899f, Verdict::Fail, -0.101},
        {"impedance to earlier, 3 %", impedanceToEarlier, 10.3f, Verdict::Pass, 3.0},
        {"impedance to earlier, 3 %", impedanceToEarlier, 9.7f, Verdict::Pass, -3.0},
        {"impedance to earlier, 3 %", impedanceToEarlier, 10.3001f, Verdict::Fail, 3.001},
        {"impedance to earlier, 3 %", impedanceToEarlier, 9.6999f, Verdict::Fail, -3.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + ", value " + std::to_string(c.value));
        const Assessment a = c.assess(Stored(c.value), m_limits);
        EXPECT_EQ(a.verdict, c.verdict);
        EXPECT_NEAR(a.deviationPercent, c.deviationPercent, 1e-3);
        EXPECT_EQ(a.reason, L"");
    }
}

TEST_F(AssessmentRulesTest, TheVectorGroupPassesOnlyAsDeclared) {
    struct Case {
        int measured;
        int declared;
        Verdict verdict;
    };
    // Clock numbers are compared exactly, with no neighbour accepted: 10 against 11 fails. 12 and
    // 0 are the same position, so they pass in either order, while 6 against 12 still fails.
    const Case cases[] = {
        {11, 11, Verdict::Pass}, {5, 11, Verdict::Fail}, {10, 11, Verdict::Fail},
        {0, 0, Verdict::Pass},   {1, 0, Verdict::Fail},  {12, 0, Verdict::Pass},
        {0, 12, Verdict::Pass},  {6, 12, Verdict::Fail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.measured) + " against " + std::to_string(c.declared));
        EXPECT_EQ(report::AssessVectorGroup(c.measured, c.declared).verdict, c.verdict);
    }
}

// --- Values that cannot be assessed.

TEST_F(AssessmentRulesTest, AMissingValueIsNotAssessedWithItsReason) {
    struct Case {
        const char* name;
        Assessment assessment;
        const wchar_t* reason;
    };
    // The reason has to tell a missing declared value from a missing measurement and from a
    // missing earlier value. Zero counts as missing for a declared ratio or impedance and for an
    // earlier value, since no percentage of it can be formed. Clock numbers outside 0 to 12, here
    // -1 and 13, count as missing too.
    const Case cases[] = {
        {"declared ratio 0", AssessRatio(10.0, 0.0, m_limits), L"No declared ratio"},
        {"declared ratio below 0", AssessRatio(10.0, -1.0, m_limits), L"No declared ratio"},
        {"declared ratio without value", AssessRatio(10.0, kNoValue, m_limits),
         L"No declared ratio"},
        {"ratio not measured", AssessRatio(kNoValue, 10.0, m_limits), L"Not measured"},
        {"ratio not a number", AssessRatio(kNaN, 10.0, m_limits), L"Not measured"},
        {"declared impedance 0", AssessImpedance(5.0, 0.0, m_limits), L"No declared impedance"},
        {"declared impedance without value", AssessImpedance(5.0, kNoValue, m_limits),
         L"No declared impedance"},
        {"impedance not measured", AssessImpedance(kNoValue, 5.0, m_limits), L"Not measured"},
        {"no declared vector group", report::AssessVectorGroup(11, -1),
         L"No declared vector group"},
        {"declared clock beyond 12", report::AssessVectorGroup(11, 13),
         L"No declared vector group"},
        {"no measured clock", report::AssessVectorGroup(-1, 11), L"Not measured"},
        {"no phases", AssessPhaseBalance({}, m_limits), L"Fewer than two phases measured"},
        {"one phase", AssessPhaseBalance({1.0}, m_limits), L"Fewer than two phases measured"},
        {"one phase with a value of three", AssessPhaseBalance({1.0, kNoValue, kNaN}, m_limits),
         L"Fewer than two phases measured"},
        {"no earlier value",
         CompareToReference(RuleId::ResistanceToReference, 1.0, kNoValue, m_limits),
         L"No value in the earlier test"},
        {"earlier value 0", CompareToReference(RuleId::RatioToReference, 10.0, 0.0, m_limits),
         L"No value in the earlier test"},
        {"value not measured",
         CompareToReference(RuleId::ImpedanceToReference, kNoValue, 10.0, m_limits),
         L"Not measured"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.assessment.verdict, Verdict::NotAssessed);
        EXPECT_EQ(c.assessment.reason, c.reason);
    }
}

// Two phases of three measured are judged against their own mean.
TEST_F(AssessmentRulesTest, ThePhaseBalanceLeavesOutAPhaseWithoutValue) {
    // The sum 2.1 is divided by the two phases present: the mean is 1.05 and each phase lies 0.05
    // away, 4.76 % and so beyond 2 %. Dividing by three would give a mean of 0.7. The phases lie
    // equally far on opposite sides, so only the size of the deviation is checked.
    const Assessment a = AssessPhaseBalance({1.0, kNoValue, 1.1}, m_limits);
    EXPECT_EQ(a.verdict, Verdict::Fail);
    EXPECT_NEAR(std::fabs(a.deviationPercent), 100.0 * 0.05 / 1.05, 1e-9);
}

// --- The comparison with an earlier test.

class AssessmentComparisonTest : public AssessmentRulesTest {
protected:
    static constexpr double kReferenceC = 75.0;

    // A resistance of the earlier or this test at its temperature, against the other, both at
    // the reference temperature.
    [[nodiscard]] Assessment Compare(float ohms, float atC, float earlierOhms, float earlierAtC,
                                     float constant) const {
        return report::CompareResistances({Stored(ohms), Stored(atC)},
                                          {Stored(earlierOhms), Stored(earlierAtC)}, kReferenceC,
                                          Stored(constant), m_limits);
    }
};

TEST_F(AssessmentComparisonTest, AChangedResistanceIsFlaggedAnUnchangedOneIsNot) {
    // Both were measured at 20 degC, so both are multiplied by the same (235 + 75) / (235 + 20)
    // and the factor cancels: 1.05 against 1 stays 5 %, beyond the 2 % allowed.
    const Assessment changed = Compare(1.05f, 20.0f, 1.0f, 20.0f, 235.0f);
    EXPECT_EQ(changed.verdict, Verdict::Fail);
    EXPECT_NEAR(changed.deviationPercent, 5.0, 1e-4);

    const Assessment unchanged = Compare(1.0f, 20.0f, 1.0f, 20.0f, 235.0f);
    EXPECT_EQ(unchanged.verdict, Verdict::Pass);
    EXPECT_NEAR(unchanged.deviationPercent, 0.0, 1e-9);
}

// The factory measured the winding cold at 20 degC, the maintenance test warm at 75 degC: the
// same winding, for every wire material a definition can name.
TEST_F(AssessmentComparisonTest, TheSameWindingAtTwoTemperaturesComparesEqual) {
    for (const CWireMaterial& material : g_aWireMaterials) {
        const float k = material.TempConstant;
        SCOPED_TRACE(k);
        const float cold = 1.0f;
        // Resistance grows in proportion to the temperature plus the wire's constant. With k = 235
        // this is 310 / 255 = 1.2157, so the warm reading is 21.6 % above the cold one although
        // the winding is unchanged. The result is rounded to float like a stored value, which
        // leaves a deviation far below the 0.0001 % tolerated.
        const auto warm = static_cast<float>(1.0 * (75.0 + k) / (20.0 + k));
        const Assessment a = Compare(warm, 75.0f, cold, 20.0f, k);
        EXPECT_EQ(a.verdict, Verdict::Pass);
        EXPECT_NEAR(a.deviationPercent, 0.0, 1e-4);
        // Compared as measured, they lie far apart.
        EXPECT_EQ(
            CompareToReference(RuleId::ResistanceToReference, Stored(warm), Stored(cold), m_limits)
                .verdict,
            Verdict::Fail);
    }
}

TEST_F(AssessmentComparisonTest, ATemperatureAtOrBelowTheWiresZeroGivesNoValue) {
    // The arguments are the resistance, its temperature, the target temperature and the wire's
    // constant. At -235 the divisor 235 - 235 is zero; a target of -240 would give 235 - 240 = -5
    // and a negative resistance. These come back as NaN, as does a missing input, so a caller has
    // to test the result with isnan.
    EXPECT_TRUE(std::isnan(report::ResistanceAt(1.0, -235.0, 75.0, 235.0)));
    EXPECT_TRUE(std::isnan(report::ResistanceAt(1.0, 20.0, -240.0, 235.0)));
    EXPECT_TRUE(std::isnan(report::ResistanceAt(1.0, kNoValue, 75.0, 235.0)));
    EXPECT_TRUE(std::isnan(report::ResistanceAt(kNoValue, 20.0, 75.0, 235.0)));
}

// Neither value, nor the temperature of either, may be missing: a resistance that cannot be
// brought to the reference temperature is not compared, and the reason says which is missing.
TEST_F(AssessmentComparisonTest, AResistanceWithoutItsValueOrTemperatureIsNotCompared) {
    constexpr wchar_t kNoTemperature[] =
        L"No winding temperature to bring it to the reference temperature";
    struct Case {
        const char* name;
        float ohms, atC, earlierOhms, earlierAtC;
        const wchar_t* reason;
    };
    const float none = NO_VALUE_FLOAT;
    // At the wire's zero a temperature is present but of no use, and the reason is the one for a
    // missing temperature. The last two cases have both temperatures, so the missing value must be
    // named, although ResistanceAt gives NaN for it just as for a missing temperature.
    const Case cases[] = {
        {"no temperature now", 1.0f, none, 1.0f, 20.0f, kNoTemperature},
        {"no temperature then", 1.0f, 20.0f, 1.0f, none, kNoTemperature},
        {"no temperature either time", 1.0f, none, 1.0f, none, kNoTemperature},
        {"at the wire's zero", 1.0f, -235.0f, 1.0f, 20.0f, kNoTemperature},
        {"not measured now", none, 20.0f, 1.0f, 20.0f, L"Not measured"},
        {"no earlier value", 1.0f, 20.0f, none, 20.0f, L"No value in the earlier test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Assessment a = Compare(c.ohms, c.atC, c.earlierOhms, c.earlierAtC, 235.0f);
        EXPECT_EQ(a.verdict, Verdict::NotAssessed);
        EXPECT_EQ(a.reason, c.reason);
    }
}

// --- The limits and their file.

TEST_F(AssessmentRulesTest, TheDefaultsAreTheStandardsAndThePractices) {
    struct Case {
        RuleId id;
        const char* key;
        double limit;
        const wchar_t* source;
        const wchar_t* limitText;
    };
    // The vector group is the one rule here without a percentage: its key is empty, its limit 0
    // and its text says what counts instead. The others print their limit without trailing zeros,
    // 10 % and not 10.0 %.
    const Case cases[] = {
        {RuleId::Ratio, "Ratio", 0.5, L"IEC 60076-1", L"\u00B10.5 %"},
        {RuleId::ImpedanceFrom10, "ImpedanceFrom10", 7.5, L"IEC 60076-1", L"\u00B17.5 %"},
        {RuleId::ImpedanceBelow10, "ImpedanceBelow10", 10.0, L"IEC 60076-1", L"\u00B110 %"},
        {RuleId::VectorGroup, "", 0.0, L"IEC 60076-1", L"As declared"},
        {RuleId::ResistanceBalance, "ResistanceBalance", 2.0, L"Practice", L"\u00B12 %"},
        {RuleId::ResistanceToReference, "ResistanceToReference", 2.0, L"Practice", L"\u00B12 %"},
        {RuleId::RatioToReference, "RatioToReference", 0.1, L"Practice", L"\u00B10.1 %"},
        {RuleId::ImpedanceToReference, "ImpedanceToReference", 3.0, L"Practice", L"\u00B13 %"},
    };
    const Limits defaults = Limits::Defaults();
    // The loop checks only the ids listed above, so a rule added without its case has to be caught
    // by the count.
    ASSERT_EQ(defaults.Rules().size(), std::size(cases));
    for (const Case& c : cases) {
        const report::Rule& rule = defaults.Find(c.id);
        SCOPED_TRACE(rule.key);
        EXPECT_EQ(rule.key, c.key);
        EXPECT_EQ(defaults.Get(c.id), c.limit);
        EXPECT_EQ(rule.source, c.source);
        EXPECT_EQ(report::LimitText(rule), c.limitText);
        EXPECT_NE(rule.nameTextId, 0U);
    }
}

class AssessmentLimitsFileTest : public AssessmentRulesTest {
protected:
    [[nodiscard]] std::string FilePath() const { return report::LimitsFilePath(m_root).string(); }
    // Gives the whole path, since that is how the problem texts name the file.
    [[nodiscard]] std::wstring FileName() const { return plat::DecodeUtf8(FilePath()); }
    void Write(std::string_view text) { plat::test::PutFile(FilePath(), text); }

    testkit::TempFolder m_dir;
    // m_dir must stay declared above m_root, which takes its path while being constructed.
    plat::DataRoot m_root{m_dir.Path()};
    std::vector<std::wstring> m_problems;
};

TEST_F(AssessmentLimitsFileTest, AMissingFileGivesTheDefaults) {
    ASSERT_TRUE(m_root.Prepare());
    // A file that is not there is a normal state and reports nothing, unlike one that is there but
    // cannot be read.
    const Limits limits = Limits::Load(FilePath(), m_problems);
    EXPECT_TRUE(m_problems.empty());
    const Limits defaults = Limits::Defaults();
    for (const report::Rule& rule : defaults.Rules()) {
        EXPECT_EQ(limits.Get(rule.id), rule.limitPercent) << rule.key;
    }
}

TEST_F(AssessmentLimitsFileTest, AChangedLimitIsUsed) {
    ASSERT_TRUE(m_root.Prepare());
    // The file may hold comment lines starting with #, keys in another case, blanks around the
    // equals sign and CRLF line ends. ImpedanceFrom10 is not named and keeps its default.
    Write("# tighter for the factory\r\nratio = 0.3\r\nResistanceToReference=5\r\n");
    const Limits limits = Limits::Load(FilePath(), m_problems);
    EXPECT_TRUE(m_problems.empty());
    EXPECT_EQ(limits.Get(RuleId::Ratio), 0.3);
    EXPECT_EQ(limits.Get(RuleId::ResistanceToReference), 5.0);
    EXPECT_EQ(limits.Get(RuleId::ImpedanceFrom10), 7.5);
    // 10.04 is 0.4 % off: within the default 0.5 %, beyond the 0.3 % of the file. 1.04 is 4 % off:
    // beyond the default 2 %, within the 5 % of the file. A loaded limit can thus tighten a rule
    // or loosen it.
    EXPECT_EQ(AssessRatio(Stored(10.04f), 10.0, limits).verdict, Verdict::Fail);
    EXPECT_EQ(CompareToReference(RuleId::ResistanceToReference, Stored(1.04f), 1.0, limits).verdict,
              Verdict::Pass);
    EXPECT_EQ(report::LimitText(limits.Find(RuleId::Ratio)), L"\u00B10.3 %");
}

// A line that is not a limit keeps the default and is named; the lines beside it still count.
TEST_F(AssessmentLimitsFileTest, WhatIsNotALimitIsNamedAndKeepsTheDefault) {
    struct Case {
        const char* file;
        double ratio;
        std::vector<std::wstring> problems;  // each after "Limits file NAME: "
    };
    const std::wstring notALimit =
        L" is not a limit in per cent above 0 and up to 100; the "
        L"default of 0.5 % is used.";
    const std::wstring again = L" is given again; the first one counts.";
    // The number has to fill the whole value and use a decimal point, so a per cent sign or a
    // comma spoils the line. A key counts as given even when its first line is faulty: after
    // Ratio=abc the later 0.4 is refused and the default 0.5 stays. Keys match in any case, but a
    // problem quotes them as written.
    const Case cases[] = {
        {"Ratio=abc\r\n", 0.5, {L"Ratio=abc" + notALimit}},
        {"Ratio=-1\r\n", 0.5, {L"Ratio=-1" + notALimit}},
        {"Ratio=0\r\n", 0.5, {L"Ratio=0" + notALimit}},
        {"Ratio=100.5\r\n", 0.5, {L"Ratio=100.5" + notALimit}},
        {"Ratio=\r\n", 0.5, {L"Ratio=" + notALimit}},
        {"Ratio=0.3 %\r\n", 0.5, {L"Ratio=0.3 %" + notALimit}},
        {"Ratio=0,3\r\n", 0.5, {L"Ratio=0,3" + notALimit}},
        {"Ratio=nan\r\n", 0.5, {L"Ratio=nan" + notALimit}},
        {"Ratio=inf\r\n", 0.5, {L"Ratio=inf" + notALimit}},
        {"Ratios=0.3\r\n", 0.5, {L"the key Ratios is not known and is ignored."}},
        {"Ratio=0.3\r\nRATIO=0.4\r\n", 0.3, {L"RATIO" + again}},
        {"Ratio=abc\r\nRatio=0.4\r\n", 0.5, {L"Ratio=abc" + notALimit, L"Ratio" + again}},
        {"Ratio 0.3\r\n", 0.5, {L"the line \"Ratio 0.3\" is not key=value and is ignored."}},
    };
    ASSERT_TRUE(m_root.Prepare());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The added line follows the faulty one and differs from its default of 3, so reading 4
        // shows that loading went on past the fault.
        Write(std::string(c.file) + "ImpedanceToReference=4\r\n");
        m_problems.clear();
        const Limits limits = Limits::Load(FilePath(), m_problems);
        EXPECT_EQ(limits.Get(RuleId::Ratio), c.ratio);
        EXPECT_EQ(limits.Get(RuleId::ImpedanceToReference), 4.0);
        std::vector<std::wstring> expected;
        for (const std::wstring& problem : c.problems) {
            expected.push_back(L"Limits file " + FileName() + L": " + problem);
        }
        EXPECT_EQ(m_problems, expected);
    }
}

TEST_F(AssessmentLimitsFileTest, AFileThatCannotBeReadIsNamedAndGivesTheDefaults) {
    // Makes a folder at the path of the limits file, so that something exists there which cannot
    // be read as a file.
    ASSERT_TRUE(plat::CreateFolders(FilePath()));
    const Limits limits = Limits::Load(FilePath(), m_problems);
    ASSERT_EQ(m_problems.size(), 1U);
    // Only the start is compared, because the cause in the brackets is not fixed by this test.
    EXPECT_TRUE(m_problems[0].starts_with(L"Limits file " + FileName() + L" cannot be read ("))
        << plat::EncodeUtf8(m_problems[0]);
    EXPECT_EQ(limits.Get(RuleId::Ratio), 0.5);
}

}  // namespace
