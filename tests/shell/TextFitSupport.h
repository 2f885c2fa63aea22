#pragma once

// Whether the texts of controls fit their room, seen on the screen: a text that does not fit is
// cut at the end of its room, so its dark strokes touch the last columns there.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/testing/TestDriver.h"

namespace shell_test {

// The screen as it stands. The picture passes through a file of this process's own: tests run
// side by side in processes of their own, and a shared name would hand one the screen of another.
inline ui::Bitmap ScreenPicture(ui::TestDriver& driver) {
    const std::filesystem::path png = std::filesystem::path(::testing::TempDir()) /
                                      ("screen-" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(driver.Screenshot(png).ok());
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    std::error_code ignored;
    std::filesystem::remove(png, ignored);
    auto picture = ui::Bitmap::FromPng(bytes);
    EXPECT_TRUE(picture.ok());
    return std::move(picture.value());
}

// Dark strokes in the two columns before `inset` pixels inside the box's right edge, away from
// its top and bottom lines.
inline bool TextTouchesEnd(const ui::Bitmap& screen, const ui::Rect& box, int inset) {
    constexpr int kDark = 200;
    for (int x = box.right - inset - 2; x < box.right - inset; ++x) {
        for (int y = box.top + 2; y < box.bottom - 2; ++y) {
            const ui::Colorref c = screen.Pixel(x, y);
            if (ui::RedOf(c) + ui::GreenOf(c) + ui::BlueOf(c) < kDark) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace shell_test
