#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/Font.h"
#include "platform/ui/gfx/FontFactory.h"

// The foundation's fonts and pictures. Every array starts with empty elements (shared pointers
// need no constructor of their own, so nothing depends on the order of static initialisation);
// the composition root fills them once during start-up, after the language is loaded
// (CreateUiGlobals), and empties them at the end (ReleaseUiGlobals), before the window system
// goes.
//
// Each font pair holds in element 0 the font in "Tahoma" and in element 1 the same font in the
// language font: "Tahoma", or "SimSun" with the GB2312 character set for the language "ZH".
// Heights are character heights in pixels (negative font heights).

using CFontPair = std::array<std::shared_ptr<const ui::Font>, 2>;

extern CFontPair g_aFont8;           // 8, regular: the last size a text that must show whole takes
extern CFontPair g_aFont10;          // 10, regular
extern CFontPair g_aFont10Bold;      // 10, bold
extern CFontPair g_aFont12;          // 12, regular
extern CFontPair g_aFont12Bold;      // 12, bold
extern CFontPair g_aFont14;          // 14, regular
extern CFontPair g_aFont14Bold;      // 14, bold
extern CFontPair g_aFont16;          // 16, regular
extern CFontPair g_aFont16Bold;      // 16, bold; element 1 is the caption-strip font
extern CFontPair g_aFont16Vertical;  // 16, regular, turned by 90 degrees
extern CFontPair g_aFont20;          // 20, regular
extern CFontPair g_aFont20Bold;      // 20, bold
extern CFontPair g_aFont24;          // 24, regular; element 1 is every dialog control's font
extern CFontPair g_aFont28Bold;      // 28, bold
extern CFontPair g_aFont32;          // 32, regular
extern CFontPair g_aFont36;          // 36, regular
extern CFontPair g_aFont50;          // 50, regular
// Three pairs: 16 regular, 24 regular, 12 bold (the font indexes 0 to 2 of the program's
// buttons and labels).
extern std::array<std::shared_ptr<const ui::Font>, 6> g_aFontSet;
// 16 and 24 regular in "SimSun" with the GB2312 character set, whatever the language.
extern CFontPair g_aFontSimSun;

// The state pictures of a winding (68 x 34 each): bitmaps 2238, 2273, 2274, 2281 and 2282 in
// elements 0 to 4; element 5 stays empty. Pictures that show one by id take it from the table.
inline constexpr std::array<uint16_t, 5> kWindingStateBitmaps{2238, 2273, 2274, 2281, 2282};
extern std::array<std::shared_ptr<const ui::Bitmap>, 6> g_aWindingStateImages;

// Fills the fonts for the user language ("ZH" picks the Chinese language font; case ignored)
// from the factory, and the winding-state pictures from the shared bitmap store (a picture the
// store lacks stays empty).
void CreateUiGlobals(std::wstring_view language,
                     ui::FontFactory& factory = ui::FontFactory::Shared());

// Empties them again, in the reverse order.
void ReleaseUiGlobals();

// The font that a font index and a Tahoma flag pick for the program's owner-drawn buttons and
// labels: 0..2 a pair of g_aFontSet (16, 24, 12 bold), its Tahoma element when `tahomaFont` is
// set, else its language font; 3 the language font of g_aFont16Vertical; 4 and 5 the elements
// of g_aFontSimSun. Null, the stock font, for any other index.
[[nodiscard]] std::shared_ptr<const ui::Font> SelectControlFont(int fontIndex, bool tahomaFont);

// The first of the pairs, largest first, whose element (0 Tahoma, 1 the language font) shows the
// whole text on one line within `room` pixels; the last one when none does. Null before the
// fonts are made.
[[nodiscard]] std::shared_ptr<const ui::Font> LargestFontThatHolds(
    std::initializer_list<const CFontPair*> sizes, size_t element, std::wstring_view text,
    int room);
