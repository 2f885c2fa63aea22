/*
 * Runs a set of tabbed pages in a real container dialog and checks titles, placement, selection,
 * validation and message forwarding. The container connects the page set to its tab control and
 * messages in its constructor, fills it while initialising, and hands on notifications and its own
 * destruction. The pages write the calls they receive into the fixture's list, in order across
 * pages. The tests act and read through the driver, so windows and list are used on the
 * user-interface thread.
 */
#include "shell/PageTabs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellUiTest.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace shell_test {
namespace {

constexpr int kContainerId = 29950;
constexpr int kTab = 29951;
constexpr int kTabbedPageId = 29960;
constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;

constexpr ui::ControlTemplate kContainerControls[] = {
    {kTab, "SysTabControl32", kShown, 0, L"", {0, 34, 780, 390}},
};
constexpr ui::DialogTemplate kContainerTemplate{
    kContainerId,      ui::style::kPopup | ui::style::kVisible, 0, {10, 10, 790, 470}, L"container",
    kContainerControls};
constexpr ui::ControlTemplate kPageControls[] = {
    {29961, "Static", kShown, 0, L"page", {0, 0, 100, 20}},
};
// Has no visible style and a size that does not last: selecting a tab shows its page, and the page
// ends up covering the tab control's display area.
constexpr ui::DialogTemplate kPageTemplate{kTabbedPageId, ui::style::kChild, 0, {0, 0, 100, 100},
                                           L"",           kPageControls};

// What the container asked of its pages, in order across all pages.
using Calls = std::vector<std::string>;

class TestPage final : public CMyPage {
public:
    TestPage(ui::WindowSystem& system, std::string name, bool accepts, Calls& calls)
        : CMyPage(system, kTabbedPageId),
          m_name(std::move(name)),
          m_accepts(accepts),
          m_calls(calls) {}

    void StoreToData() override { m_calls.push_back(m_name + " store"); }
    bool Validate() override {
        m_calls.push_back(m_name + " validate");
        return m_accepts;
    }
    intptr_t OnDutChanged(uintptr_t w, intptr_t l) override {
        m_calls.push_back(m_name + " dut " + std::to_string(w) + "," + std::to_string(l));
        return 1;
    }

protected:
    // The tab's title comes from this text, so a page must have initialised before FillTabs runs.
    bool OnInitDialog() override {
        // A page names its tab as it initialises.
        SetText(std::wstring(m_name.begin(), m_name.end()));
        return false;
    }

private:
    std::string m_name;
    bool m_accepts;
    Calls& m_calls;
};

// A container of three pages whose second slot is blank: "one" accepts, "three" refuses.
class Container final : public ui::Dialog {
public:
    Container(ui::WindowSystem& system, Calls& calls)
        : ui::Dialog(system, kContainerId), m_system(system), m_calls(calls) {
        Bind(kTab, tabControl);
        pages.ForwardMessagesOf(*this);
        // Set before the window is created, so the first Select, made during OnInitDialog, is
        // already recorded.
        pages.OnPageShown([this](int index) { shown.push_back(index); });
    }

    // Declared ahead of pages, whose initialiser refers to it.
    ui::TabControl tabControl;
    CPageTabs pages{tabControl};
    std::vector<int> shown;

protected:
    // The order matters: the pages are added before FillTabs reads their titles, and laid out
    // before the first one is selected. The null page takes up slot 1, so "three" has index 2.
    bool OnInitDialog() override {
        pages.Add(*this, std::make_unique<TestPage>(m_system, "one", true, m_calls));
        pages.AddPage(*this, nullptr);
        pages.Add(*this, std::make_unique<TestPage>(m_system, "three", false, m_calls));
        pages.FillTabs();
        pages.Layout({0, 34, 778, 390});
        pages.Select(0);
        return false;
    }
    // A touch on a tab arrives here as a notification from the tab control; without handing it on,
    // the pages would not follow the tab.
    intptr_t OnNotify(const ui::NotifyHeader& header) override {
        pages.OnNotify(header);
        return 0;
    }
    void OnDestroy() override { pages.DestroyPages(); }

private:
    ui::WindowSystem& m_system;
    Calls& m_calls;
};

class PageTabsTest : public ShellUiTest {
protected:
    // Both templates are registered before Create, because the container and its pages name them
    // by id and the pages are made within that call.
    PageTabsTest() {
        ui.Run([this] {
            EXPECT_TRUE(ui.System().Resources().Add(kContainerTemplate).ok());
            EXPECT_TRUE(ui.System().Resources().Add(kPageTemplate).ok());
            container = std::make_unique<Container>(ui.System(), calls);
            EXPECT_TRUE(container->Create(nullptr).ok());
        });
    }
    ~PageTabsTest() override {
        ui.Run([this] {
            container->Destroy();
            container.reset();
        });
    }

    // Which pages show, by tab: '1' shown, '0' hidden, '-' blank.
    std::string Shown() {
        return driver.Read<std::string>([this] {
            std::string shown;
            for (int i = 0; i < container->pages.Count(); ++i) {
                const CMyPage* page = container->pages.Page(i);
                shown += page == nullptr ? '-' : page->IsShown() ? '1' : '0';
            }
            return shown;
        });
    }
    // Finds the tab's centre in screen coordinates on the user-interface thread, then sends the
    // click from the test's side, as a touch comes from outside.
    void TouchTab(int index) {
        const ui::Point at = driver.Read<ui::Point>([&] {
            const ui::TabControl& tabs = container->tabControl;
            const ui::Rect r = tabs.ClientToScreen(tabs.ItemRect(index));
            return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
        driver.ClickAt(at);
    }

    // Declared before container, so it outlives the pages that hold a reference to it.
    Calls calls;                           // UI thread
    std::unique_ptr<Container> container;  // UI thread
};

TEST_F(PageTabsTest, EveryPageGetsATabTitledByItselfOverTheTabArea) {
    const auto tabs = driver.Read<std::vector<std::wstring>>([this] {
        std::vector<std::wstring> texts;
        texts.reserve(static_cast<size_t>(container->tabControl.ItemCount()));
        for (int i = 0; i < container->tabControl.ItemCount(); ++i) {
            texts.push_back(container->tabControl.ItemText(i));
        }
        return texts;
    });
    EXPECT_EQ(tabs, (std::vector<std::wstring>{L"one", L"", L"three"}));
    // The width follows the 778 given to Layout, not the template's 780: 774 shared by three tabs
    // gives 258 each.
    EXPECT_EQ(driver.Read<int>([this] { return container->tabControl.ItemRect(0).Width(); }),
              (778 - 4) / 3);
    // Each page covers the display area, above the tab control.
    const ui::Rect display = driver.Read<ui::Rect>([this] {
        return container->tabControl.DisplayRect({0, 34, 778, 390});
    });
    for (const int i : {0, 2}) {
        EXPECT_EQ(driver.Read<ui::Rect>([&] { return container->pages.Page(i)->WindowRect(); }),
                  display);
    }
    EXPECT_EQ(Shown(), "1-0");
}

TEST_F(PageTabsTest, ATouchedTabShowsItsPageAloneAndABlankTabGoesBackToTheFirst) {
    TouchTab(2);
    EXPECT_EQ(Shown(), "0-1");
    TouchTab(1);
    EXPECT_EQ(Shown(), "1-0");
    EXPECT_EQ(driver.Read<int>([this] { return container->pages.Selected(); }), 0);
    // The first 0 is the container's own Select, 2 is the touch on the last tab, and the second 0
    // is the blank tab falling back. Index 1 is not reported.
    EXPECT_EQ(driver.Read<std::vector<int>>([this] { return container->shown; }),
              (std::vector<int>{0, 2, 0}));
}

TEST_F(PageTabsTest, ARefusingPageComesToTheFrontAndNothingIsStored) {
    // Starts as true, so a false must come from ValidateAll. StoreAll would add "store" entries,
    // so the list below also shows that nothing was stored.
    bool accepted = true;
    driver.Do([&] {
        accepted = container->pages.ValidateAll();
        if (accepted) {
            container->pages.StoreAll();
        }
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(Shown(), "0-1");
    EXPECT_EQ(driver.Read<Calls>([this] { return calls; }),
              (Calls{"one validate", "three validate"}));
}

TEST_F(PageTabsTest, TheContainersMessagesReachEveryPageWithTheirParameters) {
    // Page "three" is hidden at this point and still gets the message. WM_TAP_CHANGED adds no
    // entry, as TestPage records nothing for it.
    driver.Broadcast(WM_DUT_CHANGED, 3, 2);
    driver.Broadcast(WM_TAP_CHANGED, 1, 0);
    EXPECT_EQ(driver.Read<Calls>([this] { return calls; }),
              (Calls{"one dut 3,2", "three dut 3,2"}));
}

}  // namespace
}  // namespace shell_test
