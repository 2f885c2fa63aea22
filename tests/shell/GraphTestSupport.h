#pragma once

// Drawing the graph and the winding pictures off screen: the built-in texts, the program's
// fonts, the definition and settings records, and a white bitmap to draw into, with reference
// pictures kept beside the tests.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/ui/UiGlobals.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/Dc.h"
#include "resources/Strings.h"
#include "testrecord/DataGlobals.h"

namespace graph_test {

class GraphTest : public ::testing::Test {
protected:
    GraphTest() {
        CreateUiGlobals(L"EN");
        ConstructDataGlobals();
    }
    ~GraphTest() override {
        DestroyDataGlobals();
        ReleaseUiGlobals();
    }

    resources::BuiltInStrings strings;
};

// A white picture to draw into.
inline ui::Bitmap WhiteBitmap(int width, int height) {
    ui::Bitmap bitmap({width, height});
    ui::Dc dc = bitmap.Dc();
    dc.FillRect({0, 0, width, height}, ui::Rgb(255, 255, 255));
    return bitmap;
}

// "artefacts/<name>.png" below the working folder, to look at.
inline void Shoot(const ui::Bitmap& bitmap, const std::string& name) {
    const std::filesystem::path shot =
        std::filesystem::current_path() / "artefacts" / (name + ".png");
    std::filesystem::create_directories(shot.parent_path());
    EXPECT_EQ(cairo_surface_write_to_png(bitmap.Surface(), shot.c_str()), CAIRO_STATUS_SUCCESS);
}

// The pixels that differ from the reference picture tests/shell/graph_refs/<name>.png, outside
// the `textMasks` where texts stand, so that font rasterising cannot tell them apart; lines, dots
// and fills must match to the pixel. With TESTSET_UPDATE_REFERENCES set, the reference is written
// anew instead (look at it before committing it).
inline std::vector<ui::Point> DiffFromReference(const ui::Bitmap& bitmap, const std::string& name,
                                                const std::vector<ui::Rect>& textMasks = {}) {
    const std::filesystem::path ref = std::filesystem::path(TESTSET_GRAPH_REFS) / (name + ".png");
    if (std::getenv("TESTSET_UPDATE_REFERENCES") != nullptr) {
        std::filesystem::create_directories(ref.parent_path());
        EXPECT_EQ(cairo_surface_write_to_png(bitmap.Surface(), ref.c_str()), CAIRO_STATUS_SUCCESS);
        return {};
    }
    std::ifstream in(ref, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto reference = ui::Bitmap::FromPng(bytes);
    if (!reference.ok()) {
        ADD_FAILURE() << "no reference picture " << ref;
        return {{-1, -1}};
    }
    const ui::Bitmap& expected = reference.value();
    if (expected.GetSize() != bitmap.GetSize()) {
        ADD_FAILURE() << "reference " << ref << " has another size";
        return {{-1, -1}};
    }
    std::vector<ui::Point> diff;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const bool masked =
                std::any_of(textMasks.begin(), textMasks.end(), [&](const ui::Rect& r) {
                    return r.Contains({x, y});
                });
            if (!masked && bitmap.Pixel(x, y) != expected.Pixel(x, y)) {
                diff.push_back({x, y});
            }
        }
    }
    return diff;
}

}  // namespace graph_test
