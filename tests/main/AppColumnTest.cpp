/*
 * Drives the column of application buttons through its scroll and selection calls and compares
 * what the dialog then shows. Calls and looks run through the driver on the UI thread, and a look
 * copies the state into a plain value that is compared afterwards. The expected order comes from
 * kAppsInColumnOrder, so the scroll cases name positions and not applications.
 */
#include "main/AppColumn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "main/MainDlgIds.h"
#include "testrecord/AppRegistry.h"
#include "tests/main/MainPartTest.h"

namespace main_test {
namespace {

struct ScrollCase {
    std::string name;
    // Down (1) or up (-1), in order.
    std::vector<int> scrolls;
    // The first of the four entries in view, in the column's order.
    int firstShown = 0;
    bool upEnabled = false;
    bool downEnabled = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the case.
void PrintTo(const ScrollCase& c, std::ostream* out) {
    *out << c.name;
}

// The column as the operator sees it: the applications in view from top to bottom, and which
// scroll buttons take a press.
struct ColumnLook {
    std::vector<int> shown;
    bool upEnabled = false;
    bool downEnabled = false;

    friend bool operator==(const ColumnLook&, const ColumnLook&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ColumnLook& look) {
        for (const int app : look.shown) {
            out << app << " ";
        }
        return out << (look.upEnabled ? "up" : "-") << " " << (look.downEnabled ? "down" : "-");
    }
};

class AppColumnTest : public MainPartTest<CAppColumn> {
protected:
    ColumnLook Look() {
        return driver.Read<ColumnLook>([this] {
            // Sorting by the top edge recovers the order on screen, since the loop below goes by
            // application number, which need not be the column's order.
            std::vector<std::pair<int, int>> byTop;
            for (int app = 0; app < APP_COUNT; ++app) {
                CMyButton& button = Button(main_ids::kAppButtons.at(static_cast<size_t>(app)));
                if (button.IsVisible()) {
                    byTop.emplace_back(button.WindowRect().top, app);
                }
            }
            std::ranges::sort(byTop);
            ColumnLook look;
            for (const auto& [top, app] : byTop) {
                look.shown.push_back(app);
            }
            look.upEnabled = Button(main_ids::kScrollUpButton).IsEnabled();
            look.downEnabled = Button(main_ids::kScrollDownButton).IsEnabled();
            return look;
        });
    }
};

class AppColumnScrollTest : public AppColumnTest,
                            public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(AppColumnScrollTest, ShowsFourApplicationsInTheColumnsOrder) {
    const ScrollCase& c = GetParam();
    driver.Do([this] { part->Show(); });
    for (const int direction : c.scrolls) {
        driver.Do([this, direction] { part->Scroll(direction); });
    }
    // Four entries are read from here on, so firstShown may be at most the column's length less
    // four.
    const auto first = kAppsInColumnOrder.begin() + c.firstShown;
    EXPECT_EQ(Look(), (ColumnLook{std::vector<int>(first, first + 4), c.upEnabled, c.downEnabled}))
        << c.name;
}

// A scroll moves the view by three entries, cut off at both ends: down from 0 to 3, then to 5
// instead of 6; up from 5 to 2, then to 0 instead of -1. At an end, the button leading further
// that way is disabled.
INSTANTIATE_TEST_SUITE_P(
    Scrolls, AppColumnScrollTest,
    ::testing::Values(ScrollCase{"the top of the column", {}, 0, false, true},
                      ScrollCase{"down by three", {1}, 3, true, true},
                      ScrollCase{"down by two fills the last row", {1, 1}, 5, true, false},
                      ScrollCase{"down at the bottom stays there", {1, 1, 1}, 5, true, false},
                      ScrollCase{"up by three", {1, 1, -1}, 2, true, true},
                      ScrollCase{"up stops at the top", {1, 1, -1, -1}, 0, false, true}));

TEST_F(AppColumnTest, OnlyTheActiveApplicationIsDrawnSelected) {
    const auto look = [this](int app) {
        return driver.Read<std::pair<uint32_t, uint16_t>>([this, app] {
            CMyButton& button = Button(main_ids::kAppButtons.at(static_cast<size_t>(app)));
            return std::pair{button.Selected(), button.BitmapId()};
        });
    };
    driver.Do([this] {
        // The first argument is the application that loses the mark; -1 stands for none, as at the
        // start.
        part->MarkActive(-1, APP_RES);
        part->MarkActive(APP_RES, APP_TR);
    });
    EXPECT_EQ(look(APP_RES),
              (std::pair<uint32_t, uint16_t>{0, AppRegistration(APP_RES).nButtonBitmap}));
    // The selected look is the bitmap id right after the plain one, so an application's two ids
    // have to be consecutive.
    EXPECT_EQ(look(APP_TR),
              (std::pair<uint32_t, uint16_t>{1, AppRegistration(APP_TR).nButtonBitmap + 1}));
}

}  // namespace
}  // namespace main_test
