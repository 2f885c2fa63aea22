/*
 * Builds report documents in memory, has report::WritePdf turn them into files, and reads those
 * files back as text, words, fonts, page counts and pixels to check what a reader would see. Small
 * builders supply the documents, and text helpers cut the extracted text into pages and find
 * strings in it. Each test works in a temporary folder of its own, so tests share nothing but
 * constant data and can run in any order. Within a test the write must succeed before anything is
 * read, so such steps use ASSERT, while independent findings use EXPECT and are all reported.
 */
#include "report/PdfWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Format.h"
#include "platform/base/TextCodec.h"
#include "testkit/PdfTools.h"
#include "testkit/TempFolder.h"

namespace {

using report::Cell;
using report::Document;
using report::Paragraph;
using report::Plot;
using report::Series;
using report::Table;
using report::TextStyle;
using report::Verdict;

std::string Utf8(const std::wstring& text) {
    return plat::EncodeUtf8(text);
}

// Counts the places where `part` begins. The search resumes one character after the last hit, so
// overlapping hits count too: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Cuts extracted text at its form feeds, each of which ends a page: "a\fb\f" gives "a" and "b".
// Text after the last form feed is dropped, and text without one gives no pages, so the result's
// size is the page count only while the last page is closed by a form feed as well.
std::vector<std::string> Pages(const std::string& text) {
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t end; (end = text.find('\f', start)) != std::string::npos; start = end + 1) {
        pages.push_back(text.substr(start, end - start));
    }
    return pages;
}

// The base of every document here: a title and footers but no blocks. `pageText` is a printf
// pattern that takes the page number first and the page count second; the footer test formats the
// same pattern to know what to look for.
Document Footed() {
    Document document;
    document.title = L"Test report T-104";
    document.footerLeft = L"T-104 factory test";
    document.footerCentre = L"Serial 21-0457";
    document.pageText = L"Page %d of %d";
    return document;
}

// A report in small: every kind of block, values with their units, verdicts of every kind.
Document EveryBlock() {
    Document document = Footed();
    // The first table names five columns but four alignments, so the last column has to do without
    // one. The "Limit" series has two points where the others have three, so series of one plot
    // need not share their x values. There is exactly one PageBreak, on which the expected count
    // of two pages rests.
    document.blocks = {
        Paragraph{L"Test report", TextStyle::Title},
        Paragraph{L"Created 2026-12-17 08:12, saved 2026-12-17 16:40", TextStyle::Body},
        Paragraph{L"Turns ratio", TextStyle::Heading},
        Paragraph{L"Test voltage 100 V, 50.0 Hz", TextStyle::Subheading},
        Table{
            {L"Tap", L"Phase", L"Ratio", L"Deviation", L"Verdict"},
            {report::Align::Right, report::Align::Left, report::Align::Right, report::Align::Right},
            {{{L"1"}, {L"A"}, {L"25.013"}, {L"+0.05 %"}, {L"Pass", Verdict::Pass}},
             {{L"2"}, {L"B"}, {L"24.611"}, {L"-0.73 %"}, {L"Fail", Verdict::Fail}},
             {{L"3"},
              {L"C"},
              {L"24.118"},
              {L"-"},
              {L"Not assessed: no nameplate ratio", Verdict::NotAssessed}}}},
        Plot{L"Ratio deviation over the taps",
             L"Tap",
             L"Deviation / %",
             {Series{L"Phase A", {1, 2, 3}, {0.05, -0.73, 0.1}, Series::Line::Solid},
              Series{L"Limit", {1, 3}, {0.5, 0.5}, Series::Line::Dashed},
              Series{L"Reference", {1, 2, 3}, {0.0, -0.1, 0.2}, Series::Line::Markers}}},
        report::PageBreak{},
        Paragraph{L"Winding resistance", TextStyle::Heading},
        Paragraph{L"Resistances at 75.0 °C with 234.5 for copper; R in mΩ.", TextStyle::Note},
    };
    return document;
}

// Every text a block of the document shows, as the writer must put it on a page.
std::vector<std::wstring> TextsOf(const Document& document) {
    // Collects the texts in document order and keeps duplicates. Title and footers are left out
    // because they belong to no block, and a PageBreak matches none of the branches, as it shows
    // nothing. A new kind of block with text needs a branch here, or its text goes unchecked.
    std::vector<std::wstring> texts;
    for (const report::Block& block : document.blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            texts.push_back(paragraph->text);
        } else if (const auto* table = std::get_if<Table>(&block)) {
            texts.insert(texts.end(), table->columns.begin(), table->columns.end());
            for (const auto& row : table->rows) {
                for (const Cell& cell : row) {
                    texts.push_back(cell.text);
                }
            }
        } else if (const auto* plot = std::get_if<Plot>(&block)) {
            texts.insert(texts.end(), {plot->title, plot->xLabel, plot->yLabel});
            for (const Series& series : plot->series) {
                texts.push_back(series.name);
            }
        }
    }
    return texts;
}

TEST(PdfWriter, EveryTextOfEveryBlockIsInTheFile) {
    testkit::TempFolder folder("pdfwriter");
    const auto file = folder / "report.pdf";
    const Document document = EveryBlock();
    ASSERT_TRUE(report::WritePdf(document, file.string()));

    const auto text = testkit::PdfText(file);
    ASSERT_TRUE(text);
    // Each text is looked for as one unbroken string, so a cell or label that the writer wraps
    // over two lines would not be found. Texts added to EveryBlock must therefore be short enough
    // to stay on one line.
    for (const std::wstring& shown : TextsOf(document)) {
        EXPECT_NE(text->find(Utf8(shown)), std::string::npos) << Utf8(shown) << " in\n" << *text;
    }
    // The page break put the last section on a page of its own.
    const auto pages = Pages(*text);
    // Two pages means that the break took effect and that the blocks before it fit on one page. It
    // must hold before pages[1] is read.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[1].find("Winding resistance"), std::string::npos);
    // The title is checked in the file's metadata, since it is not among the texts gathered from
    // the blocks.
    EXPECT_EQ(testkit::PdfInfo(file, "Title"), Utf8(document.title));
}

TEST(PdfWriter, EveryFontIsEmbeddedAsASubset) {
    testkit::TempFolder folder("pdfwriter");
    const auto file = folder / "report.pdf";
    ASSERT_TRUE(report::WritePdf(EveryBlock(), file.string()));
    const auto fonts = testkit::PdfFonts(file);
    ASSERT_TRUE(fonts);
    // Without this the loop below would pass for a file in which no fonts were found.
    ASSERT_FALSE(fonts->empty());
    for (const testkit::PdfFont& font : *fonts) {
        EXPECT_TRUE(font.embedded) << font.name;
        EXPECT_TRUE(font.subset) << font.name;
    }
}

// A heading and one table of `rows` rows, numbered from 1. Labels are padded to three digits, so
// up to 999 rows no label is part of another; with a row 1000, "R100" would also be found inside
// "R1000".
Document LongTable(int rows) {
    Document document = Footed();
    Table table{
        {L"Row", L"Tap", L"Resistance", L"Deviation"},
        {report::Align::Right, report::Align::Left, report::Align::Right, report::Align::Right},
        {}};
    for (int r = 1; r <= rows; ++r) {
        // Row 34 shows how the values run: its label is R034, its tap is 33 % 33 + 1 = 1 again
        // after tap 33, and its resistance is 250.0 + 34 * 0.0125 = 250.4250. The sine keeps
        // deviations within 1.5 % on both sides of zero, so both signs are printed.
        table.rows.push_back({{plat::Sprintf(L"R%03d", r)},
                              {plat::Sprintf(L"%d", (r - 1) % 33 + 1)},
                              {plat::Sprintf(L"%.4f mΩ", 250.0 + r * 0.0125)},
                              {plat::Sprintf(L"%+.2f %%", std::sin(r) * 1.5)}});
    }
    document.blocks = {Paragraph{L"Resistance over the taps", TextStyle::Heading},
                       std::move(table)};
    return document;
}

// Where the first label "R" and three digits of LongTable's rows stands in `text`.
size_t FirstRowLabel(const std::string& text) {
    for (size_t at = text.find('R'); at != std::string::npos; at = text.find('R', at + 1)) {
        // Three digits are required because "Row" and "Resistance" start with the same letter. The
        // length check comes first so that an "R" near the end of the text is not read past.
        if (at + 3 < text.size() && std::isdigit(text[at + 1]) && std::isdigit(text[at + 2]) &&
            std::isdigit(text[at + 3])) {
            return at;
        }
    }
    return std::string::npos;
}

TEST(PdfWriter, ALongTableGoesOnOverPagesUnderItsHeadingRow) {
    testkit::TempFolder folder("pdfwriter");
    const auto file = folder / "report.pdf";
    constexpr int kRows = 200;
    ASSERT_TRUE(report::WritePdf(LongTable(kRows), file.string()));

    const auto text = testkit::PdfText(file);
    ASSERT_TRUE(text);
    const auto pages = Pages(*text);
    // Three pages at least, so that there is one which neither starts nor ends the table.
    ASSERT_GE(pages.size(), 3u);
    for (int r = 1; r <= kRows; ++r) {
        // Exactly one hit per label shows that no row was lost at a page's end and none was
        // repeated at the top of the next page.
        EXPECT_EQ(Count(*text, Utf8(plat::Sprintf(L"R%03d", r))), 1u) << "row " << r;
    }
    for (size_t page = 0; page < pages.size(); ++page) {
        // The heading row stands above the first row of the page.
        const size_t heading = pages[page].find("Resistance");
        const size_t firstRow = FirstRowLabel(pages[page]);
        // Must come before the comparison below: npos is the largest size_t, so with no row on the
        // page any heading position would count as being above it.
        ASSERT_NE(firstRow, std::string::npos) << "page " << page + 1;
        EXPECT_NE(heading, std::string::npos) << "page " << page + 1;
        EXPECT_LT(heading, firstRow) << "page " << page + 1;
        // "Deviation" occurs in this document only as a column heading, so one hit means the
        // heading row stands on the page once.
        EXPECT_EQ(Count(pages[page], "Deviation"), 1u) << "page " << page + 1;
    }
}

TEST(PdfWriter, EveryPageHasItsFooterWithItsNumberOfTheWhole) {
    testkit::TempFolder folder("pdfwriter");
    const auto file = folder / "report.pdf";
    const Document document = LongTable(200);
    ASSERT_TRUE(report::WritePdf(document, file.string()));

    const auto count = testkit::PdfPageCount(file);
    ASSERT_TRUE(count);
    ASSERT_GE(*count, 3);
    // Pages are counted from 1 here, both for the extraction and in the footer, unlike the indexes
    // into the result of Pages.
    for (int page = 1; page <= *count; ++page) {
        const auto text = testkit::PdfPageText(file, page);
        ASSERT_TRUE(text);
        EXPECT_NE(text->find(Utf8(document.footerLeft)), std::string::npos) << "page " << page;
        EXPECT_NE(text->find(Utf8(document.footerCentre)), std::string::npos) << "page " << page;
        // The total in the footer must be the real page count, which is known only once the whole
        // table has been laid out. The count comes from the file itself, so the test does not
        // depend on how many rows fit on a page.
        EXPECT_NE(text->find(Utf8(plat::Sprintf(L"Page %d of %d", page, *count))),
                  std::string::npos)
            << "page " << page << ":\n"
            << *text;
    }
}

// Gives the index of the first page that holds `text`, or pages.size() when none does. Callers
// must compare the result with the size before they use it as an index.
size_t PageOf(const std::vector<std::string>& pages, const std::string& text) {
    for (size_t page = 0; page < pages.size(); ++page) {
        if (pages[page].find(text) != std::string::npos) {
            return page;
        }
    }
    return pages.size();
}

// Blocks that must not part at a page's foot, and a text of each part.
struct WholeCase {
    const char* name;
    std::vector<report::Block> blocks;
    // The first entry decides the page and the others must be found on the same one. They are
    // matched against UTF-8 text, so they must be UTF-8 too. For the table only the heading row
    // and the first row of values are listed: "0.26" of the second row may go to the next page.
    std::vector<std::string> together;
};

TEST(PdfWriter, HeadingsStayWithWhatFollowsThemAndPlotsStayWhole) {
    const WholeCase cases[] = {
        {"headings before a table",
         {Paragraph{L"Winding resistance", TextStyle::Heading},
          Paragraph{L"At 75.0 °C", TextStyle::Subheading},
          Table{{L"Phase", L"R"}, {}, {{{L"A"}, {L"0.25"}}, {{L"B"}, {L"0.26"}}}}},
         {"Winding resistance", "At 75.0", "Phase", "0.25"}},
        {"a plot",
         {Plot{L"Cooling curve",
               L"t / min",
               L"R / mΩ",
               {Series{L"Measured", {0, 1, 2}, {3, 2, 1.5}},
                Series{L"Extrapolated", {0, 2}, {3.1, 1.4}, Series::Line::Dashed}}}},
         {"Cooling curve", "R / mΩ", "t / min", "Measured", "Extrapolated"}},
    };
    testkit::TempFolder folder("pdfwriter");
    const auto file = folder / "report.pdf";
    for (const WholeCase& c : cases) {
        // Enough lines before the blocks to bring them down to every place near a page's foot.
        for (int filler = 30; filler <= 56; ++filler) {
            // One failure among the many documents written here is of little use without its case
            // and filler count, so both go into the trace.
            SCOPED_TRACE(testing::Message() << c.name << " after " << filler << " lines");
            // The document is built anew each round, but the file's path stays the same, so
            // WritePdf has to replace the file of the round before.
            Document document = Footed();
            for (int line = 1; line <= filler; ++line) {
                document.blocks.push_back(
                    Paragraph{plat::Sprintf(L"Line %d", line), TextStyle::Body});
            }
            document.blocks.insert(document.blocks.end(), c.blocks.begin(), c.blocks.end());
            ASSERT_TRUE(report::WritePdf(document, file.string()));
            const auto text = testkit::PdfText(file);
            ASSERT_TRUE(text);
            const auto pages = Pages(*text);
            const size_t first = PageOf(pages, c.together.front());
            // Guards the comparisons below: if the first text were missing, PageOf would give
            // pages.size() for it, and other missing texts would then seem to be on the same page.
            ASSERT_LT(first, pages.size());
            for (const std::string& part : c.together) {
                EXPECT_EQ(PageOf(pages, part), first) << part;
            }
        }
    }
}

TEST(PdfWriter, AWideTableKeepsWithinTheMarginsAndItsNumbersAlignRight) {
    testkit::TempFolder folder("pdfwriter");
    const auto file = folder / "report.pdf";
    Document document = Footed();
    // Seven columns with long headings and long cells, more than fits side by side on one line, so
    // the writer has to narrow the columns and wrap their texts. The three middle columns of
    // values are all aligned right.
    Table table{
        {L"Tap", L"Winding and phase as connected", L"Resistance at the winding's temperature",
         L"Resistance at the reference temperature", L"Reference test's resistance",
         L"Deviation from the reference", L"Verdict of the comparison"},
        {report::Align::Right, report::Align::Left, report::Align::Right, report::Align::Right,
         report::Align::Right, report::Align::Right},
        {}};
    // Values of different widths: aligned left or centred, their right ends would differ, so only
    // right alignment lets them end at the same x.
    const wchar_t* values[] = {L"1.5", L"22.25", L"333.125"};
    for (const wchar_t* value : values) {
        table.rows.push_back({{L"1"},
                              {L"high voltage winding, phase A to neutral"},
                              {value},
                              {value},
                              {value},
                              {L"+1.25 %"},
                              {L"Not assessed: no reference temperature", Verdict::NotAssessed}});
    }
    document.blocks = {std::move(table)};
    ASSERT_TRUE(report::WritePdf(document, file.string()));

    const auto words = testkit::PdfWords(file);
    ASSERT_TRUE(words);
    ASSERT_FALSE(words->empty());
    // The page's text area: 18 mm margins on an A4 page. The words of the three columns of
    // values end where the column ends.
    const double left = 51;
    const double right = 595.276 - 51;
    std::vector<double> valueEnds;
    for (const testkit::PdfWord& word : *words) {
        EXPECT_GE(word.xMin, left - 0.5) << word.text;
        EXPECT_LE(word.xMax, right + 0.5) << word.text;
        if (word.text == "1.5" || word.text == "22.25" || word.text == "333.125") {
            valueEnds.push_back(word.xMax);
        }
    }
    // Three rows with the value in three columns each. A value broken over two lines would no
    // longer match as one word and would lower the count, and the indexes below need all nine.
    ASSERT_EQ(valueEnds.size(), 9u);
    for (size_t column = 0; column < 3; ++column) {
        for (size_t row = 1; row < 3; ++row) {
            // The words are expected row by row, so the value in row 2 of column 1 has index 2 * 3
            // + 1 = 7 and is compared with index 1, the same column in row 0.
            EXPECT_NEAR(valueEnds[row * 3 + column], valueEnds[column], 0.5)
                << "column " << column << ", row " << row;
        }
    }
}

// A verdict is seen at a glance: each cell that holds one has a mark of its colour, a failure its
// text in red too; a cell without a verdict has neither.
struct MarkCase {
    // The cell's text, which must be a single word and occur once in the document, because the
    // test looks up the first word equal to it.
    const char* word;
    bool red;
    bool green;
    bool amber;
};

const MarkCase kMarkCases[] = {
    {"Plain", false, false, false},
    {"Pass", false, true, false},
    {"Fail", true, false, false},
    {"Pending", false, false, true},
};

// Lets each channel differ by up to 39, since smoothed edges and rendering shift colours a little.
// The colours tested must stay further apart than that: red (204, 20, 20) and amber (224, 148, 13)
// differ by 128 in green, so no pixel matches both.
bool Near(const testkit::Rgb& pixel, int red, int green, int blue) {
    return std::abs(pixel.red - red) < 40 && std::abs(pixel.green - green) < 40 &&
           std::abs(pixel.blue - blue) < 40;
}

TEST(PdfWriter, AVerdictCarriesAMarkOfItsColourAndAFailureIsRed) {
    testkit::TempFolder folder("pdfwriter");
    const auto file = folder / "report.pdf";
    Document document = Footed();
    document.blocks = {Table{{L"Phase", L"Verdict"},
                             {},
                             {{{L"A"}, {L"Plain"}},
                              {{L"B"}, {L"Pass", Verdict::Pass}},
                              {{L"C"}, {L"Fail", Verdict::Fail}},
                              {{L"N"}, {L"Pending", Verdict::NotAssessed}}}}};
    ASSERT_TRUE(report::WritePdf(document, file.string()));
    const auto words = testkit::PdfWords(file);
    ASSERT_TRUE(words);
    for (const MarkCase& c : kMarkCases) {
        SCOPED_TRACE(c.word);
        const auto word = std::find_if(words->begin(), words->end(),
                                       [&](const testkit::PdfWord& w) { return w.text == c.word; });
        // An end iterator must not be dereferenced, and the area of pixels below is taken from
        // this word's box.
        ASSERT_NE(word, words->end());
        // The word and the room of a mark before it.
        const auto pixels =
            testkit::PdfPixels(file, word->page, word->xMin - 10, word->yMin,
                               word->xMax - word->xMin + 10, word->yMax - word->yMin);
        ASSERT_TRUE(pixels);
        // One pixel near the colour is enough, as a small mark fills only a little of the area,
        // which is mostly background.
        const auto any = [&](int red, int green, int blue) {
            return std::any_of(pixels->begin(), pixels->end(), [&](const testkit::Rgb& pixel) {
                return Near(pixel, red, green, blue);
            });
        };
        // All three colours are checked for each word, so a mark of the wrong colour fails as
        // surely as a missing one, and "Plain" must show none of them.
        EXPECT_EQ(any(204, 20, 20), c.red);
        EXPECT_EQ(any(20, 133, 51), c.green);
        EXPECT_EQ(any(224, 148, 13), c.amber);
    }
}

TEST(PdfWriter, ARowLongerThanTheHeadingKeepsEveryCell) {
    testkit::TempFolder folder("pdfwriter");
    const auto file = folder / "report.pdf";
    Document document = Footed();
    // Two headings, no alignments, and a row of three cells: the third cell has neither a heading
    // nor an alignment to go by and must still be printed.
    document.blocks = {Table{{L"Phase", L"R"}, {}, {{{L"A"}, {L"0.25"}, {L"kept beyond"}}}}};
    ASSERT_TRUE(report::WritePdf(document, file.string()));
    const auto text = testkit::PdfText(file);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("kept beyond"), std::string::npos) << *text;
}

TEST(PdfWriter, APointThatIsNoNumberIsAGapAndTheAxesSpanTheOthers) {
    testkit::TempFolder folder("pdfwriter");
    const auto file = folder / "report.pdf";
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Document document = Footed();
    // A point counts only if both its coordinates are finite. In "R" that leaves (1, 0.2) and (3,
    // 0.8): x = 4 goes with its infinite y, and y = 0.5 goes with its NaN x. In "Fit" only (2,
    // 0.5) is left, which lies within the ranges of the others.
    document.blocks = {Plot{L"Cooling curve",
                            L"t / min",
                            L"R / Ω",
                            {Series{L"R", {1, 2, 3, 4, nan}, {0.2, nan, 0.8, inf, 0.5}},
                             Series{L"Fit", {-inf, 2}, {0.5, 0.5}, Series::Line::Dashed}}}};
    ASSERT_TRUE(report::WritePdf(document, file.string()));
    const auto text = testkit::PdfText(file);
    ASSERT_TRUE(text);
    // x spans 1..3, y 0.2..0.8: their ticks, and no tick of a value that is none.
    for (const char* tick : {"0.2", "0.5", "0.8", "1.0", "2.0", "3.0"}) {
        EXPECT_NE(text->find(tick), std::string::npos) << tick << " in\n" << *text;
    }
    // "4.0" would show that the x of a dropped point had still widened the axis. The words "nan"
    // and "inf" are looked for anywhere in the text, so no title or label of this document may
    // contain them.
    for (const char* absent : {"nan", "inf", "0.0 ", "0.9", "4.0"}) {
        EXPECT_EQ(text->find(absent), std::string::npos) << absent << " in\n" << *text;
    }
}

// A trace of thousands of samples, flat but for its converter's noise, with a spike of one
// sample in its middle: the line is drawn through fewer points, and the spike still reaches the
// top of the plot.
TEST(PdfWriter, AOneSampleSpikeOfALongTraceIsDrawn) {
    testkit::TempFolder folder("pdfwriter");
    const auto file = folder / "report.pdf";
    Series trace{L"I", {}, {}, Series::Line::Solid};
    constexpr int kSamples = 2001;
    for (int i = 0; i < kSamples; ++i) {
        trace.x.push_back(i);
        // The spike is at index 2001 / 2 = 1000. Elsewhere (i * 7919) % 3 runs 0, 2, 1, so the
        // noise repeats -0.0005, 0.0005, 0 and is the same in every run. It is far too small
        // beside the spike to reach the top of the plot.
        trace.y.push_back(i == kSamples / 2 ? 1.0 : 0.0005 * ((i * 7919) % 3 - 1));
    }
    Document document = Footed();
    document.blocks = {Plot{L"Transition current", L"Sample", L"I / A", {trace}}};
    ASSERT_TRUE(report::WritePdf(document, file.string()));
    const auto words = testkit::PdfWords(file);
    ASSERT_TRUE(words);
    // Finds a word by its exact text, so "1.0" does not match "1000". The result may be
    // words->end() and is checked before use.
    const auto word = [&](const char* text) {
        return std::find_if(words->begin(), words->end(),
                            [&](const testkit::PdfWord& w) { return w.text == text; });
    };
    // The middle tick of x, and the top tick of y beside the frame.
    const auto middle = word("1000");
    const auto top = word("1.0");
    ASSERT_NE(middle, words->end());
    ASSERT_NE(top, words->end());
    // The tick's label is centred under its value, so the middle of "1000" is the x at which
    // sample 1000 is drawn.
    const double x = (middle->xMin + middle->xMax) / 2;
    // A strip 6 points wide around that x and as high as the label "1.0". If thinning the samples
    // dropped the spike, the line would stay near zero, far below this strip, and none of its
    // pixels would have the line's colour.
    const auto pixels = testkit::PdfPixels(file, 1, x - 3, top->yMin, 6, top->yMax - top->yMin);
    ASSERT_TRUE(pixels);
    EXPECT_TRUE(std::any_of(pixels->begin(), pixels->end(),
                            [](const testkit::Rgb& pixel) { return Near(pixel, 13, 64, 153); }));
}

TEST(PdfWriter, ATargetThatCannotBeWrittenFailsAndLeavesNoFile) {
    testkit::TempFolder folder("pdfwriter");
    // A folder already stands where the second case wants its file, so that target can't be opened
    // for writing even though its parent exists.
    ASSERT_TRUE(plat::CreateFolder(folder / "taken"));
    const struct {
        const char* name;
        std::filesystem::path target;
    } cases[] = {
        {"missing folder", folder / "missing" / "report.pdf"},
        {"a folder of that name", folder / "taken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::Status written = report::WritePdf(EveryBlock(), c.target.string());
        ASSERT_FALSE(written);
        // Failure must also come with a message, so that the caller has something to show.
        EXPECT_FALSE(written.error().message.empty());
    }
    auto top = plat::ListFolder(folder.Path());
    ASSERT_TRUE(top);
    // The one entry is "taken". A second one would mean that the writer had created the missing
    // folder or left a partial or temporary file beside its target.
    EXPECT_EQ(top->size(), 1u);
    auto taken = plat::ListFolder(folder / "taken");
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->empty());
}

}  // namespace
