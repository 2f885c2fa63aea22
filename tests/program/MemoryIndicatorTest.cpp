// The memory indicator of the top bar holds the figures of a machine with far more memory and
// storage than the board had: up to a terabyte free in either, its labels show them whole, unit
// included.
#include <gtest/gtest.h>

#include <string>

#include "main/MainDlgIds.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/shell/TextFitSupport.h"

namespace {

using program_test::MainDlgTest;

constexpr ui::Point kMemoryIndicatorTopLeft{20, 3};

TEST_F(MainDlgTest, TheMemoryLabelsShowTheFiguresOfALargeMachineWhole) {
    d.ClickAt(kMemoryIndicatorTopLeft);
    d.Advance(1000);
    ASSERT_TRUE(d.Visible(Ctl(main_ids::kRamLabel)));
    const struct {
        int label;
        std::wstring text;
    } cases[] = {
        {main_ids::kRamLabel, L" ram: 999999999 K "},
        {main_ids::kStorageLabel, L" sto.: 999999.9 M "},
    };
    for (const auto& c : cases) {
        const ui::WindowId label = Ctl(c.label);
        d.Do([&] { m_program.Root().Windows().Find(label)->SetText(c.text); });
    }
    const ui::Bitmap screen = shell_test::ScreenPicture(d);
    for (const auto& c : cases) {
        EXPECT_FALSE(shell_test::TextTouchesEnd(screen, d.ScreenRect(Ctl(c.label)), 0)) << c.label;
    }
    Shoot("program-memory-indicator");
}

}  // namespace
