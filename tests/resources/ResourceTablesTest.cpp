/*
 * Checks the resource tables built into the program against the files of the resources folder and
 * against the promises their users rely on. NumbersOfFiles turns file names into a set of ids, and
 * the dialog and string tests compare that set with the ids their tables list, so a file without
 * an entry fails as well as an entry without a file. The bitmap test loads a store, decodes each
 * picture and reads its pixels, then compares a list of fixed sizes. Each test builds its own
 * registry, store or installed string table, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "foundation/LangText.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "resources/Bitmaps.h"
#include "resources/Dialogs.h"
#include "resources/EmbeddedFile.h"
#include "resources/Strings.h"

namespace resources {
namespace {

// The numbers in the names of the files of a resources/ folder that match `pattern` (one
// capture group: the number).
std::set<unsigned> NumbersOfFiles(const char* folder, const char* pattern) {
    std::set<unsigned> numbers;
    const std::regex name(pattern);
    // The iterator stays in this one folder and throws when the folder is missing, so a wrong path
    // fails the test instead of giving an empty set.
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(TESTSET_RESOURCE_DIR) / folder)) {
        std::smatch match;
        // Kept in a named string because the match holds iterators into it; a temporary would be
        // gone before match[1] is read.
        const std::string file = entry.path().filename().string();
        // The whole name has to match, so other files in the folder are passed over; with the
        // dialog pattern, D900.cpp gives 900.
        if (std::regex_match(file, match, name)) {
            numbers.insert(static_cast<unsigned>(std::stoul(match[1].str())));
        }
    }
    return numbers;
}

TEST(Dialogs, EveryTemplateFileIsRegisteredOnceAndItsControlsLieInsideIt) {
    std::set<unsigned> listed;
    int previous = 0;
    for (const ui::DialogTemplate* dialog : DialogTemplates()) {
        SCOPED_TRACE(dialog->id);
        // Strictly rising from 0, which also rules out zero, negative and repeated ids; the set
        // below would hide a repeat.
        EXPECT_GT(dialog->id, previous) << "in order of id";
        previous = dialog->id;
        listed.insert(static_cast<unsigned>(dialog->id));
        std::set<int> controlIds;
        // Control rectangles count from the dialog's own corner, so the frame to compare with
        // starts at 0,0 whatever the dialog's position.
        const ui::Rect client{0, 0, dialog->rect.Width(), dialog->rect.Height()};
        for (const ui::ControlTemplate& control : dialog->controls) {
            SCOPED_TRACE(control.id);
            EXPECT_FALSE(control.className.empty());
            EXPECT_TRUE(controlIds.insert(control.id).second) << "control id used twice";
            // Clipping leaves a rectangle unchanged only if it lies wholly inside: in a dialog 200
            // wide, a control from 10 to 240 would come back as 10 to 200 and fail.
            EXPECT_EQ(control.rect.Intersect(client), control.rect) << "outside the dialog";
        }
    }
    EXPECT_EQ(listed, NumbersOfFiles("dialogs", R"(D(\d+)\.cpp)"));

    ui::ResourceRegistry registry;
    ASSERT_TRUE(RegisterDialogs(registry).ok());
    for (const ui::DialogTemplate* dialog : DialogTemplates()) {
        ASSERT_NE(registry.Find(dialog->id), nullptr);
        EXPECT_EQ(registry.Find(dialog->id)->title, dialog->title);
    }
    // Stays last, so that the lookups above see the registry as the first registration left it.
    EXPECT_FALSE(RegisterDialogs(registry).ok()) << "a second registration is refused";
}

TEST(Strings, TablesHoldOnlyTheirOwnRangeAndEveryIdOnce) {
    std::set<unsigned> firsts;
    std::set<unsigned> ids;
    unsigned end = 0;
    for (const StringRange& range : StringRanges()) {
        SCOPED_TRACE(range.first);
        // `end` is one past the range before, so ranges may touch but not overlap: after 100 to
        // 199 the next may start at 200, not at 199.
        EXPECT_GE(range.first, end) << "ranges in order, without overlap";
        EXPECT_LE(range.first, range.last);
        end = range.last + 1;
        firsts.insert(range.first);
        for (const StringTableEntry& entry : range.texts) {
            SCOPED_TRACE(entry.id);
            EXPECT_GE(entry.id, range.first);
            EXPECT_LE(entry.id, range.last);
            EXPECT_TRUE(ids.insert(entry.id).second) << "id given twice";
        }
    }
    // A table's file is named after the first id of its range, so only the firsts are compared.
    EXPECT_EQ(firsts, NumbersOfFiles("strings", R"(S(\d+)\.cpp)"));
    // The ids were gathered range by range; an entry lost or doubled in the joined list shows as a
    // different count.
    EXPECT_EQ(AllStrings().size(), ids.size());
}

TEST(Strings, InstalledTableIsTheLookupsFallbackAndAgreesWithFoundationsOwnTexts) {
    // Without the table, foundation answers its few number texts itself.
    std::vector<std::pair<unsigned, std::wstring>> foundation;
    // Has to run before the table is installed, while the lookup still answers from foundation
    // alone. The texts are copied so that they can be compared afterwards.
    for (const StringTableEntry& entry : AllStrings()) {
        if (const auto own = FindBuiltInString(entry.id)) {
            foundation.emplace_back(entry.id, std::wstring(*own));
        }
    }
    // Without this, an empty list would let the comparison loop below pass with nothing compared.
    EXPECT_FALSE(foundation.empty());
    const BuiltInStrings installed;
    for (const StringTableEntry& entry : AllStrings()) {
        SCOPED_TRACE(entry.id);
        EXPECT_EQ(LoadBuiltInString(entry.id), entry.text);
    }
    for (const auto& [id, text] : foundation) {
        EXPECT_EQ(LoadBuiltInString(id), text) << id;
    }
    EXPECT_EQ(LoadLangString(3107), L"sec");
}

// Sizes and frame counts the program relies on: frame width, height, frames.
struct GivenSize {
    // Both ends belong to the row: 2100 to 2108 stands for nine pictures.
    uint16_t first;
    uint16_t last;
    // The width of one frame, not of the strip: 48 with two frames means a picture 96 pixels wide.
    int frameWidth;
    int height;
    int frames;
};
constexpr GivenSize kGivenSizes[] = {
    {2100, 2108, 48, 48, 2},  // connection pictures of the winding buttons
    {2121, 2133, 48, 48, 2},  // their clock pictures
    {2134, 2146, 96, 48, 2},  // arbitrary-phase clocks
    {2201, 2201, 48, 48, 2},   {2205, 2206, 48, 48, 2},   {2324, 2324, 48, 48, 2},
    {2238, 2238, 68, 34, 1},   {2273, 2274, 68, 34, 1},   {2281, 2282, 68, 34, 1},
    {2239, 2239, 16, 48, 1},   {2241, 2241, 40, 34, 2},   {2250, 2253, 49, 49, 1},
    {2256, 2256, 40, 40, 1},   {2278, 2278, 192, 43, 1},  {2284, 2285, 40, 38, 1},
    {2288, 2289, 130, 90, 1},  {2336, 2336, 130, 90, 1},  {2292, 2292, 27, 26, 1},
    {2317, 2317, 498, 242, 1}, {2318, 2318, 459, 260, 1}, {2325, 2325, 459, 260, 1},
    {2331, 2331, 48, 48, 1},   {2333, 2333, 50, 38, 1},   {2335, 2335, 48, 48, 2},
    {2363, 2364, 203, 131, 1},
};

TEST(Bitmaps, EveryIdHasADecodableStripOfWholeFramesWithTheKeyAtEachFramesBottomLeft) {
    ui::BitmapStore store;
    ASSERT_TRUE(RegisterBitmaps(store).ok());
    std::vector<uint16_t> tableIds;
    for (const BitmapInfo& info : BitmapTable()) {
        tableIds.push_back(info.id);
    }
    // Compared as sequences, so the table has to be in the order in which the store lists its ids,
    // with none missing on either side.
    EXPECT_EQ(store.Ids(), tableIds) << "one PNG per table entry";
    EXPECT_EQ(kEmbeddedBitmapsCount, tableIds.size());

    for (const BitmapInfo& info : BitmapTable()) {
        SCOPED_TRACE(info.id);
        const auto bitmap = store.Get(info.id);
        ASSERT_NE(bitmap, nullptr) << "decodes";
        // Stops here on a frame count of 0, which would divide by zero in the next check.
        ASSERT_GE(info.frames, 1);
        EXPECT_EQ(bitmap->Width() % info.frames, 0) << "whole frames";
        const ui::Colorref key =
            info.key == BitmapInfo::Key::White ? ui::Rgb(255, 255, 255) : ui::Rgb(230, 230, 240);
        const int frameWidth = bitmap->FrameWidth(info.frames);
        for (int frame = 0; frame < info.frames; ++frame) {
            // In a strip of 48 by 48 frames, the second frame is read at x 48, y 47.
            EXPECT_EQ(bitmap->Pixel(frame * frameWidth, bitmap->Height() - 1), key)
                << "frame " << frame;
        }
        int inked = 0;
        for (int y = 0; y < bitmap->Height(); ++y) {
            // Stops at the width of one frame, so ink in a later frame cannot make up for a blank
            // first one.
            for (int x = 0; x < frameWidth; ++x) {
                inked += bitmap->Pixel(x, y) != key ? 1 : 0;
            }
        }
        EXPECT_GT(inked, 0) << "the first frame shows something";
    }
    for (const GivenSize& given : kGivenSizes) {
        for (uint16_t id = given.first; id <= given.last; ++id) {
            SCOPED_TRACE(id);
            const std::optional<BitmapInfo> info = FindBitmap(id);
            // Ends the test when the id is unknown, since the next line reads through the
            // optional.
            ASSERT_TRUE(info.has_value());
            EXPECT_EQ(info->frames, given.frames);
            const auto bitmap = store.Get(id);
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(bitmap->FrameWidth(given.frames), given.frameWidth);
            EXPECT_EQ(bitmap->Height(), given.height);
        }
    }
    EXPECT_FALSE(FindBitmap(1).has_value());
}

}  // namespace
}  // namespace resources
