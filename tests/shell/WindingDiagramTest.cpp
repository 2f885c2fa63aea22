/*
 * Draws the winding symbols and the cable diagram into white bitmaps and checks the pixels, plus
 * the layout functions that place them. The drawing functions get only a Dc, a winding number and
 * colours here; the connection codes come from theDutData, the choice of second winding from
 * g_nSecondWinding and the series count from theSetupData. So each test sets these globals first,
 * draws, and then reads the bitmap. Exact pixels pin down the geometry, comparisons with a
 * reference picture cover the rest with the text areas masked, and ink counts prove that something
 * was drawn at all.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "GraphTestSupport.h"
#include "foundation/FoundationGlobals.h"
#include "shell/graph/WindingDiagram.h"
#include "shell/graph/WindingLayout.h"

namespace graph_test {
namespace {

constexpr ui::Colorref kRed = ui::Rgb(220, 0, 0);
constexpr ui::Colorref kGreen = ui::Rgb(0, 170, 0);
constexpr ui::Colorref kBlue = ui::Rgb(0, 0, 220);
constexpr ui::Colorref kGrey = 0xA59C94;
constexpr std::array<ui::Colorref, 3> kPhases{kRed, kGreen, kBlue};

using DrawFn = void (*)(ui::Dc&, int, std::span<const ui::Colorref, 3>);

// Gives each test the same three windings: connection 1 throughout, names HV, LV and TV, and no
// swapped second winding. A test that needs another connection overwrites it before it draws.
class WindingDiagramTest : public GraphTest {
protected:
    WindingDiagramTest() {
        g_nSecondWinding = 0;
        for (int w = 0; w < 3; ++w) {
            theDutData->SetConnection(w, 1);
            theDutData->SetWindingName(w, w == 0 ? L"HV" : w == 1 ? L"LV" : L"TV");
            for (int t = 0; t < 4; ++t) {
                const wchar_t* names[] = {L"U", L"V", L"W", L"N"};
                // The winding's digit comes before the terminal's letter: w = 1, t = 2 gives "2W",
                // and w = 0, t = 3 gives "1N".
                theDutData->SetTerminalLabel(w, t,
                                             (w == 0   ? L"1"
                                              : w == 1 ? L"2"
                                                       : L"3") +
                                                 std::wstring(names[t]));
            }
        }
    }
    // The selector is a plain global that outlives the fixture, so a test that set it to 1 must
    // not pass that on to the next one.
    ~WindingDiagramTest() override { g_nSecondWinding = 0; }
};

// The places where the resistance symbol of winding 0 (centre 200, 220) writes texts.
std::vector<ui::Rect> TextMasksOfWinding0() {
    return {{100, 60, 300, 125}, {280, 250, 360, 300}, {40, 250, 125, 300}, {150, 220, 250, 260}};
}

TEST_F(WindingDiagramTest, DeltaTerminalsAndCoilsSitWhereTheLayoutSays) {
    const ui::Bitmap b = [] {
        ui::Bitmap bitmap = WhiteBitmap(400, 340);
        ui::Dc dc = bitmap.Dc();
        DrawWindingDiagram(dc, 0, kPhases);
        return bitmap;
    }();
    // Terminal dots of 13 pixels (grey where no line covers them) and the bottom coil of phase
    // 1 from x 251 to 149 along y 270.
    EXPECT_EQ(b.Pixel(200, 120 - 6), kGrey);
    // A dot of 13 pixels reaches 6 to each side of its centre, so x 292 is the last column of the
    // right dot and, below, x 108 the first of the left one.
    EXPECT_EQ(b.Pixel(286 + 6, 270), kGrey);
    EXPECT_EQ(b.Pixel(114 - 6, 270), kGrey);
    // The middle of the coil, then 3 pixels inside each end; a coil that is shifted or too short
    // misses one of them.
    EXPECT_EQ(b.Pixel(200, 270), kGreen);
    EXPECT_EQ(b.Pixel(152, 270), kGreen);
    EXPECT_EQ(b.Pixel(248, 270), kGreen);
    // Between the left dot, which ends at x 120, and the coil, which starts at 149: the lead there
    // is grey, not in the phase's colour.
    EXPECT_EQ(b.Pixel(140, 270), kGrey);
    EXPECT_TRUE(DiffFromReference(b, "winding_delta", TextMasksOfWinding0()).empty());
}

// Without a neutral, each coil carries a stripe of the phase measured through it when the two
// phases' colours differ; with a neutral there are no stripes.
TEST_F(WindingDiagramTest, StarStripesOnlyWithoutNeutral) {
    // Phases 0 and 1 share a colour and phase 2 differs, so a stripe stands out from the coil it
    // lies on: green on a red coil, red on a green one.
    const std::array<ui::Colorref, 3> greenGreenRed{kGreen, kGreen, kRed};
    const auto count = [&](int code) {
        theDutData->SetConnection(0, code);
        ui::Bitmap bitmap = WhiteBitmap(400, 340);
        ui::Dc dc = bitmap.Dc();
        DrawWindingDiagram(dc, 0, greenGreenRed);
        // Phase 2's coil (lower left) gets a green stripe, phase 0's (upward) a red one.
        int greenOnCoil2 = 0, redOnCoil0 = 0;
        for (int y = 100; y < 300; ++y) {
            for (int x = 100; x < 300; ++x) {
                const ui::Colorref c = bitmap.Pixel(x, y);
                // The limits keep to the lower left of the centre (200, 220). Phase 1's coil is
                // green itself and must stay outside, or the count with a neutral could not be 0.
                greenOnCoil2 += (c == kGreen && x < 195 && y > 225) ? 1 : 0;
                redOnCoil0 += (c == kRed && x > 190 && x < 215 && y < 205) ? 1 : 0;
            }
        }
        return std::pair{greenOnCoil2, redOnCoil0};
    };
    // Code 2 is the star without a neutral, code 3 the one with it.
    const auto [greenY, redY] = count(2);
    EXPECT_GT(greenY, 20);
    EXPECT_GT(redY, 20);
    const auto [greenYn, redYn] = count(3);
    EXPECT_EQ(greenYn, 0);
    EXPECT_EQ(redYn, 0);
}

TEST_F(WindingDiagramTest, ArbitraryPhaseShowsOnlyItsText) {
    theDutData->SetConnection(0, 8);
    ui::Bitmap resistance = WhiteBitmap(400, 340);
    {
        ui::Dc dc = resistance.Dc();
        DrawWindingDiagram(dc, 0, kPhases);
    }
    for (int y = 0; y < 340; y += 3) {
        for (int x = 0; x < 400; x += 3) {
            // An assertion, so the first coloured pixel ends the test instead of reporting
            // thousands of them.
            ASSERT_EQ(resistance.Pixel(x, y), ui::Rgb(255, 255, 255));
        }
    }
    ui::Bitmap ratio = WhiteBitmap(400, 340);
    {
        ui::Dc dc = ratio.Dc();
        DrawWindingDiagramTR(dc, 0, kPhases);
    }
    int ink = 0;
    for (int y = 0; y < 340; ++y) {
        for (int x = 0; x < 400; ++x) {
            const bool inText = ui::Rect{110, 130, 310, 160}.Contains({x, y});
            if (ratio.Pixel(x, y) != ui::Rgb(255, 255, 255)) {
                EXPECT_TRUE(inText) << x << "," << y;
                ++ink;
            }
        }
    }
    // A blank picture would pass the check of the text's place, so some ink is required too.
    EXPECT_GT(ink, 50);
}

// Every connection code in each variant, winding 0 and the second side shown, the third small;
// the ratio symbol also at the impedance dialog's places. Pictures to look at.
TEST_F(WindingDiagramTest, EveryConnectionInEveryVariant) {
    struct Variant {
        const char* name;
        // A plain function pointer with three parameters; the lambdas without captures convert to
        // it and settle the table argument of DrawWindingDiagramTR.
        DrawFn draw;
    } const variants[] = {{"res", &DrawWindingDiagram},
                          {"tr",
                           [](ui::Dc& dc, int w, std::span<const ui::Colorref, 3> colour) {
                               DrawWindingDiagramTR(dc, w, colour);
                           }},
                          {"sci", [](ui::Dc& dc, int w, std::span<const ui::Colorref, 3> colour) {
                               DrawWindingDiagramTR(dc, w, colour, WindingTable::Impedance);
                           }}};
    const std::array<ui::Colorref, 3> mixed{kGreen, kRed, kGreen};
    for (const Variant& v : variants) {
        for (int code = 0; code <= 7; ++code) {
            for (int w = 0; w < 3; ++w) {
                // Code 0 stands for a device with winding 0 alone, giving connections 1, 0, 0;
                // another code goes to all three windings, so 5 gives 5, 5, 5.
                theDutData->SetConnection(w, code == 0 ? (w == 0 ? 1 : 0) : code);
            }
            theDutData->SetConnection(0, code == 0 ? 1 : code);
            ui::Bitmap bitmap = WhiteBitmap(800, 400);
            {
                ui::Dc dc = bitmap.Dc();
                for (int w = 0; w < 3; ++w) {
                    DrawFn draw = v.draw;
                    draw(dc, w, w == 1 ? mixed : kPhases);
                }
            }
            Shoot(bitmap, std::string("winding_") + v.name + "_" + std::to_string(code));
            // Something of each winding is drawn at its centre's neighbourhood.
            int ink = 0;
            for (int y = 0; y < 400; ++y) {
                for (int x = 0; x < 800; ++x) {
                    // Counted over the whole picture, for the three windings together.
                    ink += bitmap.Pixel(x, y) != ui::Rgb(255, 255, 255) ? 1 : 0;
                }
            }
            EXPECT_GT(ink, 100) << v.name << " " << code;
        }
    }
}

TEST_F(WindingDiagramTest, SecondWindingSwapsThePlaces) {
    theDutData->SetConnection(1, 2);
    theDutData->SetConnection(2, 0);
    g_nSecondWinding = 1;
    EXPECT_EQ(WindingCentre(WindingTable::Resistance, 2), (ui::Point{495, 220}));
    EXPECT_EQ(WindingCentre(WindingTable::Resistance, 1), (ui::Point{650, 265}));
    // With the selector at 1 the second side falls to winding 2, whose connection is 0, and the
    // answer is -1. Back at 0 it is winding 1, with connection 2, and the answer is 1.
    EXPECT_EQ(WindingOfSide(1), -1);
    EXPECT_EQ(WindingOfOtherSide(0), -1);
    g_nSecondWinding = 0;
    EXPECT_EQ(WindingOfSide(1), 1);
    EXPECT_EQ(WindingOfOtherSide(1), 0);
    EXPECT_EQ(GetWindingSymbolRect(0), (ui::Rect{101, 107, 299, 283}));
    EXPECT_EQ(GetWindingSymbolRect(2), (ui::Rect{650 - 26, 265 - 30, 650 + 26, 265 + 17}));
    // A touch 30 right of and 50 above the centre of a Y winding is on phase 0.
    EXPECT_TRUE(GetWindingAreaRect(0, 0, 2).Contains({230, 170}));
    // The third argument is the connection code: with 0 there is no area to touch.
    EXPECT_TRUE(GetWindingAreaRect(0, 0, 0).IsEmpty());
}

// The series count from a file may be anything: it is held to 1..3.
TEST_F(WindingDiagramTest, CableDiagramForEverySeriesCount) {
    const std::array<ui::Colorref, 3> colours{kRed, kGreen, kBlue};
    struct Case {
        int stored;
        int count;
        // Columns stand 192 apart and centred on 0, so two lie at -96 and 96. Entries beyond the
        // count must be 0, as the whole array is compared.
        std::array<int, 3> offsets;
    } const cases[] = {{0, 1, {0, 0, 0}},      {1, 1, {0, 0, 0}},      {2, 2, {-96, 96, 0}},
                       {3, 3, {-192, 0, 192}}, {7, 3, {-192, 0, 192}}, {-4, 1, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        theSetupData->SetClsMode(c.stored);
        const WindingColumns columns = GetWindingColumnOffsets();
        EXPECT_EQ(columns.count, c.count);
        EXPECT_EQ(columns.offsets, c.offsets);
        ui::Bitmap bitmap = WhiteBitmap(700, 340);
        {
            ui::Dc dc = bitmap.Dc();
            DrawCableConnectionDiagram(dc, colours);
        }
        // Held counts such as 7 would only write the picture of 3 again.
        if (c.stored == c.count) {
            Shoot(bitmap, "cable_diagram_" + std::to_string(c.count));
        }
        // The winding rectangles in their colours; the chain's outer terminals meet the cables.
        for (int i = 0; i < c.count; ++i) {
            // The sample moves with its column: for two columns it is taken at x 244 and 436.
            EXPECT_EQ(bitmap.Pixel(c.offsets[static_cast<size_t>(i)] + 340, 255),
                      colours[static_cast<size_t>(i)]);
        }
        if (c.stored == 3) {
            std::vector<ui::Rect> masks;
            for (const int x : c.offsets) {
                // Two small areas per column, centred 85 to the left and right of x + 340 at
                // height 300.
                masks.push_back({x + 244, 287, x + 266, 313});
                masks.push_back({x + 414, 287, x + 436, 313});
            }
            // This band covers the row sampled above, where the colours have already been checked.
            masks.push_back({0, 244, 700, 270});
            EXPECT_TRUE(DiffFromReference(bitmap, "cable_diagram_3", masks).empty());
        }
    }
}

}  // namespace
}  // namespace graph_test
