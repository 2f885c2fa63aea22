#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "apps/ratio/AppSCIDiagram.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/Dc.h"
#include "resources/Strings.h"
#include "shell/graph/WindingDiagram.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr ui::Colorref kWhite = ui::Rgb(255, 255, 255);
constexpr std::array<ui::Colorref, 3> kPhases{ui::Rgb(220, 0, 0), ui::Rgb(0, 170, 0),
                                              ui::Rgb(0, 0, 220)};

class SCIDiagramTest : public ::testing::Test {
protected:
    SCIDiagramTest() {
        CreateUiGlobals(L"EN");
        ConstructDataGlobals();
        g_nSecondWinding = 0;
    }
    ~SCIDiagramTest() override {
        DestroyDataGlobals();
        ReleaseUiGlobals();
    }

    // Winding w of the impedance dialog drawn, with or without the short-circuit link.
    template <class Draw>
    static ui::Bitmap Drawn(int w, Draw draw) {
        ui::Bitmap bitmap({800, 400});
        ui::Dc dc = bitmap.Dc();
        dc.FillRect({0, 0, 800, 400}, kWhite);
        draw(dc, w);
        return bitmap;
    }

    // The pixels the link adds to winding w's picture, and how many of them are not black.
    static std::pair<int, int> AddedByTheLink(int w) {
        const ui::Bitmap plain = Drawn(w, [](ui::Dc& dc, int winding) {
            DrawWindingDiagramTR(dc, winding, kPhases, WindingTable::Impedance);
        });
        const ui::Bitmap linked =
            Drawn(w, [](ui::Dc& dc, int winding) { DrawWindingDiagramSCI(dc, winding, kPhases); });
        int added = 0;
        int notBlack = 0;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 800; ++x) {
                if (plain.Pixel(x, y) != linked.Pixel(x, y)) {
                    ++added;
                    notBlack += linked.Pixel(x, y) != ui::kBlack ? 1 : 0;
                }
            }
        }
        return {added, notBlack};
    }

    resources::BuiltInStrings strings;
};

// The impedance dialog's picture is the ratio symbol at its places with the short-circuit link
// across the second side's terminals, for every connection of that side: the first side is drawn
// as it is, and the link adds only black pixels, enough of them to be a link.
TEST_F(SCIDiagramTest, TheLinkShortsTheSecondSideOfEveryConnection) {
    for (int code = 1; code <= 7; ++code) {
        theDutData->SetConnection(0, code);
        theDutData->SetConnection(1, code);
        const auto [addedToFirst, notBlackOnFirst] = AddedByTheLink(0);
        EXPECT_EQ(addedToFirst, 0) << "connection " << code;
        const auto [added, notBlack] = AddedByTheLink(1);
        EXPECT_GT(added, 200) << "connection " << code;
        EXPECT_EQ(notBlack, 0) << "connection " << code;
    }
}

}  // namespace
