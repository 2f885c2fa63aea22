// The report's content at the level of its document: every stored value of a crafted test as
// its application's screen shows it, the verdicts beside the values and in the summary, and
// the applications without results left out.
#include "report/ReportContent.h"
#include "report/ReportTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "platform/base/TextCodec.h"
#include "report/Limits.h"
#include "resources/Strings.h"
#include "testkit/CraftedTest.h"
#include "testrecord/AppRegistry.h"
#include "testrecord/StoreTable.h"
#include "testrecord/TestData.h"

namespace {

using report::Block;
using report::Document;
using report::Verdict;

// One section of the document: its heading and every text under it, each cell with its verdict.
struct Section {
    std::wstring heading;
    std::vector<std::wstring> texts;
    std::vector<report::Cell> cells;
    std::vector<report::Table> tables;
};

// Starts with one section without a heading, which takes whatever stands before the first heading,
// so the result is not empty even for an empty document. A table is kept whole in `tables` and
// also spread out: its column titles go into `texts`, its cells into both `texts` and `cells`. Of
// a plot only the title is kept, and other kinds of block, such as page breaks, are passed over.
std::vector<Section> SectionsOf(const Document& document) {
    std::vector<Section> sections(1);
    for (const Block& block : document.blocks) {
        if (const auto* p = std::get_if<report::Paragraph>(&block)) {
            if (p->style == report::TextStyle::Heading) {
                sections.push_back({p->text, {}, {}, {}});
            } else {
                sections.back().texts.push_back(p->text);
            }
        } else if (const auto* t = std::get_if<report::Table>(&block)) {
            sections.back().tables.push_back(*t);
            for (const std::wstring& c : t->columns) {
                sections.back().texts.push_back(c);
            }
            for (const auto& row : t->rows) {
                for (const report::Cell& cell : row) {
                    sections.back().texts.push_back(cell.text);
                    sections.back().cells.push_back(cell);
                }
            }
        } else if (const auto* plot = std::get_if<report::Plot>(&block)) {
            sections.back().texts.push_back(plot->title);
        }
    }
    return sections;
}

class ReportContentTest : public ::testing::Test {
protected:
    // The members exist before this body runs, so m_strings is in place when LoadPrefixTexts is
    // called. Every test then begins with the crafted values, which it may change before it builds
    // a report.
    ReportContentTest() {
        LoadPrefixTexts();
        crafted_test::Fill(m_test);
    }

    // To be called after a test has made its changes to m_test, since the document is made from
    // what the record holds at that moment. The nullptr stands in the place of the earlier test;
    // tests that compare two records call BuildReport themselves.
    [[nodiscard]] Document Build() {
        const report::ReportTest test{L"Trafo 7", TestRecordPartsOf(m_test), {}};
        return report::BuildReport(test, nullptr, {L"SN0815", L"1.2.3"}, m_limits);
    }

    resources::BuiltInStrings m_strings;
    CTestData m_test;
    report::Limits m_limits = report::Limits::Defaults();
};

// Gives the first section whose heading is the text of this id, or nullptr. The pointer leads into
// the caller's vector, so that vector has to be kept in a variable for as long as the section is
// used.
const Section* FindSection(const std::vector<Section>& sections, unsigned headingId) {
    const std::wstring heading = LoadLangString(headingId);
    const auto found = std::find_if(sections.begin(), sections.end(),
                                    [&](const Section& s) { return s.heading == heading; });
    return found == sections.end() ? nullptr : &*found;
}

bool Holds(const Section& section, const std::wstring& text) {
    return std::find(section.texts.begin(), section.texts.end(), text) != section.texts.end();
}

// Verdict and text must belong to the same cell. Only the start of the text is compared, so a
// reason may follow "Not assessed", and an empty start asks whether any cell has the verdict at
// all.
bool HoldsVerdict(const Section& section, Verdict verdict, const std::wstring& start) {
    return std::any_of(section.cells.begin(), section.cells.end(), [&](const report::Cell& c) {
        return c.verdict == verdict && c.text.starts_with(start);
    });
}

// Each application's heading, in the order of the export, and the texts its screen shows of
// the crafted values.
struct ShownValues {
    int app;
    unsigned heading;
    std::vector<std::wstring> texts;
};

// The texts are formatted numbers, so the decimals are part of what is checked: 0.12350 has to
// keep its last zero and 5.00 both of them. Headings are kept as ids because this table is built
// before any fixture has set up the strings.
const std::vector<ShownValues> kShownValues = {
    {APP_RES,
     6034,
     {L"HV phase 1", L"HV A-B", L"HV C-A", L"5.00", L"21.5", L"0.12345", L"0.12350", L"0.13000"}},
    {APP_RIS,
     6100,
     {L"00:00:00", L"00:01:00", L"18.2 \u00B0C", L"43.5 \u00B0C", L"19.2 \u00B0C", L"44.5 \u00B0C",
      L"0.75 \u00B0C/h"}},
    {APP_HR,
     6042,
     {L"00:00:30", L"00:01:00", L"10.0", L"55.5", L"0.16000", L"0.15600", L"0.15200"}},
    {APP_DEM, 6046, {L"A - B", L"17", L"00:02:05"}},
    {APP_VGD, 6066, {L"HV:LV", L"10", L"50/60", L"330.00", L"No", L"Yes", L"11"}},
    {APP_TR,
     6054,
     {L"HV-LV phase 1", L"100", L"25.013", L"43.323", L"0.05", L"25.200", L"43.648", L"0.80",
      L"0.02\u00B0", L"1250.0"}},
    {APP_MB, 6150, {L"Tap 5  2023-11-14 22:13:20", L"1V-1W", L"500.0", L"200", L"100", L"50.0"}},
    {APP_SCI, 6250, {L"HV-LV short", L"LV", L"12.50", L"2500.0", L"5.125", L"8.75"}},
    {APP_TC, 6200, {L"1->2:1U-1V", L"1.23", L"4.99", L"0.24680"}},
};

TEST_F(ReportContentTest, EveryStoredValueStandsInItsApplicationsSectionAsTheScreenShowsIt) {
    const std::vector<Section> sections = SectionsOf(Build());
    for (const ShownValues& app : kShownValues) {
        const Section* section = FindSection(sections, app.heading);
        ASSERT_NE(section, nullptr) << app.heading;
        for (const std::wstring& text : app.texts) {
            EXPECT_TRUE(Holds(*section, text))
                << app.heading << " lacks '" << plat::EncodeUtf8(text) << "'";
        }
    }
}

TEST_F(ReportContentTest, TheSectionsFollowTheSummaryInTheOrderOfTheExport) {
    const std::vector<Section> sections = SectionsOf(Build());
    std::vector<std::wstring> headings;
    for (const Section& s : sections) {
        headings.push_back(s.heading);
    }
    std::vector<std::wstring> expected{L"", LoadLangString(report::text::kTransformer),
                                       LoadLangString(report::text::kSummary)};
    for (const int app : kAppsInExportOrder) {
        // The order comes from kAppsInExportOrder and the heading from kShownValues, so each
        // application of the export needs its entry there before its heading can be looked up.
        const auto shown = std::find_if(kShownValues.begin(), kShownValues.end(),
                                        [app](const ShownValues& v) { return v.app == app; });
        expected.push_back(LoadLangString(shown->heading));
    }
    EXPECT_EQ(headings, expected);
}

TEST_F(ReportContentTest, TheSummaryStandsOnPageOne) {
    const Document document = Build();
    bool summary = false;
    // Page one is taken to be the blocks before the first page break, so the search stops there
    // and a summary further on does not count.
    for (const Block& block : document.blocks) {
        if (std::holds_alternative<report::PageBreak>(block)) {
            break;
        }
        const auto* p = std::get_if<report::Paragraph>(&block);
        summary = summary || (p != nullptr && p->text == LoadLangString(report::text::kSummary));
    }
    EXPECT_TRUE(summary);
    EXPECT_EQ(document.footerLeft, L"Trafo 7");
    EXPECT_EQ(document.footerCentre, L"SN0815");
}

TEST_F(ReportContentTest, AnApplicationWithoutResultsIsLeftOut) {
    for (const ShownValues& app : kShownValues) {
        // A fresh record for each pass, so that the reset of one store does not carry over to the
        // next. The report is built after the reset.
        CTestData test;
        crafted_test::Fill(test);
        FindStoreRow(app.app)->reset(TestStoresOf(test));
        const report::ReportTest shown{L"Trafo 7", TestRecordPartsOf(test), {}};
        const std::vector<Section> sections =
            SectionsOf(report::BuildReport(shown, nullptr, {}, m_limits));
        for (const ShownValues& other : kShownValues) {
            // Both names refer to elements of the same vector, so comparing addresses tells
            // whether this is the application that was emptied. Its section must be gone and each
            // of the others must still be there.
            EXPECT_EQ(FindSection(sections, other.heading) != nullptr, &other != &app)
                << "without " << app.heading << ": " << other.heading;
        }
    }
}

// The verdicts the rules give the crafted values, beside the value and in the summary.
struct ShownVerdict {
    unsigned heading;
    Verdict verdict;
    std::wstring text;
};

TEST_F(ReportContentTest, AVerdictStandsBesideEachAssessedValueAndInTheSummary) {
    // The first entry follows from the crafted resistances 0.12345, 0.12350 and 0.13000: their
    // mean is 0.12565, and the third lies 0.00435 above it, which is 3.46 % and beyond the 2 % for
    // phases.
    const std::vector<ShownVerdict> verdicts = {
        {6034, Verdict::Fail, L"Fail (+3.46 %)"},       // the third phase 3.5 % above the mean
        {6066, Verdict::Pass, L"Pass"},                 // clock 11 as declared
        {6054, Verdict::Pass, L"Pass (+0.05 %)"},       // within 0.5 %
        {6054, Verdict::Fail, L"Fail (+0.80 %)"},       // beyond it
        {6250, Verdict::NotAssessed, L"Not assessed"},  // the definition declares no impedance
    };
    const std::vector<Section> sections = SectionsOf(Build());
    const Section* summary = FindSection(sections, report::text::kSummary);
    ASSERT_NE(summary, nullptr);
    for (const ShownVerdict& v : verdicts) {
        const Section* section = FindSection(sections, v.heading);
        ASSERT_NE(section, nullptr);
        EXPECT_TRUE(HoldsVerdict(*section, v.verdict, v.text)) << plat::EncodeUtf8(v.text);
        EXPECT_TRUE(HoldsVerdict(*summary, v.verdict, v.text)) << plat::EncodeUtf8(v.text);
    }
}

TEST_F(ReportContentTest, ARatioIsNotAssessedWithoutTheDeclaredVoltages) {
    m_test.GetDutData().SetVoltagesAvailable(false);
    const std::vector<Section> sections = SectionsOf(Build());
    const Section* ratio = FindSection(sections, 6054);
    ASSERT_NE(ratio, nullptr);
    // The empty start makes these two checks cover every cell of the section, whatever its text,
    // so neither a pass nor a fail may remain once the declared voltages are gone.
    EXPECT_FALSE(HoldsVerdict(*ratio, Verdict::Pass, L""));
    EXPECT_FALSE(HoldsVerdict(*ratio, Verdict::Fail, L""));
    EXPECT_TRUE(HoldsVerdict(*ratio, Verdict::NotAssessed, L"Not assessed"));
}

// What the operator chose for an export shapes the report: the transformer, the settings and
// the applications each left out when not chosen, and the limits file's faulty lines named.
TEST_F(ReportContentTest, TheChoicesOfAnExportShapeTheReport) {
    const report::ReportTest test{L"Trafo 7", TestRecordPartsOf(m_test), {}};
    // Only what is to be left out is changed; the ratio section found below shows that an
    // application not touched here stays chosen.
    report::ReportChoices choices;
    choices.definition = false;
    choices.settings = false;
    choices.applications.reset(APP_RES);
    choices.limitProblems = {L"ReportLimits.ini line 3: Ratio=abc is no limit"};
    const std::vector<Section> sections =
        SectionsOf(report::BuildReport(test, nullptr, {}, m_limits, choices));
    EXPECT_EQ(FindSection(sections, report::text::kTransformer), nullptr);
    EXPECT_EQ(FindSection(sections, 6034), nullptr);
    const Section* ratio = FindSection(sections, 6054);
    ASSERT_NE(ratio, nullptr);
    EXPECT_FALSE(Holds(*ratio, LoadLangString(report::text::kSettings)));
    const Section* summary = FindSection(sections, report::text::kSummary);
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(Holds(*summary, L"ReportLimits.ini line 3: Ratio=abc is no limit"));
}

// A tap changer curve whose file was missing or damaged at the load holds no value: its record
// is named on the tap changer's page, and a whole curve is drawn.
TEST_F(ReportContentTest, ACurveThatCannotBeReadIsNamedOnItsPage) {
    CMeasDataTC& store = TestStoresOf(m_test).Get<APP_TC>();
    TcTraces traces{};
    // Each record goes through the same order of calls: StartPending names it, SetTraces gives its
    // curves, StampTime follows, and Evaluate has to return true. This record gets nothing but
    // missing values, the next one a value at every point.
    store.StartPending(0, 1, 2, 0, L"2->3:1U-1V", L"2->3:1V-1W", L"2->3:1W-1U", 5.0f);
    for (auto& trace : traces) {
        trace.fill(NO_VALUE_FLOAT);
    }
    store.SetTraces(traces);
    store.StampTime();
    ASSERT_TRUE(store.Evaluate(nullptr, true));
    store.StartPending(0, 2, 3, 0, L"3->4:1U-1V", L"3->4:1V-1W", L"3->4:1W-1U", 5.0f);
    for (auto& trace : traces) {
        trace.fill(4.5f);
    }
    store.SetTraces(traces);
    store.StampTime();
    ASSERT_TRUE(store.Evaluate(nullptr, true));

    const std::vector<Section> sections = SectionsOf(Build());
    const Section* section = FindSection(sections, 6200);
    ASSERT_NE(section, nullptr);
    // Both parts must be in one text: the record's name may also stand elsewhere in the section,
    // and the message alone does not say which record it is about.
    const auto named = [&](const std::wstring& record) {
        return std::any_of(section->texts.begin(), section->texts.end(), [&](const auto& t) {
            return t.find(record) != std::wstring::npos &&
                   t.find(L"cannot be read") != std::wstring::npos;
        });
    };
    EXPECT_TRUE(named(L"2->3:1U-1V"));
    EXPECT_FALSE(named(L"3->4:1U-1V"));
    // SectionsOf keeps a plot's title among the texts, so finding this title means that the curve
    // has its plot.
    EXPECT_TRUE(Holds(*section, LoadLangString(report::text::kTransitionCurrent) + L" 3->4:1U-1V"));
}

// The earlier test measured phase 1 warmer, with its resistance higher by just the copper's
// rise, phase 2 as now and phase 3 higher than now.
TEST_F(ReportContentTest, TheComparisonFlagsAChangedResistanceAtTheReferenceTemperature) {
    CTestData before;
    crafted_test::Fill(before);
    CMeasDataRes& resistances = TestStoresOf(before).Get<APP_RES>();
    CResRecord& warmer = resistances.GetRecord(0);
    warmer.m_fMeanTemp = 41.5f;
    // The factor is 276.5 / 256.5 = 1.078, so the earlier phase 1 reads about 0.13308 against
    // 0.12345 now. Compared as measured they would be 7 % apart; at one temperature they are
    // equal, which gives the first Pass.
    warmer.m_fResistance = 0.12345f * (235.0f + 41.5f) / (235.0f + 21.5f);
    // Phase 3 now reads 0.13000, which is 4 % above 0.125 and beyond the 2 % allowed, so the third
    // row fails. Its temperature is the same in both tests and does not alter the percentage.
    resistances.GetRecord(2).m_fResistance = 0.125f;
    const report::ReportTest shown{L"Trafo 7", TestRecordPartsOf(m_test), {}};
    const report::ReportTest earlier{L"Factory", TestRecordPartsOf(before), {}};
    const std::vector<Section> sections =
        SectionsOf(report::BuildReport(shown, &earlier, {}, m_limits));
    const Section* section = FindSection(sections, 6034);
    ASSERT_NE(section, nullptr);
    const std::wstring earlierTitle = LoadLangString(report::text::kEarlierTest);
    const auto comparison =
        std::find_if(section->tables.begin(), section->tables.end(), [&](const report::Table& t) {
            // The comparison table is recognised by its five columns and by the third one, which
            // is headed as the earlier test.
            return t.columns.size() == 5 && t.columns[2] == earlierTitle;
        });
    ASSERT_NE(comparison, section->tables.end());
    std::vector<Verdict> compared;
    for (const auto& row : comparison->rows) {
        compared.push_back(row.back().verdict);
    }
    EXPECT_EQ(compared, (std::vector<Verdict>{Verdict::Pass, Verdict::Pass, Verdict::Fail}));
}

// What the earlier test holds that cannot stand beside a value of this test, and how the
// comparison row of the value says so: the earlier cell and the verdict's text.
struct NotComparable {
    const char* name;
    // Applied to a freshly filled record, so each case differs from the crafted test in one point.
    void (*change)(CTestData& before);
    unsigned heading;
    size_t row;
    std::wstring earlierCell;
    std::wstring verdict;
    // Whether the transformer's definition itself differs, in which case a note must stand before
    // the first heading of the report.
    bool definedOtherwise;
};

// Two outcomes are told apart. Where the measurement is the same but cannot be brought to the
// reference temperature, the earlier cell shows dashes and the verdict gives the reason. Where the
// earlier test has no measurement of the same connection, the cell says so and the verdict stays
// empty.
const NotComparable kNotComparable[] = {
    {"no temperature in the earlier test",
     [](CTestData& before) {
         TestStoresOf(before).Get<APP_RES>().GetRecord(0).m_fMeanTemp = NO_VALUE_FLOAT;
     },
     6034, 0, L"--.-",
     L"Not assessed: No winding temperature to bring it to the reference temperature", false},
    // The earlier test's HV was star with its neutral out: phase 1 was A-N, not A-B.
    {"the winding defined otherwise",
     [](CTestData& before) { before.GetDutData().SetConnection(0, 3); }, 6034, 0,
     L"not in the earlier test", L"", true},
    {"the ratio between other terminals",
     [](CTestData& before) {
         TestStoresOf(before).Get<APP_TR>().GetRecord(0).ConnectionText = L"1U-1W / 2U-2N";
     },
     6054, 0, L"not in the earlier test", L"", false},
    {"the impedance between other terminals",
     [](CTestData& before) {
         TestStoresOf(before).Get<APP_SCI>().GetRecord(0).ConnectionText.at(0) = L"1V-1W";
     },
     6250, 0, L"not in the earlier test", L"", false},
};

TEST_F(ReportContentTest, WhatCannotBeComparedIsSaidSoAndNeverFlagged) {
    for (const NotComparable& c : kNotComparable) {
        SCOPED_TRACE(c.name);
        CTestData before;
        crafted_test::Fill(before);
        c.change(before);
        const report::ReportTest shown{L"Trafo 7", TestRecordPartsOf(m_test), {}};
        const report::ReportTest earlier{L"Factory", TestRecordPartsOf(before), {}};
        const std::vector<Section> sections =
            SectionsOf(report::BuildReport(shown, &earlier, {}, m_limits));
        const Section* section = FindSection(sections, c.heading);
        ASSERT_NE(section, nullptr);
        const std::wstring earlierTitle = LoadLangString(report::text::kEarlierTest);
        const auto comparison = std::find_if(
            section->tables.begin(), section->tables.end(), [&](const report::Table& t) {
                return t.columns.size() == 5 && t.columns[2] == earlierTitle;
            });
        ASSERT_NE(comparison, section->tables.end());
        ASSERT_GT(comparison->rows.size(), c.row);
        const std::vector<report::Cell>& row = comparison->rows.at(c.row);
        EXPECT_EQ(row.at(2).text, c.earlierCell);
        EXPECT_EQ(row.at(3).text, L"") << "no deviation";
        EXPECT_EQ(row.at(4).text, c.verdict);
        EXPECT_NE(row.at(4).verdict, Verdict::Fail);
        for (const Section& any : sections) {
            for (const std::wstring& text : any.texts) {
                // ResistanceAt gives NaN for a resistance it cannot convert, and that must not be
                // printed as a number anywhere. This is a search for three letters, so a report
                // text with a word such as "maintenance" would trip it too.
                EXPECT_EQ(text.find(L"nan"), std::wstring::npos) << plat::EncodeUtf8(text);
            }
        }
        // front() is the part before the first heading. The note belongs to a differing definition
        // only; other terminals in a single measurement must not bring it up.
        const bool noted =
            std::any_of(sections.front().texts.begin(), sections.front().texts.end(),
                        [](const std::wstring& t) {
                            return t.starts_with(L"The earlier test is of a transformer");
                        });
        EXPECT_EQ(noted, c.definedOtherwise);
    }
}

}  // namespace
