/*
 * Builds the shared fonts and winding pictures from tables, hands fonts out by index or by fitting
 * width, and drops them again. One row table drives both creation and release, so a pair listed
 * there is filled and emptied without further code. The two lookup functions only read the
 * globals: before creation or after release they return null.
 */
#include "foundation/ui/UiGlobals.h"

#include <cstdint>
#include <string>

#include "platform/ui/gfx/BitmapStore.h"
#include "platform/ui/gfx/TextLayout.h"

CFontPair g_aFont8;
CFontPair g_aFont10;
CFontPair g_aFont10Bold;
CFontPair g_aFont12;
CFontPair g_aFont12Bold;
CFontPair g_aFont14;
CFontPair g_aFont14Bold;
CFontPair g_aFont16;
CFontPair g_aFont16Bold;
CFontPair g_aFont16Vertical;
CFontPair g_aFont20;
CFontPair g_aFont20Bold;
CFontPair g_aFont24;
CFontPair g_aFont28Bold;
CFontPair g_aFont32;
CFontPair g_aFont36;
CFontPair g_aFont50;
std::array<std::shared_ptr<const ui::Font>, 6> g_aFontSet;
CFontPair g_aFontSimSun;
std::array<std::shared_ptr<const ui::Bitmap>, 6> g_aWindingStateImages;

namespace {

constexpr int kRegular = 400;
constexpr int kBold = 700;

struct FontRow {
    // Must point at an even element when it points into g_aFontSet, because creation and release
    // both reach the second font as element[1].
    std::shared_ptr<const ui::Font>* element;  // the pair's element 0; element 1 follows
    int height;
    int weight;
    // In tenths of a degree: 900 turns the text by 90 degrees.
    int escapement;
};

// One row per pair of Tahoma and the language font.
const FontRow kFontRows[] = {
    {&g_aFont24[0], -24, kRegular, 0},  {&g_aFontSet[0], -16, kRegular, 0},
    {&g_aFontSet[2], -24, kRegular, 0}, {&g_aFontSet[4], -12, kBold, 0},
    {&g_aFont8[0], -8, kRegular, 0},    {&g_aFont10[0], -10, kRegular, 0},
    {&g_aFont10Bold[0], -10, kBold, 0}, {&g_aFont12[0], -12, kRegular, 0},
    {&g_aFont12Bold[0], -12, kBold, 0}, {&g_aFont14[0], -14, kRegular, 0},
    {&g_aFont14Bold[0], -14, kBold, 0}, {&g_aFont16[0], -16, kRegular, 0},
    {&g_aFont16Bold[0], -16, kBold, 0}, {&g_aFont20[0], -20, kRegular, 0},
    {&g_aFont20Bold[0], -20, kBold, 0}, {&g_aFont28Bold[0], -28, kBold, 0},
    {&g_aFont32[0], -32, kRegular, 0},  {&g_aFont36[0], -36, kRegular, 0},
    {&g_aFont50[0], -50, kRegular, 0},  {&g_aFont16Vertical[0], -16, kRegular, 900},
};

// The length test comes first and guards both index accesses. Only the bare two letters match, so
// "zh" does but "zh-CN" gets Tahoma.
bool IsChinese(std::wstring_view language) {
    return language.size() == 2 && (language[0] == L'Z' || language[0] == L'z') &&
           (language[1] == L'H' || language[1] == L'h');
}

}  // namespace

void CreateUiGlobals(std::wstring_view language, ui::FontFactory& factory) {
    const ui::FontParams tahoma{.face = L"Tahoma"};
    const ui::FontParams simSun{.face = L"SimSun", .charset = ui::kCharsetGb2312};
    const ui::FontParams& languageFont = IsChinese(language) ? simSun : tahoma;
    for (const FontRow& row : kFontRows) {
        for (int i = 0; i < 2; ++i) {
            // A fresh copy for each element keeps the face and character set of its source while
            // the row supplies the rest.
            ui::FontParams params = i == 0 ? tahoma : languageFont;
            params.height = row.height;
            params.weight = row.weight;
            params.escapement = row.escapement;
            row.element[i] = factory.Get(params);
        }
    }
    // Set apart from the table because this pair varies in height with one face, whereas a row
    // gives one height to two faces.
    g_aFontSimSun[0] =
        factory.Get({.face = L"SimSun", .height = -16, .charset = ui::kCharsetGb2312});
    g_aFontSimSun[1] =
        factory.Get({.face = L"SimSun", .height = -24, .charset = ui::kCharsetGb2312});
    for (size_t i = 0; i < std::size(kWindingStateBitmaps); ++i) {
        g_aWindingStateImages[i] = ui::BitmapStore::Shared().Get(kWindingStateBitmaps[i]);
    }
}

// Resetting gives up only the reference held here; a font that a caller still holds lives until
// that caller lets go.
void ReleaseUiGlobals() {
    for (auto& image : g_aWindingStateImages) {
        image.reset();
    }
    for (auto& font : g_aFontSimSun) {
        font.reset();
    }
    for (auto row = std::rbegin(kFontRows); row != std::rend(kFontRows); ++row) {
        row->element[1].reset();
        row->element[0].reset();
    }
}

std::shared_ptr<const ui::Font> SelectControlFont(int fontIndex, bool tahomaFont) {
    const size_t element = tahomaFont ? 0 : 1;
    switch (fontIndex) {
        case 0:
        case 1:
        case 2:
            // The pairs lie end to end: index 2 without the Tahoma flag gives 2 * 2 + 1 = 5, the
            // bold 12 in the language font.
            return g_aFontSet[2 * static_cast<size_t>(fontIndex) + element];
        case 3:
            return g_aFont16Vertical[1];
        case 4:
            return g_aFontSimSun[0];
        case 5:
            return g_aFontSimSun[1];
        default:
            return nullptr;
    }
}

std::shared_ptr<const ui::Font> LargestFontThatHolds(std::initializer_list<const CFontPair*> sizes,
                                                     size_t element, std::wstring_view text,
                                                     int room) {
    std::shared_ptr<const ui::Font> font;
    for (const CFontPair* size : sizes) {
        font = size->at(element);
        // The null test must precede the measuring, which dereferences the font. With widths of
        // 130, 104 and 80 and a room of 100, the third size is taken; an empty list returns null.
        if (font == nullptr || ui::MeasureLine(*font, text).cx <= room) {
            break;
        }
    }
    return font;
}
