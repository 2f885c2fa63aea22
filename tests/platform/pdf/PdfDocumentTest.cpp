/*
 * Writes small PDF files through PdfDocument and reads them back with the testkit's PDF tools:
 * page texts, fonts and title. The usual path is Create through the helper Open, then Text and
 * NextPage, and last Finish, which has to succeed before the file is read. The remaining tests
 * cover the failing side: a document whose writing fails, one dropped without Finish and one whose
 * folder is missing must leave nothing of their own on disk.
 */
#include "platform/pdf/PdfDocument.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "testkit/PdfTools.h"
#include "testkit/TempFolder.h"

namespace {

using pdf::Font;
using pdf::PdfDocument;
using pdf::Weight;

const Font kBody{10, Weight::Regular};
const Font kBold{10, Weight::Bold};

// Hands over ownership of the new document. On failure the cause is recorded here and null
// returned, so callers still need their own ASSERT before using it.
std::unique_ptr<PdfDocument> Open(const std::filesystem::path& file) {
    auto created = PdfDocument::Create(file.string());
    EXPECT_TRUE(created) << created.error().message;
    return created ? std::move(created.value()) : nullptr;
}

// Texts as a report holds them: values with their units and signs, a bold heading, a CJK name
// from a Chinese language file.
struct PageText {
    Font font;
    std::wstring text;
};

// The same table drives writing and reading back. The Chinese heading needs a face besides DejaVu
// Sans, which the font test relies on.
const std::vector<std::vector<PageText>> kPages = {
    {{kBold, L"Winding resistance"}, {kBody, L"R = 0.2514 mΩ at 75.0 °C"}},
    {{kBody, L"Ratio deviation ±0.12 %"}, {kBody, L"µ 3 kV · 10 MVA"}},
    {{kBold, L"变压器 测试"}, {kBody, L"Page three"}},
};

TEST(PdfDocument, TextOfEveryPageReadsBackAsWritten) {
    testkit::TempFolder folder("pdfdoc");
    const auto file = folder / "pages.pdf";
    auto document = Open(file);
    ASSERT_TRUE(document);
    for (size_t page = 0; page < kPages.size(); ++page) {
        // A new document already has its first page, so three pages take two calls.
        if (page > 0) {
            document->NextPage();
        }
        double y = 72;
        for (const PageText& run : kPages[page]) {
            document->Text(run.font, {}, run.text, {72, y});
            y += document->Measure(run.font, run.text).height;
        }
    }
    ASSERT_TRUE(document->Finish());

    ASSERT_EQ(testkit::PdfPageCount(file), int(kPages.size()));
    for (size_t page = 0; page < kPages.size(); ++page) {
        const auto text = testkit::PdfPageText(file, int(page) + 1);
        ASSERT_TRUE(text);
        for (const PageText& run : kPages[page]) {
            // The page text is searched rather than compared whole, so line breaks and order in
            // the extracted text do not matter.
            EXPECT_NE(text->find(plat::EncodeUtf8(run.text)), std::string::npos)
                << "page " << page + 1 << " lacks " << plat::EncodeUtf8(run.text) << " in\n"
                << *text;
        }
    }
}

TEST(PdfDocument, EveryFontIsEmbeddedAsASubset) {
    testkit::TempFolder folder("pdfdoc");
    const auto file = folder / "fonts.pdf";
    auto document = Open(file);
    ASSERT_TRUE(document);
    double y = 72;
    for (const auto& page : kPages) {
        for (const PageText& run : page) {
            document->Text(run.font, {}, run.text, {72, y});
            y += 14;
        }
    }
    ASSERT_TRUE(document->Finish());

    const auto fonts = testkit::PdfFonts(file);
    ASSERT_TRUE(fonts);
    // Regular and bold DejaVu Sans, and the CJK face.
    ASSERT_GE(fonts->size(), 3u);
    for (const testkit::PdfFont& font : *fonts) {
        EXPECT_TRUE(font.embedded) << font.name;
        EXPECT_TRUE(font.subset) << font.name;
    }
    bool regular = false;
    bool bold = false;
    for (const testkit::PdfFont& font : *fonts) {
        // An embedded subset carries a tag before its name, as in ABCDEF+DejaVuSans. Because the
        // plus sign and the end of the name are both compared, DejaVuSans-Bold does not count as
        // regular.
        regular = regular || font.name.ends_with("+DejaVuSans");
        bold = bold || font.name.ends_with("+DejaVuSans-Bold");
    }
    EXPECT_TRUE(regular);
    EXPECT_TRUE(bold);
}

TEST(PdfDocument, WrappedLinesFitTheirWidthAndKeepEveryWord) {
    testkit::TempFolder folder("pdfdoc");
    auto document = Open(folder / "wrap.pdf");
    ASSERT_TRUE(document);
    const std::wstring text =
        L"The phases of one winding lie within two per cent of their mean, and the ratio "
        L"within half a per cent of the declared ratio at every tap of the tap changer.";
    const double width = 150;
    const std::vector<std::wstring> lines = document->WrapLines(kBody, text, width);
    // Makes sure the text really wrapped; on a single line the checks below would say little.
    ASSERT_GT(lines.size(), 2u);
    std::wstring joined;
    for (const std::wstring& line : lines) {
        EXPECT_LE(document->Measure(kBody, line).width, width) << plat::EncodeUtf8(line);
        // Lines come without the space at which they were broken. Joining them with single spaces
        // must give the text again, so a lost, doubled or split word shows.
        joined += (joined.empty() ? L"" : L" ") + line;
    }
    EXPECT_EQ(joined, text);
    // Measuring with a width has to break the text into as many lines as WrapLines does.
    const pdf::TextExtent whole = document->Measure(kBody, text, width);
    EXPECT_EQ(whole.lines, int(lines.size()));
    EXPECT_LE(whole.width, width);
}

TEST(PdfDocument, TitleIsInTheDocumentsInformation) {
    testkit::TempFolder folder("pdfdoc");
    const auto file = folder / "title.pdf";
    auto document = Open(file);
    ASSERT_TRUE(document);
    // The omega makes sure that a title beyond plain ASCII survives.
    document->SetTitle(L"Test report: T-1 Ω");
    document->Text(kBody, {}, L"x", {72, 72});
    ASSERT_TRUE(document->Finish());
    EXPECT_EQ(testkit::PdfInfo(file, "Title"), "Test report: T-1 Ω");
}

// A document that is not finished whole leaves the file that was there, or none.
struct FailedCase {
    const char* name;
    bool older;  // a file of that name was there before
    plat::FileStep step;
};

const FailedCase kFailedCases[] = {
    {"write fails, no file before", false, plat::FileStep::Write},
    {"write fails, a file before", true, plat::FileStep::Write},
    {"rename fails, a file before", true, plat::FileStep::Rename},
};

TEST(PdfDocument, AFailedWriteLeavesNoFileAndTheOlderOneAsItWas) {
    for (const FailedCase& c : kFailedCases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, since the listing below counts its files.
        testkit::TempFolder folder("pdfdoc");
        const auto file = folder / "report.pdf";
        if (c.older) {
            // Has to happen before the fault is set, or this write could fail too.
            ASSERT_TRUE(plat::WriteFileAtomic(file, "older"));
        }
        auto document = Open(file);
        ASSERT_TRUE(document);
        document->Text(kBody, {}, L"Lost", {72, 72});
        plat::FileFaultScope fault(c.step, ENOSPC);
        const plat::Status finished = document->Finish();
        ASSERT_FALSE(finished);
        EXPECT_EQ(finished.error().code, ENOSPC) << finished.error().message;
        auto listed = plat::ListFolder(folder.Path());
        ASSERT_TRUE(listed);
        // Counting the files also catches a partly written temporary file left beside the report.
        EXPECT_EQ(listed->size(), c.older ? 1u : 0u);
        if (c.older) {
            EXPECT_EQ(plat::ReadFile(file).value(), "older");
        }
    }
}

TEST(PdfDocument, AnUnfinishedDocumentLeavesNoFile) {
    testkit::TempFolder folder("pdfdoc");
    const auto file = folder / "report.pdf";
    {
        // The document is destroyed at the end of this block without Finish.
        auto document = Open(file);
        ASSERT_TRUE(document);
        document->Text(kBody, {}, L"Abandoned", {72, 72});
    }
    auto listed = plat::ListFolder(folder.Path());
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->empty());
}

TEST(PdfDocument, AFolderThatCannotBeWrittenGivesTheCause) {
    testkit::TempFolder folder("pdfdoc");
    // The missing folder is reported by Create itself, and must not be made on the way.
    auto created = PdfDocument::Create((folder / "missing" / "report.pdf").string());
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().code, ENOENT) << created.error().message;
    EXPECT_FALSE(plat::Exists(folder / "missing"));
}

}  // namespace
