/*
 * Puts a test's record into the blocks of a printable report. BuildReport runs the section
 * functions first, though their pages come last, because they also fill the list of verdicts that
 * the summary prints ahead of them. Sections and verdicts are therefore gathered in two lists of
 * their own, which the section builder fills as the applications are gone through. Then the title
 * block and the summary go into the document, and the gathered blocks are moved in behind them.
 * The earlier test is optional: a null pointer leaves out what depends on it.
 */
#include "report/ReportContent.h"

#include <array>
#include <utility>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "platform/base/Format.h"
#include "report/Limits.h"
#include "report/ReportTexts.h"
#include "report/Sections.h"
#include "testrecord/AppRegistry.h"
#include "testrecord/DutData.h"
#include "testrecord/RecordTexts.h"
#include "testrecord/StoreTable.h"

namespace report {

namespace {

// The long form of a connection's name.
constexpr int kConnectionLongForm = 1;

std::wstring OrNoValue(const std::wstring& text) {
    return text.empty() ? std::wstring(NO_VALUE_TEXT) : text;
}

// IsTimeSet is asked first, so that an unset time prints the no-value text and not a date made
// from its number.
std::wstring TimeText(int64_t time) {
    return IsTimeSet(time) ? FormatDateTime(time) : std::wstring(NO_VALUE_TEXT);
}

// Takes the value by copy so that a text made for the call can be moved into the row.
void AddLabelled(Table& table, unsigned label, std::wstring value) {
    table.rows.push_back(Cells({LoadLangString(label), std::move(value)}));
}

// Whether the earlier test's definition names another transformer, or this one wired otherwise:
// its serial number, its vector group or a winding's rated voltage differs.
bool DefinedOtherwise(const CDutData& dut, const CDutData& earlier) {
    if (dut.GetSerialNumber() != earlier.GetSerialNumber() ||
        dut.FormatVectorGroup() != earlier.FormatVectorGroup()) {
        return true;
    }
    // The loop covers windings the test does not use as well, and the voltages must be exactly
    // equal: there is no tolerance.
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (dut.GetNominalVoltage(w) != earlier.GetNominalVoltage(w)) {
            return true;
        }
    }
    return false;
}

// The test and the instrument, then the transformer as the test defines it.
void AddTitleBlock(std::vector<Block>& blocks, const ReportTest& test, const ReportTest* earlier,
                   const InstrumentIdentity& instrument, bool definition) {
    const CTestRecordParts& parts = test.parts;
    const CDutData& dut = parts.dut;
    blocks.push_back(Paragraph{LoadLangString(text::kTitle), TextStyle::Title});
    // The first label and its value are the heading row of this two-column table, so the test's
    // name comes again if the table runs on to another page.
    Table identity = MakeTable({LoadLangString(text::kTest), test.name}, 1);
    AddLabelled(identity, text::kCreated, TimeText(parts.created));
    AddLabelled(identity, text::kSaved, TimeText(parts.saved));
    AddLabelled(identity, text::kInstrumentSerial, OrNoValue(instrument.serial));
    AddLabelled(identity, text::kProgramVersion, OrNoValue(instrument.version));
    if (earlier != nullptr) {
        AddLabelled(identity, text::kEarlierFile,
                    earlier->name + L"  " + TimeText(earlier->parts.saved));
    }
    blocks.emplace_back(std::move(identity));
    // Stands ahead of the return below, so the reader is told of the difference even when the
    // definition was not chosen.
    if (earlier != nullptr && DefinedOtherwise(dut, earlier->parts.dut)) {
        const CDutData& other = earlier->parts.dut;
        blocks.push_back(
            Paragraph{plat::Sprintf(LoadLangString(text::kEarlierDefinedOtherwise),
                                    OrNoValue(other.GetSerialNumber()), other.FormatVectorGroup()),
                      TextStyle::Note});
    }
    if (!definition) {
        return;
    }

    blocks.push_back(Paragraph{LoadLangString(text::kTransformer), TextStyle::Heading});
    Table plate = MakeTable({LoadLangString(heading::kTitleType), OrNoValue(dut.GetType())}, 1);
    AddLabelled(plate, kTextSerialNumber, OrNoValue(dut.GetSerialNumber()));
    AddLabelled(plate, heading::kTitleOltcSerial, OrNoValue(dut.GetOltcSerialNumber()));
    AddLabelled(plate, heading::kTitleVectorGroup, dut.FormatVectorGroup());
    AddLabelled(plate, text::kReferenceTemperature, parts.setup.FormatSetting(SettingId::TempRef));
    if (!dut.GetNotes().empty()) {
        AddLabelled(plate, heading::kTitleNotes, dut.GetNotes());
    }
    blocks.emplace_back(std::move(plate));

    Table windings =
        MakeTable(Titles({heading::kTitleWinding, heading::kTitleConnection,
                          heading::kTitleNominalVoltage, text::kRatedPower, text::kTapRange,
                          heading::kTitleWireMaterial, text::kTempConstant}),
                  2);
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        // An unused winding gets no row, so a row's position in the table is not its winding
        // index.
        if (!dut.IsWindingUsed(w)) {
            continue;
        }
        windings.rows.push_back(
            Cells({dut.GetWindingName(w), dut.FormatConnection(w, kConnectionLongForm),
                   dut.FormatNominalVoltage(w), dut.FormatRatedPower(w),
                   dut.HasTapChanger(w) ? dut.FormatTapRange(w) : std::wstring(L"--"),
                   dut.FormatWireMaterial(w), dut.FormatWireTempConstant(w)}));
    }
    blocks.emplace_back(std::move(windings));
    // Both tests' notes go through the same loop. The earlier one may be null and is then skipped;
    // each note carries the name of the test it belongs to.
    for (const ReportTest* named : {&test, earlier}) {
        if (named == nullptr) {
            continue;
        }
        for (const std::wstring& note : named->notes) {
            blocks.push_back(
                Paragraph{plat::Sprintf(LoadLangString(text::kReplacedValue), named->name, note),
                          TextStyle::Note});
        }
    }
}

// Every verdict of the report, then the rules with the limits they were judged by.
void AddSummary(std::vector<Block>& blocks, const std::vector<SummaryEntry>& summary,
                const Limits& limits, const std::vector<std::wstring>& limitProblems) {
    blocks.push_back(Paragraph{LoadLangString(text::kSummary), TextStyle::Heading});
    if (summary.empty()) {
        blocks.push_back(Paragraph{LoadLangString(text::kNoResults), TextStyle::Note});
    } else {
        Table table = MakeTable(Titles({text::kApplication, text::kValue, text::kMeasured,
                                        text::kRule, text::kVerdict}),
                                2);
        // Column 3, counted from zero, holds the rule's name: words, not a number, so it is set to
        // the left.
        table.align.at(3) = Align::Left;
        for (const SummaryEntry& entry : summary) {
            table.rows.push_back(
                {{entry.application},
                 {entry.what},
                 {entry.value},
                 {LoadLangString(limits.Find(entry.rule).nameTextId)},
                 {VerdictText(entry.assessment, entry.rule), entry.assessment.verdict}});
        }
        blocks.emplace_back(std::move(table));
    }
    blocks.push_back(Paragraph{LoadLangString(text::kLimitsUsed), TextStyle::Subheading});
    Table rules = MakeTable(Titles({text::kRule, text::kLimit, text::kSource}), 1);
    // Goes over the rules of the limits and not over the summary, so a rule is listed whether or
    // not a verdict was given by it.
    for (const Rule& rule : limits.Rules()) {
        rules.rows.push_back(
            Cells({LoadLangString(rule.nameTextId), LimitText(rule), rule.source}));
    }
    blocks.emplace_back(std::move(rules));
    for (const std::wstring& problem : limitProblems) {
        blocks.push_back(Paragraph{problem, TextStyle::Note});
    }
}

}  // namespace

// The application's number is the index into the table, so the functions must stand in the order
// of those numbers. A number out of range, also a negative one once cast, makes at() throw. If
// APP_COUNT grows without a new entry here, the added places hold null pointers that BuildReport
// would call.
SectionFunction SectionOf(int app) {
    static constexpr std::array<SectionFunction, APP_COUNT> kSections{
        AddResistanceSection,      AddTemperatureRiseSection, AddHeatRunSection,
        AddDemagnetisationSection, AddVectorGroupSection,     AddTurnsRatioSection,
        AddMagneticBalanceSection, AddTapChangerSection,      AddImpedanceSection,
    };
    return kSections.at(static_cast<size_t>(app));
}

Document BuildReport(const ReportTest& test, const ReportTest* earlier,
                     const InstrumentIdentity& instrument, const Limits& limits,
                     const ReportChoices& choices) {
    std::vector<Block> sections;
    std::vector<SummaryEntry> summary;
    // The builder writes into both lists, so they must outlive it and are read only after the loop
    // over the applications.
    SectionBuilder builder(test.parts, earlier != nullptr ? &earlier->parts : nullptr, limits,
                           choices.settings ? SettingRows::Shown : SettingRows::Left, sections,
                           summary);
    for (const int app : kAppsInExportOrder) {
        // FindStoreRow's result is used without a check: each application in kAppsInExportOrder
        // needs its row in the store table.
        if (!choices.applications.test(static_cast<size_t>(app)) ||
            FindStoreRow(app)->count(test.parts.stores) == 0) {
            continue;
        }
        // The break goes ahead of each section, the first one included, which keeps the title
        // block and the summary apart from the results.
        sections.emplace_back(PageBreak{});
        SectionOf(app)(builder);
    }

    Document document;
    document.title = LoadLangString(text::kTitle) + L" " + test.name;
    document.footerLeft = test.name;
    // Unlike the title block, the foot takes the serial number as it is: an empty one leaves the
    // centre empty.
    document.footerCentre = instrument.serial;
    document.pageText = LoadLangString(text::kPage);
    AddTitleBlock(document.blocks, test, earlier, instrument, choices.definition);
    AddSummary(document.blocks, summary, limits, choices.limitProblems);
    // The blocks are moved, since the tables and curves in them can be large and the list is not
    // used again.
    for (Block& block : sections) {
        document.blocks.push_back(std::move(block));
    }
    return document;
}

}  // namespace report
