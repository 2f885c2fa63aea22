/*
 * Checks the shared font globals by creating them for one language, comparing every listed slot
 * with a table of expected parameters, then releasing them and expecting null pointers. The same
 * table serves both phases and both languages, because only face and charset of the second element
 * depend on the language. Creation has to come before the comparisons and release after them.
 */
#include "foundation/ui/UiGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FontCase {
    const char* name;
    // Holds the slot's address, not a copy of the pointer, so one static table sees the slot both
    // filled and emptied.
    const std::shared_ptr<const ui::Font>* element;  // element 0; element 1 follows
    int height;
    int weight;
    int escapement;
};

// The set entries start at even indexes because that array holds its pairs back to back: "set 24"
// covers elements 2 and 3.
const FontCase kFontCases[] = {
    {"8", &g_aFont8[0], -8, 400, 0},
    {"10", &g_aFont10[0], -10, 400, 0},
    {"10 bold", &g_aFont10Bold[0], -10, 700, 0},
    {"12", &g_aFont12[0], -12, 400, 0},
    {"12 bold", &g_aFont12Bold[0], -12, 700, 0},
    {"14", &g_aFont14[0], -14, 400, 0},
    {"14 bold", &g_aFont14Bold[0], -14, 700, 0},
    {"16", &g_aFont16[0], -16, 400, 0},
    {"16 bold", &g_aFont16Bold[0], -16, 700, 0},
    {"16 vertical", &g_aFont16Vertical[0], -16, 400, 900},
    {"20", &g_aFont20[0], -20, 400, 0},
    {"20 bold", &g_aFont20Bold[0], -20, 700, 0},
    {"24", &g_aFont24[0], -24, 400, 0},
    {"28 bold", &g_aFont28Bold[0], -28, 700, 0},
    {"32", &g_aFont32[0], -32, 400, 0},
    {"36", &g_aFont36[0], -36, 400, 0},
    {"50", &g_aFont50[0], -50, 400, 0},
    {"set 16", &g_aFontSet[0], -16, 400, 0},
    {"set 24", &g_aFontSet[2], -24, 400, 0},
    {"set 12 bold", &g_aFontSet[4], -12, 700, 0},
};

TEST(UiGlobalsTest, EachPairHoldsTahomaAndTheLanguageFontAndTheReleaseEmptiesThem) {
    struct Language {
        const wchar_t* code;
        const wchar_t* face;
        int charset;
    };
    for (const Language& language :
         {Language{L"EN", L"Tahoma", 0}, Language{L"zh", L"SimSun", ui::kCharsetGb2312}}) {
        // Narrowing character by character works because both codes are exactly two ASCII letters.
        SCOPED_TRACE(std::string(language.code, language.code + 2));
        CreateUiGlobals(language.code);
        for (const FontCase& c : kFontCases) {
            SCOPED_TRACE(c.name);
            for (int i = 0; i < 2; ++i) {
                const std::shared_ptr<const ui::Font>& font = c.element[i];
                // Fatal on null, since the checks below dereference the pointer.
                ASSERT_NE(font, nullptr);
                EXPECT_EQ(font->Params().face, i == 0 ? L"Tahoma" : language.face);
                EXPECT_EQ(font->Params().charset, i == 0 ? 0 : language.charset);
                EXPECT_EQ(font->Params().height, c.height);
                EXPECT_EQ(font->Params().weight, c.weight);
                EXPECT_EQ(font->Params().escapement, c.escapement);
            }
        }
        // This pair differs in height, not language: -16, then -24.
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(g_aFontSimSun[i], nullptr);
            EXPECT_EQ(g_aFontSimSun[i]->Params().face, L"SimSun") << "whatever the language";
            EXPECT_EQ(g_aFontSimSun[i]->Params().charset, ui::kCharsetGb2312);
            EXPECT_EQ(g_aFontSimSun[i]->Params().height, i == 0 ? -16 : -24);
        }
        ReleaseUiGlobals();
        for (const FontCase& c : kFontCases) {
            EXPECT_EQ(c.element[0], nullptr) << c.name;
            EXPECT_EQ(c.element[1], nullptr) << c.name;
        }
        EXPECT_EQ(g_aFontSimSun[0], nullptr);
        EXPECT_EQ(g_aWindingStateImages[0], nullptr);
    }
}

}  // namespace
